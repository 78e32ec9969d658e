// The Edge Options dialog: a copy of the edge options edited under the
// dialog lock and given back on OK, the numbers typed beside the sliders
// held to their ranges, and a preview of the dot softened and laid over a
// checkerboard while it is not opaque. User-interface thread.
#include "objects/dialogs/edgesdlg.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "effects/filters/dialogs.h"
#include "effects/filters/kernels.h"
#include "effects/preview/preview.h"
#include "objects/model/flatten.h"
#include "objects/objects.h"
#include "objects/dialogs/sliderfields.h"
#include "paint/rowkernels.h"
#include "platform/handles.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

int DotShapeOutline(int32_t left, int32_t top, int32_t right, int32_t bottom, const EdgeOptions &e, ObjContour *out) {
  out->count = 0, out->points = nullptr;
  if (e.style != EDGE_OVAL && e.style != EDGE_RECT) return 0;
  const int32_t cx = (left + right - 1) >> 1, cy = (top + bottom - 1) >> 1;
  const int32_t base = std::min(right - left, bottom - top) * 2 / 3;
  int32_t w = base, h = base;
  const int32_t sx = std::max(e.sizeX, 1), sy = std::max(e.sizeY, 1);
  if (sx < sy)
    w = (int32_t)((int64_t)base * sx / sy);
  else if (sy < sx)
    h = (int32_t)((int64_t)base * sy / sx);
  const int32_t x0 = cx - (w >> 1), y0 = cy - (h >> 1), x1 = cx + (w >> 1), y1 = cy + (h >> 1);
  const int ok = e.style == EDGE_OVAL ? OvalToPoints(x0, y0, x1, y1, out) : RectToPoints(x0, y0, x1, y1, out);
  if (!ok) return 0;
  if (e.angle % 360 != 0) {
    // Hundredths keep the turned corners from rounding together.
    double sine = 0.0, cosine = 1.0;
    const int32_t tenths = e.angle * 10;
    AngleSinCos(tenths, &sine, &cosine);
    for (int i = 0; i < out->count; i++) {
      int32_t x = (out->points[i].x - cx) * 100, y = (out->points[i].y - cy) * 100;
      FrameRotatePoint(tenths, &x, &y, sine, cosine);
      out->points[i] = {x / 100 + cx, y / 100 + cy};
    }
  }
  return 1;
}

int DrawDotShape(const RECT &rect, const EdgeOptions &e, HDC dc) {
  if (e.style == EDGE_NONE) return 1;
  ObjContour dot{};
  if (!DotShapeOutline(rect.left, rect.top, rect.right, rect.bottom, e, &dot)) return 0;
  std::vector<POINT> points((size_t)dot.count);
  for (int i = 0; i < dot.count; i++) points[(size_t)i] = {dot.points[i].x, dot.points[i].y};
  free(dot.points);
  Polygon(dc, points.data(), (int)points.size());
  return 1;
}

int32_t EdgePreviewBlurRadius(int w, int h, const EdgeOptions &e) {
  const int64_t dot = std::min(w, h) * 2 / 3;
  const int64_t size = std::max({e.sizeX, e.sizeY, 1});
  return (int32_t)std::min<int64_t>(dot, (int64_t)std::max(e.softness, 0) * dot / size);
}

