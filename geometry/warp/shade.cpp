// Shading of a warped line: each mesh cell is lit as a facet tilted by how
// much the warp compressed (toward the light) or stretched it. Flat adds an
// offset per cell, Gouraud interpolates lit levels between cell centres and
// boundaries, Phong interpolates the surface angle and looks its level up.
// Levels are in 1/256: 256 leaves a byte as it is.
#include "geometry/warp/warp.h"
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kTwoOverPi = 0.6366197629629073, kRightAngle = 1.57079635, kDegree = 0.01745329;
constexpr int kPhongHalf = 1570;

// asin(1 - b/a) for a compressed cell (positive), -asin(1 - a/b) for a
// stretched one.
double CellAngle(const ShadeSlot &s) {
  const double a = std::abs(s.cell), b = std::abs(s.span);
  if (b <= a || b == 0) return a == 0 ? std::asin(1.0) : std::asin(1.0 - b / a);
  return -std::asin(1.0 - a / b);
}

int Cells(const WarpMesh *mesh, int direction) { return direction == 0 ? mesh->columns : mesh->rows; }

// Writes offsets along the line from the first slot's start, never past the
// furthest slot start (the slots bound the line).
struct LineWriter {
  uint8_t *line;
  int bpp, pos, limit;
  bool invert;
  LineWriter(const WarpMesh *mesh, uint8_t *l, const ShadeSlot *slots, int cells, int bytesPerPixel)
      : line(l), bpp(bytesPerPixel), pos(slots[0].start), limit(0), invert((mesh->flags & WARP_CMYK) != 0) {
    for (int i = 0; i <= cells; i++)
      if (slots[i].start + 1 > limit) limit = slots[i].start + 1;
    if (pos < 0) pos = 0;
  }
  void Add(int offset) {
    if (pos >= limit) return;
    if (invert) offset = -offset;
    uint8_t *p = line + (size_t)pos * (size_t)bpp;
    for (int b = 0; b < bpp - 1; b++) {
      const int v = p[b] + offset;
      p[b] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    pos++;
  }
  // From `from` to `to` in `count` integer steps ending on `to`; value(v)
  // turns a ramped value into an offset.
  template <typename F>
  void Ramp(int from, int to, int count, F value) {
    for (int k = 1; k <= count; k++) Add(value(from + (int)((int64_t)(to - from) * k / count)));
  }
};

// The light's angle for the pass, in radians.
double LightAngle(const WarpMesh *mesh, int direction) {
  return (direction == 0 ? mesh->lightAngleH : mesh->lightAngleV) * kDegree;
}

int Level(const WarpMesh *mesh, double theta, double light) {
  const double phi = std::fabs(theta + light);
  const double intensity = phi < kRightAngle ? mesh->main * std::cos(phi) + mesh->fill : mesh->fill;
  return (int)(2.56 * intensity + 0.5);
}

// The surface angles of Gouraud and Phong: boundary[0..cells] (the outer ends
// take their cell's centre) and centre[0..cells-1].
void SurfaceAngles(const WarpMesh *mesh, const ShadeSlot *slots, int cells, std::vector<double> &boundary,
                   std::vector<double> &centre) {
  const bool reverse = (mesh->flags & WARP_SHADEREVERSE) != 0, direct = (mesh->flags & WARP_SLOTHEIGHTS) != 0;
  std::vector<double> h((size_t)cells);
  for (int i = 0; i < cells; i++) {
    double v;
    if (direct) {
      v = slots[i].cell;
    } else {
      v = std::abs(slots[i].cell) * CellAngle(slots[i]) * kTwoOverPi;
    }
    if (reverse) v = -v;
    if (!direct) {
      if (v > 0 && std::abs(mesh->depthHigh) != 100) v = (mesh->depthHigh * v + 50) * 0.01;
      if (v < 0 && std::abs(mesh->depthLow) != 100) v = (mesh->depthLow * v - 50) * 0.01;
    }
    h[(size_t)i] = v;
  }
  boundary.assign((size_t)cells + 1, 0.0);
  for (int i = 1; i < cells; i++) {
    const double dh = direct ? h[(size_t)i - 1] - h[(size_t)i] : h[(size_t)i] - h[(size_t)i - 1];
    const int d = (std::abs(slots[i - 1].span) + std::abs(slots[i].span)) / 2;
    boundary[(size_t)i] = dh == 0 ? 0.0 : d == 0 ? kRightAngle : std::atan(dh / d);
  }
  centre.assign((size_t)cells, 0.0);
  for (int i = 0; i < cells; i++) {
    if (cells == 1) break;
    centre[(size_t)i] = i == 0           ? boundary[1]
                        : i == cells - 1 ? boundary[(size_t)cells - 1]
                                         : (boundary[(size_t)i] + boundary[(size_t)i + 1]) / 2;
  }
  boundary[0] = centre[0];
  boundary[(size_t)cells] = centre[(size_t)cells - 1];
}

// Ramps key values (one at each cell's left boundary and at its centre) over
// the half cells: the previous centre to the boundary over the previous
// cell's second half, the boundary to the centre over this cell's first.
template <typename B, typename C, typename F>
void RampCells(LineWriter &w, const ShadeSlot *slots, int cells, B atBoundary, C atCentre, F value) {
  int previous = atBoundary(0), carry = 0;
  for (int i = 0; i <= cells; i++) {
    const int edge = atBoundary(i);
    w.Ramp(previous, edge, carry, value);
    if (i == cells) break;
    const int length = slots[i + 1].start - slots[i].start, centre = atCentre(i);
    w.Ramp(edge, centre, length / 2, value);
    carry = length - length / 2;
    previous = centre;
  }
}

}  // namespace

