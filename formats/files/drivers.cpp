// The format driver table: each FileFormatId's column of driver procedures,
// the default cells of formats without a driver, the driver state's head and
// the file-time text of the information record.
#include "formats/files/drivers.h"
#include "formats/drivers/tgadriver.h"
#include "formats/drivers/ownglue.h"
#include "core/memory/imagemem.h"
#include "formats/files/imagefile.h"

static_assert(sizeof(FormatDriver) == (size_t)FormatDriverOp::Count * sizeof(void *), "one procedure per operation");

namespace {

int NoOpenRead(const char *, ImageRecord *, int, unsigned) { return ZE_UNSUPPORTED; }
int NoCreateWrite(const char *, ImageRecord *, int, FileFormatRecord *) { return ZE_UNSUPPORTED; }
int NoFileInfo(const char *, ImageFileInfo *) { return ZE_NODRIVER; }
int Nothing(ImageRecord *) { return ZE_OK; }
// Operations that hand out or take pixels cannot pretend: a row nobody read
// must not pass as read.
int NoRow(ImageRecord *, uint8_t **) { return ZE_UNSUPPORTED; }
int NoReadRows(ImageRecord *, uint8_t *, int, int, int) { return ZE_UNSUPPORTED; }
int NoWriteRows(ImageRecord *, const uint8_t *, int, int, int) { return ZE_UNSUPPORTED; }

const FormatDriver kDefaults = {
    NoOpenRead, Nothing, Nothing,    Nothing,     NoRow,   NoCreateWrite, NoRow,
    NoRow,      Nothing, NoReadRows, NoWriteRows, Nothing, NoRow,         NoFileInfo,
};

// Column by FileFormatId.
struct Column {
  int32_t id;
  const FormatDriver *driver;
};
const Column kColumns[] = {
    {FMT_TARGA, &g_tgaDriver}, {FMT_MASK, &g_tgaDriver},  {FMT_TIFF, &g_tifDriver},   {FMT_BMP, &g_bmpDriver},
    {FMT_IFF, &g_iffDriver},   {FMT_DRAS, &g_drasDriver}, {FMT_SCITEX, &g_sctDriver},
};

}  // namespace

const FormatDriver &DefaultFormatDriver() { return kDefaults; }

const FormatDriver &GetFormatDriver(int formatId) {
  if (formatId >= 0 && formatId < FORMAT_DRIVER_COLUMNS)
    for (const Column &c : kColumns)
      if (c.id == formatId) return *c.driver;
  return kDefaults;
}

void FreeDriverState(ImageRecord *record) {
  if (!record || !record->DriverState) return;
  DriverStateHead *head = (DriverStateHead *)record->DriverState;
  record->DriverState = nullptr;
  head->destroy(head);
}

// ---- The image memory's hooks ----

namespace {

// A closing image lets its file go through its driver, then the driver's state.
void CloseImageFile(ImageRecord *r, HWND) {
  if (r->FileHandle && r->FileHandle != INVALID_HANDLE_VALUE) DriverClose(r);
  if (r->FileHandle && r->FileHandle != INVALID_HANDLE_VALUE) CloseHandle(r->FileHandle);
  r->FileHandle = INVALID_HANDLE_VALUE;
  FreeDriverState(r);
}

// Rows read through a handle of the caller's own: formats whose rows lie at
// fixed places in the file.
int DriverReadRowsFrom(ImageRecord *r, HANDLE file, uint8_t *dest, int x0, int x1, int row) {
  if (r->FormatId == FMT_TARGA || r->FormatId == FMT_MASK) return TgaReadImageRowsFrom(r, file, dest, x0, x1, row);
  return ZE_UNSUPPORTED;
}

const ImageHooks kImageHooks = {nullptr, nullptr, CloseImageFile};
const ImageFileAccess kImageFileAccess = {DriverReopen, DriverClose, DriverReadRows, DriverReadRowsFrom};
// Static registration: every program that links the driver table (the only
// way an image gets a file) has the hooks before its first image.
[[maybe_unused]] const bool s_hooksRegistered =
    (RegisterImageHooks(&kImageHooks), RegisterImageFileAccess(&kImageFileAccess), true);

}  // namespace

void *CopyDriverState(const ImageRecord *record) {
  if (!record || !record->DriverState) return nullptr;
  const DriverStateHead *head = (const DriverStateHead *)record->DriverState;
  return head->copy ? head->copy(head) : nullptr;
}

void FormatFileTime(HANDLE file, char *out, size_t size) {
  if (!out || !size) return;
  out[0] = 0;
  FILETIME written, local;
  SYSTEMTIME t;
  if (!GetFileTime(file, nullptr, nullptr, &written) || !FileTimeToLocalFileTime(&written, &local) ||
      !FileTimeToSystemTime(&local, &t))
    return;
  FormatText(out, size, "%d/%d/%d (%d:%d:%d)", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
}
