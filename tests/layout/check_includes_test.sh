#!/usr/bin/env bash
# The include check must pass on our own sources and catch each kind of
# include that breaks the layering in a small tree made here.
set -u
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-includes
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
expect() {  # expect WHAT CONDITION...
  if ! "${@:2}"; then echo "FAIL: $1"; failures=$((failures + 1)); fi
}

out=$("$check") ; rc=$?
expect "our sources pass ($out)" [ $rc -eq 0 ]

put() { mkdir -p "$tree/src/$(dirname "$1")"; printf '%b' "$2" >"$tree/src/$1"; }
# Allowed: downwards, a window file taking the window headers below it and
# resource.h, app/ taking anything.
put core/file.h '#include "core/log.h"\n#include <vector>\n'
put sprite/chr.h '#include "image/image.h"\n#include "core/file.h"\n'
put sprite/win/chr_ed.cpp '#include <windows.h>\n#include "image/win/pix_ed.h"\n#include "res/resource.h"\n'
put tmx/import.cpp '#include "tileset/vsp.h"\n'
put app/toolbar_state.cpp '#include "res/resource.h"\n#include "mapview/map_view_logic.h"\n'
out=$("$check" "$tree/src"); rc=$?
expect "an allowed tree passes ($out)" [ $rc -eq 0 ]

# Each fault, one file each; the check names every one.
put core/map.h '#include "image/image.h"\n'
put tileset/vsp.cpp '#include "sprite/chr.h"\n'
put image/png.cpp '#include "image/win/dib_surface.h"\n'
put mapview/logic.cpp '#  include <windows.h>\n'
put dialogs/fields.cpp '#include "res/resource.h"\n'
put tmx/export.cpp '#include "mapview/renderer.h"\n'
put extra/thing.cpp '#include "core/file.h"\n'
out=$("$check" "$tree/src"); rc=$?
expect "a broken tree fails" [ $rc -ne 0 ]
for want in 'core/map.h: includes image/image.h' 'tileset/vsp.cpp: includes sprite/chr.h' \
            'image/png.cpp: includes the window header image/win/dib_surface.h' \
            'mapview/logic.cpp: includes <windows.h> outside a win/ folder' \
            'dialogs/fields.cpp: includes res/resource.h outside a win/ folder' \
            'tmx/export.cpp: includes mapview/renderer.h' 'extra/thing.cpp: the folder extra/'; do
  expect "the check names \"$want\"" grep -qF "$want" <<<"$out"
done
expect "the allowed files stay unnamed" bash -c '! grep -qE "^(sprite/|app/|core/file.h)" <<<"$1"' _ "$out"
expect "the count is told" grep -qF "check-includes: 7 include(s) break the layering" <<<"$out"

[ $failures -eq 0 ] && echo "include check: all cases pass"
[ $failures -eq 0 ]
