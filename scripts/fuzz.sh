#!/usr/bin/env bash
# scripts/fuzz.sh NAME SECONDS: builds the libFuzzer target iw_fuzz_NAME (fuzz/NAME/) in build-fuzz/
# with ASan and UBSan, runs it for SECONDS on a corpus seeded from fuzz/NAME/corpus and from the
# repository folders listed in fuzz/NAME/seed-dirs, and prints the executions and the findings.
# Exits non-zero when it found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
NAME=${1:?usage: scripts/fuzz.sh NAME SECONDS}
SECONDS_TO_RUN=${2:?usage: scripts/fuzz.sh NAME SECONDS}
BUILD="$ROOT/build-fuzz"
JOBS=${JOBS:-$(nproc)}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIRONWAKE_FUZZ=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "iw_fuzz_$NAME" >/dev/null

CORPUS="$BUILD/corpus/$NAME"
FINDINGS="$BUILD/findings/$NAME"
mkdir -p "$CORPUS" "$FINDINGS"
if [ -d "$ROOT/fuzz/$NAME/corpus" ]; then cp -n "$ROOT/fuzz/$NAME/corpus/"* "$CORPUS/" 2>/dev/null || true; fi
# Seeds from the repository (content files, say): libFuzzer reads folders flat, so nested files are
# gathered into one folder first.
SEEDS=()
if [ -f "$ROOT/fuzz/$NAME/seed-dirs" ]; then
  SEED_DIR="$BUILD/seeds/$NAME"
  rm -rf "$SEED_DIR" && mkdir -p "$SEED_DIR"
  while read -r dir; do
    [ -n "$dir" ] && [ -d "$ROOT/$dir" ] || continue
    find "$ROOT/$dir" -type f -print0 | while IFS= read -r -d '' f; do
      cp "$f" "$SEED_DIR/$(realpath --relative-to="$ROOT" "$f" | tr '/' '_')"
    done
  done <"$ROOT/fuzz/$NAME/seed-dirs"
  SEEDS+=("$SEED_DIR")
fi
before=$(find "$FINDINGS" -type f | wc -l)

LOG="$BUILD/fuzz-$NAME.log"
set +e
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
"$BUILD/fuzz/$NAME/iw_fuzz_$NAME" "$CORPUS" "${SEEDS[@]}" -max_total_time="$SECONDS_TO_RUN" -timeout=10 \
    -rss_limit_mb=2560 -artifact_prefix="$FINDINGS/" -print_final_stats=1 >"$LOG" 2>&1
status=$?
set -e
after=$(find "$FINDINGS" -type f | wc -l)
execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$LOG" | grep -o '[0-9]*$' || echo 0)
corpus=$(find "$CORPUS" -type f | wc -l)
findings=$((after - before))
echo "fuzz $NAME: ${SECONDS_TO_RUN} s, ${execs:-0} executions, corpus $corpus inputs, $findings findings"
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  tail -n 40 "$LOG"
  echo "fuzz $NAME: findings in $FINDINGS"
  exit 1
fi
