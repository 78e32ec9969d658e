// Contact sheets: the options and their settings, drawing a page of the
// selected files' pictures with captions, header and footer onto a preview,
// a printer or a metafile, and the outputs (printer, metafile files, the
// clipboard). The dialogs are in thumbprintdlg.cpp, the arithmetic in
// thumbprintlayout.cpp.
#include "queue/sheets/thumbprint.h"
#include "queue/sheets/thumbprintlayout.h"
#include "queue/sheets/thumbprintint.h"
#include "queue/queue.h"
#include "core/app/app.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/util/paths.h"
#include "core/windows/imagewin.h"
#include "formats/dialogs/filedialogs.h"
#include "formats/drivers/tgadriver.h"
#include "formats/files/imagefile.h"
#include "formats/files/registry.h"
#include "resources/resource.h"
#include <commdlg.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared between the output functions, which set it to true before they draw, and the picture loop
// in DrawThumbnailPage, which stops with -1 once it is false.
bool s_continue = true;

// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
int32_t Round(double v) { return (int32_t)std::floor(v + 0.5); }

// A COLORREF keeps red in its low byte, so 0x112233 becomes 0x332211. The border colour comes in
// this form; the font colour is handed to GDI as it stands.
COLORREF FromRRGGBB(uint32_t c) { return RGB((c >> 16) & 255, (c >> 8) & 255, c & 255); }

// Entry names carry no folder here and are joined to this one, so the current folder has to be the
// listing's own while a sheet is drawn. A failed call leaves the string empty.
std::string CurrentFolder() {
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  return folder;
}

// The entry of the listing that holds the file's thumbnail: a view of one
// type keeps its own entries, which name the file's by index.
const ThumbnailEntry *FileEntry(const ThumbnailCatalog *listing, const ThumbnailEntry *v) {
  // When the view is the full listing itself, or there is no full listing, the entry stands for
  // itself. An index outside the full listing falls back to the view's entry too.
  if (listing->view == listing->entries || !listing->entries) return v;
  if (v->listIndex >= 0 && v->listIndex < listing->entryCount) return &listing->entries[v->listIndex];
  return v;
}

// The pointers lead into listing->view, in view order, and hold only while that array stays in
// place. A null listing or view gives an empty selection.
std::vector<const ThumbnailEntry *> SelectedEntries(const ThumbnailCatalog *listing) {
  std::vector<const ThumbnailEntry *> out;
  if (!listing || !listing->view) return out;
  for (int32_t i = 0; i < listing->viewCount; i++)
    if (listing->view[i].flags & ThumbnailEntrySelected) out.push_back(&listing->view[i]);
  return out;
}

// A picture ready for StretchDIBits.
struct CellBitmap {
  BITMAPINFOHEADER header{};
  std::vector<uint8_t> bits;
};

// The entry's picture: its thumbnail, or read afresh from its file at the
// cell's size; false when there is none.
bool GetCellBitmap(const ThumbPrintOptions *o, const ThumbnailCatalog *listing, const ThumbnailEntry *entry, int mode,
                   const SheetLayout &layout, CellBitmap *out) {
  // Holds a picture read afresh. thumb points either at the catalog's record or at this one, and
  // only this one's pixels are freed here.
  ThumbnailRecord made{};
  const ThumbnailRecord *thumb = &FileEntry(listing, entry)->thumb;
  // The preview uses the stored thumbnails even with this option on, so drawing it does not reread
  // the files.
  if ((o->flags & THUMBPRINT_ORIGINALS) && mode != SHEETMODE_PREVIEW) {
    if (!entry->name) return false;
    const std::string path = CurrentFolder() + "\\" + entry->name;
    // The cell's size goes in with the record; the code below reads width and height back from it
    // for the bitmap.
    made.width = layout.cellPixelsW, made.height = layout.cellPixelsH;
    made.fileName = path.c_str();
    if (MakeFileThumbnail(&made, path.c_str()) != 0) {
      FreeThumbnailPixels(&made);
      return false;
    }
    // path ends with this block while made lives on, so the pointer to its text is cleared first.
    made.fileName = nullptr;
    thumb = &made;
  }
  bool ok = false;
  // DIB rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and fill 16. A record
  // with no pixels, a zero stride or no height counts as no picture.
  const size_t stride = PaddedBGR24RowBytes(thumb->width);
  if (thumb->pixels && stride && thumb->height > 0) {
    const size_t count = (size_t)thumb->width * thumb->height;
    std::vector<uint32_t> clear;
    const uint32_t *pixels = thumb->pixels;
    // The replacement works in place, so it is done on a copy; otherwise it would alter the
    // catalog's own thumbnail.
    if (o->flags & THUMBPRINT_BLACKCLEAR) {
      clear.assign(pixels, pixels + count);
      ReplaceBlackWithWhite(clear.data(), count);
      pixels = clear.data();
    }
    out->bits.resize(stride * thumb->height);
    ToPaddedBGR24(pixels, thumb->width, thumb->height, out->bits.data());
    MakeRowBitmapInfo(&out->header, thumb->width, thumb->height, 24, 0, 0);
    ok = true;
  }
  if (made.pixels) FreeThumbnailPixels(&made);
  return ok;
}

