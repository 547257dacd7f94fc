#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   ./test.sh             the normal build, in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer with leak detection, in build-asan/
#   ./test.sh --tsan      ThreadSanitizer over the tests of what runs threads (the reference and the
#                         application), in build-tsan/
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--tsan" ]; then
  bash "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$root/build-tsan" -DVYN_WERROR=ON -DVYN_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build-tsan" -j "$(nproc)" --target VYNReferenceTests VYNAppTests vynlq-app
  # Qt is not instrumented: what its own threads do among themselves is left out, while every
  # access of the project's code, Qt's event loop running it or not, is checked.
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1
  cd "$root/build-tsan"
  exec ctest --output-on-failure -j "$(nproc)" -L '^(VYNReferenceTests|VYNAppTests)$'
fi
if [ "${1:-}" = "--sanitize" ]; then
  bash "$root/scripts/build.sh" build-asan -DVYN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  cd "$root/build-asan"
else
  bash "$root/scripts/build.sh" build
  cd "$root/build"
fi
ctest --output-on-failure -j "$(nproc)"
