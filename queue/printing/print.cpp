// Printing an image on one page: the print command, the printer's device
// context, and the print task, which lays the picture out by its page setup,
// sends it one image row a band at a time and draws the border, caption,
// crop marks and grey bar. The arithmetic is in printlayout.cpp.
#include "queue/queue.h"
#include "queue/printing/pagesetup.h"
#include "queue/printing/printlayout.h"
#include "core/app/app.h"
#include "core/memory/imagemem.h"
#include "core/memory/vimem.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/pixels.h"
#include "formats/dialogs/filedialogs.h"
#include "geometry/calibration/colortables.h"
#include "geometry/geometry.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <commdlg.h>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// The continue-printing flag of the thread that prints.
thread_local bool t_keepPrinting;

// Uses the full path, or the bare file name for an image that has no path.
const char *FullName(const ImageRecord *r) { return r->FilePath[0] ? r->FilePath : r->FileName; }

PageSetupRecord *Setup(const ImageRecord *r) { return r ? (PageSetupRecord *)r->PageSetup : nullptr; }

// The pointer is cleared as well, since AllocPageSetup deletes any context it still finds when the
// image is freed.
void DropPrinter(PageSetupRecord *s) {
  if (s->printer) DeleteDC(s->printer);
  s->printer = nullptr;
}

// The device's page: the printable size when the driver gives no paper size.
PrintDevice DeviceOf(HDC dc) {
  PrintDevice d{};
  d.ppiX = GetDeviceCaps(dc, LOGPIXELSX), d.ppiY = GetDeviceCaps(dc, LOGPIXELSY);
  d.printW = GetDeviceCaps(dc, HORZRES), d.printH = GetDeviceCaps(dc, VERTRES);
  // The offsets run from the paper's edge to the printable area; like the sizes they are in device
  // pixels.
  d.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), d.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  d.pageW = GetDeviceCaps(dc, PHYSICALWIDTH), d.pageH = GetDeviceCaps(dc, PHYSICALHEIGHT);
  if (d.pageW <= 0) d.pageW = d.printW;
  if (d.pageH <= 0) d.pageH = d.printH;
  return d;
}

// One image row converted for the printer, 24 bits a pixel.
void PrinterRow(const ImageRecord *r, const PageSetupInfo &p, uint8_t *row, int width) {
  // Converts in place. A row of five bytes a pixel is first brought down to four, then each format
  // is turned into the blue, green, red order that a 24-bit bitmap needs.
  int bytes = r->PixelBytes;
  if (bytes == 5) {
    if (p.flags & PAGE_RAWCMYK)
      ConvertCMYKBufferPlain(row, width, 5, 1);
    else
      ConvertCMYKBuffer(nullptr, row, width, 5, 1);
    bytes = 4;
  }
  ConvertPixelRow(row, width, bytes, PIX_BGR);
}

void DrawBorder(HDC dc, const PageSetupInfo &p, const PrintPlacement &rect) {
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, p.borderWidth, (COLORREF)p.color));
  SelectGuard usePen(dc, pen.get());
  // Without the empty brush, Rectangle would fill its inside and cover the picture already sent.
  SelectGuard noFill(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
}

