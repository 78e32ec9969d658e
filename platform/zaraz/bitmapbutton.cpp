// "Bitmap Button Class": a 3-D push, toggle or radio button whose face is a
// bitmap resource named by its window text, with optional text, a flyout
// arrow corner and auto-repeat; reports clicks to its parent.
#include "platform/zaraz/internal.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace zaraz {
namespace {

// Keeps one Button record per window and turns mouse, keyboard and BBM_ messages into changes of
// that record, a repaint and notices through Notify. BitmapButtonProc first offers a message to
// ControlMessage and TextMessage, then handles the rest itself. Paint derives the whole look from
// the record, the style bits and the enabled state, so a handler changes a field and invalidates.
// Mouse presses run from capture to EndTracking, and a completed press by mouse, key or BM_CLICK
// goes through Click.
constexpr char kTextPrefix[] = "text:";

struct Button {
  Pixels face;
  std::string faceText;  // from a "text:" window text
  std::string text;      // from BBM_SETTEXT
  // Only the handle from WM_SETFONT is kept and nothing here deletes it, so the font must outlive
  // its use by the button.
  HFONT font = nullptr;
  bool checked = false;
  bool tracking = false;  // left button held after a press on the button
  bool inside = false;    // the pointer is over the button while tracking
  bool arrowPress = false;
  bool keyDown = false;  // space held
  bool rightDown = false;
};

DWORD StyleOf(HWND w) { return static_cast<DWORD>(GetWindowLongPtrA(w, GWL_STYLE)); }

// Runs again on each text change, so both forms of face are cleared first and an old one cannot
// linger. "text:Go" gives the face text "Go"; other non-empty text is looked up as a bitmap
// resource in the module that owns the window.
void LoadFace(HWND w, Button &b) {
  char name[256] = "";
  GetWindowTextA(w, name, sizeof name);
  b.face = Pixels();
  b.faceText.clear();
  if (strncmp(name, kTextPrefix, sizeof kTextPrefix - 1) == 0) {
    b.faceText = name + sizeof kTextPrefix - 1;
  } else if (*name) {
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
    LoadBitmapPixels(module, name, b.face);
  }
}

// The corner is a third of each side but at least 8 pixels: on a 60 by 24 button it is x 40 to 59
// and y 16 to 23.
bool InArrowCorner(HWND w, POINT pt) {
  RECT rc;
  GetClientRect(w, &rc);
  int cw = std::max<int>(8, rc.right / 3), ch = std::max<int>(8, rc.bottom / 3);
  return pt.x >= rc.right - cw && pt.y >= rc.bottom - ch && pt.x < rc.right && pt.y < rc.bottom;
}

// The face with system colours put in for the greys of the bitmap.
std::vector<uint32_t> MappedFace(const Pixels &p, bool map, const Colours &c) {
  std::vector<uint32_t> out = p.px;
  if (!map) return out;
  uint32_t face = PixelOf(c.face), shadow = PixelOf(c.shadow), light = PixelOf(c.light);
  // The else-if chain replaces a pixel at most once, so a system colour that equals one of the
  // other greys is not mapped again.
  for (uint32_t &v : out) {
    if (v == 0xC0C0C0)
      v = face;
    else if (v == 0x808080)
      v = shadow;
    else if (v == 0xDFDFDF)
      v = light;
  }
  return out;
}

// The disabled look: dark pixels of the face etched in highlight and shadow.
std::vector<uint32_t> EmbossedFace(const std::vector<uint32_t> &px, int w, int h, const Colours &c) {
  // A pixel of the face colour counts as background however dark it is; otherwise a weighted
  // brightness below 192 is dark, so 0x808080 (128) is etched and 0xC0C0C0 (192) is not.
  uint32_t face = PixelOf(c.face), hi = PixelOf(c.highlight), sh = PixelOf(c.shadow);
  auto dark = [&](uint32_t v) {
    if (v == face) return false;
    unsigned lum = (((v >> 16) & 255) * 30 + ((v >> 8) & 255) * 59 + (v & 255) * 11) / 100;
    return lum < 192;
  };
  std::vector<uint32_t> out(px.size(), face);
  // Highlights go in first, one pixel right and down, so that the shadow pass below overwrites
  // them where the two overlap.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(px[y * w + x]) && x + 1 < w && y + 1 < h) out[(y + 1) * w + x + 1] = hi;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(px[y * w + x])) out[y * w + x] = sh;
  return out;
}

void FillDither(HDC dc, const RECT &r, const Colours &c) {
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  uint32_t a = PixelOf(c.face), b = PixelOf(c.highlight);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  // Parity counts from the origin of the device context, not from r, so the pattern does not shift
  // when r starts elsewhere.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * w + x] = ((x + r.left + y + r.top) & 1) ? b : a;
  DrawPixels(dc, r.left, r.top, w, h, px.data(), w);
}

void Paint(HWND w, Button &b, HDC dc, RECT r) {
  Colours c = CurrentColours();
  DWORD style = StyleOf(w);
  bool enabled = IsWindowEnabled(w) != FALSE;
  // Dragging off the button lifts it while tracking goes on. A checked button stays down either
  // way, but shows the dither only at rest and enabled; while held it has the plain face.
  bool held = (b.tracking && b.inside) || b.keyDown;
  bool down = held || b.checked;
  if (style & BBS_FRAME) Edge(dc, r, c.frame, c.frame);
  if (down) {
    Edge(dc, r, c.darkShadow, c.highlight);
    Edge(dc, r, c.shadow, c.light);
  } else {
    RaisedEdge(dc, r, c);
  }
  if (b.checked && !held && enabled)
    FillDither(dc, r, c);
  else
    FillColour(dc, r, c.face);
  RECT inner = r;
  if (down) OffsetRect(&inner, 1, 1);

  const std::string &text = b.text.empty() ? b.faceText : b.text;
  // Keeps a bitmap or text larger than r off the edges drawn above; the clip is lifted again
  // before the focus rectangle.
  GdiObject<HRGN> clip(CreateRectRgnIndirect(&r));
  SelectClipRgn(dc, clip.get());
  if (!b.face.empty()) {
    std::vector<uint32_t> px = MappedFace(b.face, !(style & BBS_NOCOLORMAP), c);
    if (!enabled) px = EmbossedFace(px, b.face.width, b.face.height, c);
    int x = text.empty() ? (inner.left + inner.right - b.face.width) / 2 : inner.left + 2;
    int y = (inner.top + inner.bottom - b.face.height) / 2;
    DrawPixels(dc, x, y, b.face.width, b.face.height, px.data(), b.face.width);
    inner.left = text.empty() ? inner.left : x + b.face.width;
  }
  if (!text.empty()) {
    SelectGuard font(dc, ControlFont(b.font));
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (enabled) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, c.text);
      DrawTextA(dc, text.c_str(), -1, &inner, format);
    } else {
      DrawEtchedText(dc, text.c_str(), inner, format, c);
    }
  }
  if (style & BBS_ARROW) {
    COLORREF ac = enabled ? c.text : c.shadow;
    int right = r.right - 2, bottom = r.bottom - 2;
    // Row j is j + 1 pixels wide and ends at the same right edge, so the rows of 1, 2, 3 and 4
    // pixels form a right-angled wedge.
    for (int j = 0; j < 4; ++j)  // a small wedge filling the corner
      FillColour(dc, RECT{right - 1 - j, bottom - 4 + j, right, bottom - 3 + j}, ac);
  }
  SelectClipRgn(dc, nullptr);
  if (GetFocus() == w && !(style & BBS_NOFOCUS)) {
    RECT f = r;
    InflateRect(&f, -2, -2);
    if (f.right > f.left && f.bottom > f.top) {
      SetTextColor(dc, c.text);
      SetBkColor(dc, c.face);
      DrawFocusRect(dc, &f);
    }
  }
}

