#!/usr/bin/env bash
# Builds ZarnekStyle.scr and runs it under Wine: full screen by default, or with the arguments
# given (/c for the settings dialog). Without an X display it runs on a virtual one for a few
# seconds and leaves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/all -DCMAKE_BUILD_TYPE=Release -DZARNEK_WINDOWS=ON
cmake --build build/all -j"$(nproc)" --target windows_build
scr="$PWD/build/all/windows/ZarnekStyle.scr"
args=("${@:-/s}")

export WINEPREFIX="$PWD/build/run-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${DISPLAY:-}" ]; then
  exec /usr/lib/wine/wine64 "$scr" "${args[@]}"
fi

state="$PWD/build/run-session"
shot="$PWD/build/screenshot.png"
bash tests/windows/wine-session.sh "$state" start
trap 'bash tests/windows/wine-session.sh "$state" stop' EXIT
source "$state/env"
export DISPLAY WINEPREFIX="$state/prefix"
/usr/lib/wine/wine64 "$scr" "${args[@]}" &
sleep "${ZARNEK_RUN_SECONDS:-6}"
import -window root "$shot"
echo "screenshot: $shot"
