"""Writes the files memory.vyr opens from bytes: py0.nc to py4.nc, one of
each format as Python's netCDF4 writes it (py4.nc with a group and an enum),
big.nc (32 MiB, classic), and carrier.nc, which holds the bytes of each of them, and of the damaged
files named on the command line, as UBYTE variables named after the files.
(vyr reads no file as bytes: a netCDF variable brings them.)

    python3 make_memory.py [DAMAGED.nc ...]
"""
import sys

import netCDF4
import numpy as np

FORMATS = ["NETCDF3_CLASSIC", "NETCDF3_64BIT_OFFSET", "NETCDF3_64BIT_DATA", "NETCDF4_CLASSIC", "NETCDF4"]
names = []
for i, fmt in enumerate(FORMATS):
    path = f"py{i}.nc"
    d = netCDF4.Dataset(path, "w", format=fmt)
    d.createDimension("x", 4)
    d.createDimension("t", None)
    v = d.createVariable("v", "f4", ("t", "x"))
    v[:] = np.arange(12, dtype="f4").reshape(3, 4) + i
    v.units = "K"
    d.title = fmt
    if fmt == "NETCDF4":
        g = d.createGroup("inner")
        e = g.createEnumType(np.uint8, "flag", {"off": 0, "on": 1})
        g.createVariable("f", e, ("x",))[:] = np.array([0, 1, 1, 0], dtype="u1")
        g.setncattr("a" * 200, "a long attribute name")
    d.close()
    names.append(path)
# 32 MiB of a classic file: 2^22 doubles 0, 1, 2, ...
d = netCDF4.Dataset("big.nc", "w", format="NETCDF3_64BIT_OFFSET")
d.createDimension("x", 1 << 22)
d.createVariable("v", "f8", ("x",), fill_value=False)[:] = np.arange(1 << 22, dtype="f8")
d.close()
names.append("big.nc")
names += sys.argv[1:]
open("garbage.nc", "wb").write(b"CDF\x01" + bytes(range(256)) * 4)
names.append("garbage.nc")

c = netCDF4.Dataset("carrier.nc", "w", format="NETCDF4")
for path in names:
    data = np.frombuffer(open(path, "rb").read(), dtype="u1")
    c.createDimension(path, len(data))
    c.createVariable(path.replace(".nc", ""), "u1", (path,))[:] = data
c.close()