// 0, or the id of the failure's message.
UINT DrawCaption(HDC dc, ImageRecord *r, const PageSetupInfo &p, const PrintDevice &d, const PrintPlacement &rect) {
  char text[PRINT_CAPTION_MAX + 1];
  // The tokens are expanded in a copy, so the image's caption keeps them and a later print gets
  // fresh values.
  CopyText(text, sizeof text, p.caption);
  ExpandPrintTokens(r, text);
  LOGFONTA font = p.font;
  // The stored height was made for the screen; here it is worked out again from the printer's
  // resolution.
  font.lfHeight = -CaptionFontHeight(p.fontSize, d.ppiX);
  font.lfWidth = 0;
  GdiObject<HFONT> made(CreateFontIndirectA(&font));
  if (!made) return IDS_PRINT_CREATEFONT;
  SelectGuard useFont(dc, made.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, (COLORREF)p.color);
  // Set before the text is measured, so that the extra pixel after each character counts in the
  // width that PlaceCaption gets.
  SetTextCharacterExtra(dc, 1);
  SIZE size{};
  const int length = (int)strlen(text);
  GetTextExtentPoint32A(dc, text, length, &size);
  int x, y;
  if (!PlaceCaption(d, rect, p.align, (p.flags & PAGE_CAPTIONABOVE) != 0, p.spacing, size.cx, size.cy, &x, &y))
    return IDS_PRINT_CAPTIONFIT;
  TextOutA(dc, x, y, text, length);
  return 0;
}

void DrawCropMarks(HDC dc, const PageSetupInfo &p, const PrintDevice &d, const PrintPlacement &rect) {
  PrintLine lines[8];
  // CropMarkLines fills at most the eight entries of lines and answers how many are to be drawn.
  const int n = CropMarkLines(d, rect, p.cropMarks[0], p.cropMarks[1], lines);
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  SelectGuard usePen(dc, pen.get());
  for (int i = 0; i < n; i++) {
    MoveToEx(dc, lines[i].x0, lines[i].y0, nullptr);
    LineTo(dc, lines[i].x1, lines[i].y1);
  }
}

// Makes a bitmap one row high with one pixel a step and lets StretchDIBits widen it into the bar.
bool DrawGrayBar(HDC dc, const PageSetupInfo &p, const PrintDevice &d) {
  // Kept from 1 to 256, the size of levels.
  const int steps = p.graySteps < 1 ? 1 : p.graySteps > 256 ? 256 : p.graySteps;
  uint8_t levels[256];
  GrayBarLevels(steps, levels);
  // Bitmap rows are read in multiples of four bytes: 5 steps take 15 bytes and are read as 16. The
  // spare 4 bytes cover that padding.
  std::vector<uint8_t> row((size_t)steps * 3 + 4);
  for (int i = 0; i < steps; i++) row[i * 3] = row[i * 3 + 1] = row[i * 3 + 2] = levels[i];
  int x, y, w, h;
  GrayBarPlace(d, p.grayScale[0], p.grayScale[1], &x, &y, &w, &h);
  // A bar without width or height is nothing to draw, not a failure.
  if (w <= 0 || h <= 0) return true;
  BITMAPINFOHEADER bi;
  MakeRowBitmapInfo(&bi, steps, 1, 24, d.ppiX, d.ppiY);
  return StretchDIBits(dc, x, y, w, h, 0, 0, steps, 1, row.data(), (BITMAPINFO *)&bi, DIB_RGB_COLORS, SRCCOPY) > 0;
}

