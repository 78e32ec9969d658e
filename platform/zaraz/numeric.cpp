// "Spin Button Class" and "Sliderbar Class": the two numeric controls. Both
// keep a value with limits and a step, in whole or decimal numbers, take and
// give values by address, and notify their parent when the user changes it.
#include "platform/zaraz/internal.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zaraz {
namespace {

// The spin's field: an id no dialog gives a command or a control of its own
// (not 1, which the dialog manager takes for OK, nor -1, which it takes for
// an unnamed static).
constexpr int kSpinFieldId = 0x7FFF;

constexpr int kDragThreshold = 4;  // pixels before a press on an arrow becomes a drag
// Odd, so the thumb has a middle pixel with five on either side.
constexpr int kThumbLength = 11;

enum Part : int { PART_NONE, PART_UP, PART_DOWN, PART_THUMB };

// The record of one spin or slider. SetValue keeps value within min and max and the two copies in
// step with it; step stays above zero because PageSize and ValueAt divide by it.
struct Numeric {
  bool decimal = false;
  int decimals = 0;
  double min = 0, max = 100, value = 0, step = 1;
  int32_t intValue = 0;  // the value as NCM_GETVALUE hands it out
  double doubleValue = 0;
  // slider
  bool ramp = false;
  COLORREF nearColour = 0, farColour = 0;
  // spin button
  HWND edit = nullptr;
  // The field's own window procedure, called by SpinEditProc for what it does not handle; null
  // once the field is gone.
  WNDPROC editProc = nullptr;
  // Set while the control itself writes the field, so the EN_CHANGE this causes is not taken for
  // typing.
  bool settingText = false;
  HFONT font = nullptr;
  // mouse
  Part part = PART_NONE;
  // tracking lasts from press to release or loss of capture. On the spin, dragging begins once the
  // mouse has moved far enough, and overPart says whether the pointer is still on the pressed
  // arrow.
  bool tracking = false, dragging = false, overPart = false;
  POINT press{};
  // The value before the press made its first step; a drag on the spin counts from here.
  double pressValue = 0;
  int dragOffset = 0;
  // Wheel movement short of a full notch, kept with its sign for the next message.
  int wheelRest = 0;
};

// 2.5 gives 3 and -2.5 gives -3. The clamp keeps the result in the range of int32_t, which the
// cast in SetValue relies on.
double RoundWhole(double v) {
  v = std::round(v);  // halves away from zero, as a person rounds
  return std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
}

// A size of 8 means a double; every other size reads a 32-bit integer. A null address, a NaN or an
// infinity gives false and leaves out alone.
bool ReadNumber(WPARAM size, LPARAM address, double &out) {
  if (!address) return false;
  double v = size == 8 ? *reinterpret_cast<const double *>(address)
                       : static_cast<double>(*reinterpret_cast<const int32_t *>(address));
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

// Rounding comes before clamping. In whole mode the limits are whole too, so the clamp cannot
// bring a fraction back.
double Normalised(const Numeric &n, double v) {
  if (!n.decimal) v = RoundWhole(v);
  return std::clamp(v, n.min, n.max);
}

void FormatValue(const Numeric &n, double v, char *out, size_t size) {
  if (n.decimal)
    snprintf(out, size, "%.*f", n.decimals, v);
  else
    snprintf(out, size, "%lld", static_cast<long long>(std::llround(v)));
}

// A number filling the whole text (blanks around it allowed).
bool ParseNumber(const char *text, double &out) {
  while (*text == ' ' || *text == '\t') ++text;
  if (!*text) return false;
  char *end = nullptr;
  double v = strtod(text, &end);
  // strtod did not move, so there was no number at all, as with a lone minus sign.
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Text left after the number, as in "12 px", refuses the whole input rather than taking 12.
  if (*end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool IsSpin(HWND w) { return KindOf(w) == KIND_SPIN; }

void SetEditText(Numeric &n, const char *text) {
  if (!n.edit) return;
  n.settingText = true;
  // An edit field sends EN_CHANGE before SetWindowTextA returns, so the flag needs to be up just
  // around this call.
  SetWindowTextA(n.edit, text);
  n.settingText = false;
}

// Shows the value in the spin's field. While the user is typing a text that
// already means this value, the text stays as typed.
void ShowValue(Numeric &n, bool force) {
  if (!n.edit) return;
  char current[128] = "";
  GetWindowTextA(n.edit, current, sizeof current);
  double typed;
  // With limits 10 to 100, a typed "3" already means 10 after clamping. Leaving it alone lets the
  // user go on to "35" instead of having the field jump to 10.
  if (!force && GetFocus() == n.edit && ParseNumber(current, typed) && Normalised(n, typed) == n.value) return;
  char text[128];
  FormatValue(n, n.value, text, sizeof text);
  // Writing equal text again would move the caret for nothing.
  if (strcmp(text, current) != 0) SetEditText(n, text);
}

// Stores a value (clamped); `user` notifies the parent when it changed.
// Returns false when the control was destroyed by the notification.
bool SetValue(HWND w, Numeric &n, double v, bool user, bool showText = true) {
  // Normalising before the comparison means a step up at the maximum is no change: no repaint and
  // no notification.
  v = Normalised(n, v);
  bool changed = v != n.value;
  n.value = v;
  n.doubleValue = v;
  // In decimal mode the integer copy is rounded, so 2.5 is handed out as 3.
  n.intValue = static_cast<int32_t>(RoundWhole(v));
  // The field is updated before the parent is told, so a handler that reads the text finds the new
  // value.
  if (showText) ShowValue(n, false);
  if (!changed) return true;
  InvalidateRect(w, nullptr, FALSE);
  // Notify has to be the last step: its handler may destroy the control and free n with it.
  return user ? Notify(w, NCN_CHANGED) : true;
}

// Brings the value back inside changed limits; the parent is not notified, since the user did
// nothing.
void Reclamp(HWND w, Numeric &n) { SetValue(w, n, n.value, false); }

void SetLimits(HWND w, Numeric &n, double lo, double hi) {
  // Limits given the wrong way round are swapped, because std::clamp needs the lower one first.
  if (lo > hi) std::swap(lo, hi);
  n.min = n.decimal ? lo : RoundWhole(lo);
  n.max = n.decimal ? hi : RoundWhole(hi);
  Reclamp(w, n);
  // The slider's thumb moves with the limits even when the value stays, and SetValue repaints only
  // on a change of value.
  InvalidateRect(w, nullptr, FALSE);
}

// Unlike ReadNumber this may write lo and hi before it returns false, so they count only after
// true.
bool ReadPair(WPARAM size, LPARAM address, double &lo, double &hi) {
  if (!address) return false;
  if (size == 8) {
    const double *p = reinterpret_cast<const double *>(address);
    lo = p[0];
    hi = p[1];
  } else {
    const int32_t *p = reinterpret_cast<const int32_t *>(address);
    lo = p[0];
    hi = p[1];
  }
  return std::isfinite(lo) && std::isfinite(hi);
}

double PageSize(const Numeric &n) {
  // A tenth of the range in whole steps, at least one. For 0 to 100 with step 3, 10 / 3 rounds to
  // 3 steps, a page of 9.
  double steps = std::max(1.0, std::round((n.max - n.min) / 10 / n.step));
  return steps * n.step;
}

// A new upper or lower end of the range; the other end follows where they would cross.
void SetEnd(HWND w, Numeric &n, bool upper, double v) {
  (upper ? n.max : n.min) = v;
  // With a range of 0 to 100, a new maximum of -5 also pulls the minimum to -5, so the range is
  // empty but never inverted.
  if (n.min > n.max) (upper ? n.min : n.max) = v;
  Reclamp(w, n);
  InvalidateRect(w, nullptr, FALSE);
}

bool Step(HWND w, Numeric &n, double steps) { return SetValue(w, n, n.value + steps * n.step, true); }

// Wheel notches (or parts of them) into steps.
bool Wheel(HWND w, Numeric &n, WPARAM wp) {
  n.wheelRest += GET_WHEEL_DELTA_WPARAM(wp);
  // Three messages of 40 add up to 120, which is one notch with nothing left. Division truncates
  // towards zero, so turning down works alike with negative rests.
  int notches = n.wheelRest / WHEEL_DELTA;
  n.wheelRest -= notches * WHEEL_DELTA;
  return notches ? Step(w, n, notches) : true;
}

void EndTracking(HWND w, Numeric &n) {
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this window; the handler
  // there then sees no press to end.
  n.tracking = n.dragging = false;
  n.part = PART_NONE;
  KillTimer(w, kRepeatTimer);
  if (GetCapture() == w) ReleaseCapture();
  InvalidateRect(w, nullptr, FALSE);
}

// The messages both controls answer; returns true when `msg` was one of them.
bool NumericMessage(HWND w, Numeric &n, UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
  double v, lo, hi;
  result = 0;
  switch (msg) {
    case NCM_SETMAX:
    case NCM_SETMIN:
      // An unreadable number leaves result at 0, which tells the sender that nothing was set.
      if (!ReadNumber(wp, lp, v)) return true;
      SetEnd(w, n, msg == NCM_SETMAX, n.decimal ? v : RoundWhole(v));
      result = TRUE;
      return true;
    case NCM_SETVALUE:
      if (!ReadNumber(wp, lp, v)) return true;
      // A value set by the program does not notify the parent; that is kept for changes by the
      // user.
      SetValue(w, n, v, false);
      result = TRUE;
      return true;
    case NCM_GETVALUE:
      // 8 asks for the double and 4 for the integer; other sizes follow the mode. The address
      // points into the record, so it ends with the control and shows later values too.
      if (wp == 8 || (wp != 4 && n.decimal))
        result = reinterpret_cast<LRESULT>(&n.doubleValue);
      else
        result = reinterpret_cast<LRESULT>(&n.intValue);
      return true;
    case NCM_DISABLE: EnableWindow(w, FALSE); return true;
    case NCM_ENABLE: EnableWindow(w, TRUE); return true;
    case NCM_WHOLE:
      n.decimal = false;
      n.decimals = 0;
      // A step of 0.25 would round to 0 and stop the control from moving, so the least whole step
      // is 1.
      n.step = std::max(1.0, RoundWhole(n.step));
      // Without a readable pair the present limits go through SetLimits again, which rounds them
      // now that decimal is off.
      if (ReadPair(wp == 8 ? 8 : 4, lp, lo, hi))
        SetLimits(w, n, lo, hi);
      else
        SetLimits(w, n, n.min, n.max);
      // Forced, because the value may be unchanged while its text is not, as when "5.00" becomes
      // "5".
      ShowValue(n, true);
      result = TRUE;
      return true;
    case NCM_DECIMAL:
      n.decimal = true;
      // Here the pair is read as doubles unless the sender says 4; without one the limits stay as
      // they are.
      if (ReadPair(wp == 4 ? 4 : 8, lp, lo, hi)) SetLimits(w, n, lo, hi);
      ShowValue(n, true);
      result = TRUE;
      return true;
    case NCM_DECIMALS:
      // The minimum is taken while the number is still unsigned, so a negative count sent as
      // WPARAM becomes 9 and not a negative precision.
      n.decimals = static_cast<int>(std::min<WPARAM>(wp, 9));
      ShowValue(n, true);
      InvalidateRect(w, nullptr, FALSE);
      result = TRUE;
      return true;
    case NCM_STEP:
      // Zero and negative steps are refused, as the step is a divisor elsewhere and its sign would
      // turn the arrows round.
      if (!ReadNumber(wp, lp, v) || !(v > 0)) return true;
      n.step = n.decimal ? v : std::max(1.0, RoundWhole(v));
      result = TRUE;
      return true;
    // Without this the dialog manager would use the arrow keys to move between controls.
    case WM_GETDLGCODE: result = DLGC_WANTARROWS; return true;
    case WM_MOUSEWHEEL:
      // The message ends here even for a disabled control; only the step is left out.
      if (IsWindowEnabled(w)) Wheel(w, n, wp);
      return true;
    case WM_LBUTTONUP:
      if (n.tracking) EndTracking(w, n);
      return true;
  }
  return false;
}

// ---------------------------------------------------------------- spin button

LRESULT CALLBACK SpinEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp);

int ArrowWidth(const RECT &inner) {
  int h = inner.bottom - inner.top;
  // An inner height of 16 gives 14 pixels. Low controls still get 11 and tall ones no more than
  // 17.
  return std::clamp(h * 3 / 4 + 2, 11, 17);
}

RECT SpinInner(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  // Two pixels a side, the same as SunkenEdge takes in PaintSpin, so layout, hit test and painting
  // agree.
  InflateRect(&rc, -2, -2);
  return rc;
}

RECT ArrowRect(HWND w, Part part) {
  RECT in = SpinInner(w);
  // An odd height gives the extra row to the lower arrow: for 2 to 19 the middle is 10, so 8 rows
  // above and 9 below.
  int mid = (in.top + in.bottom) / 2;
  RECT r{in.right - ArrowWidth(in), in.top, in.right, in.bottom};
  if (part == PART_UP)
    r.bottom = mid;
  else
    r.top = mid;
  return r;
}

Part SpinHit(HWND w, POINT pt) {
  RECT up = ArrowRect(w, PART_UP), down = ArrowRect(w, PART_DOWN);
  // PtInRect leaves out the bottom row, so the line where the arrows meet belongs to the lower one
  // alone.
  if (PtInRect(&up, pt)) return PART_UP;
  if (PtInRect(&down, pt)) return PART_DOWN;
  return PART_NONE;
}

void LayoutSpin(HWND w, Numeric &n) {
  if (!n.edit) return;
  RECT in = SpinInner(w);
  int fieldRight = in.right - ArrowWidth(in) - 1;
  int fieldHeight = in.bottom - in.top;
  {
    WindowDC dc(n.edit);
    if (dc.dc) {
      SelectGuard font(dc, ControlFont(n.font));
      TEXTMETRICA tm;
      // The field is made only as high as a line of its font needs, so that placing the window
      // centres the text.
      if (GetTextMetricsA(dc, &tm)) fieldHeight = std::min<int>(fieldHeight, tm.tmHeight + 1);
    }
  }
  int top = in.top + (in.bottom - in.top - fieldHeight) / 2;
  // A very narrow control would give a negative width; the field then shrinks to nothing.
  MoveWindow(n.edit, in.left + 2, top, std::max<int>(0, fieldRight - in.left - 2), std::max(0, fieldHeight), TRUE);
}

void PaintSpin(HWND w, Numeric &n, HDC dc, RECT r) {
  Colours c = CurrentColours();
  bool enabled = IsWindowEnabled(w) != FALSE;
  SunkenEdge(dc, r, c);
  FillColour(dc, r, enabled ? c.window : c.face);
  for (Part part : {PART_UP, PART_DOWN}) {
    RECT a = ArrowRect(w, part);
    // The arrow looks pressed only while the pointer is on it, and not during a drag, which no
    // longer belongs to one arrow.
    bool held = n.tracking && !n.dragging && n.part == part && n.overPart;
    if (held) {
      // Pressed, the edge is one flat line instead of the two raised ones, and the glyph moves by
      // a pixel to look pushed in.
      Edge(dc, a, c.shadow, c.shadow);
    } else {
      RaisedEdge(dc, a, c);
    }
    FillColour(dc, a, c.face);
    if (held) OffsetRect(&a, 1, 1);
    // An arrow that can go no further is greyed even while the control is enabled.
    bool atEnd = part == PART_UP ? n.value >= n.max : n.value <= n.min;
    // An inside of 10 by 4 pixels allows min(5, 3), so 3: a glyph three rows high on a base of
    // five pixels.
    int half = std::clamp(static_cast<int>(std::min((a.right - a.left + 1) / 2, (a.bottom - a.top + 2) / 2)), 1, 4);
    COLORREF glyph = enabled && !atEnd ? c.text : c.shadow;
    Triangle(dc, a, part == PART_UP ? 0 : 1, half, glyph);
  }
}

// The typed text: its value is taken at once (clamped); `commit` also tidies
// the text to the value (when the field loses the focus, or on Enter).
bool TakeTypedText(HWND w, Numeric &n, bool commit) {
  char text[128] = "";
  GetWindowTextA(n.edit, text, sizeof text);
  double v;
  // The field is not rewritten while the user types. False means the parent's handler destroyed
  // the control, so n must not be used after it.
  if (ParseNumber(text, v) && !SetValue(w, n, v, true, false)) return false;
  // Text that is no number left the value alone, so a commit puts the last good value back in the
  // field.
  if (commit) ShowValue(n, true);
  return true;
}

LRESULT CALLBACK SpinEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND spin = GetParent(e);
  // The class is checked before the window word is read as a Numeric, since another window would
  // hold something else there.
  Numeric *n = IsSpin(spin) ? RecordOf<Numeric>(spin) : nullptr;
  if (!n || !n->editProc) return DefWindowProcA(e, msg, wp, lp);
  // Copied because WM_NCDESTROY clears the member below and the last call still needs it.
  WNDPROC original = n->editProc;
  switch (msg) {
    case WM_KEYDOWN:
      // The field has the focus, so the keys that step the value arrive here and are passed to the
      // spin; left and right stay with the caret.
      if (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT) {
        SendMessageA(spin, WM_KEYDOWN, wp, lp);
        return 0;
      }
      if (wp == VK_RETURN) {
        TakeTypedText(spin, *n, true);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == '\r') return 0;  // no beep for the Enter the field took
      break;
    case WM_MOUSEWHEEL: return SendMessageA(spin, msg, wp, lp);
    case WM_NCDESTROY:
      // The field gets its own procedure back before it goes, and the null editProc marks it as no
      // longer subclassed.
      SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      n->editProc = nullptr;
      break;
  }
  return CallWindowProcA(original, e, msg, wp, lp);
}

bool CreateSpinField(HWND w, Numeric &n) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
  auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
  // The field takes part in the dialog (the spin is a control parent), where
  // the dialog manager looks its default button up by id through the spins:
  // an id of 1 made the field pass for OK, and a click on OK did nothing.
  n.edit = CreateWindowExA(0, "EDIT", "", style, 0, 0, 0, 0, w, reinterpret_cast<HMENU>(kSpinFieldId), module, nullptr);
  // The caller turns false into a failed WM_CREATE, so a spin without a field is not made.
  if (!n.edit) return false;
  n.editProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(n.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SpinEditProc)));
  SendMessageA(n.edit, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(nullptr)), FALSE);
  // A spin created disabled gets no WM_ENABLE to pass on, so the field takes over the state here.
  if (!IsWindowEnabled(w)) EnableWindow(n.edit, FALSE);
  return true;
}

