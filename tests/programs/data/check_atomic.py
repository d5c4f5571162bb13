"""Checks the files of atomic_types.vyr: each holds variables v_<TYPE> and
global attributes a_<TYPE> of the types its format has, with the values
below (this file's own copy of the program's). One line per file: its data
model, and the types whose variable and attribute hold exactly these values
in the netCDF type of that name.

    python3 check_atomic.py f0.nc f1.nc ...
"""
import sys

import netCDF4
import numpy as np

SAMPLES = {
    "BYTE": ("i1", [0, 127, -128, -1]),
    "CHAR": ("S1", [b"a", b"", b"\xff", b" "]),
    "SHORT": ("i2", [-32768, -1, 0, 32767]),
    "LONG": ("i4", [-2147483648, -1, 0, 2147483647]),
    "FLOAT": ("f4", [-3.4028235e38, 1.4e-45, -0.0, 3.4028235e38]),
    "DOUBLE": ("f8", [-1.7976931348623157e308, 5e-324, 0.1, 1.7976931348623157e308]),
    "UBYTE": ("u1", [0, 1, 254, 255]),
    "USHORT": ("u2", [0, 1, 65534, 65535]),
    "UINT": ("u4", [0, 1, 4294967294, 4294967295]),
    "INT64": ("i8", [-9223372036854775808, -1, 0, 9223372036854775807]),
    "UINT64": ("u8", [0, 1, 4294967296, 9223372036854775807]),
    "STRING": (str, ["", "a", "two words", "caf\u00e9"]),
}


def equal(value, dtype, want):
    if dtype is str:
        return list(np.atleast_1d(value)) == want
    got = np.atleast_1d(np.asarray(value))
    if dtype == "S1":
        raw = b"".join(w or b"\0" for w in want)
        if got.dtype.kind == "S":  # a variable: the bytes themselves
            return got.tobytes() == raw
        # an attribute: netCDF4 decodes text as UTF-8 and drops nulls
        return got.tolist() == [raw.decode("utf-8", "replace").replace("\0", "")]
    if got.dtype != np.dtype(dtype):
        return False
    return got.tobytes() == np.array(want, dtype=dtype).tobytes()


def main():
    for path in sys.argv[1:]:
        with netCDF4.Dataset(path) as d:
            d.set_auto_maskandscale(False)
            d.set_always_mask(False)
            d.set_auto_chartostring(False)
            variables = [t for t, (dt, want) in SAMPLES.items()
                         if f"v_{t}" in d.variables and equal(d[f"v_{t}"][:], dt, want)]
            attributes = [t for t, (dt, want) in SAMPLES.items()
                          if f"a_{t}" in d.ncattrs() and equal(d.getncattr(f"a_{t}"), dt, want)]
            print(f"{path} {d.data_model}: variables {' '.join(variables)}; attributes {' '.join(attributes)}")


main()
