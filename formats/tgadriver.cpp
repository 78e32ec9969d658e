// The Targa driver glue: binds the portable Targa codec to the image record,
// Windows file handles and the driver table (formats 0 and 99), fills the
// extension area's stamp, and reads headers and extension text by path.
#include "formats/tgadriver.h"
#include "core/app/app.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/dither.h"
#include "formats/drivers.h"
#include "formats/fileio.h"
#include "formats/ownglue.h"
#include "geometry/geometry.h"
#include <cstring>
#include <memory>
#include <new>

namespace {

// The driver's DriverState. The record's FileHandle mirrors file.handle while
// this driver holds the file; when someone else closes the record's handle
// (another image needing a handle), the two differ and the file counts as closed.
struct TgaState : DriverStateHead {
  FileIO file;
  TgaDecoder dec;                   // reading; dec.block is the file's header block
  std::unique_ptr<TgaEncoder> enc;  // writing, from CreateWrite to FinishWrite
  DitherTables dither;              // 16-bit output with the format's extra save option
  bool dithering = false;
  // Set by CreateWriteOp for the dithering in WriteNextRowOp, whose caller passes only a row
  // pointer.
  int width = 0, callerBytes = 0;
  TgaState();
};

// Deletes through the full type so that the encoder and the other members go with it. The file
// handle is not closed here, so a caller that still holds the file runs CloseFile first.
void Destroy(DriverStateHead *head) { delete static_cast<TgaState *>(head); }

// A copy for the record of a save into the same format: the file's header
// block (author, comments, extension fields) without its file or buffers.
DriverStateHead *Copy(const DriverStateHead *head) {
  const TgaState *from = static_cast<const TgaState *>(head);
  TgaState *s = new (std::nothrow) TgaState();
  // CreateWriteOp starts from this block when it finds the copied state on the record. If memory
  // runs out, the copy is null.
  if (s) s->dec.block = from->dec.block;
  return s;
}

// The decoder is value-initialised because TgaClose can be called on one that was never opened, as
// in a state made by Copy or CreateWriteOp.
TgaState::TgaState() : DriverStateHead{FMT_TARGA, Destroy, Copy}, dec() {}

// The driver tag is checked before the downcast, since DriverState may belong to another format.
// Null means no record, no state or a foreign state.
TgaState *StateOf(const ImageRecord *r) {
  if (!r || !r->DriverState) return nullptr;
  DriverStateHead *head = (DriverStateHead *)r->DriverState;
  return head->driver == FMT_TARGA ? static_cast<TgaState *>(head) : nullptr;
}

bool Bound(const TgaState *s, const ImageRecord *r) { return s->file.open() && s->file.handle == r->FileHandle; }

// Closes the file when this driver still holds it; a handle that someone else
// closed (the record says so) is only forgotten, never closed twice.
void CloseFile(TgaState *s, ImageRecord *r) {
  if (Bound(s, r)) CloseFileHandle(s->file.handle);
  // The record's handle is cleared only when it matches, so a different handle that has been put
  // there meanwhile stays.
  if (s->file.handle == r->FileHandle) r->FileHandle = INVALID_HANDLE_VALUE;
  s->file.handle = INVALID_HANDLE_VALUE;
}

int NotOpen() {
  // No Windows call has failed at this point, so the error code is set by hand before
  // SaveLastError runs.
  SetLastError(ERROR_INVALID_HANDLE);
  return SaveLastError(ZE_SYSTEM);
}

// The state of a record whose file this driver holds, or the failure.
int Ready(ImageRecord *r, TgaState **out) {
  TgaState *s = StateOf(r);
  // The two failures are kept apart: no Targa state at all, or a state whose file has been closed.
  // The out pointer is written only on success, and callers test the result as a truth value, so
  // ZE_OK has to be zero.
  if (!s) return ZE_NODRIVER;
  if (!Bound(s, r)) return NotOpen();
  *out = s;
  return ZE_OK;
}

// The version resource of the running program is read once, on the first call, and kept in a
// function-local static. If a step fails the parts stay 0. The index must be 0 to 2; it is not
// checked.
int FileVersionPart(int i) {
  static const struct Version {
    uint16_t part[3] = {0, 0, 0};
    Version() {
      char exe[MAX_PATH];
      DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
      // A return equal to the buffer size means the path was cut short, so it is treated as a
      // failure too.
      if (n == 0 || n >= sizeof exe) return;
      DWORD ignored = 0, size = GetFileVersionInfoSizeA(exe, &ignored);
      if (!size) return;
      std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size]);
      VS_FIXEDFILEINFO *info = nullptr;
      UINT len = 0;
      if (!data || !GetFileVersionInfoA(exe, 0, size, data.get()) ||
          !VerQueryValueA(data.get(), "\\", (void **)&info, &len) || !info || len < sizeof *info)
        return;
      part[0] = HIWORD(info->dwFileVersionMS);
      part[1] = LOWORD(info->dwFileVersionMS);
      part[2] = HIWORD(info->dwFileVersionLS);
    }
  } version;
  return version.part[i];
}