void ShadeFlat(const WarpMesh *mesh, uint8_t *line, const ShadeSlot *slots, int direction, int bytesPerPixel) {
  const int cells = Cells(mesh, direction);
  if (!slots || bytesPerPixel < 2 || cells < 1) return;
  LineWriter w(mesh, line, slots, cells, bytesPerPixel);
  int previous = 0, carry = 0;
  for (int i = 0; i <= cells; i++) {
    int target = 0, length = 0;
    if (i < cells) {
      double angle = CellAngle(slots[i]);
      if (mesh->flags & WARP_SHADEREVERSE) angle = -angle;
      const int depth = std::abs(angle >= 0 ? mesh->depthHigh : mesh->depthLow);
      target = (int)(depth * angle * kTwoOverPi);
      length = slots[i + 1].start - slots[i].start;
    }
    w.Ramp(previous, target, carry + length / 2, [](int v) { return v; });
    carry = length - length / 2;
    previous = target;
  }
}

void ShadeGouraud(const WarpMesh *mesh, uint8_t *line, const ShadeSlot *slots, int direction, int bytesPerPixel) {
  const int cells = Cells(mesh, direction);
  if (!slots || bytesPerPixel < 2 || cells < 1) return;
  std::vector<double> boundary, centre;
  SurfaceAngles(mesh, slots, cells, boundary, centre);
  const double light = LightAngle(mesh, direction);
  LineWriter w(mesh, line, slots, cells, bytesPerPixel);
  RampCells(
      w, slots, cells, [&](int i) { return Level(mesh, boundary[(size_t)i], light); },
      [&](int i) { return Level(mesh, centre[(size_t)i], light); }, [](int level) { return level - 256; });
}

void ShadePhong(const WarpMesh *mesh, uint8_t *line, const ShadeSlot *slots, int direction, int bytesPerPixel) {
  const int cells = Cells(mesh, direction);
  if (!slots || !mesh->phongTable || bytesPerPixel < 2 || cells < 1) return;
  std::vector<double> boundary, centre;
  SurfaceAngles(mesh, slots, cells, boundary, centre);
  const double light = LightAngle(mesh, direction);
  const uint16_t *table = mesh->phongTable;
  const int fillLevel = (int)(2.56 * mesh->fill + 0.5);
  LineWriter w(mesh, line, slots, cells, bytesPerPixel);
  RampCells(
      w, slots, cells, [&](int i) { return (int)((boundary[(size_t)i] + light) * 1000); },
      [&](int i) { return (int)((centre[(size_t)i] + light) * 1000); },
      [&](int index) {
        const int level = index >= kPhongHalf || index <= -kPhongHalf ? fillLevel
                          : index >= 0                                ? table[index]
                                                                      : table[kPhongHalf - index];
        return level - 256;
      });
}

