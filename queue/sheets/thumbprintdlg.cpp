// The contact sheets' dialogs: Thumbnails Print Options (15800) with its
// live preview, the printer dialogs and the paper they give, the page range
// and resolution of metafiles and the clipboard (15840), the "Printing"
// dialog (32600), and the options' settings.
#include "queue/sheets/thumbprint.h"
#include "queue/sheets/thumbprintint.h"
#include "queue/queue.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "formats/dialogs/filedialogs.h"
#include "panels/panels.h"
#include "panels/colour/swatch.h"
#include "platform/zaraz/numericvalue.h"
#include "resources/resource.h"
#include <commdlg.h>
#include <cstdio>
#include <vector>

namespace {

// DeviceCapabilities gives paper sizes in tenths of a millimetre and the options keep inches: 2159
// tenths times this factor is 8.5.
constexpr double kInchesPerTenthMm = 0.003937007874015748;

// ---- The options' settings

ThumbPrintOptions s_current;
// Set by the first CurrentThumbPrintOptions call, so the settings are read once and later calls
// return the same block.
bool s_currentRead;

// Serves both directions, so an option needs one line here: toBlock nonzero copies settings into
// the block, zero copies the block into the settings. Paper size, page numbers and page count take
// no part and are not stored.
void Exchange(ThumbPrintOptions *o, int toBlock) {
  ExchangeValue(toBlock, o->columns, g_ThumbPrtOptsLayout[0]);
  ExchangeValue(toBlock, o->rows, g_ThumbPrtOptsLayout[1]);
  ExchangeValue(toBlock, o->margins[0], g_ThumbPrtOptsMarginL);
  ExchangeValue(toBlock, o->margins[1], g_ThumbPrtOptsMarginR);
  ExchangeValue(toBlock, o->margins[2], g_ThumbPrtOptsMarginT);
  ExchangeValue(toBlock, o->margins[3], g_ThumbPrtOptsMarginB);
  ExchangeValue(toBlock, o->spacing[0], g_ThumbPrtOptsSpacingH);
  ExchangeValue(toBlock, o->spacing[1], g_ThumbPrtOptsSpacingV);
  ExchangeValue(toBlock, o->font, g_ThumbPrtOptsFontStruct);
  ExchangeValue(toBlock, o->fontSize, g_ThumbPrtOptsFontSize);
  // The unsigned fields travel through signed locals, which are filled before the exchange for the
  // storing direction and copied back after it for the reading one.
  int32_t fontColor = (int32_t)o->fontColor, border = (int32_t)o->borderColor, caption = (int32_t)o->captionFlags,
          flags = (int32_t)o->flags;
  ExchangeValue(toBlock, fontColor, g_ThumbPrtOptsFontColor);
  ExchangeValue(toBlock, border, g_ThumbPrtOptsBorderColor);
  ExchangeValue(toBlock, caption, g_ThumbPrtOptsCaptionFlag);
  ExchangeValue(toBlock, flags, g_ThumbPrtOptsFlag);
  o->fontColor = (COLORREF)fontColor, o->borderColor = (uint32_t)border, o->captionFlags = (uint32_t)caption;
  o->flags = (uint32_t)flags;
  ExchangeValue(toBlock, o->borderPen, g_ThumbPrtOptsBorderPen);
  ExchangeValue(toBlock, o->device, g_ThumbPrtOptsDevice);
  ExchangeValue(toBlock, o->dpi, g_ThumbPrtOptsDpi);
  if (toBlock) {
    CopyText(o->header, sizeof o->header, g_ThumbPrtOptsHeaderStr);
    CopyText(o->footer, sizeof o->footer, g_ThumbPrtOptsFooterStr);
  } else {
    CopyText(g_ThumbPrtOptsHeaderStr, sizeof g_ThumbPrtOptsHeaderStr, o->header);
    CopyText(g_ThumbPrtOptsFooterStr, sizeof g_ThumbPrtOptsFooterStr, o->footer);
  }
}

// ---- The "Printing" dialog

HWND s_printing;

// Cancel only clears the continue flag. The drawing stops when it next tests that flag, and
// SheetPrintingScope destroys the window, not this procedure.
INT_PTR CALLBACK PrintingProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Its Close is greyed: Cancel is the one way out.
    EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    SetSheetContinue(false);
    EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
    return TRUE;
  }
  return FALSE;
}

// Screen rectangles kept between openings. They are all zero until a first close, which the right
// > left tests recognise as "no place yet".
RECT s_printingPlace, s_dialogPlace;

