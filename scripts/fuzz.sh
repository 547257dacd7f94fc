#!/usr/bin/env bash
# Runs every fuzz target for a given time each, with clang's libFuzzer:
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [JOBS] [TARGET...]
#
# (default: 60 seconds, 4 jobs, every target). Builds build-fuzz/ first. Each target starts
# from its seeds in fuzz/corpus/NAME; what it learns goes to build-fuzz/corpus/NAME, and an
# input that breaks it to build-fuzz/findings/NAME/. Prints the executions each target reached
# (all jobs together) and the rate. A finding is fixed in the code and its input added to
# fuzz/corpus/NAME, which the test suite replays.
#
# The jobs are whole fuzzing processes that share the corpus folder (each takes up what the
# others found), not libFuzzer's -fork children: a child of -fork starts over on a part of the
# corpus every few seconds, which for the slow targets (a host session per input) costs most
# of the run. The allocation stacks that the address sanitizer records for every allocation
# are left out (malloc_context_size=0; ASAN_OPTIONS overrides it): a finding is replayed with
# build-fuzz/bin/TARGET (or build/bin/TARGET) for the whole report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-4}
shift $(( $# > 2 ? 2 : $# ))

declare -A corpus=([VYNKnowledgeBaseFuzzer]=knowledge [VYNTokenFuzzer]=token [VYNCatalogFuzzer]=catalog
                   [VYNEditorFuzzer]=editor [VYNDriveScriptFuzzer]=drive [VYNKnowledgeGraphFuzzer]=graph
                   [VYNTextViewFuzzer]=textview [VYNReferenceExportFuzzer]=export [VYNLanguageFuzzer]=language)
# Targets whose every input runs a whole host session and sets tens of thousands of coverage
# features: libFuzzer's entropic schedule, which weighs every feature of every run, then takes
# more time than the target itself.
declare -A extra=([VYNDriveScriptFuzzer]=-entropic=0 [VYNKnowledgeGraphFuzzer]=-entropic=0)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(VYNTokenFuzzer VYNEditorFuzzer VYNCatalogFuzzer VYNDriveScriptFuzzer VYNKnowledgeBaseFuzzer
                                    VYNKnowledgeGraphFuzzer VYNTextViewFuzzer VYNReferenceExportFuzzer VYNLanguageFuzzer)

CXX=clang++ cmake -S . -B build-fuzz -DVYN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
for target in "${targets[@]}"; do cmake --build build-fuzz -j"$jobs" --target "$target-fuzz" >/dev/null; done

status=0
for target in "${targets[@]}"; do
  name=${corpus[$target]:?unknown target $target}
  work=build-fuzz/corpus/$name findings=build-fuzz/findings/$name log=build-fuzz/fuzz-$name
  mkdir -p "$work" "$findings"
  rm -f "$log".*.log
  options=(-max_total_time="$seconds" -artifact_prefix="$findings/" -print_final_stats=1 ${extra[$target]:-})
  [ -f "fuzz/dict/$name.dict" ] && options+=(-dict="fuzz/dict/$name.dict")
  pids=()
  for job in $(seq "$jobs"); do
    ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0} QT_QPA_PLATFORM=offscreen \
      "build-fuzz/bin/$target-fuzz" "${options[@]}" "$work" "fuzz/corpus/$name" >"$log.$job.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  executions=$(cat "$log".*.log | sed -n 's/^stat::number_of_executed_units: //p' | awk '{ n += $1 } END { print n + 0 }')
  found=$(find "$findings" -type f | wc -l)
  printf '%-26s %12s executions  %6s/s  %s findings  (%s.*.log)\n' "$target" "$executions" \
         "$(( executions / seconds ))" "$found" "$log"
  [ "$found" -eq 0 ] || status=1
done
exit $status
