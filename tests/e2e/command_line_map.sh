#!/usr/bin/env bash
# "Open with" as Explorer does it: starts gridlark.exe with a map in a
# folder whose name has a space as its argument, paints one cell with the
# picked tile with real clicks, saves with Ctrl+S and reads the saved map
# back with gridlark-cli.
#
#   bash tests/e2e/command_line_map.sh <absolute build/win64 dir>
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start command-line 800x600

source "$(dirname "$0")/map_fixture.bash"
mkdir -p "$work/maps/my levels"
write_map_fixture "$work/maps/my levels"
map="$work/maps/my levels/level.map"

start_editor "$(winepath -w "$map")"
wait_window "Gridlark 2.7 - [level.map]"
focus_editor "Gridlark 2.7 - [level.map]"

paint_blue_cell 5 2
wait_window "Gridlark 2.7 - [level.map] *"
stamp=$(file_stamp "$map")
xdotool key ctrl+s
wait_file "$map" "$stamp"
wait_window "Gridlark 2.7 - [level.map]"

cells=$(wine "$bin/gridlark-cli.exe" info --cells "$(winepath -w "$map")" | tr -d '\r')
tile=$(awk '/^tiles of layer 1:$/ {on = 1; row = 0; next} on && /^  [0-9]/ {if (row++ == 2) {print $6; exit}}' <<<"$cells")
check "cell (5, 2) holds the blue tile" "$tile" 3
close_editor "Gridlark 2.7 - [level.map]"
check "the editor ends cleanly" "$rc" 0
exit $fail
