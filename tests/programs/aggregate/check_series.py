#!/usr/bin/env python3
"""Compares what join.vyr read from joined files (read.nc: one variable per
read, r0, r1, ...) with the files read one by one by Python's netCDF4 and
concatenated with numpy, the selections being those of SELECTIONS. Prints
one line per read that differs and a last line with the count."""
import glob
import sys

import netCDF4
import numpy as np

# (files pattern, variable, joined axis, numpy selection per axis in netCDF
# order, decode)
SELECTIONS = []
for fmt in ["classic", "offset", "data", "nc4classic", "nc4"]:
    SELECTIONS += [
        (fmt, "tas", 0, (slice(None), slice(None), slice(None)), False),
        (fmt, "tas", 0, (slice(1, 5), slice(0, 2), slice(1, 3)), False),      # starts and ends inside files
        (fmt, "tas", 0, (slice(0, 6, 4), slice(None), slice(0, 3, 2)), False),  # a stride that jumps a file
        (fmt, "tas", 0, (slice(5, 6), slice(1, 2), slice(2, 3)), False),      # one element, in the last file
        (fmt, "time", 0, (slice(None),), False),
        (fmt, "flag", 0, (slice(2, 5),), False),
        (fmt, "area", None, (slice(None), slice(None)), False),                # not joined: the first file's
        (fmt, "packed", 0, (slice(None), slice(None)), True),                 # decoded per file
    ]
SELECTIONS.append(("fixed", "z", 1, (slice(None), slice(None)), False))
SELECTIONS.append(("fixed", "z", 1, (slice(0, 2), slice(3, 7, 2)), False))


def expected(pattern, var, axis, sel, decode):
    files = sorted(glob.glob(pattern + "_*.nc"))
    parts = []
    for f in files:
        with netCDF4.Dataset(f) as d:
            v = d[var]
            v.set_auto_maskandscale(decode)
            parts.append(np.ma.filled(np.ma.asarray(v[:]).astype("f8"), np.nan))
            if axis is None:
                break
    whole = parts[0] if axis is None else np.concatenate(parts, axis=axis)
    return whole[sel]


def main():
    bad = 0
    with netCDF4.Dataset(sys.argv[1]) as d:
        for i, (pattern, var, axis, sel, decode) in enumerate(SELECTIONS):
            got = d[f"r{i}"][:]
            got = np.ma.filled(np.ma.asarray(got).astype("f8"), np.nan)
            want = expected(pattern, var, axis, sel, decode)
            # A single element reads as a scalar, kept as one value.
            if got.squeeze().shape != want.squeeze().shape or not np.array_equal(got.squeeze(), want.squeeze(), equal_nan=True):
                bad += 1
                print(f"read {i} ({pattern} {var} {sel}): got {got.tolist()}, want {want.tolist()}")
    print(f"{len(SELECTIONS)} reads, {bad} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
