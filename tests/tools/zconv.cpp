// zconv: a converter for tests, benchmarks and scripts, not part of the
// product. It reads an image file as the program opens one (into a row
// store): through the format's own driver, the image-format library's codecs
// (Photo CD packs among them) or the metafile player; and writes it through
// the own driver or the library codec of the output's extension, or as
// binary PPM or PGM for other tools to compare.
#include "core/app/app.h"
#include "core/app/cmdline.h"
#include "core/memory/imagemem.h"
#include "core/memory/rowstore.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/dither.h"
#include "core/util/paths.h"
#include "codecs/codec.h"
#include "codecs/library/libcore.h"
#include "formats/files/fileio.h"
#include "formats/files/imagefile.h"
#include "formats/files/registry.h"
#include "formats/library/importlib.h"
#include "formats/metafiles/metafile.h"
#include "geometry/resize/resample.h"
#include "resources/resource.h"
#include "tests/support/settingsnapshot.h"
#include "tests/support/spillfolder.h"
#include "tests/support/testthread.h"
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kUsage[] =
    "usage: zconv [options] IN OUT\n"
    "       zconv -batch LIST\n"
    "  Reads IN as the program opens a file (every format it opens: its own\n"
    "  drivers, the image-format library's formats, Photo CD packs at their Base\n"
    "  resolution, metafiles at their natural size) and writes OUT in the format\n"
    "  of its extension (every format the program saves); OUT ending in .ppm or\n"
    "  .pgm is written as binary PPM or PGM,\n"
    "  .cmyk as raw cyan, magenta, yellow, black bytes (CMYK images),\n"
    "  OUT \"-\" only reads. Exit status 0 on success, 1 on failure, 2 for usage.\n"
    "  -depth N   bits per pixel to write (8 grey, 16, 24, 32); default as read\n"
    "  -rle       write run-length compressed      -plain  write uncompressed\n"
    "  -top       write top row first              -dither diffuse 16-bit output\n"
    "  -cube      8 bits as colours of the 6x6x6 cube (ordered dither; with -dither\n"
    "             error diffusion) instead of grey, where the format keeps a palette\n"
    "  -fast      allow fast open (only displayed rows are read; the file backs the rest)\n"
    "  -budget MB image memory (default 1024); below the image's size rows spill\n"
    "  -resize W H  scale to W x H pixels through the resampling engine, banded over\n"
    "             every processor (PPM and PGM output only)\n"
    "  -page N    the page (0 the first) of a library file of several; of a Photo CD\n"
    "             pack, the resolution (0 Base, 1 Base/4, 2 Base/16)\n"
    "  -quality N JPEG quality, 1-100 (default 75)\n"
    "  -crash     end with an access violation before reading (a fault for tests)\n"
    "  -batch LIST  runs the conversions of the file LIST, one a line: a tag, then\n"
    "             the options, IN and OUT, quoted as on the command line. Each runs\n"
    "             as a start of its own would; its output, messages and exit status\n"
    "             go to TAG.out, TAG.err and TAG.rc (written last: a conversion that\n"
    "             crashes leaves no TAG.rc, nor do the lines after it). Exit status\n"
    "             0 when every line ran, 1 when a line could not, 2 without LIST.\n";

// Messages go to the standard error stream: the tool runs without a user.
int ToStderr(const char *caption, UINT style, const char *text) {
  fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  fflush(stderr);
  UINT buttons = style & 0xF;
  return buttons == MB_OK ? IDOK : buttons == MB_YESNO ? IDNO : IDCANCEL;
}

struct Args {
  const char *in = nullptr, *out = nullptr;
  int depth = 0;      // 0: as read
  int compress = -1;  // -1 as read, 0 plain, 1 run-length
  bool top = false, dither = false, fast = false, cube = false, crash = false;
  int64_t budgetMB = 1024;
  int resizeW = 0, resizeH = 0;  // 0: as read
  int page = 0;
  int quality = 75;
};

