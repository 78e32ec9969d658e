// The image-file layer: reading a whole image from its file into the row
// store (with fast open, file backing and direct spilling when memory runs
// out), writing it out whole or only its changed rows in place, probing what
// a file holds, and the driver calls the row store pages rows through.
#include "formats/files/imagefile.h"
#include "core/app/app.h"
#include "core/display/display.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/paths.h"
#include "formats/library/importlib.h"
#include "formats/metafiles/metafile.h"
#include "formats/plugins/plugins.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// ---- Driver calls of the row store ----

int DriverReopen(ImageRecord *r) { return r ? GetFormatDriver(r->FormatId).reopen(r) : ZE_NODRIVER; }
int DriverClose(ImageRecord *r) { return r ? GetFormatDriver(r->FormatId).close(r) : ZE_NODRIVER; }
int DriverReadRows(ImageRecord *r, uint8_t *dest, int x0, int x1, int row) {
  return r ? GetFormatDriver(r->FormatId).readRows(r, dest, x0, x1, row) : ZE_NODRIVER;
}

// ---- Rows ----

void MirrorPixelRow(const uint8_t *src, uint8_t *dst, int pixels, int bpp) {
  if (pixels <= 0 || bpp <= 0) return;
  size_t n = (size_t)bpp;
  if (src == dst) {
    uint8_t t[8];
    for (int a = 0, b = pixels - 1; a < b; a++, b--) {
      memcpy(t, dst + a * n, n);
      memcpy(dst + a * n, dst + b * n, n);
      memcpy(dst + b * n, t, n);
    }
    return;
  }
  for (int i = 0; i < pixels; i++) memcpy(dst + (size_t)i * n, src + (size_t)(pixels - 1 - i) * n, n);
}

void BuildDisplayRow(ImageRecord *r, const uint8_t *row, uint8_t *line, int first, int columns) {
  if (!r || !row || !line || !r->MapX || columns <= 0) return;
  size_t pb = (size_t)(r->PixelBytes > 0 ? r->PixelBytes : 4);
  for (int i = 0; i < columns; i++) {
    unsigned x = r->MapX[first + i];
    if ((int)x < r->Width) memcpy(line + i * pb, row + x * pb, pb);
  }
  if (r->RowCallback) r->RowCallback(r, line, columns);
  if (r->MaskMode == MASK_BUILD) BlendRowOverColor(r, line, columns);
}

static const char *NameOf(const ImageRecord *r) { return r->FileName[0] ? r->FileName : r->FilePath; }

// ---- Reading ----

namespace {

enum class ReadMode { Store, Fast, Backing };

// The range of view rows (MapY entries) that show image row y, walking the
// table in reading order; *next is the entry to look at for the next row.
void DisplayRows(const ImageRecord *r, int y, bool down, int *next, int *lo, int *hi) {
  const uint32_t *map = r->MapY;
  int n = map ? r->MapCountY : 0, j = *next;
  *lo = 0, *hi = -1;
  if (!down) {
    while (j < n && (int)map[j] < y) j++;
    int k = j;
    while (k < n && (int)map[k] == y) k++;
    if (k > j) *lo = j, *hi = k - 1;
    *next = k;
  } else {
    while (j >= 0 && j < n && (int)map[j] > y) j--;
    int k = j;
    while (k >= 0 && k < n && (int)map[k] == y) k--;
    if (k < j) *lo = k + 1, *hi = j;
    *next = k;
  }
}

}  // namespace

