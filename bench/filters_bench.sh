#!/usr/bin/env bash
# Benchmark of the filters: the 256 MiB float field of deflate_bench.sh
# (8192 x 8192, smooth with a little noise) written in 4 MiB chunks with
# deflate 1 + shuffle, zstd 3 + shuffle, bzip2 9 + shuffle, blosc LZ4 and
# LZ4 + shuffle by vyr (bench/filters.vyr), then read back whole; two
# runs in turns, each keeping its best. The reads run once with the
# workers (the default) and once without (VYR_NCDF_READERS=1). Prints the
# times, the sizes and zstd's ratios to deflate.
#
#     bash bench/filters_bench.sh [BUILD_DIR]       (default: build)
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
bench_work

$py - "$work/src.nc" <<'PY'
import sys, netCDF4, numpy as np
ny = nx = 8192
rng = np.random.default_rng(12)
y = np.linspace(0, 6.0, ny, dtype=np.float32)[:, None]
x = np.linspace(0, 9.0, nx, dtype=np.float32)[None, :]
field = 280 + 20 * np.sin(y) * np.cos(x) + rng.normal(0, 0.05, (ny, nx)).astype(np.float32)
d = netCDF4.Dataset(sys.argv[1], "w", format="NETCDF4")
d.createDimension("y", ny); d.createDimension("x", nx)
d.createVariable("v", "f4", ("y", "x"))[:] = field.astype(np.float32)
d.close()
PY

kinds="deflate zstd bzip2 blosc lz4"
for _ in 1 2; do
  for k in $kinds; do
    "$vyr" bench/filters.vyr "$work/src.nc" "$work/$k.nc" "$k" >>"$work/$k.txt"
    VYR_NCDF_READERS=1 "$vyr" bench/filters.vyr "$work/src.nc" "$work/$k.nc" "$k" | sed 's/^read/read1/' >>"$work/$k.txt"
  done
done
printf '%-8s %10s %12s %14s %12s\n' filter "write s" "read 1 s" "read workers" "MiB"
for k in $kinds; do
  printf '%-8s %10.3f %12.3f %14.3f %12.1f\n' "$k" "$(least_field write "$work/$k.txt")" \
    "$(least_field read1 "$work/$k.txt")" "$(least_field read "$work/$k.txt")" \
    "$($py -c "print($(stat -c %s "$work/$k.nc") / 2**20)")"
done
w=$(ratio "$(least_field write "$work/deflate.txt")" "$(least_field write "$work/zstd.txt")")
r=$(ratio "$(least_field read1 "$work/deflate.txt")" "$(least_field read1 "$work/zstd.txt")")
s=$(ratio "$(stat -c %s "$work/zstd.nc")" "$(stat -c %s "$work/deflate.nc")")
echo "zstd 3 against deflate 1: write ${w}x faster (target >= 4), read ${r}x faster (target >= 3), size ratio $s (target <= 1)"