// A completed click: state change for toggle and radio buttons, then the click.
void Click(HWND w) {
  Button *b = RecordOf<Button>(w);
  if (!b) return;
  DWORD style = StyleOf(w);
  UINT kind = style & (BBS_TOGGLE | BBS_RADIO);
  // Auto-repeat overrides toggle and radio, so such a button never changes its check here. A radio
  // button already checked sends only BBN_CLICK, and nothing here releases the other buttons of
  // its group.
  if (style & BBS_REPEAT) kind = BBS_PUSH;
  bool changed = false;
  if (kind == BBS_TOGGLE) {
    b->checked = !b->checked;
    changed = true;
  } else if (kind == BBS_RADIO && !b->checked) {
    b->checked = true;
    changed = true;
  }
  InvalidateRect(w, nullptr, FALSE);
  // The new state is stored before the parent hears of it. A false result from Notify ends the
  // click, and w and b are not used again.
  if (changed && !Notify(w, BBN_PRESSCHANGED)) return;
  Notify(w, BBN_CLICK);
}

void EndTracking(HWND w, Button &b) {
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure; that
  // handler then finds nothing to cancel.
  b.tracking = false;
  b.arrowPress = false;
  KillTimer(w, kRepeatTimer);
  if (GetCapture() == w) ReleaseCapture();
  InvalidateRect(w, nullptr, FALSE);
}

// Whether the point of a mouse message is on the button.
bool InClient(HWND w, LPARAM lp) {
  RECT rc;
  GetClientRect(w, &rc);
  return PtInRect(&rc, MousePoint(lp)) != FALSE;
}

// Returns the state before the change and sends no notice, so a parent can set buttons without
// hearing its own change as a click.
LRESULT SetChecked(HWND w, Button &b, bool on) {
  bool was = b.checked;
  b.checked = on;
  if (was != on) InvalidateRect(w, nullptr, FALSE);
  return was ? BST_CHECKED : BST_UNCHECKED;
}

}  // namespace