bool ParseArgs(int argc, char **argv, Args *o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "-depth" && i + 1 < argc)
      o->depth = atoi(argv[++i]);
    else if (a == "-budget" && i + 1 < argc)
      o->budgetMB = atoll(argv[++i]);
    else if (a == "-resize" && i + 2 < argc)
      o->resizeW = atoi(argv[++i]), o->resizeH = atoi(argv[++i]);
    else if (a == "-page" && i + 1 < argc)
      o->page = atoi(argv[++i]);
    else if (a == "-quality" && i + 1 < argc)
      o->quality = atoi(argv[++i]);
    else if (a == "-rle")
      o->compress = 1;
    else if (a == "-plain")
      o->compress = 0;
    else if (a == "-top")
      o->top = true;
    else if (a == "-dither")
      o->dither = true;
    else if (a == "-fast")
      o->fast = true;
    else if (a == "-cube")
      o->cube = true;
    else if (a == "-crash")
      o->crash = true;
    else if (a.size() > 1 && a[0] == '-')
      return false;
    else if (!o->in)
      o->in = argv[i];
    else if (!o->out)
      o->out = argv[i];
    else
      return false;
  }
  return o->in && o->out && (o->depth == 0 || o->depth == 8 || o->depth == 16 || o->depth == 24 || o->depth == 32) &&
         o->budgetMB > 0 && (o->resizeW == 0) == (o->resizeH == 0) && o->resizeW >= 0 && o->resizeH >= 0 &&
         o->page >= 0 && o->quality >= 1 && o->quality <= 100;
}

// The codec's detail of the last failure, when it has one.
void Detail() {
  if (CodecErrorText()[0]) fprintf(stderr, "detail: %s\n", CodecErrorText());
}

bool HasExtension(const char *path, const char *ext) { return SameNoCase(PathExtension(path), ext); }