// ---- Reading ----

int OpenReadOp(const char *path, ImageRecord *r, int wantedBytes, unsigned mode) {
  if (!r || !path) return ZE_NODRIVER;
  TgaState *s = StateOf(r);
  if (r->DriverState && !s) FreeDriverState(r);  // another driver's state
  if (!s) {
    s = new (std::nothrow) TgaState();
    if (!s) return ZE_NOMEM;
    r->DriverState = s;
    // A state made just now has no earlier header block to keep, so the block must come from the
    // file.
    mode &= ~OPEN_KEEPBLOCK;
  } else {
    // The decoder is closed before the handle, because closing it can still write out gathered
    // rows.
    TgaClose(&s->dec);
    CloseFile(s, r);
  }
  bool readOnly = false;
  HANDLE h = OpenImageFileHandle(path, (mode & OPEN_READONLY) != 0, &readOnly);
  if (h == INVALID_HANDLE_VALUE) {
    FreeDriverState(r);
    return ZE_SYSTEM;
  }
  s->file = FileIO{h};
  r->FileHandle = h;
  int rc = TgaOpenRead(&s->dec, s->file.io(), wantedBytes, (mode & OPEN_KEEPBLOCK) ? (unsigned)kTgaKeepBlock : 0u);
  // Unsupported data without a file error means the bytes themselves are not a Targa the codec
  // accepts. The user is told here, and ZE_REPORTED replaces the code to say so. Real file errors
  // take the other branch.
  if (rc == ZE_UNSUPPORTED && !s->file.error) {
    DebugPrintf("%s: %s", path, CodecErrorText());
    ErrorBox(nullptr, nullptr, MB_OK, "%s %s", kTgaNotTgaText, path);
    rc = ZE_REPORTED;
  } else {
    rc = s->file.result(rc);
  }
  if (rc != ZE_OK) {
    // Decoder, handle, state: the order matters, since FreeDriverState deletes the state that the
    // two calls before it use.
    TgaClose(&s->dec);
    CloseFile(s, r);
    FreeDriverState(r);
    return rc;
  }
  const TgaHeader &h0 = s->dec.block.header;
  r->Width = s->dec.width;
  r->Height = s->dec.height;
  r->Offset[0] = h0.xOrigin;
  r->Offset[1] = h0.yOrigin;
  r->ImageFlags |= s->dec.imageFlags;
  // IF_READONLY is also what ReopenOp looks at to ask for the same kind of access again.
  if (readOnly) r->ImageFlags |= IF_READONLY | IF_NOINPLACE;
  // BitsPerPixel is the depth stored in the file, while PixelBytes is the size of a pixel as the
  // decoder hands it out; the two need not agree.
  r->BitsPerPixel = s->dec.fileBits;
  r->PixelBytes = s->dec.wantedBytes;
  // The Targa header has no resolution field, so the configured defaults stand in, as they do in
  // FileInfoOp.
  r->Resolution[0] = g_ResolutionDefaultX;
  r->Resolution[1] = g_ResolutionDefaultY;
  // The aspect is a fraction over a fixed 100, so a default of 100 means square pixels.
  r->AspectX = (int16_t)g_AspectDefault;
  r->AspectY = 100;
  return ZE_OK;
}

