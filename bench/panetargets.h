// The two targets a pane's drawing is timed into: the pane's own window
// (what a user sees; the screen here may be smaller than the pane, and wine
// clips to it) and a memory bitmap of the screen's format (where a blit is a
// plain copy); and the bare blit of a prepared top-down 32-bit buffer of the
// pane's size that a repaint is set beside.
#pragma once
#include "platform/win.h"
#include <cstdint>
#include <vector>

struct PaneTargets {
  struct Target {
    const char *name;
    HDC dc;
  };

  PaneTargets(HWND pane, int width, int height)
      : pane(pane), width(width), height(height), prepared((size_t)width * height * 4, 0x77) {
    HDC screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    old = SelectObject(memory, bitmap);
    ReleaseDC(nullptr, screen);
    window = GetDC(pane);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width, info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1, info.bmiHeader.biBitCount = 32;
    targets[0] = {"window", window}, targets[1] = {"memory", memory};
  }
  ~PaneTargets() {
    ReleaseDC(pane, window);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  PaneTargets(const PaneTargets &) = delete;
  PaneTargets &operator=(const PaneTargets &) = delete;

  // The bare blit into dc, flushed.
  void BareBlit(HDC dc) const {
    StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, prepared.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
  }

  HWND pane;
  int width, height;
  std::vector<uint8_t> prepared;
  BITMAPINFO info = {};
  HDC memory = nullptr, window = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Target targets[2] = {};
};