// Runs as the task PrintImage starts. One of three marks records why it stopped early: failure
// holds a message to show, cancelled is the user's doing, and readFailed has been reported
// already. The printer context is dropped on each path past the first test.
int PrintImageTask(TaskRecord *t) {
  ImageRecord *r = t->Image;
  PageSetupRecord *s = Setup(r);
  if (!s || !s->printer) return ZE_REPORTED;
  HDC dc = s->printer;
  // A copy, so that changes to the image's page setup while it prints do not alter a page half
  // sent.
  const PageSetupInfo p = s->info;
  const int W = r->Width, H = r->Height;
  BITMAPINFOHEADER bi;
  MakeRowBitmapInfo(&bi, W, 1, 24, r->Resolution[0], r->Resolution[1]);
  // Must be set before the abort procedure can run, as a false value tells Windows to drop the
  // job; an earlier cancelled print on this thread leaves it false.
  t_keepPrinting = true;
  SetAbortProc(dc, PrintAbortProc);

  // The layout first: a page that cannot hold the picture starts no job.
  const PrintDevice d = DeviceOf(dc);
  PrintSetupValues values{};
  values.margins[0] = p.margins[0], values.margins[1] = p.margins[1];
  values.size[0] = p.size[0], values.size[1] = p.size[1];
  values.aspectV = p.aspect[0], values.aspectH = p.aspect[1];
  values.flags = p.flags;
  PrintPlacement rect;
  const int layout = PrintLayout(d, values, W, H, &rect);
  UINT failure = layout == PRINTLAYOUT_NOROOM     ? IDS_PRINT_NOROOM
                 : layout == PRINTLAYOUT_TOOSMALL ? IDS_PRINT_TOOSMALL
                                                  : 0;
  bool started = false, cancelled = false, readFailed = false;
  if (!failure) {
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = FullName(r);
    // started is set as soon as StartDoc succeeds, so a StartPage that fails still leads to
    // AbortDoc below.
    if (StartDocA(dc, &doc) <= 0)
      failure = IDS_PRINT_STARTDOC;
    else if (started = true, StartPage(dc) <= 0)
      failure = IDS_PRINT_STARTPAGE;
  }
  if (!failure) {
    HWND pane = t->Window;
    StatusPrintf(pane, GetResString(IDS_STATUS_PRINTING), FullName(r));
    StatusProgress(pane, rect.h);
    // Five bytes is the widest pixel read from an image; the converted row needs three a pixel
    // plus padding and fits in the same buffer.
    std::vector<uint8_t> row((size_t)W * 5 + 4);
    const unsigned readFlags = GR_NOUNDO | (g_SpillFileNoSwap ? (unsigned)GR_DIRECTSPILL : 0u);
    EscapePoll escape;
    PrintRowSteps steps;
    StartPrintRows(&steps, H, rect.h);
    int32_t src, dev, band;
    {
      ProgressPacer pacer(pane, true);
      // Each step gives an image row src, the offset dev from the top of the picture and the
      // height band. With rect.y at 100, dev 40 and band 4, the row fills device rows 140 to 143.
      while (NextPrintRows(&steps, &src, &dev, &band)) {
        if (escape()) {
          // Tells PrintAbortProc as well, so that Windows learns of the cancel if it asks before
          // the job is aborted.
          t_keepPrinting = false;
          cancelled = true;
          break;
        }
        const int rc = GetImageRows(pane, row.data(), 0, W - 1, src, readFlags);
        if (rc != ZE_OK) {
          // Half a picture is no print: the job is dropped.
          ReportError(rc, FullName(r));
          readFailed = true;
          break;
        }
        PrinterRow(r, p, row.data(), W);
        // The test for 0 or less also catches GDI_ERROR, which is -1 as an int.
        if (StretchDIBits(dc, rect.x, rect.y + dev, rect.w, band, 0, 0, W, 1, row.data(), (BITMAPINFO *)&bi,
                          DIB_RGB_COLORS, SRCCOPY) <= 0) {
          failure = IDS_PRINT_STRETCHDIBITS;
          break;
        }
        // Counts device rows, not image rows, because the progress range was set to rect.h.
        for (int i = 0; i < band; i++) pacer.Row();
      }
    }
    // A cancelled or failed page gets no decorations.
    if (!failure && !cancelled && !readFailed) {
      if (p.flags & PAGE_BORDER) DrawBorder(dc, p, rect);
      if (p.flags & PAGE_CAPTION) {
        // A caption that cannot be drawn is reported but the page still prints, whereas a failed
        // grey bar sets failure and drops the job.
        if (const UINT id = DrawCaption(dc, r, p, d, rect)) PrintErrorBox(id);
      }
      if (p.flags & PAGE_CROPMARKS) DrawCropMarks(dc, p, d, rect);
      if ((p.flags & PAGE_GRAYSCALE) && !DrawGrayBar(dc, p, d)) failure = IDS_PRINT_STRETCHDIBITS;
    }
    StatusProgress(pane, 0);
    StatusPrintf(pane, "%s", "");
  }
  if (failure) PrintErrorBox(failure);
  if (started) {
    // Ends the job in one of two ways: any of the three marks aborts it, and otherwise the page is
    // closed before the document.
    if (failure || cancelled || readFailed) {
      // AbortDoc ends the document: an EndDoc after it would print the half
      // page. It fails with SP_ERROR only (wine answers 0 when it worked).
      if (AbortDoc(dc) == SP_ERROR && !cancelled) PrintErrorBox(IDS_PRINT_ABORTDOC);
    } else if (EndPage(dc) <= 0) {
      PrintErrorBox(IDS_PRINT_ENDPAGE);
      AbortDoc(dc);
      failure = IDS_PRINT_ENDPAGE;
    } else if (EndDoc(dc) <= 0) {
      PrintErrorBox(IDS_PRINT_ENDDOC);
      failure = IDS_PRINT_ENDDOC;
    }
  }
  // Done while printing is still 1, so no new print can have put its own context in the record
  // yet.
  DropPrinter(s);
  if (cancelled) return ZE_CANCELLED;
  // ZE_REPORTED tells that the user has already seen the reason.
  return failure || readFailed ? ZE_REPORTED : ZE_OK;
}

