#!/usr/bin/env bash
# A crash costs no painted work: with the autosave interval at one second,
# the editor paints a cell with real mouse input, writes its recovery copy
# into the per-user recovery folder (%LOCALAPPDATA%\Gridlark\Recovery) and is
# then killed hard, as a crash would end it. The user's map and tileset must
# be untouched and alone in their folder. Started again, the editor asks
# about the copy; Yes opens it as unsaved changes of the user's map, Ctrl+S
# saves it, and the saved map, read back with gridlark-cli, holds the
# painted cell; the copy is gone.
#
#   bash tests/e2e/autosave_recovery.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start autosave-recovery 800x600

source "$(dirname "$0")/map_fixture.bash"
write_map_fixture "$work/maps"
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

paint_blue_cell 3 2
wait_window "Gridlark 2.7 - [level.map] *"

wait_recovery_copy
kill_editor_hard

check "the user's folder after the crash" "$(listing)" "$before"
cmp -s "$work/maps/level.map" "$work/original.map" && same_map=yes || same_map=no
cmp -s "$work/maps/tiles.vsp" "$work/original.vsp" && same_vsp=yes || same_vsp=no
check "the user's map is byte for byte as it was" "$same_map" yes
check "the user's tileset is byte for byte as it was" "$same_vsp" yes
check "the copy is still there" "$(recovery_copies)" 1

# Started again: the question, answered Yes.
start_and_recover autosave-recovery
wait_window "Gridlark 2.7 - [level.map] *"
check "nothing written before Save" "$(listing)" "$before"

stamp=$(file_stamp "$work/maps/level.map")
xdotool key ctrl+s
wait_file "$work/maps/level.map" "$stamp"
wait_window "Gridlark 2.7 - [level.map]"

info() { wine "$bin/gridlark-cli.exe" info --cells "$(winepath -w "$1")" | tr -d '\r' | tail -n +2; }
expected=$(info "$work/original.map" | awk '
  /^tiles of layer 1:$/ { sec = 1; row = 0; print; next }
  /^[a-z]/ { sec = 0 }
  sec && /^  [0-9]/ {
    n = split(substr($0, 3), a, " ")
    line = "  "
    for (c = 1; c <= n; c++) line = line (c > 1 ? " " : "") (row == 2 && c == 4 ? 3 : a[c])
    print line; row++; next
  }
  { print }')
after=$(info "$work/maps/level.map")
check "the saved map holds the painted cell" "$after" "$expected"
[ $fail -eq 0 ] || diff <(echo "$expected") <(echo "$after") | head -n 20
for _ in $(seq 50); do [ "$(recovery_copies)" -eq 0 ] && break; sleep 0.1; done
check "the copy is gone after Save" "$(recovery_copies)" 0

close_editor "Gridlark 2.7 - [level.map]"
check "exit code" "$rc" 0
exit $fail
