#!/usr/bin/env python3
# A plain reference of the warp's two passes, written from their rules: mesh
# line splines with slopes held to +-0.75, each line cut evenly into cells,
# each cell's span scaled nearest onto four sub-positions at four samples a
# pixel, optionally shaded (flat, Gouraud, Phong), the sixteen samples
# averaged, then laid over the picture by their coverage. Target and source
# are the whole picture (same size).
#   warpref.py mesh.msh in.ppm out.ppm '{"horz": 1, "vert": 1, "shade": 0}'
# (out.ppm "-": to standard output)
# The shading words come from the mesh file; "type" and "reverse" from the
# JSON override them.
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meshfile  # noqa: E402


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def secant(t0, f0, t1, f1):
    return 0.75 if t1 == t0 else clamp((f1 - f0) / (t1 - t0), -0.75, 0.75)


def three(p0, p1, p2):
    (t0, f0), (t1, f1), (t2, f2) = p0, p1, p2
    a, b, c = t0 - t1, t0 - t2, t1 - t2
    a, b, c = a or 1000.0, b or 1000.0, c or 1000.0
    return clamp(c / (b * a) * f0 - (c - a) / (c * a) * f1 - a / (c * b) * f2, -0.75, 0.75)


def line_curves(pts):
    """pts: [(t, f)] along one mesh line. Returns per segment (t0, t1, f0, f1, c0..c3)."""
    n = len(pts)
    slopes = [0.0] * n
    slopes[0] = secant(*pts[0], *pts[1])
    for i in range(n - 1):
        slopes[i + 1] = secant(*pts[i], *pts[i + 1]) if i + 1 == n - 1 else three(pts[i], pts[i + 1], pts[i + 2])
    segs = []
    for i in range(n - 1):
        (t0, f0), (t1, f1) = pts[i], pts[i + 1]
        h = (t1 - t0) or 1000.0
        c1 = (f1 - f0) / h
        c2 = (c1 - slopes[i]) / h
        c3 = (slopes[i + 1] - c2 * h - c1) / (h * h)
        segs.append((t0, t1, f0, f1, c1, c2, c3))
    return segs


def evaluate(seg, t, linear):
    t0, t1, f0, f1, c1, c2, c3 = seg
    if linear:
        return f0 if t1 == t0 else f0 + (t - t0) * (f1 - f0) / (t1 - t0)
    return f0 + (t - t0) * (c1 + (t - t1) * (c2 + c3 * (t - t0)))


def scale_nearest(src, n_out):
    n_in = len(src)
    if n_in == n_out:
        return list(src)
    big, small = max(n_in, n_out), min(n_in, n_out)
    step, frac = big // small, ((small >> 1) + (big % small) * 256) // small
    acc, out = frac, []

    def nxt():
        nonlocal acc
        n = step - 1
        if acc >= 256:
            acc, n = acc - 256, step
        acc += frac
        return n

    if n_out < n_in:
        si = 0
        for _ in range(n_out):
            out.append(src[si])
            si = min(si + 1 + nxt(), n_in - 1)
    else:
        for p in src:
            k = 1 + nxt()
            out.extend([p] * k)
        out = out[:n_out]
    return out


def cell_angle(cell, span):
    a, b = abs(cell), abs(span)
    if b <= a or b == 0:
        return math.asin(1.0) if a == 0 else math.asin(1.0 - b / a)
    return -math.asin(1.0 - a / b)


def ramp(frm, to, count):
    return [frm + int((to - frm) * k / count) for k in range(1, count + 1)]