// A folder of this run's own for the spill file, so that runs side by side
// never share one.
std::string MakeRunFolder() {
  // Named by the process id and made in one step: a temporary file's name,
  // deleted and then made a folder, can be taken by another run in between.
  char temp[MAX_PATH], name[MAX_PATH];
  if (!GetTempPathA(sizeof temp, temp)) return "";
  for (unsigned n = 0; n < 1000; n++) {
    snprintf(name, sizeof name, "%szcv%lu-%u", temp, (unsigned long)GetCurrentProcessId(), n);
    if (CreateDirectoryA(name, nullptr)) return name;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return "";
}

enum class PixelOut { Ppm, Pgm, Cmyk };

// The image's pixels (PixelBytes each), top row first, scaled to the size
// asked through the resampling engine.
int ResizedPixels(HWND window, const ImageRecord *r, const Args &o, std::vector<uint8_t> *out) {
  const int pb = r->PixelBytes;
  const size_t row = (size_t)r->Width * pb;
  std::vector<uint8_t> src;
  try {
    src.resize(row * (size_t)r->Height);
    out->resize((size_t)o.resizeW * pb * (size_t)o.resizeH);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  for (int y = 0; y < r->Height; y++) {
    const int rc = GetImageRows(window, src.data() + row * (size_t)(r->Height - 1 - y), 0, r->Width - 1, y, GR_NOUNDO);
    if (rc != ZE_OK) return rc;
  }
  const ResampleSize from{r->Width, r->Height}, to{o.resizeW, o.resizeH};
  return ResampleBlock(g_VizadEvadFactor, from, src.data(), to, out->data(), pb,
                       (int)std::max(1u, std::thread::hardware_concurrency()));
}

// The image as binary PPM (colour) or PGM (grey), or raw CMYK bytes, top row first.
int WritePnm(HWND window, const ImageRecord *r, const char *path, PixelOut form, const Args &o) {
  const bool grey = form == PixelOut::Pgm, cmyk = form == PixelOut::Cmyk;
  const int pb = r->PixelBytes, W = o.resizeW ? o.resizeW : r->Width, H = o.resizeW ? o.resizeH : r->Height;
  std::vector<uint8_t> resized;
  if (o.resizeW) {
    const int rc = ResizedPixels(window, r, o, &resized);
    if (rc != ZE_OK) return ReportError(rc, path);
  }
  HANDLE h = OpenFileHandle(path, ZF_WRONLY | ZF_CREAT, 0);
  if (h == INVALID_HANDLE_VALUE) return ReportError(SaveLastError(ZE_SYSTEM), path);
  char head[64];
  int n = cmyk ? 0 : FormatText(head, sizeof head, "P%c\n%d %d\n255\n", grey ? '5' : '6', W, H);
  std::vector<uint8_t> row((size_t)W * pb), out((size_t)W * 4);
  int rc = WriteFileBytes(h, head, (DWORD)n) == (DWORD)n ? ZE_OK : SaveLastError(ZE_SYSTEM);
  for (int i = 0; rc == ZE_OK && i < H; i++) {
    const uint8_t *p = row.data();
    if (o.resizeW)
      p = resized.data() + (size_t)i * W * pb;
    else if ((rc = GetImageRows(window, row.data(), 0, W - 1, H - 1 - i, GR_NOUNDO)) != ZE_OK)
      break;
    size_t k = 0;
    for (int x = 0; x < W; x++, p += pb) {
      if (cmyk) {  // the pixel holds yellow, magenta, cyan, black
        out[k++] = p[2], out[k++] = p[1], out[k++] = p[0], out[k++] = pb > 3 ? p[3] : 0;
      } else if (grey) {
        out[k++] = (uint8_t)((p[0] + p[1] + p[2] + 2) / 3);
      } else {
        out[k++] = p[2], out[k++] = p[1], out[k++] = p[0];
      }
    }
    if (WriteFileBytes(h, out.data(), (DWORD)k) != (DWORD)k) rc = SaveLastError(ZE_SYSTEM);
  }
  CloseFileHandle(h);
  if (rc != ZE_OK) {
    DeleteFileA(path);
    return ReportError(rc, path);
  }
  return ZE_OK;
}

// The save task's part for formats the library writes: the rows at the
// depth asked (8 bits grey, or the colour cube with -cube; 24; 32) through
// the library's codec of the format into the file `written`.
struct LibWrite {
  HWND window;
  int32_t width, bits;
  unsigned eight;
  DitherTables *dither;
  std::vector<uint8_t> row;
  int failed;
};

int32_t LibWriteRow(void *ctx, uint8_t *buffer, int32_t index, int32_t bytes) {
  LibWrite *x = (LibWrite *)ctx;
  const int32_t height = WindowRecord(x->window)->Height;
  if (index < 0 || index >= height || bytes < 0) return LS_CORRUPT;
  if ((x->failed = GetImageRows(x->window, x->row.data(), 0, x->width - 1, height - 1 - index, GR_NOUNDO)) != ZE_OK)
    return -1;
  const int made = LibrarySaveRow(x->row.data(), x->width, x->bits, x->dither, x->eight, index);
  memcpy(buffer, x->row.data(), (size_t)std::min(bytes, made));
  if (bytes > made) memset(buffer + made, 0, (size_t)(bytes - made));
  return 0;
}

int WriteThroughLibrary(HWND window, const ImageRecord *image, int id, const char *path, const char *written,
                        const Args &o) {
  int code = GetImportLibFormat(id);
  if (code < 0) return ReportError(ZE_UNSUPPORTED, path);
  const bool compress = o.compress < 0 ? (image->ImageFlags & IF_COMPRESSED) != 0 : o.compress == 1;
  if (compress && code == LC_TIFF) code = LC_TIFFCOMPRESSED;
  if (compress && code == LC_BMP) code = LC_BMPCOMPRESSED;
  const int asked = o.depth ? o.depth : image->BitsPerPixel;
  LibWrite x{window, image->Width, asked <= 8 ? 8 : asked <= 24 ? 24 : 32, LD_GREY, nullptr, {}, ZE_OK};
  ImportLibHeader h{};
  h.size = 40, h.width = image->Width, h.height = image->Height, h.planes = 1, h.bitsPerPixel = (uint16_t)x.bits;
  h.xPelsPerMeter = (int32_t)(image->Resolution[0] / 0.0254 + 0.5);
  h.yPelsPerMeter = (int32_t)(image->Resolution[1] / 0.0254 + 0.5);
  h.transparent = -1;
  DitherTables dither;
  if (x.bits == 8 && o.cube) {
    uint8_t cube[256 * 4] = {};
    FillCubePalette(cube);
    memcpy(h.palette, cube, sizeof h.palette);
    h.colorsUsed = kCubeColors;
    InitDitherTables(&dither);
    x.dither = &dither;
    x.eight = LD_ORDERED;
    if (o.dither) {
      if (int rc = BuildDitherLevels(&dither, image->Width, 6); rc != ZE_OK) return ReportError(rc, path);
      x.eight = LD_DIFFUSED;
    }
  } else if (x.bits == 8) {
    for (int i = 0; i < 256; i++) h.palette[i][0] = h.palette[i][1] = h.palette[i][2] = (uint8_t)i;
    h.colorsUsed = 256;
  }
  x.row.assign((size_t)image->Width * 4, 0);
  FileIO out;
  out.handle = OpenFileHandle(written, ZF_WRONLY | ZF_CREAT, 0);
  if (!out.open()) return ReportError(SaveLastError(ZE_SYSTEM), path);
  const int32_t status = LibWriteFile(out.io(), code, h, LibWriteCallbacks{&x, LibWriteRow}, o.quality);
  CloseFileHandle(out.handle);
  out.handle = INVALID_HANDLE_VALUE;
  if (x.failed != ZE_OK) return ReportError(x.failed, path);
  if (status != 0) {
    ReportLibraryStatus(status, path, false);
    return ZE_REPORTED;
  }
  return ZE_OK;
}

// The save task's part: a copy of the image's record becomes the written
// file's record, its driver creates the file `written`, the rows go through
// WriteImageRows, the driver finishes it. The output's name `path` gives the
// format and the name in messages.
int WriteThroughDriver(HWND window, ImageRecord *image, const char *path, const char *written, const Args &o) {
  int id = GetFileFormatId(path);
  if (id < 0) return ReportError(ZE_UNSUPPORTED, path);
  int at = FindFormatById(id);
  const FileFormatRecord &f = g_formatRegistry[at];
  if (f.Flags & FF_NOSAVE) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "%s files are never written.", f.Description);
    return ZE_REPORTED;
  }
  if (!(f.Flags & FF_OWNDRIVER)) return WriteThroughLibrary(window, image, id, path, written, o);
  ImageRecord *saved = NewImageRecord();
  if (!saved) return ReportError(ZE_NOMEM, path);
  *saved = *image;
  saved->DriverState = id == image->FormatId ? CopyDriverState(image) : nullptr;
  saved->FileHandle = INVALID_HANDLE_VALUE;
  CopyText(saved->FilePath, sizeof saved->FilePath, written);
  CopyText(saved->FileName, sizeof saved->FileName, PathFileName(path).c_str());
  int bits = o.depth ? o.depth : image->BitsPerPixel;
  if (bits < 8) bits = 8;
  if (bits == 15) bits = 16;
  if (id == FMT_MASK) bits = 8;
  const bool rle = o.compress < 0 ? (image->ImageFlags & IF_COMPRESSED) != 0 : o.compress == 1;
  saved->FormatId = id;
  saved->BitsPerPixel = bits;
  saved->ImageFlags &= ~(IF_MONOCHROME | IF_GREY | IF_COLORMAPPED | IF_COMPRESSED | IF_LZW | IF_EXTRASAVEOPT);
  if (bits == 8 && !(o.cube && (f.Flags & FF_WRITESMAPPED))) saved->ImageFlags |= IF_GREY;
  if (rle) saved->ImageFlags |= IF_COMPRESSED;
  if (o.dither) saved->ImageFlags |= IF_EXTRASAVEOPT;
  g_FileSaveOrgVert = o.top ? 2 : 0;
  if (o.top) saved->ImageFlags |= IF_TOPFIRST;
  FileFormatRecord options = f;
  options.MaxBits = bits;
  options.Color = bits == 8 ? 0 : 1;
  options.Quality = rle ? 1 : 0;
  const FormatDriver &drv = GetFormatDriver(id);
  int rc = drv.createWrite(written, saved, image->PixelBytes, &options);
  if (rc == ZE_OK) {
    rc = WriteImageRows(window, saved, 0);
    if (rc == ZE_OK) {
      rc = drv.finishWrite(saved);
      if (rc != ZE_OK) ReportError(rc, path);
    } else {
      rc = ZE_REPORTED;
      drv.close(saved);
    }
  } else {
    ReportError(rc, path);
  }
  FreeDriverState(saved);
  MemFree(saved);
  return rc;
}

