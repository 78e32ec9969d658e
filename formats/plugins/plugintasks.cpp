// Plug-in tasks and data blocks: the request block and data buffers of a run,
// and the task procedures that drive acquire, export, filter and file-format
// read plug-ins through their selectors, moving pixels between the plug-in's
// records and the image. Each task runs on its own task thread.
#include "formats/plugins/pluginhost.h"
#include "formats/files/drivers.h"
#include "formats/files/registry.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/memory/vimem.h"
#include "core/memory/vimem.h"
#include "core/runtime/options.h"
#include "resources/resource.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "core/windows/delivered.h"
#include "core/windows/saveswap.h"
#include "core/util/paths.h"
#include "effects/effects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "core/util/paths.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// ---- Blocks and buffers

PluginRequest *AllocPluginBlock(PluginRecord *plugin) {
  if (!plugin) return nullptr;
  if (!plugin->transport) {
    PluginTransport *t = (PluginTransport *)MemCalloc(1, sizeof(PluginTransport));
    if (!t) return nullptr;
    if (!SelectPluginTransport(t, plugin->path, &plugin->flags)) {
      MemFree(t);
      return nullptr;
    }
    plugin->transport = t;
  }
  PluginTransport *t = plugin->transport;
  PluginRequest *b = nullptr;
  if (t->method == PTM_SERVER) {
    // A file mapping the server opens by name: the block at its start, the
    // slots after it, room for every slot at its largest from the start so
    // that the block never moves. Each block has a mapping and a transport
    // copy of its own: runs of several plug-ins of one module may overlap,
    // and one run's end must not unmap another's block.
    PluginTransport *own = (PluginTransport *)MemCalloc(1, sizeof(PluginTransport));
    if (!own) return nullptr;
    *own = *t;
    own->mappingFile = own->mapping = nullptr;
    own->view = nullptr;
    t = own;
    char folder[MAX_PATH], temp[MAX_PATH];
    if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "ZAN", 0, temp)) {
      MemFree(own);
      return nullptr;
    }
    UniqueHandle file(CreateFileA(temp, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file) {
      MemFree(own);
      return nullptr;
    }
    CopyText(t->mappingName, sizeof t->mappingName, temp);
    for (char *c = t->mappingName; *c; c++)
      if (*c == '\\') *c = '/';
    const uint64_t size = PLUGIN_MAPPINGHEAD + 4ull * PLUGIN_MAXBUFFER;
    UniqueHandle mapping(
        CreateFileMappingA(file.get(), nullptr, PAGE_READWRITE, (DWORD)(size >> 32), (DWORD)size, t->mappingName));
    MappedView view(mapping ? MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr);
    if (!view) {
      MemFree(own);
      return nullptr;
    }
    // The block's transport copy owns them from here; FreePluginBlock gives them back.
    t->mappingFile = file.release();
    t->mapping = mapping.release();
    t->view = (uint8_t *)view.release();
    b = (PluginRequest *)t->view;
    memset(b, 0, sizeof *b);
  } else {
    b = (PluginRequest *)MemCalloc(1, sizeof(PluginRequest));
    if (!b) return nullptr;
  }
  b->size = PLUGIN_BLOCKSIZE;
  b->record = *plugin;
  b->record.transport = t;
  return b;
}

static bool ThroughServer(const PluginRequest *b) {
  return b->record.transport && b->record.transport->method == PTM_SERVER;
}

void FreePluginBuffers(PluginRequest *b) {
  if (!b) return;
  const bool owned = (b->record.kind == PLK_EXPORT || b->record.kind == PLK_FILTER) && !ThroughServer(b);
  for (int k = 0; k < 4; k++) {
    if (owned) MemFree(b->slotAddress[k]);
    b->slotAddress[k] = nullptr;
    b->slotSize[k] = 0;
  }
}

void FreePluginBlock(PluginRequest *b) {
  if (!b) return;
  FreePluginBuffers(b);
  if (ThroughServer(b)) {
    PluginTransport *t = b->record.transport;                // the block's own copy
    UniqueHandle file(t->mappingFile), mapping(t->mapping);  // closing the file deletes it
    MappedView view(t->view);                                // the block itself
    MemFree(t);
  } else {
    MemFree(b);
  }
}

int AllocPluginBuffers(PluginRequest *b, int32_t size0, int32_t size1, int32_t size2, int32_t size3) {
  if (!b) return PLR_INTERNAL;
  const int32_t sizes[4] = {size0, size1, size2, size3};
  for (int32_t s : sizes)
    if (s < 0 || s > PLUGIN_MAXBUFFER) return PLR_TOOLARGE;
  FreePluginBuffers(b);
  if (ThroughServer(b)) {
    int32_t offset = PLUGIN_MAPPINGHEAD;
    for (int k = 0; k < 4; k++) {
      b->slotSize[k] = sizes[k];
      b->slotOffset[k] = offset;
      b->slotAddress[k] = sizes[k] ? b->record.transport->view + offset : nullptr;
      offset += sizes[k];
    }
    return 0;
  }
  const bool owned = b->record.kind == PLK_EXPORT || b->record.kind == PLK_FILTER;
  for (int k = 0; k < 4; k++) {
    b->slotSize[k] = sizes[k];
    if (owned && sizes[k]) {
      b->slotAddress[k] = (uint8_t *)MemCalloc(1, (size_t)sizes[k]);
      if (!b->slotAddress[k]) return PLR_OUTOFMEMORY;
    }
  }
  return 0;
}

