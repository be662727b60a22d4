#!/usr/bin/env bash
# A map smaller than the view, opened over a large one scrolled to its far
# corner and zoomed with F2 to F4, with real input inside a Wine desktop:
# every screenshot must show the small map from the view's top-left corner,
# each tile spread over zoom x zoom screen pixels.
#
#   bash tests/e2e/zoom_small_map.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
source "$(dirname "$0")/map_fixture.bash"
e2e_start zoom-small-map 800x600

# The large map: 40 x 30 red tiles (640 x 480 pixels, more than the view
# shows), blue at cell (0, 8). The small one: 6 x 4 tiles (96 x 64 pixels,
# at zoom 4 still inside the view), blue at (0, 0) and green at (5, 3).
write_map_fixture "$work/maps"
mkdir -p "$work/small"
write_map_fixture "$work/small" "0,0,3 5,3,2" 6 4

start_editor
focus_editor
open_map "$work/maps/level.map"

blue() { box 'rgb(0,0,252)'; }
green() { box 'rgb(0,252,0)'; }
find_map_view
# The red map fills the view's client area; the scroll bars lie along it.
[[ $(box 'rgb(252,0,0)') =~ ^([0-9]+)x([0-9]+)\+ ]] || { echo "FAIL: no red map"; exit 1; }
vw=${BASH_REMATCH[1]} vh=${BASH_REMATCH[2]}
echo "map view $vw x $vh"

# Page right and page down in the scroll bars' troughs, well past the end.
for _ in 1 2 3; do
  xdotool mousemove $((vx + vw - 30)) $((vy + vh + 8)) click 1
  sleep 0.3
  xdotool mousemove $((vx + vw + 8)) $((vy + vh - 30)) click 1
  sleep 0.3
done
sleep 1
snap
# No blue pixel is left: ImageMagick gives an empty box "0x0+...".
check "the large map is scrolled away from its top left" "$(blue 2>/dev/null | cut -d+ -f1)" "0x0"

open_map "$work/small/level.map"
# Opened at zoom 1, then F2, F3 and F4: the blue tile always in the view's
# top-left corner, the green one five tiles across and three down.
zoom=1
for key in none F2 F3 F4; do
  [ "$key" == none ] || xdotool key "$key"
  size=$((16 * zoom))
  want="${size}x${size}+$vx+$vy"
  wait_box 'rgb(0,0,252)' "^${want//+/\\+}$" || true
  check "zoom $zoom: the blue tile at the top left" "$(blue)" "$want"
  check "zoom $zoom: the green tile" "$(green)" "${size}x${size}+$((vx + 5 * size))+$((vy + 3 * size))"
  cp "$shot" "$shots/e2e-zoom-small-map-$zoom.png"
  zoom=$((zoom + 1))
done

close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
