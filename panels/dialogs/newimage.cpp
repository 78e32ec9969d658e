// The New Image dialog: size, resolution, colour model and canvas colour of
// the image File New makes, and FILE:NEW's queue hook.
#include "panels/panels.h"
#include "panels/dialogs/newimagecalc.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/display/display.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "paint/paint.h"
#include "platform/zaraz/zaraz.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The tallest new image the dialog takes: heights are not held to
// MaxImageWidth, the image memory says what it cannot hold.
constexpr int32_t kTallestNewImage = 1000000;

// In the order of the units list: InitDialog selects by s.unit - UNIT_PIXELS (inches: 1973 - 1972
// = 1) and the list's index is looked up here, so the order must follow the consecutive ids.
const int kUnitIds[] = {UNIT_PIXELS, UNIT_INCHES, UNIT_MILLIMETERS, UNIT_POINTS};
// In the order of the PROPORTION_ indexes, since the list's index is stored as the proportion
// unchanged.
const int kProportionNames[] = {IDS_PROPORTION_DEFAULT, IDS_PROPORTION_35MM, IDS_PROPORTION_4X5, IDS_PROPORTION_SQUARE};

// The dialog's state and preset list: one dialog at a time (the dialog lock).
struct NewImageState {
  // The size is held in pixels whatever the unit; unit and dpi affect how the spins show and read
  // it. pixelBytes goes with model: 5 for CMYK, 4 for RGB.
  int32_t proportion, orientation, presetId, width, height, dpi, unit, pixelBytes, model;
  NewImagePreset presets[NEWIMAGE_PRESETS_MAX];
  int presetCount, sourceCount, current;
  // Points into the caller's option block, so a picked colour needs no copying back.
  ColorSwatch *canvas;
};
NewImageState s_state;
RECT s_place;  // where the dialog was last, for the rest of the run
bool s_placed;

// The internal clipboard's image, when it holds one.
const ImageRecord *ClipboardImage() {
  return ClipboardHoldsImage() && g_clipboardWindow ? WindowRecord(g_clipboardWindow) : nullptr;
}

// The size of the image on the system clipboard (0 x 0 without one).
void SystemClipboardSize(HWND owner, int32_t *width, int32_t *height) {
  *width = *height = 0;
  // Leaving early keeps 0 x 0, which makes BuildNewImagePresets omit both system clipboard
  // presets.
  if (!IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(owner)) return;
  if (HANDLE data = GetClipboardData(CF_DIB)) {
    // A block shorter than the header would be read past its end.
    if (GlobalSize(data) >= sizeof(BITMAPINFOHEADER)) {
      // A negative biHeight marks a top-down bitmap, so -600 counts as 600 rows.
      if (const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)GlobalLock(data)) {
        *width = h->biWidth > 0 ? h->biWidth : 0;
        *height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
        // The handle belongs to the clipboard: it is unlocked here but not freed.
        GlobalUnlock(data);
      }
    }
  }
  CloseClipboard();
}

void BuildPresets(HWND owner, NewImageState &s) {
  // Starts at zero, so a source that is not found below yields no preset.
  NewImageSources src = {};
  src.defaultWidth = g_NewImageDefaultX, src.defaultHeight = g_NewImageDefaultY;
  src.screenWidth = g_screen ? g_screen->width : GetSystemMetrics(SM_CXSCREEN);
  src.screenHeight = g_screen ? g_screen->height : GetSystemMetrics(SM_CYSCREEN);
  if (const ImageRecord *r = WindowRecord(GetActiveImageWindow()))
    src.imageWidth = r->Width, src.imageHeight = r->Height;
  if (const ImageRecord *c = ClipboardImage()) src.clipboardWidth = c->Width, src.clipboardHeight = c->Height;
  SystemClipboardSize(owner, &src.systemWidth, &src.systemHeight);
  s.presetCount = BuildNewImagePresets(src, s.presets, &s.sourceCount);
}

// Valid once BuildPresets has run: entry 0 is PRESET_NONE, and current starts there.
const NewImagePreset &Current(const NewImageState &s) { return s.presets[s.current]; }

void ApplyStateProportion(NewImageState &s) {
  ApplyProportion(&s.width, &s.height, s.proportion, s.orientation, g_Film35ShortSideAt2K, g_Film4x5ShortSideAt2K);
}