int ReadImageRows(HWND window, ImageRecord *r, unsigned flags) {
  if (!r || !r->Pane) return 0;
  const FormatDriver &drv = GetFormatDriver(r->FormatId);
  const int W = r->Width, H = r->Height, pb = r->PixelBytes;
  RowStore &s = r->Store;
  if (!RowStoreFits(&s, W, H, pb)) return ReportError(ZE_UNSUPPORTED, NameOf(r));
  const int columns = std::max(r->MapX ? r->MapCountX : 0, 0);
  std::vector<uint8_t> line, fileRow;
  try {
    line.resize((size_t)std::max(pb, 4) * (size_t)std::max(columns, 1));
    fileRow.resize((size_t)W * pb);
  } catch (const std::bad_alloc &) {
    return ReportError(ZE_TEMPBUF, NameOf(r));
  }
  const bool down = (r->ImageFlags & IF_TOPFIRST) != 0;
  const bool mirror = (r->ImageFlags & IF_RIGHTORIGIN) != 0;
  const int visible = std::max(r->MapY ? r->MapCountY : 0, 1);
  ReadMode mode = ReadMode::Store;
  if ((flags & RIR_FASTOPEN) && !(r->ImageFlags & IF_NOBACKING) && H / visible > 1) mode = ReadMode::Fast;
  int rc = mode == ReadMode::Fast ? drv.beginReadRaw(r) : drv.beginRead(r);
  if (rc != ZE_OK) return ReportError(rc, NameOf(r));

  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, r->PaneDC, g_VICacheRows);
  StatusProgress(window, H);
  int next = down ? r->MapCountY - 1 : 0;
  // Without file backing, bands that find no memory go straight to the spill file.
  const unsigned storeHow = BFILL_STORE | ((r->ImageFlags & IF_NOBACKING) ? (unsigned)BFILL_SPILLFULL : 0u);
  // A driver's message about a row waits until the band's lock is let go:
  // the interface thread takes that lock to paint a loading picture.
  HeldBoxes held;
  BandFill fill;
  EscapePoll escape;
  int bandRows = 0;
  for (int i = 0; i < H; i++) {
    const int y = down ? H - 1 - i : i, band = y / s.RowsPerBand, rowIn = y % s.RowsPerBand;
    const bool bandStart = i == 0 || (down ? rowIn == s.RowsPerBand - 1 : rowIn == 0);
    const bool bandEnd = i == H - 1 || (down ? rowIn == 0 : rowIn == s.RowsPerBand - 1);
    if (bandStart) {
      bandRows = 0;
      rc = BeginBandFill(window, &s, band, mode == ReadMode::Store ? storeHow : 0u, &fill);
      // No memory left and the file may back the image: no further rows are stored.
      if (rc == ZE_VMFULL) mode = ReadMode::Backing, rc = ZE_OK;
      if (rc != ZE_OK) break;
    }
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    int lo, hi;
    DisplayRows(r, y, down, &next, &lo, &hi);
    const bool shown = hi >= lo && columns > 0;
    uint8_t *row = nullptr;
    if (mode == ReadMode::Store) {
      rc = drv.readNextRow(r, &row);
    } else if (mode == ReadMode::Fast) {
      rc = drv.readNextRowRaw(r, shown ? &row : nullptr);
    } else if (shown) {
      rc = drv.readRows(r, fileRow.data(), 0, W - 1, y);
      row = fileRow.data();
    }
    if (rc != ZE_OK) break;
    if ((mode == ReadMode::Store || shown) && !row) {
      rc = ZE_UNSUPPORTED;  // a driver that delivered nothing
      break;
    }
    if (row && mirror && mode != ReadMode::Backing) MirrorPixelRow(row, row, W, pb);
    if (mode == ReadMode::Store && (rc = FillBandRow(&fill, row, y)) != ZE_OK) break;
    if (shown) {
      BuildDisplayRow(r, row, line.data(), 0, columns);
      for (int j = lo; j <= hi; j++) WriteScreenCacheRow(r, line.data(), 0, columns - 1, j, 0);
    }
    bandRows++;
    if (bandEnd) {
      EndBandFill(&fill);
      StatusProgress(window, -bandRows);
    }
  }
  EndBandFill(&fill);
  held.Release();
  UpdateScreenCache(r, SCU_END, r->PaneDC, 0);
  DropPaneDC(r);
  StatusProgress(window, 0);
  if (rc != ZE_OK) ReportError(rc, NameOf(r));
  return rc;
}

// ---- Writing ----

