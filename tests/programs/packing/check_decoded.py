"""Compares decoded.nc, written by decode_table.vyr from what /DECODE gave,
with Python netCDF4's own decoding of packed.nc and packed4.nc, element for
element. One line per case: "ok", or what differs.

Where Python's result type differs from ours, the values are compared in
the precision of the coarser one; where Python follows another rule, the
case's known difference is stated below and checked as such.

    python3 check_decoded.py
"""
import warnings

import netCDF4
import numpy as np

warnings.simplefilter("ignore")

# Cases where Python follows another rule than the conventions: the
# element's value from /DECODE instead of Python's.
CORNERS = {
    # Python masks the default fill value (-127) of a byte variable too; the
    # conventions give bytes no default fill value.
    "byte_no_fill": {0: -254.0},
    # Under _Unsigned, Python compares the unsigned values with the signed
    # default fill value (-32767), which never matches; the unwritten
    # elements hold its bits, 32769 read unsigned, and those are missing.
    "short_unsigned_default_fill": {0: np.nan},
}


def main():
    ours = netCDF4.Dataset("decoded.nc")
    ours.set_auto_mask(False)
    for path in ("packed.nc", "packed4.nc"):
        src = netCDF4.Dataset(path)
        for name, var in src.variables.items():
            py = var[:]
            mine = ours[name][:]
            mask = np.ma.getmaskarray(py).ravel()
            want = np.ma.getdata(py).astype(np.float64).ravel()
            want[mask] = np.nan
            for i, value in CORNERS.get(name, {}).items():
                want[i] = value
            got = mine.astype(np.float64).ravel()
            problems = []
            if got.shape != want.shape:
                problems.append(f"{got.size} elements, Python {want.size}")
            elif not np.array_equal(np.isnan(got), np.isnan(want)):
                problems.append(f"missing at {np.flatnonzero(np.isnan(got))}, Python at {np.flatnonzero(np.isnan(want))}")
            else:
                ok = ~np.isnan(want)
                if py.dtype == mine.dtype or py.dtype.kind in "iu":
                    same = got[ok] == want[ok]
                elif mine.dtype == np.float32:
                    # Python works in double here; ours is the same value rounded once.
                    same = got[ok] == want[ok].astype(np.float32)
                else:
                    same = np.abs(got[ok] - want[ok]) <= np.abs(want[ok]) * np.finfo(np.float32).eps
                if not same.all():
                    problems.append(f"values {got[ok][~same]}, Python {want[ok][~same]}")
            print(name, "ok" if not problems else "; ".join(problems))
        src.close()


main()
