// The warp tool's preview: the tool's proxy of the source warped onto the
// mesh at one sample a window pixel, by the same nearest spans as the warp,
// and composed over what the window shows. User-interface thread.
#include "geometry/warp/warpview.h"
#include "geometry/geometry.h"
#include "geometry/warp/meshedit.h"
#include "geometry/warp/warp.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/memory/imagerec.h"
#include "core/memory/rowstore.h"
#include "core/runtime/runtime.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "paint/paint.h"
#include "paint/paste/proxybuild.h"
#include "paint/rowkernels.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The rendered preview: the target's window rectangle inside the client
// area, 4 bytes a pixel, rows top first; the second plane receives the
// screen under it.
struct WarpProxyView {
  RECT rect;
  int width, height;
  std::vector<uint8_t> pixels;
  uint8_t *row(int y) { return pixels.data() + (size_t)y * width * 4; }
  uint8_t *screenRow(int y) { return pixels.data() + ((size_t)height + y) * width * 4; }
};
WarpProxyView s_view;
bool s_failTold;  // the failure is told once until a render succeeds

// A window column or row of an image position (rows counted from the top).
int WindowX(const ImageRecord *r, double x) {
  POINT p{(LONG)std::lround(x), 0};
  ImageToWindowInPlace(r, &p);
  return p.x;
}
int WindowY(const ImageRecord *r, double y) {
  POINT p{0, r->Height - 1 - (LONG)std::lround(y)};
  ImageToWindowInPlace(r, &p);
  return p.y;
}

// The mesh point above which row y of the image falls in column c (the
// first whose grid row is at least y), and the one above it.
int SegmentBelow(const WarpMesh &m, int c, double y) {
  const int across = m.columns + 1;
  for (int row = 1; row <= m.rows; ++row)
    if (m.pointInfo[row * across + c].v >= y) return row;
  return m.rows;
}
int SegmentRight(const WarpMesh &m, int row, double x) {
  const int across = m.columns + 1;
  for (int c = 1; c <= m.columns; ++c)
    if (m.pointInfo[row * across + c].u >= x) return c;
  return m.columns;
}

// Where a cell boundary crosses a preview line: its window position
// relative to the line, and its grid position (u along rows, v along
// columns) in window pixels, whose differences are the slots' cells.
struct Crossing {
  double at, grid;
};

// One line of the preview: source (length pixels) divided evenly among the
// cells, each cell's span scaled onto the window positions of its two
// boundaries (unless place is off: the shading alone follows the mesh), and
// the cells recorded in slots when the line is shaded.
template <class Boundary>
void PreviewLine(const uint8_t *source, int length, uint8_t *line, int lineLength, int cells, bool place,
                 ShadeSlot *slots, Boundary boundary) {
  const int step = std::max(1, length / cells), remainder = length % cells;
  int accumulator = cells >> 1, start = 0, end = -1;
  Crossing from = boundary(0);
  int left = std::clamp<int>((int)std::lround(from.at), 0, lineLength - 1);
  for (int c = 0; c < cells; ++c) {
    start = c == 0 ? 0 : std::min(end + 1, length - 1);
    end += step;
    accumulator += remainder;
    if (accumulator >= cells) ++end, accumulator -= cells;
    end = std::min(end, length - 1);
    const Crossing to = boundary(c + 1);
    const int right = std::clamp<int>((int)std::lround(to.at), 0, lineLength - 1);
    if (place && right >= left && end >= start)
      ScaleSpanNearest(source + (size_t)start * 4, line + (size_t)left * 4, end - start + 1, right - left + 1, 4);
    if (slots) {
      slots[c] = {(int32_t)std::lround(to.grid - from.grid) + 1,
                  (int32_t)(std::lround(to.at) - std::lround(from.at) + 1), left};
      if (c == cells - 1) slots[cells].start = right;
    }
    left = right, from = to;
  }
}

