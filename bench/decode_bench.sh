#!/usr/bin/env bash
# Benchmark of decoding: NCDF_VARGET /DECODE of a 256 MiB short variable with
# scale_factor, add_offset and _FillValue into a new FLOAT variable, against
# Python netCDF4's auto-scaled v[:] on the same file (a masked float32
# array), the plain read of the same shorts for scale, and the shorts
# unpacked by the program's own arithmetic, as before /DECODE. Also the peak
# memory of the decoded read, which holds the result and nothing of its size
# besides. Prints each figure with its ratio and target.
#
#     bash bench/decode_bench.sh [BUILD_DIR]       (default: build)
#
# Needs a built tree, /usr/bin/python3 with netCDF4, /usr/bin/time, and
# about 1.5 GiB of free disk and memory. Work files go to a temporary folder
# that is removed at the end.
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
bench_work

N=$((128 * 1024 * 1024))   # shorts: 256 MiB
big=$work/packed.nc
$py -c "
import sys, netCDF4, numpy as np
d = netCDF4.Dataset(sys.argv[1], 'w', format='NETCDF3_64BIT_OFFSET')
d.createDimension('x', $N)
v = d.createVariable('v', 'i2', ('x',), fill_value=np.int16(-32767))
v.scale_factor = np.float32(0.01); v.add_offset = np.float32(273.15)
v.set_auto_maskandscale(False)
step = 1 << 24
for i in range(0, $N, step):
    raw = (np.arange(i, i + step, dtype=np.int64) * 7919 % 65535 - 32767).astype('i2')
    v[i:i + step] = raw          # every 65535th element is the fill value
d.close()" "$big"

line() { printf '%-58s %10.4f s  %10.4f s  ratio %6s  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
echo "figure                                                       vyr            other"

# The sides take turns, five times, so that the machine's other load falls on
# both alike; each keeps its best.
reps=3
: >"$work/r_vyr"; : >"$work/r_py"; : >"$work/r_raw"
for _ in 1 2 3 4 5; do
  "$vyr" "$bench/decode.vyr" "$big" $reps >>"$work/r_vyr"
  $py -c "
import sys, time, netCDF4
d = netCDF4.Dataset(sys.argv[1]); v = d['v']
a = v[:]; t = time.perf_counter()
for i in range($reps): a = None; a = v[:]
print(f'{(time.perf_counter() - t) / $reps:.6f}')" "$big" >>"$work/r_py"
  "$vyr" "$bench/varget.vyr" "$big" $reps >>"$work/r_raw"
done
new=$(least_field new "$work/r_vyr")
inplace=$(least_field inplace "$work/r_vyr")
byhand=$(least_field byhand "$work/r_vyr")
raw=$(least_field new "$work/r_raw")
pynew=$(least <"$work/r_py")
line "1 NCDF_VARGET /DECODE 256 MiB short, new vs netCDF4 v[:]" "$new" "$pynew" "target <= 1.00"
line "2 NCDF_VARGET /DECODE again, in place vs netCDF4 v[:]" "$inplace" "$pynew" ""
line "3 NCDF_VARGET /DECODE, new vs NCDF_VARGET of the shorts" "$new" "$raw" "(the decoding's share)"
line "4 NCDF_VARGET /DECODE vs the shorts unpacked by hand" "$new" "$byhand" "(before /DECODE; no mask)"

# Peak memory: the FLOAT result (512 MiB) and nothing of its size besides,
# read twice into one variable (the second time one element shorter, so
# that the first array is replaced, not refilled).
rss=$( { /usr/bin/time -v "$vyr" -e "id = NCDF_OPEN('$big'); NCDF_VARGET, id, 'v', a, /DECODE; NCDF_VARGET, id, 'v', a, /DECODE, COUNT=$N - 1" >/dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
echo "5 peak RSS of /DECODE reads (twice into one variable, replaced):" \
     "$((rss / 1024)) MiB; target <= $((N * 4 / 1048576 + 32)) MiB"

# 6: writing: the decoded values packed back into the shorts, against
# netCDF4's auto-scaled v[:] = a (which rounds halves to even and does not
# check the range). Each side writes its own copy of the file.
cp "$big" "$work/w_vyr.nc"; cp "$big" "$work/w_py.nc"
: >"$work/e_vyr"; : >"$work/e_py"
for _ in 1 2 3; do
  "$vyr" "$bench/decode.vyr" "$work/w_vyr.nc" 1 write | awk '$1 == "encode" {print $2}' >>"$work/e_vyr"
  $py -c "
import sys, time, netCDF4
d = netCDF4.Dataset(sys.argv[1], 'a'); v = d['v']; a = v[:]
t = time.perf_counter(); v[:] = a; print(f'{time.perf_counter() - t:.6f}')
d.close()" "$work/w_py.nc" >>"$work/e_py"
done
line "6 NCDF_VARPUT /ENCODE 256 MiB of shorts vs netCDF4 v[:] = a" "$(least <"$work/e_vyr")" \
     "$(least <"$work/e_py")" "(vyr faster when < 1)"