int RetryOpenClosingOthers(HWND window, int (*open)(void *context), void *context) {
  for (;;) {
    int rc = open(context);
    if (rc != ZE_SYSTEM || TC().lastError != ERROR_TOO_MANY_OPEN_FILES) return rc;
    // Only while another image's file could be closed: else the failure stands.
    if (!CloseOneImageFileHandle(window)) return rc;
  }
}

namespace {

struct Reopening {
  const FormatDriver *drv;
  ImageRecord *record;
};

int OpenForInPlace(void *context) {
  Reopening *o = (Reopening *)context;
  return o->drv->openRead(o->record->FilePath, o->record, o->record->PixelBytes, OPEN_KEEPBLOCK | OPEN_BUFFERED);
}

int WriteAll(HWND window, ImageRecord *r, const FormatDriver &drv, unsigned readFlags) {
  const int W = r->Width, H = r->Height;
  const bool down = (r->ImageFlags & IF_TOPFIRST) != 0, mirror = (r->ImageFlags & IF_RIGHTORIGIN) != 0;
  uint8_t *buffer = nullptr;
  EscapePoll escape;
  int rc = drv.beginWrite(r, &buffer);
  for (int i = 0; rc == ZE_OK && i < H; i++) {
    if (!buffer) return ZE_UNSUPPORTED;
    if (escape()) return ZE_CANCELLED;
    int y = down ? H - 1 - i : i;
    if ((rc = GetImageRows(window, buffer, 0, W - 1, y, readFlags)) != ZE_OK) break;
    if (mirror) MirrorPixelRow(buffer, buffer, W, r->PixelBytes);
    rc = drv.writeNextRow(r, &buffer);
    StatusProgress(window, -1);
  }
  return rc;
}

int WriteChangedInPlace(HWND window, ImageRecord *r, const FormatDriver &drv, unsigned readFlags) {
  int16_t aspect[2] = {r->AspectX, r->AspectY};
  int32_t resolution[2] = {r->Resolution[0], r->Resolution[1]};
  drv.close(r);
  Reopening o{&drv, r};
  int rc = RetryOpenClosingOthers(window, OpenForInPlace, &o);
  r->AspectX = aspect[0], r->AspectY = aspect[1];
  r->Resolution[0] = resolution[0], r->Resolution[1] = resolution[1];
  if (rc != ZE_OK) return rc;
  if (r->ImageFlags & IF_READONLY) {
    // Only a read-only handle could be had: nothing can go into the file.
    drv.close(r);
    SetLastError(ERROR_ACCESS_DENIED);
    return SaveLastError(ZE_SYSTEM);
  }
  RowStore &s = r->Store;
  const int W = r->Width, H = r->Height;
  const bool down = (r->ImageFlags & IF_TOPFIRST) != 0, mirror = (r->ImageFlags & IF_RIGHTORIGIN) != 0;
  std::vector<uint8_t> row;
  EscapePoll escape;
  try {
    row.resize((size_t)W * r->PixelBytes);
  } catch (const std::bad_alloc &) {
    drv.close(r);
    return ZE_NOMEM;
  }
  for (int k = 0; rc == ZE_OK && k < s.BandCount; k++) {
    const int band = down ? s.BandCount - 1 - k : k;
    const int first = band * s.RowsPerBand, last = std::min(first + s.RowsPerBand, H) - 1;
    for (int n = 0; rc == ZE_OK && n <= last - first; n++) {
      const int y = down ? last - n : first + n;
      if (escape()) {
        rc = ZE_CANCELLED;
        break;
      }
      StatusProgress(window, -1);
      if (!RowUnsaved(&s, y)) continue;
      if ((rc = GetImageRows(window, row.data(), 0, W - 1, y, readFlags)) != ZE_OK) break;
      if (mirror) MirrorPixelRow(row.data(), row.data(), W, r->PixelBytes);
      if ((rc = drv.writeRows(r, row.data(), 0, W - 1, y)) != ZE_OK) break;
      MarkRowSaved(&s, y);
    }
    if (rc == ZE_OK) MarkBandSaved(&s, band);
  }
  int flushed = drv.writeRows(r, nullptr, 0, 0, 0);
  if (rc == ZE_OK) rc = flushed;
  int closed = drv.close(r);
  if (rc == ZE_OK) rc = closed;
  return rc;
}

}  // namespace