void BuildPhongTable(WarpMesh *mesh, int code) {
  std::free(mesh->phongTable);
  mesh->phongTable = nullptr;
  if (!(code & 1)) return;
  uint16_t *table = (uint16_t *)std::malloc(sizeof(uint16_t) * 2 * kPhongHalf);
  if (!table) return;
  const double light = ((code & 2) ? mesh->lightAngleV : mesh->lightAngleH) * kDegree;
  for (int half = 0; half < 2; half++)
    for (int i = 0; i < kPhongHalf; i++) {
      const double t = 0.001 * i;
      double intensity = std::cos(t) * mesh->main + mesh->fill;
      const double a = std::fabs(half == 0 ? 2 * t - light : 2 * t + light);
      if (light != 0 && a < kRightAngle)
        intensity += std::pow(std::cos(a), mesh->gloss * 0.1) * mesh->main * mesh->highlightValue * 0.01;
      const int level = (int)(2.56 * intensity + 0.5);
      table[half * kPhongHalf + i] = (uint16_t)(level < 0 ? 0 : level > 65535 ? 65535 : level);
    }
  mesh->phongTable = table;
}

WarpShadeProc WarpShadeProcOf(int shadeType) {
  return shadeType == WARP_GOURAUD ? ShadeGouraud : shadeType == WARP_PHONG ? ShadePhong : ShadeFlat;
}

void RenderShadingPreview(WarpMesh *mesh, int width, int height, std::vector<uint8_t> &pixels) {
  pixels.assign((size_t)(width > 0 ? width : 0) * (size_t)(height > 0 ? height : 0) * 4, 128);
  if (width < 1 || height < 1) return;
  const int32_t columns = mesh->columns, rows = mesh->rows;
  const uint32_t flags = mesh->flags;
  mesh->columns = mesh->rows = 12;
  mesh->flags |= WARP_SLOTHEIGHTS;
  if (mesh->shadeType != WARP_GOURAUD && mesh->shadeType != WARP_PHONG) mesh->flags ^= WARP_SHADEREVERSE;
  // A dome across the picture: a quarter circle of radius 6000 in six arcs of
  // 15 degrees up to the middle, mirrored down again. Each cell's width is
  // its arc's run and its height the arc's rise at its upper end.
  int32_t height6[6], span6[6];
  for (int k = 0; k < 6; k++) {
    const double from = 0.2617994 * k, to = 0.2617994 * (k + 1);
    height6[k] = (int32_t)std::lround(6000 * std::sin(to));
    span6[k] = (int32_t)std::lround(6000 * (std::cos(from) - std::cos(to)));
  }
  auto slotsFor = [&](int length, std::vector<ShadeSlot> &slots) {
    slots.assign(13, ShadeSlot{});
    int64_t position = 0;
    for (int k = 0; k < 12; k++) {
      const int m = k < 6 ? k : 11 - k;
      slots[(size_t)k] = {height6[m], span6[m], (int32_t)((length * position + 6000) / 12000)};
      position += span6[m];
    }
    slots[12].start = (int32_t)((length * position + 6000) / 12000);
  };
  const WarpShadeProc shade = WarpShadeProcOf(mesh->shadeType);
  std::vector<ShadeSlot> slots;
  std::vector<uint8_t> across((size_t)width * 4, 128), down((size_t)height * 4, 128);
  if (mesh->shadeType == WARP_PHONG) BuildPhongTable(mesh, 1);
  slotsFor(width, slots);
  shade(mesh, across.data(), slots.data(), 0, 4);
  if (mesh->shadeType == WARP_PHONG) BuildPhongTable(mesh, 3);
  slotsFor(height, slots);
  shade(mesh, down.data(), slots.data(), 1, 4);
  // The rows' shading in every row, the columns' offsets over it, as the
  // column pass shades what the row pass left.
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      uint8_t *p = &pixels[((size_t)y * (size_t)width + (size_t)x) * 4];
      for (int b = 0; b < 3; b++) {
        const int v = across[(size_t)x * 4 + (size_t)b] + down[(size_t)y * 4 + (size_t)b] - 128;
        p[b] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
      p[3] = 0;
    }
  mesh->columns = columns, mesh->rows = rows, mesh->flags = flags;
  BuildPhongTable(mesh, 0);
}