// A new empty file of this run's own beside `out`, keeping its extension.
std::string ClaimTemporaryBeside(const char *out) {
  const std::string folder = PathFolder(out), ext = PathExtension(out);
  char name[MAX_PATH];
  for (unsigned n = 0; n < 1000; n++) {
    snprintf(name, sizeof name, "%s~zcv%lu-%u%s%s", folder.c_str(), (unsigned long)GetCurrentProcessId(), n,
             ext.empty() ? "" : ".", ext.c_str());
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return name;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  SaveLastError(ZE_SYSTEM);
  return "";
}

// Writes the output as the program saves: into a new file beside it, which
// takes the output's name only when complete. A failed conversion leaves an
// older file of that name as it was, and the output may be the input itself
// (its rows are all read before it is replaced).
int WriteOutput(HWND window, ImageRecord *r, const Args &o) {
  const std::string written = ClaimTemporaryBeside(o.out);
  if (written.empty()) return ReportError(ZE_SYSTEM, o.out);
  int rc;
  if (HasExtension(o.out, "ppm") || HasExtension(o.out, "pgm") || HasExtension(o.out, "cmyk"))
    rc = WritePnm(window, r, written.c_str(),
                  HasExtension(o.out, "pgm")    ? PixelOut::Pgm
                  : HasExtension(o.out, "cmyk") ? PixelOut::Cmyk
                                                : PixelOut::Ppm,
                  o);
  else if (o.resizeW)
    rc = ReportError(ZE_UNSUPPORTED, o.out);  // scaling writes PPM and PGM only
  else
    rc = WriteThroughDriver(window, r, o.out, written.c_str(), o);
  if (rc == ZE_OK) {
    GetFormatDriver(r->FormatId).close(r);  // the input may be the output: its rows are all out
    if (!MoveFileExA(written.c_str(), o.out, MOVEFILE_REPLACE_EXISTING))
      rc = ReportError(SaveLastError(ZE_SYSTEM), o.out);
  }
  if (rc != ZE_OK) DeleteFileA(written.c_str());
  return rc;
}

// ---- Reading what no own driver reads

// The image's memory for a picture of w x h at bits made on the record,
// which the window then holds.
int MakeImageMemory(HWND window, ImageRecord *r, int32_t w, int32_t h, int32_t bits, uint32_t flags) {
  if (w < 1 || h < 1) return ZE_UNSUPPORTED;
  if (w > g_MaxImageWidth) {
    ErrorBox(nullptr, nullptr, MB_OK, "File '%s' %s", r->FilePath, GetResString(IDS_ERR_IMAGETOOWIDE));
    return ZE_REPORTED;
  }
  r->Width = w, r->Height = h, r->BitsPerPixel = bits;
  r->ImageFlags |= flags | IF_NOBACKING | IF_NOINPLACE;
  r->PixelBytes = 4;
  if (r->Resolution[0] <= 0) r->Resolution[0] = g_ResolutionDefaultX;
  if (r->Resolution[1] <= 0) r->Resolution[1] = g_ResolutionDefaultY;
  const int rc = CreateImageMemory(r, 1);
  if (rc != ZE_OK) return rc;
  {
    // Every row blank until it is read: none comes from a file of its own.
    Locked<CritSec> lock(g_imageMemoryLock);
    memset(r->Store.RowFlags, RF_BLANK, (size_t)h);
  }
  r->Pane = window;
  SetWindowLongPtrA(window, GWLP_RECORD, (LONG_PTR)r);
  return ZE_OK;
}

struct LibRead {
  HWND window;
  ImageRecord *r;
  bool made;
  int32_t bits;
  uint8_t palette[256][4];
  std::vector<uint8_t> row;
  int failed;
};

int32_t LibReadHeader(void *ctx, const ImportLibHeader *h) {
  LibRead *x = (LibRead *)ctx;
  if (h->bitsPerPixel > 32 || h->width < 1 || h->height < 1) return LS_CORRUPT;
  const int32_t dpi[2] = {(int32_t)(h->xPelsPerMeter * 0.0254 + 0.5), (int32_t)(h->yPelsPerMeter * 0.0254 + 0.5)};
  x->r->Resolution[0] = dpi[0], x->r->Resolution[1] = dpi[1];
  uint32_t flags = IF_TOPFIRST | (h->compressed ? IF_COMPRESSED : 0u);
  if (h->bitsPerPixel == 1)
    flags |= IF_MONOCHROME;
  else if (h->bitsPerPixel <= 8)
    flags |= IF_COLORMAPPED;
  if ((x->failed = MakeImageMemory(x->window, x->r, h->width, h->height, h->bitsPerPixel, flags)) != ZE_OK) return -1;
  x->made = true;
  x->bits = h->bitsPerPixel;
  memcpy(x->palette, h->palette, sizeof x->palette);
  x->row.assign((size_t)h->width * 4, 0);
  return 0;
}

int32_t LibReadRow(void *ctx, const uint8_t *row, int32_t index, int32_t bytes) {
  LibRead *x = (LibRead *)ctx;
  const int32_t w = x->r->Width, h = x->r->Height;
  if (index < 0 || index >= h || bytes < 0 || (size_t)bytes > x->row.size()) return LS_CORRUPT;
  memcpy(x->row.data(), row, (size_t)bytes);
  memset(x->row.data() + bytes, 0, x->row.size() - (size_t)bytes);
  LibraryRowToPixels(x->row.data(), w, x->bits, x->palette);
  return (x->failed = PutImageRows(x->window, x->row.data(), 0, w - 1, h - 1 - index, 0)) == ZE_OK ? 0 : -1;
}

// A file of the image-format library (a Photo CD pack among them): page
// o.page through its codecs.
int ReadThroughLibrary(HWND window, ImageRecord *r, const Args &o) {
  FileIO in;
  in.handle = OpenFileHandle(o.in, 0, ZS_DENYNONE_READ);
  if (!in.open()) return ReportError(SaveLastError(ZE_SYSTEM), o.in);
  LibRead x{window, r, false, 0, {}, {}, ZE_OK};
  const int32_t status = LibReadFile(in.io(), o.page, LibReadCallbacks{&x, LibReadHeader, LibReadRow});
  CloseFileHandle(in.handle);
  in.handle = INVALID_HANDLE_VALUE;
  if (x.failed != ZE_OK) return x.failed == ZE_REPORTED ? x.failed : ReportError(x.failed, o.in);
  if (status != 0) {
    ReportLibraryStatus(status, o.in, true);
    return ZE_REPORTED;
  }
  return x.made ? ZE_OK : ReportError(ZE_UNSUPPORTED, o.in);
}

// A metafile played at its natural size over white.
int ReadMetafile(HWND window, ImageRecord *r, const char *path) {
  MetafileOptions m{};
  HENHMETAFILE e = GetMetafileSize(path, &m);
  if (!e) return ZE_REPORTED;
  int rc = MakeImageMemory(window, r, m.naturalWidth, m.naturalHeight, 24, IF_READONLY);
  const RECT play = {0, 0, m.frame[2] - m.frame[0], m.frame[3] - m.frame[1]};
  const uint8_t *px =
      rc == ZE_OK ? (const uint8_t *)RenderMetafile(e, r->Width, r->Height, 32, &play, 0xFFFFFF, false) : nullptr;
  if (rc == ZE_OK && !px) rc = ZE_REPORTED;
  // The rendering's bottom row is image row 0.
  for (int y = 0; rc == ZE_OK && y < r->Height; y++)
    rc = PutImageRows(window, px + (size_t)r->Width * 4 * y, 0, r->Width - 1, y, 0);
  RenderMetafile(nullptr, 0, 0, 0, nullptr, 0, true);
  FreeMetafile(e);
  return rc == ZE_OK || rc == ZE_REPORTED ? rc : ReportError(rc, path);
}

// Reads the file through the format's own driver.
int ReadThroughDriver(HWND window, ImageRecord *r, const Args &o) {
  const FormatDriver &drv = GetFormatDriver(r->FormatId);
  int rc = drv.openRead(o.in, r, 4, OPEN_BUFFERED);
  if (rc != ZE_OK) return ReportError(rc, o.in);
  if (r->Width > g_MaxImageWidth) {
    ErrorBox(nullptr, nullptr, MB_OK, "File '%s' %s", o.in, GetResString(IDS_ERR_IMAGETOOWIDE));
    drv.close(r);
    return ZE_REPORTED;
  }
  r->PixelBytes = (r->ImageFlags & IF_CMYK) ? 5 : 4;
  if ((rc = CreateImageMemory(r, 1)) != ZE_OK) {
    drv.close(r);
    return rc;
  }
  r->Pane = window;
  SetWindowLongPtrA(window, GWLP_RECORD, (LONG_PTR)r);
  rc = ReadImageRows(window, r, o.fast ? RIR_FASTOPEN | RIR_STORE : RIR_STORE);
  if (rc == ZE_OK) drv.close(r);  // rows not read yet come through Reopen
  return rc;
}

int Run(const Args &o) {
  int id = GetFileFormatId(o.in);
  if (id < 0) return ReportError(ZE_UNSUPPORTED, o.in);
  const FileFormatRecord &f = g_formatRegistry[FindFormatById(id)];
  if (!(f.Flags & FF_OPENABLE) || (f.Flags & FF_NOOPEN)) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "%s files are never read.", f.Description);
    return ZE_REPORTED;
  }
  HWND window = spillfolder::NewRecordWindow("ZCONVIMAGE", 0, 1, 1, HWND_MESSAGE);
  ImageRecord *r = NewImageRecord();
  if (!window || !r) return ReportError(ZE_NOMEM, o.in);
  CopyText(r->FilePath, sizeof r->FilePath, o.in);
  CopyText(r->FileName, sizeof r->FileName, PathFileName(o.in).c_str());
  r->FormatId = id;
  r->FileHandle = INVALID_HANDLE_VALUE;
  // The own driver reads compressed TIFF too (UseInternalTIFCompressed), as the program does.
  int rc = (f.Flags & FF_OWNDRIVER)  ? ReadThroughDriver(window, r, o)
           : (f.Flags & FF_METAFILE) ? ReadMetafile(window, r, o.in)
                                     : ReadThroughLibrary(window, r, o);
  const bool made = WindowRecord(window) == r;
  if (rc == ZE_OK) {
    r->ImageState |= IS_HASFILE;
    rc = strcmp(o.out, "-") == 0 ? ZE_OK : WriteOutput(window, r, o);
  }
  if (made) {
    DestroyImageMemory(window);  // closes the file and frees the record
  } else {
    FreeDriverState(r);
    MemFree(r);
  }
  DestroyWindow(window);
  return rc;
}

