#!/usr/bin/env bash
# Benchmark of many files as one dataset, on tmpfs: 1,000 monthly classic
# files (10 variables: time and v0 ... v8 of 72 x 144 floats, one record
# each, 370 MB in all), and 10,000 of 18 x 36 floats for the opening alone. Side by side in one run:
#
#   1 NCDF_OPEN of the 1,000 files (and NCDF_CLOSE) vs a C loop that opens,
#     inquires and closes each file; target <= 1.3
#   2 the same for 10,000 files; about a second
#   3 one time step of the joined dataset vs the same read from its file
#     opened alone; target <= 1.2
#   4 one grid point's whole series (1,000 values, one per file) vs a C loop
#     that opens each file and reads one value; target <= 1.5
#   and Python netCDF4's MFDataset on the same files as the peer of 1 and 4.
#
#     bash bench/aggregate_bench.sh [BUILD_DIR]       (default: build)
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
need "$build/bench/aggregate_c"
bench_work

make() { # folder count lat lon
  $py -c "
import sys, netCDF4, numpy as np
lat, lon = int(sys.argv[3]), int(sys.argv[4])
for i in range(int(sys.argv[2])):
    d = netCDF4.Dataset(f'{sys.argv[1]}/m{i:05d}.nc', 'w', format='NETCDF3_CLASSIC')
    d.createDimension('time', None); d.createDimension('lat', lat); d.createDimension('lon', lon)
    t = d.createVariable('time', 'f8', ('time',)); t.units = 'days since 1850-01-01'; t[:] = [30 * i]
    for k in range(9):
        d.createVariable(f'v{k}', 'f4', ('time', 'lat', 'lon'))[:] = np.full((1, lat, lon), i + k, 'f4')
    d.close()" "$@"
}
mkdir "$work/k"
make "$work/k" 1000 72 144
make "$work" 10000 18 36

line() { printf '%-58s %10.6f s  %10.6f s  ratio %6s  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
echo "figure                                                         vyr          other"

c=$build/bench/aggregate_c
files1k=$(ls "$work"/k/m*.nc)
: >"$work/r_vyr"; : >"$work/c_open"; : >"$work/c_point"; : >"$work/c_open10k"; : >"$work/v10k"
for _ in 1 2 3; do
  "$vyr" "$bench/aggregate.vyr" "$work/k/m*.nc" "$work/k/m00500.nc" "$work/k/m00010.nc" >>"$work/r_vyr"
  $c open $files1k >>"$work/c_open"
  $c point $files1k >>"$work/c_point"
  $c open "$work"/m*.nc >>"$work/c_open10k"
  "$vyr" -e "f = FILES('$work/m*.nc'); t = CLOCK(); id = NCDF_OPEN(f); NCDF_CLOSE, id; PRINT, CLOCK() - t" >>"$work/v10k"
done
py_open=$($py -c "
import sys, time, glob, netCDF4
f = sorted(glob.glob(sys.argv[1] + '/k/m*.nc'))
best = 1e30
for _ in range(3):
    t = time.perf_counter(); d = netCDF4.MFDataset(f); d.close(); best = min(best, time.perf_counter() - t)
print(best)" "$work")
py_point=$($py -c "
import sys, time, glob, netCDF4
f = sorted(glob.glob(sys.argv[1] + '/k/m*.nc'))
d = netCDF4.MFDataset(f); best = 1e30
for _ in range(3):
    t = time.perf_counter(); p = d['v0'][:, 9, 17]; best = min(best, time.perf_counter() - t)
print(best)" "$work")

line "1 NCDF_OPEN 1,000 files vs C open+inquire+close loop" "$(least_field open "$work/r_vyr")" "$(least <"$work/c_open")" "target <= 1.30"
line "  NCDF_OPEN 1,000 files vs Python MFDataset" "$(least_field open "$work/r_vyr")" "$py_open" "(peer)"
line "2 NCDF_OPEN 10,000 files vs C loop" "$(least <"$work/v10k")" "$(least <"$work/c_open10k")" "about 1 s"
line "3 one time step, joined (an open file) vs its file alone" "$(least_field step10 "$work/r_vyr")" "$(least_field alone10 "$work/r_vyr")" "target <= 1.20"
line "  joined (a file the limit closed) vs its file alone" "$(least_field step "$work/r_vyr")" "$(least_field alone "$work/r_vyr")" "(reopens it)"
line "  the same vs its file opened, read and closed" "$(least_field step "$work/r_vyr")" "$(least_field openalone "$work/r_vyr")" ""
line "4 grid point series, 1,000 files, vs C open+read loop" "$(least_field point "$work/r_vyr")" "$(least <"$work/c_point")" "target <= 1.50"
line "  the same with NCDF_OPEN and NCDF_CLOSE" "$(least_field openpoint "$work/r_vyr")" "$(least <"$work/c_point")" "(open included)"
line "  grid point series vs Python MFDataset v[:, j, i]" "$(least_field point "$work/r_vyr")" "$py_point" "(peer)"