// The captions', header's and footer's font at the device's resolution.
HFONT SheetFont(const ThumbPrintOptions *o, double dpiY) {
  // fontSize is in tenths of a point, 720 to the inch: 120 at 300 dpi gives 120 * 300 / 720 = 50
  // pixels. Width 0 lets GDI choose the width that suits that height.
  LOGFONTA font = o->font;
  font.lfHeight = Round(o->fontSize * dpiY / 720);
  font.lfWidth = 0;
  return CreateFontIndirectA(&font);
}

// Collects the chosen items as lines of one text, then draws it centred in the cell's caption box.
// Items that can't be had are left out, and with none left nothing is drawn.
void DrawCellCaption(HDC dc, const ThumbPrintOptions *o, const SheetLayout &l, const SheetRect &cell,
                     const ThumbnailEntry *entry) {
  std::string text;
  // The break goes before an item only when text is already there, so a caption neither starts nor
  // ends with an empty line from here.
  auto line = [&](const std::string &item) {
    if (!text.empty()) text += "\n";
    text += item;
  };
  const char *name = entry->name ? entry->name : "";
  const std::string path = CurrentFolder() + "\\" + name;
  if (o->captionFlags & THUMBCAPTION_NAME) line(name);
  // The file is probed only when its size or date is wanted. If the probe fails both lines are
  // missing, but the name stays.
  if (o->captionFlags & (THUMBCAPTION_SIZE | THUMBCAPTION_DATE)) {
    ImageFileInfo info{};
    if (ProbeImageFile(path.c_str(), -1, &info) == ZE_OK) {
      if (o->captionFlags & THUMBCAPTION_SIZE) {
        char size[96];
        snprintf(size, sizeof size, "%d cols, %d rows (%lld bytes)", (int)info.Width, (int)info.Height,
                 (long long)info.FileSize);
        line(size);
      }
      if (o->captionFlags & THUMBCAPTION_DATE) {
        // strnlen bounds the read to the field in case it has no closing zero. The text is then
        // cut at its first line end, so the date takes one caption line.
        std::string date(info.FileTime, strnlen(info.FileTime, sizeof info.FileTime));
        const size_t cut = date.find_first_of("\r\n");
        if (cut != std::string::npos) date.resize(cut);
        line(date);
      }
    }
  }
  if ((o->captionFlags & THUMBCAPTION_INFO) && GetFileFormatId(path.c_str()) == 0) {
    char info[2048] = "";
    GetTgaInfoText(path.c_str(), info, sizeof info);
    if (info[0]) line(info);
  }
  // The information text alone can nearly fill 2048 characters, so the joined caption is cut to
  // that length before drawing.
  if (text.size() > 2048) text.resize(2048);
  if (text.empty()) return;
  const SheetRect b = SheetCaptionBox(l, cell);
  RECT r{b.x, b.y, b.x + b.w, b.y + b.h};
  // DT_NOPREFIX keeps an & in a file name as it is; without it GDI would drop the sign and
  // underline the next letter.
  DrawTextA(dc, text.c_str(), (int)text.size(), &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

// The clock is read once per call, so header and footer of a page show the same time, while pages
// of a long print may differ.
void DrawPageHeaderFooter(HDC dc, const ThumbPrintOptions *o, const SheetLayout &l, int32_t page, int32_t pages) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string folder = CurrentFolder();
  // Holds a bare pointer to the folder's text, so folder must outlive it.
  const HeaderTokenValues v{folder.c_str(), page,      pages,       now.wDay,   now.wMonth,
                            now.wYear,      now.wHour, now.wMinute, now.wSecond};
  const struct {
    const char *text;
    SheetRect band;
  } lines[] = {{o->header, SheetHeaderBand(l)}, {o->footer, SheetFooterBand(l)}};
  for (const auto &line : lines) {
    char text[HEADER_TEXT_MAX + 1];
    // Tokens are expanded in the buffer itself. Working on a copy keeps the tokens in the options,
    // to be expanded anew for the next page.
    CopyText(text, sizeof text, line.text);
    ExpandHeaderTokens(v, text);
    if (!text[0]) continue;
    RECT r{line.band.x, line.band.y, line.band.x + line.band.w, line.band.y + line.band.h};
    // DT_VCENTER works only together with DT_SINGLELINE.
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK | DT_NOPREFIX);
  }
}

