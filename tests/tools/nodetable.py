#!/usr/bin/env python3
"""The node tool's commands on drawing objects, worked out from their rules
for the draw-mode test: a scene to load, and what a saved objects file must
hold after each command.

  nodetable.py scene OUT      writes OUT, a version-8 objects file of a
                              rectangle, an oval (both on the square body,
                              placed by their frames), an open path of two
                              nodes, a closed triangle, two squares
                              joined into one object and a square in a
                              group, at the pixels
                              SCENE names (64 object units a pixel of a
                              512 x 384 picture, y up)
  nodetable.py check CASE BEFORE AFTER
                              BEFORE is the scene as saved, AFTER the file
                              after CASE (below): prints what differs, exit
                              status 1 when anything does

Cases (the object, the nodes boxed, the command):
  rect-cusp     the rectangle, all nodes, Cusp: a closed path of the four
                placed corners (right bottom, right top, left top, left
                bottom), flags 60
  oval-symm     the oval, all nodes, Symmetric: the four nodes at 0.55 of
                the radii, flags 0 (equal lengths keep the incoming control)
  line-add      the open path, both nodes, Add: a copy of the first node in
                front (flags 12), and the segment into the second halved
                (h(a, b) = (a + b) >> 1), the new node cusp (12)
  tri-delete2   the triangle, two nodes, Delete: two coincident nodes with
                the third node's flags
  line-delete   the open path, both nodes, Delete: the object is gone
  line-join     the open path, both nodes, Join: a closed path of the same
                nodes, its closing segment straight
  oval-drag-in  the oval, its first node clicked and its incoming control
                dragged 10 pixels up: the outgoing control mirrors it
                through the node (a symmetric node); the curve now bulges
                past the nodes, so its identity frame is checked to cover them
  tri-break     the triangle, its third node, Break: an open path of its own
                points from that node round to it again (n + 1 nodes), the
                frame kept
  pair-cusp     the joined squares, all nodes, Cusp: each member a closed
                path of its points, flags 60, the joined object's frame
                rebuilt round both
  group-cusp    the group, all its nodes boxed, Cusp: nothing changes
A changed object is saved with its placed points and an identity frame
centred on its bounds (the centre rounded toward minus infinity), except
after Break; node flags are compared without the selection bits 1 and 2.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zaofile  # noqa: E402

U = 64
HEIGHT = 384
# Pixel rectangles (left, top row, right, bottom row) and points (x, row).
SCENE = {
    "rect": (40, 40, 120, 100),
    "oval": (200, 40, 300, 120),
    "line": ((60, 200), (160, 200)),
    "tri": ((250, 300), (350, 300), (300, 200)),
    # Two squares joined into one object.
    "pair": (((380, 200), (420, 200), (420, 240), (380, 240)), ((440, 200), (480, 200), (480, 240), (440, 240))),
    # A square in a group of its own.
    "group": ((400, 290), (460, 290), (460, 340), (400, 340)),
}


def doc(x, row):
    return x * U, (HEIGHT - 1 - row) * U


def square(typ, box):
    (left, top), (right, bottom) = doc(box[0], box[3]), doc(box[2], box[1])
    w, h = right - left, bottom - top
    o = zaofile.lasso([(left, top), (right, bottom)])
    o.update({"type": typ, "body": [-10000, -10000, 10000, 10000],
              "frame": [0, 0, 0, 20000, 20000, w, h, 0, (left + right) // 2, (top + bottom) // 2]})
    return o


def scene():
    line = zaofile.lasso([doc(*p) for p in SCENE["line"]])
    line["type"] = 3
    tri = zaofile.lasso([doc(*p) for p in SCENE["tri"]])
    members = [zaofile.lasso([doc(*p) for p in square_]) for square_ in SCENE["pair"]]
    pair = zaofile.lasso([doc(*p) for square_ in SCENE["pair"] for p in square_])
    pair.update({"type": 5, "body": members})
    group = zaofile.lasso([doc(*p) for p in SCENE["group"]])
    group.update({"type": 6, "body": [zaofile.lasso([doc(*p) for p in SCENE["group"]])]})
    objects = [square(0, SCENE["rect"]), square(1, SCENE["oval"]), line, tri, pair, group]
    return zaofile.write_file({"layers": [zaofile.DEFAULT_LAYER], "objects": objects}, 8)


def trunc(v):
    return int(math.trunc(v))


def place(frame, x, y):
    """A body point through a frame without rotation or skew."""
    cx, cy, _, bw, bh, w, h, _, ox, oy = frame
    dx, dy = x - cx, y - cy
    if w != bw and bw:
        dx = trunc(dx * w / bw)
    if h != bh and bh:
        dy = trunc(dy * h / bh)
    return dx + ox + cx, dy + oy + cy


def placed(o):
    """The node selection's placed points of an object: (x, y, inX, inY,
    outX, outY, flags)."""
    t, f = o["type"], o["frame"]
    if t == 0:
        left, top, right, bottom = o["body"]
        pts = [(x, y, x, y, x, y, 60) for x, y in ((right, bottom), (right, top), (left, top), (left, bottom))]
    elif t == 1:
        left, top, right, bottom = o["body"]
        cx, cy = trunc((left + right) / 2), trunc((top + bottom) / 2)
        rx, ry = trunc((right - left) / 2), trunc((bottom - top) / 2)
        kx, ky = trunc(rx * 0.55), trunc(ry * 0.55)
        pts = [(cx, cy + ry, cx - kx, cy + ry, cx + kx, cy + ry, 0),
               (cx + rx, cy, cx + rx, cy + ky, cx + rx, cy - ky, 0),
               (cx, cy - ry, cx + kx, cy - ry, cx - kx, cy - ry, 0),
               (cx - rx, cy, cx - rx, cy - ky, cx - rx, cy + ky, 0)]
    else:
        pts = [tuple(p) for p in o["body"]]
    out = []
    for p in pts:
        n, i, q = place(f, p[0], p[1]), place(f, p[2], p[3]), place(f, p[4], p[5])
        out.append(n + i + q + (p[6],))
    return out


def h(a, b):
    return (a + b) >> 1


def add(points, selected, closed):
    out = list(points)
    # Walking from the end keeps the earlier indexes.
    for i in sorted(selected, reverse=True):
        if i == 0 and not closed:
            p = out[0]
            out.insert(0, (p[0], p[1], p[0], p[1], p[0], p[1], 12))
            out[1] = (p[0], p[1], p[0], p[1]) + out[1][4:]
            continue
        prev = i - 1 if i > 0 else len(out) - 1
        p0, p3 = out[prev], out[i]
        P0, P1, P2, P3 = p0[0:2], p0[4:6], p3[2:4], p3[0:2]
        m01 = (h(P0[0], P1[0]), h(P0[1], P1[1]))
        m12 = (h(P1[0], P2[0]), h(P1[1], P2[1]))
        m23 = (h(P2[0], P3[0]), h(P2[1], P3[1]))
        m012 = (h(m01[0], m12[0]), h(m01[1], m12[1]))
        m123 = (h(m12[0], m23[0]), h(m12[1], m23[1]))
        n = (h(m012[0], m123[0]), h(m012[1], m123[1]))
        out[prev] = p0[:4] + m01 + (p0[6],)
        out[i] = p3[:2] + m23 + p3[4:]
        new = n + m012 + m123 + (12,)
        if i == 0:
            out.insert(0, new)
        else:
            out.insert(i, new)
    return out


def frame_of(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    w, h_ = max(right - left, 1), max(bottom - top, 1)
    return [(left + right) // 2, (top + bottom) // 2, 0, w, h_, w, h_, 0, 0, 0]


def expected(case, before):
    objs = before["objects"]
    rect, oval, line, tri, pair, _ = objs
    want = [None] * len(objs)  # None: unchanged
    if case == "rect-cusp":
        want[0] = (2, [p[:6] + (p[6] | 12,) for p in placed(rect)])
    elif case == "oval-symm":
        want[1] = (2, placed(oval))
    elif case == "line-add":
        want[2] = (3, add(placed(line), [0, 1], False))
    elif case == "tri-delete2":
        p = placed(tri)[2]
        want[3] = (2, [(p[0], p[1]) * 3 + (p[6],)] * 2)
    elif case == "line-delete":
        want[2] = "gone"
    elif case == "line-join":
        p = placed(line)
        first, last = p[0], p[-1]
        p[0] = first[:2] + first[:2] + first[4:]
        p[-1] = last[:4] + last[:2] + last[6:]
        want[2] = (2, p)
    elif case == "oval-drag-in":
        p = placed(oval)
        n = p[0]
        in_ = (n[2], n[3] + 10 * U)
        p[0] = n[:2] + in_ + (2 * n[0] - in_[0], 2 * n[1] - in_[1]) + (n[6],)
        want[1] = (2, p, "covers")
    elif case == "tri-break":
        pts = [tuple(q) for q in tri["body"]]
        want[3] = (3, [pts[2], pts[0], pts[1], pts[2]], tri["frame"])
    elif case == "group-cusp":
        pass  # a group has no nodes to edit: nothing changes
    elif case == "pair-cusp":
        want[4] = ("members", [(2, [p[:6] + (p[6] | 12,) for p in placed(m)]) for m in pair["body"]])
    else:
        raise SystemExit("no case %s" % case)
    return want


def compare_path(name, got, w):
    """What differs between a saved path object and what it must be: (type,
    points[, frame or "covers"])."""
    diffs = []
    typ, points = w[0], w[1]
    frame = w[2] if len(w) > 2 else frame_of(points)
    if got["type"] != typ:
        diffs.append("%s: type %d for %d" % (name, got["type"], typ))
    body = [tuple(p) for p in got["body"]]
    if [p[:6] for p in body] != [p[:6] for p in points]:
        diffs.append("%s: points %s for %s" % (name, body, points))
    flags = [p[6] & ~3 for p in body]
    if flags != [p[6] & ~3 for p in points]:
        diffs.append("%s: flags %s for %s" % (name, flags, [p[6] for p in points]))
    f = got["frame"]
    if frame == "covers":
        cx, cy, w_, h_ = f[0], f[1], f[5], f[6]
        identity = f[2] == 0 and f[7:] == [0, 0, 0] and f[3] == w_ and f[4] == h_
        inside = all(abs(q[0] - cx) * 2 <= w_ + 1 and abs(q[1] - cy) * 2 <= h_ + 1 for q in points)
        if not identity or not inside:
            diffs.append("%s: frame %s, not an identity frame round %s" % (name, f, points))
    elif f != frame:
        diffs.append("%s: frame %s for %s" % (name, f, frame))
    return diffs


def compare(case, before, after):
    diffs = []
    want = expected(case, before)
    b, a = before["objects"], list(after["objects"])
    kept = [i for i in range(len(b)) if want[i] != "gone"]
    if len(a) != len(kept):
        return ["%d objects saved for %d" % (len(a), len(kept))]
    for i, got in zip(kept, a):
        w = want[i]
        if w is None:
            if got != b[i]:
                diffs.append("object %d changed" % i)
        elif w[0] == "members":
            # A joined object: each member rewritten, the object's frame
            # rebuilt round them all.
            if got["type"] != 5 or len(got["body"]) != len(w[1]):
                diffs.append("object %d: type %d of %d members" % (i, got["type"], len(got["body"])))
                continue
            for k, (m, mw) in enumerate(zip(got["body"], w[1])):
                diffs += compare_path("object %d member %d" % (i, k), m, mw)
            everything = frame_of([p for mw in w[1] for p in mw[1]])
            if got["frame"] != everything:
                diffs.append("object %d: frame %s for %s" % (i, got["frame"], everything))
        else:
            diffs += compare_path("object %d" % i, got, w)
    return diffs


def main(argv):
    if len(argv) == 3 and argv[1] == "scene":
        open(argv[2], "wb").write(scene())
        return 0
    if len(argv) == 5 and argv[1] == "check":
        before = zaofile.read_file(open(argv[3], "rb").read())
        after = zaofile.read_file(open(argv[4], "rb").read())
        diffs = compare(argv[2], before, after)
        for d in diffs:
            print(d)
        return 1 if diffs else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
