// The status bar window: made from its template, laid out along the frame's
// bottom edge, its panes composed in an off-screen bitmap and copied to the
// window pane by pane, the message pane, the progress meter and the lamps.
// Task threads call in too: everything draws under the bar's own lock,
// taken after the image-memory lock and never before it, and nothing here
// sends a message to another thread.
#include "core/status/status.h"
#include "core/app/app.h"
#include "core/windows/imagewin.h"
#include "core/settings/settings.h"
#include "core/memory/vimem.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Keeps the bar's state in one StatusBarRecord hung on the bar window and each image's message and
// meter in its StatusBlock. A call updates that state, paints the panes it touches through a
// Canvas, and ToScreen copies the result to the window, so WM_PAINT needs no more than a copy.
// DrawStatusPane works a pane out afresh from the options, the image and the stored text, so a
// refresh can run at any moment. Creation has a fixed order: measure the free-memory text, widen
// the panes, lay them out, then publish the record under the lock for other threads to find.
void DrawStatusPane(HDC dc, StatusBarRecord *bar, int pane, ImageRecord *image, int state);
void DrawUndoLamp(HDC dc, StatusBarRecord *bar, int pane, ImageRecord *image, int state);
void DrawDiskLamp(HDC dc, StatusBarRecord *bar, int pane, ImageRecord *image, int state);

namespace {

// ShowPaneText, WithMeter and StatusDiskLamp fetch the record only after taking this lock, because
// WM_DESTROY frees the record while holding it.
CritSec s_lock;        // the bar's record and bitmap, and every image's meter
char s_freeText[16];   // pane 8, measured before the lock is taken
// -1 stands for no state yet, so the first call with 0, 1 or 2 draws. RebuildBitmap paints -1 as
// 0, and destroying the bar sets it back to -1.
int s_diskState = -1;  // what the disk lamp shows, so that a repeat draws nothing

enum { kBarHeight = 22, kTimer = 1, kTimerMs = 5000, kWideAt = 640, kMessagePane = 1, kMeterPane = 0 };
enum { kFrameBarLong = 8 };  // the frame keeps the bar in its window long 8

constexpr StatusPane Pane(int32_t flags, int left, int right, StatusPaintProc paint) {
  return StatusPane{flags, 0, RECT{left, 2, right, 18}, nullptr, nullptr, paint, nullptr};
}

// The index of an entry is the pane number used by the switches in WidestText and DrawStatusPane
// and by the literals 8 and 10 further down, so entries cannot be reordered on their own. The
// rectangles also stay in use after creation, since LayoutPanes reads its spacing from them.
const StatusBarRecord kTemplate = {
    kBarHeight,
    0,
    nullptr,
    nullptr,
    {},
    STATUS_PANES,
    {Pane(3, 8, 70, DrawStatusPane), Pane(5, 72, 268, DrawStatusPane), Pane(8, 272, 312, DrawStatusPane),
     Pane(8, 314, 344, DrawStatusPane), Pane(8, 346, 386, DrawStatusPane), Pane(8, 388, 458, DrawStatusPane),
     Pane(8, 460, 530, DrawStatusPane), Pane(8, 532, 576, DrawStatusPane), Pane(8, 578, 616, DrawStatusPane),
     Pane(8, 618, 624, DrawUndoLamp), Pane(8, 626, 632, DrawDiskLamp)}};

// Null until CreateStatusBar stores the pointer in window long 0, and null again once WM_DESTROY
// has cleared it. Messages that arrive while the window is being made therefore find no record.
StatusBarRecord *Record(HWND bar) {
  return bar && IsWindow(bar) ? (StatusBarRecord *)GetWindowLongPtrA(bar, 0) : nullptr;
}

// A COLORREF keeps red in its low byte, so the channels are swapped: 0xC00000 becomes RGB(192, 0,
// 0), which is 0x0000C0 as a number.
COLORREF Colour(uint32_t rrggbb) { return RGB((rrggbb >> 16) & 255, (rrggbb >> 8) & 255, rrggbb & 255); }
const COLORREF kLightGrey = RGB(192, 192, 192), kDarkGrey = RGB(128, 128, 128);
// Indexed by lamp state for both lamps: 0 green, 1 red, 2 yellow.
const uint32_t kLampColours[3] = {0x00C000, 0xC00000, 0xC0C000};

// An opaque ExtTextOut with no characters fills the rectangle with the background colour and needs
// no brush. Empty rectangles are dropped, which DrawMeter relies on when the meter is full or at
// zero.
void Fill(HDC dc, RECT r, COLORREF c) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  SetBkColor(dc, c);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The frame lines lie on the rectangle's left column, top row, right column and bottom row. A fill
// leaves out its right and bottom edges, so only left and top need the extra pixel to spare the
// frame.
RECT Inner(const StatusPane &p) { return RECT{p.rect.left + 1, p.rect.top + 1, p.rect.right, p.rect.bottom}; }

// The off-screen bitmap selected into a memory context with the bar's font;
// dc is null when the bar has no bitmap (or no context could be made).
struct Canvas {
  // The order of the members matters: the context must exist before anything is selected into it,
  // and destruction in reverse order ends the selections before the context goes.
  MemoryDC mem;
  SelectGuard bitmap, font;
  HDC dc;
  explicit Canvas(StatusBarRecord *r)
      : mem(r && r->bitmap ? MemoryDC(nullptr) : MemoryDC()),
        bitmap(mem, r ? r->bitmap : nullptr),
        font(mem, r ? r->font : nullptr),
        dc(mem) {
    if (dc) SetBkMode(dc, TRANSPARENT);
  }
};

// Copies a part of the off-screen bitmap to the bar's window.
void ToScreen(HWND bar, StatusBarRecord *r, const RECT &part) {
  Canvas c(r);
  if (!c.dc) return;
  WindowDC w(bar);
  if (!w) return;
  BitBlt(w, part.left, part.top, part.right - part.left, part.bottom - part.top, c.dc, part.left, part.top, SRCCOPY);
  w.reset();
  // GDI batches drawing calls per thread. A task thread may compute for a long time before its
  // next GDI call, so without the flush its pane could reach the screen late.
  GdiFlush();
}

void DrawOnePane(HWND bar, StatusBarRecord *r, int pane, ImageRecord *image, int state) {
  if (pane < 0 || pane >= r->paneCount || !r->panes[pane].paint) return;
  {
    // The canvas has its own scope because a bitmap can be selected into only one memory context
    // at a time, and ToScreen selects the same bitmap again.
    Canvas c(r);
    if (!c.dc) return;
    r->panes[pane].paint(c.dc, r, pane, image, state);
  }
  ToScreen(bar, r, r->panes[pane].rect);
}

// The image record of one of our image windows (child, pane or phantom), or
// null for anything else: handles arrive from other processes too.
ImageRecord *ImageOf(HWND w) {
  // Both tests must pass. Another process may register a class of the same name, and windows of
  // this process with other classes are not image windows. The comparisons return non-zero on a
  // difference, so the condition rejects a class that matches none of the four names.
  if (!w || !IsWindow(w)) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId()) return nullptr;
  char cls[32];
  if (!GetClassNameA(w, cls, sizeof cls)) return nullptr;
  if (lstrcmpiA(cls, CHILDCLASS) && lstrcmpiA(cls, CHILDIMAGECLASS) && lstrcmpiA(cls, "PHANTOMCLASS") &&
      lstrcmpiA(cls, "PHANTOMIMAGECLASS"))
    return nullptr;
  return WindowRecord(w);
}

