// Picture-box strips of the hue, lightness and saturation range dialogs: the
// pixels a box shows, the ramps, the range markers drawn over them, the marker controls
// placed along them, and setting a range's spin controls by dragging on one.
#include "effects/preview/preview.h"
#include "effects/filters/dialogs.h"
#include "core/app/app.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>
#include <vector>

namespace {

// The drag on a strip under way: one at a time.
struct StripDrag {
  int spin;    // the spin control being set, 0 when none
  bool shift;  // Shift was down at the press
  int lastX;
} s_drag;

int SpinLimit(int spin, int lowSpin, int low, int high) { return spin == lowSpin ? low : high; }

// Sets spin to value clamped into low..high and tells the dialog; the
// amount it really moved.
int MoveSpin(HWND dialog, int spin, int by, int low, int high) {
  const int32_t was = SpinValue(dialog, spin);
  int32_t value = std::clamp(was + by, low, high);
  if (value == was) return 0;
  HWND control = GetDlgItem(dialog, spin);
  SendMessageA(control, NCM_SETVALUE, 4, (LPARAM)&value);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(spin, NCN_CHANGED), (LPARAM)control);
  return value - was;
}

// The markers: 6 columns wide, 5 rows high; 1 where the XOR applies.
const uint8_t kMarkers[2][5][6] = {
    {{0, 0, 1, 1, 0, 0}, {0, 1, 1, 1, 1, 0}, {0, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}},
    {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 0}, {0, 1, 1, 1, 1, 0}, {0, 0, 1, 1, 0, 0}},
};

}  // namespace

int RangeColumn(int value, int low, int high, int w) {
  return high > low ? (int)((int64_t)(std::clamp(value, low, high) - low) * (w - 1) / (high - low)) : 0;
}

void PreviewPickColor(HWND dialog, int event, int boxId, POINT cursor, int lowSpin, int highSpin, int low, int high,
                      unsigned flags, int margin) {
  HWND box = GetDlgItem(dialog, boxId);
  if (!box) return;
  RECT client{};
  GetClientRect(box, &client);
  const int w = std::max<int>(1, client.right - client.left - 2 * margin);
  cursor.x -= margin;
  // The spin whose marker lies nearer the cursor; the upper one on a tie
  // when the cursor is right of both.
  auto nearer = [&] {
    const int a = RangeColumn(SpinValue(dialog, lowSpin), low, high, w),
              b = RangeColumn(SpinValue(dialog, highSpin), low, high, w);
    const int da = std::abs(cursor.x - a), db = std::abs(cursor.x - b);
    return da < db || (da == db && cursor.x < a) ? lowSpin : highSpin;
  };
  switch (event) {
    case PBN_PRESS:
      SetFocus(box);
      SetCapture(box);
      s_drag = StripDrag{nearer(), GetKeyState(VK_SHIFT) < 0, (int)cursor.x};
      break;
    case PBN_RELEASE:
    case PBN_CAPTURELOST:
      if (GetCapture() == box) ReleaseCapture();
      s_drag = StripDrag{};
      break;
    case PBN_DOUBLE: {
      const int spin = s_drag.spin ? s_drag.spin : nearer();
      const int limit = SpinLimit(spin, lowSpin, low, high);
      MoveSpin(dialog, spin, limit - SpinValue(dialog, spin), low, high);
      break;
    }
    case PBN_MOVE: {
      if (!s_drag.spin) break;
      const int by = (int)cursor.x - s_drag.lastX;
      s_drag.lastX = (int)cursor.x;
      const int moved = MoveSpin(dialog, s_drag.spin, by, low, high);
      if (moved && s_drag.shift && (flags & PickCompanion)) {
        const int companion = (flags & PickCompanionBelow) ? s_drag.spin - 2 : s_drag.spin + 2;
        MoveSpin(dialog, companion, moved, low, high);
      }
      break;
    }
  }
}

void FillHLSStrip(HWND box, int mode, bool full) {
  RECT client{};
  GetClientRect(box, &client);
  const int w = std::max<int>(1, client.right - client.left), h = std::max<int>(1, client.bottom - client.top);
  std::vector<uint32_t> pixels((size_t)w * h);
  // 16.16 steps, so that the strip ends where its range does at any width.
  const int64_t hueStep = ((int64_t)1536 << 16) / w;
  for (int x = 0; x < w; x++) {
    int hue = 0, lightness = 128, saturation = 0;
    if (mode == 0) {
      hue = (int)((x * hueStep) >> 16), saturation = full ? 255 : 128;
    } else {
      const int level = full ? (int)((int64_t)x * 256 / w) : 64 + (int)((int64_t)x * 128 / w);
      if (mode == 1)
        lightness = level;
      else
        saturation = level;
    }
    int r, g, b;
    HLStoRGB(&r, &g, &b, hue, std::min(lightness, 255), std::min(saturation, 255));
    pixels[(size_t)x] = (uint32_t)b | (uint32_t)g << 8 | (uint32_t)r << 16 | 0xFF000000u;
  }
  for (int y = 1; y < h; y++) std::copy(pixels.begin(), pixels.begin() + w, pixels.begin() + (size_t)y * w);
  ShowBoxPixels(box, pixels.data(), w, h);
}

void ShowBoxPixels(HWND box, const uint32_t *pixels, int w, int h) {
  PictureBoxImage picture{};
  picture.flags = PBF_PIXELS;
  picture.pixels = pixels;
  picture.bitsPerPixel = 32;
  picture.width = w, picture.height = h;
  SendMessageA(box, PBM_SETPICTURE, 0, (LPARAM)&picture);
}

void DrawRangeMarkers(uint32_t *pixels, int w, int h, int first, int last, int pattern) {
  if (!pixels || w < 1 || h < 1) return;
  const auto &marker = kMarkers[pattern ? 1 : 0];
  const int rows = std::min(h, 5);
  // Pattern 0 sits on the strip's bottom edge (row 0 the bottom row) and
  // points up; pattern 1 hangs from its top edge and points down.
  // Two markers on one column would erase each other: one shows.
  for (int k = 0; k < (first == last ? 1 : 2); k++) {
    const int centre = k ? last : first;
    for (int j = 0; j < rows; j++) {
      const int y = pattern ? h - 1 - j : j;
      const uint8_t *bits = marker[pattern ? j : 4 - j];
      for (int i = 0; i < 6; i++) {
        const int x = centre - 3 + i;
        if (bits[i] && x >= 0 && x < w) pixels[(size_t)y * w + x] ^= 0x00FFFFFFu;
      }
    }
  }
}

void PlaceRangeMarker(HWND dialog, int control, int boxId, int width, unsigned flags) {
  HWND marker = GetDlgItem(dialog, control), box = GetDlgItem(dialog, boxId);
  if (!marker || !box) return;
  RECT r{};
  GetWindowRect(box, &r);
  MapWindowPoints(nullptr, dialog, (POINT *)&r, 2);
  const int y = (flags & 1) ? r.top - 10 : r.bottom;
  SetWindowPos(marker, nullptr, r.left - 5, y, width + 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
}
