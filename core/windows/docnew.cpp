// File New and image windows for rows that other parts of the program
// produce: the record, its memory and its window.
#include "core/windows/document.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "formats/files/imagefile.h"
#include "formats/library/importlib.h"
#include "formats/plugins/plugins.h"
#include "paint/paint.h"
#include "paint/clipboard/system.h"
#include "panels/dialogs/newimagecalc.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include "geometry/geometry.h"
#include <algorithm>
#include <commdlg.h>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

int CheckNewImageGeometry(int width, int height, int pixelBytes, const char *) {
  int block = g_VMBlockSize > 0 ? g_VMBlockSize : 262144;
  if (CheckRowStoreGeometry(width, height, pixelBytes, block, nullptr, nullptr) == ZE_OK) return 1;
  RefuseRowStoreGeometry(width, height, pixelBytes);
  return 0;
}

namespace {

void BuildMainZoomMenu(void *pane) {
  if (IsWindow((HWND)pane)) BuildZoomMenu((HWND)pane, g_mainMenu);
}

// The common part of File New and CreateImageWindow: the record, its memory
// and its window. Null after saying why.
HWND MakeImageWindow(const NewImageRequest *q, int noWait, bool fileNew, HWND statusWindow) {
  const bool cmyk = q->ColorModel != COLORMODEL_RGB;
  const int pb = q->PixelBytes > 0 ? q->PixelBytes : (cmyk ? 5 : 4);
  const char *untitled = GetResString(IDS_UNTITLED);
  if (!CheckNewImageGeometry(q->Width, q->Height, pb, untitled)) return nullptr;
  ImageRecord *r = NewImageRecord();
  if (!r) {
    NoStructBox(statusWindow);
    return nullptr;
  }
  CopyText(r->FilePath, sizeof r->FilePath, untitled);
  CopyText(r->FileName, sizeof r->FileName, untitled);
  r->UndoLevels = g_UndoLevels;
  r->Width = q->Width, r->Height = q->Height;
  r->Offset[0] = q->Offset[0], r->Offset[1] = q->Offset[1];
  r->BitsPerPixel = std::max<int32_t>(q->BitsPerPixel, 8);
  r->FileHandle = INVALID_HANDLE_VALUE;
  r->ColorModel = cmyk ? COLORMODEL_CMYK : COLORMODEL_RGB;
  r->FormatId = fileNew ? (cmyk ? FMT_TIFF : FMT_TARGA) : q->FormatId;
  if (cmyk) r->ImageFlags |= IF_CMYK, r->RowCallback = CMYKRowCallback;
  r->PixelBytes = pb;
  const int aspect = q->AspectX > 0 ? q->AspectX : 100;
  r->AspectX = (int16_t)aspect;
  r->AspectY = (int16_t)(q->AspectY > 0 ? q->AspectY : 100);
  if (fileNew) {
    r->Resolution[1] = q->Resolution[1];
    r->Resolution[0] = aspect != 100 ? (q->Resolution[1] * aspect + 50) / 100 : q->Resolution[1];
  } else {
    r->Resolution[0] = q->Resolution[0], r->Resolution[1] = q->Resolution[1];
  }
  r->PaperColor = q->Paper;
  r->ImageState |= NewImageViewFlags();
  InitViewGeometry(r, 1);
  if (CreateImageMemory(r, 1) != ZE_OK) {
    MemFree(r);
    return nullptr;
  }
  if (!noWait && r->Mutex) WaitForSingleObject(r->Mutex, INFINITE);
  HWND child = CreateImageChild(r);
  if (!child) {
    if (!noWait && r->Mutex) ReleaseMutex(r->Mutex);
    CreateImageMemory(r, 0);
    MemFree(r);
    ErrorBox(nullptr, "Creating New Image Edit Window", MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
    return nullptr;
  }
  if (fileNew) StatusPrintf(statusWindow, "%s", "Creating New Image Edit Window");
  HWND pane = (HWND)GetWindowLongPtrA(child, GWLP_PANE);
  r->Pane = pane;
  r->WindowState |= WST_ACTIVEIMAGE;
  HoldPaneDC(r);
  BuildZoomMaps(r);
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    memset(r->Store.RowFlags, RF_BLANK, (size_t)r->Height);
  }
  SetWindowLongPtrA(child, GWLP_RECORD, (LONG_PTR)r);
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  // The zoom table and the frame's menus belong to the frame's thread, which
  // reads them for the zoom commands; a crop's task makes its window from
  // its own thread.
  RunOnFrameThread(BuildMainZoomMenu, pane);
  SetWindowTextA(child, UpdateImageTitle(child));
  RECT c;
  GetClientRect(child, &c);
  SendMessageA(child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  if (noWait) RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  SetQueueWindow(pane);
  if (fileNew) {
    StatusPrintf(statusWindow, "%s", "");
    DropPaneDC(r);
  }
  return child;
}

}  // namespace

HWND NewImageWindow(HWND statusWindow, const NewImageRequest *q, int noWait) {
  if (!q) return nullptr;
  if (q->Width > g_MaxImageWidth) {
    ErrorBox(statusWindow, nullptr, MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_IMAGETOOWIDE),
             GetResString(IDS_UNTITLED));
    return nullptr;
  }
  return MakeImageWindow(q, noWait, true, statusWindow);
}

HWND CreateImageWindow(HWND owner, const NewImageRequest *q, int noWait) {
  return q ? MakeImageWindow(q, noWait, false, owner) : nullptr;
}

// The new-image request from the New Image dialog's words of the calling
// thread's options (a queue playing without the dialog gives its FILE:NEW
// line's; a size the line leaves out is the settings'). 1 when there is one.
static int AskNewImage(NewImageRequest *q) {
  OptionBlock *o = Options();
  if (!o) return 0;
  const int asked = FileNewDialog(g_frame, o);
  UpdateToolboxColorWells();  // the dialog's canvas well may have changed the colour
  if (asked != 1) return 0;
  *q = NewImageRequest{};
  q->Width = o->newImageWidth, q->Height = o->newImageHeight;
  if (q->Width <= 0 || q->Height <= 0) q->Width = g_NewImagePixels[0], q->Height = g_NewImagePixels[1];
  q->BitsPerPixel = 24;
  q->Resolution[0] = q->Resolution[1] = o->newImageDpi > 0 ? o->newImageDpi : g_ResolutionDefaultX;
  q->ColorModel = o->newImageModel == COLORMODEL_CMYK ? COLORMODEL_CMYK : COLORMODEL_RGB;
  q->Paper = o->canvas;
  return 1;
}

int NewImageCommand() {
  NewImageRequest q;
  if (!AskNewImage(&q)) return 2;
  HWND child = NewImageWindow(g_frame, &q, 1);
  if (!child) return 2;
  const int preset = Options()->newImagePreset;
  ImageRecord *r = WindowRecord(child);
  if (r && (preset == PRESET_COPYCLIPBOARD || preset == PRESET_COPYSYSCLIPBOARD))
    FillNewImageFromClipboard(r->Pane, preset);
  return 1;
}
