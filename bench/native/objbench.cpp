// Vector objects into pixels: 2,000 ovals or one path of 4,000 vertices on a
// white picture, each object scan-converted and drawn into a 4-byte render
// buffer through the row renderers, as ImageMagick's -draw does the same
// shapes (which "shapes" writes as its MVG file). "soft" draws one oval
// inscribed in the picture with a fill softness of R pixels (its mask box
// averaged over (2R + 1)^2, laid on as the fill's alpha), as ImageMagick's
// -statistic Mean does over the same window. Prints the seconds of the
// drawing alone (for "soft": its wall and processor seconds, the best of
// five draws).
//   objbench shapes ovals|path W H OUT.mvg
//   objbench render ovals|path W H OUT.ppm [aa]
//   objbench soft R W H OUT.ppm
#include "bench/native/benchio.h"
#include "objects/model/flatten.h"
#include "objects/render/draw.h"
#include "objects/render/outline.h"
#include "objects/render/renderers.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Shapes {
  std::vector<std::vector<ObjPoint>> polygons;
  std::vector<PixelRect> ovals;
};

// The same shapes for every run and tool: a fixed linear congruential series.
uint32_t Next(uint32_t &seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

Shapes Make(const std::string &kind, int w, int h) {
  Shapes s;
  uint32_t seed = 33;
  if (kind == "ovals") {
    for (int i = 0; i < 2000; i++) {
      const int cx = (int)(Next(seed) % (uint32_t)w), cy = (int)(Next(seed) % (uint32_t)h);
      const int rx = 20 + (int)(Next(seed) % 480), ry = 20 + (int)(Next(seed) % 480);
      s.ovals.push_back({cx - rx, cy - ry, cx + rx, cy + ry});
    }
  } else {
    // A star of 4,000 vertices round the centre, its radius jumping.
    std::vector<ObjPoint> path;
    for (int i = 0; i < 4000; i++) {
      const double a = 6.283185307179586 * i / 4000, r = (0.2 + 0.28 * (Next(seed) % 1000) / 1000.0) * std::min(w, h);
      path.push_back({(int32_t)(w / 2 + r * std::cos(a)), (int32_t)(h / 2 + r * std::sin(a))});
    }
    s.polygons.push_back(path);
  }
  return s;
}

// The picture, top row first, as PPM (4-byte blue, green, red, alpha pixels).
bool WritePpm(const char *path, const std::vector<uint8_t> &buffer, int w, int h) {
  FILE *out = fopen(path, "wb");
  if (!out) return false;
  fprintf(out, "P6\n%d %d\n255\n", w, h);
  std::vector<uint8_t> rgb((size_t)w * 3);
  for (int y = 0; y < h; y++) {
    const uint8_t *p = buffer.data() + (size_t)y * w * 4;
    for (int x = 0; x < w; x++)
      rgb[(size_t)x * 3] = p[x * 4 + 2], rgb[(size_t)x * 3 + 1] = p[x * 4 + 1], rgb[(size_t)x * 3 + 2] = p[x * 4];
    fwrite(rgb.data(), 1, rgb.size(), out);
  }
  return fclose(out) == 0;
}

// A white oval on black, its fill soft by r pixels (document units are
// pixels here), drawn into a render buffer as the screen display draws.
int Soft(int r, int w, int h, const char *path) {
  std::vector<uint8_t> buffer((size_t)w * h * 4, 0);
  for (size_t i = 3; i < buffer.size(); i += 4) buffer[i] = 255;
  ObjRowTarget t{};
  t.pixelBytes = 4;
  t.buffer = buffer.data(), t.bufferStride = w * 4, t.renderRect = {0, 0, w - 1, h - 1};
  ObjDrawContext ctx{};
  ctx.rows = &t;
  ObjRowRenderers(&t, &ctx.scan);
  ctx.unitsPerDoc = 1;
  ctx.clip = t.renderRect;
  ObjAttributes a{};
  a.fillKind = FILLKIND_COLOR, a.transparency = 255, a.edgePlacement = 1, a.edgeStyle = OBJEDGE_NONE;
  ColorSwatch &white = a.stops[0].color;
  white.blue = white.green = white.red = white.alpha = 255;
  a.softness = r;
  ObjContour oval{};
  if (!OvalToPoints(w / 8, h / 8, w - 1 - w / 8, h - 1 - h / 8, &oval)) return 1;
  ObjContour entries[2] = {oval, {0, nullptr}};
  ContourList list{entries, 1, 2};
  // The best of five draws, each on the black picture afresh.
  const std::vector<uint8_t> black = buffer;
  int drawn = 1;
  double seconds = 1e30, processor = 1e30;
  for (int i = 0; i < 5 && drawn; i++) {
    std::copy(black.begin(), black.end(), buffer.begin());
    const double t0 = Now(), c0 = ThreadSeconds();
    drawn = DrawPolygonObject(&ctx, &list, &a, 0, 0);
    seconds = std::min(seconds, Now() - t0), processor = std::min(processor, ThreadSeconds() - c0);
  }
  free(oval.points);
  ObjRowTargetFree(&t);
  if (!drawn || !WritePpm(path, buffer, w, h)) return 1;
  printf("%.4f %.4f\n", seconds, processor);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: objbench shapes|render ovals|path W H OUT [aa]; objbench soft R W H OUT\n");
    return 2;
  }
  const std::string mode = argv[1], kind = argv[2];
  const int w = atoi(argv[3]), h = atoi(argv[4]), aa = argc > 6;
  if (mode == "soft") return Soft(atoi(argv[2]), w, h, argv[5]);
  const Shapes shapes = Make(kind, w, h);
  if (mode == "shapes") {
    FILE *f = fopen(argv[5], "w");
    if (!f) return 1;
    for (const PixelRect &r : shapes.ovals)
      fprintf(f, "ellipse %d,%d %d,%d 0,360\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2, (r.right - r.left) / 2,
              (r.bottom - r.top) / 2);
    for (const auto &p : shapes.polygons) {
      fprintf(f, "polygon");
      for (const ObjPoint &q : p) fprintf(f, " %d,%d", q.x, q.y);
      fprintf(f, "\n");
    }
    return fclose(f) != 0;
  }
  std::vector<uint8_t> buffer((size_t)w * h * 4, 255);
  ObjRowTarget t{};
  t.pixelBytes = 4;
  t.buffer = buffer.data(), t.bufferStride = w * 4, t.renderRect = {0, 0, w - 1, h - 1};
  ScanTarget target;
  ObjRowRenderers(&t, &target);
  ObjAttributes a{};
  a.fillKind = FILLKIND_COLOR, a.transparency = 255, a.edgePlacement = 1;
  a.stops[0].color.red = 255;
  const PixelRect clip{0, 0, w - 1, h - 1};
  ScanConversion conv{};
  const int scale = aa ? 4 : 1;
  const double t0 = Now();
  auto draw = [&](std::vector<ObjPoint> &points) {
    for (ObjPoint &p : points) p.x = p.x * scale + scale / 2, p.y = p.y * scale + scale / 2;
    const ObjContour list[2] = {{(int32_t)points.size(), points.data()}, {0, nullptr}};
    return FillPolygonContours(&conv, list, &a, nullptr, aa, &clip, SCAN_WHOLE, 0, &target) != SCAN_FAILED;
  };
  for (const PixelRect &r : shapes.ovals) {
    ObjContour oval{};
    if (!OvalToPoints(r.left, r.top, r.right, r.bottom, &oval)) return 1;
    std::vector<ObjPoint> points(oval.points, oval.points + oval.count);
    free(oval.points);
    if (!draw(points)) return 1;
  }
  for (std::vector<ObjPoint> p : shapes.polygons)
    if (!draw(p)) return 1;
  const double seconds = Now() - t0;
  ObjRowTargetFree(&t);
  if (!WritePpm(argv[5], buffer, w, h)) return 1;
  printf("%.3f\n", seconds);
  return 0;
}
