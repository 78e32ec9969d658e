// The TIFF driver glue: binds the portable TIFF codec to the image record,
// Windows file handles and the driver table (format 1): the first image of
// a file read sequentially or by row, rows written in place, files written.
// Pictures whose rows and columns are exchanged (Orientation 5 to 8) are read
// whole and turned upright in memory: their rows cannot come from the file one by one.
#include "codecs/tifcodec.h"
#include "formats/drivers/ownglue.h"
#include "core/tasks/tasks.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct TifRead {
  TiffReader tr;
  int wantBytes = 0;
  int32_t width = 0, height = 0;        // the picture's, upright
  int32_t nextRow = 0;                  // file order
  std::vector<uint8_t> row, randomRow;  // sequential hand-out; random access
  std::vector<uint8_t> turned;          // Orientation 5 to 8: the upright picture, top row first
};

struct TifWrite {
  TiffWriter tw;
  std::vector<uint8_t> row;
};

int Wanted(const TiffReader &tr, int wanted) {
  const TiffImage &im = tr.image;
  if (im.photometric == 5) return 5;  // CMYK rows always carry their fifth byte
  if (wanted) return wanted;
  if (tr.form.kind == kTifGrey) return 1;
  return tr.form.alpha ? 4 : 3;
}

// The file row of image row `row` (row 0 the bottom row).
int32_t FileRow(const TifRead *s, int row) {
  return (s->tr.image.imageFlags & IF_TOPFIRST) ? s->height - 1 - row : row;
}

bool SpanOk(const TifRead *s, int first, int last, int row) {
  return first >= 0 && first <= last && last < s->width && row >= 0 && row < s->height;
}

int RowsResult(int got) { return got == 1 ? ZE_OK : got < 0 ? got : ZE_EOF; }

bool Transposed(const TiffImage &im) { return im.orientation >= 5; }

