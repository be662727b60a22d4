#!/usr/bin/env bash
# Opens a map, then the tileset window from the main menu (Edit > VSP...),
# picks a tile with a real click and paints it into the map; edits another
# tile in the tile editor (right click > Edit..., a colour picked, a pixel
# painted, "Update VSP and Exit"); saves the map with Ctrl+S and reads the
# saved map and tileset back with gridlark-cli.
#
#   bash tests/e2e/tileset_window_paint.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start tileset-window 1000x760

# Tileset version 4: 16 x 16 tiles of 5-5-5 colour words, read as 32 bits.
# Tile 0 transparent, 1 red, 2 green, 3 blue, 4 white (248 per channel).
{
  u16 4
  u16 5
  for word in 0 $((31 << 10)) $((31 << 5)) 31 32767; do repeat "$word" 256; done
  zeros 1200
} >"$work/maps/tiles.vsp"

# The map in the older format, 40 x 30 red tiles (tile 1) in one layer,
# every grid written with literal codes only.
W=40 H=30
{
  printf 'MAP\xf9\x35\x00'; u32 0
  text tiles.vsp 60; text "" 60; text 1 20
  u16 0; u16 0; zeros 51
  printf '\x01'                                   # one layer
  printf '\x01\x01\x01\x01'; u16 $W; u16 $H; zeros 4
  u32 $((W * H * 2))
  repeat 1 $((W * H))
  u32 $((W * H)); zeros $((W * H))                # obstruction
  u32 $((W * H)); zeros $((W * H))                # zones
  u32 0; printf '\x00\x00\x00'; u32 0              # zones, sprites, entities, scripts
} >"$work/maps/level.map"

start_editor