// ---- Thumbnails Print Options, on a copy of the options

ThumbPrintOptions s_opts;
// Borrowed from the caller while the dialog runs; ThumbnailsPrintDialog sets it and clears it
// again.
ThumbnailCatalog *s_listing;
// True while the code itself sets controls. The dialog procedures then ignore the resulting
// notifications, which would otherwise read half-filled controls back into s_opts.
bool s_filling;
PRINTDLGA s_pd;  // kept for the whole run: the chosen printer and its settings persist
// The pixels at bits belong to the bitmap and go with it; w and h are the box size it was made
// for.
struct Preview {
  GdiObject<HBITMAP> bitmap;
  void *bits = nullptr;
  int w = 0, h = 0;
} s_preview;

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on); }
bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// Builds the picture in a 32-bit DIB section, from back to front: grey surround, white sheet, then
// the cells from DrawThumbnailPage. The finished pixels are then handed to the picture box.
void DrawPrintPreview(HWND dlg) {
  HWND box = GetDlgItem(dlg, IDC_TPRINT_PREVIEW);
  RECT client{};
  if (!box || !GetClientRect(box, &client) || client.right < 1 || client.bottom < 1) return;
  // The bitmap is reused until the box changes size. A failed creation also gets here again,
  // because w and h are set even then but the handle stays null.
  if (!s_preview.bitmap || s_preview.w != client.right || s_preview.h != client.bottom) {
    BITMAPINFOHEADER h;
    MakeRowBitmapInfo(&h, client.right, client.bottom, 32, 0, 0);
    s_preview.bitmap.reset(CreateDIBSection(nullptr, (BITMAPINFO *)&h, DIB_RGB_COLORS, &s_preview.bits, nullptr, 0));
    s_preview.w = client.right, s_preview.h = client.bottom;
    if (!s_preview.bitmap) return;
  }
  {
    // This inner scope ends before the pixels are sent, so the bitmap is out of the memory context
    // by then.
    MemoryDC dc(nullptr);
    SelectGuard use(dc, s_preview.bitmap.get());
    GdiObject<HBRUSH> grey(CreateSolidBrush(RGB(128, 128, 128)));
    FillRect(dc, &client, grey.get());
    const SheetDevice d = PreviewSheetDevice(client.right, client.bottom, s_opts.paperW, s_opts.paperH,
                                             (s_opts.flags & THUMBPRINT_LANDSCAPE) != 0);
    // The device's offsets are zero or negative, so negating them gives the sheet's corner. A 200
    // x 220 box with 8.5 x 11 paper has 20 dots per inch and a page 170 wide; offsetX is -15 and
    // the sheet starts at x = 15.
    const int x = (int)(-d.offsetX + 0.5), y = (int)(-d.offsetY + 0.5);
    SelectGuard pen(dc, GetStockObject(BLACK_PEN));
    SelectGuard fill(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, x, y, x + (int)(d.pageW + 0.5), y + (int)(d.pageH + 0.5));
    SetStretchBltMode(dc, COLORONCOLOR);
    // A cancelled output leaves the flag clear, and the preview would then stop before its first
    // cell.
    SetSheetContinue(true);
    DrawThumbnailPage(&s_opts, s_listing, dc, &client, SHEETMODE_PREVIEW);
    // GDI may still hold batched drawing; the bits of a DIB section are complete only after the
    // flush.
    GdiFlush();
  }
  PictureBoxImage image{};
  image.flags = PBF_PIXELS | PBF_CENTRE | PBF_FRAME;
  image.pixels = s_preview.bits;
  image.bitsPerPixel = 32;
  image.width = s_preview.w, image.height = s_preview.h;
  // Sent and not posted, since image lives on this stack frame.
  SendMessageA(box, PBM_SETPICTURE, 0, (LPARAM)&image);
}