// ---------------------------------------------------------------- slider bar

bool Vertical(const RECT &rc) { return rc.bottom - rc.top > rc.right - rc.left; }

// Where the thumb can go, in client pixels. On a vertical slider from is larger than to, and the
// formulas below rely on that sign.
struct Track {
  bool vertical;
  int from, to;  // pixel positions of the minimum and maximum along the axis
  int crossMid;  // middle of the control across the axis
  int cross;     // size across
};

Track TrackOf(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  Track t;
  t.vertical = Vertical(rc);
  int len = t.vertical ? rc.bottom : rc.right;
  t.cross = t.vertical ? rc.right : rc.bottom;
  t.crossMid = t.cross / 2;
  // A width of 120 gives 7 to 112. The thumb then covers 2 to 13 at one end and 107 to 118 at the
  // other, two pixels clear of each border.
  int lo = kThumbLength / 2 + 2, hi = len - kThumbLength / 2 - 3;
  // A control too short for the thumb gets a track of one point, which ValueAt answers with the
  // minimum.
  if (hi < lo) hi = lo;
  // Vertical sliders have their minimum at the bottom.
  t.from = t.vertical ? hi : lo;
  t.to = t.vertical ? lo : hi;
  return t;
}

int PositionOf(const Numeric &n, const Track &t) {
  // An empty range would divide by zero; its thumb rests at the minimum end.
  double f = n.max > n.min ? (n.value - n.min) / (n.max - n.min) : 0;
  // With 0 to 100 on a track of 7 to 112, the value 25 gives 26.25, rounded to 26, so position 33.
  return t.from + static_cast<int>(std::lround(f * (t.to - t.from)));
}

