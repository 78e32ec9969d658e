# The button faces' drawing, shared by the scripts that draw the toolbox's
# and the toolbar's faces: a square of light grey (192,192,192, which takes
# the button face colour) drawn on by lines, boxes, ovals and a 3x5 font, and
# saved as a 24-bit BMP.
import math
import struct

FACE = (192, 192, 192)

# 3x5 capitals and digits, rows top to bottom, bit 2 the left column.
FONT = {
    "A": "25755", "B": "65656", "C": "34443", "D": "65556", "E": "74647", "F": "74644", "G": "34553",
    "H": "55755", "I": "72227", "J": "11153", "K": "55655", "L": "44447", "M": "57755", "N": "65555",
    "O": "25552", "P": "65644", "Q": "25573", "R": "65655", "S": "34216", "T": "72222", "U": "55557",
    "V": "55552", "W": "55775", "X": "55255", "Y": "55222", "Z": "71247", "0": "25552", "1": "26227",
    "2": "61247", "3": "61216", "4": "55711", "5": "74616", "6": "34656", "7": "71122", "8": "25252",
    "9": "25311", "+": "02720", "-": "00700", ":": "02020", ">": "42124", "<": "12421", "/": "11244",
    " ": "00000",
}


class Face:
    def __init__(self, size):
        self.size = size
        self.px = [[FACE] * size for _ in range(size)]

    def set(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, w=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x, y = round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n)
            for dx in range(w):
                for dy in range(w):
                    self.set(x + dx, y + dy, c)

    def rect(self, x0, y0, x1, y1, c, dash=0):
        pts = [(x, y0) for x in range(x0, x1 + 1)] + [(x1, y) for y in range(y0, y1 + 1)]
        pts += [(x, y1) for x in range(x1, x0 - 1, -1)] + [(x0, y) for y in range(y1, y0 - 1, -1)]
        for i, (x, y) in enumerate(pts):
            if not dash or (i // dash) % 2 == 0:
                self.set(x, y, c)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c, filled=False, dash=0):
        steps = 96
        for i in range(steps):
            if dash and (i // dash) % 2:
                continue
            a = 2 * math.pi * i / steps
            self.set(round(cx + rx * math.cos(a)), round(cy + ry * math.sin(a)), c)
        if filled:
            for y in range(self.size):
                for x in range(self.size):
                    if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                        self.set(x, y, c)

    def text(self, x, y, s, c):
        for ch in s:
            rows = FONT.get(ch, FONT[" "])
            for j, bits in enumerate(rows):
                for i in range(3):
                    if int(bits) & (4 >> i):
                        self.set(x + i, y + j, c)
            x += 4

    def centred(self, y, s, c):
        self.text((self.size - (len(s) * 4 - 1)) // 2, y, s, c)

    def save(self, name):
        S = self.size
        row = S * 3 + (-S * 3) % 4
        data = b""
        for y in reversed(range(S)):
            line = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in self.px[y])
            data += line + bytes(row - len(line))
        header = struct.pack("<IiiHHIIiiII", 40, S, S, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(name, "wb") as f:
            f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 54) + header + data)
