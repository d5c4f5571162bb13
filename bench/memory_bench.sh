#!/usr/bin/env bash
# Benchmark of datasets in memory: NCDF_OPEN(bytes, /MEMORY) of a 256 MiB
# classic and netCDF-4 file (which must not copy the bytes), the read of its
# variable, and NCDF_CREATE(/MEMORY) of the same file handed over by
# NCDF_CLOSE BYTES=, against Python netCDF4's Dataset(memory=...) on the same
# bytes and its in-memory create. Prints each figure with its peer.
#
#     bash bench/memory_bench.sh [BUILD_DIR]       (default: build)
#
# Needs a built tree and /usr/bin/python3 with netCDF4, and about 2 GiB of
# free memory. Work files go to a temporary folder removed at the end.
set -eu
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_start "${1:-build}"
bench_work

N=$((32 * 1024 * 1024))   # doubles: 256 MiB
for f in NETCDF3_64BIT_OFFSET NETCDF4; do
  $py -c "
import sys, netCDF4, numpy as np
d = netCDF4.Dataset(sys.argv[1], 'w', format=sys.argv[2])
d.createDimension('x', $N)
d.createVariable('v', 'f8', ('x',), fill_value=False)[:] = np.arange($N, dtype='f8')
d.close()
# vyr reads no file as bytes: a netCDF-4 variable brings them.
c = netCDF4.Dataset(sys.argv[1] + '.carrier', 'w')
data = np.fromfile(sys.argv[1], dtype='u1')
c.createDimension('n', len(data))
c.createVariable('bytes', 'u1', ('n',))[:] = data
c.close()" "$work/$f.nc" "$f"
done

cat > "$work/bench.vyr" <<EOF
fmt = ARGV(0)
c = NCDF_OPEN(ARGV(1))
NCDF_VARGET, c, 'bytes', b
NCDF_CLOSE, c
best_open = 1e9
best_read = 1e9
best_create = 1e9
FOR k = 1, 5 DO
  t0 = CLOCK()
  id = NCDF_OPEN(b, /MEMORY)
  t1 = CLOCK()
  NCDF_VARGET, id, 'v', a
  t2 = CLOCK()
  NCDF_CLOSE, id, BYTES=b
  IF t1 - t0 < best_open THEN best_open = t1 - t0
  IF t2 - t1 < best_read THEN best_read = t2 - t1
  t0 = CLOCK()
  id = NCDF_CREATE('unused.nc', /CLOBBER, /MEMORY, FORMAT=fmt)
  x = NCDF_DIMDEF(id, 'x', $N)
  v = NCDF_VARDEF(id, 'v', [x], /DOUBLE)
  NCDF_VARFILLDEF, id, v, /NOFILL
  NCDF_CONTROL, id, /ENDEF
  NCDF_VARPUT, id, v, a
  NCDF_CLOSE, id, BYTES=made
  t1 = CLOCK()
  IF t1 - t0 < best_create THEN best_create = t1 - t0
END
PRINT, best_open, best_read, best_create
EOF
cat > "$work/bench.py" <<'EOF'
import sys, time, netCDF4, numpy as np
fmt, path = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
n = 32 * 1024 * 1024
best = [1e9, 1e9, 1e9]
for k in range(5):
    t0 = time.perf_counter()
    d = netCDF4.Dataset("m", memory=data)
    t1 = time.perf_counter()
    a = d["v"][:]
    t2 = time.perf_counter()
    d.close()
    best[0] = min(best[0], t1 - t0)
    best[1] = min(best[1], t2 - t1)
    t0 = time.perf_counter()
    d = netCDF4.Dataset("m", "w", memory=1024, format=fmt)
    d.createDimension("x", n)
    d.createVariable("v", "f8", ("x",), fill_value=False)[:] = a
    made = d.close()
    t1 = time.perf_counter()
    best[2] = min(best[2], t1 - t0)
print(*best)
EOF

line() { printf '%-44s %12.6f s  %12.6f s  ratio %6s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")"; }
echo "figure (256 MiB of doubles)                      vyr              Python netCDF4"
for f in NETCDF3_64BIT_OFFSET NETCDF4; do
  read -r vo vr vc < <(cd "$work" && "$vyr" bench.vyr "$f" "$work/$f.nc.carrier")
  read -r po pr pc < <(cd "$work" && $py bench.py "$f" "$work/$f.nc")
  line "$f: open from bytes" "$vo" "$po"
  line "$f: read the variable" "$vr" "$pr"
  line "$f: create in memory, bytes at close" "$vc" "$pc"
done