def shade_line(line, slots, cells, light_deg, m):
    """slots: [(cell, span, start)] for cells + closing; line: list of [b, g, r] lists."""
    kind = m["type"]
    reverse = m["reverse"]
    offsets = []  # per position from slots[0] start
    if kind == "FLAT":
        prev, carry = 0, 0
        for i in range(cells + 1):
            target, length = 0, 0
            if i < cells:
                ang = cell_angle(slots[i][0], slots[i][1])
                ang = -ang if reverse else ang
                depth = abs(m["depthHigh"] if ang >= 0 else m["depthLow"])
                target = int(depth * ang * 0.6366197629629073)
                length = slots[i + 1][2] - slots[i][2]
            offsets += ramp(prev, target, carry + length // 2)
            carry, prev = length - length // 2, target
    else:
        hs = []
        for i in range(cells):
            h = abs(slots[i][0]) * cell_angle(slots[i][0], slots[i][1]) * 0.6366197629629073
            h = -h if reverse else h
            if h > 0 and abs(m["depthHigh"]) != 100:
                h = (m["depthHigh"] * h + 50) * 0.01
            if h < 0 and abs(m["depthLow"]) != 100:
                h = (m["depthLow"] * h - 50) * 0.01
            hs.append(h)
        bnd = [0.0] * (cells + 1)
        for i in range(1, cells):
            dh = hs[i] - hs[i - 1]
            d = (abs(slots[i - 1][1]) + abs(slots[i][1])) // 2
            bnd[i] = 0.0 if dh == 0 else (1.57079635 if d == 0 else math.atan(dh / d))
        cen = [0.0] * cells
        if cells > 1:
            for i in range(cells):
                cen[i] = bnd[1] if i == 0 else bnd[cells - 1] if i == cells - 1 else (bnd[i] + bnd[i + 1]) / 2
        bnd[0], bnd[cells] = cen[0], cen[cells - 1]
        light = light_deg * 0.01745329
        if kind == "GOURAUD":
            def key(theta):
                phi = abs(theta + light)
                i = m["main"] * math.cos(phi) + m["fill"] if phi < 1.57079635 else m["fill"]
                return int(2.56 * i + 0.5)

            def value(k):
                return k - 256
        else:
            table = phong_table(m, light)
            fill_level = int(2.56 * m["fill"] + 0.5)

            def key(theta):
                return int((theta + light) * 1000)

            def value(k):
                lvl = fill_level if abs(k) >= 1570 else table[k] if k >= 0 else table[1570 - k]
                return lvl - 256
        prev, carry = key(bnd[0]), 0
        for i in range(cells + 1):
            edge = key(bnd[i])
            offsets += [value(v) for v in ramp(prev, edge, carry)]
            if i == cells:
                break
            length = slots[i + 1][2] - slots[i][2]
            centre = key(cen[i])
            offsets += [value(v) for v in ramp(edge, centre, length // 2)]
            carry, prev = length - length // 2, centre
    limit = max(s[2] for s in slots) + 1
    pos = max(slots[0][2], 0)
    for off in offsets:
        if pos >= limit or pos >= len(line):
            break
        line[pos] = [clamp(v + off, 0, 255) for v in line[pos][:3]] + line[pos][3:]
        pos += 1


def phong_table(m, light):
    table = [0] * 3140
    for half in range(2):
        for i in range(1570):
            t = 0.001 * i
            inten = math.cos(t) * m["main"] + m["fill"]
            a = abs(2 * t - light if half == 0 else 2 * t + light)
            if light != 0 and a < 1.57079635:
                inten += math.cos(a) ** (m["gloss"] * 0.1) * m["main"] * m["highlightValue"] * 0.01
            table[half * 1570 + i] = int(2.56 * inten + 0.5)
    return table


def warp_line(src, n_out, pos, boundaries, lines, cell_ext, m, light):
    """One line: boundaries[c] gives the curve segments of boundary c; returns n_out pixels."""
    cells = len(boundaries) - 1
    n_in = len(src)
    samples = [[[0, 0, 0, 0] for _ in range(4 * n_out)] for _ in range(4)]
    slots = [[(0, 0, 0)] * (cells + 1) for _ in range(4)]
    step, rem = max(1, n_in // cells), n_in % cells
    acc, first, end = cells >> 1, 0, 0
    last4 = 4 * n_out - 1
    for c in range(cells):
        if c > 0:
            first = min(end + 1, n_in - 1)
        end += step
        acc += rem
        if acc >= cells:
            end, acc = end + 1, acc - cells
        end = min(end, n_in - 1)
        segl, segr = boundaries[c](pos), boundaries[c + 1](pos)
        for s in range(4):
            t = pos + 0.25 * s
            a, b = evaluate(segl, t, lines == 1), evaluate(segr, t, lines == 1)
            sq = int(4 * a + 0.5)
            span = int(b + 0.5) - int(a + 0.5) + 1
            eq = sq + int(4 * (b - a + 1.0) + 0.5) - 1
            sq, eq = clamp(sq, 0, last4), clamp(eq, 0, last4)
            if eq < sq:
                continue
            part = scale_nearest(src[first:end + 1], eq - sq + 1)
            for k, p in enumerate(part):
                samples[s][sq + k] = list(p)
            slots[s][c] = (cell_ext[c], span, sq)
            if c == cells - 1:
                slots[s][cells] = (slots[s][cells][0], slots[s][cells][1], eq)
    if m["shade"]:
        for s in range(4):
            shade_line(samples[s], slots[s], cells, light, m)
    out = []
    for p in range(n_out):
        px = []
        for b in range(4):
            total = sum(samples[s][4 * p + k][b] for s in range(4) for k in range(4))
            px.append((total + 8) >> 4)
        out.append(px)
    return out


def main(mesh_path, in_path, out_path, options):
    with open(mesh_path, "rb") as fh:
        mesh = meshfile.read(fh.read())
    opts = json.loads(options)
    m = {k: mesh[k] for k in meshfile.SHADE_WORDS}
    m["type"] = opts.get("type", {31709: "FLAT", 31710: "GOURAUD", 31711: "PHONG"}[mesh["shadeType"]])
    m["reverse"] = bool(opts.get("reverse", 0))
    m["shade"] = bool(opts.get("shade", 0))
    with open(in_path, "rb") as fh:
        data = fh.read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    raw = parts[4]
    original = [[list(raw[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)]
    # Opaque pixels; where the warp leaves samples empty the coverage falls,
    # and the result is laid over the picture by it (premultiplied).
    img = [[px + [255] for px in row] for row in original]
    cols, rows = mesh["columns"], mesh["rows"]
    info = mesh["info"]
    left, top = mesh["target"][0], mesh["target"][1]

    def at(c, r):
        return info[r * (cols + 1) + c]

    # Curves down each mesh column (x of v) and along each mesh row (y of u).
    down = [line_curves([(at(c, r)["v"], at(c, r)["x"]) for r in range(rows + 1)]) for c in range(cols + 1)]
    across = [line_curves([(at(c, r)["u"], at(c, r)["y"]) for c in range(cols + 1)]) for r in range(rows + 1)]

    def column_boundary(c):
        def seg(y):
            k = 1
            while k < rows and at(c, k)["v"] <= y:
                k += 1
            s = down[c][k - 1]
            return (s[0], s[1], s[2] - left, s[3] - left, s[4], s[5], s[6])
        return seg

    def row_boundary(r):
        def seg(x):
            k = 1
            while k < cols and at(k, r)["u"] <= x:
                k += 1
            s = across[r][k - 1]
            return (s[0], s[1], s[2] - top, s[3] - top, s[4], s[5], s[6])
        return seg

    if opts.get("horz", 1):
        ext = [at(c + 1, 0)["u"] - at(c, 0)["u"] + 1 for c in range(cols)]
        bounds = [column_boundary(c) for c in range(cols + 1)]
        img = [warp_line(img[y], w, top + y, bounds, rows, ext, m, m["lightAngleH"]) for y in range(h)]
    if opts.get("vert", 1):
        ext = [at(0, r + 1)["v"] - at(0, r)["v"] + 1 for r in range(rows)]
        bounds = [row_boundary(r) for r in range(rows + 1)]
        for x in range(w):
            col = warp_line([img[y][x] for y in range(h)], h, left + x, bounds, cols, ext, m, m["lightAngleV"])
            for y in range(h):
                img[y][x] = col[y]
    for y in range(h):
        for x in range(w):
            a = img[y][x][3]
            img[y][x] = [clamp(img[y][x][b] + (original[y][x][b] * (255 - a) + 127) // 255, 0, 255) for b in range(3)]
    ppm = b"P6\n%d %d\n255\n" % (w, h) + bytes(v for row in img for px in row for v in px)
    if out_path == "-":
        sys.stdout.buffer.write(ppm)
    else:
        with open(out_path, "wb") as fh:
            fh.write(ppm)


if __name__ == "__main__":
    main(*sys.argv[1:5])
