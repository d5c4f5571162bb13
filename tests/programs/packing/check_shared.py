"""Compares decoded.nc, written by shared_data.vyr, with Python netCDF4's own
decoding of the same files, element for element (NaN where Python masks).
One line per file: how many variables agree, and each one that does not
with what differs.

Where Python's result type differs from ours, values are compared in the
coarser precision; where it follows another rule than the conventions (see
docs/routines.md), the difference is recognised below and counted apart.

    python3 check_shared.py
"""
import re
import warnings

import netCDF4
import numpy as np

warnings.simplefilter("ignore")

FILES = re.search(r"^files = \[(.*)\]$", open(__file__.replace("check_shared.py", "shared_data.vyr")).read(),
                  re.M).group(1)
FILES = [f.strip().strip("'") for f in FILES.split(",")]


def python_decoded(var):
    py = var[...]
    mask = np.ma.getmaskarray(py).ravel()
    want = np.ma.getdata(py).astype(np.float64).ravel()
    want[mask] = np.nan
    return py.dtype, want


def raw_values(var):
    var.set_auto_maskandscale(False)
    raw = np.asarray(var[...]).ravel()
    var.set_auto_maskandscale(True)
    return raw


def corner(var, got, want):
    """The rule by which Python differs here, when the whole difference is
    that rule's; else None."""
    atts = var.ncattrs()
    raw = raw_values(var)
    if var.dtype in (np.int8, np.uint8) and "_FillValue" not in atts:
        # Python masks the byte default fill value (-127, or 255 for ubyte)
        # of a file in fill mode; the conventions give bytes none.
        default = -127 if var.dtype == np.int8 else 255
        at = raw == default
        rest = ~at
        if at.any() and not np.isnan(got[at]).any() and np.isnan(want[at]).all() and \
                np.array_equal(got[rest], want[rest], equal_nan=True):
            return "Python masks the byte default fill value"
    if getattr(var, "_Unsigned", None) == "false" and np.array_equal(got, raw.astype(np.float64)):
        # The values as stored, signed; Python 1.6 shows 129 for -127.
        return "Python misreads _Unsigned = \"false\""
    return None


def compare(var, mine):
    pytype, want = python_decoded(var)
    got = mine.astype(np.float64).ravel()
    if got.shape != want.shape:
        return f"{got.size} elements, Python {want.size}"
    why = corner(var, got, want)
    if why:
        return why
    if not np.array_equal(np.isnan(got), np.isnan(want)):
        return f"missing at {np.flatnonzero(np.isnan(got))[:5]}, Python at {np.flatnonzero(np.isnan(want))[:5]}"
    ok = ~np.isnan(want)
    if pytype == mine.dtype or pytype.kind in "iu":
        same = got[ok] == (want[ok].astype(mine.dtype) if mine.dtype == np.float32 else want[ok])
    elif mine.dtype == np.float32:
        same = got[ok] == want[ok].astype(np.float32)
    else:
        same = np.abs(got[ok] - want[ok]) <= np.abs(want[ok]) * np.finfo(np.float32).eps
    if not same.all():
        return f"values {got[ok][~same][:3]}, Python {want[ok][~same][:3]}"
    return None


def main():
    ours = netCDF4.Dataset("decoded.nc")
    ours.set_auto_mask(False)
    for f, name in enumerate(FILES):
        src = netCDF4.Dataset(name + ".nc")
        agree, notes = 0, []
        for v, var in enumerate(src.variables.values()):
            key = f"f{f}_{v}"
            if key not in ours.variables:
                continue
            problem = compare(var, ours[key][:])
            if problem is None:
                agree += 1
            else:
                notes.append(f"{var.name}: {problem}")
        print(name + ":", agree, "agree" + "".join("; " + n for n in notes))
        src.close()


main()
