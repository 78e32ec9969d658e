// Page setup: each image's page-setup record, the Page Setup dialog, the
// command File > Page Setup, the page-setup options' settings and the queue
// hook of FILE:PAGE-SETUP and FILE:PRINT.
#include "queue/queue.h"
#include "queue/printing/pagesetup.h"
#include "queue/printing/printlayout.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagemem.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "formats/dialogs/filedialogs.h"
#include "platform/zaraz/numericvalue.h"
#include "resources/resource.h"
#include <commdlg.h>
#include <cstring>
#include <new>

namespace {

// Reached through the image hooks below; a create of 0 makes AllocPageSetup delete the record and
// any printer context still on it.
void FreeOnImage(ImageRecord *r) { AllocPageSetup(r, 0); }
const ImageHooks kPageSetupHooks{nullptr, FreeOnImage, nullptr};
// The constructor of this static object registers the hooks while the program loads, so no
// start-up code has to call it. The hooks are passed by address and therefore need static storage.
const struct Registration {
  Registration() { RegisterImageHooks(&kPageSetupHooks); }
} s_registration;

// Falls back to 100, a square pixel, for a null image or one whose aspect is zero or negative.
int16_t ImageAspect(const ImageRecord *r) { return r && r->AspectY > 0 ? r->AspectY : 100; }

// ---- The dialog, on one working copy under the dialog lock.

PageSetupInfo s_page;
ImageRecord *s_image;  // whose pixels derive sizes; may be null
int s_unit;            // row of g_pageUnits
// Set while code writes to the controls. PageSetupProc then ignores their change messages, which
// would otherwise read rounded text back into s_page: a width of 4.3333 shown as 4.33 would become
// 4.33.
bool s_filling;

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
void Check(HWND dlg, int id, bool on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on); }

// Natural size sets both width and height from the image; otherwise the width is kept and the
// height follows it in proportion. Without an image the sizes stay as they are.
void DeriveSize() {
  if (!s_image) return;
  if (s_page.flags & PAGE_NATURAL)
    NaturalPrintSize(s_image, &s_page);
  else
    s_page.size[1] =
        ProportionalPrintHeight(s_page.size[0], s_image->Width, s_image->Height, s_page.aspect[0], s_page.aspect[1]);
}

// s_page holds inches and only the display is scaled: with a factor of 72, half an inch shows as
// 36.00. The limits low and 9999.9 are not scaled, so they apply to the number as shown.
void ShowLength(HWND dlg, int id, double inches, double low) {
  const double f = g_pageUnits[s_unit].factor;
  SetDecimalSpin(dlg, id, low, 9999.9, 2, inches * f);
}

// typed names the field the user is typing in, which is left alone so that its text is not
// rewritten under the caret. The default 0 matches no field and refreshes all four.
void ShowLengths(HWND dlg, int typed = 0) {
  s_filling = true;
  if (typed != IDC_PAGE_WIDTH) ShowLength(dlg, IDC_PAGE_WIDTH, s_page.size[0], 0.1);
  if (typed != IDC_PAGE_HEIGHT) ShowLength(dlg, IDC_PAGE_HEIGHT, s_page.size[1], 0.1);
  if (typed != IDC_PAGE_LEFT) ShowLength(dlg, IDC_PAGE_LEFT, s_page.margins[0], 0);
  if (typed != IDC_PAGE_TOP) ShowLength(dlg, IDC_PAGE_TOP, s_page.margins[1], 0);
  s_filling = false;
}

