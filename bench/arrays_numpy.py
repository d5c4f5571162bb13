"""The numpy side of bench/arrays.vyr: the same work on a float32 array.

    /usr/bin/python3 bench/arrays_numpy.py arith|sum|mean|sqrt|where N REPS
"""
import sys
import time

import numpy as np

what, n, reps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
a = np.arange(n, dtype=np.float32)
best = 1e30
for _ in range(reps):
    t0 = time.perf_counter()
    if what == "arith":
        a = a * np.float32(2) + np.float32(1)
    elif what == "sum":
        s = a.sum(dtype=np.float64)
    elif what == "mean":
        s = np.nanmean(a, dtype=np.float64)
    elif what == "sqrt":
        b = np.sqrt(a)
    elif what == "where":
        b = a[np.nonzero(a > np.float32(1000))[0]]
    best = min(best, time.perf_counter() - t0)
    b = None
print(best)
