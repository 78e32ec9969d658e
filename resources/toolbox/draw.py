#!/usr/bin/env python3
# Draws the toolbox's button faces (20x20, 24-bit BMP). Light grey (192,192,192)
# takes the button face colour. Run from resources/toolbox/.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from buttonface import Face  # noqa: E402

S = 20
K, W, R, G, B, Y, D = (0, 0, 0), (255, 255, 255), (200, 0, 0), (0, 140, 0), (0, 0, 200), (240, 200, 0), (96, 96, 96)


def face(fn):
    f = Face(S)
    fn(f)
    return f


def brush(f, x=0, y=0):
    f.line(15 + x, 2 + y, 8 + x, 9 + y, (140, 80, 20), 2)
    f.fill(4 + x, 10 + y, 8 + x, 13 + y, D)
    f.line(3 + x, 14 + y, 6 + x, 17 + y, B, 2)


def modepaint(f):
    brush(f)
    f.line(2, 18, 10, 18, B)


def modedraw(f):
    f.line(3, 17, 10, 3, K)
    f.line(10, 3, 17, 17, K)
    f.fill(9, 2, 11, 4, R)
    f.fill(2, 16, 4, 18, R)
    f.fill(16, 16, 18, 18, R)


def mover(f):
    f.fill(5, 9, 14, 16, W)
    f.rect(5, 9, 14, 16, K)
    for x in (5, 8, 11, 14):
        f.fill(x, 3 + (x == 5) * 2, x + 1, 9, W)
        f.line(x - 1 if x == 5 else x, 3, x - 1 if x == 5 else x, 9, K)
    f.line(15, 3, 15, 9, K)
    f.line(2, 8, 5, 11, K)


def zoom(f):
    f.ellipse(8, 8, 5, 5, W, filled=True)
    f.ellipse(8, 8, 5, 5, K)
    f.line(12, 12, 17, 17, K, 2)
    f.line(6, 8, 10, 8, K)
    f.line(8, 6, 8, 10, K)


def eyedropper(f):
    f.line(4, 15, 12, 7, W, 2)
    f.line(3, 16, 12, 7, K)
    f.fill(12, 3, 16, 7, D)
    f.set(3, 17, B)
    f.set(2, 18, B)


def toolbrush(f):
    brush(f, 1, 0)


def toolmagic(f):
    f.line(3, 17, 12, 8, K, 2)
    for dx, dy in ((0, -4), (0, 4), (-4, 0), (4, 0), (-3, -3), (3, 3), (3, -3), (-3, 3)):
        f.line(14, 5, 14 + dx, 5 + dy, Y)


def toolfills(f):
    f.line(4, 9, 10, 3, K)
    f.line(10, 3, 16, 9, K)
    f.line(16, 9, 10, 15, K)
    f.line(10, 15, 4, 9, K)
    f.fill(6, 9, 14, 10, B)
    f.line(16, 10, 16, 15, B, 2)


def toolnodes(f):
    pts = [(2, 15), (6, 6), (12, 14), (17, 4)]
    for a, b in zip(pts, pts[1:]):
        f.line(*a, *b, K)
    for x, y in pts:
        f.fill(x - 1, y - 1, x + 1, y + 1, W)
        f.rect(x - 1, y - 1, x + 1, y + 1, K)


