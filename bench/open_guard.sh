#!/usr/bin/env bash
# The cost of NCDF_OPEN's trial open (open_guard.cpp): 1,000 opens and
# closes of a small classic file and of a small netCDF-4 file, with the
# guard (the default) and without it (VYR_NCDF_GUARD=0). The guard's cost
# per open is the difference; it should stay under 1 ms plus the cost of
# the open itself, which the trial makes a second time.
#
#     bench/open_guard.sh build/vyr
set -eu
vyr=$(realpath "${1:-build/vyr}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$vyr" -e "id = NCDF_CREATE('c.nc', /CLOBBER)
x = NCDF_DIMDEF(id, 'x', 10)
v = NCDF_VARDEF(id, 'v', [x], /FLOAT)
NCDF_ATTPUT, id, v, 'units', 'K'
NCDF_CLOSE, id
id = NCDF_CREATE('n4.nc', /CLOBBER, FORMAT='NETCDF4')
x = NCDF_DIMDEF(id, 'x', 10)
v = NCDF_VARDEF(id, 'v', [x], /FLOAT)
NCDF_ATTPUT, id, v, 'units', 'K'
NCDF_CLOSE, id"
for f in c.nc n4.nc; do
  for guard in 0 1; do
    t0=$(date +%s.%N)
    VYR_NCDF_GUARD=$guard "$vyr" -e "FOR i = 1, 1000 DO NCDF_CLOSE, NCDF_OPEN('$f')"
    t1=$(date +%s.%N)
    printf '%-6s guard %s: %.3f ms per open\n' "$f" "$guard" "$(echo "($t1 - $t0)" | bc -l)"
  done
done
