#!/usr/bin/env python3
"""Scenes of drawing objects for the render tests, each written two ways: as
an objects file (through zaofile.py's writer) and as the picture ImageMagick
draws of the same shapes over a given picture.

  objscene.py names                       the scene names, one a line
  objscene.py write SCENE OUT.zao         the scene's objects file
  objscene.py reference SCENE IN.ppm      IN with the scene drawn (PPM, stdout)
  objscene.py boundary SCENE W H          a PGM (stdout): 255 on the pixels near
                                          an outline, where drawings may differ

Scenes are built for a picture of 512 x 384 pixels, or of the size
OBJSCENE_SIZE gives ("512x400"): document units span 32768 across the
larger side (64 a pixel), y up from the bottom edge.
Coordinates below are pixels, x right and y down from the top-left corner.
"""
import copy
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zaofile  # noqa: E402

W, H = (int(v) for v in os.environ.get("OBJSCENE_SIZE", "512x384").split("x"))
UNIT = 32768 // max(W, H)


def doc(x, y):
    return int(round(x * UNIT)), int(round((H - y) * UNIT))


def colour(r, g, b, a=255):
    return [b, g, r, a, 0, 0, 0, a, 255 - b, 255 - g, 255 - r, 0, a]


def attrs(fill, opacity=255, kind=1, edge=None, shadow=None, soft=0, edge_soft=0, shadow_soft=0, behind=True):
    """fill (r, g, b); edge (r, g, b, pen pixels) drawn over the fill with an
    oval pen; shadow (r, g, b, dx, dy) cast behind everything (behind=False:
    just before its own object); softnesses in pixels."""
    a = {"place": 1, "translucent": 0, "blend": 1 if opacity < 255 else 0, "openOutline": 0,
         "edge": [255, 0, 1, 1, 0], "edgeColour": colour(255, 255, 255),
         "transparency": opacity, "fillKind": kind, "ramp": [0, 500, 500, 0, 0], "table": None,
         "stops": [(0, 0, colour(*fill))] + [(0, 0, colour(0, 0, 0))] * 7, "bitmap": None}
    a.update(copy.deepcopy(zaofile.DEFAULT_TAIL))
    if edge:
        size = edge[3] * UNIT
        a["edge"] = [255, 2, size, size, 0]
        a["edgeColour"] = colour(*edge[:3])
    if shadow:
        r, g, b, dx, dy = shadow
        a["shadowOn"], a["shadowPlace"] = 1, 1
        # PolarOffset: (length sin, length cos) of the angle from straight up.
        length = math.hypot(dx, dy)
        angle = int(round(math.degrees(math.atan2(dx, -dy)) * 10)) % 3600
        a["shadow"] = [int(round(length * UNIT)), angle, int(round(shadow_soft * UNIT)), 255]
        a["shadowColour"] = colour(r, g, b)
        a["shadowPlace"] = 1 if behind else 0
    a["softness"], a["edgeSoftness"] = int(round(soft * UNIT)), int(round(edge_soft * UNIT))
    return a


def ramp4(fill):
    """A four-point ramp whose corners are all fill: drawn as that colour."""
    a = attrs(fill, kind=2)
    a["stops"] = [(0, 0, colour(*fill))] * 4 + a["stops"][4:]
    return a


def node(typ, body, a, frame, layer=0, kind=0, flags=0):
    return {"type": typ, "kind": kind, "flags": flags, "extent": [0] * 4, "bounds": [0] * 4, "second": [0] * 4,
            "layer": layer, "attrs": a, "frame": frame, "body": body}


