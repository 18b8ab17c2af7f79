#!/usr/bin/env bash
# Runs ZarnekStyle.scr /s under Wine on a private virtual display of the given size with the given
# settings, and prints, over SECS each:
#   seen:    the frames the saver counts itself and their mean period;
#   resting: after the display is reported off, the CPU of the saver (ms and share), of wineserver
#            and of the X server;
#   then the frames again after the display is reported on.
# saver_notice.exe must lie beside the .scr (a Windows build has both).
# usage: [SETTLE=s] tools/windows/measure_rest.sh SCR WxH SECS [Key=Value ...]   (keys of the Settings section)
set -u
scr=$(readlink -f "$1"); size=$2; secs=$3; shift 3
notice="$(dirname "$scr")/saver_notice.exe"
[ -f "$notice" ] || { echo "no saver_notice.exe beside $scr"; exit 2; }
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14+$15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
work=$(mktemp -d /tmp/zrest.XXXXXX)
cp "$scr" "$work/ZarnekStyle.scr"; cp "$notice" "$work/saver_notice.exe"
exec 3< <(exec Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null); xp=$!
read -r d <&3
export DISPLAY=:$d WINEPREFIX="$work/prefix" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
$wine wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -p
# This prefix's server: its working directory ends in server-DEV-INODE of the prefix.
sdir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
wsp=$(for p in $(pgrep -x wineserver64); do case "$(readlink "/proc/$p/cwd")" in */$sdir) echo "$p";; esac; done | head -1)
for kv in "$@"; do
  $wine reg add 'HKCU\Software\ZarnekStyleSSVersion3byqel\Settings' /v "${kv%%=*}" /t REG_SZ /d "${kv#*=}" /f >/dev/null 2>&1
done
( cd "$work" && exec $wine ZarnekStyle.scr /s ) >/dev/null 2>&1 &
sleep "${SETTLE:-15}"
sp=$(for p in $(pgrep -f 'ZarnekStyle.scr'); do grep -qz "WINEPREFIX=$work/prefix" "/proc/$p/environ" 2>/dev/null && echo "$p"; done | head -1)
run() { ( cd "$work" && $wine saver_notice.exe "$@" 2>&1 | tr -d '\r' ); }

echo "seen: $(run frames "$secs")"
run display 0 >/dev/null
sleep 2
x0=$(ticks "$xp"); s0=$(ticks "$sp"); w0=$(ticks "$wsp"); t0=$(date +%s.%N)
sleep "$secs"
x1=$(ticks "$xp"); s1=$(ticks "$sp"); w1=$(ticks "$wsp"); t1=$(date +%s.%N)
awk -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN { wall = t1 - t0;
  printf "resting %.0f s: saver %d ms; cpu%%: saver %.2f wineserver %.2f xserver %.2f total %.2f\n", wall, 1000 * s / hz,
    100 * s / hz / wall, 100 * w / hz / wall, 100 * x / hz / wall, 100 * (s + w + x) / hz / wall }'
run display 1 >/dev/null
echo "seen again: $(run frames 3)"

kill "$sp" 2>/dev/null; sleep 1
/usr/lib/wine/wineserver -k 2>/dev/null; kill "$wsp" 2>/dev/null; kill "$xp" 2>/dev/null; wait 2>/dev/null
rm -rf "$work"
