#!/usr/bin/env bash
# The echo of a large array at the prompt: the summary of 50 million
# elements (type, dimensions, first and last elements, MIN/MAX/MEAN), for
# FLOAT, DOUBLE and LONG, best of 3, beside MEAN(x) of the same array (one
# pass, one thread) and the time PRINT takes to write the first million of
# its elements, for scale. Target: the summary under 10 ms.
#
#     bash bench/prompt_bench.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"

for type in FLOAT DOUBLE LONG; do
  line=$(printf '%s\n' \
    "x = RAMP(50000000, /$type) * 1" \
    "x" \
    "t0 = CLOCK()" "x" "t1 = CLOCK()" "x" "t2 = CLOCK()" "x" "t3 = CLOCK()" \
    "m0 = CLOCK()" "m = MEAN(x)" "m1 = CLOCK()" \
    "p = x[0:999999]" "p0 = CLOCK()" "PRINT, p" "p1 = CLOCK()" \
    "PRINT, 'times', MIN([t1 - t0, t2 - t1, t3 - t2]) * 1000, (m1 - m0) * 1000, (p1 - p0) * 1000" |
    "$vyr" | grep '^times')
  read -r _ summary mean print <<<"$line"
  printf '%-7s summary of 50M: %7.2f ms (target < 10)   MEAN(x): %7.2f ms   PRINT of 1M elements: %8.1f ms\n' \
    "$type" "$summary" "$mean" "$print"
done
