#!/usr/bin/env bash
# The windowed game test (tests/ui, under Xvfb) on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan-full/). Leaks inside D-Bus and the GL driver are
# suppressed by tests/ui/lsan-windowed.supp; any other leak fails the run.
#   scripts/windowed-asan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-6}
bash scripts/install-deps.sh >/dev/null
cmake -S "$ROOT" -B "$ROOT/build-asan-full" -DCMAKE_BUILD_TYPE=Debug -DIRONWAKE_SANITIZE=ON >/dev/null
cmake --build "$ROOT/build-asan-full" -j "$JOBS" --target ironwake iw_ui_tests
# The GL driver is unloaded when the window closes, before the leak check at exit; its frames would
# then have no library name to match. Loading it up front keeps it (and its names) until the end.
DRIVER_LIBS=()
for lib in /usr/lib/*/dri/swrast_dri.so /usr/lib/*/libGLX_mesa.so.0; do
  [ -e "$lib" ] && DRIVER_LIBS+=("$lib")
done
PRELOAD=$(IFS=:; echo "${DRIVER_LIBS[*]:-}")
export LD_PRELOAD="$PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$ROOT/tests/ui/lsan-windowed.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy
(cd "$ROOT/build-asan-full" && ctest --output-on-failure --timeout 900 -R 'WindowedGame')