void ShowEnabling(HWND dlg) {
  const int32_t f = s_page.flags;
  // Fit to page and natural size both fix the printed size, so width and height are locked. The
  // margins then stay open even when centring is on; without either flag, centring locks the
  // margin of its direction.
  const bool sized = (f & (PAGE_FITPAGE | PAGE_NATURAL)) != 0;
  Enable(dlg, IDC_PAGE_LEFT, sized || !(f & PAGE_CENTERX));
  Enable(dlg, IDC_PAGE_TOP, sized || !(f & PAGE_CENTERY));
  Enable(dlg, IDC_PAGE_WIDTH, !sized);
  Enable(dlg, IDC_PAGE_HEIGHT, !sized);
  Enable(dlg, IDC_PAGE_PERCENT, (f & PAGE_NATURAL) != 0);
  const bool caption = (f & PAGE_CAPTION) != 0;
  for (int id : {IDC_PAGE_CAPTIONTEXT, IDC_PAGE_FONTS, IDC_PAGE_FONTNAME, IDC_PAGE_ALIGNLEFT, IDC_PAGE_ALIGNCENTER,
                 IDC_PAGE_ALIGNRIGHT, IDC_PAGE_ABOVE, IDC_PAGE_BELOW})
    Enable(dlg, id, caption);
  // Raw CMYK has a meaning only for an image of five bytes a pixel.
  Enable(dlg, IDC_PAGE_RAWCMYK, s_image && s_image->PixelBytes == 5);
}

// The check boxes of the page-setup flags.
const struct {
  // PAGE_CAPTIONABOVE has no row, since the Above and Below radio buttons set it in PageSetupProc.
  // A new check box needs a row here and its id among the cases that call FlagClicked.
  int id;
  int32_t flag;
} s_flagBoxes[] = {
    {IDC_PAGE_HCENTER, PAGE_CENTERX}, {IDC_PAGE_VCENTER, PAGE_CENTERY},     {IDC_PAGE_CROPMARKS, PAGE_CROPMARKS},
    {IDC_PAGE_CAPTION, PAGE_CAPTION}, {IDC_PAGE_GRAYSCALE, PAGE_GRAYSCALE}, {IDC_PAGE_BORDER, PAGE_BORDER},
    {IDC_PAGE_FITPAGE, PAGE_FITPAGE}, {IDC_PAGE_NATURAL, PAGE_NATURAL},     {IDC_PAGE_RAWCMYK, PAGE_RAWCMYK}};

// Sets every box again, because one click can clear the flag of another box.
void ShowFlags(HWND dlg) {
  const int32_t f = s_page.flags;
  for (const auto &b : s_flagBoxes) Check(dlg, b.id, (f & b.flag) != 0);
  ShowEnabling(dlg);
}

void Fill(HWND dlg) {
  s_filling = true;
  SendDlgItemMessageA(dlg, IDC_PAGE_UNITS, CB_RESETCONTENT, 0, 0);
  // The list has to keep the order of g_pageUnits, for its row number is used directly as s_unit.
  for (const PageUnit &u : g_pageUnits) SendDlgItemMessageA(dlg, IDC_PAGE_UNITS, CB_ADDSTRING, 0, (LPARAM)u.name);
  SendDlgItemMessageA(dlg, IDC_PAGE_UNITS, CB_SETCURSEL, (WPARAM)s_unit, 0);
  SetDecimalSpin(dlg, IDC_PAGE_PERCENT, 0.1, 9999.9, 1, s_page.percent);
  SetWholeSpin(dlg, IDC_PAGE_ASPECT, 1, 999, s_page.aspect[0]);
  SendDlgItemMessageA(dlg, IDC_PAGE_CAPTIONTEXT, EM_LIMITTEXT, PRINT_CAPTION_MAX, 0);
  SetDlgItemTextA(dlg, IDC_PAGE_CAPTIONTEXT, s_page.caption);
  SetDlgItemTextA(dlg, IDC_PAGE_FONTNAME, s_page.font.lfFaceName);
  // The alignment is stored as the id of its radio button. A value outside the three ids shows as
  // centred, but s_page.align itself changes only when a button is clicked.
  const int align = s_page.align >= PAGE_ALIGNLEFT && s_page.align <= PAGE_ALIGNRIGHT ? s_page.align : PAGE_ALIGNCENTER;
  CheckRadioButton(dlg, IDC_PAGE_ALIGNLEFT, IDC_PAGE_ALIGNRIGHT, align);
  CheckRadioButton(dlg, IDC_PAGE_ABOVE, IDC_PAGE_BELOW,
                   s_page.flags & PAGE_CAPTIONABOVE ? IDC_PAGE_ABOVE : IDC_PAGE_BELOW);
  // Cleared before the last two calls: setting a check box by code sends no click, and ShowLengths
  // raises the flag itself.
  s_filling = false;
  ShowFlags(dlg);
  ShowLengths(dlg);
}

