#!/usr/bin/env bash
# Runs zarnekstyle -root on a private Xvfb of the given size with the given options and prints its
# CPU share and the X server's over SECS (counted from WARM seconds after the start, 15 unless
# told), its peak resident memory, and then the mean frame period seen at the top edge of the
# screen over SECS more (tools/x11/x11_frame_watch.cpp, built here).
# usage: [WARM=s] tools/x11/measure_native.sh PROGRAM WxH SECS [OPTION ...]
#   tools/x11/measure_native.sh build/all/linux/zarnekstyle 3840x2160 30 -volume 700 \
#     -letter-width 4 -letter-height 4 -destroy -from-upper-side
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(readlink -f "$1"); size=$2; secs=$3; shift 3
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14+$15}' /proc/$1/stat 2>/dev/null || echo 0; }
work=$(mktemp -d /tmp/zmeasure.XXXXXX)
g++ -O2 -std=c++20 "$here/x11_frame_watch.cpp" -o "$work/watch" -lX11 || exit 2
exec 3< <(exec Xvfb -displayfd 1 -screen 0 ${size}x24 -nolisten tcp -noreset 2>/dev/null); xp=$!
read -r d <&3
export DISPLAY=:$d
"$program" -root "$@" & p=$!
sleep "${WARM:-15}"
x0=$(ticks $xp); p0=$(ticks $p); t0=$(date +%s.%N)
sleep "$secs"
x1=$(ticks $xp); p1=$(ticks $p); t1=$(date +%s.%N)
peak=$(awk '/VmHWM/ {print $2}' /proc/$p/status)
awk -v a=$((p1-p0)) -v x=$((x1-x0)) -v hz=$hz -v t0=$t0 -v t1=$t1 -v k=$peak 'BEGIN { w=t1-t0;
  printf "cpu own %.2f %% xserver %.2f %% (of one core); peak resident %.1f MiB\n", 100*a/hz/w, 100*x/hz/w, k/1024 }'
"$work/watch" "$secs" top
kill $p; wait $p; echo "exit code $?"
kill $xp; wait $xp 2>/dev/null
rm -rf "$work"
