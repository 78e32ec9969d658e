// Choosing an effect preview's area on the image window: a box the size of
// the preview picture follows the cursor over the image (drawn in XOR), can
// be dragged open to another size, and a click takes it as the area the
// preview shows. The effect dialog waits out of sight meanwhile.
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/display/view.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>
#include <vector>

namespace {

enum : int { Idle = 0, ChoosingPoint = 1, MovingBox = 2, DraggingBox = 3 };

// One choice at a time for the whole program.
struct AreaTrack {
  int state;
  HWND dialog, pane;
  PreviewInfo *preview;
  ImageRecord *record;
  RECT box;      // pane client coordinates, right and bottom exclusive
  RECT before;   // the box before a drag opened a new one
  RECT bounds;   // where the box may go: the client area over the image
  POINT anchor;  // the corner a drag opens the box from
  POINT grip;    // the cursor's offset from the box's centre while it moves
  bool drawn;    // the box is on the screen
  bool held;     // the left button is down since a press of the choice
  bool closing;  // ended; the capture waits for that button to come up
  int32_t tool;  // the tool current before
} s_track;

// Windows moved out of sight by ParkWindow, with the rectangles they left.
struct Parked {
  HWND window;
  RECT place;
};
std::vector<Parked> s_parked;

bool InBox(const RECT &r) { return r.right > r.left && r.bottom > r.top; }

void DrawBox(HDC given) {
  AreaTrack &t = s_track;
  if (t.record && InBox(t.box)) DrawPaneBox(t.record, given, t.box);
}

void ShowBox(bool show) {
  if (s_track.drawn == show) return;
  DrawBox(nullptr);
  s_track.drawn = show;
}

void Prompt(UINT text) {
  if (s_track.pane) StatusPrintf(s_track.pane, "%s", GetResString(text));
}

// The box of size w x h centred on (cx, cy), inside the bounds.
RECT BoxAt(int cx, int cy, int w, int h) {
  const RECT &b = s_track.bounds;
  w = std::min<int>(w, b.right - b.left), h = std::min<int>(h, b.bottom - b.top);
  const int x = std::clamp<int>(cx - w / 2, b.left, b.right - w), y = std::clamp<int>(cy - h / 2, b.top, b.bottom - h);
  return RECT{x, y, x + w, y + h};
}

POINT Clamped(POINT p) {
  const RECT &b = s_track.bounds;
  return POINT{std::clamp<LONG>(p.x, b.left, b.right), std::clamp<LONG>(p.y, b.top, b.bottom)};
}

// The image's extent in the pane, cut to the client area.
RECT ImageBounds(HWND pane, const ImageRecord *r) {
  RECT client{};
  GetClientRect(pane, &client);
  POINT a{0, 0}, b{r->Width - 1, r->Height - 1};
  ImageToWindowInPlace(r, &a);
  ImageToWindowInPlace(r, &b);
  RECT image{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
  RECT out{};
  if (!IntersectRect(&out, &client, &image)) out = client;
  return out;
}

// Ends the choice: box erased, tool, status and dialog back; with take the
// box becomes the area the preview shows. 2 when the preview was refreshed.
int Finish(bool take, bool pressed = false) {
  AreaTrack &t = s_track;
  if (t.state == Idle) return 0;
  ShowBox(false);
  RECT area{};
  const bool have = take && InBox(t.box) && t.record && WindowToImageRect(t.record, &t.box, &area) >= 0;
  HWND dialog = t.dialog, pane = t.pane;
  PreviewInfo *preview = t.preview;
  t.state = Idle;
  // The press that ended the choice comes up to the pane: its release is
  // swallowed there, not handed to the tool.
  t.closing = pressed && GetCapture() == pane;
  if (!t.closing) {
    ThreadOptions().words[OB_TOOL] = t.tool;
    if (GetCapture() == pane) ReleaseCapture();
  }
  StatusPrintf(pane, "%s", "");
  if (dialog) ParkWindow(dialog, 1);
  t.dialog = nullptr, t.preview = nullptr;
  if (!have || !preview) return 0;
  const PixelRect shown{(int32_t)std::min(area.left, area.right), (int32_t)std::min(area.top, area.bottom),
                        (int32_t)std::max(area.left, area.right), (int32_t)std::max(area.top, area.bottom)};
  preview->shown =
      PixelRect{std::max(0, shown.left), std::max(0, shown.top), std::min(preview->image->Width - 1, shown.right),
                std::min(preview->image->Height - 1, shown.bottom)};
  UpdatePreview(preview, 3);
  return 2;
}

// The last release of a finished choice: the tool and the capture go back.
void Released() {
  AreaTrack &t = s_track;
  if (!t.closing) return;
  t.closing = false;
  t.held = false;
  ThreadOptions().words[OB_TOOL] = t.tool;
  if (GetCapture() == t.pane) ReleaseCapture();
}

int Start(HWND dialog, PreviewInfo *p) {
  AreaTrack &t = s_track;
  if (!p || !p->image || !p->pane || !IsWindow(p->pane)) return 3;
  if (p->flags & PV_IGNOREVIEW) return 0;
  Released();
  t = AreaTrack{};
  t.dialog = dialog, t.preview = p, t.pane = p->pane, t.record = p->image;
  t.bounds = ImageBounds(t.pane, t.record);
  // The box holds what the picture shows at one image pixel a screen pixel.
  int cw, ch;
  PreviewControlSize(p->picture, &cw, &ch);
  if (p->flags & PV_FIT) cw = std::min(cw, p->image->Width), ch = std::min(ch, p->image->Height);
  POINT a{p->shown.left, p->shown.top}, b{p->shown.left + cw, p->shown.top + ch};
  POINT c{(p->shown.left + p->shown.right + 1) / 2, (p->shown.top + p->shown.bottom + 1) / 2};
  ImageToWindowInPlace(t.record, &a);
  ImageToWindowInPlace(t.record, &b);
  ImageToWindowInPlace(t.record, &c);
  t.box = BoxAt(c.x, c.y, std::max(1L, std::labs(b.x - a.x)), std::max(1L, std::labs(b.y - a.y)));
  t.tool = ThreadOptions().words[OB_TOOL];
  ThreadOptions().words[OB_TOOL] = PreviewAreaMode;
  // Out of sight, so that the whole image window can be reached.
  ParkWindow(dialog, 0);
  SetCapture(t.pane);
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  t.held = true;
  t.state = MovingBox;
  ShowBox(true);
  Prompt((p->flags & PV_FIT) ? IDS_STATUS_MOVEBOXFIT : IDS_STATUS_MOVEBOX);
  return 0;
}

void MoveTo(POINT p) {
  AreaTrack &t = s_track;
  if (t.state == MovingBox || t.state == ChoosingPoint) {
    const RECT next = BoxAt(p.x - t.grip.x, p.y - t.grip.y, t.box.right - t.box.left, t.box.bottom - t.box.top);
    if (EqualRect(&next, &t.box)) return;
    ShowBox(false);
    t.box = next;
    ShowBox(true);
  } else if (t.state == DraggingBox && t.held) {
    const POINT q = Clamped(p);
    ShowBox(false);
    t.box = RECT{std::min(t.anchor.x, q.x), std::min(t.anchor.y, q.y), std::max(t.anchor.x, q.x),
                 std::max(t.anchor.y, q.y)};
    ShowBox(true);
  }
}

// Confirm: the right button, a double click or Enter.
int Confirm(HWND dialog, PreviewInfo *p) {
  AreaTrack &t = s_track;
  switch (t.state) {
    case Idle:
      if (!p) return 3;
      if (g_PopupPvoDlgOnRButn && !PreviewOptionsWindow()) {
        OpenPreviewOptions(dialog);
        return 0;
      }
      UpdatePreview(p, 2);
      return 2;
    case MovingBox:
      if (t.preview && (t.preview->flags & PV_FIT)) return Finish(false);
      ShowBox(false);
      t.state = DraggingBox;
      t.held = false;
      Prompt(IDS_STATUS_DRAGBOX);
      return 0;
    case DraggingBox:
      t.state = ChoosingPoint;
      t.grip = POINT{};
      ShowBox(true);
      Prompt(IDS_STATUS_MOVECURSOR);
      return 0;
    default: return Finish(false);
  }
}

// A press of the left button at p (pane client coordinates).
int Press(POINT p) {
  AreaTrack &t = s_track;
  t.held = true;
  switch (t.state) {
    case MovingBox:
    case ChoosingPoint: MoveTo(p); return Finish(true, true);
    case DraggingBox:
      ShowBox(false);
      if (InBox(t.box)) t.before = t.box;
      t.anchor = Clamped(p);
      t.box = RECT{t.anchor.x, t.anchor.y, t.anchor.x, t.anchor.y};
      return 0;
    default: return 0;
  }
}

// The left button up: ends a drag. An empty box is a confirm.
int Release(POINT p) {
  AreaTrack &t = s_track;
  if (t.state != DraggingBox || !t.held) {
    t.held = false;
    return 0;
  }
  MoveTo(p);
  t.held = false;
  if (!InBox(t.box)) {
    // A click without a drag keeps the box's earlier size: choose a point.
    ShowBox(false);
    t.box = t.before;
    return Confirm(t.dialog, t.preview);
  }
  t.state = MovingBox;
  t.grip = POINT{p.x - (t.box.left + t.box.right) / 2, p.y - (t.box.top + t.box.bottom) / 2};
  Prompt(IDS_STATUS_MOVEBOX);
  return 0;
}

int Key(int key) {
  AreaTrack &t = s_track;
  if (key == VK_ESCAPE) return Finish(false);
  if (key != VK_RETURN) return 0;
  if (t.state == MovingBox || t.state == ChoosingPoint) return Finish(true);
  return Confirm(t.dialog, t.preview);
}

}  // namespace

void DrawPaneBox(const ImageRecord *record, HDC given, const RECT &box) {
  PaneDrawDC dc(record, given);
  if (!dc) return;
  const int rop = SetROP2(dc, R2_NOT);
  SelectGuard brush(dc, GetStockObject(NULL_BRUSH));
  SelectGuard pen(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SetROP2(dc, rop);
}

void DrawCrosshair(const ImageRecord *record, HDC given, POINT point) {
  if (!record || !record->Pane) return;
  PaneDrawDC dc(record, given);
  if (!dc) return;
  // Two pixels either side of the point stay clear: the pixel read shows.
  const RECT b = ImageBounds(record->Pane, record);
  const int gap = 2;
  auto invert = [&](int left, int top, int right, int bottom) {
    if (right > left && bottom > top) PatBlt(dc, left, top, right - left, bottom - top, DSTINVERT);
  };
  if (point.y >= b.top && point.y < b.bottom) {
    invert(b.left, point.y, std::min<int>(point.x - gap, b.right), point.y + 1);
    invert(std::max<int>(point.x + gap + 1, b.left), point.y, b.right, point.y + 1);
  }
  if (point.x >= b.left && point.x < b.right) {
    invert(point.x, b.top, point.x + 1, std::min<int>(point.y - gap, b.bottom));
    invert(point.x, std::max<int>(point.y + gap + 1, b.top), point.x + 1, b.bottom);
  }
}

void ParkWindow(HWND window, int restore) {
  if (!window) return;
  auto it = std::find_if(s_parked.begin(), s_parked.end(), [&](const Parked &p) { return p.window == window; });
  if (restore) {
    if (it == s_parked.end()) return;
    const RECT place = it->place;
    s_parked.erase(it);
    if (IsWindow(window))
      SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // Parked twice, it keeps the place it left first.
  RECT place{};
  if (!IsWindow(window) || !GetWindowRect(window, &place)) return;
  if (it == s_parked.end()) {
    // A window destroyed while parked leaves its entry: gone ones go now.
    std::erase_if(s_parked, [](const Parked &p) { return !IsWindow(p.window); });
    s_parked.push_back(Parked{window, place});
  } else {
    place = it->place;
  }
  SetWindowPos(window, nullptr, -(place.right - place.left), -(place.bottom - place.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND PreviewAreaDialog() { return s_track.state != Idle ? s_track.dialog : nullptr; }

void EndPreviewArea() {
  Finish(false);
  Released();
}

int TrackPreviewArea(HWND dialog, int event, int key, PreviewInfo *preview) {
  AreaTrack &t = s_track;
  if (t.state != Idle && dialog != t.dialog) return 0;
  switch (event) {
    case PBN_PRESS:
      if (t.state == Idle) return Start(dialog, preview);
      return 0;
    case PBN_CONTEXT:
    case PBN_DOUBLE:
    case PBN_ENTER:
      if (t.state == Idle) return Confirm(dialog, preview);
      return event == PBN_ENTER ? Key(VK_RETURN) : Confirm(dialog, preview);
    case PBN_RELEASE:
      // The release of the press that started the choice.
      if (t.state != Idle)
        t.held = false;
      else
        Released();
      return 0;
    case PBN_KEY: return t.state == Idle ? 0 : Key(key);
    default: return 0;
  }
}

int TrackPreviewArea(HWND pane, UINT message, WPARAM wParam, const PreviewTrackBlock *block) {
  AreaTrack &t = s_track;
  if (pane != t.pane || (t.state == Idle && !t.closing)) return 1;
  const POINT p{(short)LOWORD(block ? block->lParam : 0), (short)HIWORD(block ? block->lParam : 0)};
  if (t.state == Idle) {
    // Closing: only the release that ends it.
    if (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED) Released();
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST ? 0 : 1;
  }
  switch (message) {
    case WM_PAINT:
      // The paint covered the box where it painted: drawn there again.
      if (t.drawn && block && block->dc) DrawBox(block->dc);
      return 0;
    case WM_MOUSEMOVE:
      SetCursor(LoadCursorA(nullptr, IDC_CROSS));
      MoveTo(p);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Press(p); return 0;
    case WM_LBUTTONUP: Release(p); return 0;
    case WM_RBUTTONUP: Confirm(t.dialog, t.preview); return 0;
    case WM_KEYDOWN: Key((int)wParam); return 0;
    case WM_CAPTURECHANGED:
      Finish(false);
      Released();
      return 0;
    default: return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST ? 0 : 1;
  }
}
