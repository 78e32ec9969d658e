// The TIFF driver glue: binds the portable TIFF codec to the image record,
// Windows file handles and the driver table (format 1): the first image of
// a file read sequentially or by row, rows written in place, files written.
#include "formats/tifcodec.h"
#include "formats/ownglue.h"
#include <cstring>
#include <vector>

namespace {

// There are two row buffers so that a random read or a partial write cannot overwrite the row last
// handed out by ReadNext.
struct TifRead {
  TiffReader tr;
  int wantBytes = 0;
  int32_t nextRow = 0;                   // file order
  std::vector<uint8_t> row, randomRow;   // sequential hand-out; random access
};

// The row is filled through the pointer from Buffer, then written by WriteNext.
struct TifWrite {
  TiffWriter tw;
  std::vector<uint8_t> row;
};

// Picks the bytes per pixel handed out. The CMYK case comes before the caller's wish and overrides
// it; a wish of 0 means the file decides: 1 for grey, 4 with alpha, otherwise 3.
int Wanted(const TiffReader &tr, int wanted) {
  const TiffImage &im = tr.image;
  if (im.photometric == 5) return 5;  // CMYK rows always carry their fifth byte
  if (wanted) return wanted;
  if (tr.form.kind == kTifGrey) return 1;
  return tr.form.alpha ? 4 : 3;
}

// The file row of image row `row` (row 0 the bottom row).
int32_t FileRow(const TifRead *s, int row) {
  // In a top-first file of 100 rows, image row 0 is file row 99 and image row 99 is file row 0.
  return (s->tr.image.imageFlags & IF_TOPFIRST) ? s->tr.image.height - 1 - row : row;
}

// Both ends are inclusive: at width 640, last may be at most 639.
bool SpanOk(const TifRead *s, int first, int last, int row) {
  return first >= 0 && first <= last && last < s->tr.image.width && row >= 0 && row < s->tr.image.height;
}

// For requests of a single row: a count of 1 is success, a negative value is already an error
// code, and 0 means the data ran out.
int RowsResult(int got) { return got == 1 ? ZE_OK : got < 0 ? got : ZE_EOF; }

// The callbacks from which OwnDriver builds the driver table. They reach the file only through the
// CodecIO they are given.
struct TifTraits {
  static constexpr int kId = FMT_TIFF;
  static constexpr const char *kNotText = kTifNotTifText;
  using Reader = TifRead;
  using Writer = TifWrite;