double ValueAt(const Numeric &n, const Track &t, int pos) {
  if (t.to == t.from) return n.min;
  double f = std::clamp(static_cast<double>(pos - t.from) / (t.to - t.from), 0.0, 1.0);
  double v = n.min + f * (n.max - n.min);
  // Steps count from the minimum, not from zero: with minimum 5 and step 10 the stops are 5, 15,
  // 25.
  v = n.min + std::round((v - n.min) / n.step) * n.step;
  // Rounding to a step can overshoot: for 0 to 100 with step 40 the far end gives 120, cut back to
  // 100.
  return std::clamp(v, n.min, n.max);
}

RECT ThumbRect(const Numeric &n, const Track &t) {
  int p = PositionOf(n, t);
  int thick = std::min(t.cross - 4, 20);
  int a0 = p - kThumbLength / 2, a1 = a0 + kThumbLength;
  int c0 = t.crossMid - thick / 2, c1 = c0 + thick;
  return t.vertical ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1};
}

COLORREF Mix(COLORREF a, COLORREF b, int i, int n) {
  if (n <= 1) return a;
  // i runs from 0 for a to n-1 for b, and adding half the divisor rounds to nearest: halfway from
  // 0 to 255 with n = 3 gives 128.
  auto ch = [&](int x, int y) { return static_cast<BYTE>((x * (n - 1 - i) + y * i + (n - 1) / 2) / (n - 1)); };
  return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

void PaintSlider(HWND w, Numeric &n, HDC dc, RECT rc) {
  Colours c = CurrentColours();
  bool enabled = IsWindowEnabled(w) != FALSE;
  FillColour(dc, rc, c.face);
  Track t = TrackOf(w);
  int thick = n.ramp ? std::max(6, t.cross / 3) : 4;
  // Half a thumb is added at both ends, so the groove runs under the whole travel of the thumb.
  int lo = std::min(t.from, t.to) - kThumbLength / 2, hi = std::max(t.from, t.to) + kThumbLength / 2 + 1;
  int c0 = t.crossMid - thick / 2;
  RECT ch = t.vertical ? RECT{c0, lo, c0 + thick, hi} : RECT{lo, c0, hi, c0 + thick};
  Edge(dc, ch, c.shadow, c.highlight);
  Edge(dc, ch, c.darkShadow, c.light);
  // The two edges can use up a small groove; the size is tested before it becomes a pixel count.
  if (n.ramp && ch.right > ch.left && ch.bottom > ch.top) {
    int cw = ch.right - ch.left, chh = ch.bottom - ch.top;
    int len = t.vertical ? chh : cw;
    std::vector<uint32_t> px(static_cast<size_t>(cw) * chh);
    for (int i = 0; i < len; ++i) {
      // near colour at the minimum end: the left, or the bottom
      int k = t.vertical ? len - 1 - i : i;
      uint32_t v = PixelOf(Mix(n.nearColour, n.farColour, k, len));
      // Averages the ramp with the face colour for the disabled look. The mask drops the bit that
      // the shift moves from one channel into the next.
      if (!enabled) v = ((v >> 1) & 0x7F7F7F) + ((PixelOf(c.face) >> 1) & 0x7F7F7F);
      if (t.vertical)
        for (int x = 0; x < cw; ++x) px[static_cast<size_t>(i) * cw + x] = v;
      else
        for (int y = 0; y < chh; ++y) px[static_cast<size_t>(y) * cw + i] = v;
    }
    DrawPixels(dc, ch.left, ch.top, cw, chh, px.data(), cw);
  } else {
    FillColour(dc, ch, enabled ? c.window : c.face);
  }
  RECT th = ThumbRect(n, t);
  RaisedEdge(dc, th, c);
  if (enabled) {
    FillColour(dc, th, c.face);
  } else if (th.right > th.left && th.bottom > th.top) {
    // A disabled thumb is filled with a checkerboard of highlight and face instead of the plain
    // face colour.
    int tw = th.right - th.left, tht = th.bottom - th.top;
    std::vector<uint32_t> px(static_cast<size_t>(tw) * tht);
    for (int y = 0; y < tht; ++y)
      for (int x = 0; x < tw; ++x) px[static_cast<size_t>(y) * tw + x] = PixelOf(((x + y) & 1) ? c.highlight : c.face);
    DrawPixels(dc, th.left, th.top, tw, tht, px.data(), tw);
  }
  if (GetFocus() == w) {
    SetTextColor(dc, c.text);
    SetBkColor(dc, c.face);
    DrawFocusRect(dc, &rc);
  }
}

}  // namespace

