#!/usr/bin/env python3
# Draws the toolbar's button faces (24x24, 24-bit BMP) and writes
# ../toolbar.rc. The button words come from the program's own table in
# panels/toolbarcalc.cpp. Light grey (192,192,192) takes the button face
# colour. Each face: a coloured mark of its menu and a short label, or a
# picture for the buttons of the default toolbar. Run from resources/toolbar/.
import os
import re
import struct

S = 24
FACE = (192, 192, 192)
K, W, R, G, B, Y, D = (0, 0, 0), (255, 255, 255), (200, 0, 0), (0, 140, 0), (0, 0, 200), (240, 200, 0), (96, 96, 96)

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
    def __init__(self):
        self.px = [[FACE] * S for _ in range(S)]

    def set(self, x, y, c):
        if 0 <= x < S and 0 <= y < S:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, w=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x, y = round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n)
            for dx in range(w):
                for dy in range(w):
                    self.set(x + dx, y + dy, c)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x1, y0, x1, y1, c)
        self.line(x1, y1, x0, y1, c)
        self.line(x0, y1, x0, y0, c)

    def text(self, x, y, s, c=K):
        for ch in s:
            rows = FONT.get(ch, FONT[" "])
            for j, bits in enumerate(rows):
                v = int(bits)
                for i in range(3):
                    if v & (4 >> i):
                        self.set(x + i, y + j, c)
            x += 4

    def centred(self, y, s, c=K):
        self.text((S - (len(s) * 4 - 1)) // 2, y, s, c)

    def save(self, name):
        row = S * 3 + (-S * 3) % 4
        data = b""
        for y in reversed(range(S)):
            line = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in self.px[y])
            data += line + bytes(row - len(line))
        header = struct.pack("<IiiHHIIiiII", 40, S, S, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(name, "wb") as f:
            f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 54) + header + data)


# Pictures for the default toolbar's buttons.
def page(f, x=5, y=2):
    f.fill(x, y, x + 11, y + 15, W)
    f.rect(x, y, x + 11, y + 15, K)


def newfile(f):
    page(f)
    f.line(14, 14, 20, 14, G, 2)
    f.line(17, 11, 17, 17, G, 2)


def openfile(f):
    f.fill(3, 8, 19, 19, Y)
    f.rect(3, 8, 19, 19, K)
    f.fill(3, 5, 9, 7, Y)
    f.rect(3, 5, 9, 8, K)
    f.line(12, 3, 18, 3, B)
    f.line(18, 3, 18, 6, B)
    f.line(16, 5, 18, 7, B)


def save(f):
    f.fill(3, 3, 20, 20, B)
    f.fill(6, 3, 17, 9, W)
    f.fill(7, 13, 16, 20, D)
    f.fill(13, 14, 15, 18, W)


def printer(f):
    f.fill(7, 3, 16, 9, W)
    f.rect(7, 3, 16, 9, K)
    f.fill(3, 9, 20, 16, D)
    f.rect(3, 9, 20, 16, K)
    f.fill(7, 14, 16, 20, W)
    f.rect(7, 14, 16, 20, K)
    f.set(18, 11, G)


def cut(f):
    f.line(7, 3, 14, 14, K, 2)
    f.line(16, 3, 9, 14, K, 2)
    f.rect(4, 15, 9, 20, R)
    f.rect(14, 15, 19, 20, R)


def copy(f):
    page(f, 3, 2)
    page(f, 9, 6)
    for y in (10, 13, 16):
        f.line(11, y, 18, y, D)


def paste(f):
    f.fill(4, 4, 17, 20, (160, 110, 50))
    f.rect(4, 4, 17, 20, K)
    f.fill(8, 2, 13, 5, D)
    page(f, 11, 9)
    f.fill(12, 10, 21, 22, W)
    f.rect(11, 9, 22, 23, K)


def applyfull(f):
    f.fill(3, 3, 20, 20, (80, 160, 220))
    f.rect(3, 3, 20, 20, K)
    f.line(7, 12, 10, 16, W, 2)
    f.line(10, 16, 17, 7, W, 2)


def applytool(f):
    f.fill(3, 3, 20, 20, W)
    f.rect(3, 3, 20, 20, D)
    f.fill(7, 7, 16, 16, (80, 160, 220))
    f.rect(7, 7, 16, 16, K)
    f.line(9, 12, 11, 14, W)
    f.line(11, 14, 15, 9, W)


