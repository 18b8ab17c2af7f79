#!/usr/bin/env bash
# Decodes the two glyph atlases and stretches them to a few glyph sizes both ways: the Windows
# build's atlas_dump.exe under Wine (WIC, GDI's HALFTONE StretchBlt) and the native atlas_dump
# (libjpeg-turbo, the area-averaging stretch); prints per picture how far the two lie apart.
# usage: tools/compare_atlases.sh build/all/windows/atlas_dump.exe build/all/linux/atlas_dump
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
windows=$(readlink -f "$1"); native=$(readlink -f "$2")
work=$(mktemp -d /tmp/zatlas.XXXXXX)
mkdir -p "$work/wic" "$work/native"
cp "$here/assets/normal.jpg" "$here/assets/hilight.jpg" "$work/"
"$native" "$work/normal.jpg" "$work/hilight.jpg" "$work/native"
exec 3< <(exec Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp 2>/dev/null); xp=$!
read -r d <&3
(cd "$work" && DISPLAY=:$d WINEPREFIX="$work/prefix" WINEDEBUG=-all /usr/lib/wine/wine64 "$windows" normal.jpg hilight.jpg wic)
kill $xp; wait $xp 2>/dev/null || true
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
print(f"{'picture':22} {'pixels':>7} {'same':>7} {'>8 off':>7} {'mean |d|':>9} {'max |d|':>8}")
for name in sorted(os.listdir(f"{work}/native")):
    a = open(f"{work}/wic/{name}", "rb").read()
    b = open(f"{work}/native/{name}", "rb").read()
    assert len(a) == len(b), name
    n = len(a) // 4
    same = far = 0; total = 0; worst = 0
    for i in range(n):
        d = [abs(a[4*i+c] - b[4*i+c]) for c in range(3)]
        m = max(d); total += sum(d); worst = max(worst, m)
        same += m == 0; far += m > 8
    print(f"{name[:-4]:22} {n:7} {100*same/n:6.1f}% {100*far/n:6.2f}% {total/(3*n):9.3f} {worst:8}")
PY
rm -rf "$work"
