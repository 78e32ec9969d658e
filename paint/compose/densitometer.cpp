// The densitometer: a floating readout of the colour under the pointer in up
// to two colour models with the pointer's position, its options dialog, and
// SampleImageColor, through which the eyedropper samples too.
#include "paint/paint.h"
#include "paint/compose/sample.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "platform/zaraz/zaraz.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Shows the colour and position under the pointer in a small floating window. UpdateDensitometer
// takes a window position, has SampleImageColor turn it into an image pixel and reduce the square
// around it to one swatch, then writes the values into the fields that Layout arranged. The
// settings are globals holding radio button ids, while the statics here hold the window's font,
// rolled state and sort buffer. A change of method or radius must be followed by AllocSamples, and
// a change of models or units by Layout, as CmdDensitometerOptions does.
enum {
  ID_LABEL = 2901,
  ID_FIELD = 2911,
  ID_XLABEL = 2921,
  ID_YLABEL = 2922,
  ID_XFIELD = 2923,
  ID_YFIELD = 2924,
  ID_UNITS = 2929,
  ID_ROLLUP = 2950,
  ID_RADIUS = 2944,
  TOP_OFF = 2931,
  TOP_RGB = 2932,
  TOP_HLS = 2933,
  TOP_CMYK = 2934,
  BOTTOM_OFF = 2935,
  COORDS_OFF = 2939,
  COORDS_PIXELS = 2940,
  COORDS_INCHES = 2941,
  COORDS_MM = 2942,
  COORDS_POINTS = 2943,
  ROW_DLU = 10,
};

std::vector<uint64_t> s_samples;  // the most frequent method's buffer; empty: none
// Set while the options dialog runs; it refuses a second dialog and greys the menu item.
bool s_optionsOpen;
// The live copy of g_DensitometerRolledUp: read when the window is created, written back in
// DestroyDensitometer.
bool s_rolledUp;
// Owned here: created in WM_INITDIALOG, deleted in WM_DESTROY.
HFONT s_font;
int s_fullHeight;

// A model of either group as 0 off, 1 RGB, 2 HLS, 3 CMYK.
int TopModel() { return std::clamp(g_DensitometerDisplayTop - TOP_OFF, 0, 3); }
// The setting is the id of the chosen radio button, so 2937 - 2935 = 2 means HLS; a stray value is
// clamped to the nearest model.
int BottomModel() { return std::clamp(g_DensitometerDisplayBottom - BOTTOM_OFF, 0, 3); }

// The buffer the most frequent method sorts, for the current radius. The
// median counts with histograms and needs none.
void AllocSamples() {
  s_samples.clear();
  s_samples.shrink_to_fit();
  if (g_DensitometerMethod != SAMPLE_FREQUENT || g_DensitometerRadius < 1) return;
  // A radius of 255 gives a side of 511 and 261121 keys, about 2 MB. SampleImageColor works out
  // the capacity from the radius alone, so this size has to agree with its side * side.
  const size_t side = 2 * (size_t)std::min(g_DensitometerRadius, 255) + 1;
  try {
    s_samples.assign(side * side, 0);
  } catch (const std::bad_alloc &) {
    // The buffer stays empty after a failure, and SampleImageColor then falls back to the single
    // pixel.
    ReportError(ZE_NOMEM, "Sample Area Too Large");
  }
}

// The swatch completed from the sampled pixel's bytes.
void SwatchFromPixel(const uint8_t *px, int bytes, bool cmyk, ColorSwatch *s) {
  *s = ColorSwatch{};
  if (cmyk) {
    // CMYK pixels are stored yellow first, the reverse of the order in which the readout lists the
    // inks.
    s->yellow = px[0], s->magenta = px[1], s->cyan = px[2], s->black = bytes > 3 ? px[3] : 0;
    s->alpha3 = bytes > 4 ? px[4] : 255;
    ConvertSwatchColor(s, 2);
    return;
  }
  // One or two bytes are a grey value with optional alpha; from three on they are blue, green, red
  // and optional alpha. A pixel without alpha gets 255.
  if (bytes < 3) {
    s->blue = s->green = s->red = px[0];
    s->alpha = bytes > 1 ? px[1] : 255;
  } else {
    s->blue = px[0], s->green = px[1], s->red = px[2];
    s->alpha = bytes > 3 ? px[3] : 255;
  }
  ConvertSwatchColor(s, 0);
}