// Lets the "Printing" dialog's Cancel through between cells.
void PumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    // A message the dialog has handled must not be dispatched a second time. The dialog is looked
    // up for each message, as one handled earlier may have closed it.
    if (HWND printing = SheetPrintingDialog(); printing && IsDialogMessageA(printing, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

}  // namespace

void SetSheetContinue(bool on) { s_continue = on; }
bool SheetContinue() { return s_continue; }

// Only whether there are captions reaches the layout, not which items they show.
SheetSettings SheetSettingsOf(const ThumbPrintOptions *o) {
  SheetSettings s{};
  s.columns = o->columns, s.rows = o->rows;
  for (int i = 0; i < 4; i++) s.margins[i] = o->margins[i];
  s.spacing[0] = o->spacing[0], s.spacing[1] = o->spacing[1];
  s.captions = (o->captionFlags & THUMBCAPTION_ANY) != 0;
  return s;
}

// For a printer the figures come from the device, with its unprintable edge as the offset. A
// screen reports no physical page, which leads to the fallback below.
SheetDevice SheetDeviceOf(HDC dc, const ThumbPrintOptions *o) {
  SheetDevice d{};
  d.dpiX = GetDeviceCaps(dc, LOGPIXELSX), d.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  d.pageW = GetDeviceCaps(dc, PHYSICALWIDTH), d.pageH = GetDeviceCaps(dc, PHYSICALHEIGHT);
  d.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), d.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  if (d.pageW <= 0 || d.pageH <= 0) {
    // The screen as reference: the options' paper at the chosen resolution.
    const bool landscape = (o->flags & THUMBPRINT_LANDSCAPE) != 0;
    // Paper sizes are in inches: 8 by 10 at 150 dpi gives 1200 by 1500 pixels, or 1500 by 1200 in
    // landscape. A resolution of zero or less becomes 150.
    d.dpiX = d.dpiY = o->dpi > 0 ? o->dpi : 150;
    d.pageW = (landscape ? o->paperH : o->paperW) * d.dpiX;
    d.pageH = (landscape ? o->paperW : o->paperH) * d.dpiY;
    d.offsetX = d.offsetY = 0;
  }
  return d;
}

// CreateEnhMetaFile takes its frame in hundredths of a millimetre: 1200 pixels at 150 dpi are 8
// inches, so 20320.
RECT SheetFrame(const SheetDevice &d) {
  return RECT{0, 0, SheetFrameHundredths(d.pageW, d.dpiX), SheetFrameHundredths(d.pageH, d.dpiY)};
}

