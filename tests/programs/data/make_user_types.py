"""Writes pyuser.nc for user_types_python.vyr: variables and attributes of
an enum, a vlen and a compound type, as Python's netCDF4 writes them
(it writes no opaque types; user_types.cdl has one).

    python3 make_user_types.py
"""
import netCDF4
import numpy as np

d = netCDF4.Dataset("pyuser.nc", "w", format="NETCDF4")
d.createDimension("x", 3)
d.createDimension("y", 2)

quality = d.createEnumType(np.uint8, "quality", {"good": 0, "suspect": 1, "bad": 9})
q = d.createVariable("q", quality, ("y", "x"), fill_value=9)
q[:] = np.array([[0, 1, 9], [9, 0, 0]], dtype=np.uint8)
level = d.createEnumType(np.int16, "level", {"low": -300, "high": 300})
d.createVariable("lv", level, ()).assignValue(-300)

ragged = d.createVLType(np.int32, "ragged")
r = d.createVariable("r", ragged, ("x",))
r[0] = np.array([1], dtype=np.int32)
r[1] = np.array([2, 3], dtype=np.int32)
r[2] = np.array([4, 5, 6], dtype=np.int32)
wide = d.createVLType(np.uint32, "wide")
w = d.createVariable("w", wide, ("y",))
w[0] = np.array([4000000000], dtype=np.uint32)
w[1] = np.array([0, 7], dtype=np.uint32)

obs_t = np.dtype([("time", "f8"), ("flag", "u2"), ("wind", "f4", (2,))], align=True)
obs = d.createCompoundType(obs_t, "obs")
o = d.createVariable("o", obs, ("x",))
data = np.zeros(3, obs_t)
data["time"] = [1.5, 2.5, 3.5]
data["flag"] = [0, 65535, 7]
data["wind"] = [[1, 2], [3, 4], [5, 6]]
o[:] = data
rec = np.zeros(1, obs_t)
rec["time"] = 9.0
rec["flag"] = 1
rec["wind"] = [[-1, -2]]
o.setncattr("first", rec[0])
d.close()
