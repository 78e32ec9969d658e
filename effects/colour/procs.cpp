// The colour-mapping effects' row procedures over the engine's readers, and
// the LUT files on disk.
#include "effects/colour/procs.h"
#include "effects/filters/procs.h"
#include "effects/shape/pointillize.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "core/util/pixel.h"
#include "geometry/geometry.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// One thread's working state for the run it is in.
struct ColourRun {
  RemapTables remap;
  PosterizeSlots poster;
  PixellateWork pixellate;
  PointillizeWork pointillize;
  std::vector<uint8_t> rgb;  // posterize: a CMYK row as RGB
};
// Owned by the thread that set it: an Init procedure replaces it through NewRun and the matching
// Free deletes it. Init, the row calls and Free of one run must therefore happen on the same
// thread. It is null before Init and after Free, so the row procedures test it before use.
thread_local ColourRun *t_run;

// Falls back to 4 bytes when the window has no record or the record holds no positive size, so
// span lengths never come out zero or negative on that account.
int PixelBytesOf(HWND window) {
  const ImageRecord *r = WindowRecord(window);
  return r && r->PixelBytes > 0 ? r->PixelBytes : 4;
}
bool MaskBuildOf(HWND window) {
  const ImageRecord *r = WindowRecord(window);
  return r && r->MaskMode == MASK_BUILD;
}

int NewRun() {
  // Deleting first means an Init that follows a run never freed does not leak it. If the
  // allocation fails, t_run ends up null and not dangling.
  delete t_run;
  t_run = new (std::nothrow) ColourRun;
  return t_run ? ZE_OK : ZE_NOMEM;
}
void FreeRun() {
  delete t_run;
  t_run = nullptr;
}

// The span itself (no neighbourhood) into out.
int ReadSpan(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  // The last argument, 0, is the reach: no pixels beyond x0..x1 are asked for.
  return GetFilterRowsReach(window, access, out, x0, x1, y, flags, 0);
}

struct CellContext {
  HWND window;
  const RowAccessProcs *access;
  unsigned flags;
};
// The fetch callback handed to the pixellate and pointillize kernels. Its context is a CellContext
// on the calling row procedure's stack, so it must not be kept after that call returns.
int FetchCells(void *context, uint8_t *dest, int x0, int x1, int y) {
  const CellContext &c = *(const CellContext *)context;
  return GetFilterRowsReach(c.window, c.access, dest, x0, x1, y, c.flags, 0);
}

constexpr size_t kMostLutBytes = 16u << 20;  // no LUT or curve file is this long

int FileError(const char *path, DWORD error) {
  // SaveLastError is given no Windows code, so the one to report is put in the thread's last error
  // first. ZE_REPORTED then tells the caller that the message has been shown.
  SetLastError(error);
  ReportError(SaveLastError(ZE_SYSTEM), path);
  return ZE_REPORTED;
}

}  // namespace

void *ColourEffectBlock(int command, HWND window) {
  OptionBlock &o = ThreadOptions();
  switch (command) {
    case CMD_EfxImageControl: {
      ImageControlParams &p = o.imageControl;
      // Once the flag is set, later calls leave the model and tables alone, which keeps the user's
      // edits. The window matters only until then; with no window or no record the model is RGB.
      if (!(p.state & IC_TABLESREADY)) {
        const ImageRecord *r = window ? WindowRecord(window) : nullptr;
        p.model = r && r->ColorModel == COLORMODEL_CMYK ? IC_CMYK : IC_RGB;
        InitImageControl(&p);
      }
      return &p;
    }
    case CMD_EfxRemap: return &o.remap;
    case CMD_EfxHiCon: return &o.hiCon;
    case CMD_EfxPosterize: return &o.posterize;  // the palette: the running thread's own
    case CMD_EfxMonochrome: return &o.monochrome;
    case CMD_EfxPixellate: return &o.pixellate;
    case CMD_EfxPointillize: return &o.pointillize;
    default: return nullptr;
  }
}

// ---- Rows

int ImageControlRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  const ImageControlParams *p = (const ImageControlParams *)access->params;
  // The row the engine holds is mapped straight into out: one pass, no copy first.
  const uint8_t *src = SourceSpan(window, access, x0, x1, y);
  // Without a held row the span is read into out and mapped in place, so ImageControlPixels has to
  // cope with src and out being the same buffer.
  if (!src) {
    const int rc = ReadSpan(window, access, out, x0, x1, y, flags);
    if (rc != ZE_OK) return rc;
    src = out;
  }
  if (!p) {
    // x1 is inclusive: x0 = 10 and x1 = 19 are 10 pixels, 40 bytes at 4 bytes each. When src is
    // out the pixels are already there, and memcpy does not allow overlapping buffers.
    if (src != out) memcpy(out, src, (size_t)(x1 - x0 + 1) * PixelBytesOf(window));
    return ZE_OK;
  }
  ImageControlPixels(*p, src, out, x1 - x0 + 1, PixelBytesOf(window), MaskBuildOf(window));
  return ZE_OK;
}

