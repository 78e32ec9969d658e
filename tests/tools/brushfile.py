#!/usr/bin/env python3
# Writes a custom brush set file as its layout is given: "ZCB", "I", "0500",
# the count, then per brush a 64-byte record of sixteen little-endian words
# and its bitmap of 4-byte pixels (blue, green, red, alpha), top row first.
# The brushes: the four painting modes, RGB and CMYK, 40x10 and 10x40; each
# pixel from the same formula as the test's.
import struct
import sys

BRUSHES = [(2831, 31001, 40, 10), (2832, 31003, 10, 40), (2833, 31001, 10, 40), (2834, 31003, 40, 10)]


def pixel(k, x, y):
    return bytes([(x * 7 + y * 3 + k) & 255, (x * y + 11 * k) & 255, (255 - x * 5 - k) & 255, (y * 13 + x) & 255])


def main(path):
    out = bytearray(b"ZCB" + b"I" + b"0500" + struct.pack("<i", len(BRUSHES)))
    for k, (mode, plane, w, h) in enumerate(BRUSHES):
        words = [2721 + k, mode, 100 + k, 200 + k, 300 + k, 400 + k, w, h, 32, w * 4, 4, plane, 0, w + k, h + k, 500 + k]
        out += struct.pack("<16i", *words)
        for y in range(h):
            for x in range(w):
                out += pixel(k, x, y)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
