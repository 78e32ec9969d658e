// The queue hooks of the image windows' commands: saving, and choosing the
// window a queue works on.
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/options.h"
#include "core/windows/document.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "formats/files/registry.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstdio>
#include <cstring>

namespace {

// WINDOW:SELECT's window, found while its line is parsed.
thread_local HWND t_foundWindow;
int s_quietSelects;

}  // namespace

namespace {

// PLUGIN=: a plug-in's format named by its description; its FormatId, or
// QR_UNKNOWN with the name as the error. The description is taken as it
// stands: expanded as a file name, its "(*.EXT)" would be a wildcard.
int ParsePluginFormat(QueueContext *queue, int32_t *format) {
  char name[MAX_PATH];
  QueueHookParamName(queue, name, sizeof name, false);
  const int at = FindFormatByName(name);
  if (at < 0 || g_formatRegistry[at].FormatId < FMT_PLUGINSLOT) {
    CopyText(queue->errorText, sizeof queue->errorText, name);
    return QR_UNKNOWN;
  }
  *format = g_formatRegistry[at].FormatId;
  return QR_DISPATCH;
}

// Written for a plug-in's format only: its description.
void FormatPluginFormat(QueueContext *queue, int32_t format) {
  const int at = format >= FMT_PLUGINSLOT ? RegistryIndex(format) : -1;
  if (at >= 0 && g_formatRegistry[at].Description)
    QueueHookFormatText(queue, queue->param->keyword, g_formatRegistry[at].Description);
}

}  // namespace

int QueueFileOpen(HWND, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  if (mode == QH_TOKEN) o->openFormat = -1, o->openReadOnly = 0;
  if (mode == QH_PARAM) return ParsePluginFormat(queue, &o->openFormat);
  if (mode == QH_FORMAT) FormatPluginFormat(queue, o->openFormat);
  return QR_DISPATCH;
}

int QueueFileSave(HWND, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  if (mode == QH_PARAM) return ParsePluginFormat(queue, &o->saveType.format);
  if (mode == QH_FORMAT) FormatPluginFormat(queue, o->saveType.format);
  if (mode == QH_TOKEN) {
    o->fileName[0] = 0;
    o->saveType = kSaveTypeUnset;
  } else if ((mode == QH_PARSED || mode == QH_PARSEDINLINE) && o->saveType.bits % 8) {
    snprintf(queue->errorText, sizeof queue->errorText, "BITS=%d (8, 16, 24, 32 or 40)", o->saveType.bits);
    o->saveType.bits = 0;
    return QR_RANGE;
  }
  return QR_DISPATCH;
}

int QueueWindowSelect(HWND window, QueueContext *queue, int mode) {
  if (!queue) return QR_DISPATCH;
  switch (mode) {
    case QH_TOKEN: t_foundWindow = nullptr; return QR_DISPATCH;
    case QH_PARAM: {
      char name[MAX_PATH];
      if (int r = QueueHookParamName(queue, name, sizeof name, true)) return r;
      t_foundWindow = name[0] ? FindImageWindowByName(name, nullptr) : nullptr;
      return QR_DISPATCH;
    }
    case QH_PARSED:
    case QH_PARSEDINLINE:
      if (!t_foundWindow || !IsWindow(t_foundWindow) || !WindowRecord(t_foundWindow)) {
        CopyText(queue->errorText, sizeof queue->errorText, "Image Window Not Found");
        return QR_SYNTAX;
      }
      if (mode == QH_PARSED) {
        SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)GetParent(t_foundWindow), 0);
        SetQueueWindow(t_foundWindow);
      }
      return QR_DONE;
    case QH_FORMAT: {
      const ImageRecord *r = window ? WindowRecord(window) : nullptr;
      QueueHookFormatText(queue, "WINDOW=", r ? r->FilePath : "");
      return QR_DISPATCH;
    }
    default: return QR_DISPATCH;
  }
}

int QueueWindowNextPrev(HWND, QueueContext *queue, int mode) {
  if (!queue || mode != QH_PARSED || !queue->target || ListImageWindows().size() < 2) return QR_DISPATCH;
  const bool previous = queue->command && queue->command->id == CMD_WindowPrevious;
  HWND child = GetParent(queue->target);
  // The image it leaves is let go before the activation, the one it comes to
  // is held after it.
  SetQueueWindow(nullptr);
  SendMessageA(g_mdiClient, WM_MDINEXT, (WPARAM)child, previous ? 1 : 0);
  const ImageRecord *r = WindowRecord(GetActiveImageWindow());
  SetQueueWindow(r ? r->Pane : nullptr);
  return QR_DONE;
}

void QuietWindowSelect(bool on) { s_quietSelects += on ? 1 : -1; }

void RecordWindowSelect(HWND pane) {
  QueueContext *q = TC().queue;
  if (!q || !(q->flags & QF_RECORDING) || s_quietSelects > 0) return;
  // Only a picture that is there by its file name (a window being opened or
  // made new is the open's or the new's to record).
  const ImageRecord *r = WindowRecord(pane);
  if (!r || !(r->ImageState & IS_HASFILE) || !r->FilePath[0] || r->TaskThreadId || LoadFinishPending(r)) return;
  QueueRecord(pane, q, nullptr, CMD_WindowSelect, 3);
}
