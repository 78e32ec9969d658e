// A picture whose every pixel spells its own column and row, so that a test
// reads off a capture of the pane which picture pixel each window pixel
// shows, at any zoom and scroll; and a view changed to a zoom ratio and
// left to settle. Header only.
#pragma once
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <string>

namespace spelled {

// Red and green hold the column's and row's low bytes; blue their high bits.
inline void Spell(int x, int y, unsigned char *rgb) {
  rgb[0] = (unsigned char)(x & 255), rgb[1] = (unsigned char)(y & 255);
  rgb[2] = (unsigned char)(40 + 60 * (x >> 8) + 120 * (y >> 8));
}

// The picture pixel a captured colour spells: column, and row counted from
// the top. False where it spells none of a width x height picture.
inline bool Read(COLORREF c, int width, int height, int *column, int *row) {
  if (c == CLR_INVALID) return false;
  const int b = GetBValue(c) - 40;
  if (b < 0 || b % 60 || b / 60 > 3) return false;
  *column = GetRValue(c) + 256 * ((b / 60) & 1), *row = GetGValue(c) + 256 * (b / 120);
  return *column < width && *row < height;
}

// A first start's folder holding pic.ppm and pic.tif (by netpbm), the
// spelled picture of width x height; empty when a tool failed.
inline std::string MakeFolder(const char *name, int width, int height) {
  const std::string dir = program::FirstStartFolder(name);
  if (dir.empty()) return dir;
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      unsigned char px[3];
      Spell(x, y, px);
      ppm.append((const char *)px, 3);
    }
  libfiles::WriteAll(ui::JoinPath(dir, "pic.ppm"), ppm);
  if (!hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                    ui::JoinPath(dir, "pic.tif")))
    return "";
  return dir;
}

// Zooms in or out (line "VIEW:ZOOM-IN" or "VIEW:ZOOM-OUT", played one step
// at a time) until the window's title shows the ratio ("2:1").
inline bool ZoomTo(const program::Running &s, HWND child, const std::string &ratio, const std::string &line) {
  for (int i = 0; i < 12 && ui::Text(child).find("(" + ratio + ")") == std::string::npos; i++)
    if (!program::PlayMacro(s, line + "\r\n")) return false;
  return ui::Text(child).find("(" + ratio + ")") != std::string::npos;
}

}  // namespace spelled
