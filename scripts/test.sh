#!/usr/bin/env bash
# Installs what is missing, builds Ironwake and runs the whole test suite, then runs the engine
# and physics tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}

bash scripts/install-deps.sh

echo "== build (build/)"
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" -j "$JOBS"

echo "== tests"
export SDL_AUDIODRIVER=dummy
(cd "$ROOT/build" && ctest --output-on-failure -j "$JOBS" --timeout 600)

echo "== sanitizer build of the engine and physics tests (build-asan/)"
cmake -S "$ROOT" -B "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DIRONWAKE_SANITIZE=ON \
      -DIRONWAKE_ONLY_CORE_TESTS=ON >/dev/null
cmake --build "$ROOT/build-asan" -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$ROOT/build-asan" && ctest --output-on-failure -j "$JOBS" --timeout 600)

echo "== the phone build in headless chromium (scripts/web.sh test; IRONWAKE_SKIP_WEB=1 skips it)"
if [ "${IRONWAKE_SKIP_WEB:-0}" = "1" ]; then
  echo "skipped: IRONWAKE_SKIP_WEB=1"
else
  bash scripts/web.sh test
fi

echo "== all tests passed"