bool IsActive(const ImageRecord *image) { return image && (image->WindowState & WST_ACTIVEIMAGE); }

// Callers run this before they take s_lock, which keeps the image-memory lock ahead of the bar's
// lock in case the budget query needs it.
void UpdateFreeText() { FormatFreeMemory(GetVIMemoryBudget(), s_freeText, sizeof s_freeText); }

// Composes the whole off-screen bitmap: frames, then every pane for the active image.
void RebuildBitmap(HWND bar, StatusBarRecord *r) {
  // The pointer is cleared at once, so when the new bitmap cannot be made the record holds null
  // instead of a deleted handle, and later drawing stops at the test of Canvas::dc.
  if (r->bitmap) DeleteObject(r->bitmap);
  r->bitmap = nullptr;
  {
    WindowDC screen(nullptr);
    if (!screen) return;
    r->bitmap = CreateCompatibleBitmap(screen, r->bitmapWidth, r->height);
  }
  Canvas c(r);
  if (!c.dc) return;
  RECT all = {0, 0, r->bitmapWidth, r->height};
  FillRect(c.dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  {
    GdiObject<HPEN> shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    SelectGuard pen(c.dc, GetStockObject(WHITE_PEN));
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, r->bitmapWidth, 0);
    for (int i = 0; i < r->paneCount; i++) {
      const StatusPane &p = r->panes[i];
      // The frame is drawn in two strokes: shadow up the left side and along the top, then white
      // down the right side and back along the bottom. LineTo leaves out its end point, so the
      // last line runs to left - 1 to cover the corner.
      if (!p.flags || (p.flags & SP_BITMAP)) continue;
      SelectObject(c.dc, shadow.get());
      MoveToEx(c.dc, p.rect.left, p.rect.bottom, nullptr);
      LineTo(c.dc, p.rect.left, p.rect.top);
      LineTo(c.dc, p.rect.right, p.rect.top);
      SelectObject(c.dc, GetStockObject(WHITE_PEN));
      LineTo(c.dc, p.rect.right, p.rect.bottom);
      LineTo(c.dc, p.rect.left - 1, p.rect.bottom);
    }
  }
  ImageRecord *image = WindowRecord(GetActiveImageWindow());  // the user-interface thread's call
  // Pane 10 takes its colour from state, as nothing in the image record tells its painter what the
  // disk is doing. The other panes get 0, which makes the undo lamp work out its own colour.
  for (int i = 0; i < r->paneCount; i++)
    if (r->panes[i].paint) r->panes[i].paint(c.dc, r, i, image, i == 10 ? std::max(s_diskState, 0) : 0);
  (void)bar;
}

// The panes keep their widths and their distance from the frame's right
// edge (as at 640 pixels on a narrower frame); the message pane takes the
// rest. Under the bar's lock; the caller moves the window after releasing it.
bool LayoutPanes(HWND bar, StatusBarRecord *r, int width, int height) {
  // A frame with less height than the bar, such as a minimised one with a client height of 0,
  // keeps the old layout, and false tells the caller not to move the window.
  if (height < r->height) return false;
  const StatusPane *t = kTemplate.panes;
  // The spacing comes from the constant template and not from the live panes, which may have been
  // widened or moved. With its numbers the margin is 640 - 632 = 8, the gap 314 - 312 = 2 and the
  // message gap 272 - 268 = 4.
  const int margin = kWideAt - t[STATUS_PANES - 1].rect.right, gap = t[3].rect.left - t[2].rect.right,
            messageGap = t[2].rect.left - t[kMessagePane].rect.right;
  // Panes are placed from right to left. At width 800 the last pane ends at 792 and, being 6 wide,
  // starts at 786, so the one before it ends at 784. At width 500 the layout is that of 640 and
  // the frame cuts off its right part.
  int x = std::max(width, (int)kWideAt) - margin;
  bool moved = false;
  for (int i = r->paneCount - 1; i > kMessagePane; i--) {
    RECT &p = r->panes[i].rect;
    const int w = p.right - p.left;
    moved |= p.right != x;
    p.right = x, p.left = x - w;
    x = p.left - gap;
  }
  RECT &message = r->panes[kMessagePane].rect;
  // The limit at the pane's own left edge keeps the message pane from getting a negative width
  // when widened panes use up the room.
  const int right = std::max(r->panes[kMessagePane + 1].rect.left - messageGap, message.left);
  moved |= message.right != right;
  message.right = right;
  // The bitmap grows but never shrinks. Growth counts as a move even when no pane shifted, because
  // the new columns have to be composed.
  if (r->bitmapWidth < width + 2) r->bitmapWidth = width + 2, moved = true;
  if (moved) RebuildBitmap(bar, r);
  return true;
}