int WriteImageRows(HWND window, ImageRecord *r, unsigned flags) {
  ImageRecord *image = WindowRecord(window);
  if (!r || !image) return ReportError(ZE_NODRIVER, r ? NameOf(r) : "");
  const FormatDriver &drv = GetFormatDriver(r->FormatId);
  unsigned readFlags = GR_NOUNDO;
  if (g_SpillFileNoSwap) readFlags |= GR_DIRECTSPILL;
  if (g_NoSwapOnSave && !(flags & WIR_NOFIXEDBLOCK)) readFlags |= GR_FIXEDBLOCK;
  const bool inPlace = (flags & WIR_INPLACE) != 0;
  StatusProgress(window, r->Height);
  int rc = inPlace ? WriteChangedInPlace(window, r, drv, readFlags) : WriteAll(window, r, drv, readFlags);
  if (readFlags & GR_FIXEDBLOCK) BindRowBlock(window, nullptr, 0, 0);
  // In place, every row of the window's image is in its file now. A whole
  // write goes to another file, which is the image's only once swapped in:
  // the caller clears the marks then.
  if (rc == ZE_OK && inPlace) ResetRowBlockFlags(image);
  StatusProgress(window, 0);
  if (rc != ZE_OK) ReportError(rc, NameOf(r));
  return rc;
}

// ---- Probing ----

static bool OnRemovableDrive(const char *path) {
  if (!path || !path[0] || path[1] != ':') return false;
  char root[4] = {path[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

int ProbeImageFile(const char *path, int id, ImageFileInfo *info) {
  if (!path || !info) return ZE_NODRIVER;
  int at = -1;
  if (id != -1) {
    at = FindFormatById(id);
  } else {
    std::string ext = PathExtension(path);
    if (!ext.empty()) at = FindFormatByExtension(ext.c_str());
  }
  if (at < 0 || at >= g_formatCount) return ZE_UNSUPPORTED;
  const FileFormatRecord &f = g_formatRegistry[at];
  info->FormatId = f.FormatId;
  uint32_t route = f.Flags;
  if (f.FormatId == FMT_TIFF && info->Page >= 1) {
    int page = info->Page;
    if (ChooseImagePage(path, &page, 0) == 1) route = 0;  // further pages: the outside library
  }
  int rc;
  if (route & FF_OWNDRIVER)
    rc = GetFormatDriver(f.FormatId).fileInfo(path, info);
  else if (route & FF_PLUGIN)
    rc = RunPlugin(nullptr, f.PluginCommand, 2, path, info) ? ZE_OK : ZE_UNSUPPORTED;
  else if (f.FormatId == FMT_METAFILE)
    rc = MetafileFileInfo(path, info);
  else
    rc = ImportLibFileInfo(path, info);
  if (g_NoFastOpenOnRemovable && OnRemovableDrive(path)) info->Flags |= IF_NOBACKING;
  return rc;
}

int FormatReadingFile(const char *path, int chosen) {
  // A plug-in's format is probed by running the plug-in, and a metafile's by
  // loading it, which says why it fails: neither on a guess.
  auto builtIn = [](int id) {
    const int at = FindFormatById(id);
    return at >= 0 && !(g_formatRegistry[at].Flags & FF_PLUGIN) && id != FMT_METAFILE;
  };
  auto probe = [path](int id) {
    ImageFileInfo info = {};
    return ProbeImageFile(path, id, &info);
  };
  if (!builtIn(chosen)) return chosen;
  const int rc = probe(chosen);
  if (rc == ZE_OK || rc == ZE_SYSTEM) return chosen;
  for (int other : {GetFileFormatId(path), ImportLibFormatOfFile(path)})
    if (other >= 0 && other != chosen && builtIn(other) && probe(other) == ZE_OK) return other;
  return chosen;
}
