#!/usr/bin/env python3
"""Series of files for the joined-dataset tests, in every format.

For each format F (classic, 64bit_offset, 64bit_data, netcdf4_classic,
netcdf4): F_1.nc, F_2.nc, F_3.nc with 2, 3 and 1 records of an unlimited
time; tas(time, lat, lon) FLOAT, time(time) DOUBLE in days since 2000-01-01,
flag(time) BYTE, area(lat, lon) (not joined: from the first file), and a
packed SHORT temperature whose scale_factor differs from file to file.
Also the refusals: a file without time, one whose tas has other lengths,
one of another type, one missing tas; and fixed_*.nc joined along a fixed
dimension x (AGGDIM)."""
import numpy as np
import netCDF4

FORMATS = {"classic": "NETCDF3_CLASSIC", "offset": "NETCDF3_64BIT_OFFSET", "data": "NETCDF3_64BIT_DATA",
           "nc4classic": "NETCDF4_CLASSIC", "nc4": "NETCDF4"}
LENGTHS = [2, 3, 1]


def series_file(path, fmt, i, n, first, lat=2, tas_type="f4", with_tas=True, with_time=True):
    with netCDF4.Dataset(path, "w", format=fmt) as d:
        if with_time:
            d.createDimension("time", None)
        d.createDimension("lat", lat)
        d.createDimension("lon", 3)
        d.title = f"file {i}"
        a = d.createVariable("area", "f8", ("lat", "lon"))
        a[:] = np.arange(lat * 3).reshape(lat, 3) + 100 * i
        if not with_time:
            return
        t = d.createVariable("time", "f8", ("time",))
        t.units = "days since 2000-01-01"
        t[:] = np.arange(first, first + n) + 0.5
        f = d.createVariable("flag", "i1", ("time",))
        f[:] = np.arange(first, first + n) % 5
        if with_tas:
            v = d.createVariable("tas", tas_type, ("time", "lat", "lon"))
            v[:] = (np.arange(n * lat * 3).reshape(n, lat, 3) + 1000 * first).astype(tas_type)
        p = d.createVariable("packed", "i2", ("time", "lon"), fill_value=np.int16(-32767))
        p.scale_factor = np.float32(0.5 * (i + 1))
        p.add_offset = np.float32(10 * i)
        p.set_auto_maskandscale(False)
        raw = (np.arange(n * 3).reshape(n, 3) + first).astype("i2")
        raw[0, 0] = -32767
        p[:] = raw


for name, fmt in FORMATS.items():
    first = 0
    for i, n in enumerate(LENGTHS):
        series_file(f"{name}_{i + 1}.nc", fmt, i, n, first)
        first += n

series_file("bad_notime.nc", "NETCDF4", 9, 1, 0, with_time=False)
series_file("bad_lat.nc", "NETCDF4", 9, 1, 6, lat=4)
series_file("bad_type.nc", "NETCDF4", 9, 1, 6, tas_type="f8")
series_file("bad_notas.nc", "NETCDF4", 9, 1, 6, with_tas=False)

# Joined along a fixed dimension.
for i, n in enumerate([4, 1, 2]):
    with netCDF4.Dataset(f"fixed_{i + 1}.nc", "w", format="NETCDF3_CLASSIC") as d:
        d.createDimension("y", 2)
        d.createDimension("x", n)
        v = d.createVariable("z", "i4", ("y", "x"))
        v[:] = np.arange(2 * n).reshape(2, n) + 10 * i

# Strings joined along their second dimension: label(lon, time), netCDF-4.
for i, n in enumerate([1, 2]):
    with netCDF4.Dataset(f"str_{i + 1}.nc", "w", format="NETCDF4") as d:
        d.createDimension("lon", 3)
        d.createDimension("time", None)
        v = d.createVariable("label", str, ("lon", "time"))
        v[:] = np.array([[f"f{i}x{x}t{t}" for t in range(n)] for x in range(3)], dtype=object)
