#!/usr/bin/env python3
"""Many files as one dataset under a low open-file limit.

Makes N small classic files (one record each of a variable v(time, x) and
of time), then runs vyr under `ulimit -n 256`: it opens them all as one
dataset, reads the whole series of one grid point, a time step from the
middle, and a stride that visits files in turn, and prints sums that this
script knows. Then the same reads with VYR_NCDF_MAX_OPEN=3, so that nearly
every file is closed and opened again, least recently used first, while
the reads go back and forth; and a file removed after the open, which the
read that reaches it names.

    many_files.py --vyr build/vyr [--n 10000]
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

import netCDF4
import numpy as np

PROGRAM = """
id = NCDF_OPEN(FILES('{dir}/f*.nc'))
NCDF_DIMINQ, id, NCDF_DIMID(id, 'time'), name, n
NCDF_VARGET, id, 'v', point, OFFSET=[2, 0], COUNT=[1, n]
NCDF_VARGET, id, 'v', step, OFFSET=[0, n / 2], COUNT=[4, 1]
NCDF_VARGET, id, 'v', hops, OFFSET=[1, 3], COUNT=[1, 5], STRIDE=[1, n / 7]
NCDF_VARGET, id, 'time', t
NCDF_VARGET1, id, 'v', last, OFFSET=[3, n - 1]
NCDF_VARGET1, id, 'v', first, OFFSET=[0, 0]
PRINT, n, LEN(NCDF_AGGINQ(id).FILES), SUM(point), SUM(step), SUM(hops), SUM(t), last, first
NCDF_CLOSE, id
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vyr", required=True)
    ap.add_argument("--n", type=int, default=10000)
    args = ap.parse_args()
    n = args.n
    with tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None) as tmp:
        for i in range(n):
            with netCDF4.Dataset(f"{tmp}/f{i:05d}.nc", "w", format="NETCDF3_CLASSIC") as d:
                d.createDimension("time", None)
                d.createDimension("x", 4)
                t = d.createVariable("time", "f8", ("time",))
                t.units = "days since 2000-01-01"
                t[:] = [i]
                d.createVariable("v", "i4", ("time", "x"))[:] = [[4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3]]
        v = np.arange(4 * n).reshape(n, 4)
        hops = v[3:3 + 5 * (n // 7):n // 7, 1][:5]
        want = [n, n, v[:, 2].sum(), v[n // 2, :].sum(), hops.sum(), np.arange(n).sum(), v[n - 1, 3], 0]

        def limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (256, 256))

        bad = 0
        for env in ({}, {"VYR_NCDF_MAX_OPEN": "3"}):
            r = subprocess.run([args.vyr, "-e", PROGRAM.format(dir=tmp)], capture_output=True, text=True,
                               preexec_fn=limit, env={**os.environ, **env})
            got = r.stdout.split()
            ok = r.returncode == 0 and [float(x) for x in got] == [float(x) for x in want]
            bad += not ok
            print(f"{env or 'default limit'}: {'ok' if ok else 'FAILED'}: got {got!r} {r.stderr.strip()!r}, want {want!r}")
        # A file removed after the open, when the limit has closed it: the read
        # that reaches it names it.
        gone = f"{tmp}/f{n - 2:05d}.nc"
        prog = (f"id = NCDF_OPEN(FILES('{tmp}/f*.nc'))\nREMOVE, '{gone}'\n"
                f"TRY\n  NCDF_VARGET, id, 'time', t\nCATCH e\n  PRINT, e.TEXT\nEND\nNCDF_CLOSE, id")
        r = subprocess.run([args.vyr, "-e", prog], capture_output=True, text=True,
                           env={**os.environ, "VYR_NCDF_MAX_OPEN": "3"})
        want_text = f'NCDF_VARGET: Unable to open the file "{gone}". (NC_ERROR=-31)'
        ok = r.returncode == 0 and r.stdout.strip() == want_text
        bad += not ok
        print(f"a file removed: {'ok' if ok else 'FAILED'}: got {r.stdout.strip()!r} {r.stderr.strip()!r}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