// The colour model a preset brings: a copy of the internal clipboard takes
// its image's, one of the system clipboard RGB; the others keep the block's.
void SetModelButtons(HWND dlg, NewImageState &s) {
  const int id = Current(s).id;
  if (id == PRESET_COPYCLIPBOARD) {
    const ImageRecord *c = ClipboardImage();
    s.model = c && c->ColorModel == COLORMODEL_CMYK ? COLORMODEL_CMYK : COLORMODEL_RGB;
  } else if (id == PRESET_COPYSYSCLIPBOARD) {
    s.model = COLORMODEL_RGB;
  }
  // Must follow the model choice above, as the estimate multiplies by it.
  s.pixelBytes = s.model == COLORMODEL_CMYK ? 5 : 4;
  CheckRadioButton(dlg, IDC_NEWIMAGE_RGB, IDC_NEWIMAGE_CMYK,
                   s.model == COLORMODEL_CMYK ? IDC_NEWIMAGE_CMYK : IDC_NEWIMAGE_RGB);
}

void ShowEstimate(HWND dlg, const NewImageState &s) {
  char text[96];
  snprintf(text, sizeof text, GetResString(IDS_NEWIMAGE_SIZE), NewImageEstimateK(s.width, s.height, s.pixelBytes));
  SetDlgItemTextA(dlg, IDC_NEWIMAGE_SIZEBOX, text);
  // The orientation button is owner-drawn from s.orientation, so it is redrawn with the estimate;
  // callers set the orientation first.
  InvalidateRect(GetDlgItem(dlg, IDC_NEWIMAGE_ORIENTATION), nullptr, TRUE);
}

// Puts a size into a spin in the current unit, with the unit's limits.
void SetSizeSpin(HWND spin, const NewImageState &s, int32_t pixels, int32_t maximum) {
  // Inches, millimetres and points go to the spin as 8-byte doubles, pixels as 4-byte integers.
  // With 300 pixels at 150 dpi in inches, the value is 2.0, the minimum 1/150 and the step 0.01.
  const UnitSpin u = UnitSpinFor(s.unit, s.dpi, maximum);
  if (!u.decimal) {
    int32_t range[2] = {1, maximum};
    SendMessageA(spin, NCM_WHOLE, 4, (LPARAM)range);
    SendMessageA(spin, NCM_SETVALUE, 4, (LPARAM)&pixels);
    return;
  }
  double range[2] = {u.minimum, u.maximum}, step = u.step;
  double value = PixelsToUnits(pixels, s.dpi, s.unit);
  // The new unit's limits go in before the value, so the value is not measured against those of
  // the unit before.
  SendMessageA(spin, NCM_DECIMAL, 8, (LPARAM)range);
  SendMessageA(spin, NCM_DECIMALS, (WPARAM)u.decimals, 0);
  SendMessageA(spin, NCM_STEP, 8, (LPARAM)&step);
  SendMessageA(spin, NCM_SETVALUE, 8, (LPARAM)&value);
}

// Brings the controls in line with s after its size, unit or resolution changed. The orientation
// comes first because ShowEstimate has its button redrawn.
void Recompute(HWND dlg, NewImageState &s) {
  s.orientation = OrientationOf(s.width, s.height);
  ShowEstimate(dlg, s);
  SetSizeSpin(GetDlgItem(dlg, IDC_NEWIMAGE_WIDTH), s, s.width, g_MaxImageWidth);
  SetSizeSpin(GetDlgItem(dlg, IDC_NEWIMAGE_HEIGHT), s, s.height, kTallestNewImage);
}

// A size spin's value in pixels.
int32_t SpinPixels(HWND dlg, int id, const NewImageState &s) {
  const double *v = (const double *)SendDlgItemMessageA(dlg, id, NCM_GETVALUE, 8, 0);
  // No value counts as 0 pixels, which AcceptSize refuses.
  return v ? UnitsToPixels(*v, s.dpi, s.unit) : 0;
}

