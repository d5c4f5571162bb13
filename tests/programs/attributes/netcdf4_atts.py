"""Prints every attribute of a netCDF file as Python's netCDF4 reads it, one
line each: owner:name (owner empty for a global attribute), the numpy type
(str for text, which netCDF4 decodes and strips of nulls) and the values.

    python3 netcdf4_atts.py t.nc
"""
import sys

import netCDF4
import numpy


def show(owner, obj):
    for name in obj.ncattrs():
        value = obj.getncattr(name)
        if isinstance(value, str):
            print(f"{owner}:{name} str {value!r}")
        else:
            values = numpy.atleast_1d(value)
            print(f"{owner}:{name} {values.dtype} {' '.join(repr(x.item()) for x in values)}")


with netCDF4.Dataset(sys.argv[1]) as d:
    show("", d)
    for vname, var in d.variables.items():
        show(vname, var)
