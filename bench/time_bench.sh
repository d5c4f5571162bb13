#!/usr/bin/env bash
# Benchmark of the time routines: 1,000,000 values of days since 1850-01-01
# in the noleap calendar (whole days, whole microseconds and any double,
# over two thousand years) through NCDF_NUM2DATE and NCDF_DATE2NUM, against
# cftime's num2date and date2num on the same values, side by side in one
# run; and the peak memory of the NCDF_NUM2DATE call, whose result is the
# eight LONG fields (32 MB). Prints each figure with its ratio and target.
#
#     bash bench/time_bench.sh [BUILD_DIR]       (default: build)
#
# Needs a built tree, /usr/bin/python3 with netCDF4 and cftime, and
# /usr/bin/time.
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
bench_work

N=1000000
values=$work/values.nc
$py -c "
import sys, netCDF4, numpy as np
rng = np.random.default_rng(27)
x = rng.uniform(0, 730000, $N)
kind = rng.integers(0, 3, $N)
v = np.where(kind == 0, np.round(x), np.where(kind == 1, np.round(x * 86400e6) / 86400e6, x))
d = netCDF4.Dataset(sys.argv[1], 'w')
d.createDimension('n', $N)
d.createVariable('v', 'f8', ('n',))[:] = v
d.close()" "$values"

line() { printf '%-52s %10.4f s  %10.4f s  ratio %6s  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
echo "figure                                                 vyr            cftime"

# The sides take turns, three times; each keeps its best.
: >"$work/r_vyr"; : >"$work/r_py"
for _ in 1 2 3; do
  "$vyr" "$bench/time.vyr" "$values" 3 >>"$work/r_vyr"
  $py -c "
import sys, time, warnings, netCDF4, cftime
warnings.simplefilter('ignore')
v = netCDF4.Dataset(sys.argv[1])['v'][:].data
u = 'days since 1850-01-01'
t = time.perf_counter(); d = cftime.num2date(v, u, calendar='noleap'); print('num2date', time.perf_counter() - t)
t = time.perf_counter(); n = cftime.date2num(d, u, calendar='noleap'); print('date2num', time.perf_counter() - t)" \
    "$values" >>"$work/r_py"
done
for k in num2date date2num; do
  line "$k, 1,000,000 values" "$(least_field $k "$work/r_vyr")" "$(least_field $k "$work/r_py")" \
    "target <= 0.05 (20x faster)"
done

# Peak memory: the values (8 MB), the dates (32 MB) and the interpreter.
base=$( { /usr/bin/time -v "$vyr" -e "id = NCDF_OPEN('$values'); NCDF_VARGET, id, 'v', a" >/dev/null; } 2>&1 |
        sed -n 's/.*Maximum resident set size (kbytes): //p')
rss=$( { /usr/bin/time -v "$vyr" -e "id = NCDF_OPEN('$values'); NCDF_VARGET, id, 'v', a; d = NCDF_NUM2DATE(a, 'days since 1850-01-01')" >/dev/null; } 2>&1 |
       sed -n 's/.*Maximum resident set size (kbytes): //p')
echo "peak RSS: reading the values $((base / 1024)) MiB, then NCDF_NUM2DATE $((rss / 1024)) MiB;" \
     "target <= $((base / 1024 + 32 + 4)) MiB (the result, 32 MB, and a few MiB)"
