#!/usr/bin/env bash
# Undo across the tileset and the map dialogs with real input: a tile
# deleted in the tileset window comes back with Ctrl+Z; after a Map
# Properties change and Load VSP, Ctrl+Z brings back the first tileset and
# its name together; shrinking and growing the map in one visit to Map
# Properties is one step that Ctrl+Z takes back whole. The map is saved
# with Ctrl+S after each part, and the saved map and both tilesets are read
# back.
#
#   bash tests/e2e/undo_tileset_and_dialogs.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start undo-tileset 1000x760

# Tileset version 4: 16 x 16 tiles of 5-5-5 colour words. tiles.vsp: tile 0
# transparent, 1 red, 2 green, 3 blue, 4 white (248 per channel);
# other.vsp: three tiles of grey.
vsp4() { u16 4; u16 $#; for word in "$@"; do repeat "$word" 256; done; zeros 1200; }
vsp4 0 $((31 << 10)) $((31 << 5)) 31 32767 >"$work/maps/tiles.vsp"
vsp4 $((16 << 10 | 16 << 5 | 16)) $((16 << 10 | 16 << 5 | 16)) $((16 << 10 | 16 << 5 | 16)) >"$work/maps/other.vsp"
cp "$work/maps/other.vsp" "$work/other.orig"

# 40 x 30 red tiles in one layer, blue at cell (30, 20), outside 20 x 15.
W=40 H=30
{
  printf 'MAP\xf9\x35\x00'; u32 0
  text tiles.vsp 60; text "" 60; text 1 20
  u16 0; u16 0; zeros 51
  printf '\x01'
  printf '\x01\x01\x01\x01'; u16 $W; u16 $H; zeros 4
  u32 $((W * H * 2))
  repeat 1 $((20 * W + 30)); u16 3; repeat 1 $((W * H - 20 * W - 31))
  u32 $((W * H)); zeros $((W * H))
  u32 $((W * H)); zeros $((W * H))
  u32 0; printf '\x00\x00\x00'; u32 0
} >"$work/maps/level.map"

T0="Gridlark 2.7 - [level.map]"
start_editor
focus_editor
xdotool key alt+space
sleep 0.5
xdotool key x
sleep 1
open_map "$work/maps/level.map"
wait_box 'rgb(248,0,0)' '^[1-9][0-9]*x[1-9][0-9]*\+[0-9]+\+[0-9]+$' || { echo "FAIL: the map did not show"; exit 1; }

# The tileset window: delete the green tile 2 from its context menu, then
# Ctrl+Z in the main window brings it back.
xdotool key alt+e
sleep 0.5
xdotool key v
wait_box 'rgb(0,248,0)' '^16x16\+[0-9]+\+[0-9]+$' || { echo "FAIL: no tileset window ($found)"; exit 1; }
[[ $found =~ \+([0-9]+)\+([0-9]+)$ ]]
gx=${BASH_REMATCH[1]} gy=${BASH_REMATCH[2]}
xdotool mousemove $((gx + 8)) $((gy + 8)) click 3
sleep 1
xdotool key d
wait_box 'rgb(0,248,0)' '^0x0' && echo "ok: the green tile is deleted" || { echo "FAIL: the green tile is still shown ($found)"; fail=1; }
focus_editor "$T0 *"
xdotool key ctrl+z
wait_box 'rgb(0,248,0)' '^16x16\+[0-9]+\+[0-9]+$' || true
check "Ctrl+Z brings the green tile back" "$found" "16x16+$gx+$gy"
wait_window "$T0"  # back at the opened state

# The tileset window's close box hides it, out of the main window's way.
on_desktop "$bin/glk_close_window.exe" "VSP..." || { echo "FAIL: no tileset window to close"; fail=1; }

# Map Properties: another music name (Enter is OK). Then File > Load VSP
# other.vsp (the map turns grey), and Ctrl+Z: the first tileset and its
# name come back (red again).
focus_editor "$T0"
xdotool key alt+e
sleep 0.5
xdotool key m
wait_window "Map Properties"
xdotool type --delay 20 "theme.s3m"
xdotool key Return
wait_window "$T0 *"
xdotool key alt+f
sleep 0.5
xdotool key v
wait_window "Load VSP"
xdotool type --delay 20 "$(winepath -w "$work/maps/other.vsp")"
xdotool key Return
wait_box 'rgb(128,128,128)' '^[0-9]{3,}x[0-9]{3,}\+' || { echo "FAIL: the map did not show other.vsp ($found)"; fail=1; }
focus_editor "$T0 *"
xdotool key ctrl+z
wait_box 'rgb(248,0,0)' '^[0-9]{3,}x[0-9]{3,}\+' || { echo "FAIL: Ctrl+Z did not bring back the red tiles ($found)"; fail=1; }

cli() { wine "$bin/gridlark-cli.exe" "$@" | tr -d '\r'; }
save_and_read() {  # Ctrl+S with the title "$T0 *", then the saved map's and tileset's descriptions
  local before
  before=$(file_stamp "$work/maps/level.map")
  focus_editor "$T0 *"
  xdotool key ctrl+s
  wait_file "$work/maps/level.map" "$before"
  wait_window "$T0"  # the save has ended
  map_info=$(cli info "$(winepath -w "$work/maps/level.map")" --cells)
  vsp_info=$(cli info "$(winepath -w "$work/maps/tiles.vsp")" --cells)
}

save_and_read
check "saved map's tileset" "$(echo "$map_info" | sed -n 's/^tileset: //p')" tiles.vsp
check "saved map's music (only Load VSP was undone)" "$(echo "$map_info" | sed -n 's/^music: //p')" theme.s3m
check "saved tileset" "$(echo "$vsp_info" | sed -n 's/^tiles: //p')" "5 of 16 x 16, 4 bytes per pixel"
check "tile 2 is green again" "$(echo "$vsp_info" | sed -n 's/^tile 2: //p' | sed 's/00f800ff//g')" ""
if cmp -s "$work/other.orig" "$work/maps/other.vsp"; then
  echo "ok: other.vsp is untouched"
else
  echo "FAIL: other.vsp was written"; fail=1
fi

# Map Properties: Resize to 20 x 15 (Yes to "Careful!"), back to 40 x 30,
# then OK. The visit is one step that marks the map changed: saved, the
# map has lost its blue cell at (30, 20); Ctrl+Z gives every cell back.
# (Tabbing into an edit selects its text, so typing replaces it.)
focus_editor "$T0"
xdotool key alt+e
sleep 0.5
xdotool key m
wait_window "Map Properties"
xdotool key Tab Tab Tab
xdotool type 20
xdotool key Tab
xdotool type 15
xdotool key Tab space
wait_window "Careful!"
xdotool key y
wait_window "Map Properties"
xdotool key shift+Tab shift+Tab
xdotool type 40
xdotool key Tab
xdotool type 30
xdotool key Tab space
xdotool key Tab space
blue_cells() { echo "$map_info" | sed -n '/^tiles of layer 1:/,/^obstruction:/p' | grep -o ' 3' | wc -l; }
save_and_read
check "map size after shrinking and growing" "$(echo "$map_info" | sed -n 's/^size: //p')" "40 x 30 tiles, 1 layer"
check "blue cells after shrinking and growing" "$(blue_cells)" 0
focus_editor "$T0"
xdotool key ctrl+z
save_and_read
check "blue cells after Ctrl+Z" "$(blue_cells)" 1
row=$(echo "$map_info" | sed -n '/^tiles of layer 1:/,/^obstruction:/p' | sed -n "22p" | tr -s ' ')
check "the blue cell is at (30, 20)" "$(echo "$row" | cut -d' ' -f32)" 3

close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
