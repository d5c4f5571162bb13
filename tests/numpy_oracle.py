#!/usr/bin/env python3
"""Checks the analysis built-ins of vyr against numpy, a table of cases per
form.

The fixture arrays below are written into one vyr program as literals (their
values read back exactly), every case of the table is evaluated there and
printed with its type and dimensions, and each result is compared with what
numpy computes from the same array. vyr lists dimensions fastest first, so
a vyr array of dimensions [4, 3, 2] is the numpy array of shape (2, 3, 4)
holding the same elements in the same order, and DIM=k of a rank-r array is
numpy's axis r - k.

A case is (vyr, numpy, type): vyr an expression, or statements and then the
expression after ' ;; '; numpy a function of the fixture dictionary; type
the vyr type expected. Integers and DOUBLE results of selections must agree
exactly, sums, means and ATAN to 1e-12, FLOAT results to 2e-6 (numpy sums FLOAT in
FLOAT, vyr in DOUBLE); NaN where numpy gives NaN.

    numpy_oracle.py --vyr build/vyr [-k WORD]
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

rng = np.random.default_rng(21)


def with_nans(a, share=0.2):
    a = a.copy()
    a[rng.random(a.shape) < share] = np.nan
    return a


# Fixtures: numpy arrays (shapes in numpy order).
F = {}
F["D3"] = rng.normal(10, 3, (5, 4, 6))                 # vyr 6 x 4 x 5, DOUBLE
F["F3"] = rng.normal(10, 3, (5, 4, 6)).astype(np.float32)
F["N3"] = with_nans(rng.normal(0, 1, (4, 3, 7)))       # NaNs here and there
F["N3"][0, 0, :] = np.nan                             # a whole column of NaNs along DIM=1
F["N3"][:, 1, 2] = np.nan                             # ... and along DIM=3
F["G3"] = with_nans(rng.normal(0, 1, (4, 3, 7))).astype(np.float32)
F["L2"] = rng.integers(-1000, 1000, (3, 8)).astype(np.int32)
F["BIG"] = np.array([2147483647, 2147483647, -5, 2147483647], dtype=np.int32)
F["I64"] = np.array([9007199254740993, -3, 2**62, 7], dtype=np.int64)
F["B1"] = np.array([200, 100, 255, 3, 3], dtype=np.uint8)
F["S1"] = np.array([-32768, 5, 32767, 5], dtype=np.int16)
F["TIES"] = np.array([3.0, 1.0, 3.0, 1.0, 2.0])
F["ONE"] = np.array([4.5])
F["V"] = rng.normal(0, 1, 101)
# Shapes that broadcast against D3 (vyr 6 x 4 x 5) and against each other.
F["M2"] = rng.normal(0, 1, (4, 6))                     # vyr 6 x 4: each plane of D3
F["M2F"] = rng.normal(0, 1, (4, 6)).astype(np.float32)
F["C1"] = rng.normal(0, 1, (5, 1, 1))                  # vyr 1 x 1 x 5: one value per plane
F["ROW"] = rng.normal(0, 1, (1, 6))                    # vyr 6 x 1
F["COL"] = rng.normal(0, 1, (4, 1))                    # vyr 1 x 4
F["P3"] = rng.normal(0, 1, (5, 4, 1))                  # vyr 1 x 4 x 5
F["LR"] = rng.integers(1, 50, (1, 8)).astype(np.int32) # vyr 8 x 1, against L2 (vyr 8 x 3)
F["B3"] = rng.integers(0, 256, (2, 3, 4)).astype(np.uint8)
F["BR"] = rng.integers(0, 256, (4,)).astype(np.uint8)
F["A32"] = np.arange(6, dtype=np.int32).reshape(2, 3)  # vyr 3 x 2
F["A23"] = np.arange(6, dtype=np.int32).reshape(3, 2) * 10  # vyr 2 x 3: same count, another shape
F["V3"] = np.array([1, -1, 2], dtype=np.int32)
# Sorting and counting: ties, NaNs, -0.0, extremes of the types.
F["SV"] = np.array([3.0, np.nan, -1.0, 3.0, 0.5, -0.0, 0.0, -np.inf, np.inf, np.nan, -1.0])
F["SF"] = rng.normal(0, 1, 300).astype(np.float32)
F["SF"][[3, 50, 51]] = np.nan
F["SL"] = rng.integers(-5, 5, 200).astype(np.int32)
F["SI"] = np.array([2**62, -2**62, 5, -(2**63) + 1, 2**63 - 1, 5], dtype=np.int64)
F["SB"] = rng.integers(0, 256, 1000).astype(np.uint8)
F["SS"] = np.array([300, -300, 7, -32768, 32767, 7], dtype=np.int16)
F["BIGV"] = rng.normal(0, 1, 70001)                       # past one 16-bit digit
F["H"] = rng.normal(5, 2, 500)
F["HI"] = rng.integers(0, 20, 300).astype(np.int32)
# Bits: flag words.
F["Q"] = rng.integers(0, 2**15, (3, 16)).astype(np.int16)
F["QB"] = rng.integers(0, 256, 16).astype(np.uint8)
F["QL"] = rng.integers(-2**31, 2**31, 16, dtype=np.int64).astype(np.int32)
F["QI"] = rng.integers(-2**62, 2**62, 8, dtype=np.int64)
F["SH"] = np.array([0, 1, 3, 7, 8, 15, 16, 31, 40], dtype=np.int32)

VYR_TYPES = {np.float64: "DOUBLE", np.float32: "FLOAT", np.int32: "LONG", np.int64: "INT64", np.uint8: "BYTE",
             np.int16: "SHORT"}
VYR_CONVERT = {"DOUBLE": "DOUBLE", "FLOAT": "FLOAT", "LONG": "LONG", "INT64": "INT64", "BYTE": "BYTE",
               "SHORT": "SHORT"}


def literal(a):
    t = VYR_TYPES[a.dtype.type]
    suffix = "LL" if t == "INT64" else ""
    vals = []
    for x in a.ravel():
        if t in ("DOUBLE", "FLOAT"):
            vals.append("NAN()" if math.isnan(x) else "INF()" if x == math.inf else "-INF()" if x == -math.inf
                        else repr(float(x)))
        else:
            vals.append(str(int(x)) + suffix)
    text = "%s([%s])" % (VYR_CONVERT[t], ", ".join(vals))
    if a.ndim > 1:
        text = "RESHAPE(%s, %s)" % (text, ", ".join(str(d) for d in reversed(a.shape)))
    return text


def ax(a, k):
    """numpy's axis for vyr's DIM=k of a."""
    return a.ndim - k


def pct(a, p, axis=None, nan=False):
    return (np.nanpercentile if nan else np.percentile)(a, p, axis=axis)


def nanstd(a, axis=None):
    with np.errstate(all="ignore"):
        import warnings
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            return np.nanstd(a, axis=axis, ddof=1)


def quiet(f):
    def g(d):
        import warnings
        with warnings.catch_warnings(), np.errstate(all="ignore"):
            warnings.simplefilter("ignore")
            return f(d)
    return g


# (vyr, numpy, vyr type of the result)
CASES = [
    # SUM and MEAN, whole and along each dimension.
    ("SUM(D3)", lambda d: np.sum(d["D3"]), "DOUBLE"),
    ("SUM(D3, DIM=1)", lambda d: np.sum(d["D3"], axis=2), "DOUBLE"),
    ("SUM(D3, DIM=2)", lambda d: np.sum(d["D3"], axis=1), "DOUBLE"),
    ("SUM(D3, DIM=3)", lambda d: np.sum(d["D3"], axis=0), "DOUBLE"),
    ("MEAN(D3, DIM=2)", lambda d: np.mean(d["D3"], axis=1), "DOUBLE"),
    ("MEAN(F3, DIM=3)", lambda d: np.mean(d["F3"].astype(np.float64), axis=0).astype(np.float32), "FLOAT"),
    ("MEAN(F3, DIM=1)", lambda d: np.mean(d["F3"].astype(np.float64), axis=2).astype(np.float32), "FLOAT"),
    ("MEAN(F3)", lambda d: np.mean(d["F3"].astype(np.float64)), "DOUBLE"),
    ("SUM(N3, DIM=3)", lambda d: np.sum(d["N3"], axis=0), "DOUBLE"),
    ("SUM(N3, DIM=2, /NAN)", quiet(lambda d: np.where(np.all(np.isnan(d["N3"]), axis=1), np.nan,
                                                     np.nansum(d["N3"], axis=1))), "DOUBLE"),
    ("MEAN(N3, DIM=1, /NAN)", quiet(lambda d: np.nanmean(d["N3"], axis=2)), "DOUBLE"),
    ("MEAN(N3, DIM=3, /NAN)", quiet(lambda d: np.nanmean(d["N3"], axis=0)), "DOUBLE"),
    ("MEAN(G3, DIM=3, /NAN)", quiet(lambda d: np.nanmean(d["G3"].astype(np.float64), axis=0).astype(np.float32)),
     "FLOAT"),
    ("SUM(L2, DIM=1)", lambda d: np.sum(d["L2"], axis=1).astype(np.float64), "DOUBLE"),
    ("MEAN(L2, DIM=2)", lambda d: np.mean(d["L2"], axis=0), "DOUBLE"),
    # Integers are summed without overflow.
    ("SUM(BIG)", lambda d: np.float64(np.sum(d["BIG"], dtype=np.int64)), "DOUBLE"),
    ("SUM(BIG, DIM=1)", lambda d: np.float64(np.sum(d["BIG"], dtype=np.int64)), "DOUBLE"),
    ("MEAN(B1, DIM=1)", lambda d: np.mean(d["B1"]), "DOUBLE"),
    ("SUM(S1, DIM=1)", lambda d: np.float64(np.sum(d["S1"], dtype=np.int64)), "DOUBLE"),
    ("SUM(ONE, DIM=1)", lambda d: np.sum(d["ONE"]), "DOUBLE"),
    ("SUM(RESHAPE(ONE, 1, 1), DIM=2)", lambda d: np.sum(d["ONE"].reshape(1, 1), axis=0), "DOUBLE"),
    # MIN and MAX: of the type; NaNs passed over (numpy's nanmin).
    ("MIN(D3, DIM=3)", lambda d: np.min(d["D3"], axis=0), "DOUBLE"),
    ("MAX(F3, DIM=1)", lambda d: np.max(d["F3"], axis=2), "FLOAT"),
    ("MAX(N3, DIM=2)", quiet(lambda d: np.nanmax(d["N3"], axis=1)), "DOUBLE"),
    ("MIN(N3, DIM=1)", quiet(lambda d: np.nanmin(d["N3"], axis=2)), "DOUBLE"),
    ("MIN(L2, DIM=2)", lambda d: np.min(d["L2"], axis=0), "LONG"),
    ("MAX(I64)", lambda d: np.max(d["I64"]), "INT64"),
    ("MIN(B1, DIM=1)", lambda d: np.min(d["B1"]), "BYTE"),
    # The index of the first smallest or largest (numpy's argmin, nanargmin).
    ("r = MIN(D3, i) ;; i", lambda d: np.argmin(d["D3"]).astype(np.int32), "LONG"),
    ("r = MAX(TIES, i) ;; i", lambda d: np.int32(np.argmax(d["TIES"])), "LONG"),
    ("r = MIN(TIES, i) ;; i", lambda d: np.int32(np.argmin(d["TIES"])), "LONG"),
    ("r = MIN(N3, i) ;; i", lambda d: np.int32(np.nanargmin(d["N3"])), "LONG"),
    ("r = MAX(L2, i) ;; i", lambda d: np.int32(np.argmax(d["L2"])), "LONG"),
    # Along a dimension, i holds storage indices into x.
    ("r = MIN(D3, i, DIM=2) ;; i",
     lambda d: np.ravel_multi_index(
         (np.arange(5)[:, None], np.argmin(d["D3"], axis=1), np.arange(6)[None, :]), (5, 4, 6)).astype(np.int32),
     "LONG"),
    ("r = MAX(D3, i, DIM=3) ;; i",
     lambda d: np.ravel_multi_index(
         (np.argmax(d["D3"], axis=0), np.arange(4)[:, None], np.arange(6)[None, :]), (5, 4, 6)).astype(np.int32),
     "LONG"),
    ("r = MAX(L2, i, DIM=1) ;; i",
     lambda d: (np.argmax(d["L2"], axis=1) + 8 * np.arange(3)).astype(np.int32), "LONG"),
    # MEDIAN.
    ("MEDIAN(D3)", lambda d: np.median(d["D3"]), "DOUBLE"),
    ("MEDIAN(V)", lambda d: np.median(d["V"]), "DOUBLE"),
    ("MEDIAN(TIES)", lambda d: np.median(d["TIES"]), "DOUBLE"),
    ("MEDIAN(D3, DIM=1)", lambda d: np.median(d["D3"], axis=2), "DOUBLE"),
    ("MEDIAN(D3, DIM=2)", lambda d: np.median(d["D3"], axis=1), "DOUBLE"),
    ("MEDIAN(D3, DIM=3)", lambda d: np.median(d["D3"], axis=0), "DOUBLE"),
    ("MEDIAN(F3, DIM=3)", lambda d: np.median(d["F3"], axis=0), "FLOAT"),
    ("MEDIAN(L2, DIM=1)", lambda d: np.median(d["L2"], axis=1), "DOUBLE"),
    ("MEDIAN(L2)", lambda d: np.median(d["L2"]), "DOUBLE"),
    ("MEDIAN(N3, DIM=3)", lambda d: np.median(d["N3"], axis=0), "DOUBLE"),
    ("MEDIAN(N3, DIM=3, /NAN)", quiet(lambda d: np.nanmedian(d["N3"], axis=0)), "DOUBLE"),
    ("MEDIAN(N3, DIM=1, /NAN)", quiet(lambda d: np.nanmedian(d["N3"], axis=2)), "DOUBLE"),
    ("MEDIAN(G3, DIM=2, /NAN)", quiet(lambda d: np.nanmedian(d["G3"], axis=1)), "FLOAT"),
    ("MEDIAN(ONE)", lambda d: np.median(d["ONE"]), "DOUBLE"),
    ("MEDIAN(I64)", lambda d: np.median(d["I64"]), "DOUBLE"),
    # STDDEV, n - 1 below.
    ("STDDEV(D3)", lambda d: np.std(d["D3"], ddof=1), "DOUBLE"),
    ("STDDEV(D3, DIM=1)", lambda d: np.std(d["D3"], axis=2, ddof=1), "DOUBLE"),
    ("STDDEV(D3, DIM=3)", lambda d: np.std(d["D3"], axis=0, ddof=1), "DOUBLE"),
    ("STDDEV(F3, DIM=2)", lambda d: np.std(d["F3"].astype(np.float64), axis=1, ddof=1).astype(np.float32), "FLOAT"),
    ("STDDEV(L2, DIM=2)", lambda d: np.std(d["L2"], axis=0, ddof=1), "DOUBLE"),
    ("STDDEV(N3, DIM=3)", quiet(lambda d: np.std(d["N3"], axis=0, ddof=1)), "DOUBLE"),
    ("STDDEV(N3, DIM=3, /NAN)", lambda d: nanstd(d["N3"], axis=0), "DOUBLE"),
    ("STDDEV(N3, DIM=1, /NAN)", lambda d: nanstd(d["N3"], axis=2), "DOUBLE"),
    ("STDDEV(ONE)", quiet(lambda d: np.std(d["ONE"], ddof=1)), "DOUBLE"),
    # PERCENTILE, linear between the nearest ranks.
    ("PERCENTILE(V, 0)", lambda d: pct(d["V"], 0), "DOUBLE"),
    ("PERCENTILE(V, 100)", lambda d: pct(d["V"], 100), "DOUBLE"),
    ("PERCENTILE(V, 37.5)", lambda d: pct(d["V"], 37.5), "DOUBLE"),
    ("PERCENTILE(V, [5, 25, 50, 75, 95])", lambda d: pct(d["V"], [5, 25, 50, 75, 95]), "DOUBLE"),
    ("PERCENTILE(TIES, 62.5)", lambda d: pct(d["TIES"], 62.5), "DOUBLE"),
    ("PERCENTILE(D3, 90, DIM=1)", lambda d: pct(d["D3"], 90, axis=2), "DOUBLE"),
    ("PERCENTILE(D3, 10, DIM=3)", lambda d: pct(d["D3"], 10, axis=0), "DOUBLE"),
    ("PERCENTILE(D3, [10, 90], DIM=2)", lambda d: pct(d["D3"], [10, 90], axis=1), "DOUBLE"),
    ("PERCENTILE(L2, 33, DIM=1)", lambda d: pct(d["L2"], 33, axis=1), "DOUBLE"),
    ("PERCENTILE(F3, 75, DIM=3)", lambda d: pct(d["F3"], 75, axis=0), "FLOAT"),
    ("PERCENTILE(N3, 50, DIM=3)", lambda d: pct(d["N3"], 50, axis=0), "DOUBLE"),
    ("PERCENTILE(N3, 80, DIM=3, /NAN)", quiet(lambda d: pct(d["N3"], 80, axis=0, nan=True)), "DOUBLE"),
    # numpy subtracts INT64 neighbours as integers and gives ...499 here; vyr
    # takes them as doubles first, as numpy does with DOUBLE, and gives the
    # true mean of 7 and 9007199254740993, rounded.
    ("PERCENTILE(I64, 50)", lambda d: pct(d["I64"].astype(np.float64), 50), "DOUBLE"),
    # Broadcasting: one operation (ops.cpp alone) and several (the one-pass
    # arithmetic), every type of operand.
    ("D3 - M2", lambda d: d["D3"] - d["M2"], "DOUBLE"),
    ("M2 - D3", lambda d: d["M2"] - d["D3"], "DOUBLE"),
    ("D3 - MEAN(D3, DIM=3)", lambda d: d["D3"] - np.mean(d["D3"], axis=0), "DOUBLE"),
    ("D3 * C1", lambda d: d["D3"] * d["C1"], "DOUBLE"),
    ("D3 / P3", lambda d: d["D3"] / d["P3"], "DOUBLE"),
    ("ROW * COL", lambda d: d["ROW"] * d["COL"], "DOUBLE"),
    ("COL - ROW", lambda d: d["COL"] - d["ROW"], "DOUBLE"),
    ("D3 > M2", lambda d: (d["D3"] > d["M2"]).astype(np.uint8), "BYTE"),
    ("F3 * 2.0F - M2F + 1", lambda d: d["F3"] * np.float32(2) - d["M2F"] + np.float32(1), "FLOAT"),
    ("(D3 - M2) * (D3 > M2)", lambda d: (d["D3"] - d["M2"]) * (d["D3"] > d["M2"]), "DOUBLE"),
    ("-(D3 - M2) * 2 + C1", lambda d: -(d["D3"] - d["M2"]) * 2 + d["C1"], "DOUBLE"),
    ("(ROW * COL) * 2 - D3", lambda d: (d["ROW"] * d["COL"]) * 2 - d["D3"], "DOUBLE"),
    ("D3 * ROW + COL * C1", lambda d: d["D3"] * d["ROW"] + d["COL"] * d["C1"], "DOUBLE"),
    ("F3 - M2", lambda d: d["F3"].astype(np.float64) - d["M2"], "DOUBLE"),
    ("F3 - MEAN(F3, DIM=3)", lambda d: d["F3"] - np.mean(d["F3"].astype(np.float64), axis=0).astype(np.float32),
     "FLOAT"),
    ("L2 + RESHAPE(ROW[0:2, 0], 1, 3)", lambda d: d["L2"] + d["ROW"][0, 0:3][:, None], "DOUBLE"),
    ("L2 / LR", lambda d: np.trunc(d["L2"] / d["LR"]).astype(np.int32), "LONG"),
    ("L2 MOD LR", lambda d: np.fmod(d["L2"], d["LR"]).astype(np.int32), "LONG"),
    ("L2 * 3 / LR - 1", lambda d: (np.trunc(d["L2"] * 3 / d["LR"]) - 1).astype(np.int32), "LONG"),
    ("B3 + BR", lambda d: d["B3"] + d["BR"], "BYTE"),
    ("B3 * BR + 1B", lambda d: d["B3"] * d["BR"] + np.uint8(1), "BYTE"),
    ("BIG * [2, 2, 2, 2]", lambda d: d["BIG"] * np.int32(2), "LONG"),
    ("RESHAPE(BIG, 4, 1) + RESHAPE(BIG[0:2], 1, 3)", lambda d: d["BIG"][None, :] + d["BIG"][0:3, None], "LONG"),
    ("ATAN(D3, M2)", lambda d: np.arctan2(d["D3"], d["M2"]), "DOUBLE"),
    # One count, other shapes: one for one, the left operand's shape, as
    # before broadcasting (numpy would broadcast 4 x 1 and 1 x 4 to 4 x 4);
    # also below a broadcast.
    ("RESHAPE(BIG, 4, 1) + RESHAPE(BIG, 1, 4)", lambda d: (d["BIG"] + d["BIG"]).reshape(1, 4), "LONG"),
    ("A32 + A23", lambda d: (d["A32"].ravel() + d["A23"].ravel()).reshape(2, 3), "LONG"),
    ("A23 * 2 + A32", lambda d: (d["A23"].ravel() * 2 + d["A32"].ravel()).reshape(3, 2), "LONG"),
    ("(A32 + A23) * V3", lambda d: (d["A32"].ravel() + d["A23"].ravel()).reshape(2, 3) * d["V3"], "LONG"),
    ("(A32 - V3) + A23", lambda d: ((d["A32"] - d["V3"]).ravel() + d["A23"].ravel()).reshape(2, 3), "LONG"),

    # Joining and reshaping.
    ("[V3, A32[0:1, 0], 7]", lambda d: np.concatenate([d["V3"], d["A32"][0, 0:2], [7]]).astype(np.int32), "LONG"),
    ("[ONE, V3, 2.5F]", lambda d: np.concatenate([d["ONE"], d["V3"], [2.5]]), "DOUBLE"),
    ("CONCAT(D3, M2, DIM=3)", lambda d: np.concatenate([d["D3"], d["M2"][None]], axis=0), "DOUBLE"),
    ("CONCAT(D3, D3[:, 0:1, :], DIM=2)", lambda d: np.concatenate([d["D3"], d["D3"][:, 0:2, :]], axis=1), "DOUBLE"),
    ("CONCAT(D3, RESHAPE(RAMP(20), 1, 4, 5), DIM=1)",
     lambda d: np.concatenate([d["D3"], np.arange(20.0).reshape(5, 4, 1)], axis=2), "DOUBLE"),
    ("CONCAT(M2, M2F)", lambda d: np.concatenate([d["M2"], d["M2F"].astype(np.float64)], axis=0), "DOUBLE"),
    ("CONCAT(V3, SL[0:3], BIG)", lambda d: np.concatenate([d["V3"], d["SL"][0:4], d["BIG"]]), "LONG"),
    ("CONCAT(A32, A32, DIM=3)", lambda d: np.stack([d["A32"], d["A32"]]), "LONG"),
    ("TRANSPOSE(D3)", lambda d: np.transpose(d["D3"]), "DOUBLE"),
    ("TRANSPOSE(M2F)", lambda d: np.transpose(d["M2F"]), "FLOAT"),
    ("TRANSPOSE(D3, [2, 3, 1])", lambda d: np.transpose(d["D3"], (2, 0, 1)), "DOUBLE"),
    ("TRANSPOSE(D3, [1, 3, 2])", lambda d: np.transpose(d["D3"], (1, 0, 2)), "DOUBLE"),
    ("TRANSPOSE(V3)", lambda d: d["V3"], "LONG"),
    ("REVERSE(V)", lambda d: np.flip(d["V"]), "DOUBLE"),
    ("REVERSE(D3, DIM=1)", lambda d: np.flip(d["D3"], axis=2), "DOUBLE"),
    ("REVERSE(D3, DIM=2)", lambda d: np.flip(d["D3"], axis=1), "DOUBLE"),
    ("REVERSE(D3, DIM=3)", lambda d: np.flip(d["D3"], axis=0), "DOUBLE"),
    ("REFORM(P3)", lambda d: d["P3"].reshape(5, 4), "DOUBLE"),
    ("REFORM(D3, 24, 5)", lambda d: d["D3"].reshape(5, 24), "DOUBLE"),
    ("REPLICATE(M2, 3)", lambda d: np.broadcast_to(d["M2"], (3, 4, 6)), "DOUBLE"),
    ("REPLICATE(V3, 2, 2)", lambda d: np.broadcast_to(d["V3"], (2, 2, 3)), "LONG"),
    # Sorting: the indices of a stable sort, NaNs last; the distinct values.
    ("SORT(SV)", lambda d: np.argsort(d["SV"], kind="stable").astype(np.int32), "LONG"),
    ("SORT(SF)", lambda d: np.argsort(d["SF"], kind="stable").astype(np.int32), "LONG"),
    ("SORT(SL)", lambda d: np.argsort(d["SL"], kind="stable").astype(np.int32), "LONG"),
    ("SORT(SI)", lambda d: np.argsort(d["SI"], kind="stable").astype(np.int32), "LONG"),
    ("SORT(SB)", lambda d: np.argsort(d["SB"], kind="stable").astype(np.int32), "LONG"),
    ("SORT(SS)", lambda d: np.argsort(d["SS"], kind="stable").astype(np.int32), "LONG"),
    ("SORT(D3)", lambda d: np.argsort(d["D3"].ravel(), kind="stable").astype(np.int32), "LONG"),
    ("SORT(BIGV)", lambda d: np.argsort(d["BIGV"], kind="stable").astype(np.int32), "LONG"),
    ("SORT(ONE)", lambda d: np.array([0], dtype=np.int32), "LONG"),
    ("SV[SORT(SV)]", lambda d: np.sort(d["SV"], kind="stable"), "DOUBLE"),
    ("UNIQ(SV)", lambda d: np.unique(d["SV"]), "DOUBLE"),
    ("UNIQ(SL)", lambda d: np.unique(d["SL"]), "LONG"),
    ("UNIQ(SI)", lambda d: np.unique(d["SI"]), "INT64"),
    ("UNIQ(SB)", lambda d: np.unique(d["SB"]), "BYTE"),
    ("UNIQ(SF)", lambda d: np.unique(d["SF"]), "FLOAT"),
    ("UNIQ(ONE)", lambda d: d["ONE"], "DOUBLE"),
    # HISTOGRAM: numpy's histogram with range=(MIN, MAX).
    ("HISTOGRAM(H)", lambda d: np.histogram(d["H"])[0].astype(np.int32), "LONG"),
    ("HISTOGRAM(H, NBINS=7)", lambda d: np.histogram(d["H"], bins=7)[0].astype(np.int32), "LONG"),
    ("HISTOGRAM(H, MIN=2, MAX=8, NBINS=12)", lambda d: np.histogram(d["H"], 12, range=(2, 8))[0].astype(np.int32),
     "LONG"),
    ("HISTOGRAM(HI, MIN=0, MAX=20, BINSIZE=2)", lambda d: np.histogram(d["HI"], 10, range=(0, 20))[0].astype(np.int32),
     "LONG"),
    ("HISTOGRAM(HI, MIN=0, MAX=19, NBINS=19)", lambda d: np.histogram(d["HI"], 19, range=(0, 19))[0].astype(np.int32),
     "LONG"),
    ("HISTOGRAM(SV, MIN=-1, MAX=3, NBINS=4)", lambda d: np.histogram(d["SV"][np.isfinite(d["SV"])], 4,
                                                                    range=(-1, 3))[0].astype(np.int32), "LONG"),
    ("HISTOGRAM(ONE)", lambda d: np.histogram(d["ONE"])[0].astype(np.int32), "LONG"),
    ("HISTOGRAM(H, MIN=100, MAX=200, NBINS=3)", lambda d: np.zeros(3, dtype=np.int32), "LONG"),
    # Bits, element by element and broadcast.
    ("BITAND(Q, 6S)", lambda d: d["Q"] & np.int16(6), "SHORT"),
    ("BITAND(Q, QB)", lambda d: d["Q"] & d["QB"].astype(np.int16), "SHORT"),
    ("BITOR(QL, 255)", lambda d: d["QL"] | np.int32(255), "LONG"),
    ("BITXOR(QL, REVERSE(QL))", lambda d: d["QL"] ^ d["QL"][::-1], "LONG"),
    ("BITXOR(QI, 2LL ^ 62)", lambda d: d["QI"] ^ np.int64(2**62), "INT64"),
    ("BITNOT(QB)", lambda d: ~d["QB"], "BYTE"),
    ("BITNOT(QL)", lambda d: ~d["QL"], "LONG"),
    ("BITNOT(QI)", lambda d: ~d["QI"], "INT64"),
    ("SHIFT(QL, 3)", lambda d: d["QL"] << np.int32(3), "LONG"),
    ("SHIFT(QL, -3)", lambda d: (d["QL"].view(np.uint32) >> np.uint32(3)).view(np.int32), "LONG"),
    ("SHIFT(QB, -3)", lambda d: d["QB"] >> np.uint8(3), "BYTE"),
    ("SHIFT(QB, 3)", lambda d: d["QB"] << np.uint8(3), "BYTE"),
    # Shifting by the width or more gives 0 (numpy's C shift would not).
    ("SHIFT(1, SH)", lambda d: np.where(d["SH"] < 32, (np.int64(1) << d["SH"].astype(np.int64)) & 0xFFFFFFFF, 0)
     .astype(np.uint32).view(np.int32), "LONG"),
    ("SHIFT(QI, -60)", lambda d: (d["QI"].view(np.uint64) >> np.uint64(60)).view(np.int64), "INT64"),
    ("BITAND(SHIFT(Q, -RESHAPE(RAMP(3S), 1, 3)), 1S)",
     lambda d: (d["Q"].view(np.uint16) >> np.arange(3, dtype=np.uint16)[:, None]).astype(np.int16) & np.int16(1),
     "SHORT"),
]


def vyr_program(cases):
    lines = ["%s = %s" % (name, literal(a)) for name, a in F.items()]
    for k, (code, _, _) in enumerate(cases):
        parts = code.split(" ;; ")
        lines.extend(parts[:-1])
        lines.append("r = " + parts[-1])
        lines.append("PRINT, 'case', %d, TYPENAME(r), ':', DIMS(r), ':', RESHAPE(r, LEN(r))" % k)
    return "\n".join(lines) + "\n"


def parse(value):
    return float(value) if value not in ("nan", "inf", "-inf") else float(value)


def compare(code, want, vtype, got_type, dims, values):
    want = np.asarray(want)
    want_dims = [int(x) for x in reversed(want.shape)] or [0]
    if got_type != vtype:
        return "type %s, expected %s" % (got_type, vtype)
    if dims != want_dims:
        return "dimensions %s, expected %s" % (dims, want_dims)
    flat = want.ravel()
    if len(flat) != len(values):
        return "%d values, expected %d" % (len(values), len(flat))
    # Sums in another order, and libm against numpy's own arc tangent.
    summed = any(w in code for w in ("SUM", "MEAN", "STDDEV", "ATAN"))
    tol = 2e-6 if vtype == "FLOAT" else 1e-12 if summed else 0.0
    for k, (g, w) in enumerate(zip(values, flat)):
        w = float(w)
        if math.isnan(w) or math.isnan(g):
            if not (math.isnan(w) and math.isnan(g)):
                return "element %d is %r, expected %r" % (k, g, w)
            continue
        if abs(g - w) > tol * max(1.0, abs(w)):
            return "element %d is %r, expected %r" % (k, g, w)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vyr", required=True)
    ap.add_argument("-k", default="")
    args = ap.parse_args()
    cases = [c for c in CASES if args.k in c[0]]
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "oracle.vyr")
        with open(path, "w") as f:
            f.write(vyr_program(cases))
        run = subprocess.run([args.vyr, path], capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout[-2000:], run.stderr, file=sys.stderr)
        sys.exit("vyr failed")
    results = {}
    for line in run.stdout.splitlines():
        head, dims, vals = line.split(" : ")
        _, k, typ = head.split()
        results[int(k)] = (typ, [int(x) for x in dims.split()], [parse(v) for v in vals.split()])
    failures = 0
    for k, (code, fn, vtype) in enumerate(cases):
        want = fn(F)
        problem = compare(code, want, vtype, *results[k]) if k in results else "no output"
        if problem:
            failures += 1
            print("FAIL %s: %s" % (code, problem))
    print("%d cases, %d failed" % (len(cases), failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
