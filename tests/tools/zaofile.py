#!/usr/bin/env python3
"""Objects files (".zao") written and read from their documented layout, for
the native tests of the objects file codec: fixtures of every version 1-8, the
values a reader must make of them once saved again as version 8, and a
field-by-field comparison of such a save.

  zaofile.py fixtures DIR            writes into DIR the fixture of every
                                     version (vN.zao), an image's empty set
                                     (its default layer, no objects:
                                     empty.zao) and groups nested N deep
                                     round a rectangle (nestN.zao, N 0, 64,
                                     65 and 3000)
  zaofile.py lassos OUT "X,Y X,Y ..." ...
                                     writes OUT, a version-8 file of one
                                     closed path (straight segments) for each
                                     argument, its nodes in document units,
                                     placed by a frame that keeps them where
                                     they are; an argument beginning "open"
                                     is an open path; with "group" first the
                                     paths are one group
  zaofile.py soft OUT N SOFT OPACITY "X,Y X,Y ..."
                                     writes OUT, a version-8 file of N
                                     copies of that closed path (as lassos
                                     writes it) filled soft by SOFT
                                     document units at OPACITY
  zaofile.py extreme OUT              writes OUT, a version-8 file of one
                                     square whose edge size, softness and
                                     shadow are 2^31-1 and whose ramp angle
                                     and centre are +-2^31
  zaofile.py bitmap OUT PATH         writes OUT, a version-8 file of one
                                     square filled with the bitmap at PATH
  zaofile.py describe FILE           prints a file's layers (flags and name)
                                     and its top-level objects (type, layer
                                     index and node count of a path or
                                     child count of a compound), one a line
  zaofile.py shapes FILE             prints each top-level object's type,
                                     its ten frame values and a path's
                                     nodes (x,y), one object a line
  zaofile.py points FILE             prints each top-level object's type and
                                     a path's points (x,y,inX,inY,outX,outY,
                                     flags), one object a line
  zaofile.py tree FILE               prints every object, children indented
                                     under their compound: type, frame and
                                     a path's points (x,y,flags)
  zaofile.py attrs FILE              prints each top-level object's type,
                                     fill, transparency, edge and shadow
                                     attributes, one object a line
  zaofile.py flags FILE              prints each top-level object's type,
                                     fill kind and its translucent-colour
                                     and blend flags, one object a line
  zaofile.py check VERSION[:I,J] SAVED ...
                                     each SAVED is that version's fixture
                                     read and saved again (only its top-level
                                     objects I, J... when given): prints each
                                     field that differs, exit status 1
"""
import copy
import struct
import sys

MAGIC = b"zao"

# ---- colours -------------------------------------------------------------
# A colour is the swatch's 13 stored bytes: blue, green, red, alpha,
# saturation, lightness, hue, alpha copy, yellow, magenta, cyan, black, alpha
# copy.


def derived(r, g, b, a):
    """The swatch of an RGB colour as a reader completes it: CMYK as 255 minus
    each channel with black the least of the three, and HLS for greys and pure
    primaries (the only colours the old fixtures use): lightness the mean of
    the largest and smallest channel, a grey has hue 0 and saturation 0, a
    primary saturation 255 and hue 0 (red), 85 (green) or 170 (blue)."""
    mx, mn = max(r, g, b), min(r, g, b)
    light = (mx + mn) // 2
    if mx == mn:
        sat, hue = 0, 0
    else:
        assert [r, g, b].count(0) == 2, "only greys and primaries"
        sat = 255
        hue = 0 if r else 85 if g else 170
    y, m, c = 255 - b, 255 - g, 255 - r
    return [b, g, r, a, sat, light, hue, a, y, m, c, min(y, m, c), a]


OLD_COLOURS = [(255, 0, 0, 255), (0, 200, 0, 128), (0, 0, 90, 255), (77, 77, 77, 10),
               (255, 255, 255, 255), (0, 0, 0, 0), (0, 31, 0, 255)]