void ChooseCaptionFont(HWND dlg) {
  COLORREF color = (COLORREF)s_page.color;
  // PickCaptionFont writes its results only when the user accepts, so a cancel leaves font, size
  // and colour as they were.
  if (!PickCaptionFont(dlg, &s_page.font, &s_page.fontSize, &color, 0, IDH_PAGE_FONTS)) return;
  s_page.color = (int32_t)color;
  SetDlgItemTextA(dlg, IDC_PAGE_FONTNAME, s_page.font.lfFaceName);
}

void FlagClicked(HWND dlg, int id) {
  for (const auto &b : s_flagBoxes) {
    if (b.id != id) continue;
    if (Checked(dlg, id))
      s_page.flags |= b.flag;
    else
      s_page.flags &= ~b.flag;
  }
  // Fit to page and natural size exclude each other.
  if (id == IDC_PAGE_FITPAGE && (s_page.flags & PAGE_FITPAGE)) s_page.flags &= ~PAGE_NATURAL;
  // Turning natural size on replaces the sizes at once. Turning it off keeps the last derived
  // sizes as the starting point for typing.
  if (id == IDC_PAGE_NATURAL && (s_page.flags & PAGE_NATURAL)) {
    s_page.flags &= ~PAGE_FITPAGE;
    DeriveSize();
    ShowLengths(dlg);
  }
  ShowFlags(dlg);
}

// Brings the shown number back to inches by dividing by the unit's factor, and answers whether id
// was one of its fields.
bool SpinChanged(HWND dlg, int id) {
  const double f = g_pageUnits[s_unit].factor;
  switch (id) {
    case IDC_PAGE_WIDTH:
      s_page.size[0] = SpinDecimal(dlg, id) / f;
      // A new width pulls the height along. A typed height is taken alone and does not move the
      // width, so it holds until the width or the aspect changes.
      DeriveSize();
      ShowLengths(dlg, id);
      return true;
    case IDC_PAGE_HEIGHT: s_page.size[1] = SpinDecimal(dlg, id) / f; return true;
    case IDC_PAGE_LEFT: s_page.margins[0] = SpinDecimal(dlg, id) / f; return true;
    case IDC_PAGE_TOP: s_page.margins[1] = SpinDecimal(dlg, id) / f; return true;
    case IDC_PAGE_ASPECT:
      s_page.aspect[0] = (int16_t)SpinWhole(dlg, id);
      DeriveSize();
      ShowLengths(dlg);
      return true;
    case IDC_PAGE_PERCENT:
      s_page.percent = SpinDecimal(dlg, id);
      // The percentage is stored either way but changes the sizes only while natural size is on.
      if (s_page.flags & PAGE_NATURAL) {
        DeriveSize();
        ShowLengths(dlg);
      }
      return true;
  }
  return false;
}

