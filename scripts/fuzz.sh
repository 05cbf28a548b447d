#!/usr/bin/env bash
# Builds the fuzz target iw_fuzz_NAME (fuzz/NAME/, libFuzzer with ASan and UBSan) in build-fuzz/
# and runs it for SECONDS, then prints the executions and the findings.
#   scripts/fuzz.sh content 600
# Seeds: fuzz/NAME/corpus/ if present and the repository folders listed in fuzz/NAME/seed-dirs.
# The growing corpus stays in build-fuzz/corpus/NAME; findings (crash-*, leak-*, timeout-*, oom-*)
# go to build-fuzz/findings/NAME/. Exit status: 0 without findings, 1 with.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
NAME=${1:?usage: scripts/fuzz.sh NAME SECONDS}
SECONDS_TO_RUN=${2:?usage: scripts/fuzz.sh NAME SECONDS}
JOBS=${JOBS:-6}
[ -d "fuzz/$NAME" ] || { echo "fuzz.sh: no fuzz target fuzz/$NAME" >&2; exit 2; }

bash scripts/install-deps.sh >/dev/null
echo "== build (build-fuzz/)"
cmake -S "$ROOT" -B "$ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIRONWAKE_FUZZ=ON >/dev/null
cmake --build "$ROOT/build-fuzz" -j "$JOBS" --target "iw_fuzz_$NAME" >/dev/null

CORPUS="$ROOT/build-fuzz/corpus/$NAME"
FINDINGS="$ROOT/build-fuzz/findings/$NAME"
mkdir -p "$CORPUS" "$FINDINGS"
SEEDS=()
[ -d "fuzz/$NAME/corpus" ] && SEEDS+=("fuzz/$NAME/corpus")
if [ -f "fuzz/$NAME/seed-dirs" ]; then
  while read -r dir; do
    [ -n "$dir" ] && [ -d "$dir" ] || continue
    # libFuzzer reads seed folders flat: gather the files of nested folders into one.
    flat="$ROOT/build-fuzz/seeds/$NAME/$(echo "$dir" | tr '/' '_')"
    mkdir -p "$flat"
    find "$dir" -type f -print0 | while IFS= read -r -d '' f; do cp "$f" "$flat/$(echo "$f" | tr '/' '_')"; done
    SEEDS+=("$flat")
  done <"fuzz/$NAME/seed-dirs"
fi

DICT=()
[ -f "fuzz/$NAME/dictionary" ] && DICT=(-dict="fuzz/$NAME/dictionary")
LOG="$ROOT/build-fuzz/fuzz-$NAME.log"
echo "== fuzzing $NAME for $SECONDS_TO_RUN s (log: $LOG)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
set +e
"$ROOT/build-fuzz/fuzz/$NAME/iw_fuzz_$NAME" -max_total_time="$SECONDS_TO_RUN" -timeout=20 -rss_limit_mb=2560 \
  -print_final_stats=1 -artifact_prefix="$FINDINGS/" "${DICT[@]}" "$CORPUS" "${SEEDS[@]}" >"$LOG" 2>&1
STATUS=$?
set -e
EXECUTIONS=$(grep -E '^stat::number_of_executed_units' "$LOG" | tail -1 | awk '{print $2}')
FOUND=$(find "$FINDINGS" -type f | wc -l)
echo "executions: ${EXECUTIONS:-unknown}"
echo "corpus: $(find "$CORPUS" -type f | wc -l) inputs"
echo "findings: $FOUND (in $FINDINGS)"
[ "$STATUS" -eq 0 ] && [ "$FOUND" -eq 0 ]
