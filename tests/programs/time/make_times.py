#!/usr/bin/env python3
"""Time variables for timeget.vyr, in a netCDF-4 file (times.nc, with a group)
and a classic one (times3.nc): monthly noleap midpoints, packed SHORT times
with a fill value, INT times with missing_value and valid_min, INT64
seconds, a scalar, a variable without units, one with units that are no
time units, a text variable, and an unknown calendar."""
import netCDF4
import numpy as np


def fill(ds, nc4):
    ds.createDimension("time", None)
    ds.createDimension("n", 4)
    t = ds.createVariable("time", "f8", ("time",))
    t.units, t.calendar = "days since 1850-01-01 00:00:00", "noleap"
    t[:] = np.array([15.5, 45, 74.5, 105, 135.5, 166, 196.5, 227.5, 258, 288.5, 319, 349.5])
    p = ds.createVariable("packed", "i2", ("n",), fill_value=np.int16(-1))
    p.units, p.scale_factor, p.add_offset = "hours since 2000-01-01", 0.5, 100.0
    p.set_auto_maskandscale(False)
    p[:] = np.array([0, 1, -1, 7], dtype=np.int16)
    m = ds.createVariable("masked", "i4", ("n",))
    m.units, m.calendar, m.missing_value, m.valid_min = "days since 2000-02-28", "360_day", np.int32(-999), np.int32(0)
    m[:] = np.array([0, 1, -999, -5], dtype=np.int32)
    s = ds.createVariable("scalar", "f4", ())
    s.units = "minutes since 1582-10-04 23:00"
    s[...] = 90.0
    ds.createVariable("nounits", "f8", ("n",))[:] = 0
    k = ds.createVariable("kelvin", "f8", ("n",))
    k.units = "K"
    k[:] = 0
    c = ds.createVariable("odd", "f8", ("n",))
    c.units, c.calendar = "days since 2000-01-01", "mixed"
    c[:] = 0
    ds.createDimension("len", 3)
    ds.createVariable("text", "S1", ("n", "len"))
    if nc4:
        l = ds.createVariable("seconds", "i8", ("n",))
        l.units, l.calendar = "seconds since 1970-01-01T00:00:00Z", "proleptic_gregorian"
        l[:] = np.array([0, 86399, 10**10, -1], dtype=np.int64)
        g = ds.createGroup("obs")
        gt = g.createVariable("time", "f8", ("n",))
        gt.units, gt.calendar = "hours since 1582-10-04 12:00", "julian"
        gt[:] = np.array([0, 12, 24, 36])


with netCDF4.Dataset("times.nc", "w", format="NETCDF4") as ds:
    fill(ds, True)
with netCDF4.Dataset("times3.nc", "w", format="NETCDF3_CLASSIC") as ds:
    fill(ds, False)