// The preview's shading as the engine's: the mesh's words (or those Shade
// Options shows for a while), one slot array, the procedure of the type and
// the Phong table. Works on a copy of the record, so the live mesh never
// holds a table or slots.
struct PreviewShading {
  WarpMesh mesh;
  std::vector<ShadeSlot> slots;
  WarpShadeProc proc = nullptr;
  PreviewShading(const WarpMesh &m, const WarpMesh *words) : mesh(m) {
    mesh.phongTable = nullptr;
    for (ShadeSlot *&s : mesh.shadeSlots) s = nullptr;
    mesh.shadeProc = nullptr;
    if (words) {
      // Shade Options' Preview: its words, shading on.
      mesh.depthHigh = words->depthHigh, mesh.depthLow = words->depthLow;
      mesh.lightAngleH = words->lightAngleH, mesh.lightAngleV = words->lightAngleV;
      mesh.fill = words->fill, mesh.main = words->main;
      mesh.highlightValue = words->highlightValue, mesh.gloss = words->gloss;
      mesh.shadeType = words->shadeType;
      const uint32_t bits = WARP_SHADEREVERSE | WARP_SHADEONLY;
      mesh.flags = (mesh.flags & ~bits) | (words->flags & bits) | WARP_SHADE;
    }
    // The preview's pixels are RGB whatever the picture is.
    mesh.flags &= ~(uint32_t)(WARP_CMYK | WARP_SLOTHEIGHTS);
    if (!(mesh.flags & WARP_SHADE)) return;
    slots.assign((size_t)WarpSlotCount(&mesh), ShadeSlot{});
    proc = WarpShadeProcOf(mesh.shadeType);
    if (mesh.shadeType == WARP_PHONG) BuildPhongTable(&mesh, 1);
  }
  ~PreviewShading() { BuildPhongTable(&mesh, 0); }
  PreviewShading(const PreviewShading &) = delete;
  PreviewShading &operator=(const PreviewShading &) = delete;
  ShadeSlot *Slots() {
    if (!proc) return nullptr;
    std::fill(slots.begin(), slots.end(), ShadeSlot{});
    return slots.data();
  }
  void Shade(uint8_t *line, int direction) {
    if (proc) proc(&mesh, line, slots.data(), direction, 4);
  }
};

// Shade Options' words while its Preview shows them.
bool s_wordsShown;
WarpMesh s_words;

// Renders the preview of rect (client pixels); false when nothing shows.
bool RenderWarpProxy(HWND pane, ImageRecord *r, WarpMesh &m, const RECT &area) {
  ReleaseWarpProxy();
  RowStore *store = m.sourceStore;
  if (!store || store->Width < 1 || store->Height < 1 || !MeshPointCount(m)) return false;
  // The target in window pixels, inside the client area and the paint.
  const RECT target{WindowX(r, m.target[0]), WindowY(r, m.target[1]), WindowX(r, m.target[2] + 1),
                    WindowY(r, m.target[3] + 1)};
  RECT client, shown;
  GetClientRect(pane, &client);
  if (!IntersectRect(&shown, &target, &client) || !IntersectRect(&shown, &shown, &area)) return false;
  const int tw = target.right - target.left, th = target.bottom - target.top;
  const int sw = store->Width, sh = store->Height, pb = store->PixelBytes > 0 ? store->PixelBytes : 4;
  const int32_t iw = m.target[2] - m.target[0] + 1, ih = m.target[3] - m.target[1] + 1;
  // Window pixels an image pixel, for the cells' extents.
  const double zoomX = (double)tw / iw, zoomY = (double)th / ih;
  // The whole target's rows and columns are warped (the column pass reads
  // them all); only the part shown is kept.
  std::vector<uint8_t> plane, source;
  try {
    plane.assign((size_t)tw * th * 4, 0);
    source.resize((size_t)std::max(sw, 1) * std::max(pb, 4));
    s_view.width = shown.right - shown.left, s_view.height = shown.bottom - shown.top;
    s_view.pixels.assign((size_t)s_view.width * s_view.height * 8, 0);
  } catch (const std::bad_alloc &) {
    s_view = WarpProxyView{};
    if (!s_failTold) ReportError(ZE_NOMEM, GetResString(IDS_ERR_FRAMEPROXY));
    s_failTold = true;
    return false;
  }
  s_view.rect = shown;
  PreviewShading shade(m, s_wordsShown ? &s_words : nullptr);
  const bool place = !(shade.mesh.flags & WARP_SHADEONLY);
  StatusPrintf(pane, "%s %s", GetResString(IDS_STATUS_WARPPROXY), GetResString(IDS_STATUS_PRESSESC));
  const int model = pb == 5 ? ROWMODEL_CMYK : ROWMODEL_RGB;
  EscapePoll escape;
  int read = -1;
  for (int y = 0; y < th; ++y) {
    if (escape()) {
      ReleaseWarpProxy();
      StatusPrintf(pane, "%s", "");
      return false;
    }
    const int sy = (int)((int64_t)y * sh / th);
    if (sy != read) {
      // The proxy's rows count from its bottom.
      if (GetRowStoreRows(pane, store, source.data(), 0, sw - 1, sh - 1 - sy, 0) != ZE_OK) continue;
      if (pb != 4) ConvertRowFormat(source.data(), sw, pb, 4, model, ROWMODEL_RGB);
      ApplyPasteAlphaMode(source.data(), sw, m.masking, 4, &m.colour.blue);
      read = sy;
    }
    uint8_t *line = plane.data() + (size_t)y * tw * 4;
    if (!(m.flags & WARP_HORZ)) {
      ScaleSpanNearest(source.data(), line, sw, tw, 4);
      continue;
    }
    if (!place) ScaleSpanNearest(source.data(), line, sw, tw, 4);
    const double iy = m.target[1] + (double)y * ih / th;
    PreviewLine(source.data(), sw, line, tw, m.columns, place, shade.Slots(), [&](int c) {
      const int row = SegmentBelow(m, c, iy), across = m.columns + 1;
      const WarpPointInfo &lower = m.pointInfo[row * across + c], &upper = m.pointInfo[(row - 1) * across + c];
      const double x = iy < upper.v   ? upper.x
                       : iy > lower.v ? lower.x
                                      : EvaluateWarpSpline(&upper, &lower, 0, iy, m.rows == 1);
      return Crossing{(double)(WindowX(r, x) - target.left), upper.u * zoomX};
    });
    shade.Shade(line, 0);
  }
  if (m.flags & WARP_VERT) {
    if (shade.mesh.shadeType == WARP_PHONG && shade.proc) BuildPhongTable(&shade.mesh, 3);
    std::vector<uint8_t> in((size_t)th * 4), out((size_t)th * 4);
    for (int x = 0; x < tw; ++x) {
      if (escape()) {
        ReleaseWarpProxy();
        StatusPrintf(pane, "%s", "");
        return false;
      }
      for (int y = 0; y < th; ++y) memcpy(&in[(size_t)y * 4], plane.data() + ((size_t)y * tw + x) * 4, 4);
      if (place)
        std::fill(out.begin(), out.end(), 0);
      else
        out = in;
      const double ix = m.target[0] + (double)x * iw / tw;
      PreviewLine(in.data(), th, out.data(), th, m.rows, place, shade.Slots(), [&](int row) {
        const int c = SegmentRight(m, row, ix), at = row * (m.columns + 1);
        const WarpPointInfo &right = m.pointInfo[at + c], &left = m.pointInfo[at + c - 1];
        const double y = ix < left.u    ? left.y
                         : ix > right.u ? right.y
                                        : EvaluateWarpSpline(&left, &right, 1, ix, m.columns == 1);
        return Crossing{(double)(WindowY(r, y) - target.top), left.v * zoomY};
      });
      shade.Shade(out.data(), 1);
      for (int y = 0; y < th; ++y) memcpy(plane.data() + ((size_t)y * tw + x) * 4, &out[(size_t)y * 4], 4);
    }
  }
  for (int y = 0; y < s_view.height; ++y)
    memcpy(s_view.row(y), plane.data() + ((size_t)(y + shown.top - target.top) * tw + (shown.left - target.left)) * 4,
           (size_t)s_view.width * 4);
  StatusPrintf(pane, "%s", "");
  s_failTold = false;
  return true;
}

}  // namespace

