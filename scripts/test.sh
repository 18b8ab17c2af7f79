#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the portable core natively,
# the Windows program under Wine. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/all -DCMAKE_BUILD_TYPE=Release -DZARNEK_TESTS=ON -DZARNEK_WINDOWS=ON
cmake --build build/all -j"$(nproc)"
cd build/all
ctest --output-on-failure --timeout 900