void PrintTaskDone(TaskRecord *t) {
  // The image through its pane: it may have closed since the task let go.
  ImageRecord *r = IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
  // Clearing the flag lets PrintImage accept this image again. Setup answers null for a closed
  // image, and then there is nothing to clear.
  if (PageSetupRecord *s = Setup(r)) InterlockedExchange(&s->printing, 0);
  PlayWarningSound();
  // The task record is freed last, since its window is needed above.
  MemFree(t);
}

}  // namespace

void PrintErrorBox(UINT id) {
  ErrorBox(g_frame, GetResString(IDS_PRINT_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s", GetResString(id));
}

// Windows calls this during the job. It empties the thread's message queue so that its windows
// keep responding, and the answer decides whether printing goes on.
BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return t_keepPrinting;
}

void MakeRowBitmapInfo(BITMAPINFOHEADER *h, int width, int height, int bits, int ppiX, int ppiY) {
  *h = BITMAPINFOHEADER{};
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = (WORD)bits;
  h->biCompression = BI_RGB;
  // Pixels an inch become pixels a metre, rounded to the nearest: 300 * 39.37 is about 11811.02,
  // and adding 0.5 and cutting gives 11811.
  h->biXPelsPerMeter = (LONG)(ppiX * 39.37007874015748 + 0.5);
  h->biYPelsPerMeter = (LONG)(ppiY * 39.37007874015748 + 0.5);
}

// Rewrites text in place, so the buffer must hold PRINT_CAPTION_MAX + 1 characters whatever the
// length of the text passed in.
void ExpandPrintTokens(ImageRecord *r, char *text) {
  char date[64] = "", size[32] = "", info[96], today[32] = "";
  // Decides whether the date and size tokens get values at all: without a file they are null, and
  // with a file whose attributes cannot be read they are empty strings.
  const bool file = (r->ImageState & IS_HASFILE) && r->FilePath[0];
  if (file) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (GetFileAttributesExA(r->FilePath, GetFileExInfoStandard, &a)) {
      FILETIME local;
      SYSTEMTIME st;
      FileTimeToLocalFileTime(&a.ftLastWriteTime, &local);
      FileTimeToSystemTime(&local, &st);
      snprintf(date, sizeof date, "%02u/%02u/%04u %02u:%02u:%02u", st.wMonth, st.wDay, st.wYear, st.wHour, st.wMinute,
               st.wSecond);
      snprintf(size, sizeof size, "%d bytes", (int)a.nFileSizeLow);
    }
  }
  // An image of 640 by 480 with three bytes a pixel gives "(640x480x24 RGB)".
  snprintf(info, sizeof info, "(%dx%dx%d %s)", r->Width, r->Height, r->PixelBytes * 8,
           r->PixelBytes == 5   ? "CMYK"
           : r->PixelBytes == 1 ? "Gray"
                                : "RGB");
  const time_t now = time(nullptr);
  // ctime answers a shared buffer that later calls overwrite, so its text is copied at once.
  if (const char *c = ctime(&now)) {
    CopyText(today, sizeof today, c);
    if (char *nl = strchr(today, '\n')) *nl = 0;  // one line on the page
  }
  const PrintTokenValues v{file ? date : nullptr, FullName(r), info, r->FileName, file ? size : nullptr, today};
  char out[PRINT_CAPTION_MAX + 1];
  // Expanded into a second buffer, because text is still being read while the result grows.
  ExpandPrintTokenText(v, text, out);
  memcpy(text, out, strlen(out) + 1);
}

