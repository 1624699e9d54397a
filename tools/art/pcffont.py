"""Reader for the X11 PCF bitmap fonts Debian ships in xfonts-base."""

import gzip
import struct

METRICS, BITMAPS, ENCODINGS, ACCELERATORS = 1 << 2, 1 << 3, 1 << 5, 1 << 1


class Glyph:
    def __init__(self, left, right, width, ascent, descent, rows):
        self.left = left          # left bearing
        self.right = right        # right bearing
        self.width = width        # advance
        self.ascent = ascent
        self.descent = descent
        self.rows = rows          # list of lists of 0/1, ascent+descent rows


class PCFFont:
    def __init__(self, path):
        data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
        if data[:4] != b"\x01fcp":
            raise ValueError("%s is not a PCF font" % path)
        (count,) = struct.unpack("<i", data[4:8])
        tables = {}
        for i in range(count):
            t, fmt, size, off = struct.unpack("<iiii", data[8 + 16 * i: 24 + 16 * i])
            tables[t] = (fmt, off)
        self.ascent, self.descent = self._accel(data, *tables[ACCELERATORS])
        metrics = self._metrics(data, *tables[METRICS])
        bitmaps = self._bitmaps(data, metrics, *tables[BITMAPS])
        self.glyphs = [Glyph(*m, rows=b) for m, b in zip(metrics, bitmaps)]
        self.encoding = self._encodings(data, *tables[ENCODINGS])

    @staticmethod
    def _order(fmt):
        return ">" if fmt & (1 << 2) else "<"

    def _accel(self, data, fmt, off):
        o = self._order(fmt)
        asc, desc = struct.unpack(o + "ii", data[off + 12: off + 20])
        return asc, desc

    def _metrics(self, data, fmt, off):
        o = self._order(fmt)
        out = []
        if fmt & 0x100:
            (n,) = struct.unpack(o + "h", data[off + 4: off + 6])
            p = off + 6
            for i in range(n):
                lb, rb, w, a, d = (v - 0x80 for v in data[p: p + 5])
                out.append((lb, rb, w, a, d))
                p += 5
        else:
            (n,) = struct.unpack(o + "i", data[off + 4: off + 8])
            p = off + 8
            for i in range(n):
                lb, rb, w, a, d, _attr = struct.unpack(o + "hhhhhH", data[p: p + 12])
                out.append((lb, rb, w, a, d))
                p += 12
        return out

    def _bitmaps(self, data, metrics, fmt, off):
        o = self._order(fmt)
        pad = 1 << (fmt & 3)
        msbit = bool(fmt & (1 << 3))
        (n,) = struct.unpack(o + "i", data[off + 4: off + 8])
        offsets = struct.unpack(o + "%di" % n, data[off + 8: off + 8 + 4 * n])
        base = off + 8 + 4 * n + 16
        out = []
        for (lb, rb, w, a, d), go in zip(metrics, offsets):
            bw = rb - lb
            stride = ((bw + 7) // 8 + pad - 1) // pad * pad
            rows = []
            for r in range(a + d):
                row = []
                start = base + go + r * stride
                for x in range(bw):
                    byte = data[start + x // 8]
                    bit = (byte >> (7 - x % 8)) & 1 if msbit else (byte >> (x % 8)) & 1
                    row.append(bit)
                rows.append(row)
            out.append(rows)
        return out

    def _encodings(self, data, fmt, off):
        o = self._order(fmt)
        min2, max2, min1, max1, _default = struct.unpack(o + "hhhhh", data[off + 4: off + 14])
        n = (max2 - min2 + 1) * (max1 - min1 + 1)
        idx = struct.unpack(o + "%dH" % n, data[off + 14: off + 14 + 2 * n])
        enc = {}
        for b1 in range(min1, max1 + 1):
            for b2 in range(min2, max2 + 1):
                g = idx[(b1 - min1) * (max2 - min2 + 1) + (b2 - min2)]
                if g != 0xFFFF:
                    enc[(b1 << 8) | b2] = g
        return enc

    def glyph(self, code):
        g = self.encoding.get(code)
        return None if g is None else self.glyphs[g]