// Recomputes all that follows from the columns, rows and selection. With 25 pictures at 4 x 5
// there are 2 pages; changing to 5 x 5 leaves 1, so a current page of 2 falls back to 1.
void UpdatePageCount(HWND dlg) {
  const int32_t selected = CountSelectedEntries(s_listing);
  s_opts.pageCount = SheetPageCount(selected, s_opts.columns, s_opts.rows);
  // Page 0 stands for an empty selection.
  if (s_opts.currentPage > s_opts.pageCount) s_opts.currentPage = selected ? 1 : 0;
  // A last page of 0, as Fill sets it, or one outside the range becomes the final page.
  if (s_opts.lastPage < s_opts.currentPage || s_opts.lastPage > s_opts.pageCount) s_opts.lastPage = s_opts.pageCount;
  s_filling = true;
  // The spin's upper limit stays at least 1 even without pages, so that its range is not inverted.
  SetWholeSpin(dlg, IDC_TPRINT_PAGE, 1, s_opts.pageCount > 0 ? s_opts.pageCount : 1, s_opts.currentPage);
  s_filling = false;
  char text[32];
  snprintf(text, sizeof text, "of %d", (int)s_opts.pageCount);
  SetDlgItemTextA(dlg, IDC_TPRINT_PAGEOF, text);
  Enable(dlg, IDC_TPRINT_PRINT, selected > 0);
  Enable(dlg, IDC_TPRINT_PAGE, selected > 0);
}

void ShowPaper(HWND dlg) {
  char text[96];
  snprintf(text, sizeof text, "Paper size: %.2f x %.2f inches", s_opts.paperW, s_opts.paperH);
  SetDlgItemTextA(dlg, IDC_TPRINT_PAPER, text);
}

// The paper of the printer the print dialogs hold (the default one the
// first time): its size and orientation.
void UpdatePaperSize(HWND dlg) {
  if (!s_pd.hDevMode) {
    // Asked again until there is a printer: one may be added meanwhile.
    s_pd.lStructSize = sizeof s_pd;
    s_pd.hwndOwner = dlg;
    // With this flag PrintDlg shows no window and just fills in the default printer. It requires
    // both handles to be null on entry, so a failure resets both and the next call can ask again.
    s_pd.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgA(&s_pd)) s_pd.hDevMode = s_pd.hDevNames = nullptr;
  }
  // Without a printer the paper keeps its former size; Fill calls ShowPaper itself to cover this
  // return.
  if (!s_pd.hDevMode || !s_pd.hDevNames) return;
  // Both handles are global memory, so the pointers hold only until the unlocks below, and the
  // device and port names point into that memory too.
  const DEVNAMES *names = (const DEVNAMES *)GlobalLock(s_pd.hDevNames);
  const DEVMODEA *mode = (const DEVMODEA *)GlobalLock(s_pd.hDevMode);
  if (names && mode) {
    const char *device = (const char *)names + names->wDeviceOffset;
    const char *port = (const char *)names + names->wOutputOffset;
    // A null buffer asks only for the number of papers, which sizes the two arrays.
    const int n = DeviceCapabilitiesA(device, port, DC_PAPERS, nullptr, nullptr);
    if (n > 0) {
      std::vector<WORD> ids((size_t)n);
      std::vector<POINT> sizes((size_t)n);
      // The ids and sizes are parallel lists: index i must mean the same paper in both, so both
      // calls have to return the count the arrays were made for.
      if (DeviceCapabilitiesA(device, port, DC_PAPERS, (char *)ids.data(), nullptr) == n &&
          DeviceCapabilitiesA(device, port, DC_PAPERSIZE, (char *)sizes.data(), nullptr) == n) {
        // A paper whose id is not in the list leaves paperW and paperH as they were.
        for (int i = 0; i < n; i++)
          if (ids[(size_t)i] == mode->dmPaperSize) {
            s_opts.paperW = sizes[(size_t)i].x * kInchesPerTenthMm;
            s_opts.paperH = sizes[(size_t)i].y * kInchesPerTenthMm;
          }
      }
    }
    // Only the flag records the orientation. paperW and paperH stay as the driver lists them, and
    // PreviewSheetDevice exchanges their roles for landscape.
    if (mode->dmOrientation != DMORIENT_PORTRAIT)
      s_opts.flags |= THUMBPRINT_LANDSCAPE;
    else
      s_opts.flags &= ~THUMBPRINT_LANDSCAPE;
  }
  if (mode) GlobalUnlock(s_pd.hDevMode);
  if (names) GlobalUnlock(s_pd.hDevNames);
  ShowPaper(dlg);
}