// Runs for each field on every pointer update, so the text is compared first and an unchanged
// field is not set and redrawn again.
void SetField(HWND dlg, int id, const char *text) {
  char old[32];
  GetDlgItemTextA(dlg, id, old, sizeof old);
  if (strcmp(old, text) != 0) SetDlgItemTextA(dlg, id, text);
}

// One group's values (model 1-3) into fields first.. first+4.
void WriteGroup(HWND dlg, int model, int first, const ColorSwatch *s) {
  int v[5] = {0, 0, 0, 0, 0}, n = 4;
  if (model == 1)
    v[0] = s->red, v[1] = s->green, v[2] = s->blue, v[3] = s->alpha;
  else if (model == 2)
    v[0] = s->hue, v[1] = s->lightness, v[2] = s->saturation, v[3] = s->alpha;
  else {
    const uint8_t inks[4] = {s->cyan, s->magenta, s->yellow, s->black};
    // Inks are shown as rounded percentages: 128 gives (12800 + 127) / 255 = 50 and 255 gives 100.
    // Alpha stays on the 0 to 255 scale.
    for (int i = 0; i < 4; i++) v[i] = (inks[i] * 100 + 127) / 255;
    v[4] = s->alpha, n = 5;
  }
  // All five fields are written, because RGB and HLS have only four values and the fifth must not
  // keep an old number.
  for (int i = 0; i < 5; i++) {
    char text[16] = "";
    if (s && i < n) FormatText(text, sizeof text, "%d", v[i]);
    SetField(dlg, first + i, text);
  }
}

// Position and size are in dialog units, which MapDialogRect turns into pixels for the dialog's
// font. Showing with SW_SHOWNA leaves the activation where it is.
void Place(HWND dlg, int id, int x, int y, int w, int h, bool show) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return;
  RECT r = {x, y, x + w, y + h};
  MapDialogRect(dlg, &r);
  SetWindowPos(c, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(c, show ? SW_SHOWNA : SW_HIDE);
}

