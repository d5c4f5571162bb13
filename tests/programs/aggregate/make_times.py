#!/usr/bin/env python3
"""Files whose time units differ, for times.vyr: t_1.nc in days since
2000-01-01, t_2.nc in days since 2001-01-01, t_3.nc in hours since
2001-01-01 (standard calendar); itime an INT time, whole days in t_1 and
t_2; cal_*.nc with calendars that differ; g_*.nc, netCDF-4 files with a
group 'obs' whose variable uses the root's time, and nogroup.nc, whose
group has another name."""
import numpy as np
import netCDF4

specs = [("days since 2000-01-01", [0.0, 1.5], [0, 1]),
         ("days since 2001-01-01", [0.0, 1.0], [0, 2]),
         ("hours since 2001-01-01 00:00:00", [48.0, 60.0], [0, 36])]
for i, (units, values, ivalues) in enumerate(specs):
    with netCDF4.Dataset(f"t_{i + 1}.nc", "w", format="NETCDF3_CLASSIC") as d:
        d.createDimension("time", None)
        t = d.createVariable("time", "f8", ("time",))
        t.units = units
        t[:] = values
        it = d.createVariable("itime", "i4", ("time",))
        it.units = units
        it[:] = ivalues
for i, cal in enumerate(["noleap", "360_day"]):
    with netCDF4.Dataset(f"cal_{i + 1}.nc", "w", format="NETCDF3_CLASSIC") as d:
        d.createDimension("time", None)
        t = d.createVariable("time", "f8", ("time",))
        t.units, t.calendar = "days since 2000-01-01", cal
        t[:] = [i * 10.0]
for i in range(4):
    with netCDF4.Dataset(f"g_{i + 1}.nc" if i < 3 else "nogroup.nc", "w", format="NETCDF4") as d:
        d.createDimension("time", None)
        d.createVariable("time", "f8", ("time",))[:] = [2.0 * i, 2.0 * i + 1]
        g = d.createGroup("obs" if i < 3 else "other")
        x = g.createVariable("x", "i2", ("time",))
        x[:] = [10 * i, 10 * i + 1]