  static int Open(Reader *s, const CodecIO &io, int wanted, const char *path, unsigned) {
    int rc = TiffReadHeader(&s->tr, io);
    if (rc) return rc;
    // Checked before TiffSetupRead so that the message can name the compression.
    const unsigned comp = s->tr.image.compression;
    if (!TiffCompressionSupported(comp)) {
      ErrorBox(nullptr, nullptr, MB_OK, "%s '%s'", kTifCompressionText, TiffCompressionName(comp));
      return ZE_REPORTED;
    }
    rc = TiffSetupRead(&s->tr);
    if (rc == ZE_UNSUPPORTED) {
      // A TIFF file in a form the driver does not read: its reason, by name.
      ErrorBox(nullptr, nullptr, MB_OK, "%s\n%s", path, CodecErrorText());
      return ZE_REPORTED;
    }
    if (rc) return rc;
    s->wantBytes = Wanted(s->tr, wanted);
    s->nextRow = 0;
    try {
      // Sized only once wantBytes is settled: 640 pixels at 3 bytes make 1920.
      s->row.assign((size_t)s->tr.image.width * s->wantBytes, 0);
      s->randomRow.assign(s->row.size(), 0);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    return ZE_OK;
  }
  static void Describe(const Reader &s, ImageRecord *r) {
    const TiffImage &im = s.tr.image;
    OwnSetImage(r, im.width, im.height, im.imageFlags, im.bitsPerPixel, s.wantBytes);
    r->Resolution[0] = OwnResolution(im.xResolution, 0);
    r->Resolution[1] = OwnResolution(im.yResolution, 1);
    // At 300 by 150 dots per inch this gives 300 * 100 / 150 = 200, over the fixed 100 below. The
    // vertical resolution must not be zero here. The clamp on the next line keeps the value
    // positive and within int16_t.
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
    if (s->nextRow >= s->tr.image.height) return ZE_EOF;
    // A skipped row is still decoded: compressed strips stay in step.
    int rc = RowsResult(TiffReadPixelRows(&s->tr, s->nextRow, 1, s->row.data(), s->wantBytes));
    if (rc) return rc;
    // Advanced only after a successful read, so a failed row is tried again on the next call. The
    // pointer handed out shows the next row's pixels once that is read.
    s->nextRow++;
    if (row) *row = s->row.data();
    return ZE_OK;
  }
  static int ReadRows(Reader *s, uint8_t *dest, int first, int last, int row) {
    if (!dest || !SpanOk(s, first, last, row)) return ZE_UNSUPPORTED;
    // The whole row is decoded and the span cut from it: pixels 10 to 19 at 3 bytes are 30 bytes
    // from offset 30.
    int rc = RowsResult(TiffReadPixelRows(&s->tr, FileRow(s, row), 1, s->randomRow.data(), s->wantBytes));
    if (rc) return rc;
    memcpy(dest, s->randomRow.data() + (size_t)first * s->wantBytes, (size_t)(last - first + 1) * s->wantBytes);
    return ZE_OK;
  }
  static int WriteRows(Reader *s, const uint8_t *src, int first, int last, int row) {
    if (!src) return ZE_OK;  // rows go out as they come
    if (!SpanOk(s, first, last, row)) return ZE_UNSUPPORTED;
    const int32_t fileRow = FileRow(s, row);
    const uint8_t *pixels = src;
    // A partial span is merged into the row as it stands in the file, because the codec is given
    // whole rows. A full-width span skips the read.
    if (first != 0 || last != s->tr.image.width - 1) {
      int rc = RowsResult(TiffReadPixelRows(&s->tr, fileRow, 1, s->randomRow.data(), s->wantBytes));
      if (rc) return rc;
      memcpy(s->randomRow.data() + (size_t)first * s->wantBytes, src, (size_t)(last - first + 1) * s->wantBytes);
      pixels = s->randomRow.data();
    }
    return TiffWritePixelRows(&s->tr, fileRow, 1, pixels, s->wantBytes);
  }

  static int Create(Writer *w, const CodecIO &io, const char *, ImageRecord *r, int callerBytes, uint64_t *plain) {
    // An origin not set by the save task becomes top-first here, whereas the Targa driver falls
    // back to bottom-up.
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
    // Cleared first because the record may carry the flag from its source file; it is set again
    // only when this save really uses LZW.
    r->ImageFlags &= ~IF_LZW;
    if (compressed) r->ImageFlags |= IF_NOBACKING | IF_NOINPLACE | (p.compression == kTifLzw ? (uint32_t)IF_LZW : 0u);
    try {
      w->row.assign((size_t)r->Width * (callerBytes > 0 ? callerBytes : 1), 0);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    int rc = TiffCreateWrite(&w->tw, io, p);
    // Only an uncompressed file has a size known in advance; for a compressed one the caller's
    // value is left alone.
    if (rc == ZE_OK && !compressed) *plain = TiffPlainFileBytes(&w->tw);
    return rc;
  }
  static uint8_t *Buffer(Writer *w) { return w->row.data(); }
  static int WriteNext(Writer *w) { return TiffWritePixelRows(&w->tw, w->row.data(), 1); }
  static int Finish(Writer *w) { return TiffFinishWrite(&w->tw); }

  // Reads the header without TiffSetupRead or the compression check, so a file that Open would
  // refuse can still be described.
  static int Info(const CodecIO &io, ImageFileInfo *info) {
    std::unique_ptr<TiffReader> tr(new (std::nothrow) TiffReader());
    if (!tr) return ZE_NOMEM;
    if (int rc = TiffReadHeader(tr.get(), io)) return rc;
    const TiffImage &im = tr->image;
    const int32_t resolution[2] = {im.xResolution, im.yResolution};
    OwnSetInfo(info, im.width, im.height, resolution, im.bitsPerPixel, im.imageFlags);
    return ZE_OK;
  }
};

}  // namespace

const FormatDriver g_tifDriver = OwnDriver<TifTraits>::kTable;
