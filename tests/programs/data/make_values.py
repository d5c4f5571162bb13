"""Writes py.nc for python_values.vyr: a classic file written by Python's
netCDF4 with the extremes and special values of every type, a scalar of
each type, char data and a record variable.

    python3 make_values.py
"""
import netCDF4
import numpy as np

VALUES = {
    "b": ("i1", [-128, -1, 0, 127, 1, 2, 3, 4]),
    "s": ("i2", [-32768, -1, 0, 32767, 5, 6, 7, 8]),
    "l": ("i4", [-2147483648, -1, 0, 2147483647, 9, 10, 11, 12]),
    "f": ("f4", [1 / 3, -0.0, np.inf, np.nan, 1e-45, 3.4028235e38, -2.5, 1e20]),
    "d": ("f8", [1 / 3, -0.0, -np.inf, np.nan, 5e-324, 1.7976931348623157e308, 0.1, 2.5e-7]),
}

d = netCDF4.Dataset("py.nc", "w", format="NETCDF3_CLASSIC")
d.createDimension("x", 4)
d.createDimension("y", 2)
d.createDimension("t", None)
for name, (dtype, values) in VALUES.items():
    d.createVariable(name, dtype, ("y", "x"))[:] = np.array(values, dtype=dtype).reshape(2, 4)
    d.createVariable(name + "0", dtype, ()).assignValue(np.array(values[0], dtype=dtype))
d.createVariable("c", "S1", ("y", "x"))[:] = netCDF4.stringtochar(np.array(["abcd", "wxyz"], "S4"))
d.createVariable("r", "i2", ("t", "x"))[0:3, :] = np.arange(12).reshape(3, 4)
d.close()