// The size as typed, before the spin's limits tidy it: the OK check sees a
// width above the limit the user typed and pressed Enter on.
int32_t TypedPixels(HWND dlg, int id, const NewImageState &s) {
  char text[64] = "";
  GetDlgItemTextA(dlg, id, text, sizeof text);
  char *end = nullptr;
  const double v = strtod(text, &end);
  // strtod leaves end at the start when the text holds no number; the spin's own value serves
  // then. Text after a number is ignored, so "12.5 in" reads as 12.5.
  if (end == text) return SpinPixels(dlg, id, s);
  return UnitsToPixels(v, s.dpi, s.unit);
}

void SelectCombo(HWND dlg, int id, int index) { SendDlgItemMessageA(dlg, id, CB_SETCURSEL, (WPARAM)index, 0); }

int ComboIndex(HWND dlg, int id) { return (int)SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0); }

void ProportionChanged(HWND dlg, NewImageState &s) {
  const int p = ComboIndex(dlg, IDC_NEWIMAGE_PROPORTION);
  // Without a selection the list answers -1, and the proportion stays as it was.
  if (p >= 0) s.proportion = p;
  // Shapes by the orientation held so far, which Recompute then derives anew: a landscape 3000 x
  // 2000 made Square becomes 3000 x 3000 and counts as portrait.
  ApplyStateProportion(s);
  Recompute(dlg, s);
  // A source preset stands for the exact size of its source, which a proportion may have altered,
  // so the choice falls back to None. The 2k to 16k presets stay selected.
  if (s.proportion != PROPORTION_NONE && IsSourcePreset(Current(s).id)) {
    s.current = 0, s.presetId = PRESET_NONE;
    SelectCombo(dlg, IDC_NEWIMAGE_PRESETS, 0);
  }
}

void PresetChosen(HWND dlg, NewImageState &s) {
  const int i = ComboIndex(dlg, IDC_NEWIMAGE_PRESETS);
  if (i < 0 || i >= s.presetCount) return;
  // Set before SetModelButtons, which reads the preset through Current.
  s.current = i, s.presetId = Current(s).id;
  SetModelButtons(dlg, s);
  // None brings no size of its own: the present one stays.
  if (s.presetId != PRESET_NONE) {
    s.width = Current(s).width, s.height = Current(s).height;
    // Dropping the proportion keeps the source's size from being reshaped.
    if (IsSourcePreset(s.presetId)) s.proportion = PROPORTION_NONE;
  }
  SelectCombo(dlg, IDC_NEWIMAGE_PROPORTION, s.proportion);
  if (s.proportion == PROPORTION_NONE) {
    Recompute(dlg, s);
  } else {
    // CB_SETCURSEL sends no notification, so the list's message is sent by hand and
    // ProportionChanged shapes the size. With the 4x5 setting at 1600, a portrait 2048 x 2048
    // becomes 1600 x 2048.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_NEWIMAGE_PROPORTION, CBN_SELCHANGE),
                 (LPARAM)GetDlgItem(dlg, IDC_NEWIMAGE_PROPORTION));
  }
}

void SizeTyped(HWND dlg, NewImageState &s) {
  const int32_t w = SpinPixels(dlg, IDC_NEWIMAGE_WIDTH, s), h = SpinPixels(dlg, IDC_NEWIMAGE_HEIGHT, s);
  // A notice that leaves the pixel size as it was must not reset the preset and the proportion.
  if (w == s.width && h == s.height) return;
  s.width = w, s.height = h;
  // A size entered by hand belongs to no preset or proportion, so both lists go back to their
  // first entry.
  s.proportion = PROPORTION_NONE, s.current = 0, s.presetId = PRESET_NONE;
  SelectCombo(dlg, IDC_NEWIMAGE_PROPORTION, 0);
  SelectCombo(dlg, IDC_NEWIMAGE_PRESETS, 0);
  s.orientation = OrientationOf(s.width, s.height);
  // Recompute is not used here: it would write the spins again while the user is typing in them.
  ShowEstimate(dlg, s);
}