void PaintWarpProxy(HWND pane, WarpMesh *mesh, HDC, const RECT *area) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !mesh || !area) return;
  HCURSOR was = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (!RenderWarpProxy(pane, r, *mesh, *area)) {
    StatusPrintf(pane, "%s", GetResString(IDS_STATUS_APPLYWARP));
    SetCursor(was);
    return;
  }
  WarpProxyView &v = s_view;
  const bool transparent = (mesh->flags & WARP_TRANSPARENTPROXY) != 0;
  uint32_t flags = (uint32_t)PROXY_KEEPALPHA | (uint32_t)CF_STRAIGHT;
  if (mesh->masking == WARP_MASKALPHA || mesh->masking == WARP_MASKCLEAR) flags &= ~(uint32_t)CF_STRAIGHT;
  CalcModeFlags(mesh->calculateMode, &flags);
  std::vector<uint8_t> masked((size_t)v.width * 4), saved((size_t)v.width * 4);
  for (int y = 0; y < v.height; ++y) {
    uint8_t *screen = v.screenRow(y);
    if (!ReadScreenPixels(r, screen, v.rect.left, v.rect.right - 1, r->VisY1 - (v.rect.top + y), 0))
      memset(screen, 0, (size_t)v.width * 4);
    if (transparent)
      ComposeProxyRowTransparent(v.row(y), screen, v.width);
    else
      ComposeProxyRow(v.row(y), screen, v.width, mesh->transparency, flags, -1, masked.data(), saved.data());
  }
  const RECT src{0, 0, v.width, v.height};
  DrawProxyImage(r, v.screenRow(0), v.width, v.height, &src, &v.rect, 0);
  DrawGridAndGuides(r, &v.rect);
  StatusPrintf(pane, "%s", GetResString(IDS_STATUS_APPLYWARP));
  SetCursor(was);
}

void ReleaseWarpProxy() { s_view = WarpProxyView{}; }

bool ShowWarpShadeWords(const WarpMesh *words) {
  const bool was = s_wordsShown;
  s_wordsShown = words != nullptr;
  if (words) s_words = *words;
  return was || s_wordsShown;
}