namespace {

struct EdgeDialog {
  EdgeOptions e;
  bool ready;    // set up: the angle and the fields react from now on
  bool filling;  // the dialog sets its own controls: their notices change nothing
};
RECT s_rect;  // where the dialog was last, restored when it opens again

int32_t MaxSoftness() { return std::max<int32_t>(g_MaxEfxSize, 0); }

struct Rows {
  const std::vector<uint32_t> *px;
  int w, h;
};
// Edge columns repeated, rows beyond the picture clamped to it.
int FetchRow(void *context, uint8_t *dest, int y, int reach) {
  const Rows &r = *(const Rows *)context;
  const uint32_t *row = r.px->data() + (size_t)std::clamp(y, 0, r.h - 1) * r.w;
  uint32_t *out = (uint32_t *)dest;
  for (int x = -reach; x < r.w + reach; x++) *out++ = row[std::clamp(x, 0, r.w - 1)];
  return 0;
}

// The pixels whose centres lie inside the closed contour (window
// coordinates, y down; even-odd) set to white in px, bottom row first.
void FillContour(std::vector<uint32_t> &px, int w, int h, const ObjContour &c) {
  std::vector<double> cross;
  for (int y = 0; y < h; y++) {
    const double cy = y + 0.5;
    cross.clear();
    for (int i = 0; i < c.count; i++) {
      const ObjPoint a = c.points[i], b = c.points[(i + 1) % c.count];
      if ((a.y <= cy) == (b.y <= cy)) continue;
      cross.push_back(a.x + (cy - a.y) * (b.x - a.x) / (double)(b.y - a.y));
    }
    std::sort(cross.begin(), cross.end());
    uint32_t *row = &px[(size_t)(h - 1 - y) * w];
    for (size_t k = 0; k + 1 < cross.size(); k += 2) {
      const int x0 = std::max(0, (int)std::ceil(cross[k] - 0.5)),
                x1 = std::min(w - 1, (int)std::ceil(cross[k + 1] - 0.5) - 1);
      for (int x = x0; x <= x1; x++) row[x] = 0xFFFFFFu;
    }
  }
}

// An 8-pixel grey checkerboard, bottom row first like the rest.
void Checkerboard(std::vector<uint32_t> &px, int w, int h) {
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (((h - 1 - y) / 8 + x / 8) & 1) px[(size_t)y * w + x] = 0xC0C0C0;
}

}  // namespace

// The dot white on black, softened by the blur filter's kernel and
// laid as black by its coverage over white (a checkerboard while the edge
// is not opaque).
void EdgePreviewDraw(HWND dialog, const EdgeOptions &e) {
  HWND box = GetDlgItem(dialog, IDC_EDGES_PREVIEW);
  RECT client{};
  if (!box || !GetClientRect(box, &client)) return;
  const int w = client.right, h = client.bottom;
  if (w < 2 || h < 2) return;
  // The dot white on black, as a filled polygon would draw it, bottom row first.
  std::vector<uint32_t> dot((size_t)w * h, 0);
  ObjContour outline{};
  if (DotShapeOutline(0, 0, w, h, e, &outline)) {
    FillContour(dot, w, h, outline);
    free(outline.points);
  }
  const int32_t radius = EdgePreviewBlurRadius(w, h, e);
  if (radius > 0) {
    FilterOptions options{};
    options.command = FILTER_BLUR, options.radiusX = radius, options.radiusY = radius;
    FilterWork work;
    std::vector<uint32_t> soft((size_t)w * h, 0);
    Rows rows{&dot, w, h};
    bool ok = FilterWorkSetup(work, options, w, 4) == 0;
    for (int y = 0; ok && y < h; y++)
      ok = FilterComputeRow(work, y, (uint8_t *)&soft[(size_t)y * w], FetchRow, &rows) == 0;
    if (ok) dot.swap(soft);
  }
  const int32_t t = std::clamp(e.transparency, 0, 255);
  std::vector<uint32_t> out((size_t)w * h, 0xFFFFFFu);
  if (t < 255) Checkerboard(out, w, h);
  std::vector<uint8_t> row((size_t)w * 4);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint32_t v = dot[(size_t)y * w + x] & 0xFF;
      if (t < 255) v = (t * v + 128) >> 8;
      row[(size_t)x * 4 + 0] = row[(size_t)x * 4 + 1] = row[(size_t)x * 4 + 2] = 0;
      row[(size_t)x * 4 + 3] = (uint8_t)v;
    }
    CompositeRowAlpha(row.data(), (uint8_t *)&out[(size_t)y * w], w, 4, 1);
  }
  ShowBoxPixels(box, out.data(), w, h);
}