int32_t CountSelectedEntries(const ThumbnailCatalog *listing) { return (int32_t)SelectedEntries(listing).size(); }

// Returns 0 when drawn, SHEET_NOROOM when the layout does not fit, and -1 for bad arguments, a
// cancel or a failed GDI call. Only printer mode draws several pages; the caller starts the first
// page and ends the last. The device context stays the caller's.
int DrawThumbnailPage(ThumbPrintOptions *o, ThumbnailCatalog *listing, HDC dc, const RECT *box, int mode) {
  if (!o || !dc) return -1;
  SheetDevice device;
  if (mode == SHEETMODE_PREVIEW) {
    if (!box) return -1;
    // Only the box's size counts; its position is not used, so drawing is relative to the origin
    // of dc.
    device = PreviewSheetDevice(box->right - box->left, box->bottom - box->top, o->paperW, o->paperH,
                                (o->flags & THUMBPRINT_LANDSCAPE) != 0);
  } else {
    device = SheetDeviceOf(dc, o);
    const bool metafile = mode == SHEETMODE_METAFILE || mode == SHEETMODE_CLIPBOARD;
    // A metafile's frame is the whole sheet of paper: a printer's unprintable
    // edge would shift the page up and left and cut the header off.
    if (metafile) device.offsetX = device.offsetY = 0;
    if (metafile && GetDeviceCaps(dc, PHYSICALWIDTH) <= 0) {
      // The page's pixels over the frame in the reference's own units.
      const RECT frame = SheetFrame(device);
      const int hres = GetDeviceCaps(dc, HORZRES), vres = GetDeviceCaps(dc, VERTRES);
      const int hsize = GetDeviceCaps(dc, HORZSIZE), vsize = GetDeviceCaps(dc, VERTSIZE);
      if (hsize > 0 && vsize > 0) {
        // Extents are ignored in the default MM_TEXT mode, so the mode is set first. A frame 20320
        // wide on a screen of 1920 pixels and 508 mm gives 20320 * 1920 / 50800 = 768, so 1200
        // page units span 768 device pixels.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, Round(device.pageW), Round(device.pageH), nullptr);
        SetViewportExtEx(dc, MulDiv(frame.right, hres, hsize * 100), MulDiv(frame.bottom, vres, vsize * 100), nullptr);
      }
    }
  }
  SheetLayout l;
  // This comes before the first drawing call, so a sheet without room leaves dc without a mark,
  // and the output functions can report it.
  if (LayoutSheet(SheetSettingsOf(o), device, &l) != SHEET_OK) return SHEET_NOROOM;
  const std::vector<const ThumbnailEntry *> selected = SelectedEntries(listing);
  const int32_t count = (int32_t)selected.size();
  const int32_t pages = SheetPageCount(count, o->columns, o->rows);
  // Preview, metafile and clipboard draw the current page alone. For a printer the last page is
  // held between the first page and the page count: from page 2 of 5, a last page of 9 becomes 5
  // and one of 1 becomes 2.
  int32_t firstPage = o->currentPage, lastPage = o->currentPage;
  if (mode == SHEETMODE_PRINTER) {
    if (o->flags & THUMBPRINT_ALLPAGES)
      firstPage = 1, lastPage = pages;
    else
      lastPage = o->lastPage < firstPage ? firstPage : o->lastPage > pages ? pages : o->lastPage;
  }
  if (firstPage < 1) firstPage = 1;

  // Progress needs a window to belong to, and this hidden one serves for the run. It is told the
  // number of pictures first, -1 after each picture and 0 at the end. The preview shows no
  // progress.
  HWND phantom = mode != SHEETMODE_PREVIEW ? CreatePhantomWindow(HWND_MESSAGE) : nullptr;
  if (phantom) StatusProgress(phantom, count > 0 ? count : 1);
  int rc = 0;
  {
    // Locals are destroyed in reverse order, so the guard declared after the font goes first and
    // the font is no longer selected when it is deleted.
    GdiObject<HFONT> font(SheetFont(o, device.dpiY));
    SelectGuard useFont(dc, font.get());
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, FromRRGGBB(o->borderColor)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, o->fontColor);
    for (int32_t page = firstPage; page <= lastPage && rc == 0; page++) {
      if (page > firstPage) {
        // The caller has started the first page, so only the change between pages is made here.
        if (EndPage(dc) <= 0 || StartPage(dc) <= 0) {
          rc = -1;
          break;
        }
        SetStretchBltMode(dc, COLORONCOLOR);
      }
      DrawPageHeaderFooter(dc, o, l, page, pages);
      int32_t first;
      // first is the zero-based index in selected of the page's first file, and n is how many
      // files the page takes.
      const int32_t n = SheetPageFiles(page, count, o->columns, o->rows, &first);
      int32_t cell = 0;
      for (int32_t k = 0; k < n; k++) {
        // Messages run before the flag is tested, so a Cancel that is already waiting stops the
        // run before this picture is read.
        if (mode != SHEETMODE_PREVIEW) PumpMessages();
        if (!s_continue) {
          // The break leaves only the picture loop; the page loop ends because rc is no longer 0.
          rc = -1;
          break;
        }
        const ThumbnailEntry *entry = selected[(size_t)(first + k)];
        CellBitmap b;
        const bool have = GetCellBitmap(o, listing, entry, mode, l, &b);
        // Pictures that could not be read count as well, so the progress still reaches its total.
        if (phantom) StatusProgress(phantom, -1);
        if (!have) continue;  // the next picture takes its cell
        // The cell number advances only for a picture that was obtained. If the second of three
        // files fails, the third lands in cell 1 and cell 2 stays empty.
        const SheetRect r = SheetCell(l, cell++);
        const SheetRect p = FitSheetPicture(r, b.header.biWidth, b.header.biHeight);
        if (StretchDIBits(dc, p.x, p.y, p.w, p.h, 0, 0, b.header.biWidth, b.header.biHeight, b.bits.data(),
                          (const BITMAPINFO *)&b.header, DIB_RGB_COLORS, SRCCOPY) == (int)GDI_ERROR) {
          rc = -1;
          break;
        }
        if (o->flags & THUMBPRINT_BORDERS) {
          SelectGuard usePen(dc, pen.get());
          // Rectangle fills its inside with the selected brush, which would paint over the picture
          // just drawn.
          SelectGuard noFill(dc, GetStockObject(NULL_BRUSH));
          Rectangle(dc, p.x, p.y, p.x + p.w, p.y + p.h);
        }
        if (o->captionFlags & THUMBCAPTION_ANY) DrawCellCaption(dc, o, l, r, entry);
      }
    }
  }
  // The loops leave with break, not return, so a cancelled or failed run also closes its progress
  // and window here.
  if (phantom) {
    StatusProgress(phantom, 0);
    DestroyWindow(phantom);
  }
  return rc;
}