// Print setup (setup) or print: the printer's context for print, when
// setup=false and OK; failures said.
bool RunThumbPrintDlg(HWND dlg, bool setup, HDC *printer) {
  // The fields below are set afresh on each run, while hDevMode and hDevNames stay, which carries
  // the printer chosen in setup over to printing.
  s_pd.lStructSize = sizeof s_pd;
  s_pd.hwndOwner = dlg;
  s_pd.hDC = nullptr;
  // Only the print variant asks for a device context, so setup has none to delete.
  s_pd.Flags = PD_USEDEVMODECOPIES | PD_SHOWHELP | PD_NOSELECTION | (setup ? PD_PRINTSETUP : PD_RETURNDC);
  if (!setup) {
    s_pd.nMinPage = 1;
    // PrintDlg wants the from and to pages inside the minimum and maximum, so zero page numbers
    // are raised to 1 and an unusable last page becomes the maximum.
    s_pd.nMaxPage = (WORD)(s_opts.pageCount > 0 ? s_opts.pageCount : 1);
    s_pd.nFromPage = (WORD)(s_opts.currentPage > 0 ? s_opts.currentPage : 1);
    s_pd.nToPage =
        (WORD)(s_opts.lastPage >= s_opts.currentPage && s_opts.lastPage > 0 ? s_opts.lastPage : s_pd.nMaxPage);
  }
  BOOL ok;
  {
    ModalScope help(setup ? IDH_TPRINT_SETUP : IDH_TPRINT_PRINT);
    ok = PrintDlgA(&s_pd);
  }
  if (!ok) {
    // The extended error is zero when the user merely cancelled, so only real failures are
    // reported.
    if (const DWORD code = CommDlgExtendedError()) ReportCommDlgError(code, dlg);
    return false;
  }
  if (!setup) {
    // With the Selection choice disabled, a missing PD_PAGENUMS means the whole document. The
    // stored range is then left alone, since THUMBPRINT_ALLPAGES decides.
    if (s_pd.Flags & PD_PAGENUMS) {
      s_opts.flags &= ~THUMBPRINT_ALLPAGES;
      s_opts.currentPage = s_pd.nFromPage, s_opts.lastPage = s_pd.nToPage;
    } else {
      s_opts.flags |= THUMBPRINT_ALLPAGES;
    }
    *printer = s_pd.hDC;
  }
  return true;
}

// ---- Metafile and Clipboard Options (15840)

bool s_rangeForClipboard;

// The clipboard takes a single page: From stays usable as its number, while the All and Pages
// choices and To are disabled. For metafiles From and To follow the Pages choice.
void ShowRangeEnabling(HWND dlg) {
  const bool pages = !(s_opts.flags & THUMBPRINT_ALLPAGES);
  Enable(dlg, IDC_TRANGE_ALL, !s_rangeForClipboard);
  Enable(dlg, IDC_TRANGE_PAGES, !s_rangeForClipboard);
  Enable(dlg, IDC_TRANGE_FROM, s_rangeForClipboard || pages);
  Enable(dlg, IDC_TRANGE_TO, !s_rangeForClipboard && pages);
}

