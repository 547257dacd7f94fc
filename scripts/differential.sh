#!/usr/bin/env bash
# The long run of the windows' differential: random sessions through vynlq-drive and through
# vynlq-app --replay (offscreen), compared line by line.
#
#   scripts/differential.sh [--first SEED] [--count N] [--jobs J] [--lines L] [--keep DIR] [--bin DIR]
#
# (default: seeds 1000 to 1999, 4 jobs, 40 lines, differences kept in build/differential/).
# Builds the programs in build/ first, with J jobs, unless --bin names a folder of them. The
# kept cases of tests/data/differential run first. Each session that differs is shrunk to
# its fewest lines and kept as DIR/seed-N/ (kb/, session.script, original.script, what each
# program printed, and its cause); the last line counts the sessions and the differences.
# A difference is fixed in the code and its shrunk script kept as a recorded session, or as
# a case of tests/data/differential while its cause is not fixed yet.
set -euo pipefail
cd "$(dirname "$0")/.."
first=1000 count=1000 jobs=4 lines=40 keep=build/differential bin=
while [ $# -gt 0 ]; do
  case "$1" in
    --first) first=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --jobs|-j) jobs=$2; shift 2 ;;
    --lines) lines=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "error: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
if [ "$jobs" -gt 8 ] || [ "$jobs" -lt 1 ]; then
  echo "error: --jobs takes 1 to 8" >&2
  exit 2
fi
if [ -z "$bin" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B build -DVYN_WERROR=ON >/dev/null
  cmake --build build -j "$jobs" --target vynlq-differential >/dev/null
  bin=build/bin
fi
mkdir -p "$keep"
exec "$bin/vynlq-differential" --bin "$bin" --cases tests/data/differential --first "$first" --count "$count" \
  --jobs "$jobs" --lines "$lines" --keep "$keep"