int RemapInit(HWND, void *params, int, int) {
  if (NewRun() != ZE_OK) return ReportError(ZE_NOMEM, nullptr), ZE_REPORTED;
  // Built once per run: RemapRow works from these tables and does not look at access->params.
  if (params) BuildRemapTables(*(const RemapParams *)params, &t_run->remap);
  return ZE_OK;
}

int RemapRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  int rc = ReadSpan(window, access, out, x0, x1, y, flags);
  // A failed read passes its code on. With no run, rc is ZE_OK here and the row goes out as it was
  // read.
  if (rc != ZE_OK || !t_run) return rc;
  RemapPixels(t_run->remap, out, x1 - x0 + 1, PixelBytesOf(window), MaskBuildOf(window));
  return ZE_OK;
}

void RemapFree() { FreeRun(); }

int HiConRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  int rc = ReadSpan(window, access, out, x0, x1, y, flags);
  // Hi-con keeps nothing between rows, so it needs no Init or Free; without parameters the source
  // row passes through unchanged.
  if (rc != ZE_OK || !access->params) return rc;
  HiConPixels(*(const HiConParams *)access->params, out, x1 - x0 + 1, PixelBytesOf(window), MaskBuildOf(window));
  return ZE_OK;
}

int PosterizeInit(HWND, void *params, int width, int) {
  const PosterizeParams *p = (const PosterizeParams *)params;
  if (NewRun() != ZE_OK || !p) return ReportError(ZE_NOMEM, nullptr), ZE_REPORTED;
  const OptionBlock &o = ThreadOptions();
  // The block's own palette wins, then the one the thread's options point to, then the palette
  // stored in those options.
  const ColorSwatch *palette = p->palette ? p->palette : o.palettePtr ? o.palettePtr : o.palette;
  try {
    // Five bytes a pixel whatever the image's format, so a width of 800 takes 4000 bytes.
    // Allocating here spares the rows from doing it, and the catch keeps the exception from
    // reaching the engine.
    t_run->rgb.resize((size_t)std::max(width, 1) * 5);
  } catch (const std::bad_alloc &) {
    return ReportError(ZE_NOMEM, nullptr), ZE_REPORTED;
  }
  if (!BuildPosterizeSlots(*p, palette, &t_run->poster)) return ReportError(ZE_NOMEM, nullptr), ZE_REPORTED;
  return ZE_OK;
}

int PosterizeRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  int rc = ReadSpan(window, access, out, x0, x1, y, flags);
  if (rc != ZE_OK || !t_run) return rc;
  const int n = x1 - x0 + 1, pb = PixelBytesOf(window);
  const uint8_t *rgb = nullptr;
  // The conversion works on a copy, since out must keep its CMYK values for PosterizePixels to
  // change. A span longer than the buffer, such as 801 pixels against 4000 bytes, leaves rgb null.
  if (pb == 5 && t_run->rgb.size() >= (size_t)n * 5) {
    memcpy(t_run->rgb.data(), out, (size_t)n * 5);
    ConvertCMYKBuffer(nullptr, t_run->rgb.data(), n, 5, 1);
    rgb = t_run->rgb.data();
  }
  PosterizePixels(t_run->poster, out, n, pb, MaskBuildOf(window), rgb);
  return ZE_OK;
}

void PosterizeFree() { FreeRun(); }

int MonochromeRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  int rc = ReadSpan(window, access, out, x0, x1, y, flags);
  if (rc != ZE_OK || !access->params) return rc;
  MonochromePixels(*(const MonochromeParams *)access->params, out, x1 - x0 + 1, PixelBytesOf(window),
                   MaskBuildOf(window));
  return ZE_OK;
}

int PixellateInit(HWND, void *, int, int) {
  if (NewRun() != ZE_OK) return ReportError(ZE_NOMEM, "Pixellate"), ZE_REPORTED;
  return ZE_OK;
}

int PixellateRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  // Unlike RemapRow, this fails the row when the run or the parameters are missing; out has not
  // been filled at this point.
  if (!t_run || !access->params) return ZE_REPORTED;
  // Set up on the row flagged AccessFirstRow and reused by the rest, so that row must come first
  // on each thread.
  PixellateWork &w = t_run->pixellate;
  // The grid is anchored at the image's corner, or aligned at the coverage's
  // first row and column: the same for every band of one apply.
  if (access->flags & AccessFirstRow)
    PixellateSetup(w, *(const PixellateParams *)access->params, PixelBytesOf(window), access->coverage.left,
                   access->coverage.top);
  // The row is not read into out beforehand: the kernel asks for the source pixels it needs
  // through FetchCells.
  CellContext c = {window, access, flags};
  return PixellateComputeRow(w, y, x0, x1, out, FetchCells, &c);
}

