#!/usr/bin/env python3
# Draws the about box's picture (500x332) and its two button faces (25x25),
# 24-bit BMP. Run from resources/about/.
import math
import struct


def save(name, w, h, pixel):
    row = w * 3 + (-w * 3) % 4
    data = bytearray()
    for y in reversed(range(h)):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 54) + header + bytes(data))


# Block letters of the program's name, 5x7 cells.
GLYPHS = {
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
}
WORD, CELL = "ZADIRI", 10
WORD_W = len(WORD) * 6 * CELL - CELL
LEFT, TOP = (500 - WORD_W) // 2, 120


def letter_on(x, y):
    cx, cy = (x - LEFT) // CELL, (y - TOP) // CELL
    if x < LEFT or y < TOP or cy >= 7 or cx >= len(WORD) * 6:
        return False
    g, col = divmod(cx, 6)
    return col < 5 and GLYPHS[WORD[g]][cy][col] == "1"


def picture(x, y):
    if letter_on(x, y):
        return (255, 255, 255)
    if letter_on(x - 4, y - 4):
        return (20, 20, 40)
    # a sky running into a sunset over rolling hills
    hill = 250 + 18 * math.sin(x / 45.0) + 10 * math.sin(x / 17.0 + 1)
    if y > hill:
        shade = int(90 + 40 * math.sin(x / 30.0) * math.cos(y / 25.0))
        return (30, max(0, min(255, shade)), 40)
    t = y / 332.0
    sun = math.hypot(x - 380, y - 230)
    if sun < 36:
        return (255, 220, 90)
    return (int(40 + 200 * t), int(60 + 80 * t), int(160 - 80 * t))


def face(mark):
    def px(x, y):
        if mark(x, y):
            return (0, 0, 128)
        return (192, 192, 192)
    return px


def plugins(x, y):
    # a plug: body, two prongs and a cord
    body = 6 <= x <= 18 and 10 <= y <= 18
    prong = (8 <= x <= 9 or 15 <= x <= 16) and 4 <= y < 10
    cord = 11 <= x <= 13 and 18 < y <= 23
    return body or prong or cord


def windows(x, y):
    # four panes of a window
    inside = 3 <= x <= 21 and 4 <= y <= 21
    bar = x in (3, 12, 21) or y in (4, 12, 21)
    return inside and bar


save("picture.bmp", 500, 332, picture)
save("plugins.bmp", 25, 25, face(plugins))
save("windows.bmp", 25, 25, face(windows))