# A real click gives the main window the focus; maximized (system menu,
# Maximize) it leaves room for the map beside the tileset window. Then
# File > Open Map through Ctrl+O.
focus_editor
xdotool key alt+space
sleep 0.5
xdotool key x
sleep 1
open_map "$work/maps/level.map"
wait_box 'rgb(248,0,0)' '^[1-9][0-9]*x[1-9][0-9]*\+[0-9]+\+[0-9]+$' || { echo "FAIL: the map did not show"; exit 1; }
[[ $found =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
mw=${BASH_REMATCH[1]} mh=${BASH_REMATCH[2]} mx=${BASH_REMATCH[3]} my=${BASH_REMATCH[4]}
echo "map view: ${mw}x${mh} at $mx,$my"

# Edit > VSP...: the tileset window. Tile 2 is its only green.
xdotool key alt+e
sleep 0.5
xdotool key v
wait_box 'rgb(0,248,0)' '^16x16\+[0-9]+\+[0-9]+$' || { echo "FAIL: no tileset window ($found)"; exit 1; }
[[ $found =~ \+([0-9]+)\+([0-9]+)$ ]]
tx=$((BASH_REMATCH[1] - 32)) ty=${BASH_REMATCH[2]}
echo "tileset window client origin: $tx,$ty"
check "tile 3 in the tileset window" "$(pixel $((tx + 56)) $((ty + 8)))" "srgb(0,0,248)"
check "tile 4 in the tileset window" "$(pixel $((tx + 72)) $((ty + 8)))" "srgb(248,248,248)"

# Pick tile 3 (blue), then paint it into the map cell near the view's
# bottom right, away from the tileset window.
xdotool mousemove $((tx + 56)) $((ty + 8)) click 1
sleep 0.5
cx=$(((mw - 24) / 16)) cy=$(((mh - 24) / 16))
xdotool mousemove $((mx + cx * 16 + 8)) $((my + cy * 16 + 8)) click 1
expect_pixel "painted map cell ($cx,$cy)" $((mx + cx * 16 + 1)) $((my + cy * 16 + 1)) "srgb(0,0,248)"
check "map cell to its left" "$(pixel $((mx + cx * 16 - 1)) $((my + cy * 16 + 1)))" "srgb(248,0,0)"

# The click on the map may have put the main window over the tileset
# window: Edit > VSP... brings it to the front again.
xdotool key alt+e
sleep 0.5
xdotool key v
wait_box 'rgb(0,248,0)' '^16x16\+[0-9]+\+[0-9]+$' || { echo "FAIL: the tileset window did not come back ($found)"; exit 1; }

# Right click on tile 4 (white), Edit... from the context menu: the tile
# editor. Its colour field's top-left pixel is the only pure red on the
# screen: client point (512, 20) of the editor.
xdotool mousemove $((tx + 72)) $((ty + 8)) click 3
sleep 1
xdotool key e
wait_box 'rgb(255,0,0)' '^1x1\+[0-9]+\+[0-9]+$' || { echo "FAIL: the tile editor did not show ($found)"; exit 1; }
[[ $found =~ ^1x1\+([0-9]+)\+([0-9]+)$ ]]
ox=$((BASH_REMATCH[1] - 512)) oy=$((BASH_REMATCH[2] - 20))
echo "tile editor client origin: $ox,$oy"
paint_red_pixel "$ox" "$oy"
# TileEd > Update VSP and Exit, from the editor's menu bar.
xdotool mousemove $((ox + 14)) $((oy - 10)) click 1
sleep 0.7
xdotool key u
expect_pixel "edited pixel in the tileset window" $((tx + 64 + 3)) $((ty + 4)) "srgb(255,0,0)"
check "its neighbour" "$(pixel $((tx + 64 + 4)) $((ty + 4)))" "srgb(248,248,248)"

# Ctrl+S in the main window saves the map and its tileset next to it.
focus_editor "Gridlark 2.7 - [level.map] *"
map_stamp=$(file_stamp "$work/maps/level.map") vsp_stamp=$(file_stamp "$work/maps/tiles.vsp")
xdotool key ctrl+s
wait_file "$work/maps/level.map" "$map_stamp"
wait_file "$work/maps/tiles.vsp" "$vsp_stamp"

cli() { wine "$bin/gridlark-cli.exe" "$@" | tr -d '\r'; }
map_info=$(cli info "$(winepath -w "$work/maps/level.map")" --cells)
vsp_info=$(cli info "$(winepath -w "$work/maps/tiles.vsp")" --cells)
echo "$map_info" | head -n 3
echo "$vsp_info" | head -n 2
check "saved map version" "$(echo "$map_info" | sed -n '1s/.*map, version \([0-9]*\).*/\1/p')" 6
check "saved map's tileset" "$(echo "$map_info" | sed -n 's/^tileset: //p')" tiles.vsp
# Row cy of layer 1: tile 3 at column cx, tile 1 everywhere else.
row=$(echo "$map_info" | sed -n '/^tiles of layer 1:/,/^obstruction:/p' | sed -n "$((cy + 2))p" | tr -s ' ')
want=$(for ((c = 0; c < W; c++)); do if [ "$c" -eq "$cx" ]; then printf ' 3'; else printf ' 1'; fi; done)
check "map row $cy" "$row" "$want"
check "tiles holding tile 3" "$(echo "$map_info" | sed -n '/^tiles of layer 1:/,/^obstruction:/p' | grep -o ' 3' | wc -l)" 1
check "saved tileset" "$(echo "$vsp_info" | sed -n '1s/.*tileset, version \([0-9]*\).*/\1/p')" 6
check "tiles" "$(echo "$vsp_info" | sed -n 's/^tiles: //p')" "5 of 16 x 16, 4 bytes per pixel"
hex=$(echo "$vsp_info" | sed -n 's/^tile 4: //p')
# Pixel (3, 4) is bytes (4 * 16 + 3) * 4 on: red 255, alpha 255.
check "tile 4 pixel (3, 4)" "${hex:536:8}" "ff0000ff"
check "tile 4 other pixels" "$(echo "${hex:0:536}${hex:544}" | sed 's/f8f8f8ff//g')" ""
check "tile 3" "$(echo "$vsp_info" | sed -n 's/^tile 3: //p' | sed 's/0000f8ff//g')" ""

# Saved, so no question: the window closes and the editor quits.
close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