void PixellateFree() { FreeRun(); }

namespace {
// From the random table at the dot's own stream when the block asks for it
// (the same dots each run until it is rebuilt), else from the thread's shift
// register.
int DotRandomNumber(void *context, int *position, int n) {
  // The context is the t_run that PointillizeRow gives to PointillizeSetup, so it stays valid
  // until the run is freed or replaced.
  const ColourRun *run = (const ColourRun *)context;
  return GetRandom((run->pointillize.p.flags & PT_RANDTABLE) != 0, position, n, 0);
}
}  // namespace

int PointillizeInit(HWND, void *, int, int) {
  if (NewRun() != ZE_OK) return ReportError(ZE_NOMEM, "Pointillize"), ZE_REPORTED;
  return ZE_OK;
}

int PointillizeRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  if (!t_run || !access->params) return ZE_REPORTED;
  PointillizeWork &w = t_run->pointillize;
  if (access->flags & AccessFirstRow) {
    const PointillizeParams &p = *(const PointillizeParams *)access->params;
    const int pb = PixelBytesOf(window);
    const ColorSwatch &c = ThreadOptions().canvas;
    // Bytes in the image's own order: blue, green, red, or yellow, magenta, cyan, black at 5 bytes
    // a pixel. Pure red on a 4-byte image gives 0, 0, 255, 0, 0.
    const uint8_t canvas[5] = {pb == 5 ? c.yellow : c.blue, pb == 5 ? c.magenta : c.green, pb == 5 ? c.cyan : c.red,
                               pb == 5 ? c.black : (uint8_t)0, 0};
    // The | 1 keeps the seed from being zero, a state a linear feedback shift register cannot
    // leave. A tick count of 1000 becomes 1001.
    if (!(p.flags & PT_RANDTABLE)) LfsrRandom(0, 0, GetTickCount() | 1);
    if (PointillizeSetup(w, p, pb, canvas, DotRandomNumber, t_run) != ZE_OK)
      return ReportError(ZE_NOMEM, "Pointillize"), ZE_REPORTED;
  }
  CellContext c = {window, access, flags};
  return PointillizeComputeRow(w, y, x0, x1, out, FetchCells, &c);
}

void PointillizeFree() { FreeRun(); }

// ---- LUT files

int ReadLutFile(const char *lutPath, const char *curvePath, ImageControlParams *p) {
  std::string lut, points;
  // Any nonzero result is a failure; it is shown here and *p has not been touched yet.
  if (int read = ReadWholeFile(lutPath, lut, kMostLutBytes))
    return ReportWholeFileFault(read, lutPath, nullptr, kMostLutBytes);
  // A curve file that cannot be read is no error: default points instead.
  const bool haveCurve = ReadWholeFile(curvePath, points, kMostLutBytes) == WHOLEFILE_READ;
  bool curveRead = false;
  if (ParseLutText(lut.data(), lut.size(), haveCurve ? points.data() : nullptr, points.size(), p, &curveRead) !=
      LUT_READ) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s %s", lutPath, "Invalid LUT File");
    return ZE_REPORTED;
  }
  return ZE_OK;
}

int WriteLutFile(const char *lutPath, const char *curvePath, const ImageControlParams &p) {
  // The LUT goes first, so if it cannot be written the existing curve file is left as it was.
  if (!WriteFileReplacing(lutPath, FormatLutText(p))) return FileError(lutPath, GetLastError());
  const std::string points = FormatCurveText(p);
  if (points.empty()) {
    // A curve file left from an earlier save would be read as this LUT's points.
    DeleteFileA(curvePath);
    return ZE_OK;
  }
  if (!WriteFileReplacing(curvePath, points)) return FileError(lutPath, GetLastError());
  return ZE_OK;
}

int LoadSaveImageControlLut(const char *path, int mode, ImageControlParams *p) {
  if (!path || !path[0] || !p) return ZE_REPORTED;
  // The model already in *p picks the extension for loading too, so the caller must set it
  // beforehand. "warm.lut" pairs with "warm.CTL" for RGB.
  const std::string curve = PathWithoutExtension(path) + (p->model == IC_CMYK ? ".CKL" : ".CTL");
  // MAX_PATH (260) counts the terminating null, so 259 characters is the longest name accepted.
  if (curve.size() >= MAX_PATH) return FileError(path, ERROR_FILENAME_EXCED_RANGE);
  return mode == 0 ? ReadLutFile(path, curve.c_str(), p) : WriteLutFile(path, curve.c_str(), *p);
}