// The labels, fields and coordinate rows for the models shown, and the
// window's height ending under the last visible row.
void Layout(HWND dlg) {
  static const char *const kLabels[4][5] = {{"", "", "", "", ""},
                                            {"Red", "Grn", "Blu", "Alpha", ""},
                                            {"Hue", "Lit", "Sat", "Alpha", ""},
                                            {"Cya", "Mag", "Yel", "Blk", "Alpha"}};
  const int models[2] = {TopModel(), BottomModel()};
  int y = 3, group = 0;
  for (int m : models) {
    // A model that is off takes no control group, so with the top off the bottom model uses the
    // first labels and fields. UpdateDensitometer packs its values the same way, and the two must
    // stay in step.
    if (!m) continue;
    const int rows = m == 3 ? 5 : 4;
    for (int i = 0; i < 5; i++) {
      SetDlgItemTextA(dlg, ID_LABEL + group * 5 + i, kLabels[m][i]);
      Place(dlg, ID_LABEL + group * 5 + i, 4, y + i * ROW_DLU, 26, 9, i < rows);
      Place(dlg, ID_FIELD + group * 5 + i, 34, y + i * ROW_DLU, 40, 9, i < rows);
    }
    // With RGB over CMYK, y goes from 3 to 43 and then to 93; coordinates would take it on to 123.
    y += rows * ROW_DLU;
    group++;
  }
  // Groups left over are hidden, or the rows of an earlier choice would stay on show.
  for (; group < 2; group++)
    for (int i = 0; i < 5; i++) {
      Place(dlg, ID_LABEL + group * 5 + i, 4, 0, 26, 9, false);
      Place(dlg, ID_FIELD + group * 5 + i, 34, 0, 40, 9, false);
    }
  static const char *const kUnits[] = {"", "Pixels", "Inches", "Millim", "Points"};
  const int units = std::clamp(g_DensitometerDisplayCoords - COORDS_OFF, 0, 4);
  SetDlgItemTextA(dlg, ID_UNITS, kUnits[units]);
  Place(dlg, ID_UNITS, 4, y, 70, 9, units != 0);
  Place(dlg, ID_XLABEL, 4, y + ROW_DLU, 26, 9, units != 0);
  Place(dlg, ID_XFIELD, 34, y + ROW_DLU, 40, 9, units != 0);
  Place(dlg, ID_YLABEL, 4, y + 2 * ROW_DLU, 26, 9, units != 0);
  Place(dlg, ID_YFIELD, 34, y + 2 * ROW_DLU, 40, 9, units != 0);
  // Three rows: the unit's name, then X and Y.
  if (units) y += 3 * ROW_DLU;
  RECT r = {0, 0, 82, y + 2};
  MapDialogRect(dlg, &r);
  // The rectangle so far is the client area; the frame and caption are added because SetWindowPos
  // takes the outer size.
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrA(dlg, GWL_STYLE), FALSE, (DWORD)GetWindowLongPtrA(dlg, GWL_EXSTYLE));
  s_fullHeight = r.bottom - r.top;
  RECT w;
  GetWindowRect(dlg, &w);
  SetWindowPos(dlg, nullptr, 0, 0, r.right - r.left, s_rolledUp ? GetSystemMetrics(SM_CYSMCAPTION) : s_fullHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SavePosition(HWND dlg) {
  RECT w;
  GetWindowRect(dlg, &w);
  g_DensitometerPosition[0] = w.left, g_DensitometerPosition[1] = w.top;
}

// Returns TRUE for a message handled here and FALSE to let the dialog manager go on with it.
INT_PTR CALLBACK DensitometerProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // The readout's controls take a normal-weight copy of the dialog font.
      LOGFONTA lf;
      HFONT font = (HFONT)SendMessageA(dlg, WM_GETFONT, 0, 0);
      if (font && GetObjectA(font, sizeof lf, &lf)) {
        lf.lfWeight = FW_NORMAL;
        s_font = CreateFontIndirectA(&lf);
        for (HWND c = GetWindow(dlg, GW_CHILD); c && s_font; c = GetWindow(c, GW_HWNDNEXT))
          SendMessageA(c, WM_SETFONT, (WPARAM)s_font, FALSE);
      }
      HMENU menu = GetSystemMenu(dlg, FALSE);
      if (menu) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, ID_ROLLUP, "&Roll Up");
        AppendMenuA(menu, MF_STRING, CMD_DensitometerOptions, "&Options...\tF3");
      }
      // Has to be set before Layout, which picks the window's height by it.
      s_rolledUp = g_DensitometerRolledUp != 0;
      Layout(dlg);
      // FALSE keeps the dialog manager from giving the keyboard focus to a control.
      return FALSE;
    }
    // Brings the item's wording and greyed state up to date each time a menu is about to open.
    case WM_INITMENUPOPUP: {
      HMENU menu = GetSystemMenu(dlg, FALSE);
      ModifyMenuA(menu, ID_ROLLUP, MF_BYCOMMAND | MF_STRING, ID_ROLLUP, s_rolledUp ? "Roll &Down" : "&Roll Up");
      EnableMenuItem(menu, CMD_DensitometerOptions, MF_BYCOMMAND | (s_optionsOpen ? MF_GRAYED : MF_ENABLED));
      break;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == ID_ROLLUP) {
        s_rolledUp = !s_rolledUp;
        Layout(dlg);
        return TRUE;
      }
      if ((wParam & 0xFFF0) == (CMD_DensitometerOptions & 0xFFF0) && wParam == CMD_DensitometerOptions) {
        // Posted rather than called, so this message is finished before the options dialog starts
        // its own message loop.
        PostMessageA(g_frame, WM_COMMAND, CMD_DensitometerOptions, 0);
        return TRUE;
      }
      break;
    // A dialog procedure hands back this answer through DWLP_MSGRESULT. Clicking the readout thus
    // does not take the activation from the window being worked in.
    case WM_MOUSEACTIVATE: SetWindowLongPtrA(dlg, DWLP_MSGRESULT, MA_NOACTIVATE); return TRUE;
    case WM_ACTIVATE: TrackModelessDialog(dlg, wParam); break;
    // Closing goes through the toggle, which hides a visible window and keeps it for the next time
    // instead of destroying it.
    case WM_CLOSE: ShowDensitometer(); return TRUE;
    case WM_DESTROY:
      // The last chance to read the position, as the window still has its rectangle here.
      SavePosition(dlg);
      if (g_modelessDialog == dlg) g_modelessDialog = nullptr;
      if (s_font) DeleteObject(s_font);
      s_font = nullptr;
      break;
  }
  return FALSE;
}

