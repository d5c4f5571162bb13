"""Reads packed.nc, written by encode.vyr with /ENCODE, with Python netCDF4:
the packed shorts of temp are the values of orig packed with rounding half
away from zero, and Python's own decoding gives them back within half a
packing step (and one float rounding); the other variables as Python decodes
them, NaN where it masks.

    python3 check_encoded.py
"""
import netCDF4
import numpy as np

d = netCDF4.Dataset("packed.nc")
x = d["orig"][:].data.astype(np.float64)
t = d["temp"]
decoded = t[:]
t.set_auto_maskandscale(False)
raw = t[:].astype(np.float64)
p = (x - np.float64(t.add_offset)) / np.float64(t.scale_factor)
want = np.sign(p) * np.floor(np.abs(p) + 0.5)
missing = np.isnan(x)
want[missing] = t._FillValue
err = np.abs(decoded.astype(np.float64) - x)[~missing]
step = np.float64(t.scale_factor)
print("temp packed as rounded:", bool((raw == want).all()),
      "within half a step:", bool((err <= step / 2 + np.spacing(np.float32(np.nanmax(x)))).all()),
      "masked:", list(np.flatnonzero(np.ma.getmaskarray(decoded))))
for name in ("half", "ranged", "flagged", "counts", "plain"):
    print(name, list(np.ma.filled(d[name][:].astype(np.float64), np.nan)))