namespace {

int Call(PluginRequest *b, int selector) {
  b->request = PRQ_CALL;
  b->selector = selector;
  return SendPluginSubMessage(b);
}

void Unload(PluginRequest *b) {
  b->request = PRQ_UNLOAD;
  SendPluginSubMessage(b);
}

// The frame and tool windows are off while a module may show its dialogs.
struct WindowsOff {
  bool off = false;
  void Disable() {
    if (off) return;
    EnableToolWindows(0);
    HoldFrameDisabled(1);
    off = true;
  }
  void Enable() {
    if (!off) return;
    EnableToolWindows(1);
    HoldFrameDisabled(0);
    off = false;
  }
  ~WindowsOff() { Enable(); }
};

// Row reads and writes in place in the spill file when the settings say so;
// only the filter's reads are captured for undo.
unsigned ReadFlags(bool undo = false) { return (g_SpillFileNoSwap ? GR_DIRECTSPILL : 0u) | (undo ? 0u : GR_NOUNDO); }
unsigned WriteFlags() { return g_SpillFileNoSwap ? PR_DIRECTSPILL : 0u; }

// The byte of a BGRA(+K) pixel that holds interface plane p of a colour image.
int ColourPlaneByte(int p) { return p == 0 ? 2 : p == 1 ? 1 : p == 2 ? 0 : p; }

// A colour as a plug-in record carries it: 16-bit RGB, and one byte for
// each of the image's colour planes in plane order.
void PutRecordColour(const ColorSwatch &c, bool cmyk, PIRGBColor &rgb, uint8_t planes[4]) {
  rgb = {(uint16_t)(c.red * 257), (uint16_t)(c.green * 257), (uint16_t)(c.blue * 257)};
  if (cmyk)
    planes[0] = c.cyan, planes[1] = c.magenta, planes[2] = c.yellow, planes[3] = c.black;
  else
    planes[0] = c.red, planes[1] = c.green, planes[2] = c.blue, planes[3] = 0;
}

bool EmptyRect(const PIRect &r) { return r.bottom <= r.top || r.right <= r.left; }

// A rectangle of the plug-in clipped to the image; false when nothing is left.
bool ClipRect(PIRect &r, int width, int height) {
  r.top = (int16_t)std::max<int>(r.top, 0);
  r.left = (int16_t)std::max<int>(r.left, 0);
  r.bottom = (int16_t)std::min<int>(r.bottom, height);
  r.right = (int16_t)std::min<int>(r.right, width);
  return r.bottom > r.top && r.right > r.left;
}

// Delivered pixels (acquire and format read) into the image, one row at a time.
struct Delivery {
  int16_t mode;
  PIRect rect;
  int16_t loPlane, hiPlane, colBytes;
  int32_t rowBytes, planeBytes;
  const uint8_t *data;
  const uint8_t *planeMap;
  const uint8_t *lut[3];
};

int StoreDelivered(const Delivery &d, ImageRecord *r, int32_t slotSize, std::vector<uint8_t> &row) {
  PIRect rect = d.rect;
  const bool fromBottom = rect.bottom < 0;
  if (fromBottom) std::swap(rect.top, rect.bottom), rect.top = (int16_t)-rect.top, rect.bottom = (int16_t)-rect.bottom;
  const PIRect asked = rect;
  if (!ClipRect(rect, r->Width, r->Height)) return 0;
  const int planes = d.hiPlane - d.loPlane + 1;
  if (planes < 1 || planes > 8 || d.colBytes < 0 || d.rowBytes < 0 || d.planeBytes < 0) return PLR_INTERNAL;
  // Every byte the rows reach must lie in the plug-in's buffer.
  const int64_t reach = (int64_t)(rect.bottom - 1 - asked.top) * d.rowBytes +
                        (int64_t)(rect.right - 1 - asked.left) * d.colBytes + (int64_t)(planes - 1) * d.planeBytes + 1;
  if (slotSize > 0 && reach > slotSize) return PLR_TOOLARGE;
  const int pb = r->PixelBytes;
  const bool whole = rect.left == 0 && rect.right == r->Width;
  EscapePoll escape;
  for (int y = rect.top; y < rect.bottom; y++) {
    if (escape()) return PLR_CANCELLED;
    const int imageRow = fromBottom ? y : r->Height - 1 - y;
    uint8_t *out = row.data();
    if (GetImageRows(r->Pane, out, rect.left, rect.right - 1, imageRow, ReadFlags()) != ZE_OK) return PLR_FILEIO;
    const uint8_t *src =
        d.data + (int64_t)(y - asked.top) * d.rowBytes + (int64_t)(rect.left - asked.left) * d.colBytes;
    for (int x = rect.left; x < rect.right; x++, src += d.colBytes, out += pb) {
      switch (d.mode) {
        case PI_MODEBITMAP: {
          const int bit = x - asked.left;
          const uint8_t v = (d.data[(int64_t)(y - asked.top) * d.rowBytes + bit / 8] & (0x80 >> (bit & 7))) ? 0 : 255;
          out[0] = out[1] = out[2] = v, out[3] = 0;
          break;
        }
        case PI_MODEGRAY: out[0] = out[1] = out[2] = src[0], out[3] = 0; break;
        case PI_MODEINDEXED:
          out[2] = d.lut[0][src[0]], out[1] = d.lut[1][src[0]], out[0] = d.lut[2][src[0]], out[3] = 0;
          break;
        default:
          for (int p = 0; p < planes; p++) {
            const int to = d.planeMap[d.loPlane + p];
            if (to > 4 || (to == 4 && pb < 5)) return PLR_BADPLANE;
            out[ColourPlaneByte(to)] = src[(int64_t)p * d.planeBytes];
          }
          break;
      }
    }
    if (PutImageRows(r->Pane, row.data(), rect.left, rect.right - 1, imageRow, WriteFlags()) != ZE_OK)
      return PLR_FILEIO;
    if (whole) StatusProgress(GetParent(r->Pane), -1);
  }
  return 0;
}

// Supplies image pixels (export and filter input) interleaved by plane.
int SupplyRect(ImageRecord *r, const PIRect &asked, int lo, int hi, uint8_t *dest, int32_t destSize,
               std::vector<uint8_t> &row) {
  PIRect rect = asked;
  if (!ClipRect(rect, r->Width, r->Height)) return 0;
  const int planes = hi - lo + 1;
  if (planes < 1 || planes > r->PixelBytes) return PLR_INTERNAL;
  const int64_t rowBytes = (int64_t)(asked.right - asked.left) * planes;
  if ((int64_t)(asked.bottom - asked.top) * rowBytes > destSize) return PLR_TOOLARGE;
  EscapePoll escape;
  for (int y = rect.top; y < rect.bottom; y++) {
    if (escape()) return PLR_CANCELLED;
    if (GetImageRows(r->Pane, row.data(), rect.left, rect.right - 1, r->Height - 1 - y, ReadFlags()) != ZE_OK)
      return PLR_FILEIO;
    uint8_t *out = dest + (y - asked.top) * rowBytes + (int64_t)(rect.left - asked.left) * planes;
    const uint8_t *in = row.data();
    for (int x = rect.left; x < rect.right; x++, in += r->PixelBytes)
      for (int p = 0; p < planes; p++) *out++ = in[ColourPlaneByte(lo + p)];
  }
  return 0;
}

int RectBytes(const PIRect &r, int planes) {
  if (r.bottom <= r.top || r.right <= r.left) return 0;
  const int64_t n = (int64_t)(r.bottom - r.top) * (r.right - r.left) * planes;
  return n > PLUGIN_MAXBUFFER ? PLUGIN_MAXBUFFER + 1 : (int)n;
}

void FillCommonValues(int32_t &serial, uint32_t &hostSig) {
  serial = g_PluginSerialNumber;
  memcpy(&hostSig, "0NAZ", 4);  // 'ZAN0' as a big-endian four-character code
}

// Makes the window of a delivered image (a read file: path and format) and
// begins delivering into it.
ImageRecord *MakePluginImage(DeliveredImage *d, int width, int height, int mode, PIFixed hres, PIFixed vres,
                             const char *path, int format) {
  NewImageRequest q = {};
  q.Width = width, q.Height = height;
  q.AspectX = 100, q.AspectY = 100;
  q.Resolution[0] = hres && vres ? (hres + 0x8000) >> 16 : g_ResolutionDefaultX;
  q.Resolution[1] = hres && vres ? (vres + 0x8000) >> 16 : g_ResolutionDefaultY;
  q.FormatId = format;
  q.PixelBytes = mode == PI_MODECMYK ? 5 : 4;
  q.BitsPerPixel = mode == PI_MODECMYK ? 40 : 32;
  q.ColorModel = mode == PI_MODECMYK ? COLORMODEL_CMYK : COLORMODEL_RGB;
  return BeginDeliveredImage(d, q, path, nullptr, 0, DI_FILLCACHE | (path ? DI_READING : 0u), height);
}

// The size check of an acquired or read image.
int CheckDelivered(int width, int height, int depth, int planes, int mode, int shownDepth) {
  if (width < 1 || width > 16384 || height < 1 || height > 16384 || (depth != 1 && depth != 8) || planes > 8) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "The image size is invalid (%dx%dx%d).", width, height,
             shownDepth);
    return ZE_REPORTED;
  }
  if (mode < PI_MODEBITMAP || mode > PI_MODECMYK) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s", "Unsupported image mode.");
    return ZE_REPORTED;
  }
  return 0;
}

