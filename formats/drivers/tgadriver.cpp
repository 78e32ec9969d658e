// The Targa driver glue: binds the portable Targa codec to the image record,
// Windows file handles and the driver table (formats 0 and 99) through the
// shared driver glue, fills the extension area's stamp, and reads headers and
// extension text by path.
#include "formats/drivers/tgadriver.h"
#include "core/app/app.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/dither.h"
#include "formats/files/drivers.h"
#include "formats/files/fileio.h"
#include "formats/drivers/ownglue.h"
#include "geometry/geometry.h"
#include <cstring>
#include <memory>
#include <new>

namespace {

// Writing: the header block the file starts from, the encoder, and the
// diffusion of 16-bit output with the format's extra save option.
struct TgaWrite {
  TgaHeaderBlock block;
  TgaEncoder enc;
  DitherTables dither;
  bool dithering = false;
  int width = 0, callerBytes = 0;
  int16_t aspect[2] = {0, 0};  // the record's pair, for the stamp at the end
};

struct TgaTraits {
  static constexpr int kId = FMT_TARGA;
  static constexpr const char *kNotText = kTgaNotTgaText;
  // The decoder's block is the file's header block: its author and comments
  // go with a save into the same format.
  using Reader = TgaDecoder;
  using Writer = TgaWrite;

  static int Open(Reader *d, const CodecIO &io, int wanted, const char *, unsigned mode) {
    return TgaOpenRead(d, io, wanted, (mode & OPEN_KEEPBLOCK) ? (unsigned)kTgaKeepBlock : 0u);
  }
  static void Describe(const Reader &d, ImageRecord *r) {
    OwnSetImage(r, d.width, d.height, d.imageFlags, d.fileBits, d.wantedBytes);
    r->Offset[0] = d.block.header.xOrigin;
    r->Offset[1] = d.block.header.yOrigin;
    r->Resolution[0] = g_ResolutionDefaultX;
    r->Resolution[1] = g_ResolutionDefaultY;
    r->AspectX = (int16_t)g_AspectDefault;
    r->AspectY = 100;
  }
  static void Carry(const Reader &from, Reader *to) { to->block = from.block; }
  static int Attach(Reader *d, const CodecIO &io) {
    TgaAttach(d, io);
    return ZE_OK;
  }
  // Rows gathered for writing in place go out first.
  static int Close(Reader *d) { return TgaClose(d); }
  static int BeginRead(Reader *d) { return TgaBeginRead(d); }
  static int ReadNext(Reader *d, uint8_t **row) { return TgaReadNextRow(d, row); }
  static int ReadRows(Reader *d, uint8_t *dest, int a, int b, int row) { return TgaReadRows(d, dest, a, b, row); }
  static int WriteRows(Reader *d, const uint8_t *src, int a, int b, int row) { return TgaWriteRows(d, src, a, b, row); }
  // The extension area is rewritten where it stands; its own failure leaves the rows written.
  static void InPlaceDone(Reader *d, const CodecIO &io, const ImageRecord *r) {
    if (!d->block.extFlag) return;
    TgaStamp stamp;
    FillTgaStamp(&stamp, r->AspectX, r->AspectY);
    TgaWriteFooter(io, &d->block, stamp, d->fileBytes, 1);
  }

  // A new file keeps the author and comments of the file the image came
  // from, else starts from the settings' template; the save options sheet's
  // edited block, when it sent one, wins.
  static void Take(Writer *w, const Reader *held, FileFormatRecord *options) {
    if (held)
      w->block = held->block;
    else
      GetTgaTemplate(&w->block);
    if (options && options->Extra) {
      TgaHeaderBlock *edited = (TgaHeaderBlock *)options->Extra;
      w->block = *edited;
      delete edited;
      options->Extra = nullptr;
    }
  }
  static int Create(Writer *w, const CodecIO &io, const char *, ImageRecord *r, int callerBytes, uint64_t *plain) {
    OwnSaveOrigin(r);  // origins the save task did not set: bottom-up, left to right
    if (r->ImageFlags & (IF_COMPRESSED | IF_RIGHTORIGIN)) r->ImageFlags |= IF_NOBACKING;
    TgaWriteParams p{};
    p.width = r->Width;
    p.height = r->Height;
    p.bitsPerPixel = r->BitsPerPixel;
    p.callerBytes = callerBytes;
    p.rle = (r->ImageFlags & IF_COMPRESSED) != 0;
    p.topFirst = (r->ImageFlags & IF_TOPFIRST) != 0;
    p.rightToLeft = (r->ImageFlags & IF_RIGHTORIGIN) != 0;
    p.xOrigin = (uint16_t)r->Offset[0];
    p.yOrigin = (uint16_t)r->Offset[1];
    w->width = r->Width;
    w->callerBytes = callerBytes;
    w->aspect[0] = r->AspectX;
    w->aspect[1] = r->AspectY;
    if (p.bitsPerPixel == 16 && (r->ImageFlags & IF_EXTRASAVEOPT) && callerBytes >= 3 && r->Width > 0) {
      if (int rc = BuildDitherLevels(&w->dither, r->Width, 32)) return rc;
      w->dithering = true;
    }
    int rc = TgaCreateWrite(&w->enc, io, p, &w->block);
    if (rc == ZE_OK && !p.rle) *plain = TgaPlainFileBytes(&w->enc);
    return rc;
  }
  static uint8_t *Buffer(Writer *w) { return w->enc.callerRow.data(); }
  static int WriteNext(Writer *w) {
    uint8_t *row = Buffer(w);
    if (w->dithering) DitherRowDiffuse(&w->dither, row, w->width, w->callerBytes);
    return TgaWriteNextRow(&w->enc, &row);
  }
  static int Finish(Writer *w) {
    TgaStamp stamp;
    FillTgaStamp(&stamp, w->aspect[0], w->aspect[1]);
    return TgaFinishWrite(&w->enc, &stamp);
  }

