#!/usr/bin/env bash
# The recent maps with real input, across a restart: opens a map (Ctrl+O),
# closes the editor, starts it again and opens the map from the File menu's
# recent list with the keyboard (Alt+F, 1), paints one cell with the picked
# tile and saves with Ctrl+S. The saved file, read back with gridlark-cli,
# holds the painted cell.
#
#   bash tests/e2e/recent_maps.sh <absolute build/win64 dir>
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start recent-maps 800x600

source "$(dirname "$0")/map_fixture.bash"
write_map_fixture "$work/maps"

start_editor
focus_editor
open_map "$work/maps/level.map"
wait_window "Gridlark 2.7 - [level.map]"
close_editor "Gridlark 2.7 - [level.map]"
check "the first run ends cleanly" "$rc" 0

# A new run: the map is the newest recent map.
start_editor
focus_editor
xdotool key alt+f
sleep 1
xdotool key 1
wait_window "Gridlark 2.7 - [level.map]"

paint_blue_cell 4 3
wait_window "Gridlark 2.7 - [level.map] *"
stamp=$(file_stamp "$work/maps/level.map")
xdotool key ctrl+s
wait_file "$work/maps/level.map" "$stamp"
wait_window "Gridlark 2.7 - [level.map]"

cells=$(wine "$bin/gridlark-cli.exe" info --cells "$(winepath -w "$work/maps/level.map")" | tr -d '\r')
tile=$(awk '/^tiles of layer 1:$/ {on = 1; row = 0; next} on && /^  [0-9]/ {if (row++ == 3) {print $5; exit}}' <<<"$cells")
check "cell (4, 3) holds the blue tile" "$tile" 3
close_editor "Gridlark 2.7 - [level.map]"
exit $fail
