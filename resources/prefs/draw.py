#!/usr/bin/env python3
# Draws the Preferences window's ten tab pictures (32x32 24-bit bitmaps on the
# button face grey). Run from resources/prefs/.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from buttonface import Face  # noqa: E402

BLACK, WHITE, GREY, DARK = (0, 0, 0), (255, 255, 255), (128, 128, 128), (64, 64, 64)
RED, GREEN, BLUE, YELLOW = (220, 30, 30), (30, 160, 60), (30, 60, 220), (240, 200, 0)


def color():
    f = Face(32)
    f.ellipse(16, 16, 13, 13, BLACK)
    f.ellipse(11, 12, 5, 5, RED, True)
    f.ellipse(21, 12, 5, 5, GREEN, True)
    f.ellipse(16, 21, 5, 5, BLUE, True)
    f.save("color.bmp")


def toolbar():
    f = Face(32)
    f.fill(2, 10, 29, 21, WHITE)
    f.rect(2, 10, 29, 21, DARK)
    for x in (4, 13, 22):
        f.fill(x, 12, x + 6, 19, GREY)
        f.rect(x, 12, x + 6, 19, BLACK)
    f.save("toolbar.bmp")


def display():
    f = Face(32)
    f.fill(3, 4, 28, 21, BLUE)
    f.rect(3, 4, 28, 21, BLACK)
    f.fill(13, 22, 18, 25, DARK)
    f.fill(8, 26, 23, 27, DARK)
    f.save("display.bmp")


def keyboard():
    f = Face(32)
    f.fill(1, 9, 30, 24, WHITE)
    f.rect(1, 9, 30, 24, BLACK)
    for row, y in enumerate((11, 15, 19)):
        for x in range(3 + row, 28, 4):
            f.fill(x, y, x + 2, y + 2, GREY)
    f.fill(8, 22, 23, 23, GREY)
    f.save("keyboard.bmp")


def objects():
    f = Face(32)
    f.fill(3, 14, 16, 27, YELLOW)
    f.rect(3, 14, 16, 27, BLACK)
    f.ellipse(20, 11, 8, 8, RED, True)
    f.ellipse(20, 11, 8, 8, BLACK)
    f.save("objects.bmp")


def personal():
    f = Face(32)
    f.ellipse(16, 10, 6, 6, YELLOW, True)
    f.ellipse(16, 10, 6, 6, BLACK)
    f.ellipse(16, 27, 11, 9, BLUE, True)
    f.fill(0, 29, 31, 31, (192, 192, 192))
    f.save("personal.bmp")


def plugins():
    f = Face(32)
    f.fill(6, 12, 25, 27, GREY)
    f.rect(6, 12, 25, 27, BLACK)
    f.fill(10, 4, 12, 11, DARK)
    f.fill(19, 4, 21, 11, DARK)
    f.line(16, 27, 16, 31, BLACK)
    f.save("plugins.bmp")


def system():
    f = Face(32)
    f.fill(6, 6, 25, 25, DARK)
    f.fill(10, 10, 21, 21, GREY)
    for i in range(8, 25, 4):
        f.line(i, 2, i, 5, BLACK)
        f.line(i, 26, i, 29, BLACK)
        f.line(2, i, 5, i, BLACK)
        f.line(26, i, 29, i, BLACK)
    f.save("system.bmp")


def vmm():
    f = Face(32)
    f.fill(3, 8, 28, 23, GREEN)
    f.rect(3, 8, 28, 23, BLACK)
    for x in range(6, 27, 5):
        f.fill(x, 11, x + 2, 20, DARK)
    f.centred(25, "VM", BLACK)
    f.save("vmm.bmp")


def warnings():
    f = Face(32)
    for y in range(4, 28):
        half = (y - 4) * 13 // 24
        f.line(16 - half, y, 16 + half, y, YELLOW)
    f.line(16, 4, 3, 27, BLACK)
    f.line(16, 4, 29, 27, BLACK)
    f.line(3, 27, 29, 27, BLACK)
    f.fill(15, 11, 17, 20, BLACK)
    f.fill(15, 23, 17, 25, BLACK)
    f.save("warnings.bmp")


for draw in (color, toolbar, display, keyboard, objects, personal, plugins, system, vmm, warnings):
    draw()
