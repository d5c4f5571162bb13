#!/usr/bin/env python3
"""The edge-case table of NCDF_NUM2DATE and NCDF_DATE2NUM (edges.csv).

    edges.py make edges.csv edges.nc       the table as STRING variables
    edges.py check edges.csv outcomes.nc   each outcome against cftime

A row's outcome is an ISO date (NCDF_NUM2DATE), a number (NCDF_DATE2NUM) or
the name of the message that refused it. Where the row's expect column is
empty, the outcome must be cftime's: its date, its number exactly, or a
refusal where cftime raises. A row that names its expectation is one where
cftime reads the units loosely (a one-digit time-zone offset ignored,
trailing text dropped): the outcome must be that. Prints each row that
fails and ends with status 1.
"""
import csv
import sys
import warnings

import cftime
import netCDF4
import numpy as np

warnings.simplefilter("ignore")


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def make(table, out):
    t = rows(table)
    with netCDF4.Dataset(out, "w", format="NETCDF4") as ds:
        ds.createDimension("row", len(t))
        for col in ("routine", "calendar", "units", "value"):
            v = ds.createVariable(col, str, ("row",))
            v[:] = np.array([r[col] for r in t], dtype=object)


def cftime_outcome(r):
    """cftime's outcome for a row, or None when cftime refuses it."""
    try:
        if r["routine"] == "num2date":
            return cftime.num2date(float(r["value"]), r["units"], calendar=r["calendar"]).isoformat()
        # cftime reads a date text as a reference date only.
        d = cftime.num2date(0, "days since " + r["value"], calendar=r["calendar"])
        return float(cftime.date2num(d, r["units"], calendar=r["calendar"]))
    except Exception:
        return None


def check(table, outcomes):
    t = rows(table)
    with netCDF4.Dataset(outcomes) as ds:
        got = list(ds["outcome"][:])
    bad = 0
    for i, (r, ours) in enumerate(zip(t, got)):
        case = f"row {i + 2}: {r['routine']} {r['value']!r} in {r['units']!r} ({r['calendar']})"
        refused = ours.startswith("VYR_M_")
        if r["expect"]:
            ok = ours == r["expect"]
            want = r["expect"]
        else:
            theirs = cftime_outcome(r)
            want = "a refusal" if theirs is None else theirs
            if theirs is None:
                ok = refused
            elif refused:
                ok = False
            elif r["routine"] == "num2date":
                ok = ours == theirs
            else:
                ok = float(ours) == theirs
        if not ok:
            bad += 1
            print(f"{case}: got {ours}, want {want}")
    print(f"{len(t)} rows, {bad} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        sys.exit(check(sys.argv[2], sys.argv[3]))