def keep_frame(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    w, h = max(right - left, 1), max(bottom - top, 1)
    return [(left + right) // 2, (top + bottom) // 2, 0, w, h, w, h, 0, 0, 0]


IDENTITY = [0, 0, 0, 1000, 1000, 1000, 1000, 0, 0, 0]


def path(points, a, closed=True, layer=0, flags=0):
    pts = [doc(*p) for p in points]
    body = [(x, y, x, y, x, y, 16 | 32) for x, y in pts]
    return node(2 if closed else 3, body, a, keep_frame(pts), layer, flags=flags)


def box(typ, left, top, right, bottom, a, layer=0):
    (l, t), (r, b) = doc(left, bottom), doc(right, top)
    frame = [0, 0, 0, 20000, 20000, r - l, b - t, 0, (l + r) >> 1, (t + b) >> 1]
    return node(typ, [-10000, -10000, 10000, 10000], a, frame, layer)


def compound(typ, children, a=None, kind=0, frame=IDENTITY, layer=0):
    return node(typ, children, a or attrs((0, 0, 0)), list(frame), layer, kind)


def rotated_about(cx, cy, degrees):
    x, y = doc(cx, cy)
    return [x, y, 0, 1000, 1000, 1000, 1000, int(round(degrees * 10)), 0, 0]


def text(lines, a):
    body = {"first": 0, "five": [0] * 5, "font": zaofile.fixed(b"Sans", 144), "five2": [0] * 5, "one": 0,
            "second": None, "lines": [([0, 0, len(glyphs)], glyphs) for glyphs in lines]}
    return node(4, body, a, list(IDENTITY))


# ---- what ImageMagick draws: (fill, opacity, stroke, width, shape) in
# painting order; a shape is ("polygon", points), ("ellipse", box),
# ("polyline", points), ("path", [contours]) even-odd, or ("clip", shape,
# clipShape, inverted).


def rot(points, cx, cy, degrees):
    """Turned as frames turn: in document units x' = x cos + y sin,
    y' = y cos - x sin about the centre (y up), so clockwise on the screen."""
    s, c = math.sin(math.radians(degrees)), math.cos(math.radians(degrees))
    out = []
    for x, y in points:
        dx, dy = x - cx, -(y - cy)
        rx, ry = dx * c + dy * s, dy * c - dx * s
        out.append((cx + rx, cy - ry))
    return out


def ellipse_points(left, top, right, bottom, n=72):
    cx, cy, rx, ry = (left + right) / 2, (top + bottom) / 2, (right - left) / 2, (bottom - top) / 2
    return [(cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)]


def square(x, y, s):
    return [(x, y), (x + s, y), (x + s, y + s), (x, y + s)]


RED, GREEN, BLUE, YELLOW = (220, 30, 40), (30, 200, 60), (40, 60, 230), (240, 220, 20)
WHITE, PURPLE, ORANGE, BLACK = (255, 255, 255), (150, 40, 170), (250, 140, 20), (0, 0, 0)


def scenes():
    out = {}
    tri = [(300, 40), (470, 150), (330, 170)]
    open_line = [(40, 330), (200, 250), (260, 360)]
    out["types"] = (
        [box(0, 30, 30, 150, 120, attrs(RED, edge=WHITE + (10,))),
         box(1, 170, 40, 280, 190, attrs(GREEN)),
         path(tri, attrs(BLUE)),
         path(open_line, attrs(RED, edge=YELLOW + (12,)), closed=False),
         box(0, 100, 80, 230, 160, attrs(ORANGE, opacity=128)),
         box(0, 330, 220, 480, 350, ramp4(RED))],
        [(RED, 255, WHITE, 10, ("polygon", [(30, 30), (150, 30), (150, 120), (30, 120)])),
         (GREEN, 255, None, 0, ("ellipse", (170, 40, 280, 190))),
         (BLUE, 255, None, 0, ("polygon", tri)),
         (None, 255, YELLOW, 12, ("polyline", open_line)),
         (ORANGE, 128, None, 0, ("polygon", [(100, 80), (230, 80), (230, 160), (100, 160)])),
         (RED, 255, None, 0, ("polygon", [(330, 220), (480, 220), (480, 350), (330, 350)]))])
    group_rect, group_tri = [(120, 100), (260, 100), (260, 180), (120, 180)], [(280, 120), (400, 90), (360, 250)]
    out["group"] = (
        [compound(6, [path(group_rect, attrs(RED)), path(group_tri, attrs(BLUE))],
                  frame=rotated_about(250, 170, 30))],
        [(RED, 255, None, 0, ("polygon", rot(group_rect, 250, 170, 30))),
         (BLUE, 255, None, 0, ("polygon", rot(group_tri, 250, 170, 30)))])
    a1, b1, a2, b2 = square(40, 60, 140), square(110, 130, 140), square(290, 60, 140), square(360, 130, 140)
    out["joined"] = (
        [compound(5, [path(a1, attrs(BLACK)), path(b1, attrs(BLACK))], attrs(GREEN), kind=1),
         compound(5, [path(a2, attrs(BLACK)), path(b2, attrs(BLACK))], attrs(BLUE), kind=0)],
        [(GREEN, 255, None, 0, ("polygon", a1)), (GREEN, 255, None, 0, ("polygon", b1)),
         (BLUE, 255, None, 0, ("path", [a2, b2]))])
    clip = (60, 60, 230, 300)
    out["clipped"] = (
        [compound(7, [box(0, 30, 40, 250, 330, attrs(RED)), box(1, *clip, attrs(BLACK))], kind=0),
         compound(7, [box(0, 280, 40, 500, 330, attrs(BLUE)), box(1, 310, 60, 480, 300, attrs(BLACK))], kind=2)],
        [(RED, 255, None, 0, ("clip", ("polygon", [(30, 40), (250, 40), (250, 330), (30, 330)]),
                              ("ellipse", clip), False)),
         (BLUE, 255, None, 0, ("clip", ("polygon", [(280, 40), (500, 40), (500, 330), (280, 330)]),
                               ("ellipse", (310, 60, 480, 300)), True))])
    g1 = [(60, 100), (140, 100), (100, 220)]
    g2a, g2b = square(170, 100, 80), square(200, 130, 80)
    blank = square(300, 100, 80)
    out["text"] = (
        [text([[path(g1, attrs(RED)), compound(5, [path(g2a, attrs(RED)), path(g2b, attrs(RED))], kind=1),
                path(blank, attrs(RED), flags=32)]], attrs(PURPLE))],
        [(PURPLE, 255, None, 0, ("polygon", g1)), (PURPLE, 255, None, 0, ("polygon", g2a)),
         (PURPLE, 255, None, 0, ("polygon", g2b))])
    top, under, hidden = square(100, 80, 160), square(180, 140, 160), square(320, 60, 120)
    s1, s2 = square(330, 220, 100), square(380, 250, 90)
    out["layers"] = (
        [path(top, attrs(RED), layer=0), path(under, attrs(BLUE), layer=1), path(hidden, attrs(GREEN), layer=2),
         path(s1, attrs(YELLOW), layer=1), path(s2, attrs(ORANGE, shadow=(0, 0, 0, 0, -20)), layer=0)],
        [(BLACK, 255, None, 0, ("polygon", [(x, y - 20) for x, y in s2])),
         (BLUE, 255, None, 0, ("polygon", under)), (YELLOW, 255, None, 0, ("polygon", s1)),
         (RED, 255, None, 0, ("polygon", top)), (ORANGE, 255, None, 0, ("polygon", s2))])
    # Soft parts: in the painting steps a soft step is ("soft", colour, r,
    # corners) of a rectangle on whole pixels, whose mask is blurred by a box
    # of 2r + 1 and laid on as the colour's alpha.
    fill_box = [(40, 40), (200, 40), (200, 160), (40, 160)]
    oval = (260, 40, 420, 170)
    edged = [(60, 220), (200, 220), (200, 340), (60, 340)]
    under, over = square(250, 220, 90), square(300, 250, 90)
    line = [(420, 220), (480, 300), (430, 360)]
    hollow = [(380, 60), (470, 60), (470, 150), (380, 150)]
    out["soft"] = (
        [box(0, 40, 40, 200, 160, attrs(RED, soft=6)),
         box(1, *oval, attrs(GREEN, shadow=BLACK + (0, 12))),
         # Edge softnesses under a pixel are hard.
         box(0, 60, 220, 200, 340, attrs(BLUE, edge=YELLOW + (8,), edge_soft=0.3)),
         path(under, attrs(ORANGE, shadow=PURPLE + (10, 10))),
         path(over, attrs(WHITE, shadow=BLACK + (-14, 0), shadow_soft=3, behind=False)),
         # An open path casts no shadow.
         path(line, attrs(RED, edge=GREEN + (6,), edge_soft=0.3, shadow=BLACK + (0, 20)), closed=False),
         # Without a fill the inside still casts its shadow.
         path(hollow, attrs(RED, kind=0, shadow=BLUE + (0, 8), shadow_soft=2))],
        [(BLACK, 255, None, 0, ("ellipse", (260, 52, 420, 182))),
         (PURPLE, 255, None, 0, ("polygon", [(x + 10, y + 10) for x, y in under])),
         ("soft", BLUE, 2, [(x, y + 8) for x, y in hollow]),
         ("soft", RED, 6, fill_box),
         (GREEN, 255, None, 0, ("ellipse", oval)),
         (BLUE, 255, YELLOW, 8, ("polygon", edged)),
         (ORANGE, 255, None, 0, ("polygon", under)),
         ("soft", BLACK, 3, [(x - 14, y) for x, y in over]),
         (WHITE, 255, None, 0, ("polygon", over)),
         (None, 255, GREEN, 6, ("polyline", line))])
    return out


LAYERS = {"layers": [{"flags": 6, "name": zaofile.fixed(b"Top", 256)},
                     {"flags": 7, "name": zaofile.fixed(b"Under", 256)},
                     {"flags": 2, "name": zaofile.fixed(b"Hidden", 256)}]}


def write(name, out):
    objects, _ = scenes()[name]
    layers = LAYERS["layers"] if name == "layers" else [zaofile.DEFAULT_LAYER]
    open(out, "wb").write(zaofile.write_file({"layers": layers, "objects": objects}, 8))


# ImageMagick places pixel centres on whole coordinates; the objects cover a
# pixel from its corner: half a pixel apart.
def pts(points):
    return " ".join("%.3f,%.3f" % (x - 0.5, y - 0.5) for x, y in points)


def primitive(shape):
    kind = shape[0]
    if kind == "polygon":
        return "polygon " + pts(shape[1])
    if kind == "polyline":
        return "polyline " + pts(shape[1])
    if kind == "ellipse":
        left, top, right, bottom = shape[1]
        return "ellipse %.3f,%.3f %.3f,%.3f 0,360" % ((left + right) / 2 - 0.5, (top + bottom) / 2 - 0.5,
                                                      (right - left) / 2, (bottom - top) / 2)
    if kind == "path":
        return "path '%s'" % " ".join("M " + " L ".join("%.3f,%.3f" % (x - 0.5, y - 0.5) for x, y in c) + " Z"
                                      for c in shape[1])
    raise ValueError(kind)


def rgba(c, opacity):
    return "rgba(%d,%d,%d,%.4f)" % (c[0], c[1], c[2], opacity / 255.0)


def draw_args(fill, opacity, stroke, width, shape, aa):
    args = [] if aa else ["+antialias"]
    args += ["-fill", rgba(fill, opacity) if fill else "none"]
    args += ["-stroke", rgba(stroke, 255) if stroke else "none", "-strokewidth", str(width or 1)]
    return args + ["-draw", "stroke-linejoin round stroke-linecap round fill-rule evenodd " + primitive(shape)]


def box_mean(mask, w, h, r):
    """The truncated mean of the (2r + 1)^2 window around each pixel, zero
    outside the picture."""
    k = 2 * r + 1
    cols = [[0] * w for _ in range(h)]
    for x in range(w):
        run = sum(mask[y * w + x] for y in range(0, min(r, h)))
        for y in range(h):
            if y + r < h:
                run += mask[(y + r) * w + x]
            if y - r - 1 >= 0:
                run -= mask[(y - r - 1) * w + x]
            cols[y][x] = run
    out = bytearray(w * h)
    for y in range(h):
        row = cols[y]
        run = sum(row[0:min(r, w)])
        for x in range(w):
            if x + r < w:
                run += row[x + r]
            if x - r - 1 >= 0:
                run -= row[x - r - 1]
            out[y * w + x] = run // (k * k)
    return out


def rect_mask(points):
    """The mask of a rectangle on whole pixels as the program's quarter-pixel
    rows cover it: whole pixels inside, and the quarter pixel past its right
    and upper edges (a quarter of a pixel's coverage, 64; 16 at the corner)."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    left, right, top, bottom = int(min(xs)), int(max(xs)), int(min(ys)), int(max(ys))
    mask = bytearray(W * H)
    for y in range(max(top - 1, 0), min(bottom, H)):
        for x in range(max(left, 0), min(right + 1, W)):
            mask[y * W + x] = (255 if y >= top else 64) if x < right else (64 if y >= top else 16)
    return mask


def soft_step(current, colour, r, points, nxt):
    """colour laid over current through the box mean of the rectangle's mask,
    as alpha x mean >> 8 (255 kept)."""
    mean = box_mean(rect_mask(points), W, H, r)
    w, h, pixels = read_ppm(current)
    out = bytearray(pixels[:w * h * 3])
    for p in range(w * h):
        m = mean[p]
        if not m:
            continue
        a = 255 if m == 255 else (255 * m) >> 8
        for b in range(3):
            out[p * 3 + b] = (colour[b] * a + out[p * 3 + b] * (255 - a) + 127) // 255
    open(nxt, "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(out))


def render(name, source, target, aa, hard_only=False):
    _, steps = scenes()[name]
    # The steps' pictures go in a folder removed once the last is read.
    with tempfile.TemporaryDirectory() as tmp:
        current = source
        for i, step in enumerate(steps):
            nxt = os.path.join(tmp, "%d.ppm" % i)
            if step[0] == "soft":
                if not hard_only:
                    soft_step(current, step[1], step[2], step[3], nxt)
                    current = nxt
                continue
            fill, opacity, stroke, width, shape = step
            if shape[0] == "clip":
                _, inner, clip, inverted = shape
                drawn, mask = os.path.join(tmp, "d%d.ppm" % i), os.path.join(tmp, "m%d.pgm" % i)
                subprocess.check_call(["/usr/bin/convert", current] +
                                      draw_args(fill, opacity, stroke, width, inner, aa) + [drawn])
                subprocess.check_call(["/usr/bin/convert", "-size", "%dx%d" % (W, H),
                                       "xc:" + ("white" if inverted else "black")] +
                                      draw_args((0, 0, 0) if inverted else (255, 255, 255), 255, None, 0, clip, aa) +
                                      ["-colorspace", "gray", mask])
                subprocess.check_call(["/usr/bin/convert", current, drawn, mask, "-composite", nxt])
            else:
                subprocess.check_call(["/usr/bin/convert", current] +
                                      draw_args(fill, opacity, stroke, width, shape, aa) + [nxt])
            current = nxt
        subprocess.check_call(["/usr/bin/convert", current, "-depth", "8", "ppm:" + target])


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def boundary(name, w, h):
    """Pixels within two of an outline: where the plain drawing changes from
    one pixel to the next, and where the anti-aliased one differs from it
    (wherever either drawing may round)."""
    with tempfile.TemporaryDirectory() as tmp:
        blank = os.path.join(tmp, "blank.ppm")
        subprocess.check_call(["/usr/bin/convert", "-size", "%dx%d" % (w, h), "xc:rgb(128,128,128)", blank])
        smooth, plain = os.path.join(tmp, "aa.ppm"), os.path.join(tmp, "plain.ppm")
        # Soft parts fade over many pixels: only the hard outlines bound.
        render(name, blank, smooth, True, True)
        render(name, blank, plain, False, True)
        _, _, a = read_ppm(smooth)
        _, _, b = read_ppm(plain)

    def px(data, x, y):
        return data[(y * w + x) * 3:(y * w + x) * 3 + 3]
    out = bytearray(w * h)
    for y in range(h):
        for x in range(w):
            here = px(b, x, y)
            if not (here != px(a, x, y) or (x + 1 < w and here != px(b, x + 1, y)) or
                    (y + 1 < h and here != px(b, x, y + 1))):
                continue
            for yy in range(max(0, y - 2), min(h, y + 4)):
                out[yy * w + max(0, x - 2):yy * w + min(w, x + 4)] = b"\xff" * (min(w, x + 4) - max(0, x - 2))
    return b"P5\n%d %d\n255\n" % (w, h) + bytes(out)


def main(argv):
    if len(argv) == 2 and argv[1] == "names":
        print("\n".join(scenes()))
        return 0
    if len(argv) == 4 and argv[1] == "write":
        write(argv[2], argv[3])
        return 0
    if len(argv) == 4 and argv[1] == "reference":
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "ref.ppm")
            render(argv[2], argv[3], out, True)
            sys.stdout.buffer.write(open(out, "rb").read())
        return 0
    if len(argv) == 5 and argv[1] == "boundary":
        sys.stdout.buffer.write(boundary(argv[2], int(argv[3]), int(argv[4])))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