def old_colour(i):
    return derived(*OLD_COLOURS[i % len(OLD_COLOURS)])


def new_colour(i):
    return [(i * 37 + k * 11 + 5) & 0xFF for k in range(13)]


def put_colour(out, col, version, stop):
    if version >= 6:
        out += bytes(col)
    elif stop:
        out += bytes([col[2], col[1], col[0], col[3]])
    else:
        out += bytes(col[0:4])


def get_colour(data, pos, version, stop):
    if version >= 6:
        return list(data[pos:pos + 13]), pos + 13
    p = data[pos:pos + 4]
    if len(p) < 4:
        raise ValueError("short colour")
    if stop:
        r, g, b, a = p
    else:
        b, g, r, a = p
    return derived(r, g, b, a), pos + 4


# ---- the documented defaults of a new attribute block --------------------
DEFAULT_TAIL = {
    "edgeSoftness": 0, "softness": 0, "byte5": 0, "words": [0, 0, 0],
    "shadowOn": 0, "shadowPlace": 1, "shadow": [5, 450, 3, 255],
    "colour1": [0] * 13, "shadowColour": derived(0, 0, 0, 255),
}
DEFAULT_LAYER = {"flags": 15, "name": b"A Layer".ljust(256, b"\0")}

# ---- writing -------------------------------------------------------------


def i32(out, *values):
    for v in values:
        out += struct.pack("<i", v)


def u32(out, v):
    out += struct.pack("<I", v)


def fixed(text, size):
    assert len(text) <= size
    return text.ljust(size, b"\0")


def write_attrs(out, a, v):
    out += bytes([a["place"], a["translucent"], a["blend"], a["openOutline"]])
    i32(out, *a["edge"])
    put_colour(out, a["edgeColour"], v, False)
    i32(out, a["transparency"], a["fillKind"], *a["ramp"])
    if a["fillKind"] in (5, 7):
        for c in a["table"]:
            put_colour(out, c, v, False)
    for s0, s1, c in a["stops"]:
        i32(out, s0, s1)
        put_colour(out, c, v, True)
    if a["fillKind"] == 6:
        bm = a["bitmap"]
        out += fixed(bm["path"], 260 if v >= 5 else 144)
        if v >= 8:
            i32(out, bm["format"], bm["image"])
        if v >= 3:
            i32(out, bm["mode"])
    if v >= 7:
        i32(out, a["edgeSoftness"], a["softness"])
        out += bytes([a["byte5"]])
        i32(out, *a["words"])
        out += bytes([a["shadowOn"], a["shadowPlace"]])
        i32(out, *a["shadow"])
        out += bytes(a["colour1"])
        out += bytes(a["shadowColour"])


def write_text(out, t, v):
    i32(out, len(t["lines"]), 0)
    if v >= 2:
        i32(out, t["first"], 0, 0, *t["five"], 0)
        out += t["font"]
        i32(out, *t["five2"], t["one"])
    if v >= 5:
        sf = t["second"]
        i32(out, 1 if sf else 0)
        if sf:
            i32(out, *sf["five"])
            out += bytes(sf["seven"]) + bytes([sf["one"]])
    for three, objs in t["lines"]:
        i32(out, *three)
        write_list(out, objs, v)


def write_object(out, o, v):
    out += bytes([o["type"]])
    if v >= 4:
        i32(out, o["kind"])
    out += bytes([o["flags"]])
    i32(out, *o["extent"], *o["bounds"])
    if v >= 2:
        i32(out, *o["second"])
    if v >= 7:
        i32(out, o["layer"])
    write_attrs(out, o["attrs"], v)
    i32(out, *o["frame"])
    t, body = o["type"], o["body"]
    if t in (0, 1):
        i32(out, *body)
    elif t in (2, 3):
        i32(out, len(body))
        for p in body:
            i32(out, *p)
    elif t == 4:
        write_text(out, body, v)
    else:
        write_list(out, body, v)


