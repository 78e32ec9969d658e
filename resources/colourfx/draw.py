#!/usr/bin/env python3
# Draws the colour effects' button faces (24-bit BMP): the image control's
# four curve types, the densitometer's pick and posterize's palette. Light
# grey (192,192,192) takes the button face colour. Run from resources/colourfx/.
import math
import struct

FACE = (192, 192, 192)
K, W, R, G, B, Y = (0, 0, 0), (255, 255, 255), (200, 0, 0), (0, 140, 0), (0, 0, 200), (240, 200, 0)


class Face:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[FACE] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c), self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c), self.set(x1, y, c)

    def plot(self, f, c):
        # A curve over a small graph: level u in 0..1 to f(u) in 0..1, y up,
        # each column joined to the one before it.
        x0, y0, x1, y1 = 3, 2, self.w - 4, self.h - 3
        self.frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, K)
        self.fill(x0, y0, x1, y1, W)
        last = None
        for x in range(x0, x1 + 1):
            u = (x - x0) / (x1 - x0)
            y = round(y1 - max(0.0, min(1.0, f(u))) * (y1 - y0))
            lo, hi = (y, y) if last is None else (min(y, last), max(y, last))
            for yy in range(lo, hi + 1):
                self.set(x, yy, c)
            last = y

    def save(self, name):
        row = (self.w * 3 + 3) & ~3
        data = b""
        for y in range(self.h - 1, -1, -1):
            line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in self.px[y])
            data += line + b"\0" * (row - len(line))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(name, "wb") as f:
            f.write(header + info + data)


def curve_faces():
    faces = {
        "line.bmp": (lambda u: 0.15 + 0.7 * u, R),
        "gamma.bmp": (lambda u: u ** 0.45, G),
        "curve.bmp": (lambda u: 0.5 - 0.5 * math.cos(math.pi * u), B),
    }
    for name, (f, c) in faces.items():
        face = Face(24, 16)
        face.plot(f, c)
        face.save(name)
    # Free-hand: a jagged stroke.
    face = Face(24, 16)
    steps = [0.1, 0.3, 0.2, 0.55, 0.45, 0.8, 0.7, 0.95]
    face.plot(lambda u: steps[min(int(u * len(steps)), len(steps) - 1)], K)
    face.save("free.bmp")


def densitometer():
    # An eyedropper over three level markers.
    face = Face(20, 16)
    for i in range(8):
        face.fill(9 + i, 6 - i // 2, 10 + i, 7 - i // 2, K)
    face.fill(15, 1, 18, 3, K)
    face.fill(6, 8, 9, 10, K)
    for x, c in ((3, R), (9, G), (15, B)):
        for j in range(3):
            face.fill(x - j, 12 + j, x + j, 12 + j, c)
    face.save("densitometer.bmp")


def palette():
    # A grid of swatches.
    face = Face(20, 16)
    colours = [R, G, B, Y, K, W, (200, 0, 200), (0, 180, 180)]
    for i, c in enumerate(colours):
        x, y = 2 + (i % 4) * 4, 3 + (i // 4) * 5
        face.fill(x, y, x + 2, y + 3, c)
    face.frame(1, 2, 18, 13, K)
    face.save("palette.bmp")


if __name__ == "__main__":
    curve_faces()
    densitometer()
    palette()
