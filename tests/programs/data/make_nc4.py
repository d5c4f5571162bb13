"""Writes nc4.nc for foreign_types.vyr: a netCDF-4 file whose variables have
types the classic format lacks, as scalars and as vectors: int64, string and
a 24-byte compound.

    python3 make_nc4.py
"""
import netCDF4
import numpy as np

d = netCDF4.Dataset("nc4.nc", "w", format="NETCDF4")
d.createDimension("n", 3)
pair = d.createCompoundType(np.dtype([("a", "f8"), ("b", "f8"), ("c", "f8")]), "pair")
d.createVariable("i64", "i8", ()).assignValue(7)
d.createVariable("i64v", "i8", ("n",))[:] = [1, 2, 3]
d.createVariable("str", str, ())[0] = "text"
d.createVariable("strv", str, ("n",))[:] = np.array(["a", "b", "c"], dtype=object)
d.createVariable("cmp", pair, ())[...] = np.array((1.5, 2.5, 3.5), dtype=pair.dtype)
d.createVariable("cmpv", pair, ("n",))[:] = np.zeros(3, dtype=pair.dtype)
d.close()