def write_list(out, objs, v):
    for o in objs:
        i32(out, 1)
        write_object(out, o, v)
    i32(out, 0)


def write_file(model, v):
    out = bytearray(MAGIC + bytes([v]))
    if v >= 7:
        i32(out, len(model["layers"]))
        for layer in model["layers"]:
            u32(out, layer["flags"])
            out += layer["name"]
    write_list(out, model["objects"], v)
    return bytes(out)

# ---- reading -------------------------------------------------------------


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("file ends at %d, %d bytes wanted" % (len(self.data), n))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def ints(self, n):
        return list(struct.unpack("<%di" % n, self.take(4 * n)))

    def int(self):
        return self.ints(1)[0]

    def byte(self):
        return self.take(1)[0]

    def colour(self, v, stop=False):
        c, self.pos = get_colour(self.data, self.pos, v, stop)
        if c is None or len(c) < 13:
            raise ValueError("short colour")
        return c


def read_attrs(r, v):
    a = {}
    a["place"], a["translucent"], a["blend"], a["openOutline"] = r.take(4)
    a["edge"] = r.ints(5)
    a["edgeColour"] = r.colour(v)
    vals = r.ints(7)
    a["transparency"], a["fillKind"], a["ramp"] = vals[0], vals[1], vals[2:]
    a["table"] = [r.colour(v) for _ in range(256)] if a["fillKind"] in (5, 7) else None
    a["stops"] = []
    for _ in range(8):
        s0, s1 = r.ints(2)
        a["stops"].append((s0, s1, r.colour(v, True)))
    a["bitmap"] = None
    if a["fillKind"] == 6:
        bm = {"path": r.take(260 if v >= 5 else 144).split(b"\0")[0]}
        bm["format"], bm["image"] = r.ints(2) if v >= 8 else (-1, 0)
        bm["mode"] = r.int() if v >= 3 else 0
        a["bitmap"] = bm
    if v >= 7:
        a["edgeSoftness"], a["softness"] = r.ints(2)
        a["byte5"] = r.byte()
        a["words"] = r.ints(3)
        a["shadowOn"], a["shadowPlace"] = r.take(2)
        a["shadow"] = r.ints(4)
        a["colour1"] = list(r.take(13))
        a["shadowColour"] = list(r.take(13))
    else:
        a.update(copy.deepcopy(DEFAULT_TAIL))
    return a


def read_text(r, v):
    count, _ = r.ints(2)
    t = {"first": 0, "five": [0] * 5, "font": bytes(144), "five2": [0] * 5, "one": 0, "second": None}
    if v >= 2:
        t["first"] = r.int()
        r.ints(2)
        t["five"] = r.ints(5)
        r.int()
        t["font"] = r.take(144)
        t["five2"] = r.ints(5)
        t["one"] = r.int()
    if v >= 5 and r.int():
        t["second"] = {"five": r.ints(5), "seven": list(r.take(7)), "one": r.byte()}
    t["lines"] = []
    for _ in range(count):
        t["lines"].append((r.ints(3), read_list(r, v)))
    return t


def read_object(r, v):
    o = {"type": r.byte()}
    o["kind"] = r.int() if v >= 4 else 0
    o["flags"] = r.byte()
    rects = r.ints(8)
    o["extent"], o["bounds"] = rects[:4], rects[4:]
    o["second"] = r.ints(4) if v >= 2 else [0] * 4
    o["layer"] = r.int() if v >= 7 else 0
    o["attrs"] = read_attrs(r, v)
    o["frame"] = r.ints(10)
    t = o["type"]
    if t in (0, 1):
        o["body"] = r.ints(4)
    elif t in (2, 3):
        o["body"] = [tuple(r.ints(7)) for _ in range(r.int())]
    elif t == 4:
        o["body"] = read_text(r, v)
    elif t <= 7:
        o["body"] = read_list(r, v)
    else:
        raise ValueError("object type %d" % t)
    return o