void OrientationPressed(HWND dlg, NewImageState &s) {
  const int id = Current(s).id;
  // The two copy presets stand for the clipboard image at its own size, so their sides cannot be
  // swapped; the message names the preset that takes the size alone.
  if (id == PRESET_COPYCLIPBOARD || id == PRESET_COPYSYSCLIPBOARD) {
    const char *instead = GetResString(id == PRESET_COPYCLIPBOARD ? IDS_PRESET_CLIPBOARD : IDS_PRESET_SYSCLIPBOARD);
    char name[64];
    CopyText(name, sizeof name, GetResString((UINT)id));
    ErrorBox(dlg, nullptr, MB_OK | MB_ICONINFORMATION,
             "Changing Orientation with '%s' Preset Is Not Allowed.\nSelect The '%s' Preset Instead.", name, instead);
    return;
  }
  // The proportion survives the swap: 1600 x 2048 becomes 2048 x 1600, now landscape. Equal sides
  // stay portrait.
  std::swap(s.width, s.height);
  Recompute(dlg, s);
}

// OK: the width within 1 and MaxImageWidth, the height at least 1.
bool AcceptSize(HWND dlg, NewImageState &s) {
  const int32_t w = TypedPixels(dlg, IDC_NEWIMAGE_WIDTH, s), h = TypedPixels(dlg, IDC_NEWIMAGE_HEIGHT, s);
  // Holds the control to go back to, or 0 when the size is accepted. The width is tested first, so
  // it gets the focus when both are wrong.
  const int bad = w < 1 || w > g_MaxImageWidth ? IDC_NEWIMAGE_WIDTH : h < 1 ? IDC_NEWIMAGE_HEIGHT : 0;
  if (!bad) {
    // Taken from the typed text, since s may still hold the size from before the last edit.
    s.width = w, s.height = h;
    return true;
  }
  ErrorBox(dlg, nullptr, MB_OK | MB_ICONSTOP, "Image height and width must be between 1 and %d.", (int)g_MaxImageWidth);
  HWND spin = GetDlgItem(dlg, bad);
  SetFocus(spin);
  // Selects the whole text so that typing replaces it.
  SendMessageA(spin, EM_SETSEL, 0, -1);
  return false;
}