LRESULT CALLBACK BitmapButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Button *b;
  LRESULT result;
  if (ControlMessage(w, msg, wp, lp, Paint, b, result)) return result;
  if (TextMessage(
          w, msg, wp, lp, [&](const char *) { LoadFace(w, *b); }, result))
    return result;
  switch (msg) {
    case WM_SETFONT:
      b->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(b->font);
    case WM_ENABLE:
      // Disabling in the middle of a press drops it, so the later release of button or key does
      // not click.
      if (!wp) {
        if (b->tracking) EndTracking(w, *b);
        b->keyDown = b->rightDown = false;
      }
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (msg == WM_KILLFOCUS) b->keyDown = false;
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE: {
      const MSG *m = reinterpret_cast<const MSG *>(lp);
      LRESULT code = DLGC_BUTTON;
      // Claims Enter from the dialog manager, which would otherwise give it to the default button;
      // it then arrives as WM_KEYDOWN.
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(w)) return 0;
      DWORD style = StyleOf(w);
      if (!(style & BBS_NOFOCUS) && GetFocus() != w) {
        SetFocus(w);
        // The focus change runs other windows' handlers, which may destroy this button, and b with
        // it.
        if (!IsWindow(w)) return 0;
      }
      b->tracking = b->inside = true;
      b->arrowPress = (style & BBS_ARROW) && InArrowCorner(w, MousePoint(lp));
      SetCapture(w);
      InvalidateRect(w, nullptr, FALSE);
      // An arrow press reports at once and its release makes no click. A repeat button also sends
      // BBN_ARROW at once, then on the timer, and still sends BBN_CLICK when released inside.
      if (b->arrowPress) {
        Notify(w, BBN_ARROW);
      } else if (style & BBS_REPEAT) {
        if (!Notify(w, BBN_ARROW)) return 0;
        SetTimer(w, kRepeatTimer, kRepeatDelay, nullptr);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (b->tracking) SetLook(w, b->inside, InClient(w, lp));
      return 0;
    case WM_LBUTTONUP:
      if (b->tracking) {
        // Read before EndTracking, which clears arrowPress.
        bool clicked = InClient(w, lp) && !b->arrowPress;
        EndTracking(w, *b);
        if (clicked) Click(w);
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (b->tracking && reinterpret_cast<HWND>(lp) != w) {
        b->tracking = b->arrowPress = false;
        KillTimer(w, kRepeatTimer);
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    case WM_TIMER:
      // With the pointer dragged off, the first condition is false and the second still true,
      // which tells a pause from the end of the press.
      if (wp == kRepeatTimer)
        RepeatTick(w, b->tracking && b->inside && (StyleOf(w) & BBS_REPEAT), b->tracking,
                   [&] { return Notify(w, BBN_ARROW); });
      return 0;
    case WM_RBUTTONDOWN: b->rightDown = IsWindowEnabled(w) != FALSE; return 0;
    case WM_RBUTTONUP: {
      bool second = b->rightDown && IsWindowEnabled(w) && InClient(w, lp);
      b->rightDown = false;
      if (second) Notify(w, BBN_SECOND);
      return 0;
    }
    case WM_KEYDOWN:
      if (!IsWindowEnabled(w)) return 0;
      // Bit 30 is set when the key was already down, so auto-repeat of a held space is ignored.
      // Space clicks on release, Enter on the press.
      if (wp == VK_SPACE && !(lp & (1 << 30))) {
        b->keyDown = true;
        InvalidateRect(w, nullptr, FALSE);
      } else if (wp == VK_RETURN) {
        Click(w);
      }
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && b->keyDown) {
        b->keyDown = false;
        InvalidateRect(w, nullptr, FALSE);
        if (IsWindowEnabled(w)) Click(w);
      }
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(w)) Click(w);
      return 0;
    case BM_GETCHECK: return b->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: SetChecked(w, *b, wp == BST_CHECKED); return 0;
    case BBM_PRESS: return SetChecked(w, *b, true);
    case BBM_RELEASE: return SetChecked(w, *b, false);
    // The tool windows set every button's state at each refresh; disabling
    // a disabled window still costs the system a message and a round trip.
    case BBM_DISABLE:
      if (IsWindowEnabled(w)) EnableWindow(w, FALSE);
      return 0;
    case BBM_ENABLE:
      if (!IsWindowEnabled(w)) EnableWindow(w, TRUE);
      return 0;
    case BBM_SETTEXT:
      b->text = lp ? reinterpret_cast<const char *>(lp) : "";
      InvalidateRect(w, nullptr, FALSE);
      return TRUE;
    case BBM_SETBITMAP: {
      bool ok;
      if (!lp) {
        b->face = Pixels();
        ok = false;
      } else if (wp == BBSB_HANDLE || (StyleOf(w) & BBS_HBITMAP)) {
        ok = BitmapHandlePixels(reinterpret_cast<HBITMAP>(lp), b->face);
      } else {
        auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
        ok = LoadBitmapPixels(module, reinterpret_cast<const char *>(lp), b->face);
      }
      // A new bitmap replaces the "text:" face, while text from BBM_SETTEXT stays and is drawn
      // beside it.
      if (ok) b->faceText.clear();
      InvalidateRect(w, nullptr, FALSE);
      return ok ? TRUE : FALSE;
    }
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace zaraz