// Radio groups of the options dialog: first and last id, the setting.
struct RadioGroup {
  int first, last;
  int32_t DensitometerParams::*field;
};
// The ids serve both as buttons and as stored values, so they must match the dialog template, the
// enum above and the SAMPLE_ constants.
const RadioGroup kGroups[] = {{2931, 2934, &DensitometerParams::top},
                              {2935, 2938, &DensitometerParams::bottom},
                              {2939, 2943, &DensitometerParams::coords},
                              {2945, 2947, &DensitometerParams::method}};

// At radius 0 there is one pixel and each method would give the same answer, so the choice is
// greyed.
void EnableMethods(HWND dlg, int radius) {
  for (int id = SAMPLE_AVERAGE; id <= SAMPLE_FREQUENT; id++) EnableWindow(GetDlgItem(dlg, id), radius >= 1);
}

// The control answers with a pointer to its value; null counts as 0, and the clamp repeats the
// range set in WM_INITDIALOG.
int SpinValue(HWND dlg) {
  const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, ID_RADIUS, NCM_GETVALUE, 4, 0);
  return v ? std::clamp(*v, 0, 255) : 0;
}

INT_PTR CALLBACK OptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  DensitometerParams *p = (DensitometerParams *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      // The caller's parameter copy is kept with the dialog, so that later messages can find it.
      // The p read above was fetched before this was stored.
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      p = (DensitometerParams *)lParam;
      for (const RadioGroup &g : kGroups)
        CheckRadioButton(dlg, g.first, g.last, std::clamp(p->*g.field, g.first, g.last));
      int32_t range[2] = {0, 255}, value = p->radius;
      SendDlgItemMessageA(dlg, ID_RADIUS, NCM_WHOLE, 4, (LPARAM)range);
      SendDlgItemMessageA(dlg, ID_RADIUS, NCM_SETVALUE, 4, (LPARAM)&value);
      EnableMethods(dlg, p->radius);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == ID_RADIUS && HIWORD(wParam) == NCN_CHANGED) {
        EnableMethods(dlg, SpinValue(dlg));
        return TRUE;
      }
      // Only OK writes to the copy; leaving the dialog in another way keeps it as it came.
      if (id == IDOK) {
        for (const RadioGroup &g : kGroups)
          for (int b = g.first; b <= g.last; b++)
            if (IsDlgButtonChecked(dlg, b) == BST_CHECKED) p->*g.field = b;
        p->radius = SpinValue(dlg);
      }
      if (OptionsDialogButton(dlg, id, IDD_DENSITOMETEROPTIONS)) return TRUE;
      break;
    }
  }
  return FALSE;
}

}  // namespace

// The samples pointer is borrowed from s_samples and goes stale at the next AllocSamples, so fetch
// the parameters afresh for each sampling.
DensitometerParams CurrentDensitometerParams() {
  DensitometerParams p = {g_DensitometerRadius,        g_DensitometerDisplayTop, g_DensitometerDisplayBottom,
                          g_DensitometerDisplayCoords, g_DensitometerMethod,     nullptr};
  if (!s_samples.empty()) p.samples = s_samples.data();
  return p;
}

