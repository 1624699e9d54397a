#!/usr/bin/env python3
"""Bricklore's icon: one picture, drawn at every size the desktop asks for.

    tools/art/icon.py --out DIR [--name ID]

writes DIR/hicolor/NxN/apps/ID.png for N in 16, 32, 48, 64, 128, 256 and
512.  The picture (a brick house with a vault door) is described once, in
shapes on a unit square, and each size is rasterised from it afresh with
supersampling, so small sizes stay sharp instead of being shrunk from a big
one.  The game's window icon (graphics/windowIcon.tga, written by
generate.py) is the same picture at 64 px.  Plain Python 3, deterministic.
"""

import argparse
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from palette import BRICK, BRICK_DARK, BRICK_TOP, MORTAR, OUT  # noqa: E402
from pixels import Canvas  # noqa: E402

ICON_ID = "org.bricklore.Bricklore"
SIZES = (16, 32, 48, 64, 128, 256, 512)
WINDOW_ICON_SIZE = 64

SLATE = (74, 70, 98, 255)
SLATE_TOP = (116, 110, 146, 255)
GOLD = (240, 204, 84, 255)
GOLD_DARK = (184, 142, 44, 255)
GOLD_LIGHT = (252, 234, 160, 255)


def rect(x0, y0, x1, y1):
    return ("poly", ((x0, y0), (x1, y0), (x1, y1), (x0, y1)))


def poly(*points):
    return ("poly", points)


def circle(cx, cy, r):
    return ("circle", (cx, cy, r))


def _bricks():
    """Mortar joints of the wall: three courses, joints staggered."""
    out = []
    rows = (0.44, 0.575, 0.71, 0.845, 0.95)
    for i in range(1, len(rows) - 1):
        out.append((rect(0.12, rows[i] - 0.012, 0.88, rows[i] + 0.012), MORTAR))
    for i in range(len(rows) - 1):
        xs = (0.31, 0.69) if i % 2 == 0 else (0.5,)
        for x in xs:
            out.append((rect(x - 0.012, rows[i], x + 0.012, rows[i + 1]), MORTAR))
        # light catches the top of each course
        out.append((rect(0.12, rows[i] + 0.012, 0.88, rows[i] + 0.04), BRICK_TOP))
    return out


# Painter's order: later shapes cover earlier ones.
PICTURE = (
    [
        (rect(0.645, 0.085, 0.835, 0.40), OUT),         # chimney
        (rect(0.68, 0.12, 0.80, 0.40), BRICK_DARK),
        (rect(0.09, 0.415, 0.91, 0.98), OUT),           # wall
        (rect(0.12, 0.44, 0.88, 0.95), BRICK),
    ]
    + _bricks()
    + [
        (rect(0.12, 0.91, 0.88, 0.95), BRICK_DARK),     # wall foot in shade
        (poly((0.5, 0.02), (1.0, 0.50), (0.0, 0.50)), OUT),   # roof
        (poly((0.5, 0.075), (0.935, 0.465), (0.065, 0.465)), SLATE),
        (poly((0.5, 0.075), (0.5, 0.15), (0.15, 0.465), (0.065, 0.465)), SLATE_TOP),
        (circle(0.5, 0.70, 0.215), OUT),                # vault door
        (circle(0.5, 0.70, 0.185), GOLD_DARK),
        (circle(0.5, 0.70, 0.15), GOLD),
        (poly((0.40, 0.61), (0.44, 0.58), (0.47, 0.61), (0.43, 0.64)), GOLD_LIGHT),
        (circle(0.5, 0.665, 0.05), OUT),                # keyhole
        (poly((0.475, 0.67), (0.525, 0.67), (0.55, 0.80), (0.45, 0.80)), OUT),
    ]
)


def _span(shape, y):
    """The x interval a shape covers on the horizontal line y, or None."""
    kind, p = shape
    if kind == "circle":
        cx, cy, r = p
        d = r * r - (y - cy) ** 2
        if d < 0:
            return None
        h = math.sqrt(d)
        return cx - h, cx + h
    xs = []
    n = len(p)
    for i in range(n):
        (x0, y0), (x1, y1) = p[i], p[(i + 1) % n]
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    if len(xs) < 2:
        return None
    return min(xs), max(xs)


def render(size, picture=PICTURE):
    """The picture as a size x size Canvas (straight alpha)."""
    s = max(2, (512 + size - 1) // size)      # samples per pixel edge
    n = size * s
    sums = [[0, 0, 0, 0] for _ in range(size * size)]
    for j in range(n):
        y = (j + 0.5) / n
        row = [None] * n
        for shape, colour in picture:
            span = _span(shape, y)
            if span is None:
                continue
            i0 = max(0, math.ceil(span[0] * n - 0.5))
            i1 = min(n - 1, math.floor(span[1] * n - 0.5))
            if i1 >= i0:
                row[i0:i1 + 1] = [colour] * (i1 - i0 + 1)
        base = (j // s) * size
        for i, c in enumerate(row):
            if c is not None:
                acc = sums[base + i // s]
                acc[0] += c[0]
                acc[1] += c[1]
                acc[2] += c[2]
                acc[3] += 1
    canvas = Canvas(size, size)
    total = s * s
    for k, (r, g, b, hits) in enumerate(sums):
        if hits:
            canvas.px[k] = ((r + hits // 2) // hits, (g + hits // 2) // hits,
                            (b + hits // 2) // hits, (255 * hits + total // 2) // total)
    return canvas


def window_icon():
    return render(WINDOW_ICON_SIZE)


def png_bytes(canvas):
    """An 8-bit RGBA PNG, no metadata, so the bytes depend on the pixels only."""
    raw = bytearray()
    for y in range(canvas.h):
        raw.append(0)
        for x in range(canvas.w):
            raw += bytes(canvas.get(x, y))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    head = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write_icons(out, name=ICON_ID):
    written = []
    for size in SIZES:
        folder = os.path.join(out, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        data = png_bytes(render(size))
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
        written.append(path)
    return written


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="folder to write the hicolor tree into")
    ap.add_argument("--name", default=ICON_ID, help="icon name (default %(default)s)")
    args = ap.parse_args()
    for path in write_icons(args.out, args.name):
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
