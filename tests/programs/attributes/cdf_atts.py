"""Prints every attribute of a classic-format netCDF file (CDF-1 or CDF-2) as
its header stores it, read without the netCDF library: owner:name, type,
element count and values, text as the exact bytes (nulls included), which
ncdump and netCDF4 both hide.

    python3 cdf_atts.py t.nc
"""
import struct
import sys

TYPES = {1: ("BYTE", "b", 1), 2: ("CHAR", "c", 1), 3: ("SHORT", "h", 2),
         4: ("LONG", "i", 4), 5: ("FLOAT", "f", 4), 6: ("DOUBLE", "d", 8)}


class Header:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def int(self):
        (v,) = struct.unpack_from(">i", self.data, self.pos)
        self.pos += 4
        return v

    def bytes(self, n):
        b = self.data[self.pos:self.pos + n]
        self.pos += (n + 3) // 4 * 4
        return b

    def name(self):
        return self.bytes(self.int()).decode("utf-8")

    def list(self):
        self.int()  # tag, or 0 for an absent list
        return self.int()

    def attributes(self, owner):
        for _ in range(self.list()):
            name, code, n = self.name(), self.int(), self.int()
            tname, fmt, size = TYPES[code]
            raw = self.bytes(n * size)
            if code == 2:
                shown = repr(raw)
            else:
                shown = " ".join(repr(v) for v in struct.unpack(f">{n}{fmt}", raw))
            print(f"{owner}:{name} {tname} {n} {shown}".rstrip())


with open(sys.argv[1], "rb") as f:
    h = Header(f.read())
magic = h.bytes(4)
if magic[:3] != b"CDF" or magic[3] not in (1, 2):
    sys.exit(f"not a CDF-1 or CDF-2 file: {magic!r}")
h.int()  # number of records
for _ in range(h.list()):
    h.name(), h.int()
h.attributes("")
for _ in range(h.list()):
    vname = h.name()
    for _ in range(h.int()):
        h.int()
    h.attributes(vname)
    h.int(), h.int()  # type, size
    h.pos += 4 if magic[3] == 1 else 8  # begin
