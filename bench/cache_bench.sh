#!/usr/bin/env bash
# Benchmark of the chunk cache: a loop of 1000 time-slice reads of float
# t(1000, 180, 360) chunked (100, 18, 36), deflate 1 (247 MiB of data), by
# vyr with the sizing (the default), vyr without it (VYR_NCDF_CACHE_MAX=0:
# the library's 16 MiB), vyr with a 32 MiB cache set by hand
# (NCDF_VARCACHE), C calling the library with its default cache and with
# 32 MiB, and Python's netCDF4 (default cache). Each side runs once (the
# slow ones take a minute); the peak memory of the sized loop is measured
# by /usr/bin/time.
#
#     bash bench/cache_bench.sh [BUILD_DIR]       (default: build)
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
need "$build/bench/readers_c"
bench_work

$py - "$work/t.nc" <<'PY'
import sys, netCDF4, numpy as np
d = netCDF4.Dataset(sys.argv[1], "w", format="NETCDF4")
d.createDimension("time", 1000); d.createDimension("y", 180); d.createDimension("x", 360)
v = d.createVariable("t", "f4", ("time", "y", "x"), zlib=True, complevel=1, shuffle=True, chunksizes=(100, 18, 36))
base = (280 + 20 * np.sin(np.linspace(0, 6, 180))[:, None] * np.cos(np.linspace(0, 9, 360))[None, :]).astype("f4")
for k in range(10):
    v[100 * k:100 * (k + 1)] = base[None] + np.arange(100, dtype="f4")[:, None, None] / 10 + k
d.close()
PY

sized=$("$vyr" bench/slices.vyr "$work/t.nc" 1000 | awk '{print $2}')
hand=$("$vyr" bench/slices.vyr "$work/t.nc" 1000 33554432 | awk '{print $2}')
off=$(VYR_NCDF_CACHE_MAX=0 "$vyr" bench/slices.vyr "$work/t.nc" 1000 | awk '{print $2}')
c_default=$("$build/bench/readers_c" slices "$work/t.nc" 1000 | awk '{print $2}')
c_hand=$("$build/bench/readers_c" slices "$work/t.nc" 1000 33554432 | awk '{print $2}')
python=$($py - "$work/t.nc" <<'PY'
import sys, time, netCDF4
d = netCDF4.Dataset(sys.argv[1]); v = d["t"]
t = time.perf_counter()
for i in range(1000):
    s = v[i]
print(time.perf_counter() - t)
PY
)
peak=$(/usr/bin/time -f '%M' "$vyr" bench/slices.vyr "$work/t.nc" 1000 2>&1 >/dev/null | tail -1)
base=$(/usr/bin/time -f '%M' "$vyr" bench/slices.vyr "$work/t.nc" 1 2>&1 >/dev/null | tail -1)
printf 'vyr, sized cache:         %8.3f s\n' "$sized"
printf 'vyr, 32 MiB set by hand:  %8.3f s   sized / hand %s (target <= 1.2)\n' "$hand" "$(ratio "$sized" "$hand")"
printf 'vyr, sizing off:          %8.3f s\n' "$off"
printf 'C, default cache:         %8.3f s\n' "$c_default"
printf 'C, 32 MiB:                %8.3f s\n' "$c_hand"
printf 'Python netCDF4, default:  %8.3f s\n' "$python"
echo "peak resident memory: $peak KiB for the loop, $base KiB for one slice (the cache is 25 MiB)"
