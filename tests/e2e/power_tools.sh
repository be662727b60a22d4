#!/usr/bin/env bash
# The level designers' tools with real mouse and keyboard input inside a
# Wine desktop: on a map of red tiles split by a green wall in column 6,
# picks blue with Shift+click, chooses Fill with its key (G) and fills the
# left part with a click, picks green, chooses Rectangle (R) and drags out
# cells (10..13, 3..5), then replaces green with black (tile 0) through
# Edit > Replace Tiles... (Ctrl+H) and saves with Ctrl+S. The saved file,
# read back with gridlark-cli, must hold exactly those changes.
#
#   bash tests/e2e/power_tools.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start power-tools 800x600

source "$(dirname "$0")/map_fixture.bash"
wall=""
for ((r = 0; r < 30; r++)); do wall+=" 6,$r,2"; done
write_map_fixture "$work/maps" "$wall"
cp "$work/maps/level.map" "$work/original.map"

start_editor
focus_editor
open_map "$work/maps/level.map"

find_map_view

# Blue, Fill, a click left of the wall.
xdotool mousemove $(cell 0 8) keydown shift click 1 keyup shift
sleep 1
xdotool key g
sleep 1
xdotool mousemove $(cell 2 2) click 1
sleep 1
# Green (Shift picks in every tool), Rectangle, a drag from (10, 3) to (13, 5).
xdotool mousemove $(cell 6 0) keydown shift click 1 keyup shift
sleep 1
xdotool key r
sleep 1
xdotool mousemove $(cell 10 3) mousedown 1
sleep 0.5
xdotool mousemove $(cell 12 4)
sleep 0.5
xdotool mousemove $(cell 13 5)
sleep 0.5
xdotool mouseup 1
sleep 1
wait_window "Gridlark 2.7 - [level.map] *"
# The dialog opens on the first field; Tab leads to the second; the active
# layer is chosen. Return replaces, and the result is told in a box.
xdotool key ctrl+h
wait_window "Replace Tiles"
xdotool type --delay 20 2
xdotool key Tab
xdotool type --delay 20 0
xdotool key Return
wait_window "Gridlark 2.7"
import -window root "$shots/e2e-power-tools-replaced.png"
xdotool key Return
wait_window "Gridlark 2.7 - [level.map] *"
import -window root "$shots/e2e-power-tools-done.png"
stamp=$(file_stamp "$work/maps/level.map")
xdotool key ctrl+s
wait_file "$work/maps/level.map" "$stamp"

info() { wine "$bin/gridlark-cli.exe" info --cells "$(winepath -w "$1")" | tr -d '\r' | tail -n +2; }
before=$(info "$work/original.map")
after=$(info "$work/maps/level.map")
# The original's listing with the fill (columns 0..5 blue), the rectangle
# and the wall replaced by tile 0.
expected=$(awk '
  function tile(c, r, v) {
    if (c < 6) return 3
    if (c == 6) return 0
    if (c >= 10 && c <= 13 && r >= 3 && r <= 5) return 0
    return v
  }
  /^tiles of layer 1:$/ { sec = "t"; row = 0; print; next }
  /^[a-z]/ { sec = ""; print; next }
  sec == "t" && /^  [0-9]/ {
    n = split(substr($0, 3), a, " ")
    line = "  "
    for (c = 1; c <= n; c++) line = line (c > 1 ? " " : "") tile(c - 1, row, a[c])
    print line
    row++
    next
  }
  { print }
' <<<"$before")
check "the saved map holds exactly the fill, the rectangle and the replacement" "$after" "$expected"
[ $fail -eq 0 ] || diff <(echo "$expected") <(echo "$after") | head -n 20

close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