INT_PTR CALLBACK PageSetupProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreOnFrame(dlg);
      Fill(dlg);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // The common buttons are handled first, even while the controls are being filled; nothing
      // else in this procedure ends the dialog.
      if (OptionsDialogButton(dlg, id, CMD_FilePageSetup)) return TRUE;
      if (s_filling) return FALSE;
      switch (id) {
        case IDC_PAGE_UNITS:
          if (code == CBN_SELCHANGE) {
            const LRESULT row = SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL answers -1 without a selection, which the test rejects. Only the unit
            // changes; the lengths remain in inches and are shown afresh.
            if (row >= 0 && row < 3) s_unit = (int)row, s_page.units = g_pageUnits[row].id;
            ShowLengths(dlg);
          }
          return TRUE;
        case IDC_PAGE_CAPTIONTEXT:
          // The count includes the ending zero, so PRINT_CAPTION_MAX + 1 must not exceed the size
          // of caption.
          if (code == EN_CHANGE) GetDlgItemTextA(dlg, id, s_page.caption, PRINT_CAPTION_MAX + 1);
          return TRUE;
        case IDC_PAGE_FONTS:
          if (code == BN_CLICKED) ChooseCaptionFont(dlg);
          return TRUE;
        case IDC_PAGE_ALIGNLEFT:
        case IDC_PAGE_ALIGNCENTER:
        case IDC_PAGE_ALIGNRIGHT:
          // The control's id is the stored value, so the PAGE_ALIGN constants and the ids of these
          // buttons must stay equal.
          if (code == BN_CLICKED) s_page.align = id;
          return TRUE;
        case IDC_PAGE_ABOVE:
        case IDC_PAGE_BELOW:
          if (code == BN_CLICKED) {
            if (id == IDC_PAGE_ABOVE)
              s_page.flags |= PAGE_CAPTIONABOVE;
            else
              s_page.flags &= ~PAGE_CAPTIONABOVE;
          }
          return TRUE;
        case IDC_PAGE_HCENTER:
        case IDC_PAGE_VCENTER:
        case IDC_PAGE_CROPMARKS:
        case IDC_PAGE_CAPTION:
        case IDC_PAGE_GRAYSCALE:
        case IDC_PAGE_BORDER:
        case IDC_PAGE_FITPAGE:
        case IDC_PAGE_NATURAL:
        case IDC_PAGE_RAWCMYK:
          if (code == BN_CLICKED) FlagClicked(dlg, id);
          return TRUE;
      }
      if (code == NCN_CHANGED) return SpinChanged(dlg, id);
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

// Makes the record when create is nonzero and frees it when it is 0. Both can be repeated: an
// existing record is kept with its settings, and freeing an image that has none does nothing.
int AllocPageSetup(ImageRecord *r, int create) {
  if (!r) return ZE_NOMEM;
  PageSetupRecord *s = (PageSetupRecord *)r->PageSetup;
  if (!create) {
    if (s && s->printer) DeleteDC(s->printer);
    delete s;
    r->PageSetup = nullptr;
    return ZE_OK;
  }
  if (s) return ZE_OK;
  // The empty braces zero the record, so it starts with no printer context and not printing.
  s = new (std::nothrow) PageSetupRecord{};
  if (!s) return ZE_NOMEM;
  // A new record begins as a copy of the calling thread's options; later changes to either do not
  // reach the other.
  s->info = ThreadOptions().pageSetup;
  r->PageSetup = (::PageSetupRecord *)s;
  return ZE_OK;
}

// The pointer leads into the image's record and is good only until that record is freed.
PageSetupInfo *ImagePageSetup(ImageRecord *r) {
  return r && r->PageSetup ? &((PageSetupRecord *)r->PageSetup)->info : nullptr;
}

void NaturalPrintSize(ImageRecord *r, PageSetupInfo *p) {
  if (!r || !p) return;
  double size[2];
  // The result goes to a local pair first, so a refusal by NaturalPrintInches leaves the old size
  // standing.
  if (NaturalPrintInches(r->Width, r->Height, r->Resolution[0], p->percent, p->aspect[0], p->aspect[1], size))
    p->size[0] = size[0], p->size[1] = size[1];
}