// On entry point is a window position; once it proves to lie on the image it becomes the image
// pixel, even if reading fails later. The swatch is written only when 1 is returned.
int SampleImageColor(ImageRecord *r, const DensitometerParams *params, ColorSwatch *swatch, POINT *point) {
  if (!r || !params || !swatch || !point || !r->Pane) return 0;
  POINT at;
  if (!WindowToImagePoint(r, point, &at) || at.x < 0 || at.y < 0 || at.x >= r->Width || at.y >= r->Height) return 0;
  *point = at;
  int radius = std::clamp(params->radius, 0, 255);
  int method = radius ? params->method : SAMPLE_AVERAGE;
  const size_t side = 2 * (size_t)radius + 1;
  // Without room to sort the square, the one pixel under the point.
  if (method == SAMPLE_FREQUENT && !params->samples) radius = 0, method = SAMPLE_AVERAGE;
  const int b = std::clamp(r->PixelBytes, 1, (int)SAMPLE_MAXBYTES);
  const int px = (int)at.x, py = (int)at.y;
  // The square is clipped to the image: radius 2 at the corner pixel 0, 0 leaves columns 0 to 2
  // and rows 0 to 2, so 9 samples instead of 25.
  const int x0 = std::max(0, px - radius), x1 = std::min((int)r->Width - 1, px + radius);
  const int y0 = std::max(0, py - radius), y1 = std::min((int)r->Height - 1, py + radius);
  // On the heap, as the histograms alone take 8 * 256 * 4 = 8192 bytes.
  auto a = std::make_unique<SampleAccumulator>();
  if (SampleBegin(a.get(), b, method, params->samples, params->samples ? side * side : 0,
                  (size_t)(x1 - x0 + 1) * (size_t)(y1 - y0 + 1)) != 0)
    return 0;
  std::vector<uint8_t> row((size_t)(x1 - x0 + 1) * (size_t)b);
  for (int y = y0; y <= y1; y++) {
    // Sampling changes nothing, so the rows are not captured for undo. One failed row gives up the
    // whole sample instead of answering from a part of it.
    if (GetImageRows(r->Pane, row.data(), x0, x1, y, GR_DIRECTFILE | GR_DIRECTSPILL | GR_NOUNDO) != ZE_OK) return 0;
    SampleAddRow(a.get(), row.data(), x1 - x0 + 1);
  }
  uint8_t sampled[SAMPLE_MAXBYTES] = {};
  if (!SampleResult(a.get(), sampled)) return 0;
  SwatchFromPixel(sampled, b, r->ColorModel == COLORMODEL_CMYK, swatch);
  return 1;
}

void UpdateDensitometer(ImageRecord *r, LPARAM position) {
  HWND dlg = g_tools.densitometer;
  if (!dlg || !IsWindowVisible(dlg) || !r || ImageBusyForUser(r)) return;
  // The halves are taken as signed, since a position left of or above the window is negative.
  POINT p = {(short)LOWORD(position), (short)HIWORD(position)};
  const DensitometerParams params = CurrentDensitometerParams();
  const int top = TopModel(), bottom = BottomModel();
  ColorSwatch s = {};
  bool over;
  // With both models off only the coordinates are needed, so no pixels are read.
  if (!top && !bottom) {
    POINT at;
    over = WindowToImagePoint(r, &p, &at) && at.x >= 0 && at.y >= 0 && at.x < r->Width && at.y < r->Height;
    p = at;
  } else {
    over = SampleImageColor(r, &params, &s, &p) != 0;
  }
  int first = ID_FIELD;
  for (int m : {top, bottom}) {
    if (!m) continue;
    WriteGroup(dlg, m, first, over ? &s : nullptr);
    first += 5;
  }
  char x[32] = "", y[32] = "";
  if (over) {
    const int units = g_DensitometerDisplayCoords;
    // Resolution is in pixels per inch, with 72 where none is set. At 300, pixel 600 reads as 2.00
    // inches, 50.8 millimetres or 144.0 points.
    const double rx = r->Resolution[0] > 0 ? r->Resolution[0] : 72, ry = r->Resolution[1] > 0 ? r->Resolution[1] : 72;
    if (units == COORDS_INCHES)
      FormatText(x, sizeof x, "%.2f", p.x / rx), FormatText(y, sizeof y, "%.2f", p.y / ry);
    else if (units == COORDS_MM)
      FormatText(x, sizeof x, "%.1f", p.x / rx * 25.4), FormatText(y, sizeof y, "%.1f", p.y / ry * 25.4);
    else if (units == COORDS_POINTS)
      FormatText(x, sizeof x, "%.1f", p.x / rx * 72), FormatText(y, sizeof y, "%.1f", p.y / ry * 72);
    else
      FormatText(x, sizeof x, "%d", (int)p.x), FormatText(y, sizeof y, "%d", (int)p.y);
  }
  SetField(dlg, ID_XFIELD, x);
  SetField(dlg, ID_YFIELD, y);
}

