#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
# Most tests wait on serial replies and event loops rather than the CPU, so run more at once than
# there are cores. --timeout bounds any test that sets no time limit of its own.
TEST_JOBS=$(( $(nproc) * 2 > 4 ? $(nproc) * 2 : 4 ))
ctest --output-on-failure -j "${TEST_JOBS}" --timeout 600 "$@"