bool PickCaptionFont(HWND owner, LOGFONTA *font, int32_t *decipoints, COLORREF *color, DWORD flags, UINT helpContext) {
  // The chooser works on a copy, and the caller's font, size and colour are written together after
  // it was accepted.
  LOGFONTA chosen = *font;
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &chosen;
  cf.iPointSize = *decipoints;
  cf.rgbColors = *color;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | flags;
  {
    // The chooser starts at the caption's size: the font's height follows it.
    WindowDC screen(nullptr);
    // A negative height asks Windows for the height of the characters rather than of the cell. The
    // screen's context is released at the end of this block, before the modal chooser opens.
    chosen.lfHeight = -CaptionFontHeight(*decipoints, GetDeviceCaps(screen, LOGPIXELSY));
  }
  BOOL ok;
  {
    ModalScope help(helpContext);
    ok = ChooseFontA(&cf);
  }
  if (!ok) {
    // ChooseFont fails both on cancel and on error; a code of 0 means the user cancelled, which is
    // not reported.
    if (const DWORD code = CommDlgExtendedError()) ReportCommDlgError(code, owner);
    return false;
  }
  *font = chosen;
  *decipoints = cf.iPointSize;
  *color = cf.rgbColors;
  return true;
}

void DefaultCaptionFont(LOGFONTA *font, int decipoints) {
  // Saved first, because GetObject overwrites the whole structure with the system font. A font
  // that had a face name gets its face, weight and style back; one without becomes plain Times New
  // Roman.
  LOGFONTA was = *font;
  GetObjectA(GetStockObject(SYSTEM_FONT), sizeof *font, font);
  WindowDC screen(nullptr);
  font->lfHeight = CaptionFontHeight(decipoints, GetDeviceCaps(screen, LOGPIXELSY));
  // A width of 0 lets Windows pick the width that suits the height.
  font->lfWidth = 0;
  if (was.lfFaceName[0]) {
    font->lfWeight = was.lfWeight, font->lfItalic = was.lfItalic;
    font->lfUnderline = was.lfUnderline, font->lfStrikeOut = was.lfStrikeOut;
    memcpy(font->lfFaceName, was.lfFaceName, sizeof font->lfFaceName);
  } else {
    font->lfWeight = FW_NORMAL;
    font->lfItalic = font->lfUnderline = font->lfStrikeOut = 0;
    font->lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    CopyText(font->lfFaceName, sizeof font->lfFaceName, "Times New Roman");
  }
}

// Answers 1 when the settings were accepted, and only then writes block; a null block answers 2.
int PageSetupDialog(HWND window, PageSetupInfo *block) {
  if (!block) return 2;
  // The working copy and its companions are statics, so two dialogs must not run at once. The lock
  // is held until the modal dialog has closed.
  Locked<CritSec> lock(g_dialogLock);
  s_page = *block;
  s_image = WindowRecord(window);
  s_unit = PageUnitRow(s_page.units);
  // Writes back the id of the row in use, so that units and s_unit agree from the start.
  s_page.units = g_pageUnits[s_unit].id;
  if (s_page.aspect[0] <= 0) s_page.aspect[0] = 100;
  if (s_page.aspect[1] <= 0) s_page.aspect[1] = 100;
  // A height of 0 or less means it is to be derived, and natural sizes are always worked out anew
  // for this image.
  if (s_page.size[1] <= 0 || (s_page.flags & PAGE_NATURAL)) DeriveSize();
  const INT_PTR rc = RunDialogParam(g_instance, IDD_PAGESETUP, window, PageSetupProc, 0);
  if (rc == 1) *block = s_page;
  // The image may be closed later, so no pointer to it stays behind.
  s_image = nullptr;
  return (int)rc;
}

