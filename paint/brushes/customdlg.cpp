// Custom brushes by hand: the "Custom Brush Options" dialog that chooses how
// a brush paints (with a picture of it in each mode), the pictures of brushes
// over white, and getting a new brush from the picture: a box dragged open,
// moved into place and clicked.
#include "paint/brushes/ui.h"
#include "paint/brushes/set.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/runtime/runtime.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "platform/handles.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <vector>

namespace {

enum { IDD_CUSTOMBRUSH = 2830, ID_MODEGROUP = 2849, ID_GETNEW = 2835, ID_STAMP = 2836 };

// One pixel of a brush over white as mode shows it.
uint32_t StampPixel(const CustomBrush &b, int mode, const uint8_t *p) {
  uint8_t c[3] = {p[0], p[1], p[2]};
  if (b.words[BW_PLANE] == BRUSH_PLANE_CMYK)  // yellow, magenta, cyan, black inks as light
    c[0] = (uint8_t)(255 - std::max(p[0], p[3])), c[1] = (uint8_t)(255 - std::max(p[1], p[3])),
    c[2] = (uint8_t)(255 - std::max(p[2], p[3]));
  const bool cmyk = b.words[BW_PLANE] == BRUSH_PLANE_CMYK;
  int a = 255;
  switch (mode) {
    case BRUSH_IMAGEALPHA: a = cmyk ? 255 : p[3]; break;                         // the image by its alpha
    case BRUSH_ALPHAONLY: a = cmyk ? 255 : p[3], c[0] = c[1] = c[2] = 0; break;  // its alpha as black
    case BRUSH_IMAGEASALPHA: a = std::max({c[0], c[1], c[2]}), c[0] = c[1] = c[2] = 0; break;
    default: break;
  }
  uint32_t v = 0;
  for (int k = 0; k < 3; k++) v |= (uint32_t)((c[k] * a + 255 * (255 - a) + 127) / 255) << (8 * k);
  return v | 0xFF000000u;
}

// A picture of w x h pixels handed to a picture box, given top row first.
void ShowStamp(HWND box, std::vector<uint32_t> &pixels, int w, int h) {
  // The box's pictures count their rows from the bottom.
  for (int y = 0; y < h / 2; y++)
    std::swap_ranges(pixels.begin() + (ptrdiff_t)y * w, pixels.begin() + (ptrdiff_t)(y + 1) * w,
                     pixels.begin() + (ptrdiff_t)(h - 1 - y) * w);
  ShowBrushPicture(box, pixels.data(), w, h);
}

void DrawModeStamps(HWND dlg, const CustomBrush &b) {
  for (int k = 0; k < 4; k++) {
    HWND box = GetDlgItem(dlg, ID_STAMP + k);
    RECT c = {0, 0, 0, 0};
    GetClientRect(box, &c);
    if (c.right <= 0 || c.bottom <= 0) continue;
    std::vector<uint32_t> pixels((size_t)c.right * c.bottom, 0xFFFFFFFFu);
    RenderBrushStamp(b, BRUSH_IMAGEALPHA + k, pixels.data(), c.right, c.bottom);
    ShowStamp(box, pixels, c.right, c.bottom);
  }
}

int CheckedMode(HWND dlg) {
  for (int m = BRUSH_IMAGEALPHA; m <= BRUSH_IMAGEASALPHA; m++)
    if (IsDlgButtonChecked(dlg, m) == BST_CHECKED) return m;
  return BRUSH_IMAGEONLY;
}

INT_PTR CALLBACK CustomBrushProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  CustomBrush *b = (CustomBrush *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      b = (CustomBrush *)lParam;
      SetDlgItemTextA(dlg, ID_MODEGROUP, GetResString(IDS_BRUSH_PAINTINGMODE));
      CheckRadioButton(dlg, BRUSH_IMAGEALPHA, BRUSH_IMAGEASALPHA,
                       std::clamp<int>(b->words[BW_MODE], BRUSH_IMAGEALPHA, BRUSH_IMAGEASALPHA));
      CheckDlgButton(dlg, ID_GETNEW, (b->words[BW_GETNEW] & 1) ? BST_CHECKED : BST_UNCHECKED);
      DrawModeStamps(dlg, *b);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // A click on a mode's picture chooses that mode.
      if (id >= ID_STAMP && id < ID_STAMP + 4 && HIWORD(wParam) == PBN_PRESS) {
        CheckRadioButton(dlg, BRUSH_IMAGEALPHA, BRUSH_IMAGEASALPHA, BRUSH_IMAGEALPHA + id - ID_STAMP);
        return TRUE;
      }
      if (id == IDOK) {
        b->words[BW_MODE] = CheckedMode(dlg);
        b->words[BW_GETNEW] = (b->words[BW_GETNEW] & ~1) | (IsDlgButtonChecked(dlg, ID_GETNEW) == BST_CHECKED);
      }
      if (OptionsDialogButton(dlg, id, IDD_CUSTOMBRUSH)) return TRUE;
      break;
    }
  }
  return FALSE;
}

