// Lasso files for the tests under wine, written by the test's own writer of
// the objects file layout (tests/tools/zaofile.py) from polygons in picture
// pixels, and the object scenes of tests/tools/objscene.py with ImageMagick's
// drawing of them. Header only.
#pragma once
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/uidriver/uidriver.h"
#include <cmath>
#include <cstdlib>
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

// A scene of tests/tools/objscene.py (built for 512 x 384 pictures, drawn
// here at the picture's own size): its
// objects file, and ImageMagick's drawing of it over the picture, with the
// pixels near outlines (where two drawings may round apart) marked.
struct Scene {
  std::string file;
  libfiles::Rgb reference;
  std::vector<uint8_t> boundary;
};

// The scenes named over the picture ppm (a PPM file in dir), all made in one
// start of the host's shell; a scene's file is empty when a tool failed.
inline std::vector<Scene> MakeScenes(const std::string &dir, const std::vector<std::string> &names,
                                     const std::string &ppm) {
  const libfiles::Rgb picture = libfiles::ParsePpmRgb(libfiles::ReadAll(ppm));
  const int w = picture.w, h = picture.h;
  const std::string tool = "OBJSCENE_SIZE=" + std::to_string(w) + "x" + std::to_string(h) + " python3 '" +
                           hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\objscene.py")) + "' ";
  const auto ref = [&](const std::string &name) { return ui::JoinPath(dir, name + ".ref.ppm"); };
  const auto edges = [&](const std::string &name) { return ui::JoinPath(dir, name + ".edges.pgm"); };
  const auto file = [&](const std::string &name) { return ui::JoinPath(dir, name + ".zao"); };
  std::vector<hostcmd::Job> jobs;
  for (const std::string &name : names) {
    jobs.push_back(
        {tool + "write '" + name + "' '" + hostcmd::HostPath(file(name)) + "' && echo ok", file(name) + ".done"});
    jobs.push_back({tool + "reference '" + name + "' '" + hostcmd::HostPath(ppm) + "'", ref(name)});
    jobs.push_back({tool + "boundary '" + name + "' " + std::to_string(w) + " " + std::to_string(h), edges(name)});
  }
  hostcmd::RunEach(jobs);  // what failed shows below, scene by scene
  std::vector<Scene> scenes(names.size());
  for (size_t i = 0; i < names.size(); i++) {
    Scene s;
    s.reference = libfiles::ParsePpmRgb(libfiles::ReadAll(ref(names[i])));
    s.boundary = libfiles::PnmSamples(libfiles::ReadAll(edges(names[i])), "P5", w, h);
    if (!ui::FileExists(file(names[i]) + ".done") || s.reference.w != w || s.reference.h != h ||
        s.boundary.size() != (size_t)w * h)
      continue;
    s.file = file(names[i]);
    scenes[i] = std::move(s);
  }
  return scenes;
}

inline Scene MakeScene(const std::string &dir, const std::string &name, const std::string &ppm) {
  return MakeScenes(dir, {name}, ppm)[0];
}

// How got differs from the scene's reference away from the outlines: the
// pixels off by more than 2 in a channel (translucent fills blend in 16 bits
// there, in 8 here), the first of them described in *first; and in *drawn
// the pixels where the reference is not the picture start.
inline int SceneMismatches(const Scene &s, const libfiles::Rgb &got, const libfiles::Rgb &start, int *drawn,
                           std::string *first) {
  *drawn = 0;
  if (got.rgb.size() != s.reference.rgb.size() || start.rgb.size() != got.rgb.size()) return -1;
  int wrong = 0;
  for (size_t i = 0; i < s.boundary.size(); i++) {
    if (s.boundary[i]) continue;
    if (s.reference.rgb.compare(i * 3, 3, start.rgb, i * 3, 3)) ++*drawn;
    for (int b = 0; b < 3; b++)
      if (std::abs((uint8_t)got.rgb[i * 3 + b] - (uint8_t)s.reference.rgb[i * 3 + b]) > 2) {
        if (!wrong++)
          *first = "at " + std::to_string(i % got.w) + "," + std::to_string(i / got.w) + " got " +
                   std::to_string((uint8_t)got.rgb[i * 3]) + "," + std::to_string((uint8_t)got.rgb[i * 3 + 1]) + "," +
                   std::to_string((uint8_t)got.rgb[i * 3 + 2]) + " want " +
                   std::to_string((uint8_t)s.reference.rgb[i * 3]) + "," +
                   std::to_string((uint8_t)s.reference.rgb[i * 3 + 1]) + "," +
                   std::to_string((uint8_t)s.reference.rgb[i * 3 + 2]);
        break;
      }
  }
  return wrong;
}

}  // namespace lassofiles