HDC GetPrinterDC(ImageRecord *) {
  // A printer the user has chosen comes first; otherwise the default one is asked for, and
  // PD_RETURNDEFAULT does so without showing a dialog.
  if (HDC chosen = ChosenPrinterDC()) return chosen;
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = g_frame;
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  if (!PrintDlgA(&pd)) {
    // No printer at all is said by the caller; anything else here.
    if (const DWORD code = CommDlgExtendedError()) {
      // These two codes mean there is no printer, for which PrintImage shows its own message when
      // it gets null.
      if (code != PDERR_NODEFAULTPRN && code != PDERR_NODEVICES) ReportCommDlgError(code, g_frame);
    }
    return nullptr;
  }
  // PrintDlg leaves these two memory blocks to its caller; the device context goes on working
  // without them.
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  return pd.hDC;
}

int IsImagePrinting(ImageRecord *r) {
  const PageSetupRecord *s = Setup(r);
  return s && s->printing;
}

// Takes over the printer context: each early return deletes it, and after a start the task does.
// Answers 1 when the task was started and 0 otherwise.
int PrintImage(ImageRecord *r, HDC printer) {
  if (!r) {
    if (printer) DeleteDC(printer);
    return 0;
  }
  if (!printer) printer = GetPrinterDC(r);
  if (!printer) {
    PrintErrorBox(IDS_PRINT_NOPRINTER);
    return 0;
  }
  // The picture is sent as bitmaps, so a device that cannot transfer them, such as a pen plotter,
  // is turned away.
  if (!(GetDeviceCaps(printer, RASTERCAPS) & RC_BITBLT)) {
    DeleteDC(printer);
    PrintErrorBox(IDS_PRINT_NOBITMAPS);
    return 0;
  }
  // Without its page setup there is nothing to lay out: say why.
  if (!r->PageSetup && AllocPageSetup(r, 1) != ZE_OK) {
    DeleteDC(printer);
    ReportError(ZE_NOMEM, FullName(r));
    return 0;
  }
  PageSetupRecord *s = Setup(r);
  // Sets the flag and reads its old value in one step, so of two requests at the same time only
  // one goes on. The other deletes its own context and leaves the record's alone.
  if (InterlockedExchange(&s->printing, 1)) {
    DeleteDC(printer);
    return 0;
  }
  // Stored before the task starts, because PrintImageTask gives up at once when it finds no
  // context.
  s->printer = printer;
  TaskRecord *t = NewTaskRecord(r->Pane, r, PrintImageTask, PrintTaskDone, CMD_FilePrint, nullptr, FullName(r));
  if (!t || StartTaskRecord(t, FullName(r)) != ZE_OK) {
    // Without a running task PrintTaskDone will not clear up, so the context and the flag are
    // undone here; a flag left at 1 would block further prints of this image.
    DropPrinter(s);
    InterlockedExchange(&s->printing, 0);
    return 0;
  }
  return 1;
}