// ---- What the panes show: every text a pane can show is listed here, so
// that the panes are sized to hold the widest of them.

struct Name {
  int id;
  const char *name;
};
// Indexed by the command minus CMD_CalculateNormal, so the order must follow the command numbers.
const char *const kCalcModes[] = {"Norm", "Add", "Dark", "Diffr", "Doub", "Light", "Mult", "SubS", "SubT"};
// Use comes before Build, and within each the inside text before the outside one; the last entry
// is shown when there is no mask in either mode.
const char *const kMaskTexts[] = {"Use+", "Use-", "Build+", "Build-", "Mask"};
// Indexed by the command minus CMD_EfxGlow. The null entry keeps later names in step, and
// DrawStatusPane takes it as a sign to show the current filter instead.
const char *const kEffects[] = {"Glow",        "Emboss", "Shadow",    nullptr,      "Image Ctrl",
                                "Remap",       "Hi-Con", "Posterize", "Monochrome", "Pixellate",
                                "Pointillize", "Mosaic", "Displace",  "Motion Blur"};
const char *const kFilters[] = {"Blur", "Sharpen", "Unsharp", "Explode", "Smear", "Edges", "Oil", "Relief", "Custom"};
const char *const kFills[] = {"Color", "Ramps", "Bitmap", "Empty"};
const Name kTools[] = {{CMD_ToolsMover, "Mover"}, {CMD_ToolsEyedropper, "Eyedr"}, {CMD_ToolsZoom, "Zoom"},
                       {CMD_ToolsOval, "Oval"},   {CMD_ToolsRect, "Rect"},        {CMD_ToolsText, "Text"},
                       {CMD_ToolsMagic, "Magic"}, {CMD_ToolsPick, "Pick"},        {CMD_ToolsNodes, "Nodes"},
                       {CMD_ToolsDraw, "Draw"},   {SUBMODE_PASTEFRAME, "Frame"},  {SUBMODE_WARP, "Warp"}};
const Name kBrushes[] = {{CMD_BrushPaint, "Paint"}, {CMD_BrushClone, "Clone"}, {CMD_BrushGet, "Get"},
                         {CMD_BrushPull, "Pull"},   {CMD_BrushDodge, "Dodge"}, {CMD_BrushSmudge, "Smudg"}};
const Name kFillModes[] = {{CMD_FillsSeed, "Seed"}, {CMD_FillsBorder, "Border"}, {CMD_FillsSmart, "Smart"}};
const char *const kQueueWords[] = {"Rec", "Test", "Off", "Play", "Susp"};
const char *const kRGBLetters[] = {"R", "G", "B", "A"}, *const kHLSLetters[] = {"H", "L", "S", "A"},
                  *const kCMYKLetters[] = {"C", "M", "Y", "K", "A"};
// The widest free image memory shown: five figures of megabytes (Arial's
// figures are all one width).
const char kWidestFree[] = "88888.8M";

template <size_t N>
const char *Find(const Name (&list)[N], int id) {
  for (const Name &n : list)
    if (n.id == id) return n.name;
  return nullptr;
}

int TextWidth(HDC dc, const char *text) {
  SIZE s = {};
  GetTextExtentPoint32A(dc, text, (int)strlen(text), &s);
  return s.cx;
}

// The widest text pane i can show, in the font selected into dc (texts that
// name themselves, such as a filter's own name, aside).
int WidestText(HDC dc, int pane) {
  int widest = 0;
  char t[64];
  // Two measures are used: take keeps the longest single text, while letters adds up the widths of
  // a whole list, because the channel letters are drawn side by side.
  auto take = [&](const char *text) { widest = std::max(widest, TextWidth(dc, text)); };
  auto letters = [&](const char *const *list, int n) {
    int w = 0;
    for (int i = 0; i < n; i++) w += TextWidth(dc, list[i]);
    widest = std::max(widest, w);
  };
  switch (pane) {
    case 2: letters(kRGBLetters, 4), letters(kHLSLetters, 4), letters(kCMYKLetters, 5); break;
    case 3:
      for (const char *m : kCalcModes) take(m);
      break;
    case 4:
      for (const char *m : kMaskTexts) take(m);
      break;
    case 5:
      for (const char *e : kEffects)
        if (e) take(e);
      for (const char *f : kFilters) FormatText(t, sizeof t, "%s Filter", f), take(t);
      for (const char *f : kFills) FormatText(t, sizeof t, "%s, None", f), take(t);
      break;
    case 6:
      for (const Name &n : kTools) FormatText(t, sizeof t, "Tool-%s", n.name), take(t);
      for (const Name &n : kBrushes) FormatText(t, sizeof t, "Brush-%s", n.name), take(t);
      for (const Name &n : kFillModes) FormatText(t, sizeof t, "Fill-%s", n.name), take(t);
      break;
    case 7:
      for (const char *q : kQueueWords) FormatText(t, sizeof t, "Q-%s", q), take(t);
      break;
    case 8: take(kWidestFree), take(s_freeText); break;
  }
  return widest;
}

// Text starts 3 pixels into a pane (frame and margin) and keeps a pixel
// from its right edge.
enum { kTextInset = 3, kTextAir = 1 };

