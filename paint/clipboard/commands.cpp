// The clipboard's commands: erase it, save it to a file (a task on the
// clipboard's phantom window, rows in the file's order), load it, the paste
// commands and the file a paste takes, and a new image filled from the
// clipboard; the owner of painting's menu commands in the command table.
#include "paint/brushes/set.h"
#include "paint/clipboard/system.h"
#include "formats/library/importlib.h"
#include "paint/rowkernels.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/document.h"
#include "core/windows/imagewin.h"
#include "core/windows/saveswap.h"
#include "formats/dialogs/filedialogs.h"
#include "formats/dialogs/saveopts.h"
#include "formats/files/drivers.h"
#include "formats/files/registry.h"
#include "panels/dialogs/newimagecalc.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include "geometry/geometry.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

int CmdPaste(CommandCall &call);

namespace {

// Writes the clipboard through the driver into path, bottom row first or,
// when the driver writes the top row first, from the top. The record is
// the file's, made for this write.
int WriteClipboardRows(ClipboardRecord *clip, ImageRecord *rec, const char *path, FileFormatRecord *so) {
  const FormatDriver &drv = GetFormatDriver(rec->FormatId);
  int rc = drv.createWrite(path, rec, clip->pixelBytes, so);
  if (rc != ZE_OK) return rc;
  const int W = rec->Width, H = rec->Height;
  const bool down = (rec->ImageFlags & IF_TOPFIRST) != 0;
  uint8_t *buffer = nullptr;
  EscapePoll escape;
  rc = drv.beginWrite(rec, &buffer);
  for (int i = 0; rc == ZE_OK && i < H; i++) {
    if (!buffer) {
      rc = ZE_UNSUPPORTED;
      break;
    }
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    const unsigned flags = g_SpillFileNoSwap ? (unsigned)GR_DIRECTSPILL : 0u;
    if ((rc = GetClipboardImageRows(clip, buffer, 0, W - 1, down ? H - 1 - i : i, flags)) != ZE_OK) break;
    rc = drv.writeNextRow(rec, &buffer);
    StatusProgress(clip->window, -1);
  }
  if (rc == ZE_OK) return drv.finishWrite(rec);
  drv.close(rec);
  return rc;
}

int ClipboardSaveWorker(TaskRecord *t) {
  ClipboardRecord *clip = &g_clipboard;
  char *path = (char *)t->Data;
  FileFormatRecord *so = (FileFormatRecord *)t->FormatOrOptions;
  WaitClipboardMutex(clip, 1);
  ImageRecord *rec = clip->store ? NewImageRecord() : nullptr;
  int rc = ZE_OK;
  if (!clip->store) {
    rc = ZE_OK;
  } else if (!rec) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", "Unable to Allocate Virtual Image Struct");
    rc = ZE_REPORTED;
  } else {
    rec->Width = clip->rows.Width, rec->Height = clip->rows.Height, rec->PixelBytes = clip->pixelBytes;
    rec->FormatId = so->FormatId;
    rec->BitsPerPixel = so->MaxBits < 8 ? 8 : so->MaxBits;
    rec->AspectX = clip->aspect[0] ? clip->aspect[0] : g_AspectImage,
    rec->AspectY = clip->aspect[1] ? clip->aspect[1] : 100;
    rec->Resolution[0] = g_ResolutionDefaultX, rec->Resolution[1] = g_ResolutionDefaultY;
    rec->FileHandle = INVALID_HANDLE_VALUE;
    rec->ImageFlags = clip->flags & CLIP_CMYK ? (uint32_t)IF_CMYK : 0u;
    if (g_FileSaveOrgVert == 2) rec->ImageFlags |= IF_TOPFIRST;
    CopyText(rec->FileName, sizeof rec->FileName, PathFileName(path).c_str());
    char desc[64];
    DescribeImage(rec, desc, sizeof desc);
    StatusPrintf(clip->window, GetResString(IDS_STATUS_SAVING), rec->FileName, desc);
    StatusProgress(clip->window, rec->Height);
    // Written under a name of its own and swapped in once complete: a failed
    // or killed save leaves the user's file as it was.
    SaveSwap swap;
    rc = BeginSaveSwap(&swap, path, false, false);
    if (rc == ZE_OK) {
      CopyText(rec->FilePath, sizeof rec->FilePath, swap.written.c_str());
      rc = WriteClipboardRows(clip, rec, swap.written.c_str(), so);
      FreeDriverState(rec);
      if (rc != ZE_OK)
        ReportError(rc, rc == ZE_CANCELLED ? nullptr : path);
      else
        rc = CompleteSaveSwap(&swap);
    }
    EndSaveSwap(&swap);
    StatusProgress(clip->window, 0);
    StatusPrintf(clip->window, "%s", "");
    if (rc != ZE_OK) rc = ZE_REPORTED;
  }
  MemFree(rec);
  ReleaseClipboardMutex(clip);
  return rc == ZE_OK ? 0 : 1;
}