bool s_dialogOpen;

// ---- Getting a brush from the picture

enum { CAPTURE_OFF, CAPTURE_OPEN, CAPTURE_MOVE };
struct BrushCapture {
  int state;
  int slot;
  int side;       // the box a click without a drag takes
  HWND pane;      // where the box is shown
  POINT anchor;   // the press that opens the box
  RECT box;       // window coordinates, inclusive
  bool shown;     // the box is drawn
  bool dragging;  // the button is held
  POINT grab;     // the pointer's offset in the box while moving it
} s_cap;

const char kOpenText[] = "Move Cursor, Click, Drag Open a Box, Release";
const char kMoveText[] = "Move Box, Click to Get Brush Bitmap, Cancel to Re-size";

void XorBox() {
  if (!s_cap.pane) return;
  RECT r = s_cap.box;
  DrawXorRect(s_cap.pane, &r);
  s_cap.shown = !s_cap.shown;
}
void HideBox() {
  if (s_cap.shown) XorBox();
}
void ShowBox() {
  if (!s_cap.shown) XorBox();
}

void EndCapture() {
  HideBox();
  if (GetCapture() == s_cap.pane) ReleaseCapture();
  s_cap = {};
}

// The box's pixels as the slot's brush: its rows from the top, in 4-byte
// pixels (the inks of CMYK pictures). 0, or an error code.
int TakeBox(HWND pane, ImageRecord *r) {
  POINT a = {s_cap.box.left, s_cap.box.top}, b = {s_cap.box.right, s_cap.box.bottom}, ia = {}, ib = {};
  if (!WindowToImagePoint(r, &a, &ia) || !WindowToImagePoint(r, &b, &ib)) return ZE_UNSUPPORTED;
  const int left = std::min(ia.x, ib.x), right = std::max(ia.x, ib.x);
  const int bottom = std::min(ia.y, ib.y), top = std::max(ia.y, ib.y);
  if (left < 0 || bottom < 0 || right >= r->Width || top >= r->Height) return ZE_UNSUPPORTED;
  const int w = right - left + 1, h = top - bottom + 1, pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  CustomBrushSet *set = CustomBrushes();
  if (!set) return ZE_NOMEM;
  CustomBrush &brush = set->slot[s_cap.slot];
  std::vector<uint8_t> bitmap, row;
  try {
    bitmap.resize((size_t)w * h * 4), row.resize((size_t)w * std::max(pb, 4));
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  unsigned readFlags = 0, writeFlags = 0;
  ApplyIoFlags(&readFlags, &writeFlags);
  for (int i = 0; i < h; i++) {
    if (const int rc = GetImageRows(pane, row.data(), left, right, top - i, readFlags)) return rc;
    uint8_t *out = bitmap.data() + (size_t)i * w * 4;
    if (pb == 5)
      for (int x = 0; x < w; x++) memcpy(out + (size_t)x * 4, row.data() + (size_t)x * 5, 4);
    else {
      ConvertPixelRow(row.data(), w, pb, 4);
      memcpy(out, row.data(), (size_t)w * 4);
    }
  }
  brush.bitmap = std::move(bitmap);
  brush.words[BW_WIDTH] = w, brush.words[BW_HEIGHT] = h;
  brush.words[BW_BITS] = 32, brush.words[BW_ROWBYTES] = w * 4, brush.words[BW_PIXELBYTES] = 4;
  brush.words[BW_PLANE] = pb == 5 ? BRUSH_PLANE_CMYK : BRUSH_PLANE_RGB;
  brush.words[BW_BITMAP] = 0;
  brush.words[BW_STROKEW] = w, brush.words[BW_STROKEH] = h;
  return ZE_OK;
}

// The box taken: the brush is the slot's, its mode asked again, and it is
// the current brush.
void Taken(HWND pane) {
  const int slot = s_cap.slot;
  EndCapture();
  StatusPrintf(pane, "%s", "");
  CustomBrushSet *set = CustomBrushes();
  CustomBrush copy = set->slot[slot];
  copy.words[BW_GETNEW] &= ~1;
  if (RunCustomBrushDialog(g_frame, &copy) == 1) set->slot[slot].words[BW_MODE] = copy.words[BW_MODE];
  set->slot[slot].words[BW_GETNEW] = copy.words[BW_GETNEW];
  g_customBrushSlot = slot;
  if (g_frame) SendMessageA(g_frame, WM_COMMAND, CMD_BrushCustom, 0);
}

}  // namespace

