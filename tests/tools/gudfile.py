#!/usr/bin/env python3
# Writes and reads guides files (.GUD) as their layout is given: text lines
# ending in CR LF; "ZAN Ruler Guides"; "Version 5.00"; five decimal numbers
# (vertical count, horizontal count, image width, image height, unit index
# 0 pixels, 1 hundredths of an inch, 2 tenths of a millimetre, 3 tenths of a
# point); the vertical values each followed by one blank; the horizontal ones
# likewise.
#   gudfile.py write out.gud '{"v": [50, 100], "h": [7], "size": [1000, 500], "unit": 1}' [out2.gud '{...}' ...]
#     optional keys: "header", "version" (the first two lines as given),
#     "counts" (line 3's counts in place of the lists' lengths)
#   gudfile.py read in.gud      (prints the fields as JSON)
import json
import sys


def write(path, spec):
    v, h = spec.get("v", []), spec.get("h", [])
    counts = spec.get("counts", [len(v), len(h)])
    w, ht = spec.get("size", [0, 0])
    lines = [spec.get("header", "ZAN Ruler Guides"), spec.get("version", "Version 5.00"),
             "%d %d %d %d %d" % (counts[0], counts[1], w, ht, spec.get("unit", 0)),
             "".join("%d " % x for x in v), "".join("%d " % y for y in h)]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))


def read(path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    lines = text.split("\r\n")
    head = [int(x) for x in lines[2].split()]
    out = {"header": lines[0], "version": lines[1], "counts": head[:2], "size": head[2:4], "unit": head[4],
           "v": [int(x) for x in lines[3].split()], "h": [int(x) for x in lines[4].split()],
           "crlf": text.count("\r\n") == text.count("\n")}
    print(json.dumps(out))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        for at in range(2, len(sys.argv) - 1, 2):
            write(sys.argv[at], json.loads(sys.argv[at + 1]))
    else:
        read(sys.argv[2])
