#!/usr/bin/env bash
# The long sweep of random stored settings and command lines against the real saver under Wine:
# COUNT starts (250 by default) from SEED (1 by default), on a virtual display of its own. Prints
# the counts by outcome and every fault. Needs a build from scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-250}
seed=${2:-1}
state="$PWD/build/sweep-session"
# A copy of the programs, so that a rebuild during the sweep changes nothing under it.
bin="$PWD/build/sweep-bin"
mkdir -p "$bin"
cp build/all/windows/ZarnekStyle.scr build/all/windows/wintests.exe "$bin/"
bash tests/windows/wine-session.sh "$state" start >/dev/null
trap 'bash tests/windows/wine-session.sh "$state" stop' EXIT
ZARNEK_SWEEP_COUNT=$count ZARNEK_SWEEP_SEED=$seed \
  bash tests/windows/wine-session.sh "$state" run "$bin/wintests.exe" --gtest_filter='Sweep.*'
