// Lasso files for the tests under wine, written by the test's own writer of
// the objects file layout (tests/tools/zaofile.py) from polygons in picture
// pixels. Header only.
#pragma once
#include "tests/support/hostcmd.h"
#include "tests/uidriver/uidriver.h"
#include <cmath>
#include <string>
#include <vector>

namespace lassofiles {

// A point in picture pixels, x right and y down from the top-left corner.
struct Pt {
  double x, y;
};
using Polygon = std::vector<Pt>;

// The lasso file of a picture of width x height: each polygon's corners in
// document units (the larger side spans 32768; y up from the bottom edge).
inline bool WriteLassos(const std::string &path, const std::vector<Polygon> &polygons, int width, int height) {
  const double unit = 32768.0 / (width > height ? width : height);
  std::string command = "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) +
                        "' lassos '" + hostcmd::HostPath(path) + "'";
  for (const Polygon &poly : polygons) {
    command += " '";
    for (const Pt &p : poly)
      command += std::to_string((int)std::lround(p.x * unit)) + "," +
                 std::to_string((int)std::lround((height - p.y) * unit)) + " ";
    command += "'";
  }
  return hostcmd::Run(command, path + ".done") && ui::FileExists(path);
}

}  // namespace lassofiles
