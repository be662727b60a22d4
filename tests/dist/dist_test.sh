#!/usr/bin/env bash
# The release zip as a user gets it: builds it with scripts/dist, checks its
# contents and that both programs import only Windows's own DLLs, unpacks it
# into a folder whose name has a space and an accented letter inside a
# fresh Wine prefix (nothing from the build on the path), runs
# gridlark-cli.exe --version and info on the sample map, then starts
# gridlark.exe with the sample map as its argument and checks the title and
# the view's pixels against gridlark-cli.exe render of the same map.
#
#   bash tests/dist/dist_test.sh <absolute build/win64 dir>
# DISPLAY must name a running X display. The build folder only lends the
# window helpers (glk_wait_window.exe, glk_close_window.exe).
set -eu
bin=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix_dir=$(mktemp -d)
export GLK_WINEPREFIX=$prefix_dir/prefix
# Wine takes the charset of Unix file names from the locale: UTF-8, as on
# any current desktop, so that the accented folder name is one name.
export LC_ALL=C.UTF-8
source "$root/tests/e2e/e2e_lib.bash"
work=
dist_cleanup() {  # the editor, the work folder, then the prefix's Wine server and the prefix
  [ -z "$work" ] || e2e_cleanup
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix_dir"
}
trap dist_cleanup EXIT

zip=$("$root/scripts/dist" | tail -n 1)
version=$("$root/build/native/gridlark-cli" --version | sed 's/^gridlark-cli //')
check "zip name" "$(basename "$zip")" "gridlark-$version-win64.zip"

# The prefix is made here, once: about a minute on a loaded machine.
glk_wine_init
e2e_start dist 800x600
trap dist_cleanup EXIT

top="gridlark-$version"
want="$top/README-full.md
$top/README.txt
$top/gridlark-cli.exe
$top/gridlark.exe
$top/licences/gcc-runtime.txt
$top/licences/libpng.txt
$top/licences/mingw-w64-runtime.txt
$top/licences/pugixml.txt
$top/licences/zlib.txt
$top/sample/hero.chr
$top/sample/sample.map
$top/sample/sample.vsp"
check "files in the zip" "$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)" "$want"

folder="$work/Gridlark tést"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
dir="$folder/$top"

# Each licence is the library's own text.
for lib in "zlib:Jean-loup Gailly" "libpng:PNG Reference Library" "pugixml:Arseny Kapoulkine" \
           "mingw-w64-runtime:winpthreads" "gcc-runtime:GCC RUNTIME LIBRARY EXCEPTION"; do
  grep -q "${lib#*:}" "$dir/licences/${lib%%:*}.txt" && got=yes || got=no
  check "licences/${lib%%:*}.txt names ${lib#*:}" "$got" yes
done
# The README names every command the CLI has.
commands=$("$root/build/native/gridlark-cli" --help | awk '/^commands:/ {on = 1; next} on && /^  [a-z]/ {print $1} on && /^$/ {exit}')
[ -n "$commands" ] || { echo "FAIL: no commands in gridlark-cli --help"; exit 1; }
for c in $commands; do
  grep -q "gridlark-cli $c " "$dir/README.txt" && got=yes || got=no
  check "README.txt describes $c" "$got" yes
done

# Only DLLs every Windows has: no MinGW runtime, no libpng or zlib DLL.
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
  shell32.dll shlwapi.dll user32.dll uxtheme.dll ws2_32.dll "
for exe in gridlark.exe gridlark-cli.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$dir/$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || { echo "FAIL: no import table in $exe"; fail=1; }
  others=
  for d in $dlls; do [[ $system_dlls == *" $d "* ]] || others="$others $d"; done
  check "$exe imports only Windows's DLLs (imports: $(echo $dlls))" "${others# }" ""
done

cli="$dir/gridlark-cli.exe"
map="$dir/sample/sample.map"
winmap=$(winepath -w "$map" | tr -d '\r')
check "gridlark-cli.exe --version" "$(wine "$cli" --version | tr -d '\r')" "gridlark-cli $version"
# info names the file it was given first (in the console's code page, so
# only its end is compared); the rest must match the native CLI's.
info=$(wine "$cli" info "$winmap" | tr -d '\r')
check "info's first line" "$(head -n 1 <<<"$info" | LC_ALL=C sed 's/.*\\//')" "sample.map: map, version 6"
check "info on the sample map" "$(tail -n +2 <<<"$info")" "$("$root/build/native/gridlark-cli" info "$map" | tail -n +2)"
wine "$cli" render "$winmap" "$(winepath -w "$work/render.png" | tr -d '\r')" --size 320x240
check "render wrote a picture" "$(identify -format '%wx%h' "$work/render.png")" "320x240"

editor="$dir/gridlark.exe"
start_editor "$winmap"
wait_window "Gridlark 2.7 - [sample.map]"
# Keep the pointer off the map: the cell under it is highlighted.
xdotool mousemove 799 599

# The signpost's board (a colour no other tile has, 12 x 8 pixels in the
# tile at column 2, row 1) places the view on the screen; its first 20 x 15
# tiles must then be the rendered picture, pixel for pixel.
board='rgb(200,120,40)'
rbox=$(convert "$work/render.png" -fill black +opaque "$board" -fill white -opaque "$board" -format '%@' info:)
check "the board in the rendered picture" "$rbox" "12x8+34+18"
wait_box "$board" '^12x8\+' || true
if [[ $found =~ ^12x8\+([0-9]+)\+([0-9]+)$ ]]; then
  vx=$((BASH_REMATCH[1] - 34)) vy=$((BASH_REMATCH[2] - 18))
  echo "the view's corner: $vx,$vy"
  convert "$shot" -crop "320x240+$vx+$vy" +repage "$work/view.png"
  differ=$(compare -metric AE "$work/view.png" "$work/render.png" null: 2>&1 || true)
  check "pixels that differ between the view and render" "$differ" 0
else
  echo "FAIL: the sample map's signpost is not on the screen ($found)"; fail=1
fi

close_editor "Gridlark 2.7 - [sample.map]"
check "the editor ends cleanly" "$rc" 0
exit $fail
