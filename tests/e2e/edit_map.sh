#!/usr/bin/env bash
# Edits a map with real mouse and keyboard input inside a Wine desktop:
# opens it (Ctrl+O), picks a tile with Shift+click, paints it with a click
# and a fast drag, marks an obstruction, places an entity through its
# question and dialog, and saves with Ctrl+S. The saved file, read back with
# gridlark-cli, must differ from the original in exactly those cells and
# that entity.
#
#   bash tests/e2e/edit_map.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start edit-map 800x600

source "$(dirname "$0")/map_fixture.bash"
write_map_fixture "$work/maps"
cp "$work/maps/level.map" "$work/original.map"

start_editor
focus_editor
open_map "$work/maps/level.map"

find_map_view

# Shift+click picks blue; a click paints (3, 2); a press at (5, 5), two
# jumps and a release paint (5..12, 5) and (12, 5..9) without gaps.
xdotool mousemove $(cell 0 8) keydown shift click 1 keyup shift
sleep 1
xdotool mousemove $(cell 3 2) click 1
sleep 1
xdotool mousemove $(cell 5 5) mousedown 1
sleep 0.5
xdotool mousemove $(cell 12 5)
sleep 0.5
xdotool mousemove $(cell 12 9)
sleep 0.5
xdotool mouseup 1
sleep 1
# Obstruction mode, one cell.
xdotool key o
sleep 1
xdotool mousemove $(cell 20 10) click 1
sleep 1
# Entity mode: a click on empty ground asks, Return answers Yes, the entity
# dialog opens with the name field focused; Return presses Ok.
ex=150 ey=70
xdotool key e
sleep 1
xdotool mousemove $((vx + ex)) $((vy + ey)) click 1
wait_window "New Entity?"
xdotool key Return
wait_window "Entity Properties"
xdotool type --delay 20 guard
xdotool key Return
wait_window "Gridlark 2.7 - [level.map] *"
import -window root "$shots/e2e-edit-map-done.png"
stamp=$(file_stamp "$work/maps/level.map")
xdotool key ctrl+s
wait_file "$work/maps/level.map" "$stamp"

# Every cell and record as gridlark-cli lists them (the first line names
# the file and its format version).
info() { wine "$bin/gridlark-cli.exe" info --cells "$(winepath -w "$1")" | tr -d '\r' | tail -n +2; }
before=$(info "$work/original.map")
after=$(info "$work/maps/level.map")
# What the edits should have made of the original's listing.
expected=$(awk -v ex="$ex" -v ey="$ey" '
  function tile(c, r) {
    if (r == 2 && c == 3) return 3
    if (r == 5 && c >= 5 && c <= 12) return 3
    if (c == 12 && r >= 5 && r <= 9) return 3
    return -1
  }
  /^tiles of layer 1:$/ { sec = "t"; row = 0; print; next }
  /^obstruction:$/ { sec = "o"; row = 0; print; next }
  /^zones:$/ { sec = "z"; row = 0; print; next }
  /^entities: 0$/ { print "entities: 1"; print "  0: guard at (" ex ", " ey "), sprite "; next }
  sec != "" && /^  [0-9]/ {
    n = split(substr($0, 3), a, " ")
    line = "  "
    for (c = 1; c <= n; c++) {
      v = a[c]
      if (sec == "t" && tile(c - 1, row) >= 0) v = tile(c - 1, row)
      if (sec == "o" && row == 10 && c - 1 == 20) v = 1
      line = line (c > 1 ? " " : "") v
    }
    print line
    row++
    next
  }
  { print }
' <<<"$before")
check "the saved map holds exactly the edits" "$after" "$expected"
[ $fail -eq 0 ] || diff <(echo "$expected") <(echo "$after") | head -n 20

close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