// A fault ends the process at once with the exception's code, named on the
// standard error stream: wine would start its debugger and wait there.
LONG WINAPI EndOnFault(EXCEPTION_POINTERS *e) {
  const DWORD code = e->ExceptionRecord->ExceptionCode;
  fprintf(stderr, "zconv: ended by exception %08lX\n", (unsigned long)code);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_CONTINUE_SEARCH;
}

// One conversion as a start of zconv makes it, from its arguments (without
// the program's name): exit status 0, 1 or 2.
int Convert(const std::vector<std::string> &words) {
  std::vector<char *> argv = {const_cast<char *>("zconv")};
  for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
  Args o;
  if (!ParseArgs((int)argv.size(), argv.data(), &o)) {
    fputs(kUsage, stderr);
    return 2;
  }
  if (o.crash) {
    const ULONG_PTR writeAtZero[2] = {1, 0};  // what a write through a null pointer raises
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 2, writeAtZero);
  }
  InitThreadOptions(1);
  std::string folder = MakeRunFolder();
  if (folder.empty()) {
    // Without a folder of its own the spill file would be shared with other runs.
    fputs("zconv: cannot make a spill folder in the temporary folder\n", stderr);
    InitThreadOptions(0);
    return 1;
  }
  CopyText(g_SpillFilePathImage, sizeof g_SpillFilePathImage, folder.c_str());
  g_SpillFileRemove = 1;
  SetVIMemoryBudget(o.budgetMB * 1024 * 1024);
  int rc = CreateImageSpillFile();
  if (rc == ZE_OK) rc = Run(o);
  if (rc != ZE_OK) Detail();
  DeleteImageSpillFile();
  RemoveDirectoryA(folder.c_str());
  InitThreadOptions(0);
  return rc == ZE_OK ? 0 : 1;
}

