#!/usr/bin/env python3
# Draws the panels' own pictures: the New Image dialog's orientation pages
# (32x32 32-bit icons) and the colour bar's arrow faces (18x18 bitmaps).
# Run from resources/panels/.
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from buttonface import Face  # noqa: E402


def write_icon(name, pixels, size=32):
    # pixels: rows top-down of (r, g, b, a)
    xor = b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = (size + 31) // 32 * 4
    and_mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + xor + and_mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    with open(name, "wb") as f:
        f.write(directory + image)


def page(width, height):
    clear = (0, 0, 0, 0)
    px = [[clear] * 32 for _ in range(32)]
    left, top = (32 - width) // 2, (32 - height) // 2
    right, bottom = left + width - 1, top + height - 1
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            edge = x in (left, right) or y in (top, bottom)
            px[y][x] = (0, 0, 0, 255) if edge else (255, 255, 255, 255)
    # a sun and a hill, so the page reads as a picture
    sx, sy = left + width // 4, top + height // 4
    for y in range(sy - 2, sy + 3):
        for x in range(sx - 2, sx + 3):
            if (x - sx) ** 2 + (y - sy) ** 2 <= 5:
                px[y][x] = (240, 180, 0, 255)
    for x in range(left + 1, right):
        crest = bottom - 1 - max(0, (width // 2) - abs(x - (left + width * 2 // 3))) * height // (2 * width)
        for y in range(max(crest, top + 1), bottom):
            px[y][x] = (40, 140, 60, 255)
    return px


write_icon("landscape.ico", page(30, 20))
write_icon("portrait.ico", page(20, 30))


# The colour bar's arrows: a black triangle pointing left or right on the
# button face.
def arrow(name, left):
    face = Face(18)
    for i in range(5):
        x = 6 + i if left else 11 - i
        face.line(x, 9 - i, x, 8 + i, (0, 0, 0))
    face.save(name)


arrow("palbar_left.bmp", True)
arrow("palbar_right.bmp", False)