// The rows a delivering plug-in (acquire, format read) hands over until its
// data pointer is null.
template <typename R>
int DeliverLoop(PluginRequest *b, R &rec, ImageRecord *r, int continueSelector, std::vector<uint8_t> &row) {
  // The server copies what the plug-in delivers into slot 0: it needs room
  // there even when the plug-in keeps its rows in its own memory.
  if (ThroughServer(b) && !b->slotSize[0]) {
    const int rc = AllocPluginBuffers(b, rec.maxData > 0 ? rec.maxData : 0x600000, 0, 0, 0);
    if (rc) return rc;
  }
  EscapePoll escape;
  for (;;) {
    int rc = Call(b, continueSelector);
    if (rc) return rc;
    if (!rec.data) return 0;
    if (escape()) return PLR_CANCELLED;
    // Through the server the data is its copy in slot 0.
    const uint8_t *data = ThroughServer(b) ? b->slotAddress[0] : (const uint8_t *)rec.data;
    if (!data) return PLR_TOOLARGE;
    Delivery d = {rec.imageMode, rec.theRect,    rec.loPlane, rec.hiPlane,  rec.colBytes,
                  rec.rowBytes,  rec.planeBytes, data,        rec.planeMap, {rec.redLUT, rec.greenLUT, rec.blueLUT}};
    rc = StoreDelivered(d, r, b->slotSize[0], row);
    if (rc) return rc;
  }
}