def read_list(r, v):
    objs = []
    while r.int():
        objs.append(read_object(r, v))
    return objs


def read_file(data):
    r = Reader(data)
    if r.take(3) != MAGIC:
        raise ValueError("no signature")
    v = r.byte()
    model = {"version": v, "layers": [DEFAULT_LAYER]}
    if v >= 7:
        n = r.int()
        model["layers"] = [{"flags": struct.unpack("<I", r.take(4))[0], "name": r.take(256)} for _ in range(n)]
    model["objects"] = read_list(r, v)
    if r.pos != len(data):
        raise ValueError("%d bytes after the object list" % (len(data) - r.pos))
    return model

# ---- the fixtures ----------------------------------------------------------

MISSING = b"C:\\FILLS\\MISSING.BMP"  # the tests' bitmap-fill table cannot find it


def attrs(v, seed, fill_kind, bitmap=None):
    col = new_colour if v >= 6 else old_colour
    a = {"place": seed & 1, "translucent": 1, "blend": 1, "openOutline": 0,
         "edge": [200 + seed, 1 + seed % 3, 3, 4, 45],
         "edgeColour": col(seed),
         "transparency": 250 - seed, "fillKind": fill_kind,
         # a negative centre shows the old files' scaling truncating toward zero
         "ramp": [900 + seed, -1000 - seed, 2345, seed, 40],
         "table": [col(seed + i) for i in range(256)] if fill_kind in (5, 7) else None,
         "stops": [(i * 10 + seed, -i, col(seed + 3 * i)) for i in range(8)],
         "bitmap": bitmap}
    if v >= 7:
        a.update({"edgeSoftness": 2 + seed, "softness": 7, "byte5": 0x5A, "words": [11, -12, 13],
                  "shadowOn": 1, "shadowPlace": 0, "shadow": [9, 1800, 6, 99],
                  "colour1": new_colour(seed + 50), "shadowColour": new_colour(seed + 60)})
    else:
        a.update(copy.deepcopy(DEFAULT_TAIL))
    return a


def node(v, seed, typ, body, fill_kind=1, layer=0, bitmap=None):
    return {"type": typ, "kind": (seed % 3) if v >= 4 else 0, "flags": 0x20 + seed,
            "extent": [seed, -seed, 100 + seed, 50], "bounds": [-10000, -10000, 10000, 10000],
            "second": [seed, 2, 3, 4] if v >= 2 else [0] * 4, "layer": layer,
            "attrs": attrs(v, seed, fill_kind, bitmap),
            "frame": [seed, 1, 0, 20000, 20000, 300 + seed, 200, 450, -5, 6], "body": body}


def path(n, seed):
    return [tuple(seed * 100 + i * 7 + k for k in range(6)) + (16 if i % 2 else 32,) for i in range(n)]


def font_block(name):
    return fixed(name + b"\0" + bytes(range(1, 40)), 144)