def undo(f):
    f.line(6, 8, 15, 8, B, 2)
    f.line(15, 8, 18, 11, B, 2)
    f.line(18, 11, 18, 14, B, 2)
    f.line(18, 14, 15, 17, B, 2)
    f.line(15, 17, 9, 17, B, 2)
    f.line(6, 8, 9, 5, B, 2)
    f.line(6, 8, 9, 11, B, 2)


def redo(f):
    undo(f)
    f.px = [list(reversed(r)) for r in f.px]


def pagefit(f):
    f.rect(2, 4, 21, 19, K)
    f.fill(3, 5, 20, 18, W)
    f.line(5, 11, 9, 11, B)
    f.line(14, 11, 18, 11, B)
    f.line(5, 11, 7, 9, B)
    f.line(5, 11, 7, 13, B)
    f.line(18, 11, 16, 9, B)
    f.line(18, 11, 16, 13, B)


def one2one(f):
    f.rect(2, 4, 21, 19, K)
    f.fill(3, 5, 20, 18, W)
    f.text(6, 9, "1:1", B)


PICTURES = {
    "NEWFILE": newfile, "OPENFILE": openfile, "SAVE": save, "PRINT": printer, "CUT": cut, "COPY": copy,
    "PASTE": paste, "APPLYFULL": applyfull, "APPLYTOOL": applytool, "UNDO": undo, "REDO": redo,
    "PAGE": pagefit, "1TO1": one2one,
}

# Menu marks: the word's prefix (or a whole word) picks a colour.
GROUPS = [
    (("FILTER_",), (0, 140, 140), ""), (("ARRNG_",), (140, 0, 140), ""), (("BRTB_",), (160, 90, 0), "BR"),
    (("LASSO_",), (0, 0, 200), "LS"), (("SHOW", "WINDOW_"), (96, 96, 96), ""), (("IMAGE_",), (200, 0, 0), ""),
    (("CLIPBD",), (0, 110, 0), "CB"), (("ALPHA",), (120, 120, 255), "AL"), (("QUEUE_",), (200, 120, 0), "Q"),
    (("MASK_",), (120, 120, 255), "MK"), (("APPLY_",), (80, 160, 220), "AP"), (("MACRO_",), (200, 120, 0), "M"),
]
# Labels where cutting the word would read badly.
LABELS = {
    "SAVESELECTEDAS": ("SAVE", "SEL"), "MERGEOBJECTS": ("MERGE", "OBJS"), "ALPHASUBTRACT": ("SUB",),
    "ALPHAINTERSECT": ("INTER",), "CLIPBDCOPYSYS": ("TO", "SYS"), "CLIPBDSYSCOPY": ("FROM", "SYS"),
    "EXPORTFILE": ("EXPRT",), "IMPORT_AI": ("IMPRT", "AI"), "PAGESETUP": ("PAGE", "SETUP"),
    "PRINTERSETUP": ("PRNTR", "SETUP"), "PREFERENCES": ("PREFS",), "CUSTTOOLBAR": ("TOOL", "BAR"),
    "CALIBRATION": ("CALIB",), "WARNINGS": ("WARN",), "UNDOSUSPEND": ("UNDO", "OFF"), "UNDOFLUSH": ("UNDO", "FLUSH"),
    "COPYSYSTEM": ("COPY", "SYS"), "PASTE_SYSTEM": ("PASTE", "SYS"), "PASTE_FILE": ("PASTE", "FILE"),
    "DESELECT": ("DESEL",), "APPLYCANCEL": ("APPLY", "STOP"), "PREVIEW": ("PREVW",), "ZOOMIN": ("ZOOM", "+"),
    "ZOOMOUT": ("ZOOM", "-"), "RULERS": ("RULER",), "FILTER_SHARPEN": ("SHARP",), "FILTER_UNSHARP": ("UNSH",),
    "FILTER_EXPLODE": ("EXPLD",), "FILTER_RELIEF": ("RELIF",), "FILTER_CUSTOM": ("CUSTM",),
    "IMAGECONTROL": ("IMAGE", "CTRL"), "POSTERIZE": ("POSTR",), "MONOCHROME": ("MONO",), "IMAGE_SCALE": ("SIZE",),
    "ARRNG_TOFRONT": ("TO", "FRONT"), "ARRNG_TOBACK": ("TO", "BACK"), "ARRNG_UNGROUP": ("UNGRP",),
    "ARRNG_OVERLAP": ("OVER",), "ARRNG_BREAK": ("BREAK",), "CASCADE": ("CASC",), "ARRANGE": ("ARRNG",),
    "RESTORE": ("RESTR",), "REFRESH": ("REFR",), "CLOSEALL": ("CLOSE", "ALL"), "SHOWBRUSHES": ("BRUSH",),
    "SHOWCOLORPALETTE": ("COLOR", "BAR"), "SHOWDENSITOMETER": ("DENSI",), "SHOWLASSSOEDIT": ("LASSO", "BOX"),
    "SHOWSTATUSBAR": ("STATS", "BAR"), "SHOWTASKMAN": ("TASKS",), "SHOWTOOLBAR": ("TOOL", "BAR"),
    "SHOWTOOLBOX": ("TOOL", "BOX"), "SHOWIMAGEINFO": ("INFO",), "HELPINDEX": ("HELP",),
    "BRTB_OPTIONS": ("OPTS",), "BRTB_APPEND": ("APPND",), "LASSO_OPTIONS": ("OPTS",), "LASSO_SAVESEL": ("SAVE", "SEL"),
    "DENSI_OPTIONS": ("DENSI", "OPTS"), "NEWOBJS": ("NEW", "OBJS"), "OPENOBJS": ("OPEN", "OBJS"),
    "CMYKCALIB": ("CMYK", "CALIB"), "MASK_INVERT": ("INVRT",), "VIEW_LAYOUT": ("LAYOT",), "ARRNG_UNCROP": ("UNCRP",),
    "QUEUE_RESUME": ("RESUM",), "QUEUE_CANCEL": ("STOP",), "APPLY_UNDOFULL": ("UNDO", "FULL"),
    "OBJSHADOW": ("OBJ", "SHADW"), "ARRNG_DRILL": ("DRILL",), "OPENLAST": ("OPEN", "LAST"),
    "IMAGETRACE": ("TRACE",), "WINDOWPUNCH": ("PUNCH",), "PIXELLATE": ("PIXEL",), "POINTILLIZE": ("POINT",),
    "MOSAIC": ("MOSAC",), "DISPLACE": ("DISPL",), "MOTION": ("MOTN",), "THUMBDLG": ("THUMB",),
    "PERSONAL": ("PERSN",), "KEYBOARD": ("KEYS",), "SAVEOBJAS": ("OBJS", "AS"), "SAVEOBJ": ("SAVE", "OBJS"),
    "IMAGE_SHADE": ("SHADE",), "IMAGE_PLANE": ("PLANE",), "FILTER_SMEAR": ("SMEAR",), "FILTER_EDGES": ("EDGES",),
}