template <typename R>
void FillDeliveryRecord(R &rec) {
  FillCommonValues(rec.serialNumber, rec.hostSig);
  rec.maxData = 0x600000;
  for (int i = 0; i < 16; i++) rec.planeMap[i] = (uint8_t)i;
  rec.hostModes = 31;
  rec.canTranspose = 1;
}

}  // namespace

// ---- Acquire

int PluginAcquireTask(TaskRecord *t) {
  PluginRecord *p = PluginAt((int)t->CallerWord);
  PluginRequest *b = p ? AllocPluginBlock(p) : nullptr;
  if (!b) return ZE_REPORTED;
  WindowsOff windows;
  windows.Disable();
  b->request = PRQ_LOAD;
  int rc = SendPluginSubMessage(b);
  ImageRecord *r = nullptr;
  DeliveredImage delivery;
  std::vector<uint8_t> row;
  if (!rc) {
    PIAcquireRecord &a = b->params.acquire;
    FillDeliveryRecord(a);
    a.dirty = 1;
    a.diskSpace = 0x7FFFFFF0;
    rc = Call(b, ACQ_PREPARE);
    if (!rc) rc = Call(b, ACQ_START);
    if (!rc) {
      windows.Enable();
      rc = CheckDelivered(a.imageSize.h, a.imageSize.v, a.depth, a.planes, a.imageMode, a.depth);
      if (!rc)
        r = MakePluginImage(&delivery, a.imageSize.h, a.imageSize.v, a.imageMode, a.imageHRes, a.imageVRes, nullptr,
                            FMT_TARGA);
      if (!rc && !r) rc = ZE_REPORTED;
      if (r) {
        row.assign((size_t)r->Width * r->PixelBytes, 0);
        StatusPrintf(GetParent(r->Pane), "Acquire: %s '%s' (%dx%dx%d)...", p->name, r->FileName, r->Width, r->Height,
                     r->PixelBytes * 8);
        if (a.maxData) rc = AllocPluginBuffers(b, a.maxData, 0, 0, 0);
        if (!rc) rc = DeliverLoop(b, a, r, ACQ_CONTINUE, row);
        EndDeliveredImage(&delivery, rc == 0, t);  // an acquired image is new work
      }
    }
    FreePluginBuffers(b);
    Call(b, ACQ_FINISH);
    Unload(b);
  }
  windows.Enable();
  if (rc && rc != ZE_REPORTED) ReportPluginError(rc);
  FreePluginBlock(b);
  return rc ? ZE_REPORTED : ZE_OK;
}

// ---- Format read

int PluginFormatReadTask(TaskRecord *t) {
  PluginRecord *p = PluginAt((int)t->CallerWord);
  PluginRequest *b = p ? AllocPluginBlock(p) : nullptr;
  if (!b) return ZE_REPORTED;
  const std::string path = t->Data ? (const char *)t->Data : "";
  CopyText(b->path, sizeof b->path, path.c_str());
  b->request = PRQ_LOAD;
  int rc = SendPluginSubMessage(b);
  if (!rc) {
    PIFormatRecord &f = b->params.format;
    FillDeliveryRecord(f);
    rc = Call(b, FMT_READPREPARE);
    if (!rc) rc = Call(b, FMT_READSTART);
    ImageRecord *r = nullptr;
    DeliveredImage delivery;
    if (!rc) rc = CheckDelivered(f.imageSize.h, f.imageSize.v, f.depth, f.planes, f.imageMode, f.depth * f.planes);
    if (!rc) {
      r = MakePluginImage(&delivery, f.imageSize.h, f.imageSize.v, f.imageMode, f.imageHRes, f.imageVRes, path.c_str(),
                          GetPluginFormatId(p->command));
      if (!r) rc = ZE_REPORTED;
    }
    if (r) {
      std::vector<uint8_t> row((size_t)r->Width * r->PixelBytes, 0);
      rc = DeliverLoop(b, f, r, FMT_READCONTINUE, row);
      if (!rc) rc = Call(b, FMT_READFINISH);
      // A read image is its file, unchanged.
      if (!rc) r->ImageState = (r->ImageState | IS_HASFILE) & ~(IS_CHANGED | IS_PIXELSCHANGED);
      EndDeliveredImage(&delivery, rc == 0, t);
    }
    FreePluginBuffers(b);
    Unload(b);
  }
  if (rc && rc != ZE_REPORTED) ReportPluginError(rc);
  FreePluginBlock(b);
  return rc ? ZE_REPORTED : ZE_OK;
}