def fixture(v):
    layers = [DEFAULT_LAYER]
    if v >= 7:
        layers = [{"flags": 6, "name": fixed(b"Top", 256)},
                  # bytes after the name's zero belong to the record too
                  {"flags": 7, "name": fixed(b"Middle\0junk", 256)},
                  {"flags": 4, "name": fixed(b"", 256)}]

    def lay(i):
        return i if v >= 7 else 0
    text = {"first": 28105 if v >= 2 else 0, "five": [12, 100, 28104, -3, 25] if v >= 2 else [0] * 5,
            "font": font_block(b"Serif Face") if v >= 2 else bytes(144),
            "five2": [1, 2, 3, 4, 5] if v >= 2 else [0] * 5, "one": 700 if v >= 2 else 0,
            "second": {"five": [6, 7, 8, 9, 10], "seven": [1, 2, 3, 4, 5, 6, 7], "one": 9} if v >= 5 else None,
            "lines": [([0, -120, 2], [node(v, 20, 2, path(3, 20), layer=lay(1)),
                                      node(v, 21, 5, [node(v, 22, 2, path(2, 22), layer=lay(1)),
                                                      node(v, 23, 2, path(4, 23), layer=lay(1))], layer=lay(1))]),
                      ([0, -240, 0], [])]}
    empty_text = dict(copy.deepcopy(text), lines=[], second=None)
    tile = {"path": b"C:\\FILLS\\TILE.BMP", "format": 3 if v >= 8 else -1, "image": 2 if v >= 8 else 0,
            "mode": 3 if v >= 3 else 0}
    gone = {"path": MISSING, "format": -1, "image": 0, "mode": 1 if v >= 3 else 0}
    objects = [
        node(v, 1, 0, [-10000, -10000, 10000, 10000], 1, lay(1)),
        node(v, 2, 1, [-10000, -10000, 10000, 10000], 2, lay(2)),
        node(v, 3, 2, path(3, 3), 5, lay(99)),
        node(v, 4, 3, path(2, 4), 7, lay(-3)),
        node(v, 5, 4, text, 1, lay(1)),
        node(v, 6, 4, empty_text, 0, lay(0)),
        node(v, 7, 5, [node(v, 8, 2, path(3, 8), layer=lay(2)), node(v, 9, 2, path(0, 9), layer=lay(2))], 6, lay(2),
             tile),
        node(v, 10, 7, [node(v, 11, 6, [node(v, 12, 0, [-10000, -10000, 10000, 10000], 6, lay(0), gone),
                                        node(v, 13, 1, [-10000, -10000, 10000, 10000], 3, lay(0))], layer=lay(0)),
                        node(v, 14, 3, path(5, 14), layer=lay(0))], 3, lay(0)),
    ]
    return {"version": v, "layers": layers, "objects": objects}

# ---- what a reader makes of a fixture ----------------------------------------


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def expected_object(o, v, nlayers):
    o = copy.deepcopy(o)
    a = o["attrs"]
    if v < 5:
        a["ramp"][1] = trunc_div(a["ramp"][1] * 1000, 116)
        a["ramp"][2] = trunc_div(a["ramp"][2] * 1000, 116)
    if v == 7:
        a["shadow"], a["shadowPlace"] = [5, 0, 3, 255], 1
    bm = a["bitmap"]
    if bm is not None and bm["path"] == MISSING:
        a["fillKind"], a["bitmap"] = 1, None
    if a["fillKind"] not in (5, 7):
        a["table"] = None
    if not 0 <= o["layer"] < nlayers:
        o["layer"] = 0
    t = o["type"]
    if t == 4:
        o["body"]["lines"] = [(three, [expected_object(c, v, nlayers) for c in objs])
                              for three, objs in o["body"]["lines"]]
    elif t >= 5:
        o["body"] = [expected_object(c, v, nlayers) for c in o["body"]]
    return o


def expected(model, only=None):
    v = model["version"]
    objs = model["objects"]
    if only is not None:
        objs = [objs[i] for i in only]
    return {"version": 8, "layers": model["layers"],
            "objects": [expected_object(o, v, len(model["layers"])) for o in objs]}


def differences(want, got, where="file"):
    if isinstance(want, dict) and isinstance(got, dict):
        out = []
        for k in sorted(set(want) | set(got)):
            if k not in want or k not in got:
                out.append("%s.%s: only in %s" % (where, k, "expected" if k in want else "saved"))
            else:
                out += differences(want[k], got[k], "%s.%s" % (where, k))
        return out
    if isinstance(want, (list, tuple)) and isinstance(got, (list, tuple)) and not isinstance(want, bytes):
        if len(want) != len(got):
            return ["%s: %d entries expected, %d saved" % (where, len(want), len(got))]
        out = []
        for i, (w, g) in enumerate(zip(want, got)):
            out += differences(w, g, "%s[%d]" % (where, i))
        return out
    return [] if want == got else ["%s: expected %r, saved %r" % (where, want, got)]


