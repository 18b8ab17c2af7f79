#!/usr/bin/env bash
# One Wine session for a test run: a virtual X display and a Wine prefix shared by every test,
# started once and stopped once, leaving no process behind.
#
#   wine-session.sh STATE_DIR start
#   wine-session.sh STATE_DIR run TEST_DRIVER.exe [GTEST_ARGS...]
#       (ZARNEK_SCR_FILE: the ZarnekStyle.scr to test, when not the one beside the driver)
#   wine-session.sh STATE_DIR stop
#
# Several monitors: start with ZARNEK_HEADS (heads as WIDTHxHEIGHT+X+Y, the primary first) and
# ZARNEK_XINERAMA_DIR (the folder of the stand-in libXinerama.so.1); ZARNEK_SCREEN must hold them.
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
  set -a
  source "$state/env" || { echo "no Wine session: run start first" >&2; exit 2; }
  set +a
}

# Leaves nothing running behind a start that failed half way.
fail() {
  [ -f "${2:-}" ] && cat "$2" >&2
  echo "$1" >&2
  "$0" "$state" stop >/dev/null 2>&1
  exit 1
}

case "$action" in
  start)
    "$0" "$state" stop >/dev/null 2>&1
    # Xvfb picks a free display number itself and writes it to fd 3 once it accepts clients, so
    # two sessions on one machine never race for the same number.
    rm -f "$state/display"
    Xvfb -displayfd 3 -screen 0 "${ZARNEK_SCREEN:-1024x768x24}" -nolisten tcp \
      3>"$state/display" >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do [ -s "$state/display" ] && break; sleep 0.1; done
    [ -s "$state/display" ] || fail "Xvfb did not start" "$state/xvfb.log"
    display=":$(tr -d '[:space:]' <"$state/display")"
    echo "DISPLAY=$display" >"$state/env"
    if [ -n "${ZARNEK_HEADS:-}" ]; then
      # Wine takes its monitors from XRandR, which shows one output of a virtual display; told not
      # to, it asks Xinerama, and the stand-in reports the heads of this file, which tests rewrite.
      [ -f "${ZARNEK_XINERAMA_DIR:-}/libXinerama.so.1" ] || fail "no libXinerama.so.1 in ZARNEK_XINERAMA_DIR"
      echo "$ZARNEK_HEADS" >"$state/heads"
      { echo "LD_LIBRARY_PATH=$ZARNEK_XINERAMA_DIR"; echo "ZARNEK_HEADS_FILE=$state/heads"; } >>"$state/env"
    fi
    load
    # A persistent server: left to itself it ends a few seconds after the last program, and a test
    # started while it winds down can fail to start at all.
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wineserver -p </dev/null >"$state/wineserver.log" 2>&1
    "$wine" wineboot -i >"$state/wineboot.log" 2>&1 || fail "wineboot failed" "$state/wineboot.log"
    if [ -n "${ZARNEK_HEADS:-}" ]; then
      "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 ||
        fail "cannot turn XRandR off"
      # Every program of the prefix, the desktop's too, must start again to read the setting.
      /usr/lib/wine/wineserver -k
      /usr/lib/wine/wineserver -w
      /usr/lib/wine/wineserver -p </dev/null >>"$state/wineserver.log" 2>&1
    fi
    "$wine" cmd /c exit >/dev/null 2>&1 || fail "Wine cannot run a program"
    echo "Wine session on $DISPLAY, prefix $WINEPREFIX"
    ;;
  run)
    load
    exe=$1
    shift
    # The program under test: the one built beside the driver unless ZARNEK_SCR_FILE names another,
    # as a Unix path or as a Windows one inside the prefix (C:\...).
    if [[ ${ZARNEK_SCR_FILE:-} == [A-Za-z]:\\* ]]; then
      export ZARNEK_SCR=$ZARNEK_SCR_FILE
    else
      scr=$(readlink -f "${ZARNEK_SCR_FILE:-$(dirname "$exe")/ZarnekStyle.scr}")
      export ZARNEK_SCR="Z:$(tr / '\\' <<<"$scr")"
    fi
    log="$state/run.log"
    for attempt in 1 2; do
      started=$(date +%s%N)
      "$wine" "$exe" "$@" 2>&1 | tee "$log"
      rc=${PIPESTATUS[0]}
      [ "$rc" -eq 0 ] && exit 0
      echo "wine exited with status $rc after $((($(date +%s%N) - started) / 1000000)) ms" >&2
      # A driver that printed its banner ran its tests; only a launch that never got that far is retried.
      grep -q '^\[==========\]' "$log" && exit "$rc"
      [ "$attempt" -eq 1 ] && echo "the test driver did not start; starting it once more" >&2
    done
    exit "$rc"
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