// The settings' built-in defaults, taken before any conversion (the variables
// are constant-initialised, so they are ready before this runs).
const settingsnapshot::Snapshot kDefaults = settingsnapshot::Take();

// Every conversion, alone or one of a batch, starts as a new process would:
// on a thread of its own (the thread's context, option block, error texts and
// last error all fresh) with the settings at their built-in defaults.
int ConvertAfresh(const std::vector<std::string> &words) {
  settingsnapshot::Restore(kDefaults);
  int rc = 2;
  TestThread([&] { rc = Convert(words); }).join();
  settingsnapshot::Restore(kDefaults);
  return rc;
}

// Standard output and error of one conversion into files of its own, put
// back as they were when it ends.
class Redirected {
 public:
  bool To(const std::string &out, const std::string &err) {
    fflush(stdout), fflush(stderr);
    const int o = _open(out.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, _S_IREAD | _S_IWRITE);
    const int e = o < 0 ? -1 : _open(err.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (e < 0) {
      if (o >= 0) _close(o);
      return false;
    }
    saved_[0] = _dup(1), saved_[1] = _dup(2);
    _dup2(o, 1), _dup2(e, 2);
    _close(o), _close(e);
    return true;
  }
  ~Redirected() {
    if (saved_[0] < 0) return;
    fflush(stdout), fflush(stderr);
    _dup2(saved_[0], 1), _dup2(saved_[1], 2);
    _close(saved_[0]), _close(saved_[1]);
  }

 private:
  int saved_[2] = {-1, -1};
};

// The conversions of a list file, one a line: a tag, then the conversion's
// arguments, written as on the command line. Each runs as a start of its own
// would and leaves its standard output, its messages and its exit status in
// TAG.out, TAG.err and TAG.rc; TAG.rc is written last, so a conversion that
// brings the whole process down leaves no TAG.rc, nor do the lines after it.
// Exit status 0 when every line ran, 1 when a line could not (its reason on
// the standard error stream), 2 when the list cannot be read.
int RunBatch(const char *list) {
  FILE *f = fopen(list, "rb");
  if (!f) {
    fprintf(stderr, "zconv: cannot read the list %s\n", list);
    return 2;
  }
  int status = 0, number = 0;
  std::string line;
  for (int c = 0; c != EOF;) {
    line.clear();
    while ((c = fgetc(f)) != EOF && c != '\n') line += (char)c;
    number++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    auto refuse = [&](const char *why) {
      fprintf(stderr, "zconv: %s line %d: %s\n", list, number, why);
      status = 1;
    };
    if (std::count(line.begin(), line.end(), '"') % 2) {
      refuse("a quotation mark is not closed");
      continue;
    }
    std::vector<std::string> words = SplitCommandLine(line.c_str());
    const std::string tag = words[0];
    if (tag.empty()) {
      refuse("the tag is empty");
      continue;
    }
    words.erase(words.begin());
    int rc;
    {
      Redirected r;
      if (!r.To(tag + ".out", tag + ".err")) {
        refuse(("cannot write " + tag + ".out and .err").c_str());
        continue;
      }
      rc = ConvertAfresh(words);
    }
    FILE *done = fopen((tag + ".rc").c_str(), "w");
    if (!done || fprintf(done, "%d\n", rc) < 0 || fclose(done) != 0) refuse(("cannot write " + tag + ".rc").c_str());
  }
  fclose(f);
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndOnFault);
  SetMessageSink(ToStderr);
  if (argc == 3 && strcmp(argv[1], "-batch") == 0) return RunBatch(argv[2]);
  return ConvertAfresh(std::vector<std::string>(argv + 1, argv + argc));
}
