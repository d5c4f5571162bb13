#!/usr/bin/env python3
"""Writes a tiny 64-bit-data (CDF-5) file by hand, with sizes that no
writer would give: one dimension of a length chosen here and one BYTE
variable over it, whose data lie past the end of the file.

    make_cdf5.py OUT.nc LENGTH [NAME_LENGTH]

NAME_LENGTH makes the dimension's name that long (the library accepts a
name of any length when it reads a header).
"""
import struct
import sys


def name(text):
    b = text.encode()
    return struct.pack(">q", len(b)) + b + b"\0" * (-len(b) % 4)


def main():
    out, length = sys.argv[1], int(sys.argv[2])
    dim_name = "x" * int(sys.argv[3]) if len(sys.argv) > 3 else "x"
    NC_DIMENSION, NC_VARIABLE, NC_BYTE = 10, 11, 1
    header = b"CDF\x05" + struct.pack(">q", 0)
    header += struct.pack(">iq", NC_DIMENSION, 1) + name(dim_name) + struct.pack(">q", length)
    header += struct.pack(">iq", 0, 0)  # no global attributes
    body = struct.pack(">iq", NC_VARIABLE, 1) + name("v") + struct.pack(">qq", 1, 0)
    body += struct.pack(">iq", 0, 0)  # no attributes
    begin_at = len(header) + len(body) + 4 + 8
    body += struct.pack(">i", NC_BYTE) + struct.pack(">q", min(length, 2**62)) + struct.pack(">q", begin_at + 8)
    with open(out, "wb") as f:
        f.write(header + body)


if __name__ == "__main__":
    main()
