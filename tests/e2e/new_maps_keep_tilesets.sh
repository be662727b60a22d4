#!/usr/bin/env bash
# New maps saved into one folder with real input inside a Wine desktop:
# File > New Map with 32 x 32 tiles, Save Map As a.map; File > New Map with
# 16 x 16 tiles, Save Map As b.map. Read back with gridlark-cli, each map
# must name a tileset of its own (a.vsp, b.vsp) of its own tile size, and
# no untitled.vsp is written. A third, saved as c.map beside someone else's
# c.vsp, must ask first: No keeps c.vsp and writes no c.map, Yes writes both.
#
#   bash tests/e2e/new_maps_keep_tilesets.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start new-maps-keep-tilesets 800x600

start_editor
focus_editor

# Waits up to 30 s for FILE to be written.
wait_file() { for _ in $(seq 60); do [ -s "$1" ] && return 0; sleep 0.5; done; return 1; }
# File > New Map, "Create new VSP" with tiles SIZE x SIZE: the dialog starts
# on the radio button; Tab selects the tile width, then the height.
new_map() {
  xdotool key alt+f
  sleep 0.5
  xdotool key n
  sleep 2
  xdotool key Tab
  xdotool type --delay 20 "$1"
  xdotool key Tab
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 1
}
# File > Save Map As with the full name typed into the dialog.
save_as() {
  xdotool key alt+f
  sleep 0.5
  xdotool key a
  sleep 3
  xdotool type --delay 20 "$(winepath -w "$1")"
  xdotool key Return
}
cli() { wine "$bin/gridlark-cli.exe" "$@" | tr -d '\r'; }
tileset_of() { cli info --json "$(winepath -w "$1")" | sed -n 's/.*"vspName": *"\([^"]*\)".*/\1/p'; }
tile_size() { cli info --json "$(winepath -w "$1")" | sed -n 's/.*"tileWidth": *\([0-9]*\).*/\1/p'; }

new_map 32
save_as "$work/maps/a.map"
wait_file "$work/maps/a.vsp" || echo "FAIL: no a.vsp"
new_map 16
save_as "$work/maps/b.map"
wait_file "$work/maps/b.vsp" || echo "FAIL: no b.vsp"
sleep 1

check "a.map names its own tileset" "$(tileset_of "$work/maps/a.map")" "a.vsp"
check "b.map names its own tileset" "$(tileset_of "$work/maps/b.map")" "b.vsp"
check "a.vsp keeps 32 x 32 tiles" "$(tile_size "$work/maps/a.vsp")" 32
check "b.vsp has 16 x 16 tiles" "$(tile_size "$work/maps/b.vsp")" 16
check "no untitled.vsp" "$(ls "$work/maps")" "$(printf 'a.map\na.vsp\nb.map\nb.vsp')"

# Someone else's c.vsp: the question comes, "&No" keeps it.
printf 'tiles of another map\n' >"$work/theirs.vsp"
cp "$work/theirs.vsp" "$work/maps/c.vsp"
new_map 16
save_as "$work/maps/c.map"
sleep 3
snap
cp "$shot" "$shots/e2e-new-maps-keep-tilesets-question.png"
xdotool key n
sleep 2
check "No: c.vsp is unchanged" "$(cmp -s "$work/theirs.vsp" "$work/maps/c.vsp" && echo same)" same
check "No: no c.map" "$(ls "$work/maps" | grep -c '^c.map$' || true)" 0

# Asked again, "&Yes" replaces it with the new map's tileset.
save_as "$work/maps/c.map"
sleep 3
xdotool key y
wait_file "$work/maps/c.map" || echo "FAIL: no c.map"
sleep 1
check "Yes: c.map names c.vsp" "$(tileset_of "$work/maps/c.map")" "c.vsp"
check "Yes: c.vsp holds the new map's 16 x 16 tiles" "$(tile_size "$work/maps/c.vsp")" 16

close_editor "Gridlark 2.7 - [c.map]"
check "exit code" "$rc" 0
exit $fail
