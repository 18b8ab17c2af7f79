#!/bin/sh
# The figures of the glyphs' look on X11: the mid-tone share of the glyphs' ink (tools/x11/midtone.cpp)
# of the pictures at their own 16 pixels, of 64-pixel cells stretched from the pictures (the
# fonts hidden from fontconfig, as where they are not installed) and drawn from the fonts; then
# the set-up time and memory of the strips (tools/linux/glyph_strips.cpp) at 16, 64 and 256 pixels.
# With SHOTS=DIR it also saves the README's screenshots there.
# usage: [SHOTS=docs] tools/x11/look_figures.sh BUILD   (BUILD: a native build with the tests, e.g. build/all)
build=${1:?usage: look_figures.sh BUILD}
program=$build/linux/zarnekstyle midtone=$build/tests/x11/midtone strips=$build/linux/glyph_strips
for tool in "$program" "$midtone" "$strips"; do [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }; done
work=$(mktemp -d) || exit 2
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
server=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/nofonts.conf"

# Runs the program on the root window until its rain is dense, then measures and maybe shoots.
# rain CELL FONTS(yes|no) SHOT OPTION...
rain() {
    cell=$1 fonts=$2 shot=$3
    shift 3
    if [ "$fonts" = no ]; then export FONTCONFIG_FILE="$work/nofonts.conf"; else unset FONTCONFIG_FILE; fi
    "$program" -root -volume 300 "$@" &
    pid=$!
    sleep 4
    lines=$((960 / cell))
    "$midtone" "$cell" "$cell" 0 $(((960 - lines * cell + 1) / 2)) 1280 $((lines * cell))
    if [ -n "$SHOTS" ] && [ "$shot" != - ]; then import -window root -crop 640x480+0+0 "$SHOTS/$shot"; fi
    kill "$pid"
    wait "$pid" 2>/dev/null
    unset FONTCONFIG_FILE
}

echo 'Xft.dpi: 96' | xrdb -load
printf 'pictures at 16 px:        '; rain 16 yes -
printf 'own letters, Cyrillic:    '; rain 16 yes zarnekstyle-own-letters.png -own-letters 'ЖЗИЙЛПФЦЧШЩЭЮЯ' -letter-color '#4090FF'
printf 'amber:                    '; rain 16 yes zarnekstyle-amber.png -letter-color amber
echo 'Xft.dpi: 192' | xrdb -load
printf '64 px stretched pictures: '; rain 64 no zarnekstyle-64-stretched.png -letter-width 32 -letter-height 32 -scale-with-display
printf '64 px from the fonts:     '; rain 64 yes zarnekstyle-64-fonts.png -letter-width 32 -letter-height 32 -scale-with-display
"$strips" 16 64 256
