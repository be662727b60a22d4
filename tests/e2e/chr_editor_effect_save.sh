#!/usr/bin/env bash
# Opens an 8-bit sprite set (version 2, the built-in palette) in the sprite
# editor with real input, checks that the colour field now shows the
# palette, presses "Rotate" and saves with File > Save (no dialog: the name
# is the opened file's). The saved set must hold the rotated frame: an
# effect is unsaved work as paint is.
#
#   bash tests/e2e/chr_editor_effect_save.sh <absolute build/win64 dir>
# DISPLAY must name a running X display; WINEPREFIX is set by wine-env.
set -eu
bin=$1
source "$(dirname "$0")/e2e_lib.bash"
e2e_start chr-effect 900x700

# One 16 x 16 frame, all index 0 but pixel (3, 1), index 40 (152, 0, 0 in
# the built-in palette): header, frame count, coded length, the bytes as
# literals, four idle frames and four empty movement scripts.
set8="$work/walk.chr"
{
  printf '\x02'
  u16 16; u16 16; u16 0; u16 0; u16 16; u16 16
  u16 1
  u32 256
  zeros 19; printf '\x28'; zeros 236
  u32 0; u32 0; u32 0; u32 0
  u32 0; u32 0; u32 0; u32 0
} >"$set8"
before=$(md5sum <"$set8")

start_editor
focus_editor
xdotool key alt+e
sleep 0.5
xdotool key o
sleep 0.5
xdotool key c

# The fresh set is 32-bit: the field's top-left pixel is the only pure red
# on the screen, at client point (512, 20) of the editor.
wait_box 'rgb(255,0,0)' '^1x1\+[0-9]+\+[0-9]+$' || { echo "FAIL: the sprite editor did not show its colour field"; exit 1; }
[[ $found =~ ^1x1\+([0-9]+)\+([0-9]+)$ ]]
ox=$((BASH_REMATCH[1] - 512)) oy=$((BASH_REMATCH[2] - 20))
echo "editor client origin: $ox,$oy"

# File > Open (a click on "File" opens the menu; Alt+F would press "&Flip").
file_menu() { xdotool mousemove $((ox + 14)) $((oy - 10)) click 1; sleep 0.7; }
file_menu
xdotool key o
sleep 3
xdotool type --delay 20 "$(winepath -w "$set8")"
xdotool key Return

# The field now shows the palette: palette cell 40 (column 8, row 2 of
# 8 x 8 cells) is (152, 0, 0), and the gradient's red corner is gone.
for _ in $(seq 20); do
  sleep 0.5
  snap
  [ "$(pixel $((ox + 512 + 68)) $((oy + 20 + 20)))" == "srgb(152,0,0)" ] && break
done
check "palette cell 40 in the colour field" "$(pixel $((ox + 512 + 68)) $((oy + 20 + 20)))" "srgb(152,0,0)"
check "field corner (index 0)" "$(pixel $((ox + 512)) $((oy + 20)))" "srgb(0,0,0)"
cp "$shot" "$shots/e2e-chr-effect-8bit-field.png"

# Rotate (the button at client 582..644 x 212..236), then File > Save.
xdotool mousemove $((ox + 613)) $((oy + 224)) click 1
sleep 1
file_menu
xdotool key s
for _ in $(seq 40); do [ "$(md5sum <"$set8")" != "$before" ] && break; sleep 0.5; done
sleep 1
file_menu
xdotool key x

info=$(wine "$bin/gridlark-cli.exe" info "$(winepath -w "$set8")" --cells | tr -d '\r')
echo "$info" | head -n 3
check "frames" "$(echo "$info" | grep -c '^frame [0-9]')" 1
hex=$(echo "$info" | sed -n 's/^  pixels: //p')
# One byte per pixel: pixel (x, y) is hex characters 2 (16 y + x) on.
check "pixel (1, 3), the rotated one" "${hex:98:2}" "28"
check "pixel (3, 1)" "${hex:38:2}" "00"
check "other pixels" "$(echo "${hex:0:98}${hex:100}" | tr -d 0)" ""

# The editor has closed (no question: the set was saved): close the main window.
close_editor "Gridlark 2.7"
check "exit code" "$rc" 0
exit $fail