// Widens the text panes to their widest texts in the bar's font.
void SizePanes(StatusBarRecord *r) {
  MemoryDC dc(nullptr);
  if (!dc || !r->font) return;
  SelectGuard font(dc, r->font);
  // Widening moves only the right edge, so a pane may overlap its neighbour until LayoutPanes
  // runs. Pane 3 spans 314 to 344; a text 40 pixels wide needs 3 + 40 + 1 = 44, which puts its
  // right edge at 358, beyond the 346 where pane 4 starts.
  for (int i = 2; i < r->paneCount && i <= 8; i++) {
    StatusPane &p = r->panes[i];
    const int need = kTextInset + WidestText(dc, i) + kTextAir;
    if (p.rect.right - p.rect.left < need) p.rect.right = p.rect.left + need;
  }
}

void DrawMeter(HDC dc, const StatusPane &p, int position, int inner) {
  const int left = p.rect.left + 1, top = p.rect.top + 1, bottom = p.rect.bottom;
  // The dark part is what remains of the run: a counted run starts with position equal to inner
  // and goes down to 0.
  position = std::clamp(position, 0, inner);
  Fill(dc, RECT{left, top, left + position, bottom}, kDarkGrey);
  Fill(dc, RECT{left + position, top, left + inner, bottom}, kLightGrey);
}

// SizePanes and LayoutPanes leave pane 0 alone, so a bar made from kTemplate has a meter of 70 - 8
// - 2 = 60 pixels. WithMeter uses the same width while there is no bar.
int MeterWidth(const StatusBarRecord *r) {
  const RECT &p = r->panes[kMeterPane].rect;
  return p.right - p.left - 2;
}

// The left offset of 3 must agree with kTextInset, or SizePanes reserves the wrong width.
// DT_NOPREFIX shows an ampersand in a message or file name as it is, and DrawText clips a long
// text at the pane's right edge.
void DrawText1(HDC dc, const RECT &pane, const char *text, COLORREF colour) {
  RECT t = {pane.left + 1 + 2, pane.top + 1, pane.right, pane.bottom};
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

}  // namespace

// ---- Panes

void FormatFreeMemory(int64_t bytes, char *text, size_t size) {
  if (bytes < 0) bytes = 0;
  // The tenth is of a megabyte: 100,000 bytes over 12 MB is 12.0M, not 12.1M.
  const int64_t whole = bytes >> 20, tenth = ((bytes & 0xFFFFF) * 10) >> 20;
  // Both parts are cut off, not rounded, and the tenth cannot reach 10. 13,107,200 bytes give 12
  // whole megabytes and a remainder of 524,288, whose tenfold shifted down by 20 is 5, hence
  // 12.5M.
  FormatText(text, size, "%lld.%dM", (long long)whole, (int)tenth);
}

