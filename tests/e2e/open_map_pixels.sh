#!/usr/bin/env bash
# Opens a map through the editor's own File > Open (Ctrl+O, the file dialog
# typed into with xdotool) inside a Wine desktop, takes a screenshot and
# checks the map view's pixels against the map's tiles: the tileset next to
# the map has one flat colour per tile, so every tile shows as a block of
# known colour at a known place.
#
#   bash tests/e2e/open_map_pixels.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start open-map 800x600

# Tileset version 2: palette of 6-bit colours, tile count, raw 16 x 16
# palette-index tiles (tile k all index k), the animation strand table.
# Index 1 red, 2 green, 3 blue, 4 white: shown as 252 (= 4 x 63) per channel.
{
  u16 2
  printf '\x00\x00\x00\x3f\x00\x00\x00\x3f\x00\x00\x00\x3f\x3f\x3f\x3f'
  zeros $((768 - 15))
  u16 5
  for k in 0 1 2 3 4; do head -c 256 /dev/zero | tr '\0' "\\$(printf %03o $k)"; done
  zeros 1200
} >"$work/maps/tiles.vsp"

# The map in the older format, 40 x 30 tiles of one layer: rows 0-7 red in
# columns 0-11 and green from column 12, rows from 8 on blue, one white tile
# at column 5, row 3. Every grid is written with literal codes only.
W=40 H=30
tile() {  # tile COLUMN ROW
  if [ "$2" -eq 3 ] && [ "$1" -eq 5 ]; then echo 4
  elif [ "$2" -ge 8 ]; then echo 3
  elif [ "$1" -ge 12 ]; then echo 2
  else echo 1; fi
}
{
  printf 'MAP\xf9\x35\x00'; u32 0
  text tiles.vsp 60; text "" 60; text 1 20
  u16 0; u16 0; zeros 51
  printf '\x01'                                   # one layer
  printf '\x01\x01\x01\x01'; u16 $W; u16 $H; zeros 4
  u32 $((W * H * 2))
  for ((r = 0; r < H; r++)); do for ((c = 0; c < W; c++)); do u16 "$(tile $c $r)"; done; done
  u32 $((W * H)); zeros $((W * H))                # obstruction
  u32 $((W * H)); zeros $((W * H))                # zones
  u32 0; printf '\x00\x00\x00'; u32 0              # zones, sprites, entities, scripts
} >"$work/maps/level.map"

start_editor   # in $work/run: its gridlark.log stays away from the map

# A real click gives the main window (at the desktop's top left) the focus,
# then the keys go through the accelerators and the file dialog.
focus_editor
open_map "$work/maps/level.map"

# The map appears once the dialog has closed and the view repainted: the
# checks below read the first screenshot that shows all of its red area.
wait_box 'rgb(252,0,0)' '^192x128\+' || true
red=$found
echo "red area: $red"
if [[ $red =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
  x0=${BASH_REMATCH[3]} y0=${BASH_REMATCH[4]}
  # Columns 0-11 and rows 0-7 of 16-pixel tiles: 192 x 128 from the view's corner.
  check "red area size" "${BASH_REMATCH[1]}x${BASH_REMATCH[2]}" "192x128"
  check "white tile (5,3)" "$(box 'rgb(252,252,252)' | sed 's/+.*//')" "16x16"
  check "white tile position" "$(pixel $((x0 + 80)) $((y0 + 48)))" "srgb(252,252,252)"
  check "tile (4,3)" "$(pixel $((x0 + 79)) $((y0 + 48)))" "srgb(252,0,0)"
  check "tile (6,3)" "$(pixel $((x0 + 96)) $((y0 + 63)))" "srgb(252,0,0)"
  check "tile (11,0)" "$(pixel $((x0 + 191)) "$y0")" "srgb(252,0,0)"
  check "tile (12,0)" "$(pixel $((x0 + 192)) "$y0")" "srgb(0,252,0)"
  check "tile (25,7)" "$(pixel $((x0 + 400)) $((y0 + 127)))" "srgb(0,252,0)"
  check "tile (0,8)" "$(pixel "$x0" $((y0 + 128)))" "srgb(0,0,252)"
  check "tile (20,12)" "$(pixel $((x0 + 320)) $((y0 + 200)))" "srgb(0,0,252)"
else
  echo "FAIL: no red tiles on the screen"; fail=1
fi

# The title names the map; closing through it must find the window.
close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
