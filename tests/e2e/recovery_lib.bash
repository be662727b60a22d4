# Sourced by the crash-and-recover end-to-end scripts after e2e_lib.bash:
# the editor's own per-user recovery folder of this Wine prefix, emptied
# first and last, the interval set to one second, a hard end of the editor
# as a crash would end it, and the start that answers the recovery question.

# $recovery: %LOCALAPPDATA%\Gridlark\Recovery as the editor finds it.
use_user_recovery_folder() {
  wine reg add 'HKCU\Software\Gridlark' /v AutosaveSeconds /t REG_DWORD /d 1 /f >/dev/null 2>&1
  unset GRIDLARK_RECOVERY_FOLDER
  local local_data
  local_data=$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')
  recovery=$(winepath -u "$local_data\\Gridlark\\Recovery" | tr -d '\r')
  rm -rf "$recovery"
  echo "recovery folder: $recovery"
  trap 'rm -rf "$recovery"; e2e_cleanup' EXIT
}

# How many copies the folder holds (one record each).
recovery_copies() { ls "$recovery" 2>/dev/null | grep -c '\.rec$' || true; }

# Waits until the editor has written a copy.
wait_recovery_copy() {
  for _ in $(seq $((e2e_limit * 10))); do [ "$(recovery_copies)" -ge 1 ] && break; sleep 0.1; done
  check "a recovery copy was written" "$(recovery_copies)" 1
  sleep 0.5  # the writer may still be renaming a file into place
}

# Ends the Wine process of this prefix's gridlark.exe with SIGKILL, by its
# id (other runs on this machine have editors of their own), and the
# desktop's starter with it.
kill_editor_hard() {
  local victim= p alive
  for p in $(pgrep -f 'gridlark\.exe' || true); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    [[ $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null) == *explorer* ]] || victim="$victim $p"
  done
  [ -n "$victim" ] || { echo "FAIL: no gridlark.exe process found"; exit 1; }
  echo "killing$victim"
  kill -9 $victim
  for _ in $(seq 100); do
    alive=0
    for p in $victim; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# Starts the editor again and answers its question about the copy with Yes
# (the default button) once the box is in front; the box is kept as
# e2e-NAME-question.png.
start_and_recover() {  # start_and_recover NAME
  start_editor
  sleep 1
  # A click on the disabled main window brings its question to the front.
  xdotool mousemove 200 8 click 1
  wait_window "Gridlark 2.7"
  import -window root "$shots/e2e-$1-question.png"
  xdotool key Return
}
