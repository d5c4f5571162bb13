#!/usr/bin/env bash
# Benchmarks of the places where the netCDF library itself is slow: strided
# reads, one record at a time, converting writes, describing a file of many
# variables, and a whole read into a new array. Each figure is printed beside
# its peer from the same run (C, bench/library_c; Python netCDF4 for the first
# two) with the ratio and the goal.
#
#     bash bench/library_bench.sh [BUILD_DIR]       (default: build)
#
# LIBRARY_C may name the C side of another build (to time an older vyr
# against the same C). Needs a built tree (vyr, vyr_netcdf.so, bench/library_c), /usr/bin/python3
# with netCDF4, /usr/bin/time, and about 2 GiB of free memory (the work files
# go to /dev/shm when there is one, and are removed at the end).
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
c=${LIBRARY_C:-$build/bench/library_c}
need "$c"
bench_work

line() { printf '%-60s %10.5f s  %10.5f s  ratio %6s  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
echo "figure                                                          vyr            other"

# 1. Strided reads of a 1000 x 1000 x 100 float variable (host order; in the
# file z(100), y(1000), x(1000)), every dimension by the same stride.
cube=$work/cube.nc
"$c" make3d "$cube" 100 1000 1000
for s in 1 2 3 10 100; do
  reps=3; [ "$s" -le 2 ] && reps=2
  : >"$work/s_vyr"; : >"$work/s_c"
  for _ in 1 2 3; do
    "$vyr" "$bench/strided.vyr" "$cube" "$s" $reps >>"$work/s_vyr"
    "$c" vars "$cube" "$s" $reps >>"$work/s_c"
  done
  inplace=$(least_field inplace "$work/s_vyr")
  new=$(least_field new "$work/s_vyr")
  cs=$(least <"$work/s_c")
  goal="goal <= 1.00"; [ "$s" = 2 ] || [ "$s" = 10 ] && goal="goal <= 0.50"
  line "1 STRIDE=$s in place vs C nc_get_vars_float" "$inplace" "$cs" "$goal"
  line "1 STRIDE=$s into a new variable vs C" "$new" "$cs" ""
  if [ "$s" = 2 ] || [ "$s" = 10 ]; then
    ps=$($py -c "
import sys, time, netCDF4
d = netCDF4.Dataset(sys.argv[1]); v = d['v']; v.set_auto_mask(False); s = int(sys.argv[2])
a = v[::s, ::s, ::s]; t = time.perf_counter()
for i in range(2): a = None; a = v[::s, ::s, ::s]
print(f'{(time.perf_counter() - t) / 2:.6f}')" "$cube" "$s")
    line "1 STRIDE=$s into a new variable vs netCDF4 v[::s, ::s, ::s]" "$new" "$ps" ""
  fi
done

# 2. 1,000,000 single values appended one record at a time, to one record
# variable and to 10 in turn.
M=1000000
for nv in 1 10; do
  va=$(least_of 3 "$vyr" "$bench/append1.vyr" "$work/a.nc" $M $nv)
  ca=$(least_of 3 "$c" put1 "$work/a_c.nc" $M $nv)
  line "2 $M records, $nv variable(s), NCDF_VARPUT vs C nc_put_var1_float" "$va" "$ca" "goal <= 2.00"
  # Python takes some 20 us a record: 1e5 are timed and the time scaled.
  pa=$($py -c "
import sys, time, netCDF4
n, nv = int(sys.argv[2]) // 10, int(sys.argv[3]); t = time.perf_counter()
d = netCDF4.Dataset(sys.argv[1], 'w', format='NETCDF3_CLASSIC'); d.set_fill_off()
d.createDimension('t', None)
vs = [d.createVariable('v%d' % k, 'f4', ('t',)) for k in range(nv)]
for r in range(n // nv):
    for v in vs: v[r] = 1.5
d.close(); print(f'{(time.perf_counter() - t) * 10:.6f}')" "$work/a_py.nc" $M $nv)
  line "2 ... vs netCDF4 v[r] = x (1e5 timed, x10)" "$va" "$pa" ""
done

# 3. 64M doubles written into a float variable: peak memory and time.
N=$((64 * 1024 * 1024))
peak() { { /usr/bin/time -v "$@" >/dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
vt=$(least_of 3 "$vyr" "$bench/convput.vyr" "$work/cv.nc" $N)
ct=$(least_of 3 "$c" convput "$work/cc.nc" $N)
vm=$(peak "$vyr" "$bench/convput.vyr" "$work/cv.nc" $N)
cm=$(peak "$c" convput "$work/cc.nc" $N)
line "3 NCDF_VARPUT 64M doubles into FLOAT vs C nc_put_vara_double" "$vt" "$ct" ""
echo "3 peak memory: vyr $((vm / 1024)) MiB, C $((cm / 1024)) MiB; goal <= $((cm / 1024 + 32)) MiB"

# 4. Describing a file of 50,000 variables with two attributes each.
"$c" makewide "$work/wide.nc" 50000
vd=$(least_of 3 "$vyr" "$bench/describe.vyr" "$work/wide.nc")
cd_=$(least_of 3 "$c" describe "$work/wide.nc")
line "4 open, inquire 50,000 variables and their attributes vs C" "$vd" "$cd_" "goal <= 1.50"

# 5. A whole read of the 400 MB cube into a new array, against C reading into
# a new buffer each time; and the same with huge pages turned off.
: >"$work/n_vyr"; : >"$work/n_vyr4k"; : >"$work/n_c"
for _ in 1 2 3; do
  "$vyr" "$bench/varget.vyr" "$cube" 3 >>"$work/n_vyr"
  VYR_HUGE_PAGES=0 "$vyr" "$bench/varget.vyr" "$cube" 3 >>"$work/n_vyr4k"
  "$c" getnew "$cube" 3 >>"$work/n_c"
done
vn=$(least_field new "$work/n_vyr")
vn4=$(least_field new "$work/n_vyr4k")
cn=$(least <"$work/n_c")
line "5 NCDF_VARGET 400 MB into a new variable vs C into a new buffer" "$vn" "$cn" "goal <= 1.20"
line "5 ... with VYR_HUGE_PAGES=0" "$vn4" "$cn" ""
