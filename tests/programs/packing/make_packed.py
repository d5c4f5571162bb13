"""Writes the packed variables that decode_table.vyr reads with /DECODE:
packed.nc (a classic file) and packed4.nc (netCDF-4, the unsigned and
64-bit types). Each variable is one case: its stored values are written
raw, and its attributes say how they are packed and which are missing.

    python3 make_packed.py
"""
import netCDF4
import numpy as np

f4, f8 = np.float32, np.float64

# name: (stored type, attributes, stored values). Attribute values carry
# their netCDF type through their numpy type.
CLASSIC = {
    "short_scale_offset_fill": ("i2", {"scale_factor": f4(0.01), "add_offset": f4(273.15), "_FillValue": np.int16(-32767)},
                                [-32767, -32768, 0, 100, 32767, -1, 2811, -12345]),
    "short_scale_default_fill": ("i2", {"scale_factor": f4(0.1)}, [-32767, 5, -5, 32767, -32768, 0]),
    "short_double_attrs": ("i2", {"scale_factor": f8(0.001), "add_offset": f8(-5.0), "_FillValue": np.int16(-1)},
                           [-1, 0, 1, 12345, -32768, 32767]),
    "short_offset_only": ("i2", {"add_offset": f4(100.5)}, [0, 1, -1, 32767, -32768]),
    "short_float_double_attrs": ("i2", {"scale_factor": f4(0.1), "add_offset": f8(1000.0)}, [0, 3, -7, 28112]),
    "byte_scale_offset_fill": ("i1", {"scale_factor": f4(0.5), "add_offset": f4(-10.0), "_FillValue": np.int8(-128)},
                               [-128, -127, -1, 0, 1, 127]),
    "byte_double_attrs": ("i1", {"scale_factor": f8(0.25), "add_offset": f8(100.0), "_FillValue": np.int8(127)},
                          [127, -128, -1, 0, 3]),
    "byte_no_fill": ("i1", {"scale_factor": f4(2.0)}, [-127, -128, 0, 5, 127]),
    "int_double_attrs": ("i4", {"scale_factor": f8(1e-4), "add_offset": f8(10.0), "_FillValue": np.int32(-2147483647)},
                         [-2147483647, -2147483648, 2147483647, 0, 123456789]),
    "int_float_scale": ("i4", {"scale_factor": f4(0.25)}, [0, 1, -3, 16777217, 2147483647, -2147483647]),
    "short_missing_vector": ("i2", {"scale_factor": f4(0.1), "missing_value": np.array([-999, -998, 32767], "i2")},
                             [-999, -998, 32767, -997, -32767, 0]),
    "short_valid_range": ("i2", {"scale_factor": f4(0.01), "valid_range": np.array([-1000, 1000], "i2"),
                                 "_FillValue": np.int16(-32767)}, [-1001, -1000, 0, 1000, 1001, -32767]),
    "short_valid_min": ("i2", {"scale_factor": f4(0.5), "valid_min": np.int16(0)}, [-1, 0, 1, -32768, 32767]),
    "short_valid_max": ("i2", {"add_offset": f4(-1.0), "valid_max": np.int16(100)}, [100, 101, -5, 32767]),
    "short_unsigned": ("i2", {"_Unsigned": "true", "scale_factor": f4(0.01), "_FillValue": np.int16(-1)},
                       [-1, -2, 0, 32767, -32768, 1]),
    "short_unsigned_default_fill": ("i2", {"_Unsigned": "true", "scale_factor": f4(0.5)}, [-32767, 1, -2]),
    "byte_unsigned": ("i1", {"_Unsigned": "true", "scale_factor": f4(0.1), "add_offset": f4(-5.0),
                             "valid_max": np.int8(-6)}, [-1, -6, -7, 0, 127, -128]),
    "short_integer_scale": ("i2", {"scale_factor": np.int16(2), "add_offset": np.int16(10)}, [1, 2, -3, 1000, -32767]),
    "float_fill": ("f4", {"_FillValue": f4(-999.0)}, [-999.0, 1.5, -0.0, 3.25e10]),
    "double_missing_valid_min": ("f8", {"missing_value": f8(1e20), "valid_min": f8(-100.0)},
                                 [1e20, -100.0, -100.5, 0.1, 9.969209968386869e36]),
}

NETCDF4 = {
    "ushort_scale_fill": ("u2", {"scale_factor": f4(0.01), "_FillValue": np.uint16(65535)}, [65535, 0, 65534, 32768, 1]),
    "ubyte_scale_fill": ("u1", {"scale_factor": f4(0.5), "_FillValue": np.uint8(255)}, [255, 0, 254, 128]),
    "uint_scale": ("u4", {"scale_factor": f4(0.001)}, [0, 4294967294, 4294967295, 123456]),
    "int64_offset_fill": ("i8", {"add_offset": f8(0.5), "_FillValue": np.int64(-1)},
                          [-1, 0, 9007199254740993, -9223372036854775808, -9223372036854775806]),
    "uint64_scale": ("u8", {"scale_factor": f8(2.0)}, [0, 18446744073709551615, 18446744073709551614, 3]),
}


def write(path, fmt, cases):
    d = netCDF4.Dataset(path, "w", format=fmt)
    for name, (dtype, atts, values) in cases.items():
        d.createDimension("n_" + name, len(values))
        fill = atts.get("_FillValue")
        v = d.createVariable(name, dtype, ("n_" + name,), fill_value=fill)
        for k, a in atts.items():
            if k != "_FillValue":
                v.setncattr(k, a)
        v.set_auto_maskandscale(False)
        v[:] = np.array(values, dtype)
    return d


write("packed.nc", "NETCDF3_CLASSIC", CLASSIC).close()
d = write("packed4.nc", "NETCDF4", NETCDF4)
# Records 0 and 2 written, record 1 left to the fill mode: its elements hold
# the default fill value.
d.createDimension("time", None)
d.createDimension("x", 3)
v = d.createVariable("short_records", "i2", ("time", "x"))
v.scale_factor = f4(0.5)
v.set_auto_maskandscale(False)
v[0, :] = np.array([1, 2, 3], "i2")
v[2, :] = np.array([4, 5, 6], "i2")
d.close()
