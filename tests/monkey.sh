#!/usr/bin/env bash
# The monkey test: gridlark.exe under Wine gets random input from
# glk_monkey.exe for MONKEY_SECONDS (default 60) with the seed MONKEY_SEED
# (default: from the clock; printed, so a failing run can be replayed). The
# editor must not crash, hang or log an out-of-range line of its own making,
# and the map it ends with must save and load back. `make monkey` runs it for 10 minutes.
#   tests/monkey.sh BUILD_DIR     (on a display; scripts/monkey provides one)
set -eu
bin=$1
seconds=${MONKEY_SECONDS:-60}
seed=${MONKEY_SEED:-$(( $(date +%s) % 1000000 ))}
source "$(dirname "$0")/../scripts/wine-env"
work=$(mktemp -d)
editor=
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
# A crash must end the program, not wait on Wine's crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true

# Its recovery copies stay with this run, not in the prefix's user folder
# where a later run would be asked about them.
mkdir -p "$work/recovery"
export GRIDLARK_RECOVERY_FOLDER=$(winepath -w "$work/recovery")
wine "$bin/gridlark.exe" &
editor=$!
rc=0
wine "$bin/glk_monkey.exe" "$seconds" "$seed" "$(winepath -w "$work")" >monkey.txt || rc=$?
tr -d '\r' <monkey.txt
# A hung editor, or one that would not close: where its threads stand.
if [ $rc -ne 0 ] && grep -q "(hang)\|did not close" monkey.txt && kill -0 "$editor" 2>/dev/null; then
  wpid=$(sed -n 's/^monkey: editor process \(0x[0-9a-f]*\).*/\1/p' monkey.txt | head -n 1)
  echo "monkey: the editor's threads:"
  timeout 60 winedbg --command "bt all" "$wpid" 2>&1 | awk '/^Backtracing for thread/ {keep = index($0, "gridlark.exe") > 0} keep' || true
fi
for _ in $(seq 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$editor" 2>/dev/null; then echo "monkey: the editor is still running"; rc=1; fi
editor=
if [ $rc -ne 0 ]; then
  echo "monkey: FAILED with seed $seed (replay: MONKEY_SEED=$seed MONKEY_SECONDS=$seconds)"
  [ -f gridlark.log ] && tail -n 20 gridlark.log
  exit 1
fi
# The saved map must load back.
wine "$bin/gridlark-cli.exe" info final.map >info.txt 2>&1 || { echo "monkey: final.map does not load back:"; cat info.txt; exit 1; }
head -n 3 info.txt
echo "monkey: seed $seed passed"
