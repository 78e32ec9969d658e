// The driver-table glue shared by the Targa, TIFF, BMP, IFF ILBM, DRAS and
// Scitex CT drivers: one template turns a format's codec calls (its "traits") into the
// fourteen driver operations, keeping the file handle, the record's fields,
// the read-only fallback, the messages and the state's life as every driver must.
#pragma once
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "formats/files/drivers.h"
#include "formats/files/fileio.h"
#include <memory>
#include <new>

// What every own driver's state holds besides its codec's.
struct OwnStateBase : DriverStateHead {
  FileIO file;
};

// The file is this driver's while the record's handle is still the state's;
// when someone else closed the record's handle the file counts as closed.
bool OwnBound(const OwnStateBase *s, const ImageRecord *r);
// Closes the file when the driver still holds it; never closes one twice.
void OwnCloseFile(OwnStateBase *s, ImageRecord *r);
// ZE_SYSTEM with "invalid handle" kept: an operation on a closed file.
int OwnNotOpen();
// Opens the file for reading as the drivers do and binds it to state and
// record; the read-only fallback marks the record. ZE_SYSTEM on failure.
int OwnOpenFile(OwnStateBase *s, ImageRecord *r, const char *path, unsigned mode);
// Reopens the record's file (read-only shared when it was opened so).
int OwnReopenFile(OwnStateBase *s, ImageRecord *r);
// Creates the file for writing (replacing an old one) and binds it.
int OwnCreateFile(OwnStateBase *s, ImageRecord *r, const char *path);
// A codec's open result as the program reports it: a file that is not of the
// format (no reason, or a reason that starts with `notText`) gets "%s %s" with
// `notText` and the path; any other refusal with a reason gets the path and
// the reason (OwnReport); both become ZE_REPORTED.
int OwnOpenResult(const OwnStateBase *s, int codecResult, const char *path, const char *notText);
// A codec's refusal (ZE_UNSUPPORTED) with its reason in CodecErrorText is
// shown as "name\nreason" and becomes ZE_REPORTED, so that the user learns
// why instead of "Image Type Is Not Supported or Is Unknown"; name is the
// record's file name, else path. Other results pass unchanged.
int OwnReport(const ImageRecord *r, const char *path, int codecResult);
// Reserves an uncompressed file's final size: ZE_DISKFULL when it cannot.
int OwnReserve(const char *path, HANDLE h, uint64_t bytes);
// The settings' resolution where the file has none.
int32_t OwnResolution(int32_t fromFile, int axis);
// What OpenRead fills in the record from the file's header (origin 0).
void OwnSetImage(ImageRecord *r, int32_t width, int32_t height, uint32_t flags, int bits, int pixelBytes);
// What FileInfo fills from the header; resolutions of 0 take the settings'.
void OwnSetInfo(ImageFileInfo *info, int32_t width, int32_t height, const int32_t *resolution, int bits,
                uint32_t flags);
