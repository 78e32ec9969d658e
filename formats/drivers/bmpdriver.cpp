// The BMP driver glue: binds the portable bitmap codec to the image record,
// Windows file handles and the driver table (format 3).
#include "codecs/bmpcodec.h"
#include "formats/drivers/ownglue.h"

namespace {

// The record's aspect pair: the file's, or the setting's over 100.
void SetAspect(ImageRecord *r, const int32_t *aspect) {
  // The first number decides for both: {4, 3} gives 4 over 3, {0, 3} gives the setting over 100,
  // and {4, 0} gives 4 over 100.
  r->AspectX = (int16_t)(aspect[0] > 0 ? aspect[0] : g_AspectDefault);
  r->AspectY = (int16_t)(aspect[0] > 0 && aspect[1] > 0 ? aspect[1] : 100);
}

// Holds no state: OwnDriver builds the driver table from these static functions, and everything
// that lasts between calls is in the Reader, the Writer or the image record.
struct BmpTraits {
  static constexpr int kId = FMT_BMP;
  static constexpr const char *kNotText = kBmpNotBmpText;
  using Reader = BmpReader;
  using Writer = BmpWriter;

  static int Open(Reader *s, const CodecIO &io, int wanted, const char *, unsigned) {
    return BmpOpenRead(s, io, wanted);
  }
  static void Describe(const Reader &s, ImageRecord *r) {
    const BmpInfo &i = s.info;
    OwnSetImage(r, i.width, i.height, i.imageFlags, i.bits, s.wantBytes);
    r->Resolution[0] = OwnResolution(i.resolution[0], 0);
    r->Resolution[1] = OwnResolution(i.resolution[1], 1);
    SetAspect(r, i.aspect);
  }
  static int Attach(Reader *s, const CodecIO &io) { return BmpAttach(s, io); }
  static int Close(Reader *s) {
    BmpClose(s);
    // BmpClose's outcome is not passed on, so closing a reader always reports success.
    return ZE_OK;
  }
  static int BeginRead(Reader *s) { return BmpBeginRead(s); }
  static int ReadNext(Reader *s, uint8_t **row) { return BmpReadNextRow(s, row); }
  static int ReadRows(Reader *s, uint8_t *d, int a, int b, int row) { return BmpReadRows(s, d, a, b, row); }
  static int WriteRows(Reader *s, const uint8_t *src, int a, int b, int row) { return BmpWriteRows(s, src, a, b, row); }

  static int Create(Writer *w, const CodecIO &io, const char *, ImageRecord *r, int callerBytes, uint64_t *plain) {
    OwnSaveOrigin(r);
    // Tested after OwnSaveOrigin, which receives the record and may alter its flags.
    if (r->ImageFlags & IF_RIGHTORIGIN) r->ImageFlags |= IF_NOBACKING;
    BmpWriteParams p;
    p.width = r->Width;
    p.height = r->Height;
    // 16-bit images go out at 24 bits: the format's 16-bit form is not written.
    p.bits = r->BitsPerPixel <= 8 ? 8 : r->BitsPerPixel == 32 ? 32 : 24;
    p.callerBytes = callerBytes;
    // Grey applies only at 8 bits; at 24 or 32 the record's grey flags have no effect on it.
    p.grey = p.bits == 8 && (r->ImageFlags & (IF_GREY | IF_MONOCHROME));
    p.diffuse = (r->ImageFlags & IF_EXTRASAVEOPT) != 0;
    p.topFirst = (r->ImageFlags & IF_TOPFIRST) != 0;
    p.resolution[0] = r->Resolution[0];
    p.resolution[1] = r->Resolution[1];
    // The record takes the depth being written, so a 16-bit image becomes 24 here. This has to
    // follow the choice of p.bits, and it stays changed even if BmpCreateWrite fails.
    r->BitsPerPixel = p.bits;
    // Colour at 8 bits needs a palette, hence the colour-mapped mark.
    if (p.bits == 8 && !p.grey) r->ImageFlags |= IF_COLORMAPPED | IF_NOINPLACE;
    int rc = BmpCreateWrite(w, io, p);
    *plain = w->fileSize;
    return rc;
  }
  static uint8_t *Buffer(Writer *w) { return BmpWriteBuffer(w); }
  static int WriteNext(Writer *w) { return BmpWriteNextRow(w); }
  static int Finish(Writer *w) { return BmpFinishWrite(w); }

  static int Info(const CodecIO &io, ImageFileInfo *info) {
    std::unique_ptr<BmpInfo> b(new (std::nothrow) BmpInfo());
    if (!b) return ZE_NOMEM;
    // A header error returns before info is touched.
    if (int rc = OwnReadHeader(io, 4096, [&](CodecReader &in) { return BmpReadHeader(in, b.get()); })) return rc;
    OwnSetInfo(info, b->width, b->height, b->resolution, b->bits, b->imageFlags);
    return ZE_OK;
  }
};

}  // namespace

const FormatDriver g_bmpDriver = OwnDriver<BmpTraits>::kTable;
