"""The numpy side of bench/analysis.vyr: the same work on the same float32
cube, of numpy shape (NT, NY, NX), so that vyr's DIM=3 is axis 0 and DIM=1
axis 2. With `peak` it prints the peak resident memory in MiB of one run,
counted from after the making of x, as the vyr side does.

    /usr/bin/python3 bench/analysis_numpy.py mean3|mean1|anomaly|median3|sort NX NY NT REPS [peak]
"""
import sys
import time

import numpy as np

what = sys.argv[1]
nx, ny, nt, reps = (int(v) for v in sys.argv[2:6])
n = nx * ny * nt
with np.errstate(over="ignore"):
    i = np.arange(n, dtype=np.int32) * np.int32(1103515245) + np.int32(12345)
x = (i.astype(np.float32) / np.float32(2.0**31)).reshape(nt, ny, nx)
del i
peak = len(sys.argv) > 6
if peak:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
best = 1e30
for _ in range(reps):
    t0 = time.perf_counter()
    if what == "mean3":
        b = x.mean(axis=0)
    elif what == "mean1":
        b = x.mean(axis=2)
    elif what == "anomaly":
        b = x - x.mean(axis=0)
    elif what == "median3":
        b = np.median(x, axis=0)
    elif what == "sort":
        b = np.argsort(x.ravel(), kind="stable")
    best = min(best, time.perf_counter() - t0)
    if peak:
        break
    b = None
if peak:
    hwm = [line for line in open("/proc/self/status") if line.startswith("VmHWM:")][0]
    print(int(hwm.split()[1]) // 1024)
else:
    print(best)
