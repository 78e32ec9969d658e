// Ruler Options (View > Rulers) over a copy of a guides record: on or off,
// the unit, the origin typed in that unit, top origin, guides shown, below
// objects, locked, snapped to, inverted, their colour, and the guide set
// cleared, loaded, merged or saved; the command that hands the result to the
// image; VIEW:RULERS's queue hook; and Set Guide, which types one guide in.
// User-interface thread.
#include "panels/panels.h"
#include "panels/grid/gridcalc.h"
#include "panels/grid/guidescalc.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"
#include "queue/queue.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include <algorithm>
#include <new>

// Defined in guidesfile.cpp. button decides between the save dialog, for IDC_RULER_SAVE, and the
// open dialog; the result is nonzero once a path has been chosen.
int GuidesFileDialog(HWND owner, char *path, int button);

namespace {

// A spin shows a unit's stored form times this: inches in hundredths,
// millimetres and points in tenths.
const double kShown[GRID_UNIT_FORMS] = {1, 0.01, 0.1, 0.1};
// Each unit per inch of the image at the axis's resolution.
const double kPerInch[GRID_UNIT_FORMS] = {0, 1, 25.4, 72};

// Keeps the division in SetSpin from meeting 0.
int32_t DpiOf(int32_t dpi) { return dpi < 1 ? GRID_DEFAULT_DPI : dpi; }

// A spin over [lo, hi] pixels shown in a unit (0-3) at dpi, holding form.
void SetSpin(HWND spin, int unit, int32_t dpi, int32_t lo, int32_t hi, int32_t form) {
  // Pixels travel as 32-bit integers and the other units as doubles; the message's WPARAM gives
  // the size, 4 or 8. ReadSpin must be called with the same unit, since it takes the value's type
  // from it.
  if (unit == 0) {
    int32_t range[2] = {lo, hi}, value = form;
    SendMessageA(spin, NCM_WHOLE, 4, (LPARAM)range);
    SendMessageA(spin, NCM_SETVALUE, 4, (LPARAM)&value);
    return;
  }
  // Units per pixel. At 300 dpi a limit of 3000 pixels becomes 254 mm, while a form of 254 is
  // shown as 25.4 mm.
  const double per = kPerInch[unit] / DpiOf(dpi);
  double range[2] = {lo * per, hi * per}, step = kShown[unit], value = form * kShown[unit];
  SendMessageA(spin, NCM_DECIMAL, 8, (LPARAM)range);
  // The decimals match the stored form, and one step of the spin is one stored unit: 0.01 inch, or
  // 0.1 mm or point.
  SendMessageA(spin, NCM_DECIMALS, unit == 1 ? 2 : 1, 0);
  SendMessageA(spin, NCM_STEP, 8, (LPARAM)&step);
  SendMessageA(spin, NCM_SETVALUE, 8, (LPARAM)&value);
}

// The spin's value in the unit's stored form, rounded; false without one.
bool ReadSpin(HWND dialog, int id, int unit, int32_t *form) {
  if (unit == 0) {
    const int32_t *v = (const int32_t *)SendDlgItemMessageA(dialog, id, NCM_GETVALUE, 4, 0);
    if (v) *form = *v;
    return v != nullptr;
  }
  const double *v = (const double *)SendDlgItemMessageA(dialog, id, NCM_GETVALUE, 8, 0);
  // Rounding is needed because the division may fall just beside a whole number: 25.4 mm must come
  // back as 254.
  if (v) *form = RoundHalfAway(*v / kShown[unit]);
  return v != nullptr;
}

// Splits 0x00RRGGBB into its bytes, so 255 is pure blue. The record holds no alpha, so the swatch
// is made opaque.
ColorSwatch SwatchOf(int32_t color) {
  ColorSwatch s{};
  s.blue = (uint8_t)color, s.green = (uint8_t)(color >> 8), s.red = (uint8_t)(color >> 16), s.alpha = 255;
  return s;
}

// ---- Ruler Options

struct RulerDialog {
  // A working copy: the caller's record changes only when the dialog ends with 1.
  GuidesRecord g;
  HWND window;  // the image window whose size the guide files and Set Guide use
  // True while the program itself sets controls, so that their notifications are not taken for the
  // user's input.
  bool filling;
};

// Empty until a move has been recorded; an empty rectangle leaves the dialog where it opens.
RECT s_rect;       // where Ruler Options was last, for this run of the program
RECT s_guideRect;  // and Set Guide

// Shows the stored form of the current unit rather than converting the number on screen, so
// switching units back and forth adds no rounding. Both axes share the range of plus or minus
// g_MaxImageWidth pixels.
void SetRulerOriginSpins(HWND dialog, RulerDialog &d) {
  const int unit = UnitFormIndex(d.g.RulerUnits, RULER_PIXELS);
  if (unit < 0) return;
  d.filling = true;
  for (int a = 0; a < 2; a++)
    SetSpin(GetDlgItem(dialog, a ? IDC_RULER_ORIGINY : IDC_RULER_ORIGINX), unit, d.g.RulerDpi[a], -g_MaxImageWidth,
            g_MaxImageWidth, d.g.origin[unit][a]);
  d.filling = false;
}

void EnableGuideButtons(HWND dialog, const GuidesRecord &g) {
  // Load is left out below because it makes sense with empty lists too.
  const bool any = g.count[0] > 0 || g.count[1] > 0;
  for (int id : {IDC_RULER_CLEAR, IDC_RULER_MERGE, IDC_RULER_SAVE}) EnableWindow(GetDlgItem(dialog, id), any);
}

void ShowColor(HWND dialog, const GuidesRecord &g) {
  const ColorSwatch s = SwatchOf(g.RulerGuidesColor);
  FillColorSwatchWindow(GetDlgItem(dialog, IDC_RULER_COLOR), &s, 1 | 4);
}

// Pairs each check box with its RulerFlag bit. Fill and the dialog procedure both walk this table,
// so a row added here is both shown and stored.
const struct {
  int id, bit;
} kFlagBoxes[] = {{IDC_RULER_BELOW, GUIDES_BELOW_OBJECTS},
                  {IDC_RULER_LOCK, GUIDES_LOCKED},
                  {IDC_RULER_SNAP, GUIDES_SNAP},
                  {IDC_RULER_INVERT, GUIDES_INVERT}};

void Fill(HWND dialog, RulerDialog &d) {
  GuidesRecord &g = d.g;
  // This changes the working copy, not just the radio button: ending the dialog with 1 then turns
  // the rulers on.
  if (g_PersonalityRulersEnableOnSel && g.RulerState == RULER_OFF) g.RulerState = RULER_ON;
  // The unit indexes the forms and selects a radio button, so an unknown one is replaced before
  // either use.
  if (UnitFormIndex(g.RulerUnits, RULER_PIXELS) < 0) g.RulerUnits = RULER_PIXELS;
  d.filling = true;
  CheckRadioButton(dialog, IDC_RULER_ON, IDC_RULER_OFF, g.RulerState == RULER_OFF ? IDC_RULER_OFF : IDC_RULER_ON);
  // The unit's value is used as a control id, and the procedure stores the clicked id back as the
  // unit. The unit buttons' ids must therefore stay equal to the RulerUnits values.
  CheckRadioButton(dialog, IDC_RULER_PIXELS, IDC_RULER_POINTS, g.RulerUnits);
  CheckDlgButton(dialog, IDC_RULER_TOPORIGIN, g.RulerTopOrigin ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_RULER_SHOWGUIDES, g.RulerShowGuides ? BST_CHECKED : BST_UNCHECKED);
  for (const auto &b : kFlagBoxes) CheckDlgButton(dialog, b.id, (g.RulerFlag & b.bit) ? BST_CHECKED : BST_UNCHECKED);
  d.filling = false;
  // Called after filling is cleared because it sets and clears the flag itself.
  SetRulerOriginSpins(dialog, d);
  EnableGuideButtons(dialog, g);
  ShowColor(dialog, g);
}

// Clear, Load, Merge and Save of the dialog's guide set.
void RulerGuidesButton(HWND dialog, RulerDialog &d, int id) {
  // Works on the copy alone, so cleared or loaded guides are dropped if the dialog is cancelled; a
  // saved file stays. A merge is refused only when both lists are full, since one with room can
  // still take guides.
  GuidesRecord &g = d.g;
  if (id == IDC_RULER_CLEAR) {
    ClearGuides(&g);
  } else if (id == IDC_RULER_MERGE && g.count[0] >= GUIDES_MAX && g.count[1] >= GUIDES_MAX) {
    ErrorBox(dialog, GetResString(IDS_RULERGUIDES), MB_OK | MB_ICONEXCLAMATION, GetResString(IDS_GUIDES_TOOMANY),
             (int)GUIDES_MAX);
  } else if (id == IDC_RULER_SAVE && !g.count[0] && !g.count[1]) {
  } else {
    char path[MAX_PATH] = "";
    if (GuidesFileDialog(dialog, path, id)) {
      // The button's id doubles as the read mode: IDC_RULER_MERGE appends, and Load replaces the
      // guides. A failed read returns before anything is placed, so the copy keeps its guides.
      const int result = id == IDC_RULER_SAVE ? WriteGuidesFile(&g, path) : ReadGuidesFile(d.window, &g, path, id);
      // The name is remembered only after success. ZE_REPORTED means a question was declined, so
      // no error message follows.
      if (result == 0)
        CopyText(g_guidesFileName, sizeof g_guidesFileName, path);
      else if (result != ZE_REPORTED)
        ReportError(result, path);
    }
  }
  EnableGuideButtons(dialog, g);
}

// Edits go straight into the RulerDialog passed at WM_INITDIALOG; ViewRulersDialog decides by the
// result whether they are kept.
INT_PTR CALLBACK RulerOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  RulerDialog *d = (RulerDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (RulerDialog *)lParam;
      Fill(dialog, *d);
      if (s_rect.right > s_rect.left) PlaceWindow(dialog, &s_rect);
      return TRUE;
    case WM_MOVE: GetWindowRect(dialog, &s_rect); break;
    case WM_COMMAND: {
      // The pointer is null until WM_INITDIALOG has stored it, and commands may arrive earlier.
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // Asked before the filling test, so the shared buttons are handled at any time.
      if (OptionsDialogButton(dialog, id, IDD_RULERS)) return TRUE;
      if (d->filling) return FALSE;
      GuidesRecord &g = d->g;
      if (code == BN_CLICKED) {
        const bool on = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
        if (id == IDC_RULER_ON || id == IDC_RULER_OFF) {
          // The control id is stored as the state itself, so these ids must equal RULER_ON and
          // RULER_OFF.
          g.RulerState = id;
          return TRUE;
        }
        if (id >= IDC_RULER_PIXELS && id <= IDC_RULER_POINTS) {
          g.RulerUnits = id;
          SetRulerOriginSpins(dialog, *d);
          // Copies the new unit's form into RulerOrigin, which otherwise would hold a number in
          // the old unit and be misread at the next conversion.
          RulerConvertUnits(&g, 0);
          return TRUE;
        }
        // A range test: the four guide buttons need consecutive ids from Clear to Save.
        if (id >= IDC_RULER_CLEAR && id <= IDC_RULER_SAVE) {
          RulerGuidesButton(dialog, *d, id);
          return TRUE;
        }
        if (id == IDC_RULER_TOPORIGIN) return g.RulerTopOrigin = on, TRUE;
        if (id == IDC_RULER_SHOWGUIDES) return g.RulerShowGuides = on, TRUE;
        for (const auto &b : kFlagBoxes)
          if (id == b.id) {
            g.RulerFlag = on ? g.RulerFlag | b.bit : g.RulerFlag & ~b.bit;
            return TRUE;
          }
      }
      if (id == IDC_RULER_COLOR && code == PBN_PRESS) {
        ColorSwatch s = SwatchOf(g.RulerGuidesColor);
        // Packs the bytes back in SwatchOf's order; any result but 1 keeps the old colour.
        if (PickColor(dialog, &s, PICKER_SETTING) == 1) g.RulerGuidesColor = s.red << 16 | s.green << 8 | s.blue;
        ShowColor(dialog, g);
        return TRUE;
      }
      if ((id == IDC_RULER_ORIGINX || id == IDC_RULER_ORIGINY) && code == NCN_CHANGED) {
        const int unit = UnitFormIndex(g.RulerUnits, RULER_PIXELS), a = id == IDC_RULER_ORIGINY;
        // The typed value goes to RulerOrigin, and from there to the forms of this axis alone, so
        // a later change of unit finds them ready.
        if (unit >= 0 && ReadSpin(dialog, id, unit, &g.RulerOrigin[a]))
          RulerConvertUnits(&g, RULER_CONVERT | (a ? RULER_CONVERT_ORIGIN_Y : RULER_CONVERT_ORIGIN_X));
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// The resolution of the window's image, or without one the options' new
// image resolution; 0 is 300.
void ResolutionOf(HWND window, const OptionBlock &o, int32_t dpi[2]) {
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  // Each axis is taken on its own, since an image may have different resolutions across and down.
  for (int a = 0; a < 2; a++) dpi[a] = DpiOf(r ? r->Resolution[a] : o.newImageDpi);
}

// ---- Set Guide

struct GuideDialog {
  // A copy whose slot after the last guide holds the place being typed; its count does not include
  // that slot until the dialog succeeds.
  GuidesRecord g;
  // Borrowed from the window and may be null, in which case the range is a single pixel and no row
  // is flipped.
  const ImageRecord *image;
  int list;
  bool filling;
};

void SetGuideSpinSetup(HWND dialog, GuideDialog &d) {
  const int unit = std::max(UnitFormIndex(d.g.RulerUnits, RULER_PIXELS), 0);
  const int32_t extent = d.image ? (d.list ? d.image->Height : d.image->Width) : 1;
  d.filling = true;
  // The last valid place is extent - 1: an image 1000 pixels wide allows 0 to 999.
  SetSpin(GetDlgItem(dialog, IDC_SETGUIDE_PLACE), unit, d.g.RulerDpi[d.list ? 1 : 0], 0, std::max(extent - 1, 0), 0);
  d.filling = false;
  static const UINT names[] = {IDS_GUIDEUNITS_PIXELS, IDS_GUIDEUNITS_INCHES, IDS_GUIDEUNITS_MILLIMETERS,
                               IDS_GUIDEUNITS_POINTS};
  SetDlgItemTextA(dialog, IDC_SETGUIDE_UNITS, GetResString(names[unit]));
  SetWindowTextA(dialog, GetResString(d.list ? IDS_SETHORZGUIDE : IDS_SETVERTGUIDE));
}

// The typed place into the new slot: pixels, y from the top with a top origin.
void ReadSetGuideSpin(HWND dialog, GuideDialog &d) {
  // An unknown unit is read as pixels, just as in SetGuideSpinSetup; the two must agree, or the
  // spin's value would be read as the wrong type.
  const int unit = std::max(UnitFormIndex(d.g.RulerUnits, RULER_PIXELS), 0);
  int32_t form = 0;
  if (!ReadSpin(dialog, IDC_SETGUIDE_PLACE, unit, &form)) return;
  int32_t p = GuideUnitConvert(d.g, form, unit, d.list ? 2 : 1);
  // Guides are stored as rows from the bottom. In an image 100 high, a typed 0 becomes row 99 and
  // a typed 99 becomes row 0.
  if (d.list && d.g.RulerTopOrigin && d.image) p = d.image->Height - p - 1;
  // Overwrites the same slot at each change and leaves the count alone; RunSetGuideDialog has made
  // sure that the slot exists.
  d.g.guides[d.list][d.g.count[d.list]] = p;
}

INT_PTR CALLBACK SetGuideDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  GuideDialog *d = (GuideDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (GuideDialog *)lParam;
      SetGuideSpinSetup(dialog, *d);
      if (s_guideRect.right > s_guideRect.left) PlaceWindow(dialog, &s_guideRect);
      return TRUE;
    case WM_MOVE: GetWindowRect(dialog, &s_guideRect); break;
    case WM_COMMAND:
      if (!d) break;
      if (OptionsDialogButton(dialog, LOWORD(wParam), IDD_SETGUIDE)) return TRUE;
      // The notification from setting up the spin is skipped by the filling flag.
      if (!d->filling && LOWORD(wParam) == IDC_SETGUIDE_PLACE && HIWORD(wParam) == NCN_CHANGED) {
        ReadSetGuideSpin(dialog, *d);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Returns 2 when the dialog cannot be run: no record, a full list or no memory. Otherwise the
// dialog's own result is returned, and 1 is the one that adds the guide.
int RunSetGuideDialog(HWND window, GuidesRecord *guides) {
  if (!guides) return 2;
  const int list = (guides->RulerFlag & GUIDES_SET_HORIZONTAL) ? GUIDE_HORIZONTAL : GUIDE_VERTICAL;
  // Guarantees a free slot for the typed place, which is written at index count.
  if (guides->count[list] < 0 || guides->count[list] >= GUIDES_MAX) return 2;
  Locked<CritSec> lock(g_dialogLock);
  GuideDialog *d = new (std::nothrow) GuideDialog{*guides, WindowRecord(window), list, false};
  if (!d) return 2;
  // The guide starts at 0 with the spin.
  const ImageRecord *r = d->image;
  // Needed because the spin's first value is not read back: someone accepting 0 untouched would
  // otherwise get the slot's old content. With a top origin, 0 in an image 600 high is row 599.
  d->g.guides[list][d->g.count[list]] = list && d->g.RulerTopOrigin && r ? r->Height - 1 : 0;
  const int result = (int)RunDialogParam(g_instance, IDD_SETGUIDE, g_frame, SetGuideDlgProc, (LPARAM)d);
  if (result == 1) {
    // Counting the slot is what turns it into a guide, so it happens only on success.
    d->g.count[list]++;
    *guides = d->g;
  }
  delete d;
  return result;
}

// Runs the dialog on a copy and writes it back only on result 1, so cancelling also drops the
// resolution set below.
int ViewRulersDialog(HWND window, GuidesRecord *guides) {
  if (!guides) return 2;
  Locked<CritSec> lock(g_dialogLock);
  RulerDialog *d = new (std::nothrow) RulerDialog{*guides, window, false};
  if (!d) return 2;
  int32_t dpi[2];
  ResolutionOf(window, ThreadOptions(), dpi);
  // Must precede the dialog, whose spins take their ranges and origin from the record's resolution
  // and forms.
  RulerSetResolution(&d->g, dpi);
  const int result = (int)RunDialogParam(g_instance, IDD_RULERS, g_frame, RulerOptionsDlgProc, (LPARAM)d);
  if (result == 1) *guides = d->g;
  delete d;
  return result;
}

// Makes or takes away a picture window's rulers and lays the window out again.
static void SetRulersOf(HWND child, bool on) {
  // The window may have closed before the call reached this thread.
  if (!IsWindow(child)) return;
  if (on)
    CreateRulers(child);
  else
    DestroyRulers(child);
  RECT client;
  GetClientRect(child, &client);
  // The window's size has not changed, so Windows sends no WM_SIZE; sending one with the present
  // client size makes the window lay itself out with or without rulers.
  SendMessageA(child, WM_SIZE, IsZoomed(child) ? SIZE_MAXIMIZED : SIZE_RESTORED,
               MAKELPARAM(client.right, client.bottom));
}
static void ShowRulersOf(void *child) { SetRulersOf((HWND)child, true); }
static void HideRulersOf(void *child) { SetRulersOf((HWND)child, false); }

// The defaults record carries the settings: the image's guides go into it, the dialog edits it,
// and the result is copied to the image. When a queue skips the dialog, the defaults are applied
// as they stand, as ViewRulersQueueHook prepared them.
int CmdViewRulers(CommandCall &c) {
  ImageRecord *r = c.record;
  if (!GetCommandState(r, c.command) && r && !QueuePlaying()) return CommandGate(c);
  if (!QueueSkipsDialog()) {
    if (r && r->Guides) StoreGuidesDefaults(*r->Guides);
    GuidesRecord &d = GuidesDefaults();
    // Any result but 1 ends the command here, before the image is touched or the command recorded.
    if (ViewRulersDialog(c.record ? c.pane : nullptr, &d) != 1) return 0;
    StoreGuidesDefaults(d);
  }
  if (r) {
    const GuidesRecord &d = GuidesDefaults();
    if (!r->Guides) {
      // An image without a guides record gets one only if the rulers are on; otherwise it stays
      // without.
      if (d.RulerState == RULER_ON && AllocImageGuides(r, 1) != ZE_OK) {
        ReportError(ZE_NOMEM, nullptr);
        return 0;
      }
    } else {
      *r->Guides = d;
      // The copied defaults may carry another image's size, which would mislead a later rescale.
      r->Guides->imageSize[0] = r->Width, r->Guides->imageSize[1] = r->Height;
    }
    // Read before the state changes, so that ruler windows are made or destroyed only on a real
    // change; rulers that stay on are just redrawn.
    const bool was = (r->ImageState & IS_RULERS) != 0;
    const bool on = r->Guides && d.RulerState != RULER_OFF;
    // The copied marks belong to no present pointer position, so both are cleared to none.
    if (r->Guides) r->Guides->mark[0] = r->Guides->mark[1] = -1;
    if (on)
      r->ImageState |= IS_RULERS;
    else
      r->ImageState &= ~IS_RULERS;
    // Without a child window in the call, the parent of the image's pane is taken; with neither,
    // the state changes but no window does.
    HWND child = c.child ? c.child : (r->Pane ? GetParent(r->Pane) : nullptr);
    if (on != was && child) {
      // The ruler windows belong to the picture window's thread: made on a
      // queue's thread they would go when that thread ends.
      RunOnFrameThread(on ? ShowRulersOf : HideRulersOf, child);
    } else if (on) {
      RedrawRulers(r, 4 | 8);
    }
    if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
  }
  ClearShowDialog();
  RecordCommand(c, c.command);
  return 0;
}

// Keeps the defaults record in step with a queue line: QH_TOKEN resets it from the image,
// QH_PARSED turns what was parsed into usable forms, and CmdViewRulers then applies the result.
int ViewRulersQueueHook(HWND window, QueueContext *queue, int mode) {
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  // Brings RulerOrigin up to date with the current unit's form, so that the line written shows the
  // origin in that unit.
  auto recordForms = [] {
    GuidesRecord &g = GuidesDefaults();
    RulerConvertUnits(&g, 0);
    StoreGuidesDefaults(g);
  };
  switch (mode) {
    case QH_RECORD: recordForms(); break;
    case QH_TOKEN: {
      // A line starts from the image's record, with no file and no resize answer.
      if (r && r->Guides) StoreGuidesDefaults(*r->Guides);
      // Without this a line naming no file would load the one left from an earlier line or dialog.
      g_guidesFileName[0] = 0;
      GuidesRecord &g = GuidesDefaults();
      // Cleared for the same reason: ReadGuidesFile takes this bit as the answer to its resize
      // question when dialogs are skipped.
      g.RulerFlag &= ~GUIDES_QUEUE_RESIZE;
      StoreGuidesDefaults(g);
      break;
    }
    case QH_PARSED: {
      GuidesRecord &g = GuidesDefaults();
      // The file is read as the line plays, not when it is only read or written.
      if (g_guidesFileName[0] && queue && (queue->flags & QF_PLAYING)) {
        // Mode 0 replaces the guides rather than merging.
        const int result = ReadGuidesFile(window, &g, g_guidesFileName, 0);
        if (result != 0) {
          if (result != ZE_REPORTED) ReportError(result, g_guidesFileName);
          // Leaves before the forms are rebuilt and stored; a declined question has no message of
          // its own here.
          return QR_PROCESS;
        }
      }
      // The resolution is written directly instead of through RulerSetResolution, because the next
      // call rebuilds both axes' forms from RulerOrigin as parsed.
      ResolutionOf(window, queue && queue->options ? *queue->options : ThreadOptions(), g.RulerDpi);
      RulerConvertUnits(&g, RULER_CONVERT_ALL);
      StoreGuidesDefaults(g);
      break;
    }
    case QH_INSERT:
      recordForms();
      // When the image has guides of its own, they take the place of the defaults just stored.
      if (r && r->Guides) StoreGuidesDefaults(*r->Guides);
      break;
    default: break;
  }
  return 0;
}