void DrawStatusPane(HDC dc, StatusBarRecord *bar, int pane, ImageRecord *image, int) {
  const StatusPane &p = bar->panes[pane];
  Fill(dc, Inner(p), GetSysColor(COLOR_BTNFACE));
  // An image that is not the active one leaves the panes that test this flag blank. No image at
  // all is a different case: those panes then fall back to the options or to a grey default.
  const bool other = image && !IsActive(image);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), grey = RGB(128, 128, 128);
  OptionBlock *o = Options();
  switch (pane) {
    case 0:
      // The same conditions as in StatusProgress: a run still inside its first 250 ms has a
      // non-zero startTick and must not show up through a refresh either.
      if (IsActive(image) && image->Status && image->Status->position && !image->Status->startTick)
        DrawMeter(dc, p, image->Status->position, MeterWidth(bar));
      break;
    case 1: {
      // The bar's own last message wins; the image's message is used only while the bar has none,
      // as after the bar has just been made.
      const char *m = bar->message[0] ? bar->message : (image && !other && image->Status) ? image->Status->message : "";
      DrawText1(dc, p.rect, m, text);
      break;
    }
    case 2: {
      if (other) break;
      const int model = image ? image->ColorModel : o ? o->words[OB_COLORMODEL] : COLORMODEL_RGB;
      static const uint32_t kRGBColours[] = {0xC00000, 0x00C000, 0x0000E8, 0x1E1E1E},
                            kCMYKColours[] = {0x00C0E8, 0xC000E8, 0xC0C000, 0x000000, 0x1E1E1E};
      const bool cmyk = model == COLORMODEL_CMYK;
      const char *const *letters = cmyk ? kCMYKLetters : model == 31002 ? kHLSLetters : kRGBLetters;
      const uint32_t *colours = cmyk ? kCMYKColours : kRGBColours;
      RECT t = p.rect;
      // Each letter moves the start by its own width, as the font is proportional. WidestText adds
      // up the same widths, so the pane holds the full row.
      for (int i = 0; i < (cmyk ? 5 : 4); i++) {
        DrawText1(dc, t, letters[i], Colour(colours[i]));
        SIZE s = {};
        GetTextExtentPoint32A(dc, letters[i], 1, &s);
        t.left += s.cx;
      }
      break;
    }
    case 3: {
      if (other) break;
      const int m = o ? o->words[OB_CALCMODE] : 0;
      DrawText1(dc, p.rect,
                m >= CMD_CalculateNormal && m <= CMD_CalculateSubtractTarget ? kCalcModes[m - CMD_CalculateNormal]
                                                                             : kCalcModes[0],
                image ? text : grey);
      break;
    }
    case 4:
      if (other) break;
      if (image && (image->MaskMode == MASK_USE || image->MaskMode == MASK_BUILD)) {
        // Build mode with a place other than MASK_INSIDE gives 2 + 1 = 3, the text Build-.
        const int i = (image->MaskMode == MASK_USE ? 0 : 2) + (image->MaskPlace == MASK_INSIDE ? 0 : 1);
        DrawText1(dc, p.rect, kMaskTexts[i], RGB(0xC0, 0, 0xC0));
      } else {
        DrawText1(dc, p.rect, kMaskTexts[4], grey);
      }
      break;
    case 5: {
      if (other || !o) break;
      char t[256];
      if (InDrawMode(image)) {
        const int kind = o->words[OB_OBJFILLKIND];
        FormatText(t, sizeof t, "%s, %s",
                   kFills[kind == CMD_ApplyColor    ? 0
                          : kind == CMD_ApplyRamps  ? 1
                          : kind == CMD_ApplyBitmap ? 2
                                                    : 3],
                   "None");
      } else if (o->words[OB_APPLYMODE] == CMD_ApplyRamps) {
        CopyText(t, sizeof t, "Ramps");
      } else if (o->words[OB_APPLYMODE] != CMD_ApplyEfx) {
        CopyText(t, sizeof t, "Color");
      } else {
        const int e = o->words[OB_EFFECT];
        const FilterParams *f = o->currentFilter;
        const int fc = f ? f->words[FP_COMMAND] : 0;
        // The choice runs from specific to general: a named effect, then a filter in the known
        // range, then the text in the filter's own block. An effect number whose table entry is
        // null goes on to the filters.
        if (e >= CMD_EfxGlow && e <= CMD_EfxMotion && kEffects[e - CMD_EfxGlow]) {
          CopyText(t, sizeof t, kEffects[e - CMD_EfxGlow]);
        } else if (fc >= FILTER_FIRST && fc <= FILTER_LAST) {
          FormatText(t, sizeof t, "%s Filter", kFilters[fc - FILTER_FIRST]);
        } else {
          // Any other filter names itself in its block's text (bounded: it need not end).
          char name[sizeof(FilterParams) + 1] = {};
          if (f) memcpy(name, f, sizeof(FilterParams));
          FormatText(t, sizeof t, "%s Filter", name);
        }
      }
      DrawText1(dc, p.rect, t, text);
      break;
    }
    case 6: {
      if (other || !o) break;
      const int sub = o->words[OB_SUBMODE], tool = o->words[OB_TOOL];
      char t[32] = "";
      // These two submodes outrank the selected tool. Both are listed in kTools, so Find cannot
      // return null here, unlike the lookups below that carry a default.
      if (sub == SUBMODE_PASTEFRAME || sub == SUBMODE_WARP) {
        FormatText(t, sizeof t, "Tool-%s", Find(kTools, sub));
      } else if (tool == CMD_ToolsBrush) {
        // While an effect is being applied the pane names the Paint brush whatever stroke command
        // is set.
        const int b = o->words[OB_APPLYMODE] == CMD_ApplyEfx ? CMD_BrushPaint : g_brushStroke.command;
        const char *n = Find(kBrushes, b);
        FormatText(t, sizeof t, "Brush-%s", n ? n : "Paint");
      } else if (tool == CMD_ToolsFills) {
        const char *n = Find(kFillModes, CurrentFillKind());
        FormatText(t, sizeof t, "Fill-%s", n ? n : "Seed");
      } else if (const char *n = Find(kTools, tool)) {
        FormatText(t, sizeof t, "Tool-%s", n);
      }
      DrawText1(dc, p.rect, t, text);
      break;
    }
    case 7: {
      // The image's own playback context goes before the one from TC(). The tests below run in
      // order of precedence, so a context that is recording shows Rec even if its test flag is set
      // too.
      const QueueContext *q = image && image->QueuePlayback ? image->QueuePlayback : TC().queue;
      const char *word;
      COLORREF c;
      if (q && (q->flags & QF_RECORDING))
        word = kQueueWords[0], c = RGB(0xC0, 0, 0);
      else if (q && (q->flags & QF_TESTMODE))
        word = kQueueWords[1], c = RGB(0, 0, 0xE8);
      else if (!IsQueueRunning())
        word = kQueueWords[2], c = grey;
      else if (!IsQueueSuspended())
        word = kQueueWords[3], c = RGB(0, 0xC0, 0);
      else
        word = kQueueWords[4], c = RGB(0xC0, 0xC0, 0);
      char t[16];
      FormatText(t, sizeof t, "Q-%s", word);
      DrawText1(dc, p.rect, t, c);
      break;
    }
    case 8: DrawText1(dc, p.rect, s_freeText, text); break;
    default: break;
  }
}

void DrawUndoLamp(HDC dc, StatusBarRecord *bar, int pane, ImageRecord *image, int state) {
  // A non-zero state forces that lamp. Otherwise red means undo is disabled or the image has no
  // undo data, yellow that the image has it switched off, and green that it is available. A value
  // outside 0 to 2 leaves the old colour.
  int lamp;
  if (state)
    lamp = state;
  else if (image)
    lamp = (g_UndoEnabled && image->Undo) ? ((image->ImageState & IS_UNDOOFF) ? 2 : 0) : 1;
  else
    lamp = g_UndoEnabled ? 0 : 1;
  if (lamp >= 0 && lamp <= 2) Fill(dc, Inner(bar->panes[pane]), Colour(kLampColours[lamp]));
}

void DrawDiskLamp(HDC dc, StatusBarRecord *bar, int pane, ImageRecord *, int state) {
  if (state >= 0 && state <= 2) Fill(dc, Inner(bar->panes[pane]), Colour(kLampColours[state]));
}

// ---- The bar window

HWND GetStatusBar() { return g_tools.statusBar; }

