#!/usr/bin/env python3
"""The glyph outlines a saved objects file (".zao") holds for typed text,
checked against the font's own TrueType outlines read with fontTools.

  glyphref.py check FILE FONT TEXT SIZE [lasso]
      FILE holds one text object (or, with "lasso", the text broken into
      its characters as top-level paths and joined compounds) typed as TEXT
      (blanks included, written "_") in FONT, the pixel size times the object units of a
      pixel being SIZE. Prints one line per glyph; exit status 1 on a
      mismatch.

The reference follows the font's glyf contours the way the system's native
outline lays them out: each contour from its first point, runs of on-curve
points as line records, runs of off-curve points as quadratic records ending
on the next on-curve point (or the contour's start); then the converter's
rule: a line record's points become nodes with both controls on them; a
quadratic record's controls each end at the midpoint to the next control or
at the record's last point, the segment's start becoming the first node when
the contour has none, its controls two thirds of the way toward the control;
the contour's start appended when the last node is elsewhere. Coordinates
are glyph units (1/64 of a device unit of a font 120 units high). The
structure (contours, nodes) must be exact; node and control positions, once
scaled, within one device unit (hinting moves points) and the units the
truncations lose; the scale puts the font's height on SIZE.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zaofile  # noqa: E402

try:
    from fontTools.ttLib import TTFont
except ImportError:  # the system's package beside another interpreter
    sys.path.append("/usr/lib/python3/dist-packages")
    from fontTools.ttLib import TTFont


def records(points, on, start, end):
    """A contour's native records: (kind, points), kind 'line' or 'q'."""
    out = []
    p = start + 1
    while p <= end:
        kind = "line" if on[p] else "q"
        run = []
        while True:
            run.append(points[p])
            p += 1
            if p > end or on[p] != on[p - 1]:
                break
        if p > end and not on[p - 1]:
            run.append(points[start])
        elif p <= end and on[p] and not on[p - 1]:
            run.append(points[p])
            p += 1
        out.append((kind, run))
    return out


def nodes_of(first, recs):
    """The converter's nodes: [x, y, inX, inY, outX, outY]."""
    nodes = []
    a = first
    for kind, pts in recs:
        if kind == "line":
            for q in pts:
                nodes.append([q[0], q[1], q[0], q[1], q[0], q[1]])
        else:
            for i in range(len(pts) - 1):
                b, nxt = pts[i], pts[i + 1]
                c = nxt if i + 2 == len(pts) else ((b[0] + nxt[0]) / 2, (b[1] + nxt[1]) / 2)
                out = ((a[0] + 2 * b[0]) / 3, (a[1] + 2 * b[1]) / 3)
                if nodes:
                    nodes[-1][4:6] = out
                else:
                    nodes.append([a[0], a[1], a[0], a[1], out[0], out[1]])
                cin = ((c[0] + 2 * b[0]) / 3, (c[1] + 2 * b[1]) / 3)
                nodes.append([c[0], c[1], cin[0], cin[1], c[0], c[1]])
                a = c
        a = pts[-1]
    if nodes and (nodes[-1][0], nodes[-1][1]) != tuple(first):
        nodes.append([first[0], first[1]] * 3)
    return nodes


class Font:
    def __init__(self, path):
        self.font = TTFont(path)
        self.upm = self.font["head"].unitsPerEm
        self.cmap = self.font.getBestCmap()
        self.glyf = self.font["glyf"]
        self.unit = 7680.0 / self.upm  # font units to glyph units

    def contours(self, ch):
        name = self.cmap.get(ord(ch))
        if name is None:
            return []
        coords, ends, flags = self.glyf[name].getCoordinates(self.glyf)
        pts = [(x * self.unit, y * self.unit) for x, y in coords]
        on = [f & 1 for f in flags]
        out, start = [], 0
        for end in ends:
            if end > start:
                out.append(nodes_of(pts[start], records(pts, on, start, end)))
            start = end + 1
        return out

    def height(self):
        """The union of the outlines' nodes of the ANSI characters, tall."""
        lo, hi = None, None
        for code in range(32, 256):
            try:
                ch = bytes([code]).decode("cp1252")
            except UnicodeDecodeError:
                continue
            for c in self.contours(ch):
                for n in c:
                    lo = n[1] if lo is None else min(lo, n[1])
                    hi = n[1] if hi is None else max(hi, n[1])
        return hi - lo


def glyph_contours(obj):
    if obj["type"] == 2:
        return [obj["body"]]
    if obj["type"] == 5:
        return [m["body"] for m in obj["body"] if m["type"] == 2]
    return None


def saved_glyphs(model, lasso):
    objs = model["objects"]
    if lasso:
        return [(None, glyph_contours(o)) for o in objs]
    texts = [o for o in objs if o["type"] == 4]
    if len(texts) != 1:
        raise SystemExit("%d text objects" % len(texts))
    out = []
    for _, line in texts[0]["body"]["lines"]:
        for g in line:
            out.append((g["flags"], glyph_contours(g)))
    return out


def best_rotation(got, ref, k):
    """The cyclic start of got that lies closest to ref: the largest
    distance, over nodes and controls, and that start."""
    n = len(ref)
    best = None
    for r in range(n):
        worst = 0
        for i in range(n):
            g, f = got[(i + r) % n], ref[i]
            for j in range(6):
                worst = max(worst, abs(g[j] - f[j] * k))
        if best is None or worst < best[0]:
            best = (worst, r)
    return best


def check(path, font_path, text, size, lasso):
    font = Font(font_path)
    model = zaofile.read_file(open(path, "rb").read())
    saved = saved_glyphs(model, lasso)
    text = text.replace("_", " ")  # blanks travel as underscores on a command line
    want = [ch for ch in text if not (lasso and ch == " ")]
    ok = True
    if len(saved) != len(want):
        print("glyphs: %d saved for %d typed" % (len(saved), len(want)))
        return False
    pairs = []
    for (code, got), ch in zip(saved, want):
        if code is not None and code != ord(ch):
            print("%r: saved as character %d" % (ch, code))
            ok = False
        if ch == " ":
            continue
        ref = font.contours(ch)
        if got is None or len(got) != len(ref):
            print("%r: %s contours for %d" % (ch, "no" if got is None else len(got), len(ref)))
            ok = False
            continue
        for c, (g, f) in enumerate(zip(got, ref)):
            if len(g) != len(f):
                print("%r contour %d: %d nodes for %d" % (ch, c, len(g), len(f)))
                ok = False
            else:
                pairs.append((ch, c, g, f))
    if not ok or not pairs:
        return ok and bool(pairs)
    # The scale the text must have: the font's height (its outlines'
    # union over the ANSI characters) on SIZE; the saved contours' own
    # heights must agree with it.
    k = size / font.height()
    num = den = 0.0
    for _, _, g, f in pairs:
        num += max(n[1] for n in g) - min(n[1] for n in g)
        den += max(n[1] for n in f) - min(n[1] for n in f)
    print("scale %.5f; the saved glyphs' heights give %.5f" % (k, num / den))
    if abs(num / den / k - 1) > 0.03:
        ok = False
    tolerance = 64 * k + 2
    for ch, c, g, f in pairs:
        worst, start = best_rotation(g, f, k)
        print("%r contour %d: %d nodes, start %d, within %.1f (limit %.1f)" % (ch, c, len(f), start, worst, tolerance))
        if worst > tolerance:
            ok = False
    return ok


def main(argv):
    if len(argv) >= 6 and argv[1] == "check":
        return 0 if check(argv[2], argv[3], argv[4], int(argv[5]), len(argv) > 6 and argv[6] == "lasso") else 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
