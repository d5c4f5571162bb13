"""Writes odd.nc and shadow.nc, netCDF-4 files that test how a file is
described: names that CDL escapes (blanks, parentheses, a colon, a leading
digit, CDL's own words), text with quotes, backslashes, control characters and UTF-8, float
and double attributes with NaN, infinities, -0 and extremes, every integer
type at its limits, string attributes, and (shadow.nc) variables that use a
dimension hidden by one of the same name in a nearer group.

    python3 make_odd.py
"""
import netCDF4
import numpy as np

d = netCDF4.Dataset("odd.nc", "w", format="NETCDF4")
d.createDimension("x y", 2)
d.createDimension("1st", 3)
d.createDimension("a-b+c.d@e", 1)
d.createDimension("x", 4)
v = d.createVariable("odd(name)", "f4", ("x y", "1st"))
v.setncattr("odd:att", "text with \"quotes\" and 'single' and \\ back\tslash")
v.setncattr("ctl", "bell\x07 del\x7f esc\x1b cr\r ff\f vt\v bs\b")
v.setncattr("utf", "h\u00e9llo \u2603")
v.nan = np.float32([np.nan, np.inf, -np.inf, -0.0, 1e-45, 3.4e38, 123456.7, 0.1])
v.dnan = np.float64([np.nan, np.inf, -np.inf, -0.0, 5e-324, 1e300, 0.1, 1 / 3.0])
v.ints = np.int64([-2**63, 2**63 - 1])
v.u64 = np.uint64([2**63 - 1, 0])
v.strs = ["a", "", "line\nnext"]
v.setncattr_string("one", "only")
v.empty = ""
v.b = np.int8([-128, 127, 0])
v.ub = np.uint8([0, 255])
v.us = np.uint16([0, 65535])
v.ui = np.uint32([0, 4294967295])
d.setncattr("multi", "first line\nsecond line\n")
for word in ["data", "group"]:  # CDL's section words: ncdump writes "data :units"
    d.createVariable(word, "i4", ()).units = "1"
g = d.createGroup("grp 1")
g.createDimension("x", 5)
g.createVariable("w", "i2", ("x",))
g.createVariable("w2", "i2", ("1st",))
sub = g.createGroup("sub")
sub.createVariable("z", "u1", ("x",))
sub.createVariable("s", str, ())
d.close()

d = netCDF4.Dataset("shadow.nc", "w", format="NETCDF4")
d.createDimension("x", 4)
g = d.createGroup("g")
g.createDimension("x", 5)
g.createVariable("r", "i2", (d.dimensions["x"],))
s = g.createGroup("s")
s.createVariable("q", "i2", (d.dimensions["x"], g.dimensions["x"]))
d.close()
