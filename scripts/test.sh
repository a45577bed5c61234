#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test headless; then builds the
# line, common and simulator code with their tests, and the tests of the device runs (tariff
# screen and tile pass, polling, free mode, display messages, happy hours) and of the program's
# end, under AddressSanitizer and UndefinedBehaviorSanitizer in a second build folder and runs
# those (the frame fuzzer is always built with both). SANITIZE=0 skips the second run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Most tests wait on serial replies and event loops rather than the CPU, so run more at once than
# there are cores. --timeout bounds any test that sets no time limit of its own.
TEST_JOBS=$(( $(nproc) * 2 > 4 ? $(nproc) * 2 : 4 ))
(cd "$BUILD" && ctest --output-on-failure -j "${TEST_JOBS}" --timeout 600 "$@")

if [ "${SANITIZE:-1}" != 0 ]; then
  SAN=${SANITIZE_BUILD_DIR:-build-sanitize}
  SAN_TESTS=(test_frame test_exchange test_media test_sim_devices test_sim_line test_sim_control
             test_tariff_runs test_tariff_screen test_tile_programa_tarifas test_polling
             test_operator_settings test_displays_e2e test_machines_e2e test_main_commands)
  # Line tables are all a sanitizer report needs from the debug information.
  cmake -S . -B "$SAN" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZOZI_SANITIZE=ON >/dev/null
  cmake --build "$SAN" -j "$(nproc)" --target "${SAN_TESTS[@]}" zozi-sim
  # Qt's own libraries are not instrumented: leaks they keep until exit are not ours.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  pattern="^($(IFS='|'; echo "${SAN_TESTS[*]}"))\$"
  (cd "$SAN" && ctest --output-on-failure -j "${TEST_JOBS}" -R "$pattern")
fi
