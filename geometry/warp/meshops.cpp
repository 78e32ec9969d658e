// The warp mesh on a window: its arrays, its set-up over the image (source
// area, target fitted inside, curves), the end of the tool, the mesh file on
// disk, and the queue line IMAGE:WARP's hook. User-interface thread, or the
// playing thread on its own option block's mesh.
#include "geometry/geometry.h"
#include "geometry/warp/warp.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "paint/paint.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <string>
#include <vector>

namespace {

constexpr int kNoClipboardImage = 11235;  // "No Clipboard Image"

// Fits a rectangle into an image of width x height: first no larger, then
// shifted right and down, then left and up.
void FitInside(int32_t rect[4], int32_t width, int32_t height) {
  if (rect[2] - rect[0] + 1 > width) rect[2] = rect[0] + width - 1;
  if (rect[3] - rect[1] + 1 > height) rect[3] = rect[1] + height - 1;
  if (rect[0] < 0) rect[2] -= rect[0], rect[0] = 0;
  if (rect[1] < 0) rect[3] -= rect[1], rect[1] = 0;
  if (rect[2] > width - 1) rect[0] -= rect[2] - (width - 1), rect[2] = width - 1;
  if (rect[3] > height - 1) rect[1] -= rect[3] - (height - 1), rect[3] = height - 1;
}

// The mesh is set up on this window without the user: a queue plays and
// shows no dialog.
bool Unattended() { return QueueSkipsDialog(); }

int SetUp(WarpMesh *mesh, HWND window) {
  ImageRecord *r = WindowRecord(window);
  if (!r) return ZE_REPORTED;
  const bool unattended = Unattended();
  mesh->colour = ThreadOptions().primary;
  if (!mesh->pointInfo || !mesh->points || !mesh->selection) {
    mesh->flags &= ~WARP_POINTSSET;
    if (WarpMeshOp(mesh, window, 0) != 0) return ZE_REPORTED;
  }
  if (mesh->flags & WARP_POINTSSET) {
    int32_t fitted[4] = {mesh->target[0], mesh->target[1], mesh->target[2], mesh->target[3]};
    FitInside(fitted, r->Width, r->Height);
    RemapWarpMesh(mesh, fitted);
  }
  if (mesh->area == WARP_CLIPBOARD) {
    ClipboardRecord *clip = &g_clipboard;
    if (!clip->store || clip->rows.Width < 1 || clip->rows.Height < 1) {
      ErrorBox(window, "Warp Error", MB_OK | MB_ICONEXCLAMATION, "%s", GetResString(kNoClipboardImage));
      return ZE_REPORTED;
    }
    mesh->sourceStore = clip->store;
    mesh->sourceWidth = clip->rows.Width, mesh->sourceHeight = clip->rows.Height;
    const int32_t all[4] = {0, 0, clip->rows.Width - 1, clip->rows.Height - 1};
    for (int k = 0; k < 4; k++) mesh->source[k] = all[k];
    if (!(mesh->flags & WARP_POINTSSET)) InitWarpMeshGrid(mesh, all);
    mesh->sourceWindow = clip->window;
  } else {
    // The source image: the window a queue line named, else this one.
    const ImageRecord *sr = mesh->sourceWindow ? WindowRecord(mesh->sourceWindow) : nullptr;
    if (!sr || !unattended) sr = r;
    if (mesh->area == WARP_WINDOW) {
      // The box lies in the source picture, whatever a file or an earlier
      // picture left in it.
      FitInside(mesh->source, sr->Width, sr->Height);
      if (!unattended) {
        // The user places the box; the tool calls the set-up again.
        mesh->flags |= WARP_PLACING;
        SetCapture(r->Pane);
        // Painted once the tool is armed on the pane, which takes the box.
        RedrawWindow(r->Pane, nullptr, nullptr, RDW_INVALIDATE);
        StatusPrintf(window, "%s", GetResString(IDS_STATUS_CLICKIFOK));
        return 0;
      }
    } else {
      const int32_t all[4] = {0, 0, sr->Width - 1, sr->Height - 1};
      for (int k = 0; k < 4; k++) mesh->source[k] = all[k];
    }
    mesh->sourceWidth = sr->Width, mesh->sourceHeight = sr->Height;
    if (!(mesh->flags & WARP_POINTSSET)) InitWarpMeshGrid(mesh, mesh->source);
    if (unattended) {
      mesh->proxyId = 0;
      if (!mesh->sourceWindow || !WindowRecord(mesh->sourceWindow)) mesh->sourceWindow = window;
    } else {
      StatusPrintf(window, "%s", "Creating Intermediate Proxy Bitmap,");
      const PixelRect box{mesh->source[0], mesh->source[1], mesh->source[2], mesh->source[3]};
      BitmapEntry *entry = nullptr;
      const int32_t id = CreateProxyBitmap(r->Pane, &box, 0, &entry);
      if (!id || !entry) {
        SendMessageA(r->Pane, WM_COMMAND, CMD_EditCancel, 0);
        return ZE_REPORTED;
      }
      mesh->proxyId = id;
      mesh->sourceWindow = r->Pane;
      mesh->sourceStore = &entry->rows;
    }
  }
  UpdateWarpMeshSplines(mesh);
  if (unattended) return 0;
  mesh->flags |= WARP_ONWINDOW;
  NotifyImageChanged(window);
  StatusPrintf(window, "%s", GetResString(IDS_STATUS_APPLYWARP));
  return 0;
}

// The whole of a file (read-only): 0, ZE_SYSTEM (saved) or ZE_NOMEM.
int ReadWhole(const char *path, std::vector<uint8_t> &bytes) {
  HANDLE h = OpenFileHandle(path, 0, ZS_DENYNONE_READ | ZS_DENYNONE_WRITE);
  if (h == INVALID_HANDLE_VALUE) {
    SaveLastError(ZE_SYSTEM);
    return ZE_SYSTEM;
  }
  int rc = 0;
  const int64_t size = SeekFile(h, 0, SEEK_END);
  SeekFile(h, 0, SEEK_SET);
  // Nothing longer than the largest mesh is a mesh file: its size alone says so.
  const int64_t largest = kWarpFileHeader + (int64_t)1000 * 1000 * 76;
  try {
    bytes.resize((size_t)(size < 0 ? 0 : size > largest ? largest + 1 : size));
  } catch (const std::bad_alloc &) {
    rc = ZE_NOMEM;
  }
  if (rc == 0 && !bytes.empty() && ReadFileBytes(h, bytes.data(), (DWORD)bytes.size()) != bytes.size()) {
    SaveLastError(ZE_SYSTEM);
    rc = ZE_SYSTEM;
  }
  CloseFileHandle(h);
  return rc;
}

}  // namespace

