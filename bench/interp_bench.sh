#!/usr/bin/env bash
# Benchmarks of the interpreter: its inner loop against CPython's, and the
# cost of a routine call. Prints each figure with its target.
#
#     bash bench/interp_bench.sh [BUILD_DIR]      (default: build)
#
# Needs a built tree (vyr, vyr_netcdf.so, bench/noop_module.so) and
# /usr/bin/python3. Each figure is the best of 3 runs, timed inside the
# program (start-up not counted).
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
noop=$build/bench/noop_module.so
need "$noop" "$py"

N=10000000
CALLS=1000000

vyr_loop=$(for r in 1 2 3; do "$vyr" bench/interp_loop.vyr $N; done | least)
py_loop=$(for r in 1 2 3; do
  $py -c "
import time, sys
n = int(sys.argv[1])
s = 0
t0 = time.perf_counter()
for i in range(n): s = s + i
print(time.perf_counter() - t0)" $N
done | least)
ratio=$(ratio "$py_loop" "$vyr_loop")

calls=$(for r in 1 2 3; do "$vyr" --module "$noop" bench/interp_calls.vyr $CALLS; done)
col() { echo "$calls" | awk -v c="$1" '{print $c}' | least; }
noop_us=$(col 1)
noop_kw_us=$(col 2)
bare_us=$(col 3)

printf '%-62s %s\n' "figure" "value (target)"
printf '%-62s %.3f s\n' "vyr: s = s + i, $N passes" "$vyr_loop"
printf '%-62s %.3f s\n' "python3: the same loop" "$py_loop"
printf '%-62s %sx (at least 1.0)\n' "python3 time / vyr time" "$ratio"
printf '%-62s %.3f us (under 0.3)\n' "NOOP, a, b, c, KEY=d: one FOR pass" "$noop_us"
printf '%-62s %.3f us (under 0.3)\n' "NOOP_KW, a, b, c, KEY=d (keywords processed): one FOR pass" "$noop_kw_us"
printf '%-62s %.3f us\n' "x = d: one FOR pass (the loop's own share)" "$bare_us"
