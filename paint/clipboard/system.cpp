// The exchange with the Windows clipboard: its picture held (CF_DIB, or
// CF_BITMAP with its palette turned into a DIB) and read row by row, the
// internal clipboard filled from it, and DIBs of 24 or 32 bits put on it
// from the internal clipboard or straight from an image; its text typed
// into the text being edited.
#include "paint/clipboard/system.h"
#include "geometry/geometry.h"
#include "paint/clipboard/heldib.h"
#include "core/commands/notavailable.h"
#include "paint/rowkernels.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/pixels.h"
#include "core/windows/imagewin.h"
#include "objects/objects.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstring>
#include <new>
#include <vector>

namespace {

const char kNoImage[] = "The System Clipboard Does Not Contain an Image Bitmap.";
const char kInUse[] = "The System Clipboard is in Use by Another Application\nAnd is Not Available at This Time.";
const char kUnknown[] = "The System Clipboard Format is Unknown or Not Supported.";
const char kTextAsObjects[] =
    "The System Clipboard Contains 'Text'.\n\nTo Paste Text as Objects:\n\n1. Select the Text Tool\n2. Click the Text "
    "Tool In The Image\n3. Select 'Paste System' Again";
const char kTextAsLassos[] =
    "The System Clipboard Contains 'Text'.\n\nTo Paste Text as Lassos:\n\n1. Select the Text Tool\n2. Click the Text "
    "Tool In The Image\n3. Select 'From System Clipboard...' Again";

// What is held of the Windows clipboard between ReadSystemClipboardImage and
// ReleaseSystemClipboard (the clipboard stays open meanwhile).
struct SystemHold {
  HGLOBAL block = nullptr;
  bool owned = false;  // made from CF_BITMAP here, freed here
  const uint8_t *bits = nullptr;
  HeldDib dib;
};
SystemHold s_hold;

int Refuse(const char *text) {
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s", text);
  return ZE_REPORTED;
}

}  // namespace