int CreateStatusBar(HWND frame, const StatusBarRecord *templ) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = StatusBarWndProc;
    // Room for the record pointer that Record reads from window long 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = g_instance ? g_instance : GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = STATUSBARCLASS;
    // A class left registered earlier is accepted. The static flag is set only on success, so a
    // failed registration is tried again at the next call.
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      ErrorBox(frame, nullptr, MB_OK | MB_ICONSTOP, "Call to RegisterClass() for class name '%s' failed.",
               STATUSBARCLASS);
      return -1;
    }
    registered = true;
  }
  StatusBarRecord *r = (StatusBarRecord *)MemAlloc(sizeof(StatusBarRecord));
  if (!r) return -1;
  *r = templ ? *templ : kTemplate;
  // The handles and the message are per bar and must not be taken over from the template, since
  // WM_DESTROY deletes the font and the bitmap.
  r->bitmap = nullptr, r->font = nullptr, r->message[0] = 0;
  RECT c = {};
  GetClientRect(frame, &c);
  HWND bar = CreateWindowA(STATUSBARCLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, c.right, r->height + 2, frame,
                           (HMENU)(INT_PTR)STATUSBAR_ID, g_instance ? g_instance : GetModuleHandleA(nullptr), nullptr);
  if (!bar) {
    // The record is not attached to any window yet, so WM_DESTROY cannot free it.
    MemFree(r);
    ErrorBox(frame, nullptr, MB_OK | MB_ICONSTOP, "%s", "Call to CreateWindow() failed.");
    return 0;
  }
  r->font = CreateFontA(14, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                        DEFAULT_PITCH, "ARIAL");
  {
    WindowDC screen(nullptr);
    // At least the screen's width, so that widening the frame up to that size needs no larger
    // bitmap.
    r->bitmapWidth = std::max<int>(screen ? GetDeviceCaps(screen, HORZRES) : 0, c.right + 2);
  }
  // The order counts: SizePanes measures this text, and LayoutPanes repairs the spacing that
  // SizePanes upsets. No lock is needed for the layout yet, as no other thread can reach the
  // record.
  UpdateFreeText();
  SizePanes(r);
  LayoutPanes(nullptr, r, c.right, r->height);
  {
    // From here on other threads can find the bar. The bitmap is built explicitly because
    // LayoutPanes builds one only when something moved, which need not happen in a frame 640
    // pixels wide.
    Locked<CritSec> lock(s_lock);
    SetWindowLongPtrA(bar, 0, (LONG_PTR)r);
    SetWindowLongPtrA(frame, kFrameBarLong, (LONG_PTR)bar);
    g_tools.statusBar = bar;
    RebuildBitmap(bar, r);
  }
  ResizeStatusBar(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  InvalidateRect(bar, nullptr, FALSE);
  SetTimer(bar, kTimer, kTimerMs, nullptr);
  return r->height + 2;
}

void ToggleStatusBar() {
  HWND bar = g_tools.statusBar;
  if (g_StatusWindowVisible) {
    if (!bar && g_frame)
      CreateStatusBar(g_frame, &kTemplate);
    else if (bar)
      ShowWindow(bar, SW_SHOW);
  } else if (bar) {
    DestroyWindow(bar);
  }
  // Read after the steps above, because WM_DESTROY clears the handle and a failed creation leaves
  // it null. The mark thus shows whether a bar exists, not just the setting.
  const UINT check = MF_BYCOMMAND | (g_StatusWindowVisible && g_tools.statusBar ? MF_CHECKED : MF_UNCHECKED);
  if (g_mainMenu) CheckMenuItem(g_mainMenu, CMD_WindowShowStatusbar, check);
  if (g_drawMenu) CheckMenuItem(g_drawMenu, CMD_WindowShowStatusbar, check);
}

int ResizeStatusBar(HWND window, UINT, WPARAM, LPARAM lParam) {
  HWND bar = g_tools.statusBar;
  const int width = LOWORD(lParam), height = HIWORD(lParam);
  int taken = 0;
  if (bar && IsWindowVisible(bar)) {
    StatusBarRecord *r = Record(bar);
    if (r) {
      UpdateFreeText();
      bool move;
      {
        Locked<CritSec> lock(s_lock);
        move = LayoutPanes(bar, r, width, height);
        taken = r->height;
      }
      if (move) {
        // One pixel of border is pushed outside the frame on the left, right and bottom. In a
        // client area of 800 by 600 a bar of height 22 goes to -1, 578 with size 802 by 23, so its
        // last row is just below the visible area.
        MoveWindow(bar, -1, height - taken, width + 2, taken + 1, FALSE);
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      }
    }
  }
  // The colour bar gets the height left above the status bar, so this has to follow the layout
  // above. It is laid out even when there is no status bar.
  if (window == g_frame) taken += LayoutColorBar(window, width, height - taken);
  return taken;
}

void StatusRefresh(ImageRecord *record) {
  HWND bar = g_tools.statusBar;
  StatusBarRecord *r = Record(bar);
  if (!r) return;
  // The bar shows the active image: a refresh for another image, or for none
  // (a task's first notice comes before its window), shows the active one's.
  if (!IsActive(record)) record = WindowRecord(GetActiveImageWindow());
  UpdateFreeText();
  Locked<CritSec> lock(s_lock);
  {
    Canvas c(r);
    if (!c.dc) return;
    // The disk lamp is left out: painted with state 0 it would turn green in the middle of a read
    // or write, while s_diskState still held the other state.
    for (int i = 0; i < r->paneCount; i++)
      if (r->panes[i].paint && i != 10) r->panes[i].paint(c.dc, r, i, record, 0);
  }
  ToScreen(bar, r, RECT{0, 0, r->bitmapWidth, r->height});
}

int HitTestStatusPane(POINT point, RECT *rect) {
  HWND bar = g_tools.statusBar;
  StatusBarRecord *r = bar && IsWindowVisible(bar) ? Record(bar) : nullptr;
  if (!r) return 0;
  POINT p = point;
  ScreenToClient(bar, &p);
  // Both edges count as inside, so the frame lines belong to their pane, and on an overlap the
  // pane further right wins. A hit on pane 3 returns 2024; 0 is free to mean none because the
  // identifiers start at 2021.
  for (int i = r->paneCount - 1; i >= 0; i--) {
    RECT pr = r->panes[i].rect;
    if (p.x >= pr.left && p.x <= pr.right && p.y >= pr.top && p.y <= pr.bottom) {
      if (rect) {
        MapWindowPoints(bar, nullptr, (POINT *)&pr, 2);
        *rect = pr;
      }
      return STATUSPANE_ID + i;
    }
  }
  return 0;
}

