#!/usr/bin/env python3
"""Reads the pictures that the plotting tests make and prints what they
show, for the tests' after-expect lines. No imaging library: PNG is read
with zlib, SVG with the XML parser, PDF through poppler's pdftoppm and
pdftotext.

    pixels.py size FILE.png                 width and height
    pixels.py frame FILE.png                the frame of the axes: left top right bottom
    pixels.py at FILE.png FX FY ...         the colour at each place of the frame,
                                            FX and FY from 0 to 1 (FY from the bottom)
    pixels.py near FILE.png RRGGBB FX FY    whether a pixel within 2 of the place has
                                            about that colour
    pixels.py same FILE.png OTHER.png       "same" when the two show the same picture (a
                                            few pixels of smoothing aside)
    pixels.py svg FILE.svg                  the root element and the picture's size
    pixels.py pdf FILE.pdf                  the page count, and the first page rendered
    pixels.py words FILE.pdf                the words of the page, sorted and unique
"""
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an 8-bit RGB(A) PNG expected"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def dark(p):
    """Ink: the black of axes, drawn smoothed over two rows it may be a mid
    grey; a colour of a map is no grey."""
    return max(p) < 150 and max(p) - min(p) < 30


def frame(rows):
    """The frame of the axes: the longest dark horizontal runs are its top and
    bottom edges (a colour bar's box is far narrower)."""
    best = []
    for y, row in enumerate(rows):
        x = 0
        while x < len(row):
            if dark(row[x]):
                start = x
                while x < len(row) and dark(row[x]):
                    x += 1
                best.append((x - start, y, start, x - 1))
            else:
                x += 1
    longest = max(b[0] for b in best)
    edges = [b for b in best if b[0] >= longest - 2]
    top, bottom = min(e[1] for e in edges), max(e[1] for e in edges)
    left, right = edges[0][2], edges[0][3]
    return left, top, right, bottom


def place(rows, fx, fy):
    left, top, right, bottom = frame(rows)
    x = round(left + (right - left) * fx)
    y = round(bottom - (bottom - top) * fy)
    return x, y


def hexc(p):
    return "%02x%02x%02x" % p


def main():
    what, path = sys.argv[1], sys.argv[2]
    args = sys.argv[3:]
    if what == "svg":
        root = ET.parse(path).getroot()
        print(root.tag.split("}")[-1], root.get("width"), root.get("height"))
        return
    if what == "pdf":
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
        pages = [l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")]
        with tempfile.TemporaryDirectory() as d:
            subprocess.run(["pdftoppm", "-png", "-r", "72", "-singlefile", path, d + "/page"], check=True)
            w, h, rows = read_png(d + "/page.png")
            colours = {p for row in rows for p in row}
        print("pages", pages[0], "rendered", w, "x", h, "colours", "many" if len(colours) > 16 else len(colours))
        return
    if what == "words":
        text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, check=True).stdout
        print(" ".join(sorted(set(text.split()))))
        return
    w, h, rows = read_png(path)
    if what == "same":
        w2, h2, rows2 = read_png(args[0])
        if (w, h) != (w2, h2):
            print(f"different: {w} x {h} and {w2} x {h2}")
            return
        differ = sum(1 for a, b in zip(rows, rows2) for p, q in zip(a, b)
                     if max(abs(i - j) for i, j in zip(p, q)) > 8)
        print("same" if differ <= w * h // 200 else f"different: {differ} of {w * h} pixels")
        return
    if what == "size":
        print(w, h)
    elif what == "frame":
        print(*frame(rows))
    elif what == "at":
        out = []
        for i in range(0, len(args), 2):
            x, y = place(rows, float(args[i]), float(args[i + 1]))
            out.append(hexc(rows[y][x]))
        print(*out)
    elif what == "near":
        want = tuple(int(args[0][i:i + 2], 16) for i in (0, 2, 4))
        x, y = place(rows, float(args[1]), float(args[2]))
        def like(p):
            if max(abs(a - b) for a, b in zip(p, want)) <= 40:
                return True
            # A thin line smoothed over two pixels: at least half of its
            # colour over the white background.
            parts = [(255 - a) / (255 - b) for a, b in zip(p, want) if 255 - b > 30]
            return bool(parts) and min(parts) >= 0.45 and max(parts) <= 1.2
        found = any(like(rows[yy][xx]) for yy in range(y - 2, y + 3) for xx in range(x - 2, x + 3))
        print("yes" if found else "no")


if __name__ == "__main__":
    main()