// ---- Format write

namespace {

// Supplies the requested rectangle into the plug-in's own buffer at its
// column, row and plane strides; another plane map value than 0-4 ends it.
int SupplyFormatRect(PluginRequest *b, ImageRecord *r, std::vector<uint8_t> &row) {
  const PIFormatRecord &f = b->params.format;
  PIRect rect = f.theRect;
  if (!ClipRect(rect, r->Width, r->Height)) return 0;
  uint8_t *data = (uint8_t *)f.data;
  if (ThroughServer(b)) {
    // The server copies slot 0 into the plug-in's buffer before the call.
    const int64_t reach = DeliveredReach(f.theRect, f.loPlane, f.hiPlane, f.colBytes, f.rowBytes, f.planeBytes);
    if (reach > PLUGIN_MAXBUFFER) return PLR_TOOLARGE;
    int rc = AllocPluginBuffers(b, (int32_t)reach, 0, 0, 0);
    if (rc) return rc;
    data = b->slotAddress[0];
  }
  const int planes = f.hiPlane - f.loPlane + 1;
  if (planes < 1 || planes > 8 || f.colBytes < 0 || f.rowBytes < 0 || f.planeBytes < 0) return PLR_INTERNAL;
  EscapePoll escape;
  for (int y = rect.top; y < rect.bottom; y++) {
    if (escape()) return PLR_CANCELLED;
    if (GetImageRows(r->Pane, row.data(), rect.left, rect.right - 1, r->Height - 1 - y, ReadFlags()) != ZE_OK)
      return PLR_FILEIO;
    const uint8_t *in = row.data();
    uint8_t *out =
        data + (int64_t)(y - f.theRect.top) * f.rowBytes + (int64_t)(rect.left - f.theRect.left) * f.colBytes;
    for (int x = rect.left; x < rect.right; x++, in += r->PixelBytes, out += f.colBytes)
      for (int p = 0; p < planes; p++) {
        const int from = f.planeMap[f.loPlane + p];
        if (from > 4 || from >= r->PixelBytes) return PLR_BADPLANE;
        out[(int64_t)p * f.planeBytes] = in[ColourPlaneByte(from)];
      }
  }
  return 0;
}

// One phase: prepare, start, continue while the plug-in asks for data, finish.
int WritePhase(PluginRequest *b, ImageRecord *r, int prepare, std::vector<uint8_t> &row) {
  PIFormatRecord &f = b->params.format;
  int rc = Call(b, prepare);
  if (!rc) rc = Call(b, prepare + 1);
  while (!rc && f.data && !EmptyRect(f.theRect)) {
    rc = SupplyFormatRect(b, r, row);
    if (!rc) rc = Call(b, prepare + 2);
  }
  const int finish = Call(b, prepare + 3);
  return rc ? rc : finish;
}

}  // namespace

int PluginFormatWriteTask(TaskRecord *t) {
  PluginRecord *p = PluginAt((int)t->CallerWord);
  ImageRecord *r = t->Image;
  if (!p || !r || !t->Data) return ZE_REPORTED;
  const std::string target = (const char *)t->Data;
  // The module writes the backup name, swapped in afterwards: with backups
  // kept the old file stays under it.
  OptionBlock *o = Options();
  SaveSwap swap;
  if (BeginSaveSwap(&swap, target, true, (o ? o->fileSaveMode : g_FileSaveMode) == 0) != ZE_OK) return ZE_REPORTED;
  const std::string &working = swap.written;
  PluginRequest *b = AllocPluginBlock(p);
  if (!b) {
    EndSaveSwap(&swap);
    return ZE_REPORTED;
  }
  CopyText(b->path, sizeof b->path, working.c_str());
  WindowsOff windows;
  windows.Disable();
  b->request = PRQ_LOAD;
  int rc = SendPluginSubMessage(b);
  if (!rc) {
    PIFormatRecord &f = b->params.format;
    FillDeliveryRecord(f);
    f.imageSize.v = (int16_t)r->Height, f.imageSize.h = (int16_t)r->Width;
    f.planes = (int16_t)r->PixelBytes;
    f.imageHRes = r->Resolution[0] << 16, f.imageVRes = r->Resolution[1] << 16;
    if (r->ImageFlags & IF_GREY)
      f.imageMode = PI_MODEGRAY, f.depth = 8;
    else if (r->ImageFlags & IF_MONOCHROME)
      f.imageMode = PI_MODEBITMAP, f.depth = 1;
    else if (r->ImageFlags & IF_CMYK)
      f.imageMode = PI_MODECMYK, f.depth = 8;
    else
      f.imageMode = PI_MODERGB, f.depth = 8;
    std::vector<uint8_t> row((size_t)r->Width * r->PixelBytes, 0);
    rc = WritePhase(b, r, FMT_OPTIONSPREPARE, row);
    if (!rc) rc = WritePhase(b, r, FMT_ESTIMATEPREPARE, row);
    if (!rc) {
      windows.Enable();
      StatusPrintf(GetParent(r->Pane), "Saving '%s' %s...", r->FileName, "");
      rc = WritePhase(b, r, FMT_WRITEPREPARE, row);
    }
    Unload(b);  // closes the working file
    StatusPrintf(GetParent(r->Pane), "%s", "");
  }
  windows.Enable();
  if (rc)
    ReportPluginError(rc);
  else if (CompleteSaveSwap(&swap) != ZE_OK)
    rc = ZE_REPORTED;
  EndSaveSwap(&swap);
  if (!rc) {
    // Saved only now that the file is in its place; a plug-in's file is never
    // read back, so it cannot back the image's rows.
    const bool adopt = (t->Mode & 1) != 0;
    const std::string name = PathFileName(target);
    AdoptSavedFile(r, SavedFile{adopt ? target.c_str() : r->FilePath, adopt ? name.c_str() : nullptr,
                                adopt ? GetPluginFormatId(p->command) : r->FormatId, r->BitsPerPixel,
                                r->ImageFlags | IF_SAVEDNOBACKING, false, nullptr, nullptr});
  }
  FreePluginBlock(b);
  return rc ? ZE_REPORTED : ZE_OK;
}