def toolpick(f):
    for y in range(12):
        f.line(5, 3 + y, 5 + y * 2 // 3, 3 + y, W)
    f.line(5, 3, 5, 15, K)
    f.line(5, 3, 13, 11, K)
    f.line(5, 15, 8, 12, K)
    f.line(9, 12, 13, 11, K)
    f.line(8, 12, 11, 17, K, 2)


def tooloval(f):
    f.ellipse(10, 10, 8, 6, K, dash=4)


def tooldraw(f):
    pts = [(2, 12), (5, 6), (8, 13), (11, 5), (14, 14), (17, 7)]
    for a, b in zip(pts, pts[1:]):
        f.line(*a, *b, K)


def toolrect(f):
    f.rect(2, 4, 17, 15, K, dash=2)


def tooltext(f):
    f.line(4, 17, 10, 2, K, 2)
    f.line(10, 2, 16, 17, K, 2)
    f.line(7, 11, 13, 11, K)


def applycolor(f):
    f.fill(3, 3, 16, 16, R)
    f.rect(3, 3, 16, 16, K)


def fillbitmap(f):
    for y in range(3, 17):
        for x in range(3, 17):
            f.set(x, y, K if ((x - 3) // 3 + (y - 3) // 3) % 2 else W)
    f.rect(3, 3, 16, 16, K)


def applyramps(f):
    for x in range(3, 17):
        f.line(x, 3, x, 16, (255 - (x - 3) * 18, 0, (x - 3) * 18))
    f.rect(3, 3, 16, 16, K)


def fillnone(f):
    f.fill(3, 3, 16, 16, W)
    f.rect(3, 3, 16, 16, K)
    f.line(3, 3, 16, 16, R)
    f.line(16, 3, 3, 16, R)


def applyefx(f):
    # "fx"
    f.line(4, 16, 4, 6, K, 2)
    f.line(4, 5, 8, 4, K)
    f.line(3, 9, 7, 9, K)
    f.line(9, 9, 16, 16, B, 2)
    f.line(16, 9, 9, 16, B, 2)


def edgestyle(f):
    f.fill(3, 3, 16, 16, W)
    for i in range(3):
        f.rect(3 + i, 3 + i, 16 - i, 16 - i, B)


def mask(f):
    f.fill(2, 2, 17, 17, W)
    f.ellipse(10, 10, 6, 6, D, filled=True)


def maskuse(f):
    mask(f)
    f.rect(2, 2, 17, 17, K)


def maskbuild(f):
    mask(f)
    brush(f, 2, 0)


def maskin(f):
    f.fill(2, 2, 17, 17, W)
    f.rect(2, 2, 17, 17, K)
    f.ellipse(10, 10, 6, 6, R, filled=True)


def maskout(f):
    f.fill(2, 2, 17, 17, R)
    f.rect(2, 2, 17, 17, K)
    f.ellipse(10, 10, 6, 6, W, filled=True)


def maskerase(f):
    mask(f)
    f.fill(9, 9, 17, 14, (255, 170, 190))
    f.rect(9, 9, 17, 14, K)


for name, fn in list(globals().items()):
    if callable(fn) and fn.__module__ == "__main__" and name not in ("face", "brush", "mask", "Face") and \
            fn.__code__.co_argcount == 1:
        face(fn).save(name + ".bmp")


# The lasso box's faces: a dashed lasso loop with a sign for each edit.
def lasso(f):
    f.ellipse(8, 8, 6, 5, K, dash=3)


def lassoundo(f):
    lasso(f)
    f.line(11, 15, 17, 15, B, 2)
    f.line(11, 15, 13, 13, B)
    f.line(11, 16, 13, 18, B)


def lassocut(f):
    lasso(f)
    f.ellipse(12, 16, 2, 2, R)
    f.ellipse(17, 16, 2, 2, R)
    f.line(13, 14, 17, 9, K)
    f.line(16, 14, 12, 9, K)


def lassocopy(f):
    f.ellipse(7, 7, 5, 4, K, dash=3)
    f.ellipse(12, 12, 5, 4, B, dash=3)


def lassopaste(f):
    f.fill(4, 6, 15, 18, (200, 160, 100))
    f.rect(4, 6, 15, 18, K)
    f.fill(7, 4, 12, 7, D)
    f.ellipse(10, 13, 4, 3, K, dash=3)


def lassodupe(f):
    lasso(f)
    f.line(15, 11, 15, 18, G, 2)
    f.line(12, 14, 18, 14, G, 2)


def lassoclear(f):
    lasso(f)
    f.line(11, 11, 17, 17, R, 2)
    f.line(17, 11, 11, 17, R, 2)


def lassonew(f):
    f.fill(3, 3, 16, 16, W)
    f.rect(3, 3, 16, 16, K)
    f.line(10, 5, 10, 14, G, 2)
    f.line(5, 10, 14, 10, G, 2)


def lassolast(f):
    lasso(f)
    f.line(12, 17, 17, 12, B, 2)
    f.line(17, 12, 17, 16, B)
    f.line(17, 12, 13, 12, B)


for name in ("lassoundo", "lassocut", "lassocopy", "lassopaste", "lassodupe", "lassoclear", "lassonew", "lassolast"):
    face(globals()[name]).save(name + ".bmp")

# The flyout panels' faces: the fill kinds, the magic wand's grow and shrink,
# the shadow switch of the softness panel and the arrow that closes a panel.
def fillseed(f):
    f.fill(3, 3, 16, 16, W)
    f.rect(3, 3, 16, 16, K)
    f.fill(6, 6, 13, 13, G)
    f.fill(9, 9, 10, 10, K)


def fillborder(f):
    f.fill(3, 3, 16, 16, G)
    f.rect(3, 3, 16, 16, R)
    f.rect(4, 4, 15, 15, R)


def fillsmart(f):
    for x in range(3, 17):
        v = 60 + (x - 3) * 12
        f.line(x, 3, x, 16, (0, v, 0))
    f.rect(3, 3, 16, 16, K)


def magicgrow(f):
    f.rect(7, 7, 12, 12, K, dash=2)
    for (x0, y0, x1, y1) in ((6, 6, 2, 2), (13, 6, 17, 2), (6, 13, 2, 17), (13, 13, 17, 17)):
        f.line(x0, y0, x1, y1, B)


def magicshrink(f):
    f.rect(3, 3, 16, 16, K, dash=2)
    for (x0, y0, x1, y1) in ((2, 2, 7, 7), (17, 2, 12, 7), (2, 17, 7, 12), (17, 17, 12, 12)):
        f.line(x0, y0, x1, y1, B)


def objshadow(f):
    f.fill(7, 7, 17, 17, D)
    f.fill(3, 3, 13, 13, Y)
    f.rect(3, 3, 13, 13, K)


def panelclose(f):
    for i in range(6):
        f.line(7 + i, 10 - i, 7 + i, 10 + i, K)


for name in ("fillseed", "fillborder", "fillsmart", "magicgrow", "magicshrink", "objshadow", "panelclose"):
    face(globals()[name]).save(name + ".bmp")


# The brushes panel's faces: paint, clone, get, pull, smudge and dodge.
def brushpaint(f):
    brush(f, 1, 0)


def brushclone(f):
    f.ellipse(5, 6, 3, 3, K, dash=1)
    f.ellipse(14, 13, 3, 3, G, filled=True)
    f.ellipse(14, 13, 3, 3, K)
    f.line(7, 8, 11, 12, B)
    f.line(11, 12, 11, 9, B)
    f.line(11, 12, 8, 12, B)


def brushget(f):
    f.fill(3, 3, 9, 9, G)
    f.rect(3, 3, 9, 9, K)
    f.line(10, 10, 15, 15, B)
    f.line(15, 15, 15, 12, B)
    f.line(15, 15, 12, 15, B)


def brushpull(f):
    for i, x in enumerate(range(3, 12)):
        f.line(x, 8, x, 12, (0, 80 + i * 15, 0))
    f.fill(12, 7, 16, 13, G)
    f.rect(12, 7, 16, 13, K)


def brushsmudge(f):
    for x in range(3, 17):
        v = 200 - (x - 3) * 12
        f.line(x, 5 + (x % 4 == 0), x, 14 - (x % 3 == 0), (v, v // 3, v // 3))
    f.line(3, 16, 16, 16, K)


def brushdodge(f):
    f.ellipse(10, 10, 7, 7, W, filled=True)
    for y in range(3, 18):
        f.line(10, y, 17, y, D)
    f.ellipse(10, 10, 7, 7, K)


for name in ("brushpaint", "brushclone", "brushget", "brushpull", "brushsmudge", "brushdodge"):
    face(globals()[name]).save(name + ".bmp")


# The node box's faces: a path through three nodes, the middle one marked,
# with the sign of each edit; the node kinds show their handles.
def path(f, colour=K):
    f.line(2, 14, 9, 8, colour)
    f.line(9, 8, 17, 14, colour)


def node(f, x, y, colour=W):
    f.fill(x - 1, y - 1, x + 1, y + 1, colour)
    f.rect(x - 1, y - 1, x + 1, y + 1, K)


def nodedel(f):
    path(f)
    f.line(6, 2, 12, 8, R, 2)
    f.line(12, 2, 6, 8, R, 2)


def nodeadd(f):
    path(f)
    node(f, 9, 8)
    f.line(14, 3, 14, 9, G, 2)
    f.line(11, 6, 17, 6, G, 2)


def nodebreak(f):
    f.line(2, 14, 8, 9, K)
    f.line(11, 9, 17, 14, K)
    node(f, 8, 9)
    node(f, 11, 9)


def nodejoin(f):
    path(f)
    node(f, 9, 8, G)
    f.line(5, 4, 8, 7, B)
    f.line(13, 4, 10, 7, B)


def handles(f, a, b):
    f.line(9, 10, *a, B)
    f.line(9, 10, *b, B)
    f.fill(a[0] - 1, a[1] - 1, a[0] + 1, a[1] + 1, B)
    f.fill(b[0] - 1, b[1] - 1, b[0] + 1, b[1] + 1, B)
    node(f, 9, 10)


def nodecusp(f):
    handles(f, (3, 4), (16, 5))


def nodeflat(f):
    handles(f, (3, 10), (17, 10))


def nodeasymm(f):
    handles(f, (6, 10), (17, 10))


def nodesymm(f):
    handles(f, (4, 10), (14, 10))


def nodeline(f):
    f.line(3, 15, 16, 4, K, 2)
    node(f, 3, 15)
    node(f, 16, 4)


def nodecurv(f):
    pts = [(3, 15), (5, 10), (8, 7), (11, 6), (14, 6), (16, 4)]
    for a, b in zip(pts, pts[1:]):
        f.line(*a, *b, K)
    node(f, 3, 15)
    node(f, 16, 4)


for name in ("nodedel", "nodeadd", "nodebreak", "nodejoin", "nodecusp", "nodeflat", "nodeasymm", "nodesymm",
             "nodeline", "nodecurv"):
    face(globals()[name]).save(name + ".bmp")


# The Brushes toolbox's faces: the soft brush's bell, the hard brush's disc,
# a curve through dabs (connected strokes) and a straight line of dabs.
def brushsoft(f):
    for r, v in ((7, 170), (6, 140), (5, 110), (4, 80), (3, 50), (2, 20)):
        f.ellipse(10, 10, r, r, (v, v, v), filled=True)


def brushdisc(f):
    f.ellipse(10, 10, 7, 7, K, filled=True)


def brushconnect(f):
    pts = [(2, 15), (5, 9), (9, 6), (13, 7), (17, 4)]
    for a, b in zip(pts, pts[1:]):
        f.line(*a, *b, B)
    for x, y in pts:
        f.fill(x - 1, y - 1, x + 1, y + 1, K)


def brushline(f):
    f.line(2, 16, 17, 3, B)
    for x, y in ((3, 15), (10, 9), (16, 4)):
        f.fill(x - 1, y - 1, x + 1, y + 1, K)


for name in ("brushsoft", "brushdisc", "brushconnect", "brushline"):
    face(globals()[name]).save(name + ".bmp")
