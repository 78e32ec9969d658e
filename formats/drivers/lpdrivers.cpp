// The "DRAS A" and Scitex CT driver glue: both formats keep each row as
// channel lines behind a fixed header, so both bind the line-planar engine to
// the image record, Windows file handles and the driver table (formats 30, 32).
#include "codecs/drascodec.h"
#include "formats/drivers/ownglue.h"
#include "codecs/sctcodec.h"
#include "core/util/paths.h"

namespace {

// What both formats share: the engine's calls and the record's filling.
template <class Info>
struct LinePlanarRead {
  // The row calls need just this engine state; the format's parsed header stays beside it for
  // Describe.
  LinePlanarFile f;
  Info info;
};

// Base of both traits. A derived struct adds kId, Open, Describe, Create and Info, and OwnDriver
// finds the rest here through ordinary static name lookup. Nothing is virtual, so a function of
// the same name in the derived struct simply hides this one.
template <class Info>
struct LinePlanarTraits {
  using Reader = LinePlanarRead<Info>;
  using Writer = LinePlanarWriter;
  static constexpr const char *kNotText = nullptr;  // reported as "not supported"

  // Fills everything except the resolution, which each format's Describe must set itself because
  // the two get it from different places.
  static void DescribeCommon(const Reader &s, ImageRecord *r) {
    OwnSetImage(r, s.info.width, s.info.height, s.info.imageFlags, s.info.bits, s.f.wantBytes);
    r->AspectX = r->AspectY = 100;
  }
  static int Attach(Reader *s, const CodecIO &io) { return LinePlanarAttach(&s->f, io); }
  static int Close(Reader *s) {
    LinePlanarClose(&s->f);
    return ZE_OK;
  }
  static int BeginRead(Reader *s) { return LinePlanarBeginRead(&s->f); }
  static int ReadNext(Reader *s, uint8_t **row) { return LinePlanarReadNextRow(&s->f, row); }
  static int ReadRows(Reader *s, uint8_t *d, int a, int b, int row) { return LinePlanarReadRows(&s->f, d, a, b, row); }
  // A null src, which the driver glue treats as the end of the rows written in place, goes to the
  // engine like any other call.
  static int WriteRows(Reader *s, const uint8_t *src, int a, int b, int row) {
    return LinePlanarWriteRows(&s->f, src, a, b, row);
  }
  static uint8_t *Buffer(Writer *w) { return LinePlanarWriteBuffer(w); }
  static int WriteNext(Writer *w) { return LinePlanarWriteNextRow(w); }
  static int Finish(Writer *w) { return LinePlanarFinishWrite(w); }
  // Header-only reading for file information.
  template <class ReadHeader>
  static int InfoOf(const CodecIO &io, Info *i, ReadHeader read, size_t bytes) {
    // The codec's header function fills *i through the captured pointer. The size given is that of
    // the read buffer, and running out of memory comes back as ZE_NOMEM.
    return OwnReadHeader(io, bytes, [&](CodecReader &in) { return read(in, i); });
  }
};

// This format takes no resolution from its header: Describe uses the settings, and Info passes
// null to the same effect.
struct DrasTraits : LinePlanarTraits<DrasInfo> {
  static constexpr int kId = FMT_DRAS;
  static int Open(Reader *s, const CodecIO &io, int wanted, const char *, unsigned) {
    return DrasOpenRead(&s->f, &s->info, io, wanted);
  }
  static void Describe(const Reader &s, ImageRecord *r) {
    DescribeCommon(s, r);
    r->Resolution[0] = g_ResolutionDefaultX;
    r->Resolution[1] = g_ResolutionDefaultY;
  }
  static int Create(Writer *w, const CodecIO &io, const char *, ImageRecord *r, int callerBytes, uint64_t *plain) {
    r->ImageFlags |= IF_TOPFIRST;
    if (g_FileSaveOrgHorz == 0) r->ImageFlags &= ~IF_RIGHTORIGIN;
    // Every depth but 32 is saved as 24, so an 8-bit or 16-bit image grows. The record is changed
    // first because the codec is given its value.
    r->BitsPerPixel = r->BitsPerPixel == 32 ? 32 : 24;
    return DrasCreateWrite(w, io, r->Width, r->Height, r->BitsPerPixel, callerBytes, plain);
  }
  static int Info(const CodecIO &io, ImageFileInfo *info) {
    DrasInfo i;
    // On failure this returns before info is touched.
    if (int rc = InfoOf(io, &i, DrasReadHeader, kDrasAlphaHeaderBytes)) return rc;
    OwnSetInfo(info, i.width, i.height, nullptr, i.bits, i.imageFlags);
    return ZE_OK;
  }
};

// Differs from the DRAS traits in having a resolution of its own and in refusing images that
// aren't CMYK.
struct SctTraits : LinePlanarTraits<SctInfo> {
  static constexpr int kId = FMT_SCITEX;
  static int Open(Reader *s, const CodecIO &io, int wanted, const char *, unsigned) {
    return SctOpenRead(&s->f, &s->info, io, wanted);
  }
  static void Describe(const Reader &s, ImageRecord *r) {
    DescribeCommon(s, r);
    // Each axis falls back separately: a file with 300 and 0 gives 300 across and the settings'
    // vertical value.
    r->Resolution[0] = OwnResolution(s.info.resolution[0], 0);
    r->Resolution[1] = OwnResolution(s.info.resolution[1], 1);
  }
  static int Create(Writer *w, const CodecIO &io, const char *path, ImageRecord *r, int callerBytes, uint64_t *plain) {
    // The format holds CMYK only; colour rows would come out as inks.
    if (!(r->ImageFlags & IF_CMYK) || (callerBytes != 4 && callerBytes != 5)) {
      // The text must be set before returning, since OwnReport shows a message only when there is
      // one. The rehearsal in CreateWrite meets this refusal first, so an existing target file is
      // neither emptied nor deleted.
      CodecSetError("Scitex CT files hold CMYK images only.");
      return ZE_UNSUPPORTED;
    }
    r->ImageFlags |= IF_TOPFIRST;
    if (g_FileSaveOrgHorz == 0) r->ImageFlags &= ~IF_RIGHTORIGIN;
    // Stays 32 even when the caller's rows have 5 bytes per pixel; that stride reaches the codec
    // through callerBytes.
    r->BitsPerPixel = 32;
    // p.name points into this string, so it has to live until SctCreateWrite returns.
    const std::string name = PathFileName(path);
    SctWriteParams p;
    p.name = name.c_str();
    p.width = r->Width;
    p.height = r->Height;
    p.callerBytes = callerBytes;
    p.resolution[0] = r->Resolution[0];
    p.resolution[1] = r->Resolution[1];
    return SctCreateWrite(w, io, p, plain);
  }
  static int Info(const CodecIO &io, ImageFileInfo *info) {
    SctInfo i;
    if (int rc = InfoOf(io, &i, SctReadHeader, kSctHeaderBytes)) return rc;
    // Raw values will do here, as OwnSetInfo replaces any that aren't positive.
    OwnSetInfo(info, i.width, i.height, i.resolution, i.bits, i.imageFlags);
    return ZE_OK;
  }
};

}  // namespace

// The extern declarations in ownglue.h give these const objects external linkage; without them the
// names would be local to this file.
const FormatDriver g_drasDriver = OwnDriver<DrasTraits>::kTable;
const FormatDriver g_sctDriver = OwnDriver<SctTraits>::kTable;