def nested(depth):
    inner = node(8, 1, 0, [-10000, -10000, 10000, 10000])
    for i in range(depth):
        inner = node(8, 2 + i % 5, 6, [inner])
    return {"version": 8, "layers": [DEFAULT_LAYER], "objects": [inner]}


def check(spec, saved):
    version, _, only = spec.partition(":")
    want = expected(fixture(int(version)), [int(x) for x in only.split(",")] if only else None)
    try:
        got = read_file(open(saved, "rb").read())
    except ValueError as e:
        return ["%s: %s" % (saved, e)]
    return ["%s: %s" % (saved, d) for d in differences(want, got)]


def lasso(points):
    xs, ys = [x for x, _ in points], [y for _, y in points]
    left, top, right, bottom = min(xs), min(ys), max(xs), max(ys)
    w, h = max(right - left, 1), max(bottom - top, 1)
    o = node(8, 0, 2, [(x, y, x, y, x, y, 16 | 32) for x, y in points])
    o.update({"kind": 0, "flags": 0, "extent": [left, top, right, bottom], "bounds": [left, top, right, bottom],
              "second": [0] * 4, "layer": 0,
              "frame": [(left + right) // 2, (top + bottom) // 2, 0, w, h, w, h, 0, 0, 0]})
    o["attrs"].update(copy.deepcopy(DEFAULT_TAIL))
    return o


def main(argv):
    if len(argv) >= 4 and argv[1] == "lassos":
        grouped = argv[3] == "group"
        objects = []
        for arg in argv[4 if grouped else 3:]:
            words = arg.split()
            o = lasso([tuple(int(v) for v in p.split(",")) for p in words if p != "open"])
            if words[0] == "open":
                o["type"] = 3
            objects.append(o)
        if grouped:
            group = lasso([tuple(p[:2]) for o in objects for p in o["body"]])
            group.update({"type": 6, "body": objects})
            objects = [group]
        open(argv[2], "wb").write(write_file({"layers": [DEFAULT_LAYER], "objects": objects}, 8))
        return 0
    if len(argv) == 7 and argv[1] == "soft":
        one = lasso([tuple(int(v) for v in p.split(",")) for p in argv[6].split()])
        one["attrs"]["softness"], one["attrs"]["transparency"] = int(argv[4]), int(argv[5])
        objects = [copy.deepcopy(one) for _ in range(int(argv[3]))]
        open(argv[2], "wb").write(write_file({"layers": [DEFAULT_LAYER], "objects": objects}, 8))
        return 0
    if len(argv) == 3 and argv[1] == "extreme":
        # One square whose sizes, softness, shadow and ramp lie far beyond
        # anything the settings give.
        one = lasso([(100, 100), (9000, 100), (9000, 9000), (100, 9000)])
        a = one["attrs"]
        big, low = 2 ** 31 - 1, -2 ** 31
        a["edge"][2:4] = [big, big]
        a["edgeSoftness"], a["softness"] = big, big
        a["shadowOn"], a["shadow"] = 1, [big, low, big, 255]
        a["ramp"][0:3] = [low, big, low]
        open(argv[2], "wb").write(write_file({"layers": [DEFAULT_LAYER], "objects": [one]}, 8))
        return 0
    if len(argv) == 4 and argv[1] == "bitmap":
        # One square filled with the picture of that path.
        one = lasso([(100, 100), (9000, 100), (9000, 9000), (100, 9000)])
        one["attrs"]["fillKind"] = 6
        one["attrs"]["bitmap"] = {"path": argv[3].encode("latin-1"), "format": -1, "image": 0, "mode": 0}
        open(argv[2], "wb").write(write_file({"layers": [DEFAULT_LAYER], "objects": [one]}, 8))
        return 0
    if len(argv) == 3 and argv[1] == "fixtures":
        for v in range(1, 9):
            open("%s/v%d.zao" % (argv[2], v), "wb").write(write_file(fixture(v), v))
        open(argv[2] + "/empty.zao", "wb").write(write_file({"layers": [DEFAULT_LAYER], "objects": []}, 8))
        for depth in (0, 64, 65, 3000):
            open("%s/nest%d.zao" % (argv[2], depth), "wb").write(write_file(nested(depth), 8))
        return 0
    if len(argv) == 3 and argv[1] == "describe":
        model = read_file(open(argv[2], "rb").read())
        for layer in model["layers"]:
            print("layer %d %s" % (layer["flags"], layer["name"].split(b"\0")[0].decode("latin-1")))
        for o in model["objects"]:
            nodes = len(o["body"]) if o["type"] in (2, 3, 5, 6, 7) else 0
            print("object %d %d %d" % (o["type"], o["layer"], nodes))
        return 0
    if len(argv) == 3 and argv[1] == "shapes":
        # One line an object: its type, its frame, then its nodes' x,y.
        for o in read_file(open(argv[2], "rb").read())["objects"]:
            nodes = ["%d,%d" % p[:2] for p in o["body"]] if o["type"] in (2, 3) else []
            print(" ".join([str(o["type"])] + [str(v) for v in o["frame"]] + nodes))
        return 0
    if len(argv) == 3 and argv[1] == "points":
        # One line an object: its type, then a path's points, each seven values
        # (node, incoming and outgoing control, flags) joined by commas.
        for o in read_file(open(argv[2], "rb").read())["objects"]:
            points = [",".join(str(v) for v in p) for p in o["body"]] if o["type"] in (2, 3) else []
            print(" ".join([str(o["type"])] + points))
        return 0
    if len(argv) == 3 and argv[1] == "tree":
        def show(objs, depth):
            for o in objs:
                points = ["%d,%d,%d" % (p[0], p[1], p[6]) for p in o["body"]] if o["type"] in (2, 3) else []
                print(" " * depth + " ".join([str(o["type"])] + [str(v) for v in o["frame"]] + points))
                if o["type"] in (5, 6, 7):
                    show(o["body"], depth + 1)
        show(read_file(open(argv[2], "rb").read())["objects"], 0)
        return 0
    if len(argv) == 3 and argv[1] == "flags":
        # One line an object: its fill's colour flags.
        for o in read_file(open(argv[2], "rb").read())["objects"]:
            a = o["attrs"]
            print("type=%d fill=%d translucent=%d blend=%d" % (o["type"], a["fillKind"], a["translucent"],
                                                                a["blend"]))
        return 0
    if len(argv) == 3 and argv[1] == "attrs":
        # One line an object: the attributes a tool gives it.
        def rgb(c):
            return "%d,%d,%d" % (c[2], c[1], c[0])
        for o in read_file(open(argv[2], "rb").read())["objects"]:
            a = o["attrs"]
            print("type=%d fill=%d colour=%s trans=%d edge=%s edgecolour=%s edgesoft=%d soft=%d shadow=%d,%d,%s "
                  "shadowcolour=%s" % (o["type"], a["fillKind"], rgb(a["stops"][0][2]), a["transparency"],
                                       ",".join(map(str, a["edge"])), rgb(a["edgeColour"]), a["edgeSoftness"],
                                       a["softness"], a["shadowOn"], a["shadowPlace"],
                                       ",".join(map(str, a["shadow"])), rgb(a["shadowColour"])))
        return 0
    if len(argv) >= 4 and argv[1] == "check" and len(argv) % 2 == 0:
        diffs = []
        for i in range(2, len(argv), 2):
            diffs += check(argv[i], argv[i + 1])
        for d in diffs[:40]:
            print(d)
        return 1 if diffs else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.setrecursionlimit(50000)
    sys.exit(main(sys.argv))
