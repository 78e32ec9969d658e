// Opening a Photo CD file from File Open: the PhotoCD Options dialog's choice
// of resolution (its Photo CD half is here for any procedure of that
// dialog), then the load task, whose worker reads the pack through the Photo
// CD library when the PhotoCDuseKodakDLL mask names the resolution and
// through the image-format library otherwise.
#include "formats/photocd/photocd.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/memory/vimem.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/runtime.h"
#include "core/windows/imagewin.h"
#include "formats/files/registry.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstring>

namespace {

// Radio buttons 32003..32008 in the order of the dialog: resolution indexes.
const int kRadioIndex[] = {2, 1, 0, 3, 4, 5};
constexpr int kFirstRadio = IDC_PCD_RES128;

// The worker: the Photo CD library's reading for the resolutions the mask
// names, the image-format library's (the load task of any library file) for
// the rest.
int PhotoCDLoadTask(TaskRecord *t) {
  if (!PCDCheckImage((const char *)t->Data, PCDResolutionCode((int)t->Page))) return LoadImageTask(t);
  const int rc = PCDOpenImage(t);
  MemFree(t->Data);
  t->Data = nullptr;
  if (rc != ZE_OK && !ListImageWindows().empty()) t->Flags |= TF_NOCHANGED;
  return rc == 1 ? ZE_REPORTED : rc;
}

INT_PTR CALLBACK PhotoCDOptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static RECT s_rect;
  PhotoCDOptions *o = (PhotoCDOptions *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      PhotoCDOptionsInit(dlg, (PhotoCDOptions *)lParam);
      PlaceWindow(dlg, &s_rect);
      return TRUE;
    case WM_COMMAND:
      if (PhotoCDOptionsCommand(dlg, LOWORD(wParam), o)) return TRUE;
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, LOWORD(wParam));
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_PCD_HELP) ShowHelpContext((UINT)-1);
      return FALSE;
    case WM_DESTROY: GetWindowRect(dlg, &s_rect); return FALSE;
  }
  return FALSE;
}

}  // namespace

void PhotoCDOptionsInit(HWND dlg, PhotoCDOptions *o) {
  if (o->index < 0 || o->index > 5) o->index = 0;
  const int mask = PCDGetImageInfo(o->path);
  for (int k = 1; k <= 6; k++) EnableWindow(GetDlgItem(dlg, IDC_PCD_RES128 - 1 + k), (mask >> k) & 1);
  if (!((mask >> PCDResolutionCode(o->index)) & 1)) o->index = 0;
  for (int i = 0; i < 6; i++)
    CheckDlgButton(dlg, kFirstRadio + i, kRadioIndex[i] == o->index ? BST_CHECKED : BST_UNCHECKED);
}

bool PhotoCDOptionsCommand(HWND dlg, int id, PhotoCDOptions *o) {
  if (!o) return false;
  if (id >= kFirstRadio && id < kFirstRadio + 6) {
    o->index = kRadioIndex[id - kFirstRadio];
    return true;
  }
  if (id == IDC_PCD_COLORCORRECT) {
    DoPCDColorCorrect(o->path);
    return true;
  }
  (void)dlg;
  return false;
}

INT_PTR PhotoCDOptionsDialog(HWND owner, PhotoCDOptions *options) {
  Locked<CritSec> lock(g_dialogLock);
  PhotoCDOptions copy = *options;
  const INT_PTR rc = RunDialogParam(g_instance, IDD_PHOTOCDOPTIONS, owner, PhotoCDOptionsProc, (LPARAM)&copy);
  if (rc == IDOK) *options = copy;
  return rc;
}

int StartPhotoCDLoad(HWND window, const char *path, int command) {
  char full[MAX_PATH];
  if (GetFullPathNameA(path, sizeof full, full, nullptr) - 1u < sizeof full - 1u) path = full;
  PhotoCDOptions options{path, 0};
  if (!QueueSkipsDialog() && PhotoCDOptionsDialog(g_frame, &options) != IDOK) return 2;
  return StartLoadTaskWith(PhotoCDLoadTask, window, path, FMT_PHOTOCD, command, options.index, 1);
}
