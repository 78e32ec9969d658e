#!/usr/bin/env python3
# Draws the tool cursors (32x32 monochrome .cur): each shape black with a
# white outline so that it shows on any picture. Run from resources/cursors/.
import math
import struct

S = 32


class Cursor:
    def __init__(self, hot):
        self.on = set()
        self.hot = hot

    def dot(self, x, y):
        if 0 <= x < S and 0 <= y < S:
            self.on.add((x, y))

    def line(self, x0, y0, x1, y1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n))

    def circle(self, cx, cy, r, filled=False):
        for i in range(128):
            a = 2 * math.pi * i / 128
            self.dot(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)))
        if filled:
            for y in range(S):
                for x in range(S):
                    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                        self.dot(x, y)

    def rect(self, x0, y0, x1, y1, dash=0):
        pts = [(x, y0) for x in range(x0, x1 + 1)] + [(x1, y) for y in range(y0, y1 + 1)]
        pts += [(x, y1) for x in range(x1, x0 - 1, -1)] + [(x0, y) for y in range(y1, y0 - 1, -1)]
        for i, (x, y) in enumerate(pts):
            if not dash or (i // dash) % 2 == 0:
                self.dot(x, y)

    def cross(self, x, y, arm=7):
        self.line(x - arm, y, x - 2, y)
        self.line(x + 2, y, x + arm, y)
        self.line(x, y - arm, x, y - 2)
        self.line(x, y + 2, x, y + arm)

    def save(self, name):
        white = set()
        for (x, y) in self.on:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    p = (x + dx, y + dy)
                    if p not in self.on and 0 <= p[0] < S and 0 <= p[1] < S:
                        white.add(p)
        xor = bytearray()
        andm = bytearray()
        for y in reversed(range(S)):
            xrow, arow = 0, 0
            for x in range(S):
                bit = 1 << (31 - x)
                if (x, y) in white:
                    xrow |= bit
                elif (x, y) not in self.on:
                    arow |= bit
            xor += struct.pack(">I", xrow)
            andm += struct.pack(">I", arow)
        header = struct.pack("<IiiHHIIiiII", 40, S, 2 * S, 1, 1, 0, 0, 0, 0, 2, 0)
        colors = struct.pack("<II", 0x000000, 0xFFFFFF)
        image = header + colors + bytes(xor) + bytes(andm)
        d = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", S, S, 0, 0, self.hot[0], self.hot[1], len(image), 22)
        with open(name, "wb") as f:
            f.write(d + image)


def make(name, hot, fn):
    c = Cursor(hot)
    fn(c)
    c.save(name + ".cur")


def magnifier(c, plus):
    c.circle(12, 12, 8)
    c.line(18, 18, 27, 27)
    c.line(19, 18, 27, 26)
    c.line(8, 12, 16, 12)
    if plus:
        c.line(12, 8, 12, 16)


def hand(c):
    c.rect(9, 14, 22, 26)
    for x in (9, 13, 17, 21):
        c.rect(x, 5 if x != 9 else 9, x + 2, 14)
    c.line(9, 18, 4, 13)


make("brushempty", (15, 15), lambda c: c.circle(15, 15, 6))
make("sizens", (15, 15), lambda c: (c.line(15, 3, 15, 27), c.line(15, 3, 10, 8), c.line(15, 3, 20, 8),
                                    c.line(15, 27, 10, 22), c.line(15, 27, 20, 22)))
make("moverhand", (15, 15), hand)
make("eyedropper", (2, 29), lambda c: (c.line(2, 29, 18, 13), c.line(4, 29, 19, 14), c.rect(18, 5, 26, 13)))
make("zoomin", (12, 12), lambda c: magnifier(c, True))
make("zoomout", (12, 12), lambda c: magnifier(c, False))
make("crosshair", (15, 15), lambda c: c.cross(15, 15, 10))
make("toolnodes", (3, 3), lambda c: (c.line(3, 3, 3, 18), c.line(3, 3, 14, 14), c.rect(18, 20, 24, 26), c.line(10, 16, 18, 22)))
make("toolfills", (4, 26), lambda c: (c.line(8, 14, 16, 6), c.line(16, 6, 26, 16), c.line(26, 16, 18, 24), c.line(18, 24, 8, 14),
                                      c.line(4, 18, 4, 26), c.line(5, 18, 5, 26)))
make("toolmagic", (3, 28), lambda c: (c.line(3, 28, 18, 13), c.line(4, 28, 19, 13), c.line(22, 4, 22, 14), c.line(17, 9, 27, 9),
                                      c.line(18, 5, 26, 13), c.line(26, 5, 18, 13)))
make("toolpick", (3, 3), lambda c: (c.line(3, 3, 3, 22), c.line(3, 3, 17, 17), c.line(3, 22, 8, 17), c.line(8, 17, 17, 17),
                                    c.line(8, 18, 12, 26), c.line(9, 18, 13, 26)))
make("tooldraw", (3, 28), lambda c: (c.line(3, 28, 20, 11), c.line(6, 28, 23, 11), c.line(20, 11, 23, 8), c.line(23, 11, 26, 8)))
make("ovalcross", (8, 8), lambda c: (c.cross(8, 8, 6), c.circle(22, 22, 6)))
make("rectcross", (8, 8), lambda c: (c.cross(8, 8, 6), c.rect(16, 17, 28, 27)))
make("tooltext", (15, 15), lambda c: (c.line(11, 5, 19, 5), c.line(15, 5, 15, 25), c.line(11, 25, 19, 25)))
make("fillborder", (4, 26), lambda c: (c.line(8, 14, 16, 6), c.line(16, 6, 26, 16), c.line(26, 16, 18, 24), c.line(18, 24, 8, 14),
                                       c.rect(1, 1, 30, 30, dash=3)))
make("doublecross", (15, 15), lambda c: (c.cross(15, 15, 11), c.rect(12, 12, 18, 18)))
make("point", (15, 15), lambda c: (c.circle(15, 15, 2, filled=True), c.circle(15, 15, 7)))
make("toolwarp", (3, 3), lambda c: (c.line(3, 3, 3, 12), c.line(3, 3, 12, 3), c.line(3, 3, 12, 12),
                                    c.line(14, 14, 28, 14), c.line(14, 21, 28, 23), c.line(14, 28, 28, 28),
                                    c.line(14, 14, 14, 28), c.line(21, 14, 23, 28), c.line(28, 14, 28, 28)))
make("punch", (15, 15), lambda c: (c.circle(15, 15, 9), c.circle(15, 15, 4), c.cross(15, 15, 13)))


def drop(c, mark):
    # an arrow carrying a patch: filled (a colour), or a start or end bracket
    c.line(2, 2, 2, 18), c.line(2, 2, 13, 13), c.line(2, 18, 7, 13), c.line(7, 13, 13, 13)
    if mark == "colour":
        for y in range(17, 29):
            c.line(16, y, 28, y)
    elif mark == "start":
        c.rect(16, 16, 28, 28), c.line(18, 18, 18, 26), c.line(18, 18, 21, 18), c.line(18, 26, 21, 26)
    else:
        c.rect(16, 16, 28, 28), c.line(26, 18, 26, 26), c.line(23, 18, 26, 18), c.line(23, 26, 26, 26)


make("dropcolor", (2, 2), lambda c: drop(c, "colour"))
make("dropspatch", (2, 2), lambda c: drop(c, "start"))
make("dropepatch", (2, 2), lambda c: drop(c, "end"))
