// zconv: a converter for tests and benchmarks, not part of the product. It
// reads an image file through the format registry and driver table as the
// program opens one (into a row store) and writes it through the driver of
// the output's extension, or as binary PPM or PGM for other tools to compare.
#include "core/memory/imagemem.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "codecs/codec.h"
#include "formats/files/imagefile.h"
#include "formats/files/registry.h"
#include "geometry/resample.h"
#include "resources/resource.h"
#include "tests/support/spillfolder.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kUsage[] =
    "usage: zconv [options] IN OUT\n"
    "  Reads IN as the program opens a file and writes OUT through the driver of\n"
    "  its extension; OUT ending in .ppm or .pgm is written as binary PPM or PGM,\n"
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
    "             every processor (PPM and PGM output only)\n";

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
  bool top = false, dither = false, fast = false, cube = false;
  int64_t budgetMB = 1024;
  int resizeW = 0, resizeH = 0;  // 0: as read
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
         o->budgetMB > 0 && (o->resizeW == 0) == (o->resizeH == 0) && o->resizeW >= 0 && o->resizeH >= 0;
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

// The save task's part: a copy of the image's record becomes the written
// file's record, its driver creates the file `written`, the rows go through
// WriteImageRows, the driver finishes it. The output's name `path` gives the
// format and the name in messages.
int WriteThroughDriver(HWND window, ImageRecord *image, const char *path, const char *written, const Args &o) {
  int id = GetFileFormatId(path);
  if (id < 0) return ReportError(ZE_UNSUPPORTED, path);
  int at = FindFormatById(id);
  const FileFormatRecord &f = g_formatRegistry[at];
  if (!(f.Flags & FF_OWNDRIVER) || (f.Flags & FF_NOSAVE)) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "Writing %s files is not available yet.", f.Description);
    return ZE_REPORTED;
  }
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

int Run(const Args &o) {
  int id = GetFileFormatId(o.in);
  if (id < 0) return ReportError(ZE_UNSUPPORTED, o.in);
  const FileFormatRecord &f = g_formatRegistry[FindFormatById(id)];
  if (!(f.Flags & FF_OWNDRIVER)) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "Reading %s files is not available yet.", f.Description);
    return ZE_REPORTED;
  }
  HWND window = spillfolder::NewRecordWindow("ZCONVIMAGE", 0, 1, 1, HWND_MESSAGE);
  ImageRecord *r = NewImageRecord();
  if (!window || !r) return ReportError(ZE_NOMEM, o.in);
  CopyText(r->FilePath, sizeof r->FilePath, o.in);
  CopyText(r->FileName, sizeof r->FileName, PathFileName(o.in).c_str());
  r->FormatId = id;
  const FormatDriver &drv = GetFormatDriver(id);
  int rc = drv.openRead(o.in, r, 4, OPEN_BUFFERED);
  if (rc != ZE_OK) {
    ReportError(rc, o.in);
    MemFree(r);
    return rc;
  }
  if (r->Width > g_MaxImageWidth) {
    ErrorBox(nullptr, nullptr, MB_OK, "File '%s' %s", o.in, GetResString(IDS_ERR_IMAGETOOWIDE));
    drv.close(r);
    FreeDriverState(r);
    MemFree(r);
    return ZE_REPORTED;
  }
  r->PixelBytes = (r->ImageFlags & IF_CMYK) ? 5 : 4;
  if ((rc = CreateImageMemory(r, 1)) != ZE_OK) {
    drv.close(r);
    FreeDriverState(r);
    MemFree(r);
    return rc;
  }
  r->Pane = window;
  SetWindowLongPtrA(window, GWLP_RECORD, (LONG_PTR)r);
  rc = ReadImageRows(window, r, o.fast ? RIR_FASTOPEN | RIR_STORE : RIR_STORE);
  if (rc == ZE_OK) {
    r->ImageState |= IS_HASFILE;
    drv.close(r);  // rows not read yet come through Reopen
    rc = strcmp(o.out, "-") == 0 ? ZE_OK : WriteOutput(window, r, o);
  }
  DestroyImageMemory(window);  // closes the file and frees the record
  DestroyWindow(window);
  return rc;
}

}  // namespace

int main(int argc, char **argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  Args o;
  if (!ParseArgs(argc, argv, &o)) {
    fputs(kUsage, stderr);
    return 2;
  }
  SetMessageSink(ToStderr);
  InitThreadOptions(1);
  std::string folder = MakeRunFolder();
  if (folder.empty()) {
    // Without a folder of its own the spill file would be shared with other runs.
    fputs("zconv: cannot make a spill folder in the temporary folder\n", stderr);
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
  return rc == ZE_OK ? 0 : 1;
}
