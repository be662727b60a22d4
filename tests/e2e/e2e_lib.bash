# Sourced by the end-to-end scripts (after `bin` is set to the build/win64
# folder): the Wine set-up, a work folder and a Wine desktop that go away at
# the end, starting and closing the editor, screenshots and their colours,
# checks, and bytes for writing fixture files.
#
# A loaded machine may take many seconds to open a window or write a file:
# before typing into a window, reading a file or checking the screen, the
# scripts wait for what they need to appear (wait_window, wait_file,
# wait_box, expect_box, expect_pixel), up to a generous limit. Short sleeps
# between mouse moves only pace the input.

# How long a wait may take, in seconds.
e2e_limit=60

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env"

# e2e_start NAME WxH: a fresh $work with maps/ and run/, the desktop command
# ${desktop[@]} (a WxH Wine desktop) and the screenshot file $shot, kept in
# build/test-logs as e2e-NAME.png.
e2e_start() {
  work=$(mktemp -d)
  pid=
  desktop=(wine explorer "/desktop=glke2e$1,$2")
  trap e2e_cleanup EXIT
  # A script that stops on a failed command, or at the test's time limit,
  # says where.
  set -E
  trap 'echo "FAIL: stopped at line $LINENO: $BASH_COMMAND"' ERR
  trap 'echo "FAIL: out of time at line $LINENO: $BASH_COMMAND"; exit 124' TERM
  mkdir -p "$work/maps" "$work/run"
  # Each run starts as a new user would: no recent maps, no window places.
  wine reg delete 'HKCU\Software\Gridlark' /f >/dev/null 2>&1 || true
  # and no recovery copies: the run keeps its own folder.
  mkdir -p "$work/recovery"
  export GRIDLARK_RECOVERY_FOLDER
  GRIDLARK_RECOVERY_FOLDER=$(winepath -w "$work/recovery" | tr -d '\r')
  shots=${GLK_ROOT}/build/test-logs
  mkdir -p "$shots"
  shot="$shots/e2e-$1.png"
}
e2e_cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}

# Starts gridlark.exe ($editor when set, else the one in $bin; with ARGS,
# Windows paths, when given) on the desktop in $work/run and waits until it
# has opened its log; its process is $pid.
# Wine's explorer now and then fails to start the program at all (see
# on_desktop) and ends at once: the start is then tried again.
start_editor() {  # start_editor [ARGS...]
  cd "$work/run"
  rm -f gridlark.log  # an earlier run's log is no sign of this one
  local attempt
  for attempt in 1 2 3; do
    "${desktop[@]}" "${editor:-$bin/gridlark.exe}" "$@" >"$work/start.out" 2>&1 &
    pid=$!
    for _ in $(seq $((e2e_limit * 10))); do
      [ -s gridlark.log ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -s gridlark.log ] && break
    kill -0 "$pid" 2>/dev/null && break  # running, but no log within the limit
    echo "the editor did not start (attempt $attempt): $(tr -d '\r' <"$work/start.out" | head -n 3)"
    pid=
    sleep 1
  done
  [ -s gridlark.log ] || { echo "FAIL: the editor did not start"; exit 1; }
  wait_window "Gridlark 2.7"
}

# on_desktop PROGRAM ARGS...: runs one of the test helpers on the desktop
# and prints what it printed. Wine's explorer now and then fails to start a
# program at all ("Application could not be started ... ShellExecuteEx
# failed: Internal error"); that is no answer from the helper, so it is
# tried again.
on_desktop() {
  local out status
  for _ in 1 2 3; do
    status=0
    out=$("${desktop[@]}" "$@") || status=$?
    [[ $out == *"could not be started"* || $out == *"ShellExecuteEx failed"* ]] || break
    sleep 1
  done
  [ -z "$out" ] || printf '%s\n' "${out//$'\r'/}"
  return $status
}

# wait_window TITLE: waits until the window titled TITLE (exactly) is on the
# screen, enabled and in front, so that the keys typed next reach it.
wait_window() {
  local out
  if ! out=$(on_desktop "$bin/glk_wait_window.exe" "$1" "$e2e_limit"); then
    echo "FAIL: $out"; exit 1
  fi
}

# A real click on the main window's title gives it the focus; TITLE is the
# window's title (default "Gridlark 2.7").
focus_editor() {  # focus_editor [TITLE]
  xdotool mousemove 200 8 click 1
  wait_window "${1:-Gridlark 2.7}"
}

