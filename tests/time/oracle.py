#!/usr/bin/env python3
"""NCDF_NUM2DATE and NCDF_DATE2NUM against cftime, on random values.

For one calendar, writes N random values per unit (every unit the calendar
takes, months in 360_day and common_years in noleap included) and a few
reference dates per unit, has tests/time/oracle.vyr turn them into dates and
back, and compares with cftime's num2date and date2num, element by element:

- the dates agree with cftime's, except where cftime's floating arithmetic
  is not exact (it multiplies the value by the unit in doubles before
  rounding to microseconds); there the date must be the exact one, the
  value's own binary value times the unit rounded half to even, which
  cftime itself gives for that whole number of microseconds;
- the numbers of the dates equal cftime's date2num of the same dates
  (correctly rounded divisions both);
- every value that is a whole number of microseconds of its unit (the
  integers and the microsecond multiples among the values) comes back
  exactly.

    oracle.py --vyr build/vyr --calendar noleap [--n 1000000]

Prints a line per unit with the counts, and a few of the values where cftime
is not exact.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import warnings
from fractions import Fraction

import cftime
import netCDF4
import numpy as np

warnings.simplefilter("ignore")  # cftime's notes on year zero

HERE = os.path.dirname(os.path.abspath(__file__))

UNIT_US = {"microseconds": 1, "milliseconds": 10**3, "seconds": 10**6, "minutes": 60 * 10**6,
           "hours": 3600 * 10**6, "days": 86400 * 10**6, "months": 30 * 86400 * 10**6,
           "common_years": 365 * 86400 * 10**6}

# Reference dates, one per unit in turn: near the Gregorian switch, before
# year 1, far ahead, with times of day and a time-zone offset.
REFERENCES = ["1850-01-01", "1582-10-15 12:00:00", "0001-01-01 00:00:00", "2000-02-29 23:59:59.5",
              "1582-10-04 06:30", "-0500-03-01", "2200-12-30T18:00:00Z", "1970-01-01 00:00:00 +05:30"]

# The span of the values: dates up to about 9,000 years from the reference.
SPAN_US = 2.8e17


def units_of(calendar):
    names = ["microseconds", "milliseconds", "seconds", "minutes", "hours", "days"]
    if calendar == "360_day":
        names.append("months")
    if calendar in ("noleap", "365_day"):
        names.append("common_years")
    return names


def reference_for(calendar, i):
    ref = REFERENCES[i % len(REFERENCES)]
    if calendar in ("noleap", "365_day") and ref.startswith("2000-02-29"):
        ref = "2000-02-28 23:59:59.5"
    return ref


def make_values(rng, n, unit_us):
    """A third whole numbers, a third whole microseconds, a third any double;
    half of each within a few years of the reference, half over the span."""
    wide = SPAN_US / unit_us
    near = min(wide, 3e14 / unit_us)
    scale = np.where(rng.random(n) < 0.5, near, wide)
    kind = rng.integers(0, 3, n)
    x = rng.uniform(-1, 1, n) * scale
    whole = np.round(x)
    us = np.round(x * unit_us)
    values = np.where(kind == 0, whole, np.where(kind == 1, us / unit_us, x))
    return values, kind


def exact_us(v, unit_us):
    """The value's binary value times the unit, rounded half to even."""
    return round(Fraction(float(v)) * unit_us)


def fields_of(dates):
    return np.array([(d.year, d.month, d.day, d.hour, d.minute, d.second, d.microsecond, d.dayofyr)
                     for d in dates], dtype=np.int64)


def text_of(d):
    return f"{d.year:04d}-{d.month:02d}-{d.day:02d} {d.hour:02d}:{d.minute:02d}:{d.second:02d}.{d.microsecond:06d}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vyr", required=True)
    ap.add_argument("--calendar", required=True)
    ap.add_argument("--n", type=int, default=1000000)
    args = ap.parse_args()
    cal = args.calendar
    rng = np.random.default_rng(sum(map(ord, cal)))
    failures = 0

    with tempfile.TemporaryDirectory() as tmp:
        src, out = os.path.join(tmp, "values.nc"), os.path.join(tmp, "dates.nc")
        cases = []
        with netCDF4.Dataset(src, "w", format="NETCDF4") as ds:
            for i, unit in enumerate(units_of(cal)):
                units = f"{unit} since {reference_for(cal, i)}"
                values, kind = make_values(rng, args.n, UNIT_US[unit])
                name = f"t{i}"
                ds.createDimension(name, args.n)
                v = ds.createVariable(name, "f8", (name,))
                v[:] = values
                v.units, v.calendar = units, cal
                cases.append((name, units, UNIT_US[unit], values, kind))
            # Integers, read as LONG and INT64: the integer path.
            for name, typ, unit, lim in (("i32", "i4", "seconds", 2**31 - 1), ("i64", "i8", "microseconds", 2**62)):
                units = f"{unit} since 1900-01-01 00:00:00"
                values = rng.integers(-lim, lim, args.n // 10, dtype=np.int64)
                ds.createDimension(name, len(values))
                v = ds.createVariable(name, typ, (name,))
                v[:] = values
                v.units, v.calendar = units, cal
                cases.append((name, units, UNIT_US[unit], values, np.zeros(len(values), int)))

        r = subprocess.run([args.vyr, os.path.join(HERE, "oracle.vyr"), src, out], capture_output=True, text=True)
        if r.returncode != 0:
            print(r.stdout, r.stderr)
            return 1

        with netCDF4.Dataset(out) as ds:
            for name, units, unit_us, values, kind in cases:
                ours = ds[name + "_fields"][:].T.astype(np.int64)
                back = ds[name + "_back"][:]
                theirs_dates = cftime.num2date(values, units, calendar=cal)
                theirs = fields_of(theirs_dates)
                differ = np.nonzero(np.any(ours != theirs, axis=1))[0]
                wrong = 0
                examples = []
                for i in differ:
                    # cftime's own result for the exact whole microseconds.
                    us = exact_us(values[i], unit_us)
                    exact = cftime.num2date(np.int64(us), "microseconds since " + units.split(" since ")[1],
                                            calendar=cal)
                    if tuple(ours[i]) != tuple(fields_of([exact])[0]):
                        wrong += 1
                        if wrong <= 5:
                            print(f"{name} {units}: value {values[i]!r}: ours {ours[i]}, exact {exact}")
                    elif len(examples) < 2:
                        examples.append(f"{values[i]!r} -> ours {text_of(exact)}, cftime {text_of(theirs_dates[i])}")
                same = np.setdiff1d(np.arange(len(values)), differ)
                theirs_back = np.asarray(cftime.date2num(theirs_dates[same], units, calendar=cal), dtype=np.float64)
                back_wrong = int(np.sum(back[same] != theirs_back))
                whole = kind < 2
                trip_wrong = int(np.sum(back[whole] != values[whole]))
                if wrong or back_wrong or trip_wrong:
                    failures += 1
                print(f"{cal} {units}: {len(values)} values, {len(differ)} where cftime is not exact "
                      f"({wrong} of ours not exact), date2num differs on {back_wrong}, "
                      f"round trip fails on {trip_wrong} of {int(np.sum(whole))}")
                for e in examples:
                    print("    cftime not exact:", e)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
