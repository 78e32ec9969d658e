// "Tiny Caption Bar Class": the small caption of a floating tool window. It
// drags its parent, rolls it up to the caption and down again, closes it, and
// opens the window's caption menu from its menu box.
#include "platform/zaraz/internal.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zaraz {
namespace {

// Lays out a menu box, a title and up to two right-hand boxes from the bar's current size, and
// acts on the parent window for whatever part is pressed. PartRect is the one source of the
// layout: painting, hit testing and release all ask it, so they agree. A press on the title or a
// right-hand box sets tracking and takes the capture, moves update the drag or the box's look, and
// the release ends tracking before it acts. Roll and ShowMenu can run code in the parent that
// destroys the bar, so callers return straight after them.
constexpr UINT kRollItem = 1;  // the standard menu's roll entry (handled by the bar)

enum Part : int { PART_NONE, PART_MENU, PART_ROLL, PART_CLOSE, PART_TITLE };

struct Caption {
  std::string title;
  std::string menuName;  // menu resource named by the text, with its popup index
  int popupIndex = -1;
  // Either the sender's own handle, which is not destroyed here, or a popup inside ownedMenu,
  // which is valid only as long as that menu.
  HMENU givenMenu = nullptr;  // TCM_SETMENU
  MenuHandle ownedMenu;       // loaded for TCM_SETMENU by name; destroyed with the bar
  bool rolled = false;
  int savedHeight = 0;
  // 0 draws the bar inactive, 1 active, and 2 lets LooksActive decide from the parent and the
  // thread's active window.
  int look = 2;  // TCM_SETACTIVE
  Part tracking = PART_NONE;
  bool over = false;
  POINT dragStart{};  // screen point of the press
  // The parent's top left corner at the press, in the coordinates SetWindowPos expects: screen, or
  // the client area of its own parent if it is a child window.
  POINT parentStart{};
};

// "<menu resource> <n> <title>"; text of another form is all title.
void ParseText(Caption &c, const char *text) {
  c.title = text ? text : "";
  c.menuName.clear();
  c.popupIndex = -1;
  if (!text) return;
  const char *space = strchr(text, ' ');
  if (!space || space == text) return;
  const char *digits = space + 1;
  const char *end = digits;
  while (*end >= '0' && *end <= '9') ++end;
  // "TOOLS 2 Brushes" gives menu TOOLS, popup 2 and title "Brushes"; "TOOLS 2" has an empty title.
  // No digits, more than four, or digits running into other text leave the whole text as title,
  // and the limit keeps atoi in range.
  if (end == digits || end - digits > 4 || (*end != ' ' && *end != 0)) return;
  c.menuName.assign(text, space);
  c.popupIndex = atoi(digits);
  c.title = *end ? end + 1 : "";
}

HWND ParentOf(HWND w) { return GetParent(w); }

// The title's width in the caption font.
int TitleWidth(HWND w, const std::string &title) {
  Colours c = CurrentColours();
  GdiObject<HFONT> font(CreateFontIndirectA(&c.captionFont));
  WindowDC dc(w);
  if (!dc) return 0;
  // Must choose the same font as Paint, or the boxes would be left out at the wrong width. The
  // font is declared before sel and so outlives the selection.
  SelectGuard sel(dc, font ? static_cast<HGDIOBJ>(font.get()) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32A(dc, title.c_str(), static_cast<int>(title.size()), &size);
  return size.cx;
}

// The right edge of the title with boxes (0 to 2) at the bar's right end.
int TitleRight(int width, int s, int boxes) { return boxes == 2 ? width - 5 - 2 * s : width - 3 - boxes * (s + 1); }

// The boxes at the bar's right end: the close box and left of it the roll
// box. The title comes first: a bar too narrow for it (a tool window two
// buttons wide) leaves out the roll box, then the close box, whose commands
// its menu keeps.
int RightBoxes(HWND w, int width, int s) {
  const Caption *cap = RecordOf<Caption>(w);
  if (!cap || cap->title.empty()) return 2;
  const int need = TitleWidth(w, cap->title);
  // The title starts at 3 + s. With width 60 and s 12 it has 16 pixels beside two boxes, 29 beside
  // one and 42 beside none, so a 28-pixel title keeps the close box and a 30-pixel one drops both.
  int boxes = 2;
  while (boxes > 0 && TitleRight(width, s, boxes) - (3 + s) < need) boxes--;
  return boxes;
}

RECT PartRect(HWND w, Part part) {
  RECT rc;
  GetClientRect(w, &rc);
  // A bar 14 high and 100 wide has boxes of 12: menu at x 1 to 13, roll at 73 to 85, close at 87
  // to 99, title from 15 to 71. A box left out is an empty rectangle, which no point hits and
  // Paint skips.
  int s = std::max<int>(4, rc.bottom - 2);
  const int boxes = RightBoxes(w, rc.right, s);
  switch (part) {
    case PART_MENU: return RECT{1, 1, 1 + s, 1 + s};
    case PART_CLOSE: return boxes >= 1 ? RECT{rc.right - 1 - s, 1, rc.right - 1, 1 + s} : RECT{};
    case PART_ROLL: return boxes == 2 ? RECT{rc.right - 3 - 2 * s, 1, rc.right - 3 - s, 1 + s} : RECT{};
    default: return RECT{3 + s, 0, TitleRight(rc.right, s, boxes), rc.bottom};
  }
}

Part HitPart(HWND w, POINT pt) {
  // The boxes are tried first; whatever else lies in the client area, gaps between boxes included,
  // counts as title and can be dragged.
  for (Part part : {PART_MENU, PART_ROLL, PART_CLOSE}) {
    RECT r = PartRect(w, part);
    if (PtInRect(&r, pt)) return part;
  }
  RECT rc;
  GetClientRect(w, &rc);
  return PtInRect(&rc, pt) ? PART_TITLE : PART_NONE;
}

bool LooksActive(HWND w, const Caption &c) {
  if (c.look != 2) return c.look == 1;
  HWND parent = ParentOf(w);
  // GetActiveWindow answers for the calling thread, so the bar looks active while any window of
  // its thread is active, not just its parent.
  return parent && IsWindowEnabled(parent) && GetActiveWindow() != nullptr;
}

void DrawCross(HDC dc, const RECT &r, COLORREF colour) {
  // Leaves 3 pixels around the cross: a 12-pixel box gives 6 rows, each with one 2-pixel run per
  // diagonal.
  int size = std::min(r.right - r.left, r.bottom - r.top) - 6;
  if (size < 3) size = 3;
  int x0 = (r.left + r.right - size) / 2, y0 = (r.top + r.bottom - size) / 2;
  for (int i = 0; i < size; ++i) {
    FillColour(dc, RECT{x0 + i, y0 + i, x0 + i + 2, y0 + i + 1}, colour);
    FillColour(dc, RECT{x0 + size - 1 - i, y0 + i, x0 + size + 1 - i, y0 + i + 1}, colour);
  }
}

void Paint(HWND w, Caption &cap, HDC dc, RECT rc) {
  Colours c = CurrentColours();
  bool active = LooksActive(w, cap);
  FillColour(dc, rc, active ? c.activeCaption : c.inactiveCaption);
  for (Part part : {PART_MENU, PART_ROLL, PART_CLOSE}) {
    RECT r = PartRect(w, part);
    if (IsRectEmpty(&r)) continue;
    // Dragging off a pressed box raises it again, though it stays the tracked part.
    bool held = cap.tracking == part && cap.over;
    if (held) {
      Edge(dc, r, c.darkShadow, c.highlight);
      Edge(dc, r, c.shadow, c.light);
      OffsetRect(&r, 1, 1);
    } else {
      RaisedEdge(dc, r, c);
    }
    FillColour(dc, r, c.face);
    RECT g = r;
    if (part == PART_MENU) {
      int cx = (g.left + g.right) / 2, cy = (g.top + g.bottom) / 2, half = std::max<int>(2, (g.right - g.left) / 3);
      FillColour(dc, RECT{cx - half, cy - 1, cx + half, cy + 1}, c.text);
      FillColour(dc, RECT{cx - half + 1, cy + 1, cx + half + 1, cy + 2}, c.shadow);
    } else if (part == PART_ROLL) {
      Triangle(dc, g, cap.rolled ? 1 : 0, std::max<int>(2, (g.bottom - g.top) / 3), c.text);
    } else {
      DrawCross(dc, g, c.text);
    }
  }
  RECT t = PartRect(w, PART_TITLE);
  if (t.right > t.left && !cap.title.empty()) {
    GdiObject<HFONT> font(CreateFontIndirectA(&c.captionFont));
    SelectGuard sel(dc, font ? static_cast<HGDIOBJ>(font.get()) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, active ? c.activeCaptionText : c.inactiveCaptionText);
    // DT_NOPREFIX draws an ampersand as itself, which matches the way TitleWidth measures it.
    DrawTextA(dc, cap.title.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
}

// Rolls the parent up or down. The state changes and the parent is told
// before it is resized, so its WM_SIZE handling already sees the new state.
void Roll(HWND w, bool up) {
  Caption *cap = RecordOf<Caption>(w);
  HWND parent = ParentOf(w);
  // Rolling up twice must stop here, or savedHeight would be overwritten with the rolled height
  // and the window could not be restored.
  if (!cap || !parent || cap->rolled == up) return;
  RECT wr;
  GetWindowRect(parent, &wr);
  int height;
  if (up) {
    RECT cr, bar;
    GetClientRect(parent, &cr);
    POINT bottom{0, cr.bottom};
    ClientToScreen(parent, &bottom);
    GetWindowRect(w, &bar);
    cap->savedHeight = wr.bottom - wr.top;
    // Keeps everything down to the bar's bottom plus the lower frame. With the window at 100 to
    // 300, the bar ending at 117 and the client area at 296, the height is 17 + 4 = 21 and 200 is
    // saved.
    height = (bar.bottom - wr.top) + (wr.bottom - bottom.y);
  } else {
    height = cap->savedHeight;
  }
  cap->rolled = up;
  InvalidateRect(w, nullptr, FALSE);
  if (!Notify(w, up ? TCN_ROLLEDUP : TCN_UNROLLED)) return;
  SetWindowPos(parent, nullptr, 0, 0, wr.right - wr.left, std::max(1, height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowMenu(HWND w, POINT screen) {
  Caption *cap = RecordOf<Caption>(w);
  HWND parent = ParentOf(w);
  if (!cap || !parent) return;
  MenuHandle loaded;
  // The menu from TCM_SETMENU comes first, then the popup named in the text, sought in the bar's
  // module and then in the program. If neither yields a popup, the standard menu is built.
  HMENU popup = cap->givenMenu;
  bool standard = false;
  if (!popup && !cap->menuName.empty() && cap->popupIndex >= 0) {
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
    loaded.reset(LoadMenuA(module, cap->menuName.c_str()));
    if (!loaded) loaded.reset(LoadMenuA(GetModuleHandleA(nullptr), cap->menuName.c_str()));
    // The popup belongs to loaded, which therefore has to live until TrackPopupMenu returns.
    if (loaded) popup = GetSubMenu(loaded.get(), cap->popupIndex);
  }
  if (!popup) {
    loaded.reset(CreatePopupMenu());
    if (!loaded) return;
    AppendMenuA(loaded.get(), MF_STRING, SC_MOVE, "&Move");
    AppendMenuA(loaded.get(), MF_STRING, kRollItem, cap->rolled ? "Roll &Down" : "Roll &Up");
    AppendMenuA(loaded.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuA(loaded.get(), MF_STRING, SC_CLOSE, "&Close");
    popup = loaded.get();
    standard = true;
  }
  UINT id = static_cast<UINT>(TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                             screen.x, screen.y, 0, parent, nullptr));
  loaded.reset();  // gone before the command runs, which may destroy the bar
  // Zero means nothing was chosen. The menu runs its own message loop, in which the bar may have
  // been destroyed, so cap is used again only after this check.
  if (!id || !IsWindow(w)) return;
  // Only the standard menu gives this id the meaning of rolling; another menu may use 1 for a
  // command of its own, which goes to the parent.
  if (standard && id == kRollItem) {
    Roll(w, !cap->rolled);
  } else if (id >= 0xF000) {
    SendMessageA(parent, WM_SYSCOMMAND, id, 0);
  } else {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  }
}

void EndTracking(HWND w, Caption &cap) {
  // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED it sends finds no tracking to cancel.
  cap.tracking = PART_NONE;
  cap.over = false;
  if (GetCapture() == w) ReleaseCapture();
  InvalidateRect(w, nullptr, FALSE);
}

// Both go together, because givenMenu may point into the menu being destroyed.
void ForgetMenu(Caption &cap) {
  cap.ownedMenu.reset();
  cap.givenMenu = nullptr;
}

}  // namespace

LRESULT CALLBACK CaptionBarProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Caption *cap;
  LRESULT result;
  if (ControlMessage(w, msg, wp, lp, Paint, cap, result)) return result;
  if (TextMessage(
          w, msg, wp, lp, [&](const char *text) { ParseText(*cap, text); }, result))
    return result;
  switch (msg) {
    case WM_SETTINGCHANGE:
      RefreshColours();
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case TCM_ROLLUP:
    case TCM_ROLLDOWN: Roll(w, msg == TCM_ROLLUP); return TRUE;
    case TCM_ISROLLEDUP: return cap->rolled ? 1 : 0;
    case TCM_SETACTIVE:
      cap->look = wp <= 2 ? static_cast<int>(wp) : 2;
      InvalidateRect(w, nullptr, FALSE);
      return TRUE;
    case TCM_SETMENU:
      ForgetMenu(*cap);
      // With wp 1, lp is a menu handle that stays the sender's; otherwise it names a resource
      // whose first popup is used. A null lp just clears the menu and succeeds, while a resource
      // that yields no popup leaves none set and answers FALSE.
      if (lp && wp == 1) {
        cap->givenMenu = reinterpret_cast<HMENU>(lp);
      } else if (lp) {
        auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
        cap->ownedMenu.reset(LoadMenuA(module, reinterpret_cast<const char *>(lp)));
        cap->givenMenu = cap->ownedMenu ? GetSubMenu(cap->ownedMenu.get(), 0) : nullptr;
        if (!cap->givenMenu) ForgetMenu(*cap);
      }
      return cap->givenMenu || !lp ? TRUE : FALSE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt = MousePoint(lp);
      Part part = HitPart(w, pt);
      // The menu opens on the press, without capture or tracking, since the menu takes the mouse
      // itself.
      if (part == PART_MENU) {
        RECT r = PartRect(w, PART_MENU);
        POINT at{r.left, r.bottom};
        ClientToScreen(w, &at);
        ShowMenu(w, at);
        return 0;
      }
      if (part == PART_TITLE && msg == WM_LBUTTONDBLCLK) {
        Roll(w, !cap->rolled);
        return 0;
      }
      if (part == PART_NONE) return 0;
      cap->tracking = part;
      cap->over = true;
      if (part == PART_TITLE) {
        HWND parent = ParentOf(w);
        if (!parent) {
          cap->tracking = PART_NONE;
          return 0;
        }
        // Kept in screen coordinates, because the bar moves with its parent and client points
        // would shift under the drag.
        cap->dragStart = pt;
        ClientToScreen(w, &cap->dragStart);
        RECT pr;
        GetWindowRect(parent, &pr);
        cap->parentStart = POINT{pr.left, pr.top};
        if (GetWindowLongPtrA(parent, GWL_STYLE) & WS_CHILD)
          MapWindowPoints(nullptr, GetParent(parent), &cap->parentStart, 1);
      }
      SetCapture(w);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (cap->tracking == PART_NONE) return 0;
      POINT pt = MousePoint(lp);
      if (cap->tracking == PART_TITLE) {
        POINT screen = pt;
        ClientToScreen(w, &screen);
        // Each move is reckoned from the start of the drag, so errors do not add up: pressed at
        // (300, 200) with the parent at (250, 190), a pointer at (310, 205) puts the parent at
        // (260, 195).
        SetWindowPos(ParentOf(w), nullptr, cap->parentStart.x + screen.x - cap->dragStart.x,
                     cap->parentStart.y + screen.y - cap->dragStart.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        RECT r = PartRect(w, cap->tracking);
        SetLook(w, cap->over, PtInRect(&r, pt) != FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (cap->tracking == PART_NONE) return 0;
      Part part = cap->tracking;
      RECT r = PartRect(w, part);
      POINT pt = MousePoint(lp);
      bool inside = PtInRect(&r, pt) != FALSE;
      // Ends the press before acting, since rolling or closing may destroy the bar; part and
      // inside were saved for that. A title release needs nothing more.
      EndTracking(w, *cap);
      if (inside && part == PART_ROLL)
        Roll(w, !cap->rolled);
      else if (inside && part == PART_CLOSE)
        SendMessageA(ParentOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture, so the press is dropped without its command; a dragged
      // parent stays where it is.
      if (cap->tracking != PART_NONE && reinterpret_cast<HWND>(lp) != w) {
        cap->tracking = PART_NONE;
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    // A right click anywhere on the bar opens the same menu at the pointer, which keeps the
    // commands in reach when boxes are left out.
    case WM_RBUTTONUP: {
      POINT pt = MousePoint(lp);
      ClientToScreen(w, &pt);
      ShowMenu(w, pt);
      return 0;
    }
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace zaraz
