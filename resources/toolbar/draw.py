#!/usr/bin/env python3
# Draws the toolbar's button faces (24x24, 24-bit BMP) and writes
# ../toolbar.rc. The button words come from the program's own table in
# panels/tools/toolbarcalc.cpp. Each face: a coloured mark of its menu and a short label, or a
# picture for the buttons of the default toolbar. Run from resources/toolbar/.
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from buttonface import Face  # noqa: E402

S = 24
K, W, R, G, B, Y, D = (0, 0, 0), (255, 255, 255), (200, 0, 0), (0, 140, 0), (0, 0, 200), (240, 200, 0), (96, 96, 96)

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
    f = Face(S)
    if word in PICTURES:
        PICTURES[word](f)
        return f
    colour, mark, lines = label(word)
    f.fill(2, 2, 21, 5, colour)
    if mark:
        f.text(21 - len(mark) * 4 + 1, 1, mark, W)
    y = 9 if len(lines) == 2 else 12
    for i, s in enumerate(lines):
        f.centred(y + i * 7, s, K)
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
