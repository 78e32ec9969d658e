#!/usr/bin/env python3
# Draws the punch point's crosshair (32x32 monochrome .ico, centre 15, 15):
# its mask keeps the screen and its white pixels invert it, so that drawing
# it twice removes it. Run from resources/paste/.
import math
import struct

S, C = 32, 15
on = set()
for d in range(2, 15):
    on.update({(C - d, C), (C + d, C), (C, C - d), (C, C + d)})
for i in range(96):
    a = 2 * math.pi * i / 96
    on.add((round(C + 7 * math.cos(a)), round(C + 7 * math.sin(a))))

xor, andm = bytearray(), bytearray()
for y in reversed(range(S)):
    bits = 0
    for x in range(S):
        if (x, y) in on:
            bits |= 1 << (31 - x)
    xor += struct.pack('>I', bits)
    andm += b'\xff\xff\xff\xff'
header = struct.pack('<IiiHHIIiiII', 40, S, 2 * S, 1, 1, 0, len(xor) + len(andm), 0, 0, 2, 0)
image = header + b'\x00\x00\x00\x00\xff\xff\xff\x00' + bytes(xor) + bytes(andm)
with open('punchcross.ico', 'wb') as f:
    f.write(struct.pack('<HHH', 0, 1, 1))
    f.write(struct.pack('<BBBBHHII', S, S, 2, 0, 1, 1, len(image), 22))
    f.write(image)
