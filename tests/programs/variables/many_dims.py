"""Writes a classic-format (CDF-1) file whose one variable has more dimensions
than the library lets anyone define (NC_MAX_VAR_DIMS, 1024), though it opens
such a file without complaint. The header is written by hand for that reason.

    python3 many_dims.py many.nc     # dimensions x = 1, y = 1; float v(y, x, x, ...)

In the file's order the first dimension of v is y (id 1) and the other 1099
are x (id 0).
"""
import struct
import sys

NC_DIMENSION, NC_VARIABLE, NC_FLOAT = 10, 11, 5
RANK = 1100


def name(text):
    b = text.encode()
    return struct.pack(">i", len(b)) + b + b"\0" * (-len(b) % 4)


def header(begin):
    dimids = [1] + [0] * (RANK - 1)
    h = b"CDF\x01" + struct.pack(">i", 0)                            # no records
    h += struct.pack(">ii", NC_DIMENSION, 2)
    h += name("x") + struct.pack(">i", 1) + name("y") + struct.pack(">i", 1)
    h += struct.pack(">ii", 0, 0)                                    # no global attributes
    h += struct.pack(">ii", NC_VARIABLE, 1)
    h += name("v") + struct.pack(">i", RANK) + struct.pack(f">{RANK}i", *dimids)
    h += struct.pack(">ii", 0, 0)                                    # no attributes
    h += struct.pack(">iii", NC_FLOAT, 4, begin)                     # type, size, offset
    return h


size = len(header(0))
with open(sys.argv[1], "wb") as f:
    f.write(header(size) + struct.pack(">f", 1.5))