// Gives an already opened image its file back without building a new state: the decoder is kept
// and only attached to the new handle. Does nothing when the file is still held. On failure the
// state stays on the record, so the call can be repeated.
int ReopenOp(ImageRecord *r) {
  TgaState *s = StateOf(r);
  if (!s) return ZE_NODRIVER;
  if (Bound(s, r)) return ZE_OK;
  s->file.handle = INVALID_HANDLE_VALUE;  // closed by someone else, or never reopened
  bool readOnly = false;
  HANDLE h = OpenImageFileHandle(r->FilePath, (r->ImageFlags & IF_READONLY) != 0, &readOnly);
  if (h == INVALID_HANDLE_VALUE) return ZE_SYSTEM;
  s->file = FileIO{h};
  r->FileHandle = h;
  TgaAttach(&s->dec, s->file.io());
  return ZE_OK;
}

// Releases the file but leaves the state on the record, which is what lets ReopenOp work later. A
// record without a Targa state counts as closed already.
int CloseOp(ImageRecord *r) {
  TgaState *s = StateOf(r);
  if (!s) return ZE_OK;
  // Rows gathered for writing in place go out first; their failure is the result.
  int rc = Bound(s, r) ? s->file.result(TgaClose(&s->dec)) : (TgaClose(&s->dec), ZE_OK);
  // An encoder still present belongs to a save that was not finished; it is dropped without
  // TgaFinishWrite.
  s->enc.reset();
  CloseFile(s, r);
  return rc;
}

int BeginReadOp(ImageRecord *r) {
  TgaState *s = nullptr;
  if (int rc = Ready(r, &s)) return rc;
  return s->file.result(TgaBeginRead(&s->dec));
}

int ReadNextRowOp(ImageRecord *r, uint8_t **row) {
  TgaState *s = nullptr;
  if (int rc = Ready(r, &s)) return rc;
  return s->file.result(TgaReadNextRow(&s->dec, row));
}

int ReadRowsOp(ImageRecord *r, uint8_t *dest, int first, int last, int row) {
  TgaState *s = nullptr;
  if (int rc = Ready(r, &s)) return rc;
  return s->file.result(TgaReadRows(&s->dec, dest, first, last, row));
}

int WriteRowsOp(ImageRecord *r, const uint8_t *src, int first, int last, int row) {
  TgaState *s = nullptr;
  if (int rc = Ready(r, &s)) return rc;
  int rc = s->file.result(TgaWriteRows(&s->dec, src, first, last, row));
  // A null src carries no pixels. It is passed to the codec first, and only after that succeeds is
  // the extension area stamped with the current time and aspect, provided the file's block has
  // extFlag set.
  if (!src && rc == ZE_OK && s->dec.block.extFlag) {
    // The extension area is rewritten where it stands; its own failure leaves the rows written.
    TgaStamp stamp;
    FillTgaStamp(&stamp, r->AspectX, r->AspectY);
    TgaWriteFooter(s->file.io(), &s->dec.block, stamp, s->dec.fileBytes, 1);
  }
  return rc;
}

// Returns 0 or -1, not a ZE code, and fills info only when the footer and header checks both pass.
// No image record is involved, so the handle is opened and closed within the call.
int FileInfoOp(const char *path, ImageFileInfo *info) {
  if (!path || !info) return -1;
  HANDLE h = OpenFileHandle(path, 0, ZS_DENYNONE_READ);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FileIO f{h};
  CodecReader in;
  std::unique_ptr<TgaHeaderBlock> b(new (std::nothrow) TgaHeaderBlock());
  int rc = -1;
  // Running out of memory while the reader is set up leaves rc at -1, and the handle is still
  // closed below.
  try {
    in.init(f.io(), 4096);
    if (b && TgaReadFooter(in, b.get()) == ZE_OK && TgaCheckHeader(b->header) == 0) rc = 0;
  } catch (const std::bad_alloc &) {
  }
  if (rc == 0) {
    const TgaHeader &hd = b->header;
    info->Width = hd.width;
    info->Height = hd.height;
    info->Origin[0] = hd.xOrigin;
    info->Origin[1] = hd.yOrigin;
    info->Resolution[0] = g_ResolutionDefaultX;
    info->Resolution[1] = g_ResolutionDefaultY;
    info->BitsPerPixel = hd.pixelDepth;
    info->Flags = TgaImageFlags(hd, b->extOffset != 0);
    // Uses the open handle, so it has to come before CloseFileHandle.
    OwnInfoTail(path, h, info);
  }
  CloseFileHandle(h);
  return rc;
}

