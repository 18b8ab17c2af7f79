#!/usr/bin/env bash
# One Wine session for a test run: a virtual X display and a Wine prefix shared by every test,
# started once and stopped once, leaving no process behind.
#
#   wine-session.sh STATE_DIR start
#   wine-session.sh STATE_DIR run PROGRAM.exe [ARGS...]
#   wine-session.sh STATE_DIR stop
set -uo pipefail

state=$1
action=$2
shift 2
wine=/usr/lib/wine/wine64
export PATH="/usr/lib/wine:$PATH"
mkdir -p "$state"

export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

load() {
  # shellcheck disable=SC1091
  source "$state/env" || { echo "no Wine session: run start first" >&2; exit 2; }
  export DISPLAY
}

case "$action" in
  start)
    "$0" "$state" stop >/dev/null 2>&1
    for n in $(seq 90 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
    done
    Xvfb "$display" -screen 0 "${ZARNEK_SCREEN:-1024x768x24}" -nolisten tcp >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    echo "DISPLAY=$display" >"$state/env"
    load
    "$wine" wineboot -i >"$state/wineboot.log" 2>&1
    # Keep the server up between tests, so each start is quick.
    "$wine" cmd /c exit >/dev/null 2>&1
    echo "Wine session on $DISPLAY, prefix $WINEPREFIX"
    ;;
  run)
    load
    exe=$1
    shift
    export ZARNEK_SCR="Z:$(dirname "$(readlink -f "$exe")" | tr / '\\')\\ZarnekStyle.scr"
    "$wine" "$exe" "$@"
    ;;
  stop)
    if [ -f "$state/env" ]; then
      load
      # Ends every Windows process of the prefix, a saver left running by a failed test too.
      /usr/lib/wine/wineserver -k 2>/dev/null
      /usr/lib/wine/wineserver -w 2>/dev/null
    fi
    [ -f "$state/xvfb.pid" ] && kill "$(cat "$state/xvfb.pid")" 2>/dev/null
    rm -f "$state/env" "$state/xvfb.pid"
    exit 0
    ;;
  *)
    echo "usage: $0 STATE_DIR start|run|stop" >&2
    exit 2
    ;;
esac