INT_PTR CALLBACK RangeProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      CentreOnFrame(dlg);
      SetWindowTextA(dlg, s_rangeForClipboard ? "Clipboard Options" : "Metafile Options");
      const int32_t count = s_opts.pageCount > 0 ? s_opts.pageCount : 1;
      s_filling = true;
      SetWholeSpin(dlg, IDC_TRANGE_FROM, 1, count, s_opts.currentPage);
      SetWholeSpin(dlg, IDC_TRANGE_TO, 1, count, s_opts.lastPage > 0 ? s_opts.lastPage : count);
      s_filling = false;
      CheckRadioButton(dlg, IDC_TRANGE_ALL, IDC_TRANGE_PAGES,
                       s_opts.flags & THUMBPRINT_ALLPAGES ? IDC_TRANGE_ALL : IDC_TRANGE_PAGES);
      // A stored resolution need not be one of the three offered, so it is sorted into bands: up
      // to 75 selects 75, 76 to 150 selects 150 and higher values select 300. A value of 100 thus
      // shows as 150.
      const int dpiButton = s_opts.dpi >= 151 ? IDC_TRANGE_300 : s_opts.dpi >= 76 ? IDC_TRANGE_150 : IDC_TRANGE_75;
      CheckRadioButton(dlg, IDC_TRANGE_75, IDC_TRANGE_300, dpiButton);
      ShowRangeEnabling(dlg);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // The controls are read before OptionsDialogButton handles the OK button.
      if (id == IDOK) {
        s_opts.currentPage = SpinWhole(dlg, IDC_TRANGE_FROM);
        s_opts.lastPage = SpinWhole(dlg, IDC_TRANGE_TO);
        s_opts.dpi = Checked(dlg, IDC_TRANGE_300) ? 300 : Checked(dlg, IDC_TRANGE_150) ? 150 : 75;
      }
      if (OptionsDialogButton(dlg, id, CMD_FileThumbnails)) return TRUE;
      if (s_filling) return FALSE;
      if ((id == IDC_TRANGE_ALL || id == IDC_TRANGE_PAGES) && code == BN_CLICKED) {
        if (id == IDC_TRANGE_ALL)
          s_opts.flags |= THUMBPRINT_ALLPAGES;
        else
          s_opts.flags &= ~THUMBPRINT_ALLPAGES;
        ShowRangeEnabling(dlg);
        return TRUE;
      }
      // Keeps From at or below To by moving the other end: with 2 to 3 shown, setting From to 5
      // makes To 5 as well. s_filling keeps that second change from coming back here as a user's
      // edit.
      if (code == NCN_CHANGED && (id == IDC_TRANGE_FROM || id == IDC_TRANGE_TO)) {
        const int32_t from = SpinWhole(dlg, IDC_TRANGE_FROM), to = SpinWhole(dlg, IDC_TRANGE_TO);
        s_filling = true;
        if (id == IDC_TRANGE_FROM && from > to) SetSpinValue(dlg, IDC_TRANGE_TO, from);
        if (id == IDC_TRANGE_TO && to < from) SetSpinValue(dlg, IDC_TRANGE_FROM, to);
        s_filling = false;
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// The dialog's Print...: refused at once when the layout leaves no room.
void PrintSheets(HWND dlg) {
  SheetLayout layout;
  switch (s_opts.device) {
    case THUMBDEVICE_PRINTER: {
      HDC printer = nullptr;
      if (!RunThumbPrintDlg(dlg, false, &printer) || !printer) return;
      // The context belongs to this function until PrintThumbnailPages takes it, so this early
      // return has to delete it.
      if (LayoutSheet(SheetSettingsOf(&s_opts), SheetDeviceOf(printer, &s_opts), &layout) != SHEET_OK) {
        DeleteDC(printer);
        PrintErrorBox(IDS_SHEET_NOROOM);
        return;
      }
      // The print dialog may have changed the first page, so the spin and the preview catch up
      // before the pages go out.
      s_filling = true;
      SetSpinValue(dlg, IDC_TPRINT_PAGE, s_opts.currentPage);
      s_filling = false;
      DrawPrintPreview(dlg);
      PrintThumbnailPages(dlg, printer, &s_opts, s_listing);
      return;
    }
    case THUMBDEVICE_METAFILE:
    case THUMBDEVICE_CLIPBOARD: {
      // RangeProc reads this for its title and enabling, so it must be set before the dialog runs.
      s_rangeForClipboard = s_opts.device == THUMBDEVICE_CLIPBOARD;
      if (RunDialogParam(g_instance, IDD_TRANGE, dlg, RangeProc, 0) != 1) return;
      // Created only after the range dialog, because the resolution chosen there decides the
      // reference context.
      HDC reference = CreateExportDC(&s_opts);
      if (!reference) return;
      if (LayoutSheet(SheetSettingsOf(&s_opts), SheetDeviceOf(reference, &s_opts), &layout) != SHEET_OK) {
        DeleteDC(reference);
        PrintErrorBox(IDS_SHEET_NOROOM);
        return;
      }
      if (s_rangeForClipboard)
        CopyThumbnailPageToClipboard(dlg, reference, &s_opts, s_listing);
      else
        SaveThumbnailPagesAsMetafiles(dlg, reference, &s_opts, s_listing);
      return;
    }
  }
}

void ChooseSheetFont(HWND dlg) {
  PickCaptionFont(dlg, &s_opts.font, &s_opts.fontSize, &s_opts.fontColor, CF_PRINTERFONTS | CF_SHOWHELP,
                  IDH_TPRINT_FONT);
}

// borderColor is 0x00RRGGBB, with red and blue the other way round from a COLORREF, so it is taken
// apart by shifts: 0x00FF8000 gives red 255, green 128, blue 0.
void ShowBorderColor(HWND dlg) {
  ColorSwatch swatch{};
  swatch.red = (uint8_t)(s_opts.borderColor >> 16), swatch.green = (uint8_t)(s_opts.borderColor >> 8);
  swatch.blue = (uint8_t)s_opts.borderColor, swatch.alpha = 255;
  FillColorSwatchWindow(GetDlgItem(dlg, IDC_TPRINT_BORDERCOLOR), &swatch, 1);
}

void PickBorderColor(HWND dlg) {
  ColorSwatch swatch{};
  swatch.red = (uint8_t)(s_opts.borderColor >> 16), swatch.green = (uint8_t)(s_opts.borderColor >> 8);
  swatch.blue = (uint8_t)s_opts.borderColor, swatch.alpha = 255;
  if (PickColor(dlg, &swatch, PICKER_SETTING) != 1) return;
  s_opts.borderColor = (uint32_t)swatch.red << 16 | (uint32_t)swatch.green << 8 | swatch.blue;
  ShowBorderColor(dlg);
  DrawPrintPreview(dlg);
}

// The caption member picks the word a bit belongs to. The bit alone is not enough, as
// THUMBCAPTION_NAME and THUMBPRINT_ORIGINALS are both 0x1.
const struct FlagBox {
  int id;
  uint32_t bit;
  bool caption;
} kFlagBoxes[] = {
    {IDC_TPRINT_CAPNAME, THUMBCAPTION_NAME, true},       {IDC_TPRINT_CAPSIZE, THUMBCAPTION_SIZE, true},
    {IDC_TPRINT_CAPDATE, THUMBCAPTION_DATE, true},       {IDC_TPRINT_CAPINFO, THUMBCAPTION_INFO, true},
    {IDC_TPRINT_BORDERS, THUMBPRINT_BORDERS, false},     {IDC_TPRINT_BLACKCLEAR, THUMBPRINT_BLACKCLEAR, false},
    {IDC_TPRINT_ORIGINALS, THUMBPRINT_ORIGINALS, false},
};

// Margins left, right, top, bottom, then the spacings.
const struct LengthSpin {
  int id, index;
} kLengths[] = {
    {IDC_TPRINT_LEFT, 0},   {IDC_TPRINT_RIGHT, 1}, {IDC_TPRINT_TOP, 2},
    {IDC_TPRINT_BOTTOM, 3}, {IDC_TPRINT_HORZ, 4},  {IDC_TPRINT_VERT, 5},
};

// Returns a reference, so Fill reads and the change handler writes through one mapping: index 2 is
// margins[2], index 4 is spacing[0].
double &LengthOf(int index) { return index < 4 ? s_opts.margins[index] : s_opts.spacing[index - 4]; }

// The text is set last because resetting a combo box also clears its edit field.
void FillTokenList(HWND dlg, int id, const char *text) {
  SendDlgItemMessageA(dlg, id, CB_RESETCONTENT, 0, 0);
  for (const char *choice : g_headerTokenChoices) SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, (LPARAM)choice);
  SendDlgItemMessageA(dlg, id, CB_LIMITTEXT, HEADER_TEXT_MAX, 0);
  SetDlgItemTextA(dlg, id, text);
}