// ---- Writing ----

int CreateWriteOp(const char *path, ImageRecord *r, int callerBytes, FileFormatRecord *options) {
  if (!r || !path) return ZE_NODRIVER;
  TgaState *s = StateOf(r);
  if (r->DriverState && !s) FreeDriverState(r);
  TgaHeaderBlock block;
  // The block is chosen by precedence: the source file's own block, else the user's template, and
  // a block edited in the save options replaces either.
  if (s)
    block = s->dec.block;  // the file the image came from: its author and comments stay
  else
    GetTgaTemplate(&block);
  if (!s) {
    s = new (std::nothrow) TgaState();
    if (!s) return ZE_NOMEM;
    r->DriverState = s;
  }
  if (options && options->Extra) {
    // Ownership passes to this function. The edited block is copied, deleted and its pointer
    // cleared, so the options record cannot lead to a second use or delete; it must have been
    // allocated with new.
    TgaHeaderBlock *edited = (TgaHeaderBlock *)options->Extra;
    block = *edited;
    delete edited;
    options->Extra = nullptr;
  }
  // Origins the save task did not set are written bottom-up, left to right.
  if (g_FileSaveOrgVert == 0) r->ImageFlags &= ~IF_TOPFIRST;
  if (g_FileSaveOrgHorz == 0) r->ImageFlags &= ~IF_RIGHTORIGIN;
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
  s->width = r->Width;
  s->callerBytes = callerBytes;
  s->dithering = false;
  // Dithering needs full colour from the caller, hence at least three bytes per pixel. A 16-bit
  // Targa pixel holds 5 bits per colour, which gives the 32 levels asked for.
  if (p.bitsPerPixel == 16 && (r->ImageFlags & IF_EXTRASAVEOPT) && callerBytes >= 3 && r->Width > 0) {
    int rc = BuildDitherLevels(&s->dither, r->Width, 32);
    if (rc != ZE_OK) {
      FreeDriverState(r);
      return rc;
    }
    s->dithering = true;
  }

  HANDLE h = OpenFileHandle(path, ZF_RDWR | ZF_CREAT, 0);
  if (h == INVALID_HANDLE_VALUE) {
    SaveLastError(ZE_SYSTEM);
    FreeDriverState(r);
    return ZE_SYSTEM;
  }
  s->file = FileIO{h};
  r->FileHandle = h;
  // For failures once the file is open. CloseFile comes first because FreeDriverState deletes the
  // state it works on.
  auto fail = [&](int rc) {
    CloseFile(s, r);
    FreeDriverState(r);
    return rc;
  };
  // Room for an uncompressed file is made sure of before its first row.
  if (!p.rle && p.width > 0 && p.height > 0 && p.bitsPerPixel >= 8) {
    // The cast makes the product 64-bit before it can overflow an int. A 640 by 480 image at 24
    // bits needs 640 * 480 * 3 = 921600 bytes plus the header.
    int64_t bytes = kTgaHeaderSize + (int64_t)p.width * p.height * (p.bitsPerPixel / 8);
    if (PreallocateFile(path, h, bytes) != ZE_OK) return fail(ZE_DISKFULL);
  }
  s->enc.reset(new (std::nothrow) TgaEncoder());
  if (!s->enc) return fail(ZE_NOMEM);
  int rc = s->file.result(TgaCreateWrite(s->enc.get(), s->file.io(), p, &block));
  if (rc != ZE_OK) {
    DebugPrintf("%s: %s", path, CodecErrorText());
    return fail(rc);
  }
  return ZE_OK;
}

int BeginWriteOp(ImageRecord *r, uint8_t **row) {
  TgaState *s = nullptr;
  if (int rc = Ready(r, &s)) return rc;
  if (!s->enc) return ZE_NODRIVER;
  return TgaBeginWrite(s->enc.get(), row);
}

int WriteNextRowOp(ImageRecord *r, uint8_t **row) {
  TgaState *s = nullptr;
  if (int rc = Ready(r, &s)) return rc;
  if (!s->enc) return ZE_NODRIVER;
  // Dithering alters the caller's row in place, so it has to run before the encoder takes the row.
  if (s->dithering && row && *row) DitherRowDiffuse(&s->dither, *row, s->width, s->callerBytes);
  return s->file.result(TgaWriteNextRow(s->enc.get(), row));
}