// Reads every file row of a transposed picture and places its pixels where
// the Orientation puts them: file row r, column c goes to the upright
// picture's column r (5, 8) or width-1-r (6, 7), row c (5, 6) or height-1-c
// (7, 8), counted from the top. Esc ends it as cancelled.
int Turn(TifRead *s) {
  const TiffImage &im = s->tr.image;
  const int32_t W = im.height, H = im.width;
  const size_t pb = (size_t)s->wantBytes;
  const bool mirrorX = im.orientation == 6 || im.orientation == 7, mirrorY = im.orientation >= 7;
  try {
    s->turned.assign((size_t)W * H * pb, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  std::vector<uint8_t> &line = s->row;  // a file row has H pixels: the row buffer's size
  EscapePoll escape;
  for (int32_t r = 0; r < im.height; r++) {
    if (escape()) return ZE_CANCELLED;
    if (int rc = RowsResult(TiffReadPixelRows(&s->tr, r, 1, line.data(), s->wantBytes))) return rc;
    const size_t x = (size_t)(mirrorX ? W - 1 - r : r);
    for (int32_t c = 0; c < H; c++) {
      const size_t y = (size_t)(mirrorY ? H - 1 - c : c);
      memcpy(&s->turned[(y * W + x) * pb], &line[(size_t)c * pb], pb);
    }
  }
  return ZE_OK;
}

struct TifTraits {
  static constexpr int kId = FMT_TIFF;
  static constexpr const char *kNotText = kTifNotTifText;
  using Reader = TifRead;
  using Writer = TifWrite;

  static int Open(Reader *s, const CodecIO &io, int wanted, const char *, unsigned) {
    int rc = TiffReadHeader(&s->tr, io);
    if (rc) return rc;
    const unsigned comp = s->tr.image.compression;
    if (!TiffCompressionSupported(comp)) {
      ErrorBox(nullptr, nullptr, MB_OK, "%s '%s'", kTifCompressionText, TiffCompressionName(comp));
      return ZE_REPORTED;
    }
    // A form the driver does not read comes back with its reason, which the glue shows.
    if ((rc = TiffSetupRead(&s->tr))) return rc;
    s->wantBytes = Wanted(s->tr, wanted);
    s->nextRow = 0;
    const TiffImage &im = s->tr.image;
    s->width = Transposed(im) ? im.height : im.width;
    s->height = Transposed(im) ? im.width : im.height;
    std::vector<uint8_t>().swap(s->turned);
    try {
      s->row.assign((size_t)std::max(im.width, im.height) * s->wantBytes, 0);
      s->randomRow.assign(s->row.size(), 0);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    return Transposed(im) ? Turn(s) : ZE_OK;
  }
  static void Describe(const Reader &s, ImageRecord *r) {
    const TiffImage &im = s.tr.image;
    OwnSetImage(r, s.width, s.height, im.imageFlags, im.bitsPerPixel, s.wantBytes);
    const bool turned = Transposed(im);
    r->Resolution[0] = OwnResolution(turned ? im.yResolution : im.xResolution, 0);
    r->Resolution[1] = OwnResolution(turned ? im.xResolution : im.yResolution, 1);
    int aspect = g_AssumeTIFAspect1to1 ? 100 : (int)((int64_t)r->Resolution[0] * 100 / r->Resolution[1]);
    r->AspectX = (int16_t)(aspect < 1 ? 1 : aspect > 32767 ? 32767 : aspect);
    r->AspectY = 100;
  }
  static int Attach(Reader *s, const CodecIO &io) {
    // Close dropped the strip tables: read them again.
    TiffCloseRead(&s->tr);
    return TiffOpenRead(&s->tr, io);
  }
  static int Close(Reader *s) {
    TiffCloseRead(&s->tr);
    return ZE_OK;
  }
  static int BeginRead(Reader *s) {
    s->nextRow = 0;
    return s->tr.ready ? ZE_OK : ZE_NODRIVER;
  }
  static int ReadNext(Reader *s, uint8_t **row) {
    if (s->nextRow >= s->height) return ZE_EOF;
    if (!s->turned.empty()) {
      if (row) *row = &s->turned[(size_t)s->nextRow * s->width * s->wantBytes];
      s->nextRow++;
      return ZE_OK;
    }
    // Fast open skips the rows it does not show: an uncompressed row is
    // read only when wanted, at its place in the file. A skipped compressed
    // row is still decoded, so that its strip stays in step.
    if (!row && s->tr.image.compression == kTifNone) {
      s->nextRow++;
      return ZE_OK;
    }
    int rc = RowsResult(TiffReadPixelRows(&s->tr, s->nextRow, 1, s->row.data(), s->wantBytes));
    if (rc) return rc;
    s->nextRow++;
    if (row) *row = s->row.data();
    return ZE_OK;
  }
  static int ReadRows(Reader *s, uint8_t *dest, int first, int last, int row) {
    if (!dest || !SpanOk(s, first, last, row)) return ZE_UNSUPPORTED;
    if (!s->turned.empty()) {
      const size_t at = ((size_t)FileRow(s, row) * s->width + first) * s->wantBytes;
      memcpy(dest, &s->turned[at], (size_t)(last - first + 1) * s->wantBytes);
      return ZE_OK;
    }
    int rc = RowsResult(TiffReadPixelRows(&s->tr, FileRow(s, row), 1, s->randomRow.data(), s->wantBytes));
    if (rc) return rc;
    memcpy(dest, s->randomRow.data() + (size_t)first * s->wantBytes, (size_t)(last - first + 1) * s->wantBytes);
    return ZE_OK;
  }
  static int WriteRows(Reader *s, const uint8_t *src, int first, int last, int row) {
    if (!src) return ZE_OK;  // rows go out as they come
    if (!SpanOk(s, first, last, row) || !s->turned.empty()) return ZE_UNSUPPORTED;
    const int32_t fileRow = FileRow(s, row);
    const uint8_t *pixels = src;
    if (first != 0 || last != s->tr.image.width - 1) {
      int rc = RowsResult(TiffReadPixelRows(&s->tr, fileRow, 1, s->randomRow.data(), s->wantBytes));
      if (rc) return rc;
      memcpy(s->randomRow.data() + (size_t)first * s->wantBytes, src, (size_t)(last - first + 1) * s->wantBytes);
      pixels = s->randomRow.data();
    }
    return TiffWritePixelRows(&s->tr, fileRow, 1, pixels, s->wantBytes);
  }

  static int Create(Writer *w, const CodecIO &io, const char *, ImageRecord *r, int callerBytes, uint64_t *plain) {
    if (g_FileSaveOrgVert == 0) r->ImageFlags |= IF_TOPFIRST;
    if (g_FileSaveOrgHorz == 0) r->ImageFlags &= ~IF_RIGHTORIGIN;
    const bool compressed = (r->ImageFlags & IF_COMPRESSED) != 0;
    TiffWriteParams p;
    p.width = r->Width;
    p.height = r->Height;
    p.bitsPerPixel = r->BitsPerPixel;
    p.cmyk = (r->ImageFlags & IF_CMYK) != 0;
    p.callerBytes = callerBytes;
    p.compression = TiffSaveCompression(r->BitsPerPixel, compressed);
    p.topFirst = (r->ImageFlags & IF_TOPFIRST) != 0;
    p.rightToLeft = (r->ImageFlags & IF_RIGHTORIGIN) != 0;
    p.xResolution = r->Resolution[0];
    p.yResolution = r->Resolution[1];
    r->ImageFlags &= ~IF_LZW;
    if (compressed) r->ImageFlags |= IF_NOBACKING | IF_NOINPLACE | (p.compression == kTifLzw ? (uint32_t)IF_LZW : 0u);
    try {
      w->row.assign((size_t)r->Width * (callerBytes > 0 ? callerBytes : 1), 0);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    int rc = TiffCreateWrite(&w->tw, io, p);
    if (rc == ZE_OK && !compressed) *plain = TiffPlainFileBytes(&w->tw);
    return rc;
  }
  static uint8_t *Buffer(Writer *w) { return w->row.data(); }
  static int WriteNext(Writer *w) { return TiffWritePixelRows(&w->tw, w->row.data(), 1); }
  static int Finish(Writer *w) { return TiffFinishWrite(&w->tw); }

  static int Info(const CodecIO &io, ImageFileInfo *info) {
    std::unique_ptr<TiffReader> tr(new (std::nothrow) TiffReader());
    if (!tr) return ZE_NOMEM;
    if (int rc = TiffReadHeader(tr.get(), io)) return rc;
    const TiffImage &im = tr->image;
    const bool turned = Transposed(im);
    const int32_t resolution[2] = {turned ? im.yResolution : im.xResolution, turned ? im.xResolution : im.yResolution};
    OwnSetInfo(info, turned ? im.height : im.width, turned ? im.width : im.height, resolution, im.bitsPerPixel,
               im.imageFlags);
    return ZE_OK;
  }
};

}  // namespace

const FormatDriver g_tifDriver = OwnDriver<TifTraits>::kTable;