void Fill(HWND dlg) {
  s_filling = true;
  // Stored values below 1 would give no pages and no layout, so they are raised before the spins
  // and the page count use them.
  if (s_opts.columns < 1) s_opts.columns = 1;
  if (s_opts.rows < 1) s_opts.rows = 1;
  SetWholeSpin(dlg, IDC_TPRINT_COLUMNS, 1, 99, s_opts.columns);
  SetWholeSpin(dlg, IDC_TPRINT_ROWS, 1, 99, s_opts.rows);
  for (const LengthSpin &l : kLengths) {
    SetDecimalSpin(dlg, l.id, 0, 99.0, 2, LengthOf(l.index));
    const double step = 0.05;
    // The step goes by address, with the 8 bytes of a double as its size.
    SendDlgItemMessageA(dlg, l.id, NCM_STEP, 8, (LPARAM)&step);
  }
  for (const FlagBox &b : kFlagBoxes)
    CheckDlgButton(dlg, b.id, ((b.caption ? s_opts.captionFlags : s_opts.flags) & b.bit) ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageA(dlg, IDC_TPRINT_DEVICE, CB_RESETCONTENT, 0, 0);
  for (const char *d : {"Printer", "Metafile", "Clipboard"})
    SendDlgItemMessageA(dlg, IDC_TPRINT_DEVICE, CB_ADDSTRING, 0, (LPARAM)d);
  // The list's rows follow the THUMBDEVICE_ values, so value minus 1 is the row; an unknown stored
  // value becomes the printer.
  if (s_opts.device < THUMBDEVICE_PRINTER || s_opts.device > THUMBDEVICE_CLIPBOARD) s_opts.device = THUMBDEVICE_PRINTER;
  SendDlgItemMessageA(dlg, IDC_TPRINT_DEVICE, CB_SETCURSEL, (WPARAM)(s_opts.device - 1), 0);
  FillTokenList(dlg, IDC_TPRINT_HEADER, s_opts.header);
  FillTokenList(dlg, IDC_TPRINT_FOOTER, s_opts.footer);
  s_filling = false;
  ShowBorderColor(dlg);
  // Each opening starts on page 1 with the range open to the end: UpdatePageCount turns the 0 into
  // the final page.
  s_opts.currentPage = 1, s_opts.lastPage = 0;
  UpdatePageCount(dlg);
  UpdatePaperSize(dlg);
  ShowPaper(dlg);
}

// A header or footer combo's text after a choice or typing.
void TakeTokenText(HWND dlg, int id, int code, char *text) {
  // When CBN_SELCHANGE arrives the edit field still holds the old text, so the new one is taken
  // from the list by its row. Typing is read from the field itself.
  if (code == CBN_SELCHANGE) {
    const LRESULT row = SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
    if (row >= 0 && row < 9) CopyText(text, 256, g_headerTokenChoices[row]);
  } else {
    GetDlgItemTextA(dlg, id, text, 256);
  }
}

INT_PTR CALLBACK ThumbnailsPrintDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreOnFrame(dlg);
      // A remembered place overrides the centring just done.
      if (s_dialogPlace.right > s_dialogPlace.left) PlaceWindow(dlg, &s_dialogPlace);
      Fill(dlg);
      DrawPrintPreview(dlg);
      return TRUE;
    case WM_DESTROY: GetWindowRect(dlg, &s_dialogPlace); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // Tested ahead of s_filling, so the dialog's standard buttons are answered whatever that
      // flag says.
      if (OptionsDialogButton(dlg, id, CMD_FileThumbnails)) return TRUE;
      if (s_filling) return FALSE;
      switch (id) {
        case IDC_TPRINT_DEVICE:
          if (code == CBN_SELCHANGE) {
            const LRESULT row = SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
            if (row >= 0 && row < 3) s_opts.device = (int32_t)row + 1;
          }
          return TRUE;
        case IDC_TPRINT_FONT:
          if (code == BN_CLICKED) {
            ChooseSheetFont(dlg);
            DrawPrintPreview(dlg);
          }
          return TRUE;
        case IDC_TPRINT_HEADER:
        case IDC_TPRINT_FOOTER:
          if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
            TakeTokenText(dlg, id, code, id == IDC_TPRINT_HEADER ? s_opts.header : s_opts.footer);
            DrawPrintPreview(dlg);
          }
          return TRUE;
        case IDC_TPRINT_BORDERCOLOR:
          if (code == PBN_PRESS) PickBorderColor(dlg);
          return TRUE;
        case IDC_TPRINT_SETUP:
          if (code == BN_CLICKED) {
            // Only satisfies the parameter; setup returns no context.
            HDC none = nullptr;
            if (RunThumbPrintDlg(dlg, true, &none)) {
              UpdatePaperSize(dlg);
              DrawPrintPreview(dlg);
            }
          }
          return TRUE;
        case IDC_TPRINT_PRINT:
          if (code == BN_CLICKED) PrintSheets(dlg);
          return TRUE;
      }
      // The check boxes share one handler: the table gives the word and the bit, and the loop ends
      // at the matching id.
      for (const FlagBox &b : kFlagBoxes) {
        if (b.id != id || code != BN_CLICKED) continue;
        uint32_t &word = b.caption ? s_opts.captionFlags : s_opts.flags;
        if (Checked(dlg, id))
          word |= b.bit;
        else
          word &= ~b.bit;
        // Originals change nothing the preview shows.
        if (b.bit != THUMBPRINT_ORIGINALS || b.caption) DrawPrintPreview(dlg);
        return TRUE;
      }
      if (code != NCN_CHANGED) return FALSE;
      if (id == IDC_TPRINT_PAGE) {
        s_opts.currentPage = SpinWhole(dlg, id);
        // Moving past the end of the range reopens it to the final page, so the first page does
        // not exceed the last.
        if (s_opts.lastPage < s_opts.currentPage) s_opts.lastPage = s_opts.pageCount;
        DrawPrintPreview(dlg);
        return TRUE;
      }
      if (id == IDC_TPRINT_COLUMNS || id == IDC_TPRINT_ROWS) {
        const int32_t v = SpinWhole(dlg, id);
        // A value below 1 is not taken, which keeps the page arithmetic from being given zero
        // columns or rows.
        if (v > 0) (id == IDC_TPRINT_COLUMNS ? s_opts.columns : s_opts.rows) = v;
        UpdatePageCount(dlg);
        DrawPrintPreview(dlg);
        return TRUE;
      }
      for (const LengthSpin &l : kLengths) {
        if (l.id != id) continue;
        // Lengths are not checked against the paper here. If they leave no room, DrawThumbnailPage
        // draws no cells and the preview shows the bare sheet.
        LengthOf(l.index) = SpinDecimal(dlg, id);
        DrawPrintPreview(dlg);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

// ---- The "Printing" dialog

SheetPrintingScope::SheetPrintingScope(HWND owner, const char *folder) : owner_(owner), dialog_(nullptr) {
  dialog_ = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_SHEETPRINTING), owner, PrintingProc, 0);
  if (dialog_) {
    char text[MAX_PATH + 32];
    snprintf(text, sizeof text, "Now Printing: %s", folder ? folder : "");
    SetDlgItemTextA(dialog_, IDC_SHEETPRINTING_TEXT, text);
    if (s_printingPlace.right > s_printingPlace.left)
      PlaceWindow(dialog_, &s_printingPlace);
    else
      CentreOnFrame(dialog_);
    ShowWindow(dialog_, SW_SHOW);
    UpdateWindow(dialog_);
    // Published so that SheetAbortProc can pass this modeless dialog its keys.
    s_printing = dialog_;
  }
  // The owner is disabled even if the dialog could not be created, because messages are pumped
  // during output and the options must not change under it.
  if (owner_) EnableWindow(owner_, FALSE);
}

