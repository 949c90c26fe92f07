"""Text as a shape for make_images.py: glyph outlines read from a TrueType font (standard library only).

Reads the first font of a .ttf or .ttc file (cmap format 4, glyf/loca outlines, hmtx advances),
flattens the quadratic curves and fills by the non-zero rule, as a rasteriser does.
"""

import os
import struct
import subprocess

FONT_FILES = [
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
]


def font_path():
    """The app's CJK font: VELMOR_FONT_CJK when set, else the packaged file, else what fontconfig names."""
    env = os.environ.get("VELMOR_FONT_CJK", "")
    if env and os.path.isfile(env):
        return env
    for path in FONT_FILES:
        if os.path.isfile(path):
            return path
    out = subprocess.run(["fc-match", "-f", "%{file}", "WenQuanYi Micro Hei"], capture_output=True, text=True,
                         check=False).stdout
    if out and os.path.isfile(out):
        return out
    raise SystemExit("no CJK font found: install fonts-wqy-microhei or set VELMOR_FONT_CJK")


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        base = struct.unpack(">I", data[12:16])[0] if data[:4] == b"ttcf" else 0
        count = struct.unpack(">H", data[base + 4:base + 6])[0]
        self.tables = {}
        for i in range(count):
            rec = base + 12 + 16 * i
            tag = data[rec:rec + 4].decode("latin-1")
            self.tables[tag] = struct.unpack(">I", data[rec + 8:rec + 12])[0]
        head = self.tables["head"]
        self.units = struct.unpack(">H", data[head + 18:head + 20])[0]
        self.long_loca = struct.unpack(">h", data[head + 50:head + 52])[0] == 1
        hhea = self.tables["hhea"]
        self.ascent, self.descent = struct.unpack(">hh", data[hhea + 4:hhea + 8])
        self.hmetrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        d, cmap = self.data, self.tables["cmap"]
        n = struct.unpack(">H", d[cmap + 2:cmap + 4])[0]
        for i in range(n):
            platform, encoding, offset = struct.unpack(">HHI", d[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
            sub = cmap + offset
            if platform == 3 and encoding == 1 and struct.unpack(">H", d[sub:sub + 2])[0] == 4:
                return sub
        raise SystemExit("the font has no Unicode BMP character map")

    def glyph_index(self, ch):
        d, sub, code = self.data, self.cmap, ord(ch)
        segs = struct.unpack(">H", d[sub + 6:sub + 8])[0] // 2
        ends = sub + 14
        starts = ends + 2 * segs + 2
        deltas = starts + 2 * segs
        ranges = deltas + 2 * segs
        for i in range(segs):
            end = struct.unpack(">H", d[ends + 2 * i:ends + 2 * i + 2])[0]
            if code > end:
                continue
            start = struct.unpack(">H", d[starts + 2 * i:starts + 2 * i + 2])[0]
            if code < start:
                return 0
            delta = struct.unpack(">h", d[deltas + 2 * i:deltas + 2 * i + 2])[0]
            at = ranges + 2 * i
            offset = struct.unpack(">H", d[at:at + 2])[0]
            if offset == 0:
                return (code + delta) & 0xFFFF
            g = struct.unpack(">H", d[at + offset + 2 * (code - start):at + offset + 2 * (code - start) + 2])[0]
            return (g + delta) & 0xFFFF if g else 0
        return 0

    def advance(self, glyph):
        hmtx = self.tables["hmtx"]
        i = min(glyph, self.hmetrics - 1)
        return struct.unpack(">H", self.data[hmtx + 4 * i:hmtx + 4 * i + 2])[0]

    def contours(self, glyph):
        """The glyph's outline as closed polylines in font units (y up)."""
        d, loca = self.data, self.tables["loca"]
        if self.long_loca:
            start, end = struct.unpack(">II", d[loca + 4 * glyph:loca + 4 * glyph + 8])
        else:
            start, end = (2 * v for v in struct.unpack(">HH", d[loca + 2 * glyph:loca + 2 * glyph + 4]))
        if start == end:
            return []
        at = self.tables["glyf"] + start
        ncontours = struct.unpack(">h", d[at:at + 2])[0]
        if ncontours < 0:
            return self._composite(at + 10)
        ends = struct.unpack(f">{ncontours}H", d[at + 10:at + 10 + 2 * ncontours])
        npoints = ends[-1] + 1 if ends else 0
        p = at + 10 + 2 * ncontours
        p += 2 + struct.unpack(">H", d[p:p + 2])[0]  # skip the instructions
        flags = []
        while len(flags) < npoints:
            f = d[p]
            p += 1
            flags.append(f)
            if f & 8:
                flags.extend([f] * d[p])
                p += 1
        xs, ys = [], []
        for coords, short_bit, same_bit in ((xs, 2, 16), (ys, 4, 32)):
            v = 0
            for f in flags[:npoints]:
                if f & short_bit:
                    v += d[p] if f & same_bit else -d[p]
                    p += 1
                elif not f & same_bit:
                    v += struct.unpack(">h", d[p:p + 2])[0]
                    p += 2
                coords.append(v)
        out, first = [], 0
        for last in ends:
            pts = [(xs[i], ys[i], flags[i] & 1) for i in range(first, last + 1)]
            first = last + 1
            out.append(flatten(pts))
        return out

    def _composite(self, p):
        d, out = self.data, []
        while True:
            flags, glyph = struct.unpack(">HH", d[p:p + 4])
            p += 4
            if flags & 1:
                dx, dy = struct.unpack(">hh", d[p:p + 4])
                p += 4
            else:
                dx, dy = struct.unpack(">bb", d[p:p + 2])
                p += 2
            p += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0  # scales are not used
            for contour in self.contours(glyph):
                out.append([(x + dx, y + dy) for x, y in contour])
            if not flags & 0x20:
                return out


def flatten(points, steps=6):
    """A closed TrueType contour (on- and off-curve points) as a polyline."""
    if not points:
        return []
    # Between two off-curve points lies an implied on-curve point.
    full = []
    n = len(points)
    for i in range(n):
        x, y, on = points[i]
        nx, ny, non = points[(i + 1) % n]
        full.append((x, y, on))
        if not on and not non:
            full.append(((x + nx) / 2, (y + ny) / 2, 1))
    start = next((i for i, p in enumerate(full) if p[2]), None)
    if start is None:
        return [(x, y) for x, y, _ in full]
    full = full[start:] + full[:start]
    out = [(full[0][0], full[0][1])]
    i, m = 1, len(full)
    while i <= m:
        x, y, on = full[i % m]
        if on:
            out.append((x, y))
            i += 1
        else:
            x0, y0 = out[-1]
            x2, y2, _ = full[(i + 1) % m]
            for s in range(1, steps + 1):
                t = s / steps
                out.append(((1 - t) ** 2 * x0 + 2 * (1 - t) * t * x + t * t * x2,
                            (1 - t) ** 2 * y0 + 2 * (1 - t) * t * y + t * t * y2))
            i += 2
    return out


def text(string, size, cx, cy, path=None):
    """A shape: `string` in the font at `size` points, centred on (cx, cy) (points, y down)."""
    font = Font(path or font_path())
    scale = size / font.units
    glyphs = [font.glyph_index(ch) for ch in string]
    width = sum(font.advance(g) for g in glyphs) * scale
    baseline = cy + (font.ascent + font.descent) / 2 * scale
    edges, pen = [], cx - width / 2
    for g in glyphs:
        for contour in font.contours(g):
            pts = [(pen + x * scale, baseline - y * scale) for x, y in contour]
            for i in range(len(pts)):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
                if y1 != y2:
                    edges.append((x1, y1, x2, y2))
        pen += font.advance(g) * scale
    rows = {}

    def crossings(y):
        # Where each edge crosses the row, with its winding direction, sorted by x.
        if y not in rows:
            hits = []
            for x1, y1, x2, y2 in edges:
                if (y1 <= y < y2) or (y2 <= y < y1):
                    hits.append((x1 + (y - y1) * (x2 - x1) / (y2 - y1), 1 if y2 > y1 else -1))
            rows[y] = sorted(hits)
        return rows[y]

    def inside(x, y):
        winding = 0
        for hx, w in crossings(y):
            if hx > x:
                break
            winding += w
        return winding != 0
    return inside