// ---- Outputs

int PrintThumbnailPages(HWND owner, HDC printer, ThumbPrintOptions *o, ThumbnailCatalog *listing) {
  // From here on the function owns the printer's device context and deletes it on the way out. The
  // result is 1 only when the whole document was ended without failure or cancel.
  if (!printer) return 0;
  const std::string folder = CurrentFolder();
  SheetPrintingScope printing(owner, folder.c_str());
  // A cancel in an earlier run leaves the flag false, which would stop this one at its first
  // picture.
  SetSheetContinue(true);
  SetAbortProc(printer, SheetAbortProc);
  UINT failure = 0;
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = folder.c_str();
  // Tells a failed StartDoc, which leaves nothing to abort, from a failed StartPage, after which
  // the document must still be aborted.
  bool started = false;
  if (StartDocA(printer, &doc) <= 0)
    failure = IDS_PRINT_STARTDOC;
  else if (started = true, StartPage(printer) <= 0)
    failure = IDS_PRINT_STARTPAGE;
  int rc = 0;
  if (!failure) {
    SetStretchBltMode(printer, COLORONCOLOR);
    rc = DrawThumbnailPage(o, listing, printer, nullptr, SHEETMODE_PRINTER);
    if (rc == SHEET_NOROOM) PrintErrorBox(IDS_SHEET_NOROOM);
  }
  if (failure) PrintErrorBox(failure);
  // Taken before the clean-up, so that a failing AbortDoc after the user's own cancel brings up no
  // message.
  const bool cancelled = !SheetContinue();
  if (started) {
    // A document that failed or was cancelled is aborted. Otherwise the last page, left open by
    // DrawThumbnailPage, is ended before the document is.
    if (failure || rc != 0) {
      if (AbortDoc(printer) == SP_ERROR && !cancelled) PrintErrorBox(IDS_PRINT_ABORTDOC);
    } else if (EndPage(printer) <= 0) {
      PrintErrorBox(IDS_PRINT_ENDPAGE);
      AbortDoc(printer);
      failure = IDS_PRINT_ENDPAGE;
    } else if (EndDoc(printer) <= 0) {
      PrintErrorBox(IDS_PRINT_ENDDOC);
      failure = IDS_PRINT_ENDDOC;
    }
  }
  DeleteDC(printer);
  return !failure && rc == 0;
}

