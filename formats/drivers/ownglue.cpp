// The shared part of the own drivers' glue: binding files to states and
// records, the read-only fallback, reporting files of the wrong format,
// reserving room and the file-information tail.
#include "formats/drivers/ownglue.h"
#include <cstring>

// Equal handles alone aren't enough: a closed state and a closed record could both hold the
// invalid value and compare equal.
bool OwnBound(const OwnStateBase *s, const ImageRecord *r) { return s->file.open() && s->file.handle == r->FileHandle; }

// With matching handles the file is closed and the record's handle made invalid. With differing
// ones the record's handle belongs to someone else and is left alone, and the state just forgets
// its own. Either way the state ends up unbound, so a second call closes nothing.
void OwnCloseFile(OwnStateBase *s, ImageRecord *r) {
  if (OwnBound(s, r)) CloseFileHandle(s->file.handle);
  if (s->file.handle == r->FileHandle) r->FileHandle = INVALID_HANDLE_VALUE;
  s->file = FileIO{};
}

int OwnNotOpen() {
  // Set first, because no system call has failed here to leave an error for SaveLastError to keep.
  SetLastError(ERROR_INVALID_HANDLE);
  return SaveLastError(ZE_SYSTEM);
}

// State and record are given the handle together, which is what OwnBound later checks. If opening
// fails, neither is changed.
int OwnOpenFile(OwnStateBase *s, ImageRecord *r, const char *path, unsigned mode) {
  bool readOnly = false;
  HANDLE h = OpenImageFileHandle(path, (mode & OPEN_READONLY) != 0, &readOnly);
  if (h == INVALID_HANDLE_VALUE) return ZE_SYSTEM;
  s->file = FileIO{h};
  r->FileHandle = h;
  if (readOnly) r->ImageFlags |= IF_READONLY | IF_NOINPLACE;
  return ZE_OK;
}

int OwnReopenFile(OwnStateBase *s, ImageRecord *r) {
  s->file = FileIO{};  // closed by someone else, or never reopened
  bool readOnly = false;
  // The flag left by OwnOpenFile decides the mode, so a file that fell back to read-only is asked
  // for that way again.
  HANDLE h = OpenImageFileHandle(r->FilePath, (r->ImageFlags & IF_READONLY) != 0, &readOnly);
  if (h == INVALID_HANDLE_VALUE) return ZE_SYSTEM;
  s->file = FileIO{h};
  r->FileHandle = h;
  return ZE_OK;
}

// Truncation destroys an old file's contents at once, which is why CreateWrite rehearses the save
// before coming here.
int OwnCreateFile(OwnStateBase *s, ImageRecord *r, const char *path) {
  HANDLE h = OpenFileHandle(path, ZF_RDWR | ZF_CREAT | ZF_TRUNC, 0);
  if (h == INVALID_HANDLE_VALUE) return SaveLastError(ZE_SYSTEM);
  s->file = FileIO{h};
  r->FileHandle = h;
  return ZE_OK;
}

int OwnOpenResult(const OwnStateBase *s, int rc, const char *path, const char *notText) {
  // An error noted by the file itself takes precedence: the codec's refusal may only be a result
  // of it, so such cases go to result() below.
  if (rc == ZE_UNSUPPORTED && !s->file.error) {
    const char *why = CodecErrorText();
    // Compares only the first strlen(notText) characters, so a reason with details after that text
    // still matches. A format with null notText always takes the OwnReport path.
    if (notText && (!why[0] || strncmp(why, notText, strlen(notText)) == 0)) {
      DebugPrintf("%s: %s", path, why);
      ErrorBox(nullptr, nullptr, MB_OK, "%s %s", notText, path);
      return ZE_REPORTED;
    }
    return OwnReport(nullptr, path, rc);
  }
  return s->file.result(rc);
}

int OwnReport(const ImageRecord *r, const char *path, int rc) {
  // Without a reason the code passes through, leaving the caller to give its general message.
  if (rc != ZE_UNSUPPORTED || !CodecErrorText()[0]) return rc;
  const char *name = r && r->FileName[0] ? r->FileName : path ? path : "";
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s\n%s", name, CodecErrorText());
  return ZE_REPORTED;
}

int OwnReserve(const char *path, HANDLE h, uint64_t bytes) {
  // A larger value would turn negative in the cast below.
  if (bytes > (uint64_t)INT64_MAX) return ZE_DISKFULL;
  return PreallocateFile(path, h, (int64_t)bytes) == ZE_OK ? ZE_OK : ZE_DISKFULL;
}

int32_t OwnResolution(int32_t fromFile, int axis) {
  // Zero and negative values both count as missing.
  if (fromFile > 0) return fromFile;
  return axis == 0 ? g_ResolutionDefaultX : g_ResolutionDefaultY;
}

void OwnSetImage(ImageRecord *r, int32_t width, int32_t height, uint32_t flags, int bits, int pixelBytes) {
  r->Width = width;
  r->Height = height;
  r->Offset[0] = r->Offset[1] = 0;
  // Flags are added, not assigned, so the read-only marks set by OwnOpenFile survive.
  r->ImageFlags |= flags;
  r->BitsPerPixel = bits;
  r->PixelBytes = pixelBytes;
}

void OwnSetInfo(ImageFileInfo *info, int32_t width, int32_t height, const int32_t *resolution, int bits,
                uint32_t flags) {
  info->Width = width;
  info->Height = height;
  info->Resolution[0] = OwnResolution(resolution ? resolution[0] : 0, 0);
  info->Resolution[1] = OwnResolution(resolution ? resolution[1] : 0, 1);
  info->BitsPerPixel = bits;
  // Assigned outright, so OwnInfoTail must run afterwards to add its marks.
  info->Flags = flags;
}

void OwnInfoTail(const char *path, HANDLE h, ImageFileInfo *info) {
  DWORD attributes = GetFileAttributesA(path);
  // The failure value has all bits set and would otherwise pass as read-only.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    info->Flags |= IF_READONLY | IF_NOINPLACE;
  LARGE_INTEGER size;
  info->FileSize = GetFileSizeEx(h, &size) ? size.QuadPart : 0;
  FormatFileTime(h, info->FileTime, sizeof info->FileTime);
}

void OwnSaveOrigin(ImageRecord *r) {
  if (g_FileSaveOrgVert == 0) r->ImageFlags &= ~IF_TOPFIRST;
  if (g_FileSaveOrgHorz == 0) r->ImageFlags &= ~IF_RIGHTORIGIN;
}

// The callbacks reach the sink through ctx, so it must outlive the CodecIO returned.
CodecIO OwnNullSink::io() {
  CodecIO io{};
  io.ctx = this;
  io.read = [](void *, void *, size_t) -> size_t { return 0; };
  io.write = [](void *c, const void *, size_t n) -> size_t {
    OwnNullSink *k = (OwnNullSink *)c;
    k->pos += (int64_t)n;
    // The end only grows: 100 bytes written, a seek to 0 and 18 more leave pos at 18 and end at
    // 100.
    if (k->pos > k->end) k->end = k->pos;
    return n;
  };
  io.seek = [](void *c, int64_t at) -> int {
    // Nonzero means failure. Seeking past the end is allowed and doesn't move end until something
    // is written.
    if (at < 0) return 1;
    ((OwnNullSink *)c)->pos = at;
    return 0;
  };
  io.tell = [](void *c) -> int64_t { return ((OwnNullSink *)c)->pos; };
  io.size = [](void *c) -> int64_t { return ((OwnNullSink *)c)->end; };
  return io;
}
