// The image file dialogs' preview thread: the thumbnail of the file under the
// cursor, made off the dialog's thread and stopped by a posted Esc key-up.
#include "formats/dialogs/filedialogs.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "queue/thumbnails/thumbnail.h"
#include <cstring>

namespace {

struct PreviewContext {
  HWND box;
  char *path;  // MemAlloc'd copy, or null
  HANDLE ready;
};

HANDLE s_thread;
DWORD s_threadId;

DWORD WINAPI OpenPreviewThreadProc(void *param) {
  PreviewContext *c = (PreviewContext *)param;
  // The thread's queue exists before its starter may post the stop to it.
  MSG m;
  PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  if (c->ready) SetEvent(c->ready);
  ThumbnailRecord t{};
  t.pictureBox = c->box;
  int rc = ZE_OK;
  if (c->path && c->path[0] && (g_ThumbnailFlag & 1)) rc = MakeFileThumbnail(&t, c->path);
  // A failed thumbnail stays as far as it was read.
  if (rc == ZE_OK) ShowThumbnail(&t);
  FreeThumbnailPixels(&t);
  HWND box = c->box;
  MemFree(c->path);
  MemFree(c);
  if (box && IsWindow(box)) SendMessageA(GetParent(box), WM_COMMAND, kPreviewDone, 0);
  return 0;
}

}  // namespace

void StopOpenPreviewThread() {
  if (!s_thread) return;
  PostThreadMessageA(s_threadId, WM_KEYUP, VK_ESCAPE, 0);
  CloseHandle(s_thread);
  s_thread = nullptr;
  s_threadId = 0;
}

int IsOpenPreviewRunning() { return s_thread && WaitForSingleObject(s_thread, 0) == WAIT_TIMEOUT ? 1 : 0; }

void StartOpenPreviewThread(HWND box, const char *path) {
  StopOpenPreviewThread();
  PreviewContext *c = (PreviewContext *)MemCalloc(1, sizeof *c);
  if (!c) return;
  c->box = box;
  if (path) {
    const size_t n = std::strlen(path) + 1;
    if ((c->path = (char *)MemAlloc(n)) != nullptr) std::memcpy(c->path, path, n);
  }
  if (!c->path || !c->path[0]) {
    OpenPreviewThreadProc(c);
    return;
  }
  UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  c->ready = ready.get();
  s_thread = CreateThread(nullptr, 0, OpenPreviewThreadProc, c, 0, &s_threadId);
  if (!s_thread) {
    MemFree(c->path);
    MemFree(c);
    return;
  }
  // Until its queue exists a posted stop would be lost.
  WaitForSingleObject(ready.get(), 10000);
}
