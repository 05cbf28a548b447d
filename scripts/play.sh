#!/usr/bin/env bash
# Installs what is missing, builds Ironwake and plays: in a window when a display exists, else a
# headless autopilot battle that prints its report.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/install-deps.sh
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" -j "$(nproc)" --target ironwake
GAME="$ROOT/build/src/app/ironwake"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # Until the front end has its screens, the window opens straight on the free-roaming ocean.
  exec "$GAME" --game free "$@"
else
  echo "play: no display; running a headless autopilot battle"
  exec "$GAME" --headless --game battle --autopilot --quit-after 120 --report - "$@"
fi