namespace {

const SliderField kAngle = {IDC_EDGES_ANGLETEXT, IDC_EDGES_ANGLE, 0, 359};
const SliderField kTrans = {IDC_EDGES_TRANSTEXT, IDC_EDGES_TRANS, 0, 255};
SliderField Softness() { return {IDC_EDGES_SOFTTEXT, IDC_EDGES_SOFT, 0, MaxSoftness()}; }

void Fill(HWND dialog, EdgeDialog &d) {
  d.filling = true;
  // The block takes what the controls can show (an object without an edge
  // gives sizes of 0).
  EdgeOptions &e = d.e;
  e.sizeX = std::clamp(e.sizeX, 1, 9999), e.sizeY = std::clamp(e.sizeY, 1, 9999);
  e.angle = std::clamp(e.angle, kAngle.low, kAngle.high);
  e.transparency = std::clamp(e.transparency, kTrans.low, kTrans.high);
  e.softness = std::clamp(e.softness, 0, MaxSoftness());
  CheckRadioButton(dialog, IDC_EDGES_OVAL, IDC_EDGES_NONE,
                   e.style == EDGE_RECT || e.style == EDGE_NONE ? e.style : EDGE_OVAL);
  CheckRadioButton(dialog, IDC_EDGES_UNDER, IDC_EDGES_OVER, e.place == EDGE_UNDER ? EDGE_UNDER : EDGE_OVER);
  SetSpin(dialog, IDC_EDGES_SIZEX, 1, 9999, e.sizeX);
  SetSpin(dialog, IDC_EDGES_SIZEY, 1, 9999, e.sizeY);
  ShowSliderField(dialog, kAngle, e.angle);
  ShowSliderField(dialog, kTrans, e.transparency);
  ShowSliderField(dialog, Softness(), e.softness);
  d.filling = false;
}

// A control's change into the copy: 1 when the preview shows it, 2 when it
// changed what the preview does not show, 0 when nothing changed.
int Changed(HWND dialog, EdgeDialog &d, int id, int code) {
  EdgeOptions &e = d.e;
  if (id >= IDC_EDGES_OVAL && id <= IDC_EDGES_NONE && code == BN_CLICKED) return e.style = id, 1;
  if ((id == IDC_EDGES_UNDER || id == IDC_EDGES_OVER) && code == BN_CLICKED) return e.place = id, 2;
  if (id == IDC_EDGES_SIZEX && code == NCN_CHANGED) {
    // A new width makes the dot round again: the height follows it.
    e.sizeX = e.sizeY = SpinValue(dialog, id);
    d.filling = true;
    SetSpin(dialog, IDC_EDGES_SIZEY, 1, 9999, e.sizeY);
    d.filling = false;
    return 1;
  }
  if (id == IDC_EDGES_SIZEY && code == NCN_CHANGED) return e.sizeY = SpinValue(dialog, id), 1;
  if (!d.ready) return 0;
  if (TakeSliderField(dialog, kAngle, id, code, &e.angle, &d.filling)) return 1;
  if (TakeSliderField(dialog, kTrans, id, code, &e.transparency, &d.filling)) return 1;
  if (TakeSliderField(dialog, Softness(), id, code, &e.softness, &d.filling)) return 1;
  return 0;
}

INT_PTR CALLBACK EdgeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EdgeDialog *d = (EdgeDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (EdgeDialog *)lParam;
      // An edge is what opening the dialog is for, when the preference says so.
      if (g_PersonalityEdgesEnableOnSel && d->e.style == EDGE_NONE) d->e.style = EDGE_OVAL;
      Fill(dialog, *d);
      // The preview is the picture box; the older system's owner-drawn one stays hidden.
      ShowWindow(GetDlgItem(dialog, IDC_EDGES_OLDPREVIEW), SW_HIDE);
      if (s_rect.right > s_rect.left) PlaceWindow(dialog, &s_rect);
      EdgePreviewDraw(dialog, d->e);
      d->ready = true;
      return TRUE;
    case WM_MOVE: GetWindowRect(dialog, &s_rect); break;
    case WM_DRAWITEM: {
      // The owner-drawn preview (where the picture box is not used): the dot alone.
      const DRAWITEMSTRUCT *item = (const DRAWITEMSTRUCT *)lParam;
      if (!d || !item || item->CtlID != IDC_EDGES_OLDPREVIEW) break;
      FillRect(item->hDC, &item->rcItem, (HBRUSH)GetStockObject(WHITE_BRUSH));
      SelectGuard brush(item->hDC, GetStockObject(BLACK_BRUSH));
      DrawDotShape(item->rcItem, d->e, item->hDC);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (OptionsDialogButton(dialog, id, CMD_ApplyEdges)) return TRUE;
      if (d->filling) return FALSE;
      const int changed = Changed(dialog, *d, id, code);
      if (changed == 1) EdgePreviewDraw(dialog, d->e);
      return changed ? TRUE : FALSE;
    }
  }
  return FALSE;
}

}  // namespace

int EdgeOptionsDialog(HWND owner, EdgeOptions *block) {
  Locked<CritSec> lock(g_dialogLock);
  EdgeDialog d{*block, false, false};
  if (RunDialogParam(g_instance, IDD_EDGES, owner, EdgeDlgProc, (LPARAM)&d) != 1) return 2;
  *block = d.e;
  return 1;
}
