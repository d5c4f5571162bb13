"""Writes modern4.nc (NETCDF4) and modern5.nc (NETCDF3_64BIT_DATA) for
python_modern.vyr: variables and attributes of every atomic type the format
has, with the extremes of each, as Python's netCDF4 writes them; and
beyond4.nc and beyond5.nc, whose uint64 variable and attribute hold values
beyond the INT64 range.

    python3 make_modern.py
"""
import netCDF4
import numpy as np

VALUES = {
    "i1": [-128, -1, 0, 127],
    "u1": [0, 1, 254, 255],
    "i2": [-32768, -1, 0, 32767],
    "u2": [0, 1, 65534, 65535],
    "i4": [-2147483648, -1, 0, 2147483647],
    "u4": [0, 1, 4294967294, 4294967295],
    "i8": [-9223372036854775808, -1, 0, 9223372036854775807],
    "u8": [0, 1, 4294967296, 9223372036854775807],
    "f4": [-3.4028235e38, -1.5, 1.4e-45, 3.4028235e38],
    "f8": [-1.7976931348623157e308, -0.0, 5e-324, 1.7976931348623157e308],
}

for path, fmt in (("modern4.nc", "NETCDF4"), ("modern5.nc", "NETCDF3_64BIT_DATA")):
    d = netCDF4.Dataset(path, "w", format=fmt)
    d.createDimension("x", 4)
    d.createDimension("y", 3)
    for code, values in VALUES.items():
        v = d.createVariable("v_" + code, code, ("x",), fill_value=False)
        v[:] = np.array(values, dtype=code)
        d.setncattr("a_" + code, np.array(values, dtype=code))
    # A 2-D variable, host dimensions 4 x 3: element (i, j) is 10 * j + i.
    g = d.createVariable("grid_u2", "u2", ("y", "x"), fill_value=False)
    g[:] = np.array([[10 * j + i + 65000 for i in range(4)] for j in range(3)], dtype="u2")
    d.createVariable("scalar_u4", "u4", (), fill_value=False).assignValue(4000000000)
    d.setncattr("one_u1", np.uint8(200))
    # Larger than one of the module's converting reads (2^18 elements):
    # wide(z, w) of 3 x 300000 and cube(a, b, c) of 5 x 300 x 400, element
    # value (flat index * 7) mod 65536, and (flat index * 3) as uint.
    d.createDimension("z", 3)
    d.createDimension("w", 300000)
    d.createDimension("a", 5)
    d.createDimension("b", 300)
    d.createDimension("c", 400)
    wide = d.createVariable("wide_u2", "u2", ("z", "w"), fill_value=False)
    wide[:] = ((np.arange(900000, dtype=np.int64) * 7) % 65536).astype("u2").reshape(3, 300000)
    cube = d.createVariable("cube_u4", "u4", ("a", "b", "c"), fill_value=False)
    cube[:] = (np.arange(600000, dtype=np.int64) * 3).astype("u4").reshape(5, 300, 400)
    d.title = "text"
    if fmt == "NETCDF4":
        s = d.createVariable("v_str", str, ("x",))
        s[:] = np.array(["", "a", "two words", "caf\u00e9"], dtype=object)
        d.createVariable("scalar_str", str, ())[0] = "only"
        d.setncattr_string("a_str", ["x", "", "yz"])
        d.setncattr_string("one_str", "K")
    d.close()

for path, fmt in (("beyond4.nc", "NETCDF4"), ("beyond5.nc", "NETCDF3_64BIT_DATA")):
    d = netCDF4.Dataset(path, "w", format=fmt)
    d.createDimension("x", 4)
    big = d.createVariable("big_u8", "u8", ("x",), fill_value=False)
    big[:] = np.array([1, 2, 3, 2**64 - 1], dtype="u8")
    d.setncattr("a_big_u8", np.array([5, 2**63], dtype="u8"))
    d.close()