int FilePageSetupCommand(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  PageSetupInfo &options = ThreadOptions().pageSetup;
  // The dialog step is skipped for a queue line that asks for none; the options, filled by the
  // line, then go straight to the image.
  if (!QueueSkipsDialog()) {
    // A queue's [DIALOG] line opens on the values the line gave; the user's
    // command on the image's own setup.
    if (!QueuePlaying()) {
      if (const PageSetupInfo *own = ImagePageSetup(c.record)) {
        options = *own;
      } else {
        options.aspect[0] = ImageAspect(c.record);
        // The options may still hold the height of another image; 0 makes PageSetupDialog derive
        // it from this one's proportions.
        options.size[1] = 0;
      }
    }
    if (PageSetupDialog(c.pane, &options) != 1) return 0;
    ClearShowDialog();
  }
  // Reached after the dialog was accepted or skipped, so a cancelled dialog leaves the image's
  // record alone.
  if (AllocPageSetup(c.record, 1) != ZE_OK) {
    ReportError(ZE_NOMEM, c.record->FileName);
    return 0;
  }
  *ImagePageSetup(c.record) = options;
  // Recorded last, when the options hold their final values for the line.
  RecordCommand(c, c.command);
  return 0;
}

// A nonzero direction loads the block from the settings and 0 stores it back; the caption's two
// branches show which way each goes.
void ExchangePageSetupSettings(OptionBlock *b, int direction) {
  PageSetupInfo &p = b->pageSetup;
  ExchangeValue(direction, p.margins, g_PageSetupMargins);
  ExchangeValue(direction, p.size, g_PageSetupSize);
  ExchangeValue(direction, p.units, g_PageSetupUnits);
  ExchangeValue(direction, p.spacing, g_PageSetupSpacing);
  ExchangeValue(direction, p.align, g_PageSetupAlign);
  ExchangeValue(direction, p.font, g_PageSetupFontStruct);
  ExchangeValue(direction, p.fontSize, g_PageSetupFontSize);
  ExchangeValue(direction, p.cropMarks, g_PageSetupCropMarks);
  ExchangeValue(direction, p.grayScale, g_PageSetupGrayScale);
  ExchangeValue(direction, p.graySteps, g_PageSetupGraySteps);
  ExchangeValue(direction, p.borderWidth, g_PageSetupBorderWidth);
  ExchangeValue(direction, p.color, g_PageSetupColor);
  ExchangeValue(direction, p.percent, g_PageSetupPercent);
  ExchangeValue(direction, p.flags, g_PageSetupFlag);
  if (direction) {
    // The pixel aspect belongs to an image and is not a setting, so loading starts it at 100 by
    // 100.
    p.aspect[0] = p.aspect[1] = 100;
    CopyText(p.caption, sizeof p.caption, g_PageSetupCaption);
  } else {
    CopyText(g_PageSetupCaption, sizeof g_PageSetupCaption, p.caption);
  }
}

// Runs for both commands: at QH_TOKEN it prepares defaults before the line's values are read, and
// after parsing it settles what depends on them. It answers QR_DISPATCH on every path.
int PageSetupQueueHook(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o || !queue->command) return QR_DISPATCH;
  const bool setup = queue->command->id == CMD_FilePageSetup;
  ImageRecord *r = WindowRecord(window);
  if (mode == QH_TOKEN) {
    if (setup) {
      // A line describes the whole setup: without these resets, a caption or flag of an earlier
      // line would carry over.
      o->pageSetup.caption[0] = 0;
      o->pageSetup.flags = PAGE_CENTERX | PAGE_CENTERY;
    }
    if (r && !r->PageSetup) {
      // Done before AllocPageSetup, which copies the thread's options into the new record.
      if (setup && !(queue->flags & QF_SHOWDIALOG)) o->pageSetup.aspect[0] = ImageAspect(r);
      AllocPageSetup(r, 1);
    }
  } else if (mode == QH_PARSED || mode == QH_PARSEDINLINE) {
    // Page setup fills the options, which the command later copies to the image; the print command
    // works on the image's own record, which may not exist.
    PageSetupInfo *p = setup ? &o->pageSetup : ImagePageSetup(r);
    if (p) {
      // A caption flag without text would ask for an empty caption, so it is cleared.
      if (!p->caption[0]) p->flags &= ~PAGE_CAPTION;
      if (p->flags & PAGE_NATURAL) NaturalPrintSize(r, p);
    }
  }
  return QR_DISPATCH;
}