namespace {

// The description of the sheets' metafiles: the program's name, a zero, the
// folder (260 characters in all).
std::vector<char> MetafileDescription() {
  char title[128] = "";
  if (g_frame) GetWindowTextA(g_frame, title, sizeof title);
  // Only the part of the window title before its first colon is kept.
  if (char *colon = strchr(title, ':')) *colon = 0;
  std::string text = std::string(title) + '\0' + CurrentFolder();
  // The description format ends with two zeros: 258 characters and the two added below make 260.
  if (text.size() > 258) text.resize(258);
  std::vector<char> out(text.begin(), text.end());
  out.push_back(0), out.push_back(0);
  return out;
}

// With headSize 0 only bits are written and head is not read. Comparing the written count catches
// a short write that WriteFile itself reports as success.
bool WriteWholeFile(const char *path, const void *head, size_t headSize, const std::vector<uint8_t> &bits) {
  UniqueHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD done = 0;
  if (headSize && (!WriteFile(file.get(), head, (DWORD)headSize, &done, nullptr) || done != headSize)) return false;
  return WriteFile(file.get(), bits.data(), (DWORD)bits.size(), &done, nullptr) && done == bits.size();
}

int WriteMetafileBits(HENHMETAFILE emf, const char *path, bool placeable) {
  if (!emf || !path) return 0;
  WindowDC screen(nullptr);
  // The first call only asks for the size of the converted metafile; the second must fill exactly
  // that many bytes. The enhanced metafile is left for the caller to delete.
  const UINT size = GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, screen);
  std::vector<uint8_t> bits(size);
  if (!size || GetWinMetaFileBits(emf, size, bits.data(), MM_ANISOTROPIC, screen) != size) {
    ReportError(SaveLastError(ZE_SYSTEM), path);
    return 0;
  }
  uint8_t head[PLACEABLE_HEADER_BYTES];
  if (placeable) {
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    // The frame is in hundredths of a millimetre, the unit SheetFrame gave it when the page was
    // recorded.
    const int32_t frame[4] = {h.rclFrame.left, h.rclFrame.top, h.rclFrame.right, h.rclFrame.bottom};
    MakePlaceableHeader(frame, head);
  }
  if (!WriteWholeFile(path, head, placeable ? sizeof head : 0, bits)) {
    ReportError(SaveLastError(ZE_SYSTEM), path);
    return 0;
  }
  return 1;
}

}  // namespace

int WritePlaceableMetafile(HENHMETAFILE emf, const char *path) { return WriteMetafileBits(emf, path, true); }
int WriteWindowsMetafile(HENHMETAFILE emf, const char *path) { return WriteMetafileBits(emf, path, false); }

