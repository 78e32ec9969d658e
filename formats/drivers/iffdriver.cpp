// The IFF ILBM driver glue: binds the portable ILBM codec to the image record,
// Windows file handles and the driver table (format 19).
#include "codecs/iffcodec.h"
#include "formats/drivers/ownglue.h"

namespace {

// OwnDriver calls these functions by name and keeps the state. An open runs Open, which fills the
// reader, and then Describe, which copies what was found into the record. A save runs Create
// twice, first on a copy of the record with a sink that stores nothing, then on the real file, so
// Create must change nothing beyond its arguments.
struct IffTraits {
  static constexpr int kId = FMT_IFF;
  static constexpr const char *kNotText = nullptr;  // reported as "not supported"
  using Reader = IffReader;
  using Writer = IffWriter;

  static int Open(Reader *s, const CodecIO &io, int wanted, const char *, unsigned) {
    return IffOpenRead(s, io, wanted);
  }
  static void Describe(const Reader &s, ImageRecord *r) {
    const IffInfo &i = s.info;
    // OwnSetImage zeroes both offsets, so the file's origin has to be stored after it.
    OwnSetImage(r, i.width, i.height, i.imageFlags, i.planes, s.wantBytes);
    r->Offset[0] = i.origin[0];
    r->Offset[1] = i.origin[1];
    r->Resolution[0] = g_ResolutionDefaultX;
    r->Resolution[1] = g_ResolutionDefaultY;
    // The file's pair counts only when both terms are positive and the setting doesn't force 1:1.
    // A pair of 10 and 11 is kept, while 0 and 11 gives g_AspectDefault and 100, never a mix of
    // the two sources.
    const bool own = i.aspect[0] > 0 && i.aspect[1] > 0 && !g_AssumeTIFAspect1to1;
    r->AspectX = (int16_t)(own ? i.aspect[0] : g_AspectDefault);
    r->AspectY = (int16_t)(own ? i.aspect[1] : 100);
  }
  static int Attach(Reader *s, const CodecIO &io) { return IffAttach(s, io); }
  static int Close(Reader *s) {
    // WriteRows accepts no rows, so no pending output could fail here.
    IffClose(s);
    return ZE_OK;
  }
  static int BeginRead(Reader *s) { return IffBeginRead(s); }
  static int ReadNext(Reader *s, uint8_t **row) { return IffReadNextRow(s, row); }
  static int ReadRows(Reader *s, uint8_t *d, int a, int b, int row) { return IffReadRows(s, d, a, b, row); }
  // The files are never written in place (their flags say so); a row that
  // comes anyway is refused rather than dropped.
  static int WriteRows(Reader *, const uint8_t *src, int, int, int) { return src ? ZE_UNSUPPORTED : ZE_OK; }

  static int Create(Writer *w, const CodecIO &io, const char *, ImageRecord *r, int callerBytes, uint64_t *plain) {
    r->ImageFlags |= IF_TOPFIRST;  // the format keeps its top row first
    if (g_FileSaveOrgHorz == 0) r->ImageFlags &= ~IF_RIGHTORIGIN;
    // Tested after the line above, which may just have dropped the flag.
    if (r->ImageFlags & IF_RIGHTORIGIN) r->ImageFlags |= IF_NOBACKING;
    IffWriteParams p;
    p.width = r->Width;
    p.height = r->Height;
    // Just two depths are written: 1 or 4 bits become 8, and 16 or 32 become 24.
    p.bits = r->BitsPerPixel <= 8 ? 8 : 24;
    p.callerBytes = callerBytes;
    p.grey = p.bits == 8 && (r->ImageFlags & (IF_GREY | IF_MONOCHROME));
    p.diffuse = (r->ImageFlags & IF_EXTRASAVEOPT) != 0;
    p.origin[0] = r->Offset[0];
    p.origin[1] = r->Offset[1];
    p.aspect[0] = r->AspectX > 0 ? r->AspectX : 100;
    p.aspect[1] = r->AspectY > 0 ? r->AspectY : 100;
    // The record takes the depth handed to the codec, so a 32-bit image is a 24-bit one from here
    // on.
    r->BitsPerPixel = p.bits;
    r->ImageFlags |= IF_NOINPLACE;
    // The size is passed on even when rc is an error; the caller reserves room only after ZE_OK.
    int rc = IffCreateWrite(w, io, p);
    *plain = w->fileSize;
    return rc;
  }
  static uint8_t *Buffer(Writer *w) { return IffWriteBuffer(w); }
  static int WriteNext(Writer *w) { return IffWriteNextRow(w); }
  static int Finish(Writer *w) { return IffFinishWrite(w); }

  static int Info(const CodecIO &io, ImageFileInfo *info) {
    IffInfo i;
    if (int rc = OwnReadHeader(io, 4096, [&](CodecReader &in) { return IffReadHeader(in, &i); })) return rc;
    // Null stands for no resolution, so the settings' values are filled in. Origin isn't touched
    // by this call and is set below.
    OwnSetInfo(info, i.width, i.height, nullptr, i.planes, i.imageFlags);
    info->Origin[0] = i.origin[0];
    info->Origin[1] = i.origin[1];
    return ZE_OK;
  }
};

}  // namespace

const FormatDriver g_iffDriver = OwnDriver<IffTraits>::kTable;