def label(word):
    colour, mark = (0, 0, 0), ""
    rest = word
    for prefixes, c, m in GROUPS:
        for p in prefixes:
            if word.startswith(p):
                colour, mark, rest = c, m, word[len(p):]
    if word.startswith("MACRO_"):
        return colour, mark, ("MAC", rest)
    if word in LABELS:
        return colour, mark, LABELS[word]
    return colour, mark, (rest[:5],) if len(rest) <= 5 else (rest[:5], rest[5:10])


def draw(word):
    f = Face()
    if word in PICTURES:
        PICTURES[word](f)
        return f
    colour, mark, lines = label(word)
    f.fill(2, 2, 21, 5, colour)
    if mark:
        f.text(21 - len(mark) * 4 + 1, 1, mark, W)
    y = 9 if len(lines) == 2 else 12
    for i, s in enumerate(lines):
        f.centred(y + i * 7, s)
    return f


def words():
    here = os.path.dirname(os.path.abspath(__file__))
    text = open(os.path.join(here, "..", "..", "panels", "toolbarcalc.cpp")).read()
    table = text[text.index("kToolbarButtons"):]
    found = []
    for m in re.finditer(r'\{"([A-Z0-9_]+)", \d+|MACRO\((\d\d)\)', table):
        found.append(m.group(1) or "MACRO_" + m.group(2))
    assert len(found) == 192, len(found)
    return found


seen = {}
rc = ["// The toolbar's button faces, in the order of the toolbar's table (drawn by", "// toolbar/draw.py)."]
for word in words():
    face = draw(word)
    key = str(face.px)
    assert key not in seen, (word, seen.get(key))
    seen[key] = word
    name = word.lower() + ".bmp"
    face.save(name)
    rc.append("BMP_TLBAR_%s BITMAP \"toolbar/%s\"" % (word, name))
with open("../toolbar.rc", "w") as out:
    out.write("\n".join(rc) + "\n")
