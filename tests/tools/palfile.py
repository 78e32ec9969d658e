#!/usr/bin/env python3
# Checks a Full Palette file (.PAL) against its layout and the built-in
# default palette's formulas; prints "ok" or the first faults found.
# Usage: palfile.py file.pal
import sys


def expected(i):
    """red, green, blue of entry i where the default palette fixes them."""
    if i in (0, 255):
        return (0, 0, 0)
    fixed = {1: (255, 0, 0), 16: (0, 255, 0), 26: (0, 0, 255), 31: (255, 0, 255),
             96: (231, 212, 182), 111: (105, 68, 0)}
    if i in fixed:
        return fixed[i]
    if 112 <= i < 128:
        v = 255 - 17 * (i - 112)
        return (v, v, v)
    for base, chan in ((128, 0), (160, 1), (192, 2)):
        k = i - base
        if 0 <= k < 16:
            c = [0, 0, 0]
            c[chan] = (128 * 15 + 127 * k) // 15
            return tuple(c)
        k = i - base - 16
        if 0 <= k < 16:
            c = [16 * k + 15] * 3
            c[chan] = 255
            return tuple(c)
    levels10 = (64, 85, 106, 127, 148, 170, 191, 212, 233, 255)
    if 224 <= i < 234:
        v = levels10[i - 224]
        return (0, v, v)
    if 234 <= i < 245:
        v = (64, 83, 102, 121, 140, 159, 178, 197, 216, 235, 255)[i - 234]
        return (v, 0, v)
    if 245 <= i < 255:
        v = levels10[i - 245]
        return (v, v, 0)
    return None


def main():
    data = open(sys.argv[1], "rb").read()
    faults = []
    if len(data) != 4114:
        faults.append("size %d" % len(data))
    head = list(data[:18])
    want = [0, 1, 0, 0, 0, 0, 1, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
    if head != want:
        faults.append("header %s" % head)
    for i in range(256):
        e = data[18 + 16 * i:18 + 16 * (i + 1)]
        if len(e) < 16:
            break
        b, g, r, a = e[0], e[1], e[2], e[3]
        rgb = expected(i)
        if rgb is not None and (r, g, b) != rgb:
            faults.append("entry %d rgb %s, want %s" % (i, (r, g, b), rgb))
        if a != (0 if i == 0 else 255) or e[7] != a or e[12] != a:
            faults.append("entry %d alpha %d %d %d" % (i, a, e[7], e[12]))
        inks = (255 - b, 255 - g, 255 - r)
        if tuple(e[8:11]) != inks or e[11] != min(inks):
            faults.append("entry %d inks %s" % (i, list(e[8:12])))
        if r == g == b and e[4] != 0:
            faults.append("entry %d grey saturation %d" % (i, e[4]))
        if any(e[13:16]):
            faults.append("entry %d reserved %s" % (i, list(e[13:16])))
    print("ok" if not faults else "\n".join(faults[:10]))


main()