int WarpMeshOp(WarpMesh *mesh, HWND window, int code) {
  if (!mesh) return 0;
  switch (code) {
    case 0:
      if (AllocWarpArrays(mesh) != 0) return ReportError(ZE_NOMEM, nullptr), ZE_NOMEM;
      return 0;
    case 1: return SetUp(mesh, window);
    case 2:
      WarpMeshOp(mesh, window, 5);
      mesh->flags &= ~(WARP_ONWINDOW | WARP_TOOLSTATE | WARP_NOPOINTS | WARP_PLACING);
      if (mesh->proxyId) FreeBitmapHandle(mesh->proxyId);
      mesh->proxyId = 0;
      mesh->sourceStore = nullptr;
      return 0;
    case 3: FreeWarpArrays(mesh); return 0;
    case 4:
      if (ImageRecord *r = WindowRecord(window))
        RedrawWindow(r->Pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return 0;
    case 5:
      if (ImageRecord *r = WindowRecord(window)) RepaintFromScreenCache(r, nullptr);
      return 0;
    default: return 0;
  }
}

int WarpMeshFile(WarpMesh *mesh, const char *path, int mode) {
  if (!mesh || !path) return ZE_REPORTED;
  if (mode == 1) {
    const std::vector<uint8_t> bytes = EncodeWarpMeshFile(mesh);
    if (bytes.empty()) return 0;
    // A new file beside the old one replaces it only once complete.
    if (!WriteFileReplacing(path, std::string(bytes.begin(), bytes.end()))) {
      SaveLastError(ZE_SYSTEM);
      ReportError(ZE_SYSTEM, path);
      return ZE_REPORTED;
    }
    return 0;
  }
  std::vector<uint8_t> bytes;
  int rc = ReadWhole(path, bytes);
  if (rc == 0) rc = DecodeWarpMeshFile(bytes.data(), bytes.size(), mesh);
  if (rc == 0) return 0;
  if (rc == kWarpFileInvalid)
    ErrorBox(nullptr, GetResString(IDS_LOADWARPMESH), MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_WARPMESHFILE),
             path);
  else
    ReportError(rc, path);
  return ZE_REPORTED;
}

int QueueImageWarp(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  WarpMesh &m = o->warp;
  if (mode == QH_TOKEN) {
    o->fileName[0] = 0;
    m.sourceWindow = window;
    return QR_DISPATCH;
  }
  const char *keyword = queue->param ? queue->param->keyword : "";
  const bool dialogPending = (queue->flags & QF_SHOWDIALOG) != 0;
  if (mode == QH_PARAM && strcmp(keyword, "MESHNAME=") == 0) {
    char name[MAX_PATH] = "";
    if (int r = QueueHookParamName(queue, name, sizeof name, true)) return r;
    if (name[0]) {
      // The arrays are the user's options' until the file gives this line
      // its own.
      if (g_optionBlock && m.pointInfo == g_optionBlock->warp.pointInfo)
        m.pointInfo = nullptr, m.points = nullptr, m.selection = nullptr;
      if (WarpMeshFile(&m, name, 0) != 0) return QR_PROCESS;
      m.flags |= WARP_LASTMESH;
      return QR_DISPATCH;
    }
    if (!dialogPending) {
      CopyText(queue->errorText, sizeof queue->errorText, GetResString(IDS_ERR_WARPMESHNAME));
      return QR_SYNTAX;
    }
    return QR_DISPATCH;
  }
  if (mode == QH_PARAM && strcmp(keyword, "SOURCE=") == 0 && !dialogPending) {
    char name[MAX_PATH] = "";
    if (int r = QueueHookParamName(queue, name, sizeof name, true)) return r;
    HWND found = name[0] ? FindImageWindowByName(name, nullptr) : window;
    if (!found && m.area != WARP_CLIPBOARD) {
      CopyText(queue->errorText, sizeof queue->errorText, GetResString(IDS_ERR_WARPSOURCE));
      return QR_SYNTAX;
    }
    m.sourceWindow = found;
    return QR_DISPATCH;
  }
  if (mode == QH_FORMAT && strcmp(keyword, "SOURCE=") == 0) {
    const ImageRecord *r =
        m.sourceWindow && m.sourceWindow != window && m.area != WARP_CLIPBOARD ? WindowRecord(m.sourceWindow) : nullptr;
    QueueHookFormatText(queue, "SOURCE=", r ? r->FileName : "");
    return QR_DISPATCH;
  }
  return QR_DISPATCH;
}
