# Sourced by the map-editing end-to-end scripts after e2e_lib.bash: writes a
# small tileset and a legacy map into a folder, byte by byte, so the scripts
# depend on nothing but the shell.
#
#   write_map_fixture DIR [EXTRA_CELLS [WIDTH HEIGHT]]
# DIR/tiles.vsp: version 2, tile 0 black, 1 red, 2 green, 3 blue (252 per
# channel on screen). DIR/level.map: 40 x 30 (or WIDTH x HEIGHT) red tiles
# naming tiles.vsp, with blue at cell (0, 8) and, for each "c,r,t" in
# EXTRA_CELLS, tile t at (c, r).

write_map_fixture() {
  local dir=$1 extra=${2:-} W=${3:-40} H=${4:-30} r c t cell
  declare -A tiles=([0,8]=3)
  for cell in $extra; do IFS=, read -r c r t <<<"$cell"; tiles[$c,$r]=$t; done
  {
    u16 2
    printf '\x00\x00\x00\x3f\x00\x00\x00\x3f\x00\x00\x00\x3f'
    zeros $((768 - 12))
    u16 4
    for k in 0 1 2 3; do head -c 256 /dev/zero | tr '\0' "\\$(printf %03o $k)"; done
    zeros 1200
  } >"$dir/tiles.vsp"
  {
    printf 'MAP\xf9\x35\x00'; u32 0
    text tiles.vsp 60; text "" 60; text 1 20
    u16 0; u16 0; zeros 51
    printf '\x01'
    printf '\x01\x01\x01\x01'; u16 $W; u16 $H; zeros 4
    u32 $((W * H * 2))
    for ((r = 0; r < H; r++)); do for ((c = 0; c < W; c++)); do
      u16 "${tiles[$c,$r]:-1}"
    done; done
    u32 $((W * H)); zeros $((W * H))
    u32 $((W * H)); zeros $((W * H))
    u32 0; printf '\x00\x00\x00'; u32 0
  } >"$dir/level.map"
}

# find_map_view: finds the fixture's blue cell (0, 8) on the screen and sets
# vx, vy to the view's top-left corner (128 pixels above it); then
# `cell C R` prints the screen point at the middle of cell (C, R).
find_map_view() {
  wait_box 'rgb(0,0,252)' '^16x16' || true
  [[ $found =~ ^16x16\+([0-9]+)\+([0-9]+)$ ]] || { echo "FAIL: the map is not on the screen ($found)"; exit 1; }
  vx=${BASH_REMATCH[1]} vy=$((BASH_REMATCH[2] - 128))
  echo "map view at $vx,$vy"
}
cell() { echo $((vx + $1 * 16 + 8)) $((vy + $2 * 16 + 8)); }

# paint_blue_cell C R: picks the blue cell's tile with Shift+click and paints
# cell (C, R) with a click.
paint_blue_cell() {
  find_map_view
  xdotool mousemove $(cell 0 8) keydown shift click 1 keyup shift
  sleep 1
  xdotool mousemove $(cell "$1" "$2") click 1
}