// FileInfo's common part: file size, time and the read-only marks.
void OwnInfoTail(const char *path, HANDLE h, ImageFileInfo *info);
// Reads a file's header for FileInfo through a buffered reader of `bytes`
// over io: read(reader)'s result, or ZE_NOMEM when memory runs out.
template <class Read>
int OwnReadHeader(const CodecIO &io, size_t bytes, Read read) {
  try {
    CodecReader in;
    in.init(io, bytes);
    return read(in);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
}
// A byte sink that keeps nothing: writes are counted, seeks move the
// position, reads give nothing. What a create is rehearsed into.
struct OwnNullSink {
  int64_t pos = 0, end = 0;
  CodecIO io();
};
// Origin flags of a save into a format without origin fields: rows go top
// first when `topFirst`, else as the save task set them; a horizontal origin
// the save task did not set is dropped.
void OwnSaveOrigin(ImageRecord *r);

// A format's codec calls. Traits provide:
//   kId, kNotText, Reader, Writer;
//   int  Open(Reader*, const CodecIO&, int wanted, const char *path, unsigned mode);
//        (mode: OpenRead's OPEN_* bits; OPEN_KEEPBLOCK only when the state already held a file)
//   void Describe(const Reader&, ImageRecord*);
//   int  Attach(Reader*, const CodecIO&);
//   int  Close(Reader*)   (what it still had to write: the result of Close while the file is bound);
//   int  BeginRead(Reader*);  int ReadNext(Reader*, uint8_t**);
//   int  ReadRows(Reader*, uint8_t*, int, int, int);  int WriteRows(Reader*, const uint8_t*, int, int, int);
//   int  Create(Writer*, const CodecIO&, const char *path, ImageRecord*, int callerBytes, uint64_t *plainBytes);
//        (*plainBytes: the whole file's size to reserve, 0 for none)
//   uint8_t *Buffer(Writer*);  int WriteNext(Writer*);  int Finish(Writer*);
//   int  Info(const CodecIO&, ImageFileInfo*)   (width, height, origin, resolution, bits, flags).
// and, when the format keeps something of a read file, any of:
//   void Carry(const Reader &from, Reader *to)   what a copied state keeps (else it starts fresh);
//   void Take(Writer*, const Reader *held, FileFormatRecord *options)   before Create: what the new
//        file takes from the state's file (null when the state is new) and from the save options;
//   void InPlaceDone(Reader*, const CodecIO&, const ImageRecord*)   after rows written in place
//        are all out (WriteRows with a null source succeeded).
template <class T>
struct OwnDriver {
  struct State : OwnStateBase {
    typename T::Reader rd{};
    std::unique_ptr<typename T::Writer> wr;
    State() : OwnStateBase{{T::kId, Destroy, Copy}, FileIO{}} {}
  };
  static void Destroy(DriverStateHead *h) { delete static_cast<State *>(h); }
  // A save into the same format starts from a fresh state: nothing of the
  // read file carries over unless the format says what does.
  static DriverStateHead *Copy(const DriverStateHead *h) {
    State *to = new (std::nothrow) State();
    if constexpr (requires(const typename T::Reader &a, typename T::Reader *b) { T::Carry(a, b); })
      if (to) T::Carry(static_cast<const State *>(h)->rd, &to->rd);
    return to;
  }

  static State *StateOf(const ImageRecord *r) {
    if (!r || !r->DriverState) return nullptr;
    DriverStateHead *h = (DriverStateHead *)r->DriverState;
    return h->driver == T::kId ? static_cast<State *>(h) : nullptr;
  }
  static int Ready(ImageRecord *r, State **out) {
    State *s = StateOf(r);
    if (!s) return ZE_NODRIVER;
    if (!OwnBound(s, r)) return OwnNotOpen();
    *out = s;
    return ZE_OK;
  }
  // Another driver's state in the record is replaced by a fresh one of ours;
  // *fresh tells which.
  static State *Claim(ImageRecord *r, bool *fresh) {
    State *s = StateOf(r);
    if (r->DriverState && !s) FreeDriverState(r);
    *fresh = !s;
    if (!s) {
      s = new (std::nothrow) State();
      r->DriverState = s;
    }
    return s;
  }
  static int Fail(State *s, ImageRecord *r, int rc) {
    T::Close(&s->rd);
    OwnCloseFile(s, r);
    FreeDriverState(r);
    return rc;
  }

  static int OpenRead(const char *path, ImageRecord *r, int wanted, unsigned mode) {
    if (!r || !path) return ZE_NODRIVER;
    bool fresh = false;
    State *s = Claim(r, &fresh);
    if (!s) return ZE_NOMEM;
    if (fresh) mode &= ~OPEN_KEEPBLOCK;  // a new state has nothing to keep
    T::Close(&s->rd);
    OwnCloseFile(s, r);
    if (int rc = OwnOpenFile(s, r, path, mode)) {
      FreeDriverState(r);
      return rc;
    }
    CodecClearError();
    int rc = OwnOpenResult(s, T::Open(&s->rd, s->file.io(), wanted, path, mode), path, T::kNotText);
    if (rc != ZE_OK) return Fail(s, r, rc);
    T::Describe(s->rd, r);
    return ZE_OK;
  }
  static int Reopen(ImageRecord *r) {
    State *s = StateOf(r);
    if (!s) return ZE_NODRIVER;
    if (OwnBound(s, r)) return ZE_OK;
    if (int rc = OwnReopenFile(s, r)) return rc;
    return s->file.result(T::Attach(&s->rd, s->file.io()));
  }
  static int Close(ImageRecord *r) {
    State *s = StateOf(r);
    if (!s) return ZE_OK;
    const bool bound = OwnBound(s, r);
    int rc = T::Close(&s->rd);
    s->wr.reset();
    OwnCloseFile(s, r);
    return bound ? s->file.result(rc) : ZE_OK;
  }
  static int BeginRead(ImageRecord *r) {
    State *s = nullptr;
    if (int rc = Ready(r, &s)) return rc;
    CodecClearError();
    return OwnReport(r, r->FilePath, s->file.result(T::BeginRead(&s->rd)));
  }
  static int ReadNext(ImageRecord *r, uint8_t **row) {
    State *s = nullptr;
    if (int rc = Ready(r, &s)) return rc;
    CodecClearError();
    return OwnReport(r, r->FilePath, s->file.result(T::ReadNext(&s->rd, row)));
  }
  static int ReadRows(ImageRecord *r, uint8_t *dest, int first, int last, int row) {
    State *s = nullptr;
    if (int rc = Ready(r, &s)) return rc;
    return s->file.result(T::ReadRows(&s->rd, dest, first, last, row));
  }
  static int WriteRows(ImageRecord *r, const uint8_t *src, int first, int last, int row) {
    State *s = nullptr;
    if (int rc = Ready(r, &s)) return rc;
    int rc = s->file.result(T::WriteRows(&s->rd, src, first, last, row));
    if constexpr (requires(typename T::Reader * a, const CodecIO &io, const ImageRecord *at) {
                    T::InPlaceDone(a, io, at);
                  })
      if (!src && rc == ZE_OK) T::InPlaceDone(&s->rd, s->file.io(), r);
    return rc;
  }

  static int CreateWrite(const char *path, ImageRecord *r, int callerBytes, FileFormatRecord *options) {
    if (!r || !path) return ZE_NODRIVER;
    bool fresh = false;
    State *s = Claim(r, &fresh);
    if (!s) return ZE_NOMEM;
    T::Close(&s->rd);
    OwnCloseFile(s, r);
    const typename T::Reader *held = fresh ? nullptr : &s->rd;
    // Every check the codec makes (sizes, depths, forms) runs before the
    // target is touched: a rehearsal of the create into a sink that keeps nothing.
    {
      CodecClearError();
      int rc = Rehearse(path, r, callerBytes, held);
      if (rc != ZE_OK) {
        // What the save options handed over is still the writer's to free.
        if constexpr (requires(typename T::Writer * w, const typename T::Reader *h, FileFormatRecord *o) {
                        T::Take(w, h, o);
                      }) {
          std::unique_ptr<typename T::Writer> unused(new (std::nothrow) typename T::Writer());
          if (unused) T::Take(unused.get(), held, options);
        }
        FreeDriverState(r);
        return OwnReport(r, path, rc);
      }
    }
    s->wr.reset(new (std::nothrow) typename T::Writer());
    if (!s->wr) {
      FreeDriverState(r);
      return ZE_NOMEM;
    }
    if constexpr (requires(typename T::Writer * w, const typename T::Reader *h, FileFormatRecord *o) {
                    T::Take(w, h, o);
                  })
      T::Take(s->wr.get(), held, options);
    if (int rc = OwnCreateFile(s, r, path)) {
      FreeDriverState(r);
      return rc;
    }
    uint64_t plain = 0;
    CodecClearError();
    int rc = s->file.result(T::Create(s->wr.get(), s->file.io(), path, r, callerBytes, &plain));
    if (rc == ZE_OK && plain) rc = OwnReserve(path, s->file.handle, plain);
    if (rc != ZE_OK) {
      if (CodecErrorText()[0]) DebugPrintf("%s: %s", path, CodecErrorText());
      Fail(s, r, rc);
      DeleteFileA(path);  // a file the driver could not start is no use to anyone
      return OwnReport(r, path, rc);
    }
    return ZE_OK;
  }
  // The create of CreateWrite on copies of the record and a fresh writer,
  // writing into nothing: the codec's verdict without a file.
  static int Rehearse(const char *path, const ImageRecord *r, int callerBytes, const typename T::Reader *held) {
    std::unique_ptr<typename T::Writer> w(new (std::nothrow) typename T::Writer());
    std::unique_ptr<ImageRecord> copy(new (std::nothrow) ImageRecord(*r));
    if (!w || !copy) return ZE_NOMEM;
    if constexpr (requires(typename T::Writer * a, const typename T::Reader *h, FileFormatRecord *o) {
                    T::Take(a, h, o);
                  })
      T::Take(w.get(), held, nullptr);
    OwnNullSink sink;
    uint64_t plain = 0;
    return T::Create(w.get(), sink.io(), path, copy.get(), callerBytes, &plain);
  }
  static int BeginWrite(ImageRecord *r, uint8_t **row) {
    State *s = nullptr;
    if (int rc = Ready(r, &s)) return rc;
    if (!s->wr || !row) return ZE_NODRIVER;
    *row = T::Buffer(s->wr.get());
    return ZE_OK;
  }
  static int WriteNext(ImageRecord *r, uint8_t **row) {
    State *s = nullptr;
    if (int rc = Ready(r, &s)) return rc;
    if (!s->wr) return ZE_NODRIVER;
    CodecClearError();
    int rc = OwnReport(r, r->FilePath, s->file.result(T::WriteNext(s->wr.get())));
    if (row) *row = T::Buffer(s->wr.get());
    return rc;
  }
  static int FinishWrite(ImageRecord *r) {
    State *s = StateOf(r);
    if (!s || !s->wr) return ZE_NODRIVER;
    CodecClearError();
    int rc = OwnBound(s, r) ? OwnReport(r, r->FilePath, s->file.result(T::Finish(s->wr.get()))) : OwnNotOpen();
    OwnCloseFile(s, r);
    FreeDriverState(r);
    return rc;
  }

  static int FileInfo(const char *path, ImageFileInfo *info) {
    if (!path || !info) return ZE_NODRIVER;
    UniqueHandle h(OpenFileHandle(path, 0, ZS_DENYNONE_READ));
    if (!h) return SaveLastError(ZE_SYSTEM);
    FileIO f{h.get()};
    int rc = f.result(T::Info(f.io(), info));
    if (rc == ZE_OK) OwnInfoTail(path, h.get(), info);
    return rc;
  }

  static constexpr FormatDriver kTable = {
      OpenRead,  Reopen,      Close,    BeginRead, ReadNext,  CreateWrite, BeginWrite,
      WriteNext, FinishWrite, ReadRows, WriteRows, BeginRead, ReadNext,    FileInfo,
  };
};

// The own drivers' columns of the driver table.
extern const FormatDriver g_tifDriver, g_bmpDriver, g_iffDriver, g_drasDriver, g_sctDriver;
