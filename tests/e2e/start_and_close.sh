#!/usr/bin/env bash
# Starts gridlark.exe under Wine on the current X display, finds its window
# by title, takes a screenshot, closes it with WM_CLOSE and expects exit 0
# and the editor's log in its working folder.
set -eu
bin=$1
source "$(dirname "$0")/../../scripts/wine-env"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
wine "$bin/gridlark.exe" &
pid=$!
xdotool search --sync --onlyvisible --name '^Gridlark 2\.7$' >/dev/null &
finder=$!
for _ in $(seq 600); do kill -0 $finder 2>/dev/null || break; sleep 0.1; done
if kill -0 $finder 2>/dev/null; then kill $finder; echo "window 'Gridlark 2.7' not found"; exit 1; fi
import -window root "$GLK_ROOT/build/test-logs/e2e-start.png"
wine "$bin/glk_close_window.exe" "Gridlark 2.7"
rc=0
wait $pid || rc=$?
echo "gridlark.exe exit code: $rc"
[ $rc -eq 0 ] || exit $rc
grep -q "Gridlark Logging initialized" gridlark.log || { echo "FAIL: no gridlark.log in the working folder"; exit 1; }