void DrawOrientation(const DRAWITEMSTRUCT *d, const NewImageState &s) {
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = d->rcItem;
  DrawEdge(d->hDC, &edge, (d->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const int icon = s.orientation == ORIENT_LANDSCAPE ? ICO_LANDSCAPE : ICO_PORTRAIT;
  if (HICON h = LoadIconA(g_instance, MAKEINTRESOURCEA(icon)))
    DrawIcon(d->hDC, d->rcItem.left + 2, d->rcItem.top + 2, h);
  if (d->itemState & ODS_FOCUS) {
    RECT f = d->rcItem;
    InflateRect(&f, -3, -3);
    DrawFocusRect(d->hDC, &f);
  }
}

void InitDialog(HWND dlg, NewImageState &s) {
  // The place is known once a dialog has been destroyed in this run; until then it is centred.
  if (s_placed)
    SetWindowPos(dlg, nullptr, s_place.left, s_place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  else
    CentreOnFrame(dlg);
  HWND units = GetDlgItem(dlg, IDC_NEWIMAGE_UNITS);
  // The lists are filled before their selection is set, as an index without an entry selects
  // nothing.
  for (int id : kUnitIds) SendMessageA(units, CB_ADDSTRING, 0, (LPARAM)GetResString((UINT)id));
  SelectCombo(dlg, IDC_NEWIMAGE_UNITS, s.unit - UNIT_PIXELS);
  Recompute(dlg, s);
  int32_t dpiRange[2] = {1, 9999};
  SendDlgItemMessageA(dlg, IDC_NEWIMAGE_DPI, NCM_WHOLE, 4, (LPARAM)dpiRange);
  SendDlgItemMessageA(dlg, IDC_NEWIMAGE_DPI, NCM_SETVALUE, 4, (LPARAM)&s.dpi);
  for (int id : kProportionNames)
    SendDlgItemMessageA(dlg, IDC_NEWIMAGE_PROPORTION, CB_ADDSTRING, 0, (LPARAM)GetResString((UINT)id));
  SelectCombo(dlg, IDC_NEWIMAGE_PROPORTION, s.proportion);
  // Added in the order of s.presets, because PresetChosen uses the list's index as an index into
  // that array.
  for (int i = 0; i < s.presetCount; i++)
    SendDlgItemMessageA(dlg, IDC_NEWIMAGE_PRESETS, CB_ADDSTRING, 0, (LPARAM)GetResString((UINT)s.presets[i].id));
  SelectCombo(dlg, IDC_NEWIMAGE_PRESETS, s.current);
  SetModelButtons(dlg, s);
  FillColorSwatchWindow(GetDlgItem(dlg, IDC_NEWIMAGE_CANVAS), s.canvas, 0);
}

INT_PTR CALLBACK NewImageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  NewImageState &s = s_state;
  switch (message) {
    case WM_INITDIALOG: InitDialog(dlg, s); return TRUE;
    case WM_DRAWITEM:
      if (wParam == IDC_NEWIMAGE_ORIENTATION) {
        DrawOrientation((const DRAWITEMSTRUCT *)lParam, s);
        return TRUE;
      }
      break;
    // The window still has its rectangle at this point; InitDialog puts the next dialog there.
    case WM_DESTROY: s_placed = GetWindowRect(dlg, &s_place) != 0; break;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        // The string's id doubles as a private command, sent below after a change of unit or
        // resolution.
        case IDS_NEWIMAGE_SIZE: Recompute(dlg, s); return TRUE;
        case IDC_NEWIMAGE_WIDTH:
        case IDC_NEWIMAGE_HEIGHT:
          if (code == NCN_CHANGED) SizeTyped(dlg, s);
          return TRUE;
        case IDC_NEWIMAGE_UNITS:
          if (code == CBN_SELCHANGE || code == CBN_SELENDOK) {
            const int i = ComboIndex(dlg, id);
            const int unit = i >= 0 && i < 4 ? kUnitIds[i] : UNIT_PIXELS;
            // One choice can send both notifications; the second finds the unit already set and
            // does nothing.
            if (unit != s.unit) {
              // The pixels stay and their display changes: 300 pixels at 150 dpi show as 2 inches
              // or 144 points.
              s.unit = unit;
              SendMessageA(dlg, WM_COMMAND, IDS_NEWIMAGE_SIZE, 0);
            }
          }
          return TRUE;
        case IDC_NEWIMAGE_DPI:
          if (code == NCN_CHANGED) {
            const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, id, NCM_GETVALUE, 4, 0);
            if (v) s.dpi = *v;
            // The pixel size holds and the lengths follow: 300 pixels shrink from 2 inches to 1
            // when 150 dpi becomes 300.
            SendMessageA(dlg, WM_COMMAND, IDS_NEWIMAGE_SIZE, 0);
          }
          return TRUE;
        case IDC_NEWIMAGE_PROPORTION:
          if (code == CBN_SELCHANGE || code == CBN_SELENDOK) ProportionChanged(dlg, s);
          return TRUE;
        case IDC_NEWIMAGE_PRESETS:
          // A list chosen from by keys may tell only when it closes.
          if (code == CBN_SELCHANGE || code == CBN_SELENDOK) PresetChosen(dlg, s);
          return TRUE;
        case IDC_NEWIMAGE_ORIENTATION:
          if (code == BN_CLICKED) OrientationPressed(dlg, s);
          return TRUE;
        case IDC_NEWIMAGE_CANVAS:
          if (code == PBN_PRESS) {
            PickColor(dlg, s.canvas, PICKER_SETTING);
            FillColorSwatchWindow(GetDlgItem(dlg, IDC_NEWIMAGE_CANVAS), s.canvas, 0);
          }
          return TRUE;
        case IDC_NEWIMAGE_RGB:
        case IDC_NEWIMAGE_CMYK:
          s.model = id == IDC_NEWIMAGE_CMYK ? COLORMODEL_CMYK : COLORMODEL_RGB;
          s.pixelBytes = id == IDC_NEWIMAGE_CMYK ? 5 : 4;
          // The model alters the estimate but not the size: 1024 x 1024 goes from 4096 K in RGB to
          // 5120 K in CMYK.
          ShowEstimate(dlg, s);
          return TRUE;
        case IDOK:
          // A refused size stops here, before OptionsDialogButton sees the OK, so the dialog stays
          // open for correction.
          if (!AcceptSize(dlg, s)) return TRUE;
          break;
      }
      if (OptionsDialogButton(dlg, id, IDD_NEWIMAGE)) return TRUE;
      break;
    }
  }
  return FALSE;
}

}  // namespace