// ---- File information

int PluginFormatFileInfo(TaskRecord *t) {
  PluginRecord *p = PluginAt((int)t->CallerWord);
  ImageFileInfo *info = (ImageFileInfo *)t->Mode;
  const char *path = (const char *)t->Data;
  if (!p || !info || !path) return 0;
  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return 0;
  PluginRequest *b = AllocPluginBlock(p);
  if (!b) return 0;
  CopyText(b->path, sizeof b->path, path);
  b->request = PRQ_LOAD;
  int rc = SendPluginSubMessage(b);
  if (!rc) {
    PIFormatRecord &f = b->params.format;
    FillDeliveryRecord(f);
    b->record.flags |= PLF_FILEINFO;
    rc = Call(b, FMT_READPREPARE);
    const bool started = !rc && (f.imageSize.h == 0 || f.imageSize.v == 0);
    if (started) rc = Call(b, FMT_READSTART);
    if (started) Call(b, FMT_READFINISH);
    Unload(b);
    if (!rc) {
      // The same contract as every driver's file information.
      LARGE_INTEGER size = {};
      GetFileSizeEx(file.get(), &size);
      info->FormatId = GetPluginFormatId(p->command);
      info->FileSize = size.QuadPart;
      FormatFileTime(file.get(), info->FileTime, sizeof info->FileTime);
      info->Width = f.imageSize.h, info->Height = f.imageSize.v;
      info->Origin[0] = info->Origin[1] = 0;
      info->BitsPerPixel = f.planes * (f.depth ? f.depth : 8);
      info->Resolution[0] = f.imageHRes ? (f.imageHRes + 0x8000) >> 16 : g_ResolutionDefaultX;
      info->Resolution[1] = f.imageVRes ? (f.imageVRes + 0x8000) >> 16 : g_ResolutionDefaultY;
      info->Flags = f.imageMode == PI_MODEBITMAP    ? IF_MONOCHROME
                    : f.imageMode == PI_MODEGRAY    ? IF_GREY
                    : f.imageMode == PI_MODEINDEXED ? IF_COLORMAPPED
                    : f.imageMode == PI_MODECMYK    ? IF_CMYK
                                                    : 0u;
    }
  }
  FreePluginBlock(b);
  return rc ? 0 : 1;
}

// ---- Export

int PluginExportTask(TaskRecord *t) {
  PluginRecord *p = PluginAt((int)t->CallerWord);
  ImageRecord *r = t->Image;
  if (!p || !r || (r->ColorModel != COLORMODEL_RGB && r->ColorModel != COLORMODEL_CMYK)) return ZE_OK;
  PluginRequest *b = AllocPluginBlock(p);
  if (!b) return ZE_REPORTED;
  b->request = PRQ_LOAD;
  int rc = SendPluginSubMessage(b);
  if (!rc) {
    PIExportRecord &e = b->params.exportRecord;
    FillCommonValues(e.serialNumber, e.hostSig);
    e.maxData = 0x600000;
    e.imageMode = r->ColorModel == COLORMODEL_CMYK ? PI_MODECMYK : PI_MODERGB;
    e.imageSize.v = (int16_t)r->Height, e.imageSize.h = (int16_t)r->Width;
    e.depth = 8;
    e.planes = (int16_t)r->PixelBytes;
    const size_t n = std::min<size_t>(strlen(r->FilePath), 253);
    e.filename[0] = (uint8_t)n;
    memcpy(e.filename + 1, r->FilePath, n);
    e.dirty = (r->ImageState & IS_CHANGED) ? 1 : 0;
    e.monitor.gamma = (180 << 16) / 100;
    std::vector<uint8_t> row((size_t)r->Width * r->PixelBytes, 0);
    if (p->description[0] >= 3) rc = Call(b, EXP_PREPARE);
    if (!rc) rc = Call(b, EXP_START);
    StatusPrintf(GetParent(r->Pane), "Export: %s '%s' (%dx%dx%d)...", p->name, r->FileName, r->Width, r->Height,
                 r->PixelBytes * 8);
    EscapePoll escape;
    while (!rc) {
      if (e.theRect.bottom <= e.theRect.top || e.theRect.right <= e.theRect.left) break;
      const int planes = e.hiPlane - e.loPlane + 1;
      const int size = RectBytes(e.theRect, planes);
      rc = AllocPluginBuffers(b, size, 0, 0, 0);
      if (!rc) rc = SupplyRect(r, e.theRect, e.loPlane, e.hiPlane, b->slotAddress[0], b->slotSize[0], row);
      e.rowBytes = (e.theRect.right - e.theRect.left) * planes;
      if (!rc) rc = Call(b, EXP_CONTINUE);
      if (!rc && escape()) rc = PLR_CANCELLED;
    }
    FreePluginBuffers(b);
    Call(b, EXP_FINISH);
    Unload(b);
    StatusPrintf(GetParent(r->Pane), "%s", "");
  }
  if (rc) ReportPluginError(rc);
  FreePluginBlock(b);
  return rc ? ZE_REPORTED : ZE_OK;
}