// A DIB block (header, colour table, rows) of a device-dependent bitmap,
// through the palette given or the stock one. Null on any failure.
HGLOBAL BitmapToDIB(HBITMAP bitmap, DWORD compression, WORD bitCount, HPALETTE palette) {
  BITMAP bm;
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
  if (!bitCount) bitCount = (WORD)(bm.bmPlanes * bm.bmBitsPixel);
  BITMAPINFOHEADER bi = {};
  bi.biSize = sizeof bi;
  bi.biWidth = bm.bmWidth, bi.biHeight = bm.bmHeight;
  bi.biPlanes = 1, bi.biBitCount = bitCount, bi.biCompression = compression;
  const size_t table = bitCount <= 8                      ? ((size_t)1 << bitCount) * sizeof(RGBQUAD)
                       : bitCount == 16 || bitCount == 32 ? 12
                                                          : 0;
  const size_t image = (((size_t)bitCount * (size_t)bm.bmWidth + 31) / 32) * 4 * (size_t)bm.bmHeight;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof bi + table + image);
  if (!block) return nullptr;
  HDC dc = GetDC(nullptr);
  HPALETTE old = SelectPalette(dc, palette ? palette : (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  RealizePalette(dc);
  BITMAPINFOHEADER *h = (BITMAPINFOHEADER *)GlobalLock(block);
  bool ok = h != nullptr;
  if (ok) {
    *h = bi;
    ok = GetDIBits(dc, bitmap, 0, (UINT)bm.bmHeight, (uint8_t *)h + sizeof bi + table, (BITMAPINFO *)h,
                   DIB_RGB_COLORS) != 0;
    GlobalUnlock(block);
  }
  SelectPalette(dc, old, FALSE);
  ReleaseDC(nullptr, dc);
  if (!ok) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

// A new palette with the entries of palette, or null.
HPALETTE CopyPaletteHandle(HPALETTE palette) {
  if (!palette) return nullptr;
  const UINT n = GetPaletteEntries(palette, 0, 0, nullptr);
  if (!n) return nullptr;
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = (LOGPALETTE *)block.data();
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)n;
  GetPaletteEntries(palette, 0, n, lp->palPalEntry);
  return CreatePalette(lp);
}

void ReleaseSystemClipboard(HWND) {
  ClipboardRecord *clip = &g_clipboard;
  if (!s_hold.block) return;
  GlobalUnlock(s_hold.block);
  if (s_hold.owned) GlobalFree(s_hold.block);
  s_hold = SystemHold();
  CloseClipboard();
  clip->flags &= ~(uint32_t)CLIP_FROMSYSTEM;
}

int ReadSystemClipboardImage(ClipboardRecord *clip, int *width, int *height) {
  (void)clip;
  if (s_hold.block) {
    *width = s_hold.dib.reader.info.width, *height = s_hold.dib.reader.info.height;
    return ZE_OK;
  }
  if (!IsClipboardFormatAvailable(CF_DIB) && !IsClipboardFormatAvailable(CF_BITMAP)) return Refuse(kNoImage);
  if (!OpenClipboard(g_frame)) return Refuse(kInUse);
  HGLOBAL block = (HGLOBAL)GetClipboardData(CF_DIB);
  bool owned = false;
  if (!block) {
    HPALETTE palette = CopyPaletteHandle((HPALETTE)GetClipboardData(CF_PALETTE));
    block = BitmapToDIB((HBITMAP)GetClipboardData(CF_BITMAP), BI_RGB, 0, palette);
    if (palette) DeleteObject(palette);
    if (!block) {
      CloseClipboard();
      ReportError(ZE_NOMEM, "System Clipboard");
      return ZE_REPORTED;
    }
    owned = true;
  }
  const uint8_t *bits = (const uint8_t *)GlobalLock(block);
  if (!bits) {
    if (owned) GlobalFree(block);
    CloseClipboard();
    return Refuse(kNoImage);
  }
  s_hold.block = block, s_hold.owned = owned, s_hold.bits = bits;
  const int rc = OpenHeldDib(&s_hold.dib, bits, GlobalSize(block), g_MaxImageWidth);
  if (rc != ZE_OK) {
    ReleaseSystemClipboard(nullptr);
    if (rc == ZE_TEMPBUF) return Refuse(GetResString(IDS_ERR_IMAGETOOWIDE));
    return Refuse(kUnknown);
  }
  *width = s_hold.dib.reader.info.width, *height = s_hold.dib.reader.info.height;
  return ZE_OK;
}

int ReadSystemClipboardRow(uint8_t *dest, int first, int last, int row) {
  if (!s_hold.block) return ZE_UNSUPPORTED;
  return ReadHeldDibRow(&s_hold.dib, dest, first, last, row);
}

int PasteTextFromClipboard(HWND pane) {
  if (!TextTypingActive) {
    const ImageRecord *r = pane ? WindowRecord(pane) : nullptr;
    const bool draw = r ? (r->WindowState & WST_DRAWMODE) != 0 : ThreadOptions().words[OB_MODE] == CMD_FileDraw;
    return Refuse(draw ? kTextAsObjects : kTextAsLassos);
  }
  if (!IsClipboardFormatAvailable(CF_TEXT)) return Refuse(kUnknown);
  if (!OpenClipboard(g_frame)) return Refuse(kInUse);
  HGLOBAL block = (HGLOBAL)GetClipboardData(CF_TEXT);
  const char *text = block ? (const char *)GlobalLock(block) : nullptr;
  if (!text) {
    CloseClipboard();
    return Refuse(kUnknown);
  }
  // Typed as the keyboard types, line ends included; the block's size bounds
  // a text that lacks its terminating zero. On the user's thread the keys
  // typed meanwhile stay queued.
  const size_t size = GlobalSize(block);
  EscapePoll escape(true);
  for (size_t i = 0; i < size && text[i] && !escape(); i++) ObjChildMessage(pane, WM_CHAR, (uint8_t)text[i], 0);
  GlobalUnlock(block);
  CloseClipboard();
  return ZE_OK;
}

void WidenRowForSystem(uint8_t *row, int count, int pixelBytes) {
  if (pixelBytes >= 4) return;
  ConvertPixelRow(row, count, pixelBytes, 4);
  // The 5-5-5 layout's mark bit is its alpha; the others have none.
  if (pixelBytes != 2) SetRowAlpha(row, count, 255, 4);
}

uint8_t *CreateSystemClipboardDIB(int width, int height, int pixelBytes, HGLOBAL *handle, size_t *stride) {
  *handle = nullptr;
  if (!OpenClipboard(g_frame)) {
    Refuse(kInUse);
    return nullptr;
  }
  EmptyClipboard();
  *stride = (((size_t)width * (size_t)pixelBytes) + 3) / 4 * 4;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(BITMAPINFOHEADER) + *stride * (size_t)height);
  BITMAPINFOHEADER *h = block ? (BITMAPINFOHEADER *)GlobalLock(block) : nullptr;
  if (!h) {
    if (block) GlobalFree(block);
    CloseClipboard();
    ReportError(ZE_NOMEM, "System Clipboard");
    return nullptr;
  }
  memset(h, 0, sizeof *h);
  h->biSize = sizeof *h;
  h->biWidth = width, h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = (WORD)(8 * pixelBytes);
  h->biCompression = BI_RGB;
  h->biXPelsPerMeter = (LONG)(g_ResolutionDefaultX * 39.37007874015748 + 0.5);
  h->biYPelsPerMeter = (LONG)(g_ResolutionDefaultY * 39.37007874015748 + 0.5);
  *handle = block;
  return (uint8_t *)(h + 1);
}

