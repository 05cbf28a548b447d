#!/usr/bin/env bash
# The phone build's browser test: bash web/test/run.sh BUILD_DIR (scripts/web.sh test runs it).
set -euo pipefail
PAGE_DIR=$(realpath "${1:?usage: run.sh BUILD_DIR}")
cd "$(dirname "$0")"
# The DevTools client (playwright-core, driving the machine's own chromium), at the locked version.
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error
node phone.mjs --page-dir "$PAGE_DIR"
