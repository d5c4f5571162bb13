#!/usr/bin/env bash
# Benchmark of the types beyond the classic six: NCDF_VARGET of all of a
# 256 MiB int64 and a 256 MiB ushort variable of a netCDF-4 file, written by
# Python, into a new variable, against Python netCDF4's v[:] on the same
# files in the same run (with its default masking, and with it off). The
# int64 data go straight into the result; the ushort data are converted by
# the library into the LONG result as they are read.
#
#     bash bench/types_bench.sh [BUILD_DIR]       (default: build)
#
# Needs a built tree (vyr, vyr_netcdf.so), /usr/bin/python3 with netCDF4, and
# about 1.5 GiB of free disk and memory. Work files go to a temporary folder
# that is removed at the end.
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
bench_work

# Each file holds v(n) of 256 MiB, as Python's netCDF4 writes it by default.
$py - "$work" <<'PY'
import sys, netCDF4, numpy as np
for name, dtype in (("i64", "i8"), ("u16", "u2")):
    n = (256 << 20) // np.dtype(dtype).itemsize
    with netCDF4.Dataset(f"{sys.argv[1]}/{name}.nc", "w", format="NETCDF4") as d:
        d.createDimension("n", n)
        v = d.createVariable("v", dtype, ("n",))
        v[:] = (np.arange(n, dtype=np.int64) % 60000).astype(dtype)
PY

line() { printf '%-52s %10.4f s  %10.4f s  ratio %6s  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
echo "figure                                                 vyr            netCDF4"

reps=5
for name in i64 u16; do
  f=$work/$name.nc
  : >"$work/r_vyr"; : >"$work/r_py"; : >"$work/r_raw"
  # The sides take turns, five times, so that the machine's other load falls
  # on both alike; each keeps its best.
  for _ in 1 2 3 4 5; do
    "$vyr" "$bench/varget.vyr" "$f" $reps >>"$work/r_vyr"
    for mask in True False; do
      out=$work/r_py; [ $mask = False ] && out=$work/r_raw
      $py -c "
import sys, time, netCDF4
d = netCDF4.Dataset(sys.argv[1]); v = d['v']; v.set_auto_mask($mask)
a = v[:]; t = time.perf_counter()
for i in range($reps): a = None; a = v[:]
print(f'{(time.perf_counter() - t) / $reps:.6f}')" "$f" >>"$out"
    done
  done
  new=$(least_field new "$work/r_vyr")
  pynew=$(least <"$work/r_py")
  raw=$(least <"$work/r_raw")
  what=$([ $name = i64 ] && echo "int64" || echo "ushort")
  line "NCDF_VARGET 256 MiB $what, new vs v[:]" "$new" "$pynew" "target <= 1.00"
  line "... vs v[:] with set_auto_mask(False)" "$new" "$raw" ""
done