LRESULT CALLBACK SpinButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Done before ControlMessage, which ends WM_NCCREATE itself, so the switch further down does not
  // see it.
  if (msg == WM_NCCREATE) {
    // The field inside takes part in the dialog's tab order in place of the spin.
    SetWindowLongPtrA(w, GWL_EXSTYLE, GetWindowLongPtrA(w, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    // Keeps the spin's own painting from covering the field.
    SetWindowLongPtrA(w, GWL_STYLE, GetWindowLongPtrA(w, GWL_STYLE) | WS_CLIPCHILDREN);
  }
  Numeric *n;
  LRESULT result;
  if (ControlMessage(w, msg, wp, lp, PaintSpin, n, result)) return result;
  // The shared messages are answered first, so the release of the button and the wheel do not
  // reach the switch below.
  if (NumericMessage(w, *n, msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_CREATE: {
      // -1 from WM_CREATE makes the creation of the window fail.
      if (!CreateSpinField(w, *n)) return -1;
      const CREATESTRUCTA *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
      double v;
      // The window text may give the first value; text that is no number leaves the default.
      if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && ParseNumber(cs->lpszName, v)) SetValue(w, *n, v, false);
      LayoutSpin(w, *n);
      ShowValue(*n, true);
      return 0;
    }
    case WM_SIZE: LayoutSpin(w, *n); return 0;
    case WM_SETFONT:
      n->font = reinterpret_cast<HFONT>(wp);
      if (n->edit) SendMessageA(n->edit, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(n->font)), lp);
      // The height of the field depends on the font, so it has to be placed again.
      LayoutSpin(w, *n);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(n->font);
    case WM_SETTEXT: {
      double v;
      const char *text = reinterpret_cast<const char *>(lp);
      if (text && ParseNumber(text, v)) SetValue(w, *n, v, false);
      // Forced, so the field shows the value in its own format, or the old value when the text was
      // no number.
      ShowValue(*n, true);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case EM_SETSEL:
    // The visible text lives in the field, so questions about it are answered there.
    case EM_GETSEL: return n->edit ? SendMessageA(n->edit, msg, wp, lp) : DefWindowProcA(w, msg, wp, lp);
    case WM_SETFOCUS:
      if (n->edit) {
        // The spin does not keep the focus; the field takes it with all its text selected, ready
        // to be typed over.
        SetFocus(n->edit);
        SendMessageA(n->edit, EM_SETSEL, 0, -1);
      }
      return 0;
    case WM_ENABLE:
      if (n->edit) EnableWindow(n->edit, static_cast<BOOL>(wp));
      if (!wp && n->tracking) EndTracking(w, *n);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_COMMAND:
      if (n->edit && reinterpret_cast<HWND>(lp) == n->edit) {
        if (HIWORD(wp) == EN_CHANGE && !n->settingText)
          TakeTypedText(w, *n, false);
        else if (HIWORD(wp) == EN_KILLFOCUS)
          TakeTypedText(w, *n, true);
      }
      return 0;
    case WM_KEYDOWN:
      if (!IsWindowEnabled(w)) return 0;
      switch (wp) {
        case VK_UP: Step(w, *n, 1); break;
        case VK_DOWN: Step(w, *n, -1); break;
        // A page is ten steps here, whatever the range; the slider uses a tenth of its range.
        case VK_PRIOR: Step(w, *n, 10); break;
        case VK_NEXT: Step(w, *n, -10); break;
      }
      return 0;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(w)) return 0;
      POINT pt = MousePoint(lp);
      if (n->edit && GetFocus() != n->edit) {
        SetFocus(n->edit);
        // Moving the focus runs handlers of other windows, which may destroy this one, and n along
        // with it.
        if (!IsWindow(w)) return 0;
      }
      Part part = SpinHit(w, pt);
      if (part == PART_NONE) return 0;
      n->part = part;
      n->tracking = n->overPart = true;
      n->dragging = false;
      n->press = pt;
      // Taken before the first step below, so a drag replaces that step instead of adding to it.
      n->pressValue = n->value;
      SetCapture(w);
      InvalidateRect(w, nullptr, FALSE);
      // The press state and capture are set before this step, as its notification may end the
      // control; the timer starts only if it survives.
      if (!Step(w, *n, part == PART_UP ? 1 : -1)) return 0;
      SetTimer(w, kRepeatTimer, kRepeatDelay, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (n->tracking) {
        POINT pt = MousePoint(lp);
        // Only vertical movement counts, so sliding sideways off the arrow pauses the repeat but
        // starts no drag.
        if (!n->dragging && std::abs(pt.y - n->press.y) >= kDragThreshold) {
          n->dragging = true;
          KillTimer(w, kRepeatTimer);
          InvalidateRect(w, nullptr, FALSE);
        }
        if (n->dragging) {
          // Worked out from the press, not from the last move, so going back restores the value.
          // From 50 with step 1, ten pixels up gives 60.
          SetValue(w, *n, n->pressValue + (n->press.y - pt.y) * n->step, true);
        } else {
          RECT a = ArrowRect(w, n->part);
          SetLook(w, n->overPart, PtInRect(&a, pt) != FALSE);
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so no button release will come and the press ends here.
      if (n->tracking && reinterpret_cast<HWND>(lp) != w) {
        n->tracking = n->dragging = false;
        KillTimer(w, kRepeatTimer);
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    case WM_TIMER:
      // With the pointer off the arrow nothing fires but the timer runs on, so the repeat resumes
      // when the pointer returns.
      if (wp == kRepeatTimer)
        RepeatTick(w, n->tracking && !n->dragging && n->overPart, n->tracking,
                   [&] { return Step(w, *n, n->part == PART_UP ? 1 : -1); });
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

LRESULT CALLBACK SliderbarProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Numeric *n;
  LRESULT result;
  if (ControlMessage(w, msg, wp, lp, PaintSlider, n, result)) return result;
  if (NumericMessage(w, *n, msg, wp, lp, result)) return result;
  switch (msg) {
    case SBM_SETCOLOR:
      n->ramp = true;
      // wParam holds the colour of the maximum end, lParam that of the minimum end; the first such
      // message also turns the ramp on.
      n->farColour = static_cast<COLORREF>(wp) & 0xFFFFFF;
      n->nearColour = static_cast<COLORREF>(lp) & 0xFFFFFF;
      InvalidateRect(w, nullptr, FALSE);
      return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(w, nullptr, FALSE); return 0;
    case WM_ENABLE:
      if (!wp && n->tracking) EndTracking(w, *n);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (!IsWindowEnabled(w)) return 0;
      switch (wp) {
        case VK_LEFT:
        case VK_DOWN: Step(w, *n, -1); break;
        case VK_RIGHT:
        case VK_UP: Step(w, *n, 1); break;
        // Page Up raises the value and Page Down lowers it, on horizontal sliders too.
        case VK_PRIOR: SetValue(w, *n, n->value + PageSize(*n), true); break;
        case VK_NEXT: SetValue(w, *n, n->value - PageSize(*n), true); break;
        case VK_HOME: SetValue(w, *n, n->min, true); break;
        case VK_END: SetValue(w, *n, n->max, true); break;
      }
      return 0;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(w)) return 0;
      if (GetFocus() != w) {
        SetFocus(w);
        if (!IsWindow(w)) return 0;
      }
      POINT pt = MousePoint(lp);
      Track t = TrackOf(w);
      RECT th = ThumbRect(*n, t);
      int along = t.vertical ? pt.y : pt.x;
      // A press on the thumb drags it from where it was taken; elsewhere the thumb jumps there.
      bool onThumb = PtInRect(&th, pt) != FALSE;
      // Taken at 36 with the thumb at 33, the offset is 3; a move to 46 then puts the thumb at 43,
      // with no jump at the start.
      n->dragOffset = onThumb ? along - PositionOf(*n, t) : 0;
      n->tracking = true;
      n->part = PART_THUMB;
      SetCapture(w);
      // Comes after the press state and capture are set, because the notification may destroy the
      // control.
      if (!onThumb) SetValue(w, *n, ValueAt(*n, t, along), true);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (n->tracking) {
        POINT pt = MousePoint(lp);
        Track t = TrackOf(w);
        int along = (t.vertical ? pt.y : pt.x) - n->dragOffset;
        // Moves that land on the same step change nothing, so the parent hears only of new values.
        SetValue(w, *n, ValueAt(*n, t, along), true);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // EndTracking has already cleared tracking when it lets the capture go, so this acts only
      // when the capture is taken away.
      if (n->tracking && reinterpret_cast<HWND>(lp) != w) {
        n->tracking = false;
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace zaraz