// Creates the window on the first call and reuses it afterwards. It is shown only if
// g_DensitometerVisible is set, so a caller that wants it on screen sets that first.
void RestoreDensitometer() {
  AllocSamples();
  if (!g_tools.densitometer) {
    HWND dlg = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_DENSITOMETER), g_frame, DensitometerProc, 0);
    if (!dlg) return;
    g_tools.densitometer = dlg;
    RECT frame, w;
    GetWindowRect(g_frame, &frame);
    GetWindowRect(dlg, &w);
    int x = frame.right - 15 - (w.right - w.left);
    int y = frame.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + 200;
    // A position of -1, -1 means none was saved, and the default near the frame's upper right
    // corner stands.
    if (g_DensitometerPosition[0] != -1 || g_DensitometerPosition[1] != -1)
      x = g_DensitometerPosition[0], y = g_DensitometerPosition[1];
    SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (g_DensitometerVisible) ShowWindow(g_tools.densitometer, SW_SHOWNOACTIVATE);
}

// The window's real state, which can differ from the g_DensitometerVisible setting.
static bool DensitometerShown() {
  HWND dlg = g_tools.densitometer;
  return dlg && IsWindowVisible(dlg);
}

void ShowDensitometer() {
  HWND dlg = g_tools.densitometer;
  if (dlg && IsWindowVisible(dlg)) {
    ShowWindow(dlg, SW_HIDE);
    g_DensitometerVisible = 0;
    return;
  }
  g_DensitometerVisible = 1;
  RestoreDensitometer();
  if (g_tools.densitometer) Layout(g_tools.densitometer);
}

void DestroyDensitometer() {
  HWND dlg = g_tools.densitometer;
  if (!dlg) return;
  g_DensitometerRolledUp = s_rolledUp;
  // Cleared before the window goes, so that nothing called during DestroyWindow finds a dying
  // handle. g_DensitometerVisible is left alone and still tells whether the readout was wanted.
  g_tools.densitometer = nullptr;
  DestroyWindow(dlg);
}

// Returns 1 when the settings were accepted, and 2 when the dialog was cancelled or is already
// open. The dialog edits a copy, so cancelling leaves the globals untouched.
int DoDensitometerOptions(HWND parent) {
  if (s_optionsOpen) return 2;
  Locked<CritSec> lock(g_dialogLock);
  DensitometerParams copy = CurrentDensitometerParams();
  s_optionsOpen = true;
  const INT_PTR result = RunDialogParam(g_instance, IDD_DENSITOMETEROPTIONS, parent, OptionsProc, (LPARAM)&copy);
  s_optionsOpen = false;
  if (result != 1) return 2;
  g_DensitometerRadius = copy.radius, g_DensitometerDisplayTop = copy.top;
  g_DensitometerDisplayBottom = copy.bottom, g_DensitometerDisplayCoords = copy.coords;
  g_DensitometerMethod = copy.method;
  return 1;
}

int CmdDensitometerOptions(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  // When the queue skips the dialog, the settings are applied as they stand. A cancelled dialog
  // ends here and is not recorded.
  if (!QueueSkipsDialog() && DoDensitometerOptions(g_frame) != 1) return 0;
  ClearShowDialog();
  AllocSamples();
  if (HWND dlg = g_tools.densitometer) Layout(dlg);
  RecordCommand(c, c.command);
  return 0;
}

// Passes on both the setting and the window's real state; CmdShowDensitometer later reads the same
// setting as the state asked for.
int DensitometerShowQueueHook(HWND, QueueContext *, int mode) {
  return ShowLineHook(mode, &g_DensitometerVisible, DensitometerShown());
}

int CmdShowDensitometer(CommandCall &c) {
  // A queue line asks for a state (its hook made a bare line a toggle).
  if (QueueStateSettled(c, DensitometerShown(), g_DensitometerVisible != 0)) return 0;
  // This only toggles, so it must not be reached when the window is already in the state asked
  // for.
  ShowDensitometer();
  RecordCommand(c, c.command);
  return 0;
}
