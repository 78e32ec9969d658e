// The readouts tools show in the status bar's message pane while they drag:
// the cursor, a rectangle and an object's transform, in the current ruler
// units (whole numbers, tenths or hundredths).
#include "core/status/status.h"
#include "core/display/view.h"
#include "panels/panels.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

void StatusAppendNumberFormats(char *buffer, size_t size, int kind, int count) {
  if (!buffer || !size) return;
  const char *one = kind == 1 ? "%.1f" : kind == 2 ? "%.2f" : "%d";
  for (int i = 0; i < count; i++) {
    size_t n = strnlen(buffer, size);
    FormatText(buffer + n, size - n, "%s%s", i ? "," : "", one);
  }
}

namespace {

// A pair in ruler units (positions from the ruler origin, y counted as the
// rulers count it); kind says how to print it.
struct Units {
  int x, y, kind;
};

Units InUnits(ImageRecord *image, int x, int y, int isPosition) {
  POINT p = {x, y};
  const int kind = PixelToRulerUnits(image, &p, isPosition);
  return {(int)p.x, (int)p.y, kind};
}

// Appends a pair as the unit kind says: integers, or tenths and hundredths.
void AppendPair(char *out, size_t size, Units u) {
  char format[32] = "";
  StatusAppendNumberFormats(format, sizeof format, u.kind, 2);
  const size_t n = strnlen(out, size);
  const double scale = u.kind == 1 ? 0.1 : u.kind == 2 ? 0.01 : 1.0;
  if (u.kind == 0)
    FormatText(out + n, size - n, format, u.x, u.y);
  else
    FormatText(out + n, size - n, format, u.x * scale, u.y * scale);
}

HWND WindowOf(const ImageRecord *image) { return image ? image->Pane : nullptr; }

}  // namespace

void StatusShowCursorInfo(ImageRecord *image, POINT point, int flags) {
  if (!image) return;
  if (flags & SR_WINDOWCOORDS) WindowToImageInPlace(image, &point);
  char text[128] = "Cursor: ";
  AppendPair(text, sizeof text, InUnits(image, point.x, point.y, 1));
  StatusPrintf(WindowOf(image), "%s", text);
}

void StatusShowRectInfo(ImageRecord *image, const RECT *rect, int flags) {
  if (!image || !rect) return;
  RECT r = *rect;
  if (flags & SR_WINDOWCOORDS) {
    RECT window = {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right) + 1,
                   std::max(r.top, r.bottom) + 1};
    WindowToImageRect(image, &window, &r);
  }
  // The first corner is the lower one.
  const int x0 = std::min(r.left, r.right), x1 = std::max(r.left, r.right);
  const int y0 = std::min(r.top, r.bottom), y1 = std::max(r.top, r.bottom);
  char text[128] = "Llc=";
  AppendPair(text, sizeof text, InUnits(image, x0, y0, 1));
  strncat(text, " Urc=", sizeof text - strlen(text) - 1);
  AppendPair(text, sizeof text, InUnits(image, x1, y1, 1));
  strncat(text, " Siz=", sizeof text - strlen(text) - 1);
  AppendPair(text, sizeof text, InUnits(image, x1 - x0 + 1, y1 - y0 + 1, 0));
  // The aspect of the sizes shown: a one-row rectangle has one.
  const size_t n = strlen(text);
  FormatText(text + n, sizeof text - n, " Asp=%.2f", (double)(x1 - x0 + 1) / (y1 - y0 + 1));
  StatusPrintf(WindowOf(image), "%s", text);
}

void StatusShowObjectInfo(ImageRecord *image, const StatusObjectInfo *info, int flags) {
  if (!image || !info) return;
  char text[160];
  int n = FormatText(text, sizeof text, "Sca=%.2f,%.2f Ang=%.1f Skw=%.1f Siz=", info->scaleX, info->scaleY,
                     info->angle * 0.1, info->skew * 0.1);
  POINT size = info->size, location = info->location;
  if (flags & SR_WINDOWCOORDS) {
    POINT origin = {0, 0};
    WindowToImageInPlace(image, &origin);
    WindowToImageInPlace(image, &size);
    size.x -= origin.x, size.y = origin.y - size.y;
    WindowToImageInPlace(image, &location);
  }
  (void)n;
  AppendPair(text, sizeof text, InUnits(image, size.x, size.y, 0));
  strncat(text, " Loc=", sizeof text - strlen(text) - 1);
  AppendPair(text, sizeof text, InUnits(image, location.x, location.y, 1));
  const size_t len = strlen(text);
  FormatText(text + len, sizeof text - len, " Asp=%.2f", info->aspectY ? (double)info->aspectX / info->aspectY : 0.0);
  StatusPrintf(WindowOf(image), "%s", text);
}