  static int Info(const CodecIO &io, ImageFileInfo *info) {
    std::unique_ptr<TgaHeaderBlock> b(new (std::nothrow) TgaHeaderBlock());
    if (!b) return ZE_NOMEM;
    if (int rc = OwnReadHeader(io, 4096, [&](CodecReader &in) { return TgaReadFooter(in, b.get()); })) return rc;
    const TgaHeader &h = b->header;
    if (int rc = TgaCheckHeader(h)) return rc;
    OwnSetInfo(info, h.width, h.height, nullptr, h.pixelDepth, TgaImageFlags(h, b->extOffset != 0));
    info->Origin[0] = h.xOrigin;
    info->Origin[1] = h.yOrigin;
    return ZE_OK;
  }
};

}  // namespace

const FormatDriver g_tgaDriver = OwnDriver<TgaTraits>::kTable;

// ---- The template, the stamp and the routines by path ----

void GetTgaTemplate(TgaHeaderBlock *b) {
  *b = TgaHeaderBlock{};
  CopyText(b->author, sizeof b->author, g_TGAextInfoAuthor);
  CopyText(b->comments[0], sizeof b->comments[0], g_TGAextInfoComment1);
  CopyText(b->comments[1], sizeof b->comments[1], g_TGAextInfoComment2);
  CopyText(b->comments[2], sizeof b->comments[2], g_TGAextInfoComment3);
  CopyText(b->comments[3], sizeof b->comments[3], g_TGAextInfoComment4);
  CopyText(b->jobName, sizeof b->jobName, g_TGAextInfoJobID);
  b->extFlag = g_TGAextInfoFlag ? 1 : 0;
}

void SetTgaTemplate(const TgaHeaderBlock *b) {
  CopyText(g_TGAextInfoAuthor, sizeof g_TGAextInfoAuthor, b->author);
  CopyText(g_TGAextInfoComment1, sizeof g_TGAextInfoComment1, b->comments[0]);
  CopyText(g_TGAextInfoComment2, sizeof g_TGAextInfoComment2, b->comments[1]);
  CopyText(g_TGAextInfoComment3, sizeof g_TGAextInfoComment3, b->comments[2]);
  CopyText(g_TGAextInfoComment4, sizeof g_TGAextInfoComment4, b->comments[3]);
  CopyText(g_TGAextInfoJobID, sizeof g_TGAextInfoJobID, b->jobName);
  g_TGAextInfoFlag = b->extFlag ? 1 : 0;
}

TgaHeaderBlock *TgaImageBlock(ImageRecord *r) {
  auto *s = OwnDriver<TgaTraits>::StateOf(r);
  return s ? &s->rd.block : nullptr;
}

int TgaReadImageRowsFrom(ImageRecord *r, HANDLE file, uint8_t *dest, int first, int last, int row) {
  const auto *s = OwnDriver<TgaTraits>::StateOf(r);
  if (!s) return ZE_NODRIVER;
  FileIO f{file};
  return f.result(TgaReadRowsFrom(&s->rd, f.io(), dest, first, last, row));
}

void FillTgaStamp(TgaStamp *stamp, int aspectNum, int aspectDen) {
  *stamp = TgaStamp{};
  SYSTEMTIME t;
  GetLocalTime(&t);
  const uint16_t now[6] = {t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond};
  memcpy(stamp->dateTime, now, sizeof now);
  stamp->frameTitle = g_frameTitle;
  int major = 0, minor = 0;
  GetOwnFileVersion(&major, &minor);
  stamp->version[0] = (uint16_t)major;
  stamp->version[1] = (uint16_t)minor;
  // The key colour is the canvas colour: what transparent areas show.
  if (const OptionBlock *o = Options()) {
    stamp->keyColor[0] = o->canvas.blue;
    stamp->keyColor[1] = o->canvas.green;
    stamp->keyColor[2] = o->canvas.red;
    stamp->keyColor[3] = o->canvas.alpha;
  }
  stamp->aspectNum = (uint16_t)aspectNum;
  stamp->aspectDen = (uint16_t)aspectDen;
  stamp->gammaPercent = (uint16_t)(IsCalibrationOn() ? MonitorGammaPercent : 100);
}

size_t GetTgaInfoText(const char *path, char *text, size_t room) {
  HANDLE h = path ? OpenFileHandle(path, 0, ZS_DENYNONE_READ) : INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) return GetTgaInfoText((const CodecIO *)nullptr, text, room);
  FileIO f{h};
  CodecIO io = f.io();
  size_t n = GetTgaInfoText(&io, text, room);
  CloseFileHandle(h);
  return n;
}

HANDLE TgaReadHeader(const char *path, TgaHeader *header, uint8_t *id) {
  if (!path || !header) return INVALID_HANDLE_VALUE;
  HANDLE h = OpenFileHandle(path, 0, ZS_DENYNONE_READ);
  if (h == INVALID_HANDLE_VALUE) {
    SaveLastError(ZE_SYSTEM);
    return INVALID_HANDLE_VALUE;
  }
  FileIO f{h};
  if (TgaReadHeader(f.io(), header, id) != ZE_OK) {
    CloseFileHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}