# File > Open Map through Ctrl+O, the file's name typed into the dialog.
open_map() {
  xdotool key ctrl+o
  wait_window "Load Map"
  xdotool type --delay 20 "$(winepath -w "$1")"
  xdotool key Return
}

# file_stamp FILE: the file's modification time (to the nanosecond), or
# "none"; wait_file FILE STAMP waits until the file exists with another
# stamp, i.e. a save has put a new file in its place.
file_stamp() { stat -c %y "$1" 2>/dev/null || echo none; }
wait_file() {  # wait_file FILE STAMP
  for _ in $(seq $((e2e_limit * 10))); do [ "$(file_stamp "$1")" != "$2" ] && return 0; sleep 0.1; done
  echo "FAIL: $1 was not written"; exit 1
}

# Closes the window titled TITLE (exact) and waits for the editor to quit;
# its exit code is then in $rc. A window not found or an editor that does
# not quit fails the test.
close_editor() {
  if ! on_desktop "$bin/glk_close_window.exe" "$1"; then
    echo "FAIL: no window titled '$1'"; fail=1
    on_desktop "$bin/glk_close_window.exe" "Gridlark 2.7" || true
  fi
  rc=0
  for _ in $(seq $((e2e_limit * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "FAIL: the editor did not quit"; fail=1; else wait "$pid" || rc=$?; fi
  pid=
}

fail=0
check() {  # check WHAT GOT WANT
  if [ "$2" == "$3" ]; then
    if [[ $2 == *$'\n'* ]]; then echo "ok: $1"; else echo "ok: $1 = $2"; fi
  else
    echo "FAIL: $1"; echo "  got:      $2"; echo "  expected: $3"; fail=1
  fi
}

snap() { import -window root "$shot"; }
pixel() { convert "$shot" -format "%[pixel:p{$1,$2}]" info:; }
# The bounding box "WxH+X+Y" of every pixel of one colour.
box() { convert "$shot" -fill black +opaque "$1" -fill white -opaque "$1" -format '%@' info:; }
# Takes screenshots until the colour's bounding box has the form REGEX in
# two screenshots in a row (a window still painting gives a part of its
# box); leaves the box in $found.
found=
wait_box() {  # wait_box COLOUR REGEX
  found=
  local end=$((SECONDS + e2e_limit)) last=
  while :; do
    snap
    found=$(box "$1")
    [[ $found =~ $2 && $found == "$last" ]] && return 0
    last=$found
    [ $SECONDS -lt $end ] || return 1
    sleep 0.3
  done
}
# Takes screenshots until the colour's bounding box is WANT, or the wait
# is over; then checks it.
expect_box() {  # expect_box WHAT COLOUR WANT
  local want=$3
  wait_box "$2" "^${want//+/\\+}\$" || true
  check "$1" "$found" "$want"
}
# The same for the colour of one pixel, e.g. "srgb(255,0,0)".
expect_pixel() {  # expect_pixel WHAT X Y WANT
  local end=$((SECONDS + e2e_limit)) got
  while :; do
    snap
    got=$(pixel "$2" "$3")
    [ "$got" == "$4" ] || [ $SECONDS -ge $end ] && break
    sleep 0.3
  done
  check "$1" "$got" "$4"
}

# In the pixel editor whose client area starts at screen (OX, OY), with a
# 16 x 16 picture: picks red (the colour field's top-left pixel) and paints
# pixel (3, 4), canvas point (84, 110) from the canvas at (20, 20), then
# checks it on a screenshot.
paint_red_pixel() {  # paint_red_pixel OX OY
  xdotool mousemove $(($1 + 512)) $(($2 + 20)) click 1
  sleep 0.5
  xdotool mousemove $(($1 + 104)) $(($2 + 130)) click 1
  expect_pixel "painted canvas pixel" $(($1 + 104)) $(($2 + 130)) "srgb(255,0,0)"
}

# Little-endian 16- and 32-bit values as bytes.
u16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
u32() { u16 $(($1 & 65535)); u16 $(($1 >> 16 & 65535)); }
zeros() { head -c "$1" /dev/zero; }
text() { printf '%s' "$1"; zeros $(($2 - ${#1})); }   # a text in a fixed field
repeat() { for ((i = 0; i < $2; i++)); do u16 "$1"; done; }  # repeat WORD COUNT