HDC CreateExportDC(const ThumbPrintOptions *o) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = g_frame;
  // Returns the default printer without showing a dialog. Both handles must be null on entry,
  // which the zeroed structure ensures.
  pd.Flags = PD_RETURNDEFAULT;
  HDC dc = nullptr;
  if (PrintDlgA(&pd) && pd.hDevNames) {
    const DEVNAMES *names = (const DEVNAMES *)GlobalLock(pd.hDevNames);
    const char *driver = (const char *)names + names->wDriverOffset;
    const char *device = (const char *)names + names->wDeviceOffset;
    HANDLE printer = nullptr;
    std::vector<uint8_t> mode;
    if (OpenPrinterA((char *)device, &printer, nullptr)) {
      // Drivers keep private data behind the DEVMODE, so its full size is asked for and a byte
      // vector holds it, not a plain structure.
      const LONG size = DocumentPropertiesA(nullptr, printer, (char *)device, nullptr, nullptr, 0);
      if (size > 0) {
        mode.resize((size_t)size);
        DEVMODEA *dm = (DEVMODEA *)mode.data();
        if (DocumentPropertiesA(nullptr, printer, (char *)device, dm, nullptr, DM_OUT_BUFFER) == IDOK) {
          // A positive print quality is a resolution in dpi, and the driver heeds it only with the
          // matching bit in dmFields.
          dm->dmPrintQuality = (short)o->dpi;
          dm->dmFields |= DM_PRINTQUALITY;
        } else {
          // An empty vector makes CreateDCA get a null mode, and the printer's own defaults apply.
          mode.clear();
        }
      }
      ClosePrinter(printer);
    }
    // driver and device point into the locked block, so the context is created before the block is
    // unlocked and freed.
    dc = CreateDCA(driver, device, nullptr, mode.empty() ? nullptr : (const DEVMODEA *)mode.data());
    GlobalUnlock(pd.hDevNames);
  }
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  // Without a printer the screen is the reference.
  return dc ? dc : CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
}

namespace {

// An enhanced metafile of the current page (on disk under path, else in
// memory); null when it could not be made.
HENHMETAFILE RecordPage(HDC reference, ThumbPrintOptions *o, ThumbnailCatalog *listing, const char *path, int mode,
                        int *drawn) {
  // DrawThumbnailPage works out its device from the same reference and options, so the frame and
  // the drawn page agree in size.
  const RECT frame = SheetFrame(SheetDeviceOf(reference, o));
  const std::vector<char> description = MetafileDescription();
  HDC dc = CreateEnhMetaFileA(reference, path, &frame, description.data());
  if (!dc) return nullptr;
  // DrawThumbnailPage sets this mode only when it turns to a further page, so the first page
  // relies on its caller.
  SetStretchBltMode(dc, COLORONCOLOR);
  *drawn = DrawThumbnailPage(o, listing, dc, nullptr, mode);
  // The recording is closed even when drawing failed; the caller learns of that through drawn and
  // must delete the metafile returned.
  return CloseEnhMetaFile(dc);
}

}  // namespace

