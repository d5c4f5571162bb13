#!/usr/bin/env python3
"""A 64-bit-data (CDF-5) file with a BYTE variable of 2^32 + 16 elements,
kept sparse: only a few elements are written, at positions on both sides
of 2^31 and 2^32, and the rest is a hole. Also a classic file to refuse a
huge dimension.

    make_big.py          # writes big.nc and classic.nc here
"""
import netCDF4

d = netCDF4.Dataset("big.nc", "w", format="NETCDF3_64BIT_DATA")
d.set_fill_off()
d.createDimension("x", 2**32 + 16)
v = d.createVariable("v", "i1", ("x",))
for index, value in [(3, 1), (2**31 + 5, 9), (2**32 + 3, 7), (2**32 + 15, 8)]:
    v[index] = value
d.close()

netCDF4.Dataset("classic.nc", "w", format="NETCDF3_CLASSIC").close()