void ShowBrushPicture(HWND box, const uint32_t *pixels, int w, int h) {
  PictureBoxImage image = {};
  image.flags = PBF_PIXELS;
  image.pixels = pixels;
  image.bitsPerPixel = 32;
  image.width = w, image.height = h;
  SendMessageA(box, PBM_SETPICTURE, 0, (LPARAM)&image);
}

void RenderBrushStamp(const CustomBrush &b, int mode, uint32_t *pixels, int w, int h) {
  const int bw = b.words[BW_WIDTH], bh = b.words[BW_HEIGHT], big = std::max(bw, bh);
  if (!b.used() || bw <= 0 || bh <= 0 || w <= 0 || h <= 0) return;
  if (!mode) mode = b.words[BW_MODE];
  const int inner = std::min(w, h);
  // Fitted, keeping its proportions, centred.
  const int ox = (w - (int)((int64_t)bw * inner / big)) / 2, oy = (h - (int)((int64_t)bh * inner / big)) / 2;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int sx = (int)((int64_t)(x - ox) * big / inner), sy = (int)((int64_t)(y - oy) * big / inner);
      if (x < ox || y < oy || sx >= bw || sy >= bh) continue;
      pixels[(size_t)y * w + x] = StampPixel(b, mode, &b.bitmap[(size_t)sy * b.words[BW_ROWBYTES] + (size_t)sx * 4]);
    }
}

int RunCustomBrushDialog(HWND owner, CustomBrush *brush) {
  if (s_dialogOpen) return 2;
  Locked<CritSec> lock(g_dialogLock);
  CustomBrush copy = *brush;
  if (copy.words[BW_MODE] < BRUSH_IMAGEALPHA || copy.words[BW_MODE] > BRUSH_IMAGEASALPHA)
    copy.words[BW_MODE] = BRUSH_IMAGEONLY;
  copy.words[BW_GETNEW] &= ~1;
  s_dialogOpen = true;
  const INT_PTR result = RunDialogParam(g_instance, IDD_CUSTOMBRUSH, owner, CustomBrushProc, (LPARAM)&copy);
  s_dialogOpen = false;
  if (result != 1) return 2;
  *brush = std::move(copy);
  return 1;
}

