#!/usr/bin/env bash
# Opens the sprite editor from the main menu (Edit > Cool Stuff > CHR
# editor, by keys) inside a Wine desktop, picks red from the colour field
# and paints one pixel with real clicks, saves through File > Save As
# ("Save CHR As...") and reads the saved sprite set back with gridlark-cli.
#
#   bash tests/e2e/chr_editor_paint.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start chr-editor 900x700
start_editor

focus_editor
xdotool key alt+e
sleep 0.5
xdotool key o
sleep 0.5
xdotool key c

# The colour field's top-left pixel is the only pure red on the screen at
# full brightness: it is client point (512, 20) of the editor.
wait_box 'rgb(255,0,0)' '^1x1\+[0-9]+\+[0-9]+$' || { echo "FAIL: the sprite editor did not show its colour field"; exit 1; }
[[ $found =~ ^1x1\+([0-9]+)\+([0-9]+)$ ]]
ox=$((BASH_REMATCH[1] - 512)) oy=$((BASH_REMATCH[2] - 20))
echo "editor client origin: $ox,$oy"

paint_red_pixel "$ox" "$oy"
check "unpainted canvas pixel" "$(pixel $((ox + 150)) $((oy + 130)))" "srgb(0,0,0)"

# File > Save As, the file dialog typed into, then File > Exit. The menu is
# opened with a click on "File" in the editor's menu bar (Alt+F would press
# the "&Flip" button, as in any dialog).
saved="$work/hero.chr"
file_menu() { xdotool mousemove $((ox + 14)) $((oy - 10)) click 1; sleep 0.7; }
file_menu
xdotool key a
wait_window "Save CHR As..."
xdotool type --delay 20 "$(winepath -w "$saved")"
xdotool key Return
wait_file "$saved" none
file_menu
xdotool key x
# The sprite editor has gone once the main window takes input again.
wait_window "Gridlark 2.7"

[ -s "$saved" ] || { echo "FAIL: nothing was saved"; fail=1; }
if [ -s "$saved" ]; then
  info=$(wine "$bin/gridlark-cli.exe" info "$(winepath -w "$saved")" --cells | tr -d '\r')
  echo "$info" | head -n 3
  check "frames" "$(echo "$info" | grep -c '^frame [0-9]')" 1
  hex=$(echo "$info" | sed -n 's/^  pixels: //p')
  # Pixel (3, 4) is bytes (4 * 16 + 3) * 4 on: red 255, alpha 255.
  check "pixel (3, 4)" "${hex:536:8}" "ff0000ff"
  check "pixel (4, 4)" "${hex:544:8}" "00000000"
  check "other pixels" "$(echo "${hex:0:536}${hex:544}" | tr -d 0)" ""
fi

# The editor has closed (no question: the set was saved): close the main window.
close_editor "Gridlark 2.7"
check "exit code" "$rc" 0
exit $fail
