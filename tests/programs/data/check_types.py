"""Checks types.nc, written by types.vyr, against values computed here.

Every variable <t><k> (t one of b c s l f d, k the rank 0 to 8) holds
trunc(i / 3 * 7 - 11) for i = 0, 1, ... in storage order, converted to the
variable's type as the host converts (integers wrap to their width, floats
round to nearest); the scalars hold the value for i = 0. One line per type:
the ranks whose bytes equal the expected bytes.

    python3 check_types.py types.nc
"""
import sys

import netCDF4
import numpy as np

HOST_DIMS = [4, 3, 2, 2, 2, 2, 2, 2]  # host order, fastest first
TYPES = {"b": "i1", "c": "S1", "s": ">i2", "l": ">i4", "f": ">f4", "d": ">f8"}


def expected(t, k):
    n = int(np.prod(HOST_DIMS[:k])) if k else 1
    x = np.arange(n, dtype=np.float64) / 3.0 * 7 - 11
    if t in "df":
        return x.astype(TYPES[t]).tobytes()
    ints = np.trunc(x).astype(np.int64)
    width = {"b": 8, "c": 8, "s": 16, "l": 32}[t]
    wrapped = ints & ((1 << width) - 1)
    return wrapped.astype({"b": "u1", "c": "u1", "s": ">u2", "l": ">u4"}[t]).tobytes()


def main():
    ds = netCDF4.Dataset(sys.argv[1])
    ds.set_auto_maskandscale(False)
    for t in TYPES:
        good = []
        for k in range(9):
            v = ds.variables[f"{t}{k}"]
            data = np.asarray(v[...])
            if t == "c":
                data = data.view("u1")
            # netCDF order is the reverse of host order.
            if list(data.shape) != HOST_DIMS[:k][::-1]:
                continue
            if data.astype(TYPES[t] if t != "c" else "u1").tobytes() == expected(t, k):
                good.append(str(k))
        print(t, " ".join(good))


main()