// Ends the save and removes the state whatever the result, even when the handle was lost and
// nothing more can be written. Only a record without an encoder is returned untouched.
int FinishWriteOp(ImageRecord *r) {
  TgaState *s = StateOf(r);
  if (!s || !s->enc) return ZE_NODRIVER;
  int rc = Bound(s, r) ? ZE_OK : NotOpen();
  if (rc == ZE_OK) {
    TgaStamp stamp;
    FillTgaStamp(&stamp, r->AspectX, r->AspectY);
    rc = s->file.result(TgaFinishWrite(s->enc.get(), &stamp));
  }
  CloseFile(s, r);
  FreeDriverState(r);
  return rc;
}

}  // namespace

// The entries are positional and must follow the field order of FormatDriver. BeginReadOp and
// ReadNextRowOp each fill two slots.
const FormatDriver g_tgaDriver = {
    OpenReadOp, ReopenOp,   CloseOp,    BeginReadOp, ReadNextRowOp, CreateWriteOp, BeginWriteOp,
    WriteNextRowOp, FinishWriteOp, ReadRowsOp, WriteRowsOp, BeginReadOp, ReadNextRowOp, FileInfoOp,
};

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

// The reverse of GetTgaTemplate: only the author, comments, job name and flag go back to the
// settings, and the rest of the block is ignored. A text field added to one routine must be added
// to the other.
void SetTgaTemplate(const TgaHeaderBlock &b) {
  CopyText(g_TGAextInfoAuthor, sizeof g_TGAextInfoAuthor, b.author);
  CopyText(g_TGAextInfoComment1, sizeof g_TGAextInfoComment1, b.comments[0]);
  CopyText(g_TGAextInfoComment2, sizeof g_TGAextInfoComment2, b.comments[1]);
  CopyText(g_TGAextInfoComment3, sizeof g_TGAextInfoComment3, b.comments[2]);
  CopyText(g_TGAextInfoComment4, sizeof g_TGAextInfoComment4, b.comments[3]);
  CopyText(g_TGAextInfoJobID, sizeof g_TGAextInfoJobID, b.jobName);
  g_TGAextInfoFlag = b.extFlag ? 1 : 0;
}

void FillTgaStamp(TgaStamp *stamp, int aspectNum, int aspectDen) {
  *stamp = TgaStamp{};
  SYSTEMTIME t;
  GetLocalTime(&t);
  // Month, day, year, hour, minute, second is the order of the Targa extension area, not that of
  // SYSTEMTIME. The time is local.
  const uint16_t now[6] = {t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond};
  memcpy(stamp->dateTime, now, sizeof now);
  stamp->frameTitle = g_frameTitle;
  for (int i = 0; i < 3; i++) stamp->version[i] = (uint16_t)FileVersionPart(i);
  // The key colour is the canvas colour: what transparent areas show.
  if (const OptionBlock *o = Options()) {
    stamp->keyColor[0] = o->canvas.blue;
    stamp->keyColor[1] = o->canvas.green;
    stamp->keyColor[2] = o->canvas.red;
    stamp->keyColor[3] = o->canvas.alpha;
  }
  stamp->aspectNum = (uint16_t)aspectNum;
  stamp->aspectDen = (uint16_t)aspectDen;
  // Gamma is held in hundredths: 100 stands for 1.0, used when calibration is off.
  stamp->gammaPercent = (uint16_t)(IsCalibrationOn() ? MonitorGammaPercent : 100);
}

size_t GetTgaInfoText(const char *path, char *text, size_t room) {
  HANDLE h = path ? OpenFileHandle(path, 0, ZS_DENYNONE_READ) : INVALID_HANDLE_VALUE;
  // The cast selects the overload that takes a CodecIO; a bare nullptr would fit both. A missing
  // path or failed open thus gets that overload's answer for no file.
  if (h == INVALID_HANDLE_VALUE) return GetTgaInfoText((const CodecIO *)nullptr, text, room);
  FileIO f{h};
  CodecIO io = f.io();
  size_t n = GetTgaInfoText(&io, text, room);
  CloseFileHandle(h);
  return n;
}

// On success the handle comes back open and belongs to the caller, who must close it. On failure
// INVALID_HANDLE_VALUE is returned and nothing stays open.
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
