#!/usr/bin/env bash
# A crash costs no tile painting either: a pixel painted in the tile editor
# (tileset window, right click > Edit..., "Update VSP and Exit") reaches the
# recovery copy; the editor is killed hard, started again, the copy
# recovered with Yes and saved with Ctrl+S; the saved tileset, read back
# with gridlark-cli, holds the pixel. Until then the user's files are byte
# for byte as they were.
#
#   bash tests/e2e/autosave_recovery_tileset.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start autosave-recovery-tileset 1000x760

# Tileset version 4, 16 x 16 tiles: 0 transparent, 1 red, 2 green, 3 blue,
# 4 white (248 per channel); a 40 x 30 map of red tiles naming it.
{
  u16 4
  u16 5
  for word in 0 $((31 << 10)) $((31 << 5)) 31 32767; do repeat "$word" 256; done
  zeros 1200
} >"$work/maps/tiles.vsp"
W=40 H=30
{
  printf 'MAP\xf9\x35\x00'; u32 0
  text tiles.vsp 60; text "" 60; text 1 20
  u16 0; u16 0; zeros 51
  printf '\x01'
  printf '\x01\x01\x01\x01'; u16 $W; u16 $H; zeros 4
  u32 $((W * H * 2))
  repeat 1 $((W * H))
  u32 $((W * H)); zeros $((W * H))
  u32 $((W * H)); zeros $((W * H))
  u32 0; printf '\x00\x00\x00'; u32 0
} >"$work/maps/level.map"
cp "$work/maps/level.map" "$work/original.map"
cp "$work/maps/tiles.vsp" "$work/original.vsp"
listing() { (cd "$work/maps" && ls -lA --time-style=full-iso | tail -n +2 | awk '{print $1, $5, $6, $7, $9}'); }
before=$(listing)

source "$(dirname "$0")/recovery_lib.bash"
use_user_recovery_folder

start_editor
focus_editor
open_map "$work/maps/level.map"
wait_window "Gridlark 2.7 - [level.map]"
# Edit > VSP...: the tileset window. Tile 2 is its only green.
xdotool key alt+e
sleep 0.5
xdotool key v
wait_box 'rgb(0,248,0)' '^16x16\+[0-9]+\+[0-9]+$' || { echo "FAIL: no tileset window ($found)"; exit 1; }
[[ $found =~ \+([0-9]+)\+([0-9]+)$ ]]
tx=$((BASH_REMATCH[1] - 32)) ty=${BASH_REMATCH[2]}
# Right click on tile 4 (white), Edit...: the tile editor, whose colour
# field's top-left pixel is the only pure red on the screen.
xdotool mousemove $((tx + 72)) $((ty + 8)) click 3
sleep 1
xdotool key e
wait_box 'rgb(255,0,0)' '^1x1\+[0-9]+\+[0-9]+$' || { echo "FAIL: the tile editor did not show ($found)"; exit 1; }
[[ $found =~ ^1x1\+([0-9]+)\+([0-9]+)$ ]]
ox=$((BASH_REMATCH[1] - 512)) oy=$((BASH_REMATCH[2] - 20))
paint_red_pixel "$ox" "$oy"
xdotool mousemove $((ox + 14)) $((oy - 10)) click 1
sleep 0.7
xdotool key u
expect_pixel "edited pixel in the tileset window" $((tx + 64 + 3)) $((ty + 4)) "srgb(255,0,0)"

wait_recovery_copy
kill_editor_hard

check "the user's folder after the crash" "$(listing)" "$before"
cmp -s "$work/maps/level.map" "$work/original.map" && same_map=yes || same_map=no
cmp -s "$work/maps/tiles.vsp" "$work/original.vsp" && same_vsp=yes || same_vsp=no
check "the user's map is byte for byte as it was" "$same_map" yes
check "the user's tileset is byte for byte as it was" "$same_vsp" yes

start_and_recover autosave-recovery-tileset
wait_window "Gridlark 2.7 - [level.map] *"
check "nothing written before Save" "$(listing)" "$before"

map_stamp=$(file_stamp "$work/maps/level.map") vsp_stamp=$(file_stamp "$work/maps/tiles.vsp")
xdotool key ctrl+s
wait_file "$work/maps/level.map" "$map_stamp"
wait_file "$work/maps/tiles.vsp" "$vsp_stamp"
wait_window "Gridlark 2.7 - [level.map]"

vsp_info=$(wine "$bin/gridlark-cli.exe" info "$(winepath -w "$work/maps/tiles.vsp")" --cells | tr -d '\r')
check "tiles" "$(echo "$vsp_info" | sed -n 's/^tiles: //p')" "5 of 16 x 16, 4 bytes per pixel"
hex=$(echo "$vsp_info" | sed -n 's/^tile 4: //p')
# Pixel (3, 4) is bytes (4 * 16 + 3) * 4 on: red 255, alpha 255.
check "tile 4 pixel (3, 4)" "${hex:536:8}" "ff0000ff"
check "tile 4 other pixels" "$(echo "${hex:0:536}${hex:544}" | sed 's/f8f8f8ff//g')" ""
for _ in $(seq 50); do [ "$(recovery_copies)" -eq 0 ] && break; sleep 0.1; done
check "the copy is gone after Save" "$(recovery_copies)" 0

close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