void ClipboardSaveDone(TaskRecord *t) {
  PlayWarningSound();
  MemFree(t->Data);
  MemFree((void *)t->FormatOrOptions);
  MemFree(t);
}

// Reads the file of rec (opened by its driver) into the clipboard, first
// row read into row 0 and upward, or from the last row down when the file
// holds its top row first; pixels of files without alpha are opaque.
int ReadFileIntoClipboard(ClipboardRecord *clip, ImageRecord *rec) {
  const int W = rec->Width, H = rec->Height, pb = rec->PixelBytes > 0 ? rec->PixelBytes : 4;
  const bool cmyk = (rec->ImageFlags & IF_CMYK) != 0;
  if (W > g_MaxImageWidth) {
    // The rows go through the task row buffers, MaxImageWidth wide.
    ErrorBox(nullptr, nullptr, MB_OK, "File '%s' %s", rec->FilePath, GetResString(IDS_ERR_IMAGETOOWIDE));
    return ZE_REPORTED;
  }
  if (BeginClipboardImage(clip, W, H, pb) != ZE_OK) return ZE_REPORTED;
  const int rc = ReadImageFileRows(clip->window, clip->store, rec, 1);
  if (rc == ZE_OK) {
    clip->originX = rec->Offset[0], clip->originY = rec->Offset[1];
    clip->aspect[0] = rec->AspectX, clip->aspect[1] = rec->AspectY;
    clip->flags = (clip->flags & ~(uint32_t)CLIP_CMYK) | CLIP_FROMFILE | CLIP_HOLDS | (cmyk ? CLIP_CMYK : 0u);
  } else {
    ClipboardClear(clip);
  }
  ReleaseClipboardMutex(clip);
  return rc;
}

int ClipboardLoadWorker(TaskRecord *t) {
  ClipboardRecord *clip = &g_clipboard;
  char *path = (char *)t->Data;
  ImageRecord *rec = NewImageRecord();
  if (!rec) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", "Unable to Allocate Virtual Image Struct");
    return 1;
  }
  rec->FormatId = (int32_t)t->FormatOrOptions;
  rec->FileHandle = INVALID_HANDLE_VALUE;
  CopyText(rec->FilePath, sizeof rec->FilePath, path);
  CopyText(rec->FileName, sizeof rec->FileName, PathFileName(path).c_str());
  const FormatDriver &drv = GetFormatDriver(rec->FormatId);
  int rc = drv.openRead(path, rec, 4, OPEN_BUFFERED | OPEN_READONLY);
  if (rc == ZE_OK) {
    rc = ReadFileIntoClipboard(clip, rec);
    drv.close(rec);
  }
  FreeDriverState(rec);
  MemFree(rec);
  if (rc != ZE_OK && rc != ZE_REPORTED) ReportError(rc, rc == ZE_CANCELLED ? nullptr : path);
  return rc == ZE_OK ? 0 : 1;
}

void ClipboardLoadDone(TaskRecord *t) {
  PlayWarningSound();
  UpdateClipboardCommands(nullptr);
  MemFree(t->Data);
  MemFree(t);
}

