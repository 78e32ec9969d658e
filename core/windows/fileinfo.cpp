// The image and file information sheet: label and value rows built from an
// ImageFileInfo (and, for an open image, its record), shown in a dialog that
// hides the rows it does not use and shrinks to the rest, or as the General
// page of a sheet beside a Targa file's extension-area page; and the
// program's own file version.
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/windows/imagewin.h"
#include "formats/files/drivers.h"
#include "formats/files/fileio.h"
#include "formats/dialogs/saveopts.h"
#include "formats/drivers/tgadriver.h"
#include "codecs/tgacodec.h"
#include "objects/model/model.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

enum { kRows = 14, kLabelFirst = 9901, kValueFirst = 9931, kHelp = 6820 };

RECT s_lastRect;  // where the sheet was last, for the program's run

std::string Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char *format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  text[sizeof text - 1] = 0;
  return text;
}

struct SheetData {
  std::vector<InfoRow> rows;
  const char *title;
};

// Shows the rows used and hides the rest; how far the unused rows reach
// below the last used one.
int FillRows(HWND dlg, const SheetData *d) {
  const int used = std::min<int>((int)d->rows.size(), kRows);
  for (int i = 0; i < kRows; i++) {
    HWND label = GetDlgItem(dlg, kLabelFirst + i), value = GetDlgItem(dlg, kValueFirst + i);
    if (i < used) {
      SetWindowTextA(label, d->rows[i].label.c_str());
      SetWindowTextA(value, d->rows[i].value.c_str());
    } else {
      ShowWindow(label, SW_HIDE);
      ShowWindow(value, SW_HIDE);
    }
  }
  RECT rowN, all;
  GetWindowRect(GetDlgItem(dlg, kValueFirst + std::max(used, 1) - 1), &rowN);
  GetWindowRect(GetDlgItem(dlg, kValueFirst + kRows - 1), &all);
  return all.bottom - rowN.bottom;
}

INT_PTR CALLBACK InfoDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const SheetData *d = (const SheetData *)lParam;
      SetWindowTextA(dlg, d->title);
      // Shrink to the rows used and move the buttons up under them.
      const int lift = FillRows(dlg, d);
      for (int id : {(int)IDOK, (int)kHelp}) {
        HWND b = GetDlgItem(dlg, id);
        RECT br;
        GetWindowRect(b, &br);
        MapWindowPoints(nullptr, dlg, (POINT *)&br, 2);
        SetWindowPos(b, nullptr, br.left, br.top - lift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      RECT wr;
      GetWindowRect(dlg, &wr);
      const int width = wr.right - wr.left, height = wr.bottom - wr.top - lift;
      MoveWindow(dlg, wr.left, wr.top, width, height, FALSE);
      // Where it was last time (with its new height), else centred.
      RECT place = s_lastRect;
      if (place.right > place.left) place.right = place.left + width, place.bottom = place.top + height;
      PlaceWindow(dlg, &place);
      return TRUE;
    }
    case WM_COMMAND:
      // Closed either way, it comes back where it was.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) GetWindowRect(dlg, &s_lastRect);
      if (OptionsDialogButton(dlg, LOWORD(wParam), CMD_WindowShowImageInfo)) return TRUE;
      break;
  }
  return FALSE;
}

// The General page: the same rows; the sheet has its own buttons.
INT_PTR CALLBACK InfoPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  FillRows(page, (const SheetData *)((const PROPSHEETPAGEA *)lParam)->lParam);
  // The sheet's own OK and Help serve: the page's are removed, not hidden, so
  // that the sheet's buttons are the only ones of their ids.
  DestroyWindow(GetDlgItem(page, IDOK));
  DestroyWindow(GetDlgItem(page, kHelp));
  return TRUE;
}

// The header block of a Targa file with an extension area, or null.
std::unique_ptr<TgaHeaderBlock> ReadTgaBlock(const char *path) {
  std::unique_ptr<TgaHeaderBlock> b;
  UniqueHandle h(path ? OpenFileHandle(path, 0, ZS_DENYNONE_READ) : INVALID_HANDLE_VALUE);
  if (!h) return b;
  FileIO f{h.get()};
  try {
    b.reset(new TgaHeaderBlock());
    CodecReader in;
    in.init(f.io(), 4096);
    if (TgaReadFooter(in, b.get()) != ZE_OK || !b->extOffset) b.reset();
  } catch (const std::bad_alloc &) {
    b.reset();
  }
  return b;
}

}  // namespace

