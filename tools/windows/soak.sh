#!/usr/bin/env bash
# Soaks the saver: runs ZarnekStyle.scr /s under Wine on a virtual display of its own for DURATION
# with the given settings, samples its memory and object counts every INTERVAL, and prints a table
# and a verdict (flat or growing). Exits 0 when flat, 1 when growing or when the saver ended early.
#
#   tools/windows/soak.sh [--size WxH] [--interval SECONDS] DURATION [Key=Value ...]
#
# DURATION and INTERVAL are seconds, or minutes or hours with an m or h suffix (600, 10m, 1h).
# Key=Value pairs are stored in the Settings section first; keys not given keep their defaults.
# Needs the Windows build (cmake --build build/all --target windows_build).
set -euo pipefail
cd "$(dirname "$0")/../.."

usage() { sed -n '6p' "$0" | sed 's/^#   /usage: /' >&2; exit 2; }
seconds_of() {
  case "$1" in
    *h) echo $((${1%h} * 3600)) ;;
    *m) echo $((${1%m} * 60)) ;;
    *s) echo $((${1%s})) ;;
    *) echo $(($1)) ;;
  esac
}

size=1920x1080
interval=60
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --interval) interval=$(seconds_of "$2"); shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
duration=$(seconds_of "$1")
shift
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || usage
for kv in "$@"; do [[ $kv == ?*=* ]] || usage; done

win=build/all/windows
for f in ZarnekStyle.scr soak_probe.exe; do
  [ -f "$win/$f" ] || { echo "$win/$f is missing: cmake --build build/all --target windows_build" >&2; exit 2; }
done

mkdir -p build
state=$(mktemp -d "$PWD/build/soak.XXXXXX")
ZARNEK_SCREEN=${size}x24 bash tests/windows/wine-session.sh "$state" start >/dev/null
trap 'bash tests/windows/wine-session.sh "$state" stop; rm -rf "$state"' EXIT
source "$state/env"
export DISPLAY WINEPREFIX="$state/prefix" WINEDEBUG=-all

reg="HKCU\\Software\\ZarnekStyleSSVersion3byqel\\Settings"
for kv in "$@"; do
  /usr/lib/wine/wine64 reg add "$reg" /v "${kv%%=*}" /t REG_SZ /d "${kv#*=}" /f >/dev/null
done

echo "soak: ZarnekStyle.scr /s on $size for $duration s, a sample every $interval s, settings: ${*:-defaults}"
echo "started $(date -u '+%Y-%m-%d %H:%M:%S') UTC"
scr="Z:$(readlink -f $win/ZarnekStyle.scr | tr / '\\')"
set +e
/usr/lib/wine/wine64 "$win/soak_probe.exe" "$scr" "$duration" "$interval" | sed -u "s/\r$//"
rc=${PIPESTATUS[0]}
exit "$rc"
