#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   ./test.sh             the normal build, in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer with leak detection, in build-asan/
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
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