SheetPrintingScope::~SheetPrintingScope() {
  // Enabled before the dialog is destroyed; with its owner still disabled, Windows could activate
  // another program's window.
  if (owner_) EnableWindow(owner_, TRUE);
  if (dialog_) {
    GetWindowRect(dialog_, &s_printingPlace);
    DestroyWindow(dialog_);
  }
  if (s_printing == dialog_) s_printing = nullptr;
}

void SheetPrintingScope::Show(const char *name) {
  if (dialog_) SetDlgItemTextA(dialog_, IDC_SHEETPRINTING_TEXT, name);
}

HWND SheetPrintingDialog() { return s_printing; }

// GDI calls this while a job is printed. Pumping messages here lets a click on Cancel reach
// PrintingProc, and the FALSE that follows ends the job.
BOOL CALLBACK SheetAbortProc(HDC, int) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (s_printing && IsDialogMessageA(s_printing, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return SheetContinue();
}

// ---- The options and the dialog's launcher

ThumbPrintOptions *CurrentThumbPrintOptions() {
  if (!s_currentRead) {
    s_currentRead = true;
    s_current = ThumbPrintOptions{};
    Exchange(&s_current, 1);
    // An empty face name means no caption font has been stored yet.
    if (!s_current.font.lfFaceName[0]) DefaultCaptionFont(&s_current.font, s_current.fontSize);
    // A starting paper size, as the settings hold none; UpdatePaperSize replaces it when a printer
    // answers.
    s_current.paperW = 8.5, s_current.paperH = 11.0;
  }
  return &s_current;
}

void StoreThumbPrintOptions(const ThumbPrintOptions *o) {
  // Exchange also writes to its block, so it works on a copy of the caller's const options.
  ThumbPrintOptions copy = *o;
  Exchange(&copy, 0);
}

int ThumbnailsPrintDialog(HWND owner, ThumbPrintOptions *options, ThumbnailCatalog *listing) {
  if (!options || !listing || !listing->view || listing->viewCount <= 0) return 2;
  // The dialog's state is in file-level variables, so one run at a time may use them.
  Locked<CritSec> lock(g_dialogLock);
  s_opts = *options;
  s_listing = listing;
  const INT_PTR rc = RunDialogParam(g_instance, IDD_TPRINT, owner, ThumbnailsPrintDlgProc, 0);
  // Releases the preview's bitmap; the printer choice in s_pd stays for the next opening.
  s_preview = Preview{};
  s_listing = nullptr;
  // Any result but OK returns before the copy back, so the caller's options stay as they were.
  if (rc != 1) return (int)rc;
  *options = s_opts;
  StoreThumbPrintOptions(options);
  return 1;
}
