#!/usr/bin/env bash
# Benchmark of reads on every core: a whole 256 MiB float variable (the
# field of deflate_bench.sh, 8192 x 8192, deflate 1 + shuffle, chunks of
# 1024 x 1024 = 4 MiB) read into a new variable by vyr with 8 workers, with
# 2, and alone (VYR_NCDF_READERS=1), against C (nc_get_var_float) and
# Python's netCDF4 (v[:]); five runs in turns, each side keeping its best.
# The sums of the values show that all read the same; peak resident memory
# of the reader (the workers are processes of their own, each holding a
# few MiB) comes from /usr/bin/time.
#
#     bash bench/parallel_bench.sh [BUILD_DIR]       (default: build)
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
need "$build/bench/readers_c"
bench_work

$py - "$work/p.nc" <<'PY'
import sys, netCDF4, numpy as np
ny = nx = 8192
rng = np.random.default_rng(12)
y = np.linspace(0, 6.0, ny, dtype=np.float32)[:, None]
x = np.linspace(0, 9.0, nx, dtype=np.float32)[None, :]
field = 280 + 20 * np.sin(y) * np.cos(x) + rng.normal(0, 0.05, (ny, nx)).astype(np.float32)
d = netCDF4.Dataset(sys.argv[1], "w", format="NETCDF4")
d.createDimension("y", ny); d.createDimension("x", nx)
v = d.createVariable("v", "f4", ("y", "x"), zlib=True, complevel=1, shuffle=True, chunksizes=(1024, 1024))
v[:] = field.astype(np.float32)
d.close()
PY

for _ in 1 2 3 4 5; do
  VYR_NCDF_READERS=8 "$vyr" bench/readall.vyr "$work/p.nc" | sed 's/^/w8 /' >>"$work/out.txt"
  VYR_NCDF_READERS=2 "$vyr" bench/readall.vyr "$work/p.nc" | sed 's/^/w2 /' >>"$work/out.txt"
  VYR_NCDF_READERS=1 "$vyr" bench/readall.vyr "$work/p.nc" | sed 's/^/w1 /' >>"$work/out.txt"
  "$build/bench/readers_c" read "$work/p.nc" | sed 's/^/c /' >>"$work/out.txt"
  $py - "$work/p.nc" <<'PY' | sed 's/^/py /' >>"$work/out.txt"
import sys, time, netCDF4
d = netCDF4.Dataset(sys.argv[1]); v = d["v"]; v.set_auto_mask(False)
t = time.perf_counter(); a = v[:]; print("read", time.perf_counter() - t); print("sum", float(a.sum(dtype="f8")))
PY
done
best() { awk -v k="$1" '$1 == k && $2 == "read" {print $3}' "$work/out.txt" | least; }
sum() { awk -v k="$1" '$1 == k && $2 == "sum" {print $3}' "$work/out.txt" | head -1; }
w8=$(best w8); w2=$(best w2); w1=$(best w1); c=$(best c); p=$(best py)
printf 'vyr, 8 workers:  %7.3f s  sum %s\n' "$w8" "$(sum w8)"
printf 'vyr, 2 workers:  %7.3f s  sum %s\n' "$w2" "$(sum w2)"
printf 'vyr, alone:      %7.3f s  sum %s\n' "$w1" "$(sum w1)"
printf 'C:               %7.3f s  sum %s\n' "$c" "$(sum c)"
printf 'Python netCDF4:  %7.3f s  sum %s\n' "$p" "$(sum py)"
echo "8 workers against one library read (C): $(ratio "$c" "$w8")x faster (target >= 4); against Python $(ratio "$p" "$w8")x"
echo "2 workers against vyr alone: $(ratio "$w1" "$w2")x (target >= 1)"
for n in 8 1; do
  kib=$(VYR_NCDF_READERS=$n /usr/bin/time -f '%M' "$vyr" bench/readall.vyr "$work/p.nc" 2>&1 >/dev/null | tail -1)
  echo "peak resident memory, $n worker(s): $kib KiB (the result is 262144 KiB)"
done