// ---- Filter

int PluginFilterSelect(TaskRecord *t) {
  PluginRecord *p = PluginAt((int)t->CallerWord);
  if (!p) return 0;
  OptionBlock &o = ThreadOptions();
  FilterParams *slot = &o.filters[FILTER_BLOCKS - 1];  // the plug-in filters' slot
  memset(slot, 0, sizeof *slot);
  slot->words[FP_COMMAND] = p->command;
  o.currentFilter = slot;
  o.words[OB_EFFECT] = CMD_EfxFilter;
  o.words[OB_APPLYMODE] = CMD_ApplyEfx;
  return 1;
}

namespace {

// One output rectangle of the plug-in: the engine applies its rows as an
// effect's, through the mask mode, calculate mode, plane locks and transparency.
struct FilterOutput {
  const uint8_t *data;  // the rectangle's rows, top row first, planes interleaved
  PIRect rect;          // as the plug-in asked (its rows counted from the top)
  int lo, planes;
  int32_t rowBytes;
  int height, pixelBytes;
};

// The image row with the plug-in's planes laid over it.
int FilterOutputRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  const FilterOutput *o = (const FilterOutput *)access->params;
  const int rc = access->readImageRow(window, out, x0, x1, y, flags);
  if (rc != ZE_OK) return rc;
  const uint8_t *in =
      o->data + (int64_t)(o->height - 1 - y - o->rect.top) * o->rowBytes + (int64_t)(x0 - o->rect.left) * o->planes;
  for (int x = x0; x <= x1; x++, out += o->pixelBytes)
    for (int p = 0; p < o->planes; p++) out[ColourPlaneByte(o->lo + p)] = *in++;
  return ZE_OK;
}

// Applies the output rectangle (clipped to the image) through the engine.
int WriteFilterOutput(ImageRecord *r, const PIRect &asked, int lo, int hi, const uint8_t *src, int32_t rowBytes,
                      int32_t slotSize, uint32_t coverage) {
  PIRect rect = asked;
  if (!ClipRect(rect, r->Width, r->Height)) return 0;
  const int planes = hi - lo + 1;
  if (planes < 1 || lo < 0 || hi >= r->PixelBytes || !src) return PLR_INTERNAL;
  // The rows the plug-in says it wrote must lie in the buffer it was given.
  if (rowBytes < (asked.right - asked.left) * planes ||
      (int64_t)rowBytes * (asked.bottom - asked.top) > (int64_t)slotSize)
    return PLR_TOOLARGE;
  FilterOutput o = {src, asked, lo, planes, rowBytes, r->Height, r->PixelBytes};
  const PixelRect rows = {rect.left, r->Height - rect.bottom, rect.right - 1, r->Height - 1 - rect.top};
  const int rc = ApplyRowProc(r->Pane, &rows, coverage, FilterOutputRow, &o, nullptr);
  return rc == ZE_CANCELLED ? PLR_CANCELLED : rc == ZE_OK ? PLR_OK : rc == ZE_NOMEM ? PLR_OUTOFMEMORY : PLR_FILEIO;
}

}  // namespace

