#!/usr/bin/env bash
# Times the end of a full-screen run asked for during the scene's set-up, on a virtual display of
# its own: from a key press (or a close from the system) to the window gone and to the process
# ended. Needs a build from scripts/test.sh or scripts/run.sh.
#
#   tools/windows/measure_stop.sh [--scr PATH] [--size WxH] [--settle MS] WAY DELAY_MS [DELAY_MS...] [-- Key=Value ...]
#
# WAY is key, close or display (a display change --settle MS after the window shows, when the
# first set-up is over, and a key during the set-up that follows it); every DELAY_MS (after the
# window shows, or after the display change) gives one run. The settings after -- are stored first, as the
# dialog stores them (Volume=500000 is a Volume of 5000).
set -euo pipefail
cd "$(dirname "$0")/../.."
scr=build/all/windows/ZarnekStyle.scr
size=1920x1080
settle=0
while [ $# -gt 0 ]; do
  case $1 in
    --scr) scr=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    *) break ;;
  esac
done
way=$1
shift
delays=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do delays+=("$1"); shift; done
[ $# -gt 0 ] && shift
state="$PWD/build/stop-session"
ZARNEK_SCREEN=${size}x24 bash tests/windows/wine-session.sh "$state" start >/dev/null
trap 'bash tests/windows/wine-session.sh "$state" stop >/dev/null' EXIT
source "$state/env"
export DISPLAY WINEPREFIX="$state/prefix" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
reg="HKCU\\Software\\ZarnekStyleSSVersion3byqel"
$wine reg delete "$reg" /f >/dev/null 2>&1 || true
for setting in "$@"; do
  $wine reg add "$reg\\Settings" /v "${setting%%=*}" /d "${setting#*=}" /f >/dev/null
done
echo "$(basename "$(dirname "$(readlink -f "$scr")")")/$(basename "$scr") at $size, ${*:-defaults}"
path="Z:$(readlink -f "$scr" | tr / '\\')"
for delay in "${delays[@]}"; do
  $wine build/all/windows/stop_timing.exe "$path" "$way" "$delay" "$settle"
done
