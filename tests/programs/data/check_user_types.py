"""Reads back what user_types_write.vyr wrote into vyrtypes.nc, with
Python's netCDF4, and prints each variable and attribute as Python sees
them (netCDF4 reads no opaque types, no vlen attributes and no compounds
with string members: ncdump checks those).

    python3 check_user_types.py vyrtypes.nc
"""
import sys

import netCDF4
import numpy as np

d = netCDF4.Dataset(sys.argv[1])
d.set_auto_mask(False)
print("enum", d["flag"].datatype.name, d["flag"].datatype.dtype, d["flag"].datatype.enum_dict == {"clear": 0, "cloudy": 1, "unknown": 255}, d["flag"][:].tolist())
print("enum fill", d["flag"]._FillValue, d.getncattr("flags").tolist())
print("enum short", d["lvl"].datatype.dtype, d["lvl"][:].tolist())
r = d["ragged"][:]
print("vlen", d["ragged"].datatype.dtype, [list(x) for x in r])
o = d["obs"][:]
print("compound", o.dtype.names, o["time"].tolist(), o["count"].tolist(), o["wind"].tolist())
a = d["obs"].getncattr("first")
print("compound att", float(a["time"]), int(a["count"]), a["wind"].tolist())