LRESULT CALLBACK StatusBarWndProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: {
      KillTimer(bar, kTimer);
      Locked<CritSec> lock(s_lock);
      StatusBarRecord *r = Record(bar);
      if (r) {
        if (r->font) DeleteObject(r->font);
        if (r->bitmap) DeleteObject(r->bitmap);
        for (int i = 0; i < r->paneCount; i++) {
          // Only text flagged as owned came from the allocator; other panes may point at
          // constants.
          if (r->panes[i].flags & SP_OWNEDTEXT) MemFree((void *)r->panes[i].text);
          if (r->panes[i].bitmap) DeleteObject(r->panes[i].bitmap);
        }
        MemFree(r);
      }
      // Later messages to this window now find no record instead of freed memory.
      SetWindowLongPtrA(bar, 0, 0);
      HWND parent = GetParent(bar);
      // The frame's slot is cleared only if it still names this bar, so a newer bar's handle is
      // kept.
      if (parent && (HWND)GetWindowLongPtrA(parent, kFrameBarLong) == bar) SetWindowLongPtrA(parent, kFrameBarLong, 0);
      if (g_tools.statusBar == bar) g_tools.statusBar = nullptr;
      s_diskState = -1;
      return 0;
    }
    case WM_SYSCOLORCHANGE: {
      StatusBarRecord *r = Record(bar);
      if (r) {
        UpdateFreeText();
        Locked<CritSec> lock(s_lock);
        // The composed bitmap holds the old system colours, so repainting the window from it would
        // not be enough.
        RebuildBitmap(bar, r);
      }
      InvalidateRect(bar, nullptr, FALSE);
      return 0;
    }
    // Reports the background as erased: WM_PAINT covers it from the bitmap, and erasing first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(bar, &ps);
      Locked<CritSec> lock(s_lock);
      StatusBarRecord *r = Record(bar);
      Canvas c(r);
      if (c.dc)
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, c.dc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
      // BeginPaint and EndPaint run even without a record or canvas. Otherwise the area would stay
      // invalid and WM_PAINT would keep coming.
      EndPaint(bar, &ps);
      return 0;
    }
    case WM_TIMER: {
      StatusBarRecord *r = Record(bar);
      if (wParam != kTimer || !r || r->paneCount < 9) return 0;
      UpdateFreeText();
      ImageRecord *image = WindowRecord(GetActiveImageWindow());
      Locked<CritSec> lock(s_lock);
      DrawOnePane(bar, r, 8, image, 0);
      return 0;
    }
    case WM_COPYDATA: {
      // Any process may send this: only our own image windows are moved.
      const COPYDATASTRUCT *cd = (const COPYDATASTRUCT *)lParam;
      // The block must hold at least three 32-bit values: window, done and total. They are copied
      // out below, so the sender's data needs no particular alignment. A window handle fits in 32
      // bits even between 64-bit processes.
      if (!cd || cd->dwData != STATUS_COPYDATA_PROGRESS || cd->cbData < 12 || !cd->lpData) return 0;
      int32_t v[3];
      memcpy(v, cd->lpData, sizeof v);
      HWND w = (HWND)(intptr_t)v[0];
      if (!ImageOf(w)) return 0;
      StatusProgressPercent(w, v[1], v[2]);
      return 1;
    }
    case WM_LBUTTONDOWN: {
      StatusBarRecord *r = Record(bar);
      if (!r) return 0;
      const int x = (int16_t)LOWORD(lParam), y = (int16_t)HIWORD(lParam);
      for (int i = r->paneCount - 1; i >= 0; i--) {
        const RECT &p = r->panes[i].rect;
        if (x >= p.left && x <= p.right && y >= p.top && y <= p.bottom) {
          // The click procedure runs without s_lock, so it has to take the lock itself before it
          // draws.
          if (r->panes[i].click) r->panes[i].click(bar, r, i, wParam, lParam);
          break;
        }
      }
      return 0;
    }
    case SBM_ESCAPEPRESSED: {
      HWND w = (HWND)lParam;
      return w && IsWindow(w) && EscapePressed(GetParent(w)) ? 1 : 0;
    }
  }
  return DefWindowProcA(bar, message, wParam, lParam);
}

// ---- Messages

namespace {
// Shows text in the message pane (the bar keeps it) or another text pane.
int ShowPaneText(HWND window, int pane, const char *text, bool message) {
  HWND bar = g_tools.statusBar;
  ImageRecord *image = message ? ImageOf(window) : nullptr;
  Locked<CritSec> lock(s_lock);
  // The image remembers its message even while no bar shows it (the task
  // manager lists it).
  if (image && image->Status) CopyText(image->Status->message, sizeof image->Status->message, text);
  StatusBarRecord *r = Record(bar);
  if (!r || !r->font || pane < 0 || pane >= r->paneCount) return 0;
  // Only the message pane's text is stored. Text put in another pane lasts until DrawStatusPane
  // next paints that pane.
  if (message) CopyText(r->message, sizeof r->message, text);
  {
    Canvas c(r);
    if (!c.dc) return 0;
    const StatusPane &p = r->panes[pane];
    Fill(c.dc, Inner(p), GetSysColor(COLOR_BTNFACE));
    DrawText1(c.dc, p.rect, message ? r->message : text, GetSysColor(COLOR_BTNTEXT));
  }
  ToScreen(bar, r, r->panes[pane].rect);
  return (int)strlen(text);
}
}  // namespace

int StatusPrintf(HWND window, const char *format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format ? format : "", ap);
  va_end(ap);
  // Cuts the text to the 127 characters that fit both message buffers. In a shorter text the byte
  // lies behind the terminator and changes nothing.
  text[127] = 0;  // what a pane and an image keep
  return ShowPaneText(window, kMessagePane, text, true);
}

int StatusPaneText(HWND, int pane, const char *format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format ? format : "", ap);
  va_end(ap);
  text[127] = 0;
  // The window is ignored: text for the message pane is kept by the bar but by no image.
  return ShowPaneText(nullptr, pane, text, pane == kMessagePane);
}