// Takes over reference and deletes it on every path. Each page becomes a file of its own, and the
// result is 1 only when no page failed and the run was not cancelled.
int SaveThumbnailPagesAsMetafiles(HWND owner, HDC reference, ThumbPrintOptions *o, ThumbnailCatalog *listing) {
  if (!reference) return 0;
  // Both last as long as the program runs, so the next save offers the same folder and name again.
  static char s_folder[MAX_PATH], s_name[MAX_PATH];
  if (!s_folder[0]) CopyText(s_folder, sizeof s_folder, CurrentFolder().c_str());
  // Commas for zero bytes: the filter text as one literal.
  static const char kFilter[] =
      "Windows Metafile (*.wmf)\0*.wmf\0Placeable Metafile (*.wmf)\0*.wmf\0Enhanced Metafile (*.emf)\0*.emf\0"
      "All Files (*.*)\0*.*\0";
  int kind = SHEETFILE_WINDOWS;
  char path[MAX_PATH];
  CopyText(path, sizeof path, s_name);
  if (FileDialog(owner, path, s_folder, "wmf", FDLG_SAVE, "Metafile Name", kFilter, &kind) != 1) {
    DeleteDC(reference);
    return 0;
  }
  CopyText(s_name, sizeof s_name, PathFileName(path).c_str());
  const int32_t pages = SheetPageCount(CountSelectedEntries(listing), o->columns, o->rows);
  int32_t first = o->currentPage, last = o->lastPage;
  if (o->flags & THUMBPRINT_ALLPAGES) first = 1, last = pages;
  if (first < 1) first = 1;
  if (last > pages) last = pages;
  // Applied last, so at least one page is tried: pages 3 to 9 of 5 become 3 to 5, and 3 to 2
  // becomes 3 alone.
  if (last < first) last = first;
  int ok = 1;
  {
    SheetPrintingScope printing(owner, CurrentFolder().c_str());
    SetSheetContinue(true);
    // In metafile mode DrawThumbnailPage draws only currentPage, so the loop moves it from page to
    // page. The user's page is put back below, which is why failures leave the loop with break.
    const int32_t keep = o->currentPage;
    for (int32_t page = first; page <= last && SheetContinue(); page++) {
      const std::string name = SheetPageFileName(path, page, last - first + 1);
      printing.Show(name.c_str());
      o->currentPage = page;
      int drawn = 0;
      // An enhanced metafile is recorded straight into its file; the other kinds are recorded in
      // memory and converted afterwards.
      HENHMETAFILE emf = RecordPage(reference, o, listing, kind == SHEETFILE_ENHANCED ? name.c_str() : nullptr,
                                    SHEETMODE_METAFILE, &drawn);
      if (!emf) {
        ReportError(SaveLastError(ZE_SYSTEM), name.c_str());
        ok = 0;
        break;
      }
      if (drawn == SHEET_NOROOM) {
        // The handle goes first, because the file can't be deleted while the metafile still holds
        // it open.
        DeleteEnhMetaFile(emf);
        if (kind == SHEETFILE_ENHANCED) DeleteFileA(name.c_str());
        PrintErrorBox(IDS_SHEET_NOROOM);
        ok = 0;
        break;
      }
      if (kind == SHEETFILE_PLACEABLE)
        ok = WritePlaceableMetafile(emf, name.c_str());
      else if (kind != SHEETFILE_ENHANCED)
        ok = WriteWindowsMetafile(emf, name.c_str());
      // For a metafile on disk this frees the handle only; the file stays.
      DeleteEnhMetaFile(emf);
      if (!ok) break;
    }
    o->currentPage = keep;
  }
  DeleteDC(reference);
  return ok && SheetContinue();
}

int CopyThumbnailPageToClipboard(HWND owner, HDC reference, ThumbPrintOptions *o, ThumbnailCatalog *listing) {
  if (!reference) return 0;
  int ok = 0;
  {
    SheetPrintingScope printing(owner, CurrentFolder().c_str());
    SetSheetContinue(true);
    int drawn = 0;
    HENHMETAFILE emf = RecordPage(reference, o, listing, nullptr, SHEETMODE_CLIPBOARD, &drawn);
    // A metafile is made even when the page had no room, so that case is told apart by drawn. A
    // cancelled page, with -1, does not touch the clipboard.
    if (emf && drawn == SHEET_NOROOM) {
      PrintErrorBox(IDS_SHEET_NOROOM);
    } else if (emf && drawn == 0 && OpenClipboard(g_frame)) {
      // Besides clearing the old content, this makes the window that opened the clipboard its
      // owner, so it has to come before SetClipboardData.
      EmptyClipboard();
      HENHMETAFILE copy = CopyEnhMetaFileA(emf, nullptr);
      ok = copy && SetClipboardData(CF_ENHMETAFILE, copy);
      // Once SetClipboardData succeeds the system owns the copy and it must not be deleted here;
      // after a failure it is still ours to free. The recorded original is deleted below in both
      // cases.
      if (!ok && copy) DeleteEnhMetaFile(copy);
      CloseClipboard();
    }
    if (emf) DeleteEnhMetaFile(emf);
  }
  DeleteDC(reference);
  return ok;
}
