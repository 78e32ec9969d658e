#!/usr/bin/env python3
"""Reads the colour calibration files ZADIRI writes, for its tests.

  colorfiles.py zcp FILE
      The monitor calibration table file: a 26-byte little-endian header
      (u16 grey gamma, three float32 gamma offsets, three u16 white levels,
      three u16 black levels) and the red, green and blue tables (256 bytes
      each). Prints "gamma G", "offsets R G B", "white R G B", "black R G B"
      and "lut" with the 768 table values, one line each.

  colorfiles.py curve CLT CLC K
      The CMYK table file (nine tables of 256 numbers, then nine settings)
      and its curve file (a line per control point: x and y of each of the
      nine curves). Prints "points N" and "at X,Y ..." of curve K's points;
      then table K is compared with the cubic Hermite curve through
      curve K's points (end slopes their secants, inner slopes the
      parabola's through the neighbours, a zero difference taken as 1000;
      each value rounded half up and clamped to 0-255, the last point's x
      its y): "same", or the first "differ at X: table A, curve B".

  colorfiles.py table CLT K
      Table K of a CMYK table file as one line of 256 numbers.
"""
import struct
import sys


def zcp(path):
    data = open(path, 'rb').read()
    if len(data) < 26 + 768:
        print('short %d' % len(data))
        return
    head = struct.unpack('<H3f3H3H', data[:26])
    print('gamma %d' % head[0])
    print('offsets %g %g %g' % head[1:4])
    print('white %d %d %d' % head[4:7])
    print('black %d %d %d' % head[7:10])
    print('lut ' + ' '.join(str(b) for b in data[26:26 + 768]))


def numbers(path):
    return [int(v) for v in open(path).read().split()]


def tables(path):
    v = numbers(path)
    return [v[k * 256:(k + 1) * 256] for k in range(9)]


def diff(d):
    return 1000.0 if d == 0 else float(d)


def hermite_table(points):
    n = len(points)
    m = [0.0] * n
    m[0] = (points[1][1] - points[0][1]) / diff(points[1][0] - points[0][0])
    m[-1] = (points[-1][1] - points[-2][1]) / diff(points[-1][0] - points[-2][0])
    for i in range(1, n - 1):
        (x0, y0), (x1, y1), (x2, y2) = points[i - 1], points[i], points[i + 1]
        d01, d02, d12 = diff(x0 - x1), diff(x0 - x2), diff(x1 - x2)
        m[i] = y0 * d12 / (d02 * d01) - y1 * (d12 - d01) / (d01 * d12) - y2 * d01 / (d02 * d12)
    table = {}
    for i in range(n - 1):
        (xa, ya), (xb, yb) = points[i], points[i + 1]
        h = float(xb - xa)
        for x in range(xa, xb):
            s = (x - xa) / h
            v = ((2 * s ** 3 - 3 * s ** 2 + 1) * ya + (s ** 3 - 2 * s ** 2 + s) * h * m[i] +
                 (-2 * s ** 3 + 3 * s ** 2) * yb + (s ** 3 - s ** 2) * h * m[i + 1])
            table[x] = min(255, max(0, int(v + 0.5)))
    table[points[-1][0]] = points[-1][1]
    return table


def curve(clt, clc, k):
    k = int(k)
    table = tables(clt)[k]
    points = []
    for line in open(clc):
        v = [int(t) for t in line.split()]
        if len(v) >= 18:
            points.append((v[2 * k], v[2 * k + 1]))
    print('points %d' % len(points))
    print('at ' + ' '.join('%d,%d' % p for p in points))
    want = hermite_table(points)
    for x in sorted(want):
        if table[x] != want[x]:
            print('differ at %d: table %d, curve %d' % (x, table[x], want[x]))
            return
    print('same')


def table(clt, k):
    print(' '.join(str(v) for v in tables(clt)[int(k)]))


if __name__ == '__main__':
    {'zcp': zcp, 'curve': curve, 'table': table}[sys.argv[1]](*sys.argv[2:])
