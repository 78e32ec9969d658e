#!/usr/bin/env python3
# Writes and reads warp mesh files (.MSH) as their layout is given: a 256-byte
# header of little-endian 32-bit words (magic 19799, version 100, columns,
# rows, frame, frame at set-up, target, target at set-up, source, source size,
# six scale words, the shading words, flags, zeros), then (columns+1)(rows+1)
# mesh-space points of four words and as many 60-byte point records.
#   meshfile.py write out.msh '{"columns": 1, "rows": 1, "target": [0, 0, 63, 47],
#                               "moves": {"1,1": [31, 47]}, "flags": 2048}'
#   meshfile.py read in.msh     (prints every field as JSON)
# An output path "-" writes to standard output.
import json
import struct
import sys

HEADER = 256
SHADE_WORDS = ["depthHigh", "depthLow", "lightAngleH", "lightAngleV", "fill", "main", "highlightValue", "gloss"]
DEFAULTS = {"depthHigh": 100, "depthLow": 100, "lightAngleH": 20, "lightAngleV": 0, "fill": 30, "main": 70,
            "highlightValue": 20, "gloss": 500, "shadeType": 31711, "flags": 0x60}


def grid(first, last, count):
    """The grid lines of the program's regular grid: the remainder spread by an
    accumulator starting at count >> 1."""
    extent, at, x, acc = last - first, [first], first, count >> 1
    for _ in range(count):
        x += extent // count
        acc += extent % count
        if acc >= count:
            x, acc = x + 1, acc - count
        at.append(min(x, last))
    at[-1] = last
    return at


def build(spec):
    c, r = spec["columns"], spec["rows"]
    l, t, rt, b = spec["target"]
    xs, ys = grid(l, rt, c), grid(t, b, r)
    moves = {tuple(int(v) for v in k.split(",")): p for k, p in spec.get("moves", {}).items()}
    frame = [l, t, l, b, rt, b, rt, t]
    w, h = rt - l, b - t
    words = dict(DEFAULTS)
    words.update({k: v for k, v in spec.items() if k in DEFAULTS})
    head = struct.pack("<4i", 19799, 100, c, r) + struct.pack("<8i", *frame) + struct.pack("<8i", *frame)
    head += struct.pack("<4i", l, t, rt, b) * 2 + struct.pack("<4i", *spec.get("source", [l, t, rt, b]))
    head += struct.pack("<2i", *spec.get("sourceSize", [rt - l + 1, b - t + 1]))
    head += struct.pack("<6i", w, w, h, h, h, w)
    head += struct.pack("<8i", *[words[k] for k in SHADE_WORDS]) + struct.pack("<i", words["shadeType"])
    head += struct.pack("<I", words["flags"])
    head += bytes(HEADER - len(head))
    points, infos = b"", b""
    for row in range(r + 1):
        for col in range(c + 1):
            x, y = moves.get((col, row), (xs[col], ys[row]))
            points += struct.pack("<4i", x, y, x, y)
            edges = (0x10 if row == 0 else 0) | (2 if col == 0 else 0) | (4 if col == c else 0) | (8 if row == r else 0)
            infos += struct.pack("<4i10f4B", x, y, xs[col], ys[row], *([0.0] * 10), col & 255, row & 255, edges, 0)
    return head + points + infos


def read(data):
    magic, version, c, r = struct.unpack_from("<4i", data, 0)
    out = {"magic": magic, "version": version, "columns": c, "rows": r}
    words = struct.unpack_from("<46i", data, 16)
    out["frame"], out["frameStart"] = list(words[0:8]), list(words[8:16])
    out["target"], out["targetStart"], out["source"] = list(words[16:20]), list(words[20:24]), list(words[24:28])
    out["sourceSize"], out["frameEdges"] = list(words[28:30]), list(words[30:36])
    for k, v in zip(SHADE_WORDS, words[36:44]):
        out[k] = v
    out["shadeType"], out["flags"] = words[44], words[45] & 0xFFFFFFFF
    out["zeros"] = data[200:256] == bytes(56)
    n = (c + 1) * (r + 1)
    out["points"] = [list(struct.unpack_from("<4i", data, HEADER + 16 * i)) for i in range(n)]
    base = HEADER + 16 * n
    out["info"] = []
    for i in range(n):
        f = struct.unpack_from("<4i10f4B", data, base + 60 * i)
        out["info"].append({"x": f[0], "y": f[1], "u": f[2], "v": f[3], "column": list(f[4:9]), "row": list(f[9:14]),
                            "index": [f[14], f[15]], "flags": f[16], "zero": f[17]})
    out["size"] = len(data)
    return out


if __name__ == "__main__":
    if sys.argv[1] == "write":
        data = build(json.loads(sys.argv[3]))
        if sys.argv[2] == "-":
            sys.stdout.buffer.write(data)
        else:
            with open(sys.argv[2], "wb") as fh:
                fh.write(data)
    else:
        with open(sys.argv[2], "rb") as fh:
            print(json.dumps(read(fh.read())))