int PluginFilterTask(TaskRecord *t) {
  PluginRecord *p = PluginAt((int)t->CallerWord);
  ImageRecord *r = t->Image;
  if (!p || !r) return ZE_REPORTED;
  PluginRequest *b = AllocPluginBlock(p);
  if (!b) return ZE_REPORTED;
  b->record.applyMode = (int32_t)t->FormatOrOptions;
  b->record.runWindow = r->Pane;
  // Apply mode 2 filters the fill overlay's box, written through the overlay.
  const bool throughFill = t->FormatOrOptions == 2;
  PixelRect box = {0, 0, r->Width - 1, r->Height - 1};
  if (throughFill && !GetFillBounds(r, &box)) {
    FreePluginBlock(b);
    return ZE_OK;
  }
  WindowsOff windows;
  windows.Disable();
  b->request = PRQ_LOAD;
  int rc = SendPluginSubMessage(b);
  if (!rc) {
    PIFilterRecord &f = b->params.filter;
    FillCommonValues(f.serialNumber, f.hostSig);
    f.imageSize.v = (int16_t)r->Height, f.imageSize.h = (int16_t)r->Width;
    // The alpha byte is handed over only while the mask is being built.
    f.planes = (int16_t)(r->PixelBytes - (r->MaskMode == MASK_BUILD ? 0 : 1));
    f.filterRect = {(int16_t)(r->Height - 1 - box.bottom), (int16_t)box.left, (int16_t)(r->Height - box.top),
                    (int16_t)(box.right + 1)};
    f.wholeSize = f.imageSize;
    f.maxSpace = 0x7FFFFFF0;
    f.autoMask = 1;
    f.imageMode = r->ColorModel == COLORMODEL_CMYK ? PI_MODECMYK : PI_MODERGB;
    f.imageHRes = r->Resolution[0] << 16, f.imageVRes = r->Resolution[1] << 16;
    // The two colour wells: the primary as the foreground, the secondary as
    // the background, in the image's own planes (CMYK as inks).
    const OptionBlock &o = ThreadOptions();
    const bool cmyk = f.imageMode == PI_MODECMYK;
    PutRecordColour(o.primary, cmyk, f.foreground, f.foreColor);
    PutRecordColour(o.secondary, cmyk, f.background, f.backColor);
    f.parameters = p->parameters;
    std::vector<uint8_t> row((size_t)r->Width * r->PixelBytes, 0);
    rc = Call(b, FLT_PARAMETERS);
    if (!rc) rc = Call(b, FLT_PREPARE);
    if (!rc) {
      UndoBeginEdit(r->Pane);
      StatusPrintf(GetParent(r->Pane), "Applying plugin filter '%s' to %d image rows...", p->name, r->Height);
      StatusProgress(r->Pane, r->Height);
      UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, r->PaneDC, g_VICacheRows);
      rc = Call(b, FLT_START);
      windows.Enable();
      EscapePoll escape;
      while (!rc) {
        if (EmptyRect(f.inRect) && EmptyRect(f.outRect)) break;
        const int inPlanes = f.inHiPlane - f.inLoPlane + 1, outPlanes = f.outHiPlane - f.outLoPlane + 1;
        rc = AllocPluginBuffers(b, RectBytes(f.inRect, inPlanes), RectBytes(f.outRect, outPlanes), 0, 0);
        f.inRowBytes = (f.inRect.right - f.inRect.left) * inPlanes;
        f.outRowBytes = (f.outRect.right - f.outRect.left) * outPlanes;
        if (!rc && b->slotSize[0])
          rc = SupplyRect(r, f.inRect, f.inLoPlane, f.inHiPlane, b->slotAddress[0], b->slotSize[0], row);
        if (!rc && b->slotSize[1] && b->record.kindPart[0]) {
          if (memcmp(&f.inRect, &f.outRect, sizeof f.inRect) == 0 && inPlanes == outPlanes &&
              f.inLoPlane == f.outLoPlane && b->slotSize[0] == b->slotSize[1])
            memcpy(b->slotAddress[1], b->slotAddress[0], (size_t)b->slotSize[0]);
          else
            rc = SupplyRect(r, f.outRect, f.outLoPlane, std::min<int>(f.outHiPlane, 3), b->slotAddress[1],
                            b->slotSize[1], row);
        }
        const PIRect out = f.outRect;
        const int lo = f.outLoPlane, hi = f.outHiPlane;
        const int32_t outRowBytes = f.outRowBytes;
        if (!rc) rc = Call(b, FLT_CONTINUE);
        if (!rc && escape()) rc = PLR_CANCELLED;
        if (!rc && !EmptyRect(out))
          rc = WriteFilterOutput(r, out, lo, hi, b->slotAddress[1], outRowBytes, b->slotSize[1],
                                 throughFill ? CoverageFill : CoverageWhole);
      }
      FreePluginBuffers(b);
      Call(b, FLT_FINISH);
      // Esc leaves the image as it was, as it does for every effect.
      const PixelRect whole = {0, 0, r->Width - 1, r->Height - 1};
      if (rc == PLR_CANCELLED) RollBackRows(r->Pane, &whole, whole.bottom);
      UpdateScreenCache(r, SCU_END, r->PaneDC, 0);
      StatusProgress(GetParent(r->Pane), 0);
    }
    p->parameters = f.parameters;
    windows.Enable();
    if (rc) ReportPluginError(rc);
    Unload(b);
    StatusPrintf(GetParent(r->Pane), "%s", "");
  } else {
    windows.Enable();
    ReportPluginError(rc);
  }
  FreePluginBlock(b);
  return rc ? ZE_REPORTED : ZE_OK;
}

// ---- Finish

void PluginTaskFinish(TaskRecord *t) {
  PlayWarningSound();
  // A filter through the fill overlay has used it up.
  if (t->Worker == PluginFilterTask && t->FormatOrOptions == 2 && IsWindow(t->Window))
    ResetFillOverlay(WindowRecord(t->Window));
  if (t->Worker == PluginAcquireTask || t->Worker == PluginFormatReadTask) {
    ImageRecord *r = t->Result == ZE_OK && IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
    FinishOpenedImage(r);
  }
  PluginDone((int)t->CallerWord);
  MemFree(t->Data);
  MemFree(t);
}
