#!/usr/bin/env python3
"""Writes a tiny classic-family netCDF file by hand, with what no writer
would put in a header: one dimension, one BYTE variable over it whose data
lie past the end of the file, and optionally one global BYTE attribute.

    make_header.py OUT.nc [--cdf5] [--length N] [--dim-name N] [--var-name N]
                          [--att-name N] [--att-length N] [--var-att-name N]
                          [--nul-at K]

--length is the dimension's length; the --*-name options make that name N
bytes long (the library accepts a name of any length when it reads a
header); --att-length declares an attribute of N bytes of which only a few
are in the file; --var-att-name gives the variable an attribute with a
name N bytes long. --nul-at puts a null byte at byte K of every name longer
than K (the header still declares the whole length).
"""
import argparse
import struct


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--cdf5", action="store_true")
    ap.add_argument("--length", type=int, default=4)
    ap.add_argument("--dim-name", type=int, default=1)
    ap.add_argument("--var-name", type=int, default=1)
    ap.add_argument("--att-name", type=int, default=0)
    ap.add_argument("--att-length", type=int, default=0)
    ap.add_argument("--var-att-name", type=int, default=0)
    ap.add_argument("--nul-at", type=int, default=-1)
    a = ap.parse_args()
    size = ">q" if a.cdf5 else ">i"  # counts and lengths: 8 bytes in CDF-5
    begin = ">q" if a.cdf5 else ">i"

    def name(text):
        b = text.encode()
        if 0 <= a.nul_at < len(b):
            b = b[:a.nul_at] + b"\0" + b[a.nul_at + 1:]
        return struct.pack(size, len(b)) + b + b"\0" * (-len(b) % 4)

    def tag(t, n):
        return struct.pack(">i", t) + struct.pack(size, n)

    NC_DIMENSION, NC_VARIABLE, NC_ATTRIBUTE, NC_BYTE = 10, 11, 12, 1
    out = (b"CDF\x05" if a.cdf5 else b"CDF\x01") + struct.pack(size, 0)
    out += tag(NC_DIMENSION, 1) + name("x" * a.dim_name) + struct.pack(size, a.length)
    if a.att_name or a.att_length:
        declared = a.att_length or 4
        out += tag(NC_ATTRIBUTE, 1) + name("a" * (a.att_name or 1))
        out += struct.pack(">i", NC_BYTE) + struct.pack(size, declared) + b"\1\2\3\4"
    else:
        out += tag(0, 0)
    out += tag(NC_VARIABLE, 1) + name("v" * a.var_name) + struct.pack(size, 1) + struct.pack(size, 0)
    if a.var_att_name:
        out += tag(NC_ATTRIBUTE, 1) + name("b" * a.var_att_name)
        out += struct.pack(">i", NC_BYTE) + struct.pack(size, 4) + b"\1\2\3\4"
    else:
        out += tag(0, 0)
    vsize = min(a.length, 2**62) if a.cdf5 else min(a.length, 2**31 - 4)
    out += struct.pack(">i", NC_BYTE) + struct.pack(size, vsize)
    out += struct.pack(begin, len(out) + struct.calcsize(begin))
    with open(a.out, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
