#!/usr/bin/env bash
# Benchmarks of the data routines: NCDF_VARGET, NCDF_VARGET1 and NCDF_VARPUT
# against the netCDF C library (bench/data_c) and Python's netCDF4, on data
# made here. Prints each figure with its ratio and target.
#
#     bash bench/data_bench.sh [BUILD_DIR]       (default: build)
#
# Needs a built tree (vyr, vyr_netcdf.so, bench/data_c, bench/libmalloc_count.so),
# /usr/bin/python3 with netCDF4, /usr/bin/time, and about 1.5 GiB of free disk
# and memory. Work files go to a temporary folder that is removed at the end.
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
c=$build/bench/data_c
shim=$build/bench/libmalloc_count.so
need "$c" "$shim"
bench_work

N=$((64 * 1024 * 1024))   # floats: 256 MiB
big=$work/big.nc
"$c" make "$big" $N

line() { printf '%-58s %10.4f s  %10.4f s  ratio %6s  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
echo "figure                                                       vyr            other"

# 1 and 2: whole-variable reads.
reps=5
# The sides take turns, five times, so that the machine's other load falls on
# both alike; each keeps its best.
: >"$work/r_vyr"; : >"$work/r_py"; : >"$work/r_c"
for _ in 1 2 3 4 5; do
  "$vyr" "$bench/varget.vyr" "$big" $reps >>"$work/r_vyr"
  $py -c "
import sys, time, netCDF4
d = netCDF4.Dataset(sys.argv[1]); v = d['v']; v.set_auto_mask(False)
a = v[:]; t = time.perf_counter()
for i in range($reps): a = None; a = v[:]
print(f'{(time.perf_counter() - t) / $reps:.6f}')" "$big" >>"$work/r_py"
  "$c" get "$big" $reps >>"$work/r_c"
done
new=$(least_field new "$work/r_vyr")
inplace=$(least_field inplace "$work/r_vyr")
pynew=$(least <"$work/r_py")
cget=$(least <"$work/r_c")
line "1 NCDF_VARGET 256 MiB float, new variable vs netCDF4 v[:]" "$new" "$pynew" "(vyr faster when < 1)"
line "2 NCDF_VARGET again, in place vs C nc_get_vara_float" "$inplace" "$cget" "target <= 1.10"

# 3: a loop of equal slab reads allocates nothing per read. The library's
# own name lookup allocates (UTF-8 normalisation), so the loop runs with the
# variable given by name and by id.
allocs() {
  MALLOC_COUNT_MIN=4000 LD_PRELOAD=$shim "$vyr" "$bench/slab_loop.vyr" "$big" "$1" "$2" 2>&1 >/dev/null |
    sed -n 's/^malloc_count: \([0-9]*\) allocations, \([0-9]*\) .*/\1 \2/p'
}
for var in v id; do
  set -- $(allocs 1000 $var) $(allocs 2000 $var)
  echo "3 slab loop, variable by $var: $1 allocations for 1000 reads, $3 for 2000:" \
       "$(( ($3 - $1) / 1000 )) per read; of a slab's size (4000 bytes) or more: $2 and $4"
done

# 4: single elements.
M=1000000
c1=$(least_of 3 "$c" get1 "$big" $M)
for var in v id; do
  v1=$(least_of 3 "$vyr" "$bench/varget1.vyr" "$big" $M $var)
  line "4 NCDF_VARGET1 x 1e6 (by $var) vs C nc_get_var1_float" "$v1" "$c1" "target <= 10"
done
p1=$($py -c "
import sys, time, netCDF4
d = netCDF4.Dataset(sys.argv[1]); v = d['v']; v.set_auto_mask(False)
n = $M // 10; t = time.perf_counter(); s = 0.0
for i in range(n): s += v[i]
print(f'{(time.perf_counter() - t) * 10:.6f}')" "$big")
line "4 NCDF_VARGET1 x 1e6 (by id) vs netCDF4 v[i] (1e5 timed, x10)" "$v1" "$p1" "(vyr faster when < 1)"

# 5: appending records.
R=20000
va=$(least_of 3 "$vyr" "$bench/append.vyr" "$work/app.nc" $R)
pa=$($py -c "
import sys, time, netCDF4, numpy as np
data = np.arange(100, dtype='f4'); t = time.perf_counter()
d = netCDF4.Dataset(sys.argv[1], 'w', format='NETCDF3_CLASSIC'); d.set_fill_off()
d.createDimension('x', 100); d.createDimension('t', None)
v = d.createVariable('v', 'f4', ('t', 'x'))
for r in range($R): v[r, :] = data
d.close(); print(f'{time.perf_counter() - t:.6f}')" "$work/app_py.nc")
ca=$(least_of 3 "$c" append "$work/app_c.nc" $R)
line "5 NCDF_VARPUT 20000 records of 100 floats vs netCDF4" "$va" "$pa" "target <= 0.10"
line "5 ... vs C nc_put_vara_float per record" "$va" "$ca" ""

# 6: one big write.
vp=$(least_of 3 "$vyr" "$bench/varput.vyr" "$work/put.nc" $N)
cp=$(least_of 3 "$c" put "$work/put_c.nc" $N)
line "6 NCDF_VARPUT 256 MiB float vs C nc_put_vara_float" "$vp" "$cp" "target <= 1.10"

# 7: peak memory of a 256 MiB read (twice into one variable, replaced).
rss=$( { /usr/bin/time -v "$vyr" "$bench/peak.vyr" "$big" >/dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
base=$( { /usr/bin/time -v "$vyr" -e "PRINT, 1" >/dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
echo "7 peak RSS reading 256 MiB: $((rss / 1024)) MiB (vyr alone: $((base / 1024)) MiB);" \
     "target <= $((N * 4 / 1048576 + 32)) MiB"
