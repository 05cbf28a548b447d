#!/bin/bash
# The fleet row of iw_bench_frame counted in instructions instead of time: how many the measured
# frames execute, how many of them Bullet's internal steps do (what the timed row's tick callbacks
# enclose), and the ratio. The fleet is seeded and single-threaded, so the count does not change
# with the machine's load and a change of half a per cent shows in one run; it is a guide next to
# the timed table, not a stand-in for it (a cache miss or a square root costs more than an add).
# Three runs in one stretch once counted some 50 M more of ours (Bullet's share unchanged) while the
# runs between them and the next twenty did not, for a reason not found: trust a count that two
# runs agree on.
#   bench/frame/instructions.sh [BUILD_DIR]      (default: build)
# Needs valgrind (scripts/install-deps.sh installs it); takes about ten seconds.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# valgrind 3.19 cannot read clang 14's DWARF 5: count a copy without debug information (its
# symbol table is all the count needs).
strip -g -o "$work/iw_bench_frame" "$BUILD/bench/frame/iw_bench_frame"
valgrind --tool=callgrind --callgrind-out-file="$work/out" \
  --toggle-collect='iw::(anonymous namespace)::measure(iw::World&)' \
  "$work/iw_bench_frame" --fleet 1 >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
callgrind_annotate --inclusive=yes "$work/out" 2>/dev/null | python3 -c '
import re, sys
total = bullet = None
for line in sys.stdin:
    m = re.match(r"\s*([\d,]+)\s", line)
    if not m: continue
    n = int(m.group(1).replace(",", ""))
    if "PROGRAM TOTALS" in line: total = n
    elif "btDiscreteDynamicsWorld::internalSingleStepSimulation" in line and bullet is None: bullet = n
if not total or not bullet: sys.exit("no counts: was the fleet measured?")
print("fleet, measured frames: %.1f M instructions, Bullet step %.1f M, ours %.1f M, frame / step %.3f"
      % (total / 1e6, bullet / 1e6, (total - bullet) / 1e6, total / bullet))
'
