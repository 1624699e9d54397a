"""Small RGBA raster, TGA writer and the drawing helpers the generator shares."""

import struct

TRANSPARENT = (0, 0, 0, 0)


class Canvas:
    def __init__(self, w, h, fill=TRANSPARENT):
        self.w = w
        self.h = h
        self.px = [fill] * (w * h)

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def get(self, x, y):
        return self.px[y * self.w + x]

    def set(self, x, y, c):
        if self.inside(x, y):
            if len(c) == 3:
                c = (c[0], c[1], c[2], 255)
            self.px[y * self.w + x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, both corners inclusive."""
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def paste(self, other, ox, oy):
        """Copies the opaque pixels of another canvas at an offset."""
        for y in range(other.h):
            for x in range(other.w):
                c = other.get(x, y)
                if c[3] > 0:
                    self.set(ox + x, oy + y, c)

    def mask(self):
        return {(x, y) for y in range(self.h) for x in range(self.w) if self.get(x, y)[3] > 0}

    def outline(self, c, diagonal=False):
        """Rings the opaque shape with a one-pixel outline in colour c."""
        m = self.mask()
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        ring = set()
        for (x, y) in m:
            for dx, dy in steps:
                p = (x + dx, y + dy)
                if p not in m and self.inside(*p):
                    ring.add(p)
        for p in ring:
            self.set(p[0], p[1], c)

    def mirrored(self):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.set(self.w - 1 - x, y, self.get(x, y))
        return out

    def rotated(self):
        """Quarter turn clockwise."""
        out = Canvas(self.h, self.w)
        for y in range(self.h):
            for x in range(self.w):
                out.set(self.h - 1 - y, x, self.get(x, y))
        return out

    def shifted(self, dx, dy):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.set(x + dx, y + dy, self.get(x, y))
        return out

    def tinted(self, f):
        out = Canvas(self.w, self.h)
        for i, c in enumerate(self.px):
            out.px[i] = f(c) if c[3] > 0 else c
        return out

    def copy(self):
        out = Canvas(self.w, self.h)
        out.px = list(self.px)
        return out


def stack(frames):
    """A vertical strip of equally sized frames (one orientation per frame)."""
    w = frames[0].w
    out = Canvas(w, w * len(frames))
    for i, f in enumerate(frames):
        assert f.w == w and f.h == w, "frames must be square and equal"
        out.paste(f, 0, i * w)
        # paste skips transparent pixels; copy them too so the strip is exact
        for y in range(w):
            for x in range(w):
                out.px[(i * w + y) * w + x] = f.get(x, y)
    return out


def from_art(rows, palette):
    """A canvas from rows of palette letters ('.' is transparent)."""
    h = len(rows)
    w = len(rows[0])
    c = Canvas(w, h)
    for y, row in enumerate(rows):
        assert len(row) == w, "art row %d has %d columns, expected %d: %r" % (y, len(row), w, row)
        for x, ch in enumerate(row):
            if ch != ".":
                c.set(x, y, palette[ch])
    return c


def shade(c, f):
    return (max(0, min(255, int(round(c[0] * f)))),
            max(0, min(255, int(round(c[1] * f)))),
            max(0, min(255, int(round(c[2] * f)))), c[3] if len(c) > 3 else 255)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3)) + (255,)


def write_tga(path, canvas, alpha=True):
    """Uncompressed true-colour TGA, top row first (descriptor bit 5 set)."""
    bpp = 32 if alpha else 24
    desc = 0x28 if alpha else 0x20
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0,
                       canvas.w, canvas.h, bpp, desc)
    body = bytearray()
    for (r, g, b, a) in canvas.px:
        if alpha:
            body += bytes((b, g, r, a))
        else:
            body += bytes((b, g, r))
    with open(path, "wb") as f:
        f.write(head + bytes(body))


def read_tga(path):
    """Reads the TGAs this generator writes (and any type-2 24/32-bit file)."""
    data = open(path, "rb").read()
    idlen, cmap, itype = data[0], data[1], data[2]
    w, h = struct.unpack("<HH", data[12:16])
    bpp, desc = data[16], data[17]
    assert cmap == 0 and itype == 2 and bpp in (24, 32)
    n = bpp // 8
    off = 18 + idlen
    c = Canvas(w, h)
    for i in range(w * h):
        b, g, r = data[off + i * n: off + i * n + 3]
        a = data[off + i * n + 3] if n == 4 else 255
        y = i // w
        x = i % w
        if not desc & 0x20:
            y = h - 1 - y
        c.px[y * w + x] = (r, g, b, a)
    return c