int GetImageStatusText(HWND window, char *buffer, int size) {
  ImageRecord *image = ImageOf(window);
  if (buffer && size >= 1) buffer[0] = 0;
  Locked<CritSec> lock(s_lock);
  if (!image || !image->Status) return 0;
  const int n = (int)strnlen(image->Status->message, sizeof image->Status->message);
  // A message that does not fit leaves the buffer empty, yet its length is returned, so a caller
  // can retry with length + 1 bytes. Ten characters with size 10 are not copied, as the terminator
  // needs an eleventh.
  if (buffer && n < size) memcpy(buffer, image->Status->message, (size_t)n + 1);
  return n;
}

// ---- Progress and lamps

// Runs f(image, bar, record, block, inner width) for the meter of window's
// image under the status lock; nothing when the image has no status block.
// The record is null while the bar is not there.
template <class F>
static void WithMeter(HWND window, F f) {
  ImageRecord *image = ImageOf(window);
  if (!image || !image->Status) return;
  HWND bar = g_tools.statusBar;
  Locked<CritSec> lock(s_lock);
  StatusBarRecord *r = Record(bar);
  StatusBlock *b = image->Status;
  // The run is counted even while no bar exists, so a bar made halfway through shows the right
  // position.
  const int inner = r ? MeterWidth(r) : MeterWidth(&kTemplate);
  f(image, bar, r, b, inner);
}

// Draws the meter at position and puts it on the screen.
static void ShowMeter(HWND bar, StatusBarRecord *r, int position, int inner) {
  {
    Canvas c(r);
    if (c.dc) DrawMeter(c.dc, r->panes[kMeterPane], position, inner);
  }
  ToScreen(bar, r, r->panes[kMeterPane].rect);
}

void StatusProgress(HWND window, int n) {
  WithMeter(window, [n](ImageRecord *image, HWND bar, StatusBarRecord *r, StatusBlock *b, int inner) {
    if (n > 0) {
      // On 60 pixels, 600 units give mode 1 with counter 10, so each pixel takes 11 units. 25
      // units give mode 0 with counter 2, so each unit takes 2 pixels. The division leaves some
      // pixels over, 10 in the second case, which the closing call with 0 clears.
      if (n >= inner)
        b->mode = 1, b->counter = n / inner;
      else
        b->mode = 0, b->counter = inner / n;
      b->reload = b->counter;
      b->position = inner;
      b->done = 0;
      b->total = n;
      b->startTick = (int32_t)(GetTickCount() | 1);  // 0 means the meter shows
      return;
    }
    if (n < 0) {
      b->done += -n;
      // At 0 either no run was started or the meter is used up; done still counts on above.
      if (!b->position) return;
      // Short operations never show the meter: it appears once 250 ms have passed.
      if (b->startTick && GetTickCount() - (DWORD)b->startTick >= 250) b->startTick = 0;
      // A step of several units moves the meter as far as that many steps of one.
      int units = -n;
      if (b->mode == 1) {
        // Each pixel takes reload + 1 units; counter is what the current one still needs less one.
        if (units <= b->counter) {
          b->counter -= units;
          return;
        }
        // With reload 10 and counter 2, a step of 8 spends 3 units to finish the current pixel.
        // The other 5 make no further pixel, so pixels is 1 and counter becomes 10 - 5 = 5,
        // meaning 6 more units are needed.
        units -= b->counter + 1;
        const int pixels = 1 + units / (b->reload + 1);
        b->counter = b->reload - units % (b->reload + 1);
        b->position = std::max(b->position - pixels, 0);
      } else {
        // The product is taken in 64 bits so that a large step ends at 0 instead of overflowing.
        b->position = (int)std::max<int64_t>(b->position - (int64_t)b->counter * units, 0);
      }
      // The position of an image that is not active is still kept, and a later refresh draws it
      // once the image is active.
      if (!b->startTick && IsActive(image) && r) ShowMeter(bar, r, b->position, inner);
      return;
    }
    b->done = b->total = 0;
    // The pane is cleared only if the meter can have been drawn. A run that ended within its first
    // 250 ms leaves the screen untouched.
    if (b->position) {
      b->position = 0;
      if (!b->startTick && IsActive(image) && r) {
        {
          Canvas c(r);
          if (c.dc) Fill(c.dc, Inner(r->panes[kMeterPane]), kLightGrey);
        }
        ToScreen(bar, r, r->panes[kMeterPane].rect);
      }
    }
    b->startTick = 0;
  });
}

void StatusProgressPercent(HWND window, int done, int total) {
  if (done > total) done = total;
  if (done < 0) done = 0;
  WithMeter(window, [done, total](ImageRecord *image, HWND bar, StatusBarRecord *r, StatusBlock *b, int inner) {
    // The 64-bit product allows a done value above about 21 million, where a hundredfold would
    // overflow 32 bits. A total of 0 counts as nothing done.
    const int percent = total > 0 ? (int)((int64_t)done * 100 / total) : 0;
    const int width = inner - 1;  // set at once, the meter spans one pixel less than a counted run
    // With inner 60 the width is 59; at 25 percent 59 * 25 / 100 is 14, which leaves 45. At 100
    // percent the result is exactly 0.
    b->position = width - width * percent / 100;
    // A zero startTick shows the meter at once, without the 250 ms wait. With mode and counter at
    // 0 a counted step moves it by nothing until a new run is started.
    b->counter = b->mode = b->startTick = 0;
    if (IsActive(image) && r) ShowMeter(bar, r, b->position, inner);
  });
}

void StatusDiskLamp(HWND bar, int state) {
  if (!bar) bar = g_tools.statusBar;
  Locked<CritSec> lock(s_lock);
  StatusBarRecord *r = Record(bar);
  if (!r || r->paneCount < 11 || state == s_diskState) return;
  // Stored before drawing, so that a later rebuild of the bitmap paints the same state. Without a
  // bar the state is not recorded.
  s_diskState = state;
  DrawOnePane(bar, r, 10, nullptr, state);
}
