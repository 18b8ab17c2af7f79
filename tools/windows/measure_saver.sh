#!/usr/bin/env bash
# Runs the saver at its defaults on a 1920 x 1080 virtual display for SECONDS (60 by default) and
# prints the CPU share of its process (user + system time over wall time) and the mean frame
# period seen on the screen. Needs a build from scripts/test.sh or scripts/run.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
win=build/all/windows
state="$PWD/build/measure-session"
ZARNEK_SCREEN=1920x1080x24 bash tests/windows/wine-session.sh "$state" start >/dev/null
trap 'bash tests/windows/wine-session.sh "$state" stop' EXIT
source "$state/env"
export DISPLAY WINEPREFIX="$state/prefix" WINEDEBUG=-all
reg="HKCU\\Software\\ZarnekStyleSSVersion3byqel"
/usr/lib/wine/wine64 reg delete "$reg" /f >/dev/null 2>&1 || true

scr="Z:$(readlink -f $win/ZarnekStyle.scr | tr / '\\')"
/usr/lib/wine/wine64 "$win/saver_timing.exe" "$scr" "$seconds" &
timing=$!
sleep 4
pid=$(pgrep -f 'ZarnekStyle.scr /s' | head -n 1)
ticks=$(getconf CLK_TCK)
read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$pid/stat")
t0=$(date +%s.%N)
sleep $((seconds - 5))
read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$pid/stat")
t1=$(date +%s.%N)
awk -v u="$((u1 - u0))" -v s="$((s1 - s0))" -v hz="$ticks" -v t0="$t0" -v t1="$t1" \
  'BEGIN { wall = t1 - t0; printf "saver CPU share: %.1f %% of one core (user %.1f s, system %.1f s over %.1f s)\n", 100 * (u + s) / hz / wall, u / hz, s / hz, wall }'
wait "$timing"
