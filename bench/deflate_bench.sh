#!/usr/bin/env bash
# Benchmark of a compressed variable: 256 MiB of floats written with deflate
# level 1 and the shuffle filter, then read back, by vyr (NCDF_VARSTORAGE,
# bench/deflate.vyr) and by Python's netCDF4 (zlib=True, complevel=1,
# shuffle=True) on the same data, five times in turns; each side keeps its
# best. Prints the times, their ratios and the two file sizes.
#
#     bash bench/deflate_bench.sh [BUILD_DIR]       (default: build)
#
# Needs a built tree, /usr/bin/python3 with netCDF4 and numpy, and about
# 1.5 GiB of free memory and disk.
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
bench_work

# The data: a smooth field with a little noise, as model output looks,
# 8192 x 8192 floats, stored uncompressed.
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

python_side() {
  $py - "$work/src.nc" "$work/py.nc" <<'PY'
import sys, time, netCDF4
src = netCDF4.Dataset(sys.argv[1]); data = src["v"][:].data; src.close()
t = time.perf_counter()
d = netCDF4.Dataset(sys.argv[2], "w", format="NETCDF4")
d.createDimension("y", data.shape[0]); d.createDimension("x", data.shape[1])
v = d.createVariable("v", "f4", ("y", "x"), zlib=True, complevel=1, shuffle=True)
v[:] = data
d.close()
print("write", time.perf_counter() - t)
data = None
t = time.perf_counter()
d = netCDF4.Dataset(sys.argv[2]); v = d["v"]; v.set_auto_mask(False)
back = v[:]
d.close()
print("read", time.perf_counter() - t)
PY
}

: >"$work/vyr.txt"; : >"$work/py.txt"
for _ in 1 2 3 4 5; do
  "$vyr" bench/deflate.vyr "$work/src.nc" "$work/vyr.nc" >>"$work/vyr.txt"
  python_side >>"$work/py.txt"
done
for k in write read; do
  a=$(least_field $k "$work/vyr.txt"); b=$(least_field $k "$work/py.txt")
  printf '%-5s 256 MiB float, deflate 1 + shuffle: vyr %8.3f s  netCDF4 %8.3f s  ratio %s (target <= 1)\n' \
    "$k" "$a" "$b" "$(ratio "$a" "$b")"
done
sv=$(stat -c %s "$work/vyr.nc"); sp=$(stat -c %s "$work/py.nc")
echo "file: vyr $sv bytes, netCDF4 $sp bytes, ratio $(ratio "$sv" "$sp") (target <= 1)"
ncdump -hs "$work/vyr.nc" | grep -E '_ChunkSizes|_DeflateLevel|_Shuffle' | sed 's/^/vyr:    /'
ncdump -hs "$work/py.nc" | grep -E '_ChunkSizes|_DeflateLevel|_Shuffle' | sed 's/^/python: /'
