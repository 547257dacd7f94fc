#!/usr/bin/env bash
# Runs every fuzz target for a given time each, with clang's libFuzzer:
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [JOBS] [TARGET...]
#
# (default: 60 seconds, 4 jobs, every target). Builds build-fuzz/ first. Each target starts
# from its seeds in fuzz/corpus/NAME; what it learns goes to build-fuzz/corpus/NAME, and an
# input that breaks it to build-fuzz/findings/NAME/. Prints the executions each target reached.
# A finding is fixed in the code and its input added to fuzz/corpus/NAME, which the test suite
# replays.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-4}
shift $(( $# > 2 ? 2 : $# ))

declare -A corpus=([VYNKnowledgeBaseFuzzer]=knowledge [VYNTokenFuzzer]=token [VYNCatalogFuzzer]=catalog
                   [VYNEditorFuzzer]=editor [VYNDriveScriptFuzzer]=drive [VYNKnowledgeGraphFuzzer]=graph
                   [VYNTextViewFuzzer]=textview)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(VYNTokenFuzzer VYNEditorFuzzer VYNCatalogFuzzer VYNDriveScriptFuzzer VYNKnowledgeBaseFuzzer
                                    VYNKnowledgeGraphFuzzer VYNTextViewFuzzer)

CXX=clang++ cmake -S . -B build-fuzz -DVYN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
for target in "${targets[@]}"; do cmake --build build-fuzz -j"$jobs" --target "$target-fuzz" >/dev/null; done

status=0
for target in "${targets[@]}"; do
  name=${corpus[$target]:?unknown target $target}
  work=build-fuzz/corpus/$name findings=build-fuzz/findings/$name log=build-fuzz/fuzz-$name.log
  mkdir -p "$work" "$findings"
  options=(-fork="$jobs" -max_total_time="$seconds" -artifact_prefix="$findings/" -print_final_stats=1)
  [ -f "fuzz/dict/$name.dict" ] && options+=(-dict="fuzz/dict/$name.dict")
  if ! "build-fuzz/bin/$target-fuzz" "${options[@]}" "$work" "fuzz/corpus/$name" >"$log" 2>&1; then
    status=1
  fi
  executions=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  found=$(find "$findings" -type f | wc -l)
  printf '%-24s %12s executions  %s findings  (%s)\n' "$target" "${executions:-?}" "$found" "$log"
  [ "$found" -eq 0 ] || status=1
done
exit $status
