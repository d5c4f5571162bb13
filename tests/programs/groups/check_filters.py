"""Reads every variable of a file that filters.vyr wrote and says whether it
holds exactly the values written: (i * 7919) mod 30011 - 15000 in storage
order, divided by 8 for the floating-point ones.

    HDF5_PLUGIN_PATH=... python3 check_filters.py f.nc
"""
import sys

import netCDF4
import numpy as np

ints = (np.arange(300 * 40, dtype=np.int64).reshape(300, 40) * 7919) % 30011 - 15000
with netCDF4.Dataset(sys.argv[1]) as d:
    for name, v in d.variables.items():
        want = ints / 8 if v.dtype.kind == "f" else ints
        got = v[:].data
        print(name, v.dtype, "exact" if np.array_equal(got, want.astype(v.dtype)) else "DIFFERS")