std::vector<InfoRow> BuildInfoRows(const ImageFileInfo *info, const char *path, const ImageRecord *r, int kind) {
  std::vector<InfoRow> rows;
  if (!info) return rows;
  if (path && path[0]) {
    rows.push_back({"File Name:", path});
    rows.push_back({"File Access:", (info->Flags & IF_READONLY) ? "Read Only" : "Read and Write"});
  }
  if (kind != 1) {
    int at = FindFormatById(info->FormatId);
    rows.push_back(
        {"File Type:", at >= 0 && g_formatRegistry[at].Description ? g_formatRegistry[at].Description : "Unknown"});
  }
  if (kind == 1 && r) {
    if (InDrawMode(r) || ObjDrawSetNotEmpty(r->ObjLayer)) rows.push_back({"Objects Name:", GetResString(IDS_UNTITLED)});
    if (IsMaximisedWindowsMode() && r->Pane) rows.push_back({"Window:", UpdateImageTitle(r->Pane)});
    const int64_t memory = (int64_t)r->Width * r->Height * std::max<int32_t>(r->PixelBytes, 4);
    rows.push_back({"Memory Used:", Printf("%lld bytes", (long long)memory)});
  }
  rows.push_back({"File Size:", Printf("%lld bytes", (long long)info->FileSize)});
  rows.push_back({"File Date/Time:", info->FileTime});
  ImageRecord shown = {};
  shown.Width = info->Width, shown.Height = info->Height, shown.BitsPerPixel = info->BitsPerPixel;
  shown.ImageFlags = info->Flags;
  char desc[96];
  DescribeImage(&shown, desc, sizeof desc);
  // The type alone, without the size and depth in front of it.
  std::string type = desc;
  size_t blank = type.find(' ');
  type = blank == std::string::npos ? type : type.substr(blank + 1, type.size() - blank - 2);
  rows.push_back({"Image Type:", type});
  rows.push_back({"Bit Depth:", Printf("%d bits", (int)info->BitsPerPixel)});
  rows.push_back({"Dimensions:", Printf("%d cols, %d rows", (int)info->Width, (int)info->Height)});
  const int rx = info->Resolution[0], ry = info->Resolution[1];
  if (rx > 0 && ry > 0) {
    const double w = (double)info->Width / rx, h = (double)info->Height / ry;
    rows.push_back({"Image Size:", Printf("%.2f x %.2f inches, %.1f x %.1f mm, %.1f x %.1f points", w, h, w * 25.4,
                                          h * 25.4, w * 72.0, h * 72.0)});
    rows.push_back({"Resolution:", Printf("X=%d dpi, Y=%d dpi", rx, ry)});
  } else {
    // Without a resolution there is no size on paper.
    rows.push_back({"Image Size:", "Unknown"});
    rows.push_back({"Resolution:", "Unknown"});
  }
  rows.push_back({"Origin:", std::string((info->Flags & IF_TOPFIRST) ? "Top" : "Bottom") +
                                 ((info->Flags & IF_RIGHTORIGIN) ? " Right" : " Left")});
  rows.push_back({"Offset:", Printf("X=%d, Y=%d", (int)info->Origin[0], (int)info->Origin[1])});
  if (r && r->AspectY > 0) rows.push_back({"Aspect Ratio:", Printf("%.2f", (double)r->AspectX / r->AspectY)});
  return rows;
}