void FinishSystemClipboardDIB(HGLOBAL handle) {
  if (handle) {
    GlobalUnlock(handle);
    if (!SetClipboardData(CF_DIB, handle)) GlobalFree(handle);
  }
  CloseClipboard();
}

namespace {

// Rows 0 to h-1 through row(i) under the status bar's caption and meter,
// Esc polled before each; the status bar is cleared at the end.
template <class RowFn>
int ClipboardRows(HWND window, const char *caption, int h, RowFn row) {
  StatusPrintf(window, "%s %s", caption, kEscText);
  StatusProgress(window, h);
  int rc = ZE_OK;
  EscapePoll escape;
  for (int i = 0; i < h && rc == ZE_OK; i++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    rc = row(i);
    StatusProgress(window, -1);
  }
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  return rc;
}

// The internal clipboard onto the Windows clipboard: each row over the
// canvas colour by its alpha (unless it came from a file or was copied over
// the canvas already), at the depth SystemClipboardDepth asks.
int CopyClipboardToSystemWorker(TaskRecord *) {
  ClipboardRecord *clip = &g_clipboard;
  WaitClipboardMutex(clip, 1);
  if (!clip->store || clip->pixelBytes < 1 || clip->pixelBytes > 5) {
    ReleaseClipboardMutex(clip);
    return clip->store ? (CommandNotAvailable(CMD_FileClipboardCopySys), 1) : 0;
  }
  const int w = clip->rows.Width, h = clip->rows.Height, pb = clip->pixelBytes;
  const int depth = g_SystemClipboardDepth == 4 ? 4 : 3;
  HGLOBAL handle = nullptr;
  size_t stride = 0;
  uint8_t *bits = CreateSystemClipboardDIB(w, h, depth, &handle, &stride);
  if (!bits) {
    ReleaseClipboardMutex(clip);
    return 1;
  }
  // A CMYK clipboard lies over the canvas in inks and goes out as RGB.
  const ColorSwatch &c = ThreadOptions().canvas;
  const bool cmyk = pb == 5;
  const int rb = cmyk ? 5 : 4;
  const uint8_t canvas[5] = {cmyk ? c.yellow : c.blue, cmyk ? c.magenta : c.green, cmyk ? c.cyan : c.red,
                             cmyk ? c.black : (uint8_t)255, 255};
  const bool backing = !(clip->flags & CLIP_FROMFILE) && !g_CopyOverCanvasColor;
  std::vector<uint8_t> row((size_t)w * rb), back((size_t)w * rb);
  const int rc = ClipboardRows(clip->window, "Copying To System Clipboard", h, [&](int i) -> int {
    const int rc = GetClipboardImageRows(clip, row.data(), 0, w - 1, i, 0);
    if (rc != ZE_OK) return rc;
    WidenRowForSystem(row.data(), w, pb);
    uint8_t *out = row.data();
    if (backing) {
      for (int x = 0; x < w; x++) memcpy(&back[(size_t)x * rb], canvas, (size_t)rb);
      BlendRowByAlpha(row.data(), back.data(), w, 0, nullptr, rb);
      out = back.data();
    }
    if (cmyk) ConvertCMYKBuffer(nullptr, out, w, 5, 1);
    ConvertPixelRow(out, w, 4, depth);
    memcpy(bits + (size_t)i * stride, out, (size_t)w * depth);
    return ZE_OK;
  });
  if (rc != ZE_OK) {
    GlobalUnlock(handle);
    GlobalFree(handle);
    handle = nullptr;
  }
  FinishSystemClipboardDIB(handle);
  ReleaseClipboardMutex(clip);
  if (rc != ZE_OK) ReportError(rc, nullptr);
  return rc == ZE_OK ? 0 : 1;
}

// The Windows clipboard's picture into the internal clipboard, 4 bytes a pixel.
int CopySystemToClipboardWorker(TaskRecord *) {
  ClipboardRecord *clip = &g_clipboard;
  int w = 0, h = 0;
  if (ReadSystemClipboardImage(clip, &w, &h) != ZE_OK) return 1;
  if (BeginClipboardImage(clip, w, h, 4) != ZE_OK) {
    ReleaseSystemClipboard(nullptr);
    return 1;
  }
  std::vector<uint8_t> row((size_t)w * 4);
  const int rc = ClipboardRows(clip->window, "Copying From System Clipboard", h, [&](int i) -> int {
    const int rc = ReadSystemClipboardRow(row.data(), 0, w - 1, i);
    return rc != ZE_OK ? rc : PutRowStoreSpan(clip->window, clip->store, row.data(), 0, w - 1, i);
  });
  ReleaseSystemClipboard(nullptr);
  if (rc == ZE_OK) {
    clip->originX = clip->originY = 0;
    clip->aspect[0] = clip->aspect[1] = 100;
    clip->flags = (clip->flags & ~(uint32_t)(CLIP_FROMFILE | CLIP_CMYK)) | CLIP_HOLDS;
  } else {
    ClipboardClear(clip);
  }
  ReleaseClipboardMutex(clip);
  if (rc != ZE_OK) ReportError(rc, rc == ZE_CANCELLED ? nullptr : "System Clipboard");
  return rc == ZE_OK ? 0 : 1;
}

void ExchangeDone(TaskRecord *t) {
  PlayWarningSound();
  UpdateClipboardCommands(nullptr);
  MemFree(t);
}

int StartExchange(CommandCall &c, TaskWorkerProc worker) {
  ClipboardRecord *clip = &g_clipboard;
  TaskRecord *t = clip->window ? (TaskRecord *)MemCalloc(1, sizeof(TaskRecord)) : nullptr;
  if (!t) {
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }
  t->Worker = worker;
  t->Window = clip->window;
  t->CommandId = c.command;
  t->Finish = ExchangeDone;
  UniqueHandle h(StartTask(clip->window, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (!h && !QueuePlaying()) {
    MemFree(t);
    ReportError(ZE_SYSTEM, nullptr);
    return 0;
  }
  RecordCommand(c, c.command);
  return 0;
}

}  // namespace

int CmdClipboardExchange(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  return StartExchange(
      c, c.command == CMD_FileClipboardCopySys ? CopyClipboardToSystemWorker : CopySystemToClipboardWorker);
}

// The internal clipboard keeps its own picture: it never takes the Windows
// clipboard's as its own.
int ClipboardMirrorsSystem() { return 0; }