// Loads s_state from the block, runs the dialog on it unless the queue skips it, and writes the
// state back on result 1. Without a block it returns 2.
int FileNewDialog(HWND owner, OptionBlock *block) {
  if (!block) return 2;
  // Held until the return, since the dialog works on the shared s_state and s_place.
  Locked<CritSec> lock(g_dialogLock);
  NewImageState &s = s_state;
  s = NewImageState{};
  BuildPresets(owner, s);
  s.dpi = block->newImageDpi > 0 ? block->newImageDpi : g_ResolutionDefaultX;
  s.unit = g_NewImageUnits >= UNIT_PIXELS && g_NewImageUnits <= UNIT_POINTS ? g_NewImageUnits : UNIT_PIXELS;
  // A stored preset whose source is gone, such as an emptied clipboard, is not found; current then
  // stays 0, which is None.
  for (int i = 0; i < s.presetCount; i++)
    if (s.presets[i].id == block->newImagePreset) s.current = i;
  s.proportion = std::clamp<int32_t>(block->newImageProportion, PROPORTION_NONE, PROPORTION_SQUARE);
  s.orientation = block->newImageOrientation == ORIENT_LANDSCAPE ? ORIENT_LANDSCAPE : ORIENT_PORTRAIT;
  s.width = block->newImageWidth, s.height = block->newImageHeight;
  s.model = block->newImageModel == COLORMODEL_CMYK ? COLORMODEL_CMYK : COLORMODEL_RGB;
  s.pixelBytes = s.model == COLORMODEL_CMYK ? 5 : 4;
  s.canvas = &block->canvas;
  s.presetId = Current(s).id;
  // A preset's size replaces the stored one, as its source may have changed since. With None the
  // block's width and height stand.
  if (s.presetId != PRESET_NONE) {
    s.width = Current(s).width, s.height = Current(s).height;
    // Source presets keep their exact size. A 2k to 16k preset stored without a proportion opens
    // as 4x5, so its square is shaped below.
    if (IsSourcePreset(s.presetId))
      s.proportion = PROPORTION_NONE;
    else if (s.proportion == PROPORTION_NONE)
      s.proportion = PROPORTION_4X5;
    ApplyStateProportion(s);
  }
  // Stands for OK when the queue skips the dialog, so the state set up above goes into the block
  // as it is.
  INT_PTR result = 1;
  if (!QueueSkipsDialog()) result = RunDialogParam(g_instance, IDD_NEWIMAGE, owner, NewImageProc, 0);
  // On another result the fields below and the unit setting keep their old values.
  if (result != 1) return (int)result;
  block->newImageProportion = s.proportion;
  block->newImageOrientation = s.orientation;
  block->newImagePreset = s.presetId;
  block->newImageWidth = s.width, block->newImageHeight = s.height;
  block->newImageDpi = s.dpi;
  block->newImageModel = s.model;
  // The unit is a program-wide setting, not part of the block.
  g_NewImageUnits = s.unit;
  return 1;
}

int FileNewQueueHook(HWND, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  // Preset 0 matches no id, so FileNewDialog falls back to None and takes its size from the block,
  // where a width and height set later count.
  if (o && mode == QH_TOKEN) o->newImagePreset = o->newImageWidth = o->newImageHeight = 0;
  return QR_DISPATCH;
}

// A non-zero direction loads the block from the settings; zero stores the block into them.
void ExchangeNewImageSettings(OptionBlock *b, int direction) {
  ExchangeValue(direction, b->newImageProportion, g_NewImageProportion);
  ExchangeValue(direction, b->newImagePreset, g_NewImagePreset);
  ExchangeValue(direction, b->newImageWidth, g_NewImagePixels[0]);
  ExchangeValue(direction, b->newImageHeight, g_NewImagePixels[1]);
  ExchangeValue(direction, b->newImageDpi, g_NewImageDpi);
  if (direction) {
    // Orientation and model have no setting here: the first is derived from the stored size, the
    // second starts as RGB.
    b->newImageOrientation = OrientationOf(g_NewImagePixels[0], g_NewImagePixels[1]);
    b->newImageModel = COLORMODEL_RGB;
  }
}