void ShowImageInfo(const ImageFileInfo *info, const char *path, HWND owner, int kind) {
  if (!info) {
    ErrorBox(owner, nullptr, MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_NOFILEINFO));
    return;
  }
  SheetData d;
  d.rows = BuildInfoRows(info, path, kind == 1 ? WindowRecord(owner) : nullptr, kind);
  d.title = kind == 1 ? "Image Information" : "File Information";
  Locked<CritSec> lock(g_dialogLock);
  std::unique_ptr<TgaHeaderBlock> tga;
  // An open Targa image's texts come from its driver state and can be
  // edited; a file's are read from it and only shown.
  ImageRecord *image = kind == 1 ? WindowRecord(owner) : nullptr;
  bool editable = false;
  if ((info->Flags & IF_MOREINFO) && info->FormatId == FMT_TARGA) {
    if (image && !IsMutexBusy(image->Mutex)) {
      Locked<CritSec> memory(g_imageMemoryLock);
      if (const TgaHeaderBlock *own = TgaImageBlock(image)) {
        tga.reset(new (std::nothrow) TgaHeaderBlock(*own));
        editable = tga != nullptr;
      }
    }
    if (!tga) tga = ReadTgaBlock(path);
  }
  if (!(info->Flags & IF_MOREINFO)) {
    RunDialogParam(g_instance, IDD_IMAGEINFO, owner, InfoDialogProc, (LPARAM)&d);
    return;
  }
  PROPSHEETPAGEA pages[2] = {};
  for (PROPSHEETPAGEA &p : pages) p.dwSize = sizeof p, p.dwFlags = PSP_USETITLE, p.hInstance = g_instance;
  pages[0].pszTemplate = MAKEINTRESOURCEA(IDD_IMAGEINFO);
  pages[0].pszTitle = "General";
  pages[0].pfnDlgProc = InfoPageProc;
  pages[0].lParam = (LPARAM)&d;
  pages[1].pszTemplate = MAKEINTRESOURCEA(IDD_TGAINFOPAGE);
  pages[1].pszTitle = "Information";
  pages[1].pfnDlgProc = ImageInfoPageProc;
  TgaInfoPageData page{tga.get(), editable ? 0 : 1, 0, nullptr};
  pages[1].lParam = (LPARAM)&page;
  PROPSHEETHEADERA h = {};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  h.hwndParent = owner;
  h.hInstance = g_instance;
  h.pszCaption = d.title;
  h.nPages = tga ? 2 : 1;
  h.ppsp = pages;
  RunPropertySheet(&h, CMD_WindowShowImageInfo);
  if (editable && page.changed && IsWindow(owner) && WindowRecord(owner) == image) {
    // The texts go with the image's next save; the image counts as changed.
    SetTgaTemplate(tga.get());
    Locked<CritSec> memory(g_imageMemoryLock);
    if (TgaHeaderBlock *own = TgaImageBlock(image)) {
      CopyText(own->author, sizeof own->author, tga->author);
      for (int i = 0; i < 4; i++) CopyText(own->comments[i], sizeof own->comments[i], tga->comments[i]);
      CopyText(own->jobName, sizeof own->jobName, tga->jobName);
      own->extFlag = 1;
      image->ImageState |= IS_CHANGED;
    }
  }
}

std::vector<InfoRow> TgaInfoPageTexts(const TgaHeaderBlock &b) {
  std::vector<InfoRow> t;
  auto add = [&t](int id, const std::string &text) { t.push_back({std::to_string(id), text}); };
  add(15901, b.author);
  for (int i = 0; i < 4; i++) add(15902 + i, b.comments[i]);
  add(15906, b.jobName);
  const uint16_t *d = b.dateTime;
  add(15910, Printf("%d/%d/%d (%d:%d:%d)", d[0], d[1], d[2], d[3], d[4], d[5]));
  add(15911, Printf("%.2f%c", b.versionNumber / 100.0, b.versionLetter >= ' ' ? b.versionLetter : ' '));
  add(15912, b.softwareId);
  add(15913, Printf("%.2f", b.aspectDen ? (double)b.aspectNum / b.aspectDen : 1.0));
  const uint32_t k = b.keyColor;
  add(15914, Printf("Red=%d, Grn=%d, Blu=%d, Alpha=%d", (int)(k >> 16 & 255), (int)(k >> 8 & 255), (int)(k & 255),
                    (int)(k >> 24)));
  static const char *const kinds[] = {"None", "Undefined, ignore", "Undefined, keep", "Yes", "Yes, pre-multiplied"};
  add(15915, b.attributesType < 5 ? kinds[b.attributesType] : "(unknown)");
  return t;
}

void ShowFileInfo(ImageRecord *r) {
  if (!r) return;
  ImageFileInfo info = {};
  info.FormatId = r->FormatId;
  info.Width = r->Width, info.Height = r->Height;
  info.Origin[0] = r->Offset[0], info.Origin[1] = r->Offset[1];
  info.Resolution[0] = r->Resolution[0], info.Resolution[1] = r->Resolution[1];
  info.BitsPerPixel = r->BitsPerPixel;
  info.Flags = r->ImageFlags;
  // A picture still being read has its file already, though not yet the mark of it.
  const bool loading = ImageBeingLoaded(r) && r->FilePath[0];
  const bool hasFile = (r->ImageState & IS_HASFILE) || loading;
  if (hasFile) {
    DWORD a = GetFileAttributesA(r->FilePath);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) info.Flags |= IF_READONLY;
    UniqueHandle f(OpenFileHandle(r->FilePath, 0, ZS_DENYNONE_READ | ZS_DENYNONE_WRITE));
    if (!f) {
      if (!loading) ReportError(SaveLastError(ZE_SYSTEM), r->FilePath);
    } else {
      LARGE_INTEGER size = {};
      GetFileSizeEx(f.get(), &size);
      info.FileSize = size.QuadPart;
      FormatFileTime(f.get(), info.FileTime, sizeof info.FileTime);
    }
  }
  ShowImageInfo(&info, hasFile ? r->FilePath : nullptr, r->Pane, 1);
}
