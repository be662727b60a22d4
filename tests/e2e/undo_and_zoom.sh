#!/usr/bin/env bash
# Undo and zoom with real input inside a Wine desktop: opens a map, paints a
# stroke with the mouse, takes it back with Ctrl+Z and saves with Ctrl+S:
# the saved file must equal the original byte for byte. Then F2 must show
# the map at twice the size (a 16 x 16 tile covers 32 x 32 screen pixels).
#
#   bash tests/e2e/undo_and_zoom.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
source "$(dirname "$0")/map_fixture.bash"
e2e_start undo-and-zoom 800x600

# One green tile near the middle of the view (about 500 x 250 pixels at
# the window's first size), for the zoom check. The map is stored in
# the current format first, so that the editor's save of the unchanged map
# can be compared byte for byte.
write_map_fixture "$work/maps" "15,7,2"
wine "$bin/gridlark-cli.exe" convert "$(winepath -w "$work/maps/level.map")" \
  "$(winepath -w "$work/maps/current.map")" >/dev/null
mv "$work/maps/current.map" "$work/maps/level.map"
cp "$work/maps/level.map" "$work/original.map"

start_editor
focus_editor
open_map "$work/maps/level.map"

blue() { box 'rgb(0,0,252)'; }
find_map_view
at=$found

# Pick blue, paint a stroke from (5, 5) to (12, 9): the blue area grows.
xdotool mousemove $(cell 0 8) keydown shift click 1 keyup shift
sleep 1
xdotool mousemove $(cell 5 5) mousedown 1
sleep 0.5
xdotool mousemove $(cell 12 5)
sleep 0.5
xdotool mousemove $(cell 12 9)
sleep 0.5
xdotool mouseup 1
expect_box "the stroke is painted" 'rgb(0,0,252)' "$((12 * 16 + 16))x$((4 * 16 + 16))+$vx+$((vy + 5 * 16))"

# Ctrl+Z takes the whole stroke back and the view shows it.
xdotool key ctrl+z
expect_box "Ctrl+Z takes the stroke back on screen" 'rgb(0,0,252)' "$at"

# The save must happen (an unsaved file would equal the original too).
stamp=$(file_stamp "$work/maps/level.map")
xdotool key ctrl+s
wait_file "$work/maps/level.map" "$stamp"
if cmp -s "$work/original.map" "$work/maps/level.map"; then
  echo "ok: the saved map equals the original"
else
  echo "FAIL: the saved map differs from the original"
  cmp "$work/original.map" "$work/maps/level.map" | head -n 3 || true
  fail=1
fi

# F2: twice the size. Zooming keeps the view's centre, so the green tile
# near it stays on the screen.
snap
green1=$(box 'rgb(0,252,0)')
xdotool key F2
wait_box 'rgb(0,252,0)' '^32x32\+' || true
green2=$found
check "the green tile at zoom 1" "${green1%%+*}" "16x16"
check "F2 shows the green tile at twice the size" "${green2%%+*}" "32x32"
cp "$shot" "$shots/e2e-undo-and-zoom-f2.png"

close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
