# Sourced by the end-to-end scripts (after `bin` is set to the build/win64
# folder): the Wine set-up, a work folder and a Wine desktop that go away at
# the end, starting and closing the editor, screenshots and their colours,
# checks, and bytes for writing fixture files.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env"

# e2e_start NAME WxH: a fresh $work with maps/ and run/, the desktop command
# ${desktop[@]} (a WxH Wine desktop) and the screenshot file $shot, kept in
# build/test-logs as e2e-NAME.png.
e2e_start() {
  work=$(mktemp -d)
  pid=
  desktop=(wine explorer "/desktop=glke2e$1,$2")
  trap e2e_cleanup EXIT
  mkdir -p "$work/maps" "$work/run"
  shots=${GLK_ROOT}/build/test-logs
  mkdir -p "$shots"
  shot="$shots/e2e-$1.png"
}
e2e_cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}

# Starts gridlark.exe on the desktop in $work/run and waits until it has
# opened its log; its process is $pid.
start_editor() {
  cd "$work/run"
  "${desktop[@]}" "$bin/gridlark.exe" &
  pid=$!
  for _ in $(seq 60); do [ -s gridlark.log ] && break; sleep 1; done
  [ -s gridlark.log ] || { echo "the editor did not start"; exit 1; }
  sleep 3
}

# A real click on the main window's title gives it the focus.
focus_editor() {
  xdotool mousemove 200 8 click 1
  sleep 1
}

# File > Open Map through Ctrl+O, the file's name typed into the dialog.
open_map() {
  xdotool key ctrl+o
  sleep 4
  xdotool type --delay 20 "$(winepath -w "$1")"
  xdotool key Return
}

# Closes the window titled TITLE (exact) and waits up to 15 s for the editor
# to quit; its exit code is then in $rc. A window not found or an editor
# that does not quit fails the test.
close_editor() {
  if ! "${desktop[@]}" "$bin/glk_close_window.exe" "$1"; then
    echo "FAIL: no window titled '$1'"; fail=1
    "${desktop[@]}" "$bin/glk_close_window.exe" "Gridlark 2.7" || true
  fi
  rc=0
  for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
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
# Takes screenshots for up to 15 s until the colour's bounding box has the
# form REGEX; leaves the box in $found.
found=
wait_box() {  # wait_box COLOUR REGEX
  found=
  for _ in $(seq 15); do
    sleep 1
    snap
    found=$(box "$1")
    [[ $found =~ $2 ]] && return 0
  done
  return 1
}

# In the pixel editor whose client area starts at screen (OX, OY), with a
# 16 x 16 picture: picks red (the colour field's top-left pixel) and paints
# pixel (3, 4), canvas point (84, 110) from the canvas at (20, 20), then
# checks it on a screenshot.
paint_red_pixel() {  # paint_red_pixel OX OY
  xdotool mousemove $(($1 + 512)) $(($2 + 20)) click 1
  sleep 0.5
  xdotool mousemove $(($1 + 104)) $(($2 + 130)) click 1
  sleep 1
  snap
  check "painted canvas pixel" "$(pixel $(($1 + 104)) $(($2 + 130)))" "srgb(255,0,0)"
}

# Little-endian 16- and 32-bit values as bytes.
u16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
u32() { u16 $(($1 & 65535)); u16 $(($1 >> 16 & 65535)); }
zeros() { head -c "$1" /dev/zero; }
text() { printf '%s' "$1"; zeros $(($2 - ${#1})); }   # a text in a fixed field
repeat() { for ((i = 0; i < $2; i++)); do u16 "$1"; done; }  # repeat WORD COUNT
