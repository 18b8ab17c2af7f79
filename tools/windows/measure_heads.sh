#!/usr/bin/env bash
# Runs the saver at its defaults over the given monitors and prints the CPU share of the saver,
# the Wine server and the X server over SECONDS, as ../shared/perf/saver-perf.sh counts it.
# The monitors are heads of one virtual display shown to Wine by the tests' stand-in Xinerama.
#   tools/windows/measure_heads.sh SECONDS SCREEN HEADS...
#   tools/windows/measure_heads.sh 60 3840x1080 1920x1080+0+0 1920x1080+1920+0
# Needs a build from scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=$1 screen=$2
shift 2
build=$PWD/build/all
state="$build/measure-heads-session"
ZARNEK_SCREEN=${screen}x24 ZARNEK_HEADS="$*" ZARNEK_XINERAMA_DIR="$build/xinerama" \
  bash tests/windows/wine-session.sh "$state" start >/dev/null
trap 'kill "$saver" 2>/dev/null; bash tests/windows/wine-session.sh "$state" stop' EXIT
set -a
source "$state/env"
set +a
export WINEPREFIX="$state/prefix" WINEDEBUG=-all
/usr/lib/wine/wine64 reg delete 'HKCU\Software\ZarnekStyleSSVersion3byqel' /f >/dev/null 2>&1 || true

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
sdir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
wineserver=$(for p in $(pgrep -x wineserver64); do
  case "$(readlink "/proc/$p/cwd")" in */"$sdir") echo "$p" ;; esac
done | head -n 1)
xserver=$(cat "$state/xvfb.pid")
/usr/lib/wine/wine64 "$build/windows/ZarnekStyle.scr" /s >/dev/null 2>&1 &
sleep 5
saver=$(for p in $(pgrep -f 'ZarnekStyle.scr /s'); do
  if grep -qz "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null; then echo "$p"; fi
done | head -n 1)
s0=$(ticks "$saver") w0=$(ticks "$wineserver") x0=$(ticks "$xserver") t0=$(date +%s.%N)
sleep "$seconds"
s1=$(ticks "$saver") w1=$(ticks "$wineserver") x1=$(ticks "$xserver") t1=$(date +%s.%N)
awk -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v heads="$*" \
  -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN { wall = t1 - t0;
  printf "heads %s: cpu%% saver %.2f wineserver %.2f xserver %.2f total %.2f (load average %s)\n",
    heads, 100 * s / hz / wall, 100 * w / hz / wall, 100 * x / hz / wall, 100 * (s + w + x) / hz / wall, load }'
