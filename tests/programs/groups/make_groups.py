"""Writes groups.nc for the group tests: groups nested three deep below the
root (obs, obs/raw, obs/raw/cal, and model beside obs), each with its own
dimensions, variables and attributes, two unlimited dimensions, and a
variable that uses dimensions of its parents.

    python3 make_groups.py
"""
import netCDF4
import numpy as np

d = netCDF4.Dataset("groups.nc", "w", format="NETCDF4")
d.title = "three levels"
d.createDimension("x", 4)
d.createDimension("time", None)
t = d.createVariable("time", "f8", ("time",))
t.units = "days since 2000-01-01"
t[:] = [0.0, 1.0]

obs = d.createGroup("obs")
obs.source = "station"
obs.createDimension("station", 3)
obs.createDimension("report", None)
v = obs.createVariable("temp", "f4", ("time", "station"))
v.units = "K"
v[:] = np.arange(6, dtype="f4").reshape(2, 3) + 270
obs.createVariable("count", "i4", ("report",))[:] = [5, 6, 7, 8, 9]

raw = obs.createGroup("raw")
raw.level = np.int32(2)
raw.createDimension("sample", 2)
r = raw.createVariable("counts", "i2", ("station", "sample", "x"))
r.long_name = "raw counts"
r[:] = np.arange(24, dtype="i2").reshape(3, 2, 4)

cal = raw.createGroup("cal")
cal.createDimension("coef", 3)
c = cal.createVariable("gain", "f8", ("coef",))
c[:] = [1.5, 2.5, 3.5]
c.note = "calibration"
cal.version = np.array([1, 2], dtype="i4")

model = d.createGroup("model")
model.createDimension("level", 2)
model.createVariable("height", "f4", ("level",))[:] = [10.0, 20.0]
d.close()