void StartBrushCapture(int slot, int side) {
  HWND child = GetActiveImageWindow();
  ImageRecord *r = child ? WindowRecord(child) : nullptr;
  if (!r || ImageBusyForUser(r)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  EndCapture();
  s_cap.state = CAPTURE_OPEN;
  s_cap.slot = std::clamp(slot, 0, kCustomBrushSlots - 1);
  s_cap.side = std::max(side, 1);
  if (g_frame && ThreadOptions().words[OB_TOOL] != CMD_ToolsBrush) SendMessageA(g_frame, WM_COMMAND, CMD_ToolsBrush, 0);
  StatusPrintf(child, "%s", kOpenText);
}

int BrushCaptureActive() { return s_cap.state != CAPTURE_OFF; }

int BrushCaptureTrack(HWND pane, UINT message, WPARAM, LPARAM lParam) {
  if (s_cap.state == CAPTURE_OFF) return 1;
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  const POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  // The box of the first size round a point.
  const RECT around = {at.x - s_cap.side / 2, at.y - s_cap.side / 2, at.x - s_cap.side / 2 + s_cap.side - 1,
                       at.y - s_cap.side / 2 + s_cap.side - 1};
  switch (message) {
    case WM_LBUTTONDOWN:
      if (s_cap.state == CAPTURE_MOVE) {
        if (TakeBox(pane, r) != ZE_OK) {
          // Both corners must lie on the picture.
          MessageBeep(MB_ICONEXCLAMATION);
          return 0;
        }
        Taken(pane);
        return 0;
      }
      HideBox();
      s_cap.pane = pane;
      s_cap.anchor = at;
      s_cap.box = {at.x, at.y, at.x, at.y};
      s_cap.dragging = true;
      SetCapture(pane);
      ShowBox();
      return 0;
    case WM_MOUSEMOVE:
      if (s_cap.state == CAPTURE_OPEN && !s_cap.dragging) {
        // Before the press the box of the first size follows the pointer.
        HideBox();
        s_cap.pane = pane;
        s_cap.box = around;
        ShowBox();
      } else if (s_cap.state == CAPTURE_OPEN && s_cap.dragging) {
        HideBox();
        s_cap.box = {std::min(s_cap.anchor.x, at.x), std::min(s_cap.anchor.y, at.y), std::max(s_cap.anchor.x, at.x),
                     std::max(s_cap.anchor.y, at.y)};
        ShowBox();
      } else if (s_cap.state == CAPTURE_MOVE && s_cap.pane == pane) {
        HideBox();
        const int w = s_cap.box.right - s_cap.box.left, h = s_cap.box.bottom - s_cap.box.top;
        s_cap.box.left = at.x - s_cap.grab.x, s_cap.box.top = at.y - s_cap.grab.y;
        s_cap.box.right = s_cap.box.left + w, s_cap.box.bottom = s_cap.box.top + h;
        ShowBox();
      }
      return 0;
    case WM_LBUTTONUP:
      if (s_cap.state == CAPTURE_OPEN && s_cap.dragging) {
        s_cap.dragging = false;
        if (GetCapture() == pane) ReleaseCapture();
        // A click without a drag takes the box of the first size.
        if (at.x == s_cap.anchor.x && at.y == s_cap.anchor.y) {
          HideBox();
          s_cap.box = around;
          ShowBox();
        }
        s_cap.state = CAPTURE_MOVE;
        s_cap.grab = {at.x - s_cap.box.left, at.y - s_cap.box.top};
        StatusPrintf(pane, "%s", kMoveText);
      }
      return 0;
    case WM_RBUTTONDOWN:
      // Cancel: the box is opened again.
      HideBox();
      s_cap.state = CAPTURE_OPEN;
      s_cap.dragging = false;
      StatusPrintf(pane, "%s", kOpenText);
      return 0;
    case WM_RBUTTONUP: return 0;
    case WM_CHAR: return 0;
    case WM_PAINT:
      // The paint has drawn over the box: it is drawn again after it.
      s_cap.shown = false;
      return 1;
    case WM_KILLFOCUS: return 1;
    default: return 1;
  }
}