// Clipboard Load: the file and type of a queue line, else those chosen in
// "Open Image File" (which a recorded line then names); read by the
// program's own drivers.
int CmdClipboardLoad(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  ClipboardRecord *clip = &g_clipboard;
  OptionBlock &o = ThreadOptions();
  if (!QueueSkipsDialog()) {
    char path[MAX_PATH];
    int index = -1;
    if (!AskFileName(c.pane, FDLG_OPENNOREADONLY, "Open Image File", nullptr, path, &index)) return 0;
    const int id = CheckFileFormat(path, index, FF_OWNDRIVER);
    if (id < 0) return 0;
    CopyText(o.fileName, sizeof o.fileName, path);
    o.openFormat = id;
  }
  const int format = o.openFormat >= 0 ? o.openFormat : GetFileFormatId(o.fileName);
  const int at = RegistryIndex(format);
  if (!clip->window || !o.fileName[0] || at < 0) return 0;
  if (!(g_formatRegistry[at].Flags & FF_OWNDRIVER)) return CmdOwnerStandIn(c);
  char *path = (char *)MemCalloc(1, strlen(o.fileName) + 1);
  TaskRecord *t = path ? (TaskRecord *)MemCalloc(1, sizeof(TaskRecord)) : nullptr;
  if (!t) {
    MemFree(path);
    ReportError(ZE_NOMEM, o.fileName);
    return 0;
  }
  strcpy(path, o.fileName);
  t->Worker = ClipboardLoadWorker;
  t->Window = clip->window;
  t->CommandId = CMD_FileClipboardLoad;
  t->Data = path;
  t->FormatOrOptions = g_formatRegistry[at].FormatId;
  t->Finish = ClipboardLoadDone;
  UniqueHandle h(StartTask(clip->window, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (!h && !QueuePlaying()) {
    MemFree(path), MemFree(t);
    ReportError(ZE_SYSTEM, nullptr);
    return 0;
  }
  RecordCommand(c, c.command);
  return 0;
}

}  // namespace

int SelectImageFile(HWND owner, const char *title, char *path, int *format) {
  int index = -1;
  if (!AskFileName(owner, FDLG_OPENNOREADONLY, title, nullptr, path, &index)) return 2;
  return (*format = CheckFileFormat(path, index, FF_OPENABLE)) < 0 ? 2 : 1;
}

int32_t OpenPasteFile(CommandCall &c, const BitmapEntry **entry) {
  OptionBlock &o = ThreadOptions();
  int format = -1;
  if (QueueSkipsDialog()) {
    if (!o.fileName[0]) return 0;
    format = o.openFormat;
  } else {
    char path[MAX_PATH];
    if (SelectImageFile(c.pane, "Select Image File", path, &format) != 1) return 0;
    // A file of several pages asks which one.
    int page = 0;
    if (ChooseImagePage(path, &page, 1) < 0) return 0;
    // What a recorded line then names.
    CopyText(o.fileName, sizeof o.fileName, path);
    o.openFormat = format;
    o.paste.page = page;
  }
  BitmapEntry *e = nullptr;
  const int32_t id = OpenImportBitmap(o.fileName, format, o.paste.page, 0, &e);
  *entry = e;
  return id;
}

namespace {

// Clipboard Save: the name and type of a queue line, else those chosen in
// "Save Image File" and the save options that follow it (which a recorded
// line then names).
int CmdClipboardSave(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  ClipboardRecord *clip = &g_clipboard;
  if (!ClipboardHoldsImage() || !clip->window) return 0;
  OptionBlock &o = ThreadOptions();
  const bool asked = !QueueSkipsDialog();
  char chosen[MAX_PATH] = "";
  int chosenId = -1;
  if (asked) {
    int index = -1;
    if (!AskFileName(c.pane, FDLG_SAVE, "Save Image File", nullptr, chosen, &index)) return 0;
    if ((chosenId = CheckFileFormat(chosen, index, FF_OWNDRIVER)) < 0) return 0;
  }
  const char *name = asked ? chosen : o.fileName;
  const int at = RegistryIndex(asked ? chosenId : o.saveType.format >= 0 ? o.saveType.format : GetFileFormatId(name));
  if (!name[0] || at < 0) {
    ErrorBox(c.pane, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s", "The Image Name is Blank or Missing.");
    return 0;
  }
  if (!SaveTargetAllowed(c.pane, name, nullptr)) return 0;
  FileFormatRecord *so = (FileFormatRecord *)MemCalloc(1, sizeof(FileFormatRecord));
  char *path = (char *)MemCalloc(1, strlen(name) + 1);
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  if (!so || !path || !t) {
    MemFree(so), MemFree(path), MemFree(t);
    ReportError(ZE_NOMEM, name);
    return 0;
  }
  {
    Locked<CritSec> lock(g_optionsLock);
    *so = g_formatRegistry[at];
  }
  // The clipboard's own depth, then what the line asks.
  so->MaxBits = clip->pixelBytes * 8;
  so->Color = clip->flags & CLIP_CMYK ? 2 : 1;
  so->Quality = 0;
  so->Extra = nullptr;
  SaveDithering(*so) = 0;
  if (!asked) ApplySaveType(o.saveType, so);
  SaveJpegQuality(*so) = o.saveQuality >= 1 && o.saveQuality <= 100 ? o.saveQuality : 100;
  if (so->FormatId < FMT_PLUGINSLOT) FitSaveOptions(so);
  if (asked) {
    if (ImageSaveOptions(nullptr, so) != 1) {
      MemFree(so), MemFree(path), MemFree(t);
      return 0;
    }
    CopyText(o.fileName, sizeof o.fileName, chosen);
    o.saveType = SaveTypeOf(*so);
  }
  strcpy(path, name);
  t->Worker = ClipboardSaveWorker;
  t->Window = clip->window;
  t->Image = nullptr;
  t->CommandId = CMD_FileClipboardSave;
  t->Data = path;
  t->FormatOrOptions = (intptr_t)so;
  t->Finish = ClipboardSaveDone;
  UniqueHandle h(StartTask(clip->window, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (!h && !QueuePlaying()) {
    MemFree(so), MemFree(path), MemFree(t);
    ReportError(ZE_SYSTEM, nullptr);
    return 0;
  }
  RecordCommand(c, c.command);
  return 0;
}

int CmdClipboardErase(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  WaitClipboardMutex(&g_clipboard, 1);
  ClipboardClear(&g_clipboard);
  ReleaseClipboardMutex(&g_clipboard);
  RecordCommand(c, c.command);
  UpdateClipboardCommands(c.window);
  return 0;
}

}  // namespace

// ---- A new image filled from the clipboard

namespace {

struct FillNewJob {
  int system;  // from the Windows clipboard
};

// The clipboard's rows over the new image from its top-left corner, as much
// of them as the image holds; a cut or copy blended by its alpha over the
// canvas unless CopyOverCanvasColor, a loaded file or the Windows
// clipboard's picture as it is.
int FillNewWorker(TaskRecord *t) {
  HWND window = t->Window;
  ImageRecord *r = WindowRecord(window);
  ClipboardRecord *clip = &g_clipboard;
  const bool system = ((FillNewJob *)t->Data)->system != 0;
  if (!r) return 1;
  int sw = 0, sh = 0, sb = 4;
  if (system) {
    if (ReadSystemClipboardImage(clip, &sw, &sh) != ZE_OK) return 1;
  } else {
    WaitClipboardMutex(clip, 1);
    if (!clip->store) {
      ReleaseClipboardMutex(clip);
      return 1;
    }
    sw = clip->rows.Width, sh = clip->rows.Height, sb = clip->pixelBytes;
    if (clip->image) r->Punch[0] = clip->image->Punch[0], r->Punch[1] = clip->image->Punch[1];
  }
  const bool blend = !system && !(clip->flags & CLIP_FROMFILE) && !g_CopyOverCanvasColor;
  const int fromModel = !system && ((clip->flags & CLIP_CMYK) || sb == 5) ? ROWMODEL_CMYK : ROWMODEL_RGB;
  const int toModel = ImageRowModel(r);
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  const int w = std::min(r->Width, sw), h = std::min(r->Height, sh);
  std::vector<uint8_t> row, under;
  int rc = ZE_OK;
  try {
    row.resize((size_t)w * (size_t)std::max(sb, pb) + 8);
    under.resize((size_t)w * (size_t)pb + 8);
  } catch (const std::bad_alloc &) {
    rc = ZE_NOMEM;
  }
  if (rc == ZE_OK) {
    UndoBeginEdit(window);
    UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
    StatusPrintf(window, "%s %s", "Copying From Clipboard,", kEscText);
    EscapePoll escape;
    for (int k = 0; k < h && rc == ZE_OK; k++) {
      if (escape()) {
        rc = ZE_CANCELLED;
        break;
      }
      // Row k from the top of each.
      const int y = r->Height - 1 - k, s = sh - 1 - k;
      rc = system ? ReadSystemClipboardRow(row.data(), 0, w - 1, s)
                  : GetClipboardImageRows(clip, row.data(), 0, w - 1, s, 0);
      if (rc != ZE_OK) break;
      if (sb != pb || fromModel != toModel) ConvertRowFormat(row.data(), w, sb, pb, fromModel, toModel);
      const uint8_t *put = row.data();
      if (blend) {
        if ((rc = GetImageRows(window, under.data(), 0, w - 1, y, 0)) != ZE_OK) break;
        BlendRowByAlpha(row.data(), under.data(), w, 0, nullptr, pb);
        put = under.data();
      }
      rc = PutImageRows(window, put, 0, w - 1, y, 0);
    }
    StatusPrintf(window, "%s", "");
    UpdateScreenCache(r, SCU_END, nullptr, 0);
  }
  if (system)
    ReleaseSystemClipboard(nullptr);
  else
    ReleaseClipboardMutex(clip);
  if (rc == ZE_OK) return 0;
  ReportError(rc, rc == ZE_CANCELLED ? nullptr : "Unable to Copy From Clipboard");
  return 1;
}

void FillNewDone(TaskRecord *t) {
  PlayWarningSound();
  MemFree(t->Data);
  MemFree(t);
}

}  // namespace

int FillNewImageFromClipboard(HWND pane, int preset) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 2;
  // The Windows clipboard when it offers a picture (read, and any fault in
  // it told, by the task), else the internal one.
  const bool system = preset == PRESET_COPYSYSCLIPBOARD &&
                      (IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP));
  if (!system && !ClipboardHoldsImage()) return 2;
  FillNewJob *job = (FillNewJob *)MemCalloc(1, sizeof(FillNewJob));
  TaskRecord *t = job ? (TaskRecord *)MemCalloc(1, sizeof(TaskRecord)) : nullptr;
  if (!t) {
    MemFree(job);
    ReportError(ZE_NOMEM, r->FileName);
    return 2;
  }
  job->system = system;
  t->Worker = FillNewWorker;
  t->Window = pane;
  t->Image = r;
  t->CommandId = CMD_FileNew;
  t->Data = job;
  t->Finish = FillNewDone;
  return StartTaskRecord(t, r->FileName) == ZE_OK ? 1 : 2;
}

int PaintCommand(CommandCall &call) {
  switch (call.command) {
    // Esc's Cancel discards a floating fill overlay; no other paint operation
    // can be under way yet, so it must not answer a cancelled load or apply
    // with a second box.
    case CMD_WindowPunch: return CmdWindowPunch(call);
    case CMD_EditCancel: {
      if (ThreadOptions().words[OB_SUBMODE] == SUBMODE_PASTEFRAME) return CancelPasteFrame(call);
      if (ThreadOptions().words[OB_SUBMODE] == SUBMODE_WARP) return CancelWarpTool(call);
      const int tool = ThreadOptions().words[OB_TOOL];
      if ((tool == CMD_ToolsFills || tool == CMD_ToolsMagic) && call.record)
        FillToolMouse(call.pane, WM_COMMAND, CMD_EditCancel, 0);
      return 0;
    }
    case CMD_ToolsBrush:
    case CMD_BrushPaint:
    case CMD_BrushClone:
    case CMD_BrushGet:
    case CMD_BrushPull:
    case CMD_BrushSmudge:
    case CMD_BrushDodge:
    case CMD_BrushDodgeLevel:
    case CMD_BrushApply1X:
    case CMD_BrushSoft:
    case CMD_BrushHard:
    case CMD_BrushSize:
    case CMD_BrushLine:
    case CMD_BrushConnect:
    case CMD_BrushCustom:
    case CMD_BrushSetup: return BrushCommand(call);
    case CMD_BrushOptions: return CmdBrushOptions(call);
    case CMD_BrushesNew:
    case CMD_BrushesLoad:
    case CMD_BrushesAppend:
    case CMD_BrushesSave: return CmdBrushFiles(call);
    case CMD_FileClipboardClear: return CmdClipboardErase(call);
    case CMD_FileClipboardSave: return CmdClipboardSave(call);
    case CMD_FileClipboardLoad: return CmdClipboardLoad(call);
    case CMD_FileClipboardCopySys:
    case CMD_FileClipboardSysCopy: return CmdClipboardExchange(call);
    case CMD_EditPaste:
    case CMD_EditPasteInternal:
    case CMD_EditPasteAtOffset:
    case CMD_EditPasteFrom:
    case CMD_EditPasteFrame:
    case CMD_EditPasteFile:
    case CMD_EditPasteSystem: return CmdPaste(call);
    case CMD_EditDupe: {
      // A duplicate of what the clipboard holds is a paste at the duplicate offset.
      CommandCall at = call;
      at.command = CMD_EditPasteAtOffset;
      return CmdPaste(at);
    }
    default: return CmdOwnerStandIn(call);
  }
}
