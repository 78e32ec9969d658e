// Bitmap objects' pictures: finding a picture file that has moved (its
// objects file's folder, the folder the user named for all of them, else
// "Missing Bitmap" asks), and rendering a picture into a memory buffer at
// the corners an object's frame gives, through the paste's resamplers.
#include "paint/paint.h"
#include "paint/bitmaps/render.h"
#include "paint/paste/quad.h"
#include "paint/rowkernels.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/paths.h"
#include "core/windows/document.h"
#include "formats/files/registry.h"
#include "geometry/resize/resample.h"
#include "core/runtime/options.h"
#include "core/windows/imagewin.h"
#include "effects/filters/procs.h"
#include "effects/effects.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// What "Missing Bitmap" works on; per thread, so that loads in parallel keep
// their own answers.
struct MissingBitmap {
  char oldPath[MAX_PATH];
  char newPath[MAX_PATH];
  char folder[MAX_PATH];  // remembered for the others (flag bit 0)
  int32_t format, page;
  uint32_t flags;  // bit 0: use the folder for other missing bitmaps
};
enum : uint32_t { MISSING_OTHERS = 1 };

thread_local MissingBitmap t_missing;
thread_local char t_objectsFile[MAX_PATH];
// The pictures the user skipped or gave up on while this objects file is
// read: its other objects do not ask for them again.
thread_local std::vector<std::string> t_skipped;

bool Exists(const char *path) {
  const DWORD a = path && path[0] ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The name and extension of path in folder, when that fits and is there.
bool TryFolder(const std::string &folder, const char *path, char *out) {
  if (folder.empty()) return false;
  const std::string tried = folder + PathFileName(path);
  if (tried.size() >= MAX_PATH || !Exists(tried.c_str())) return false;
  CopyText(out, MAX_PATH, tried.c_str());
  return true;
}

RECT s_place;

void EnableOthers(HWND dlg, const MissingBitmap &m) {
  char now[MAX_PATH];
  GetDlgItemTextA(dlg, IDC_MISSING_PATH, now, sizeof now);
  EnableWindow(GetDlgItem(dlg, IDC_MISSING_OTHERS), strcmp(now, m.oldPath) != 0);
}

INT_PTR CALLBACK MissingBitmapProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  MissingBitmap *m = (MissingBitmap *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      m = (MissingBitmap *)lParam;
      SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)m);
      PlaceWindow(dlg, &s_place);
      SendDlgItemMessageA(dlg, IDC_MISSING_PATH, EM_LIMITTEXT, MAX_PATH - 1, 0);
      SetDlgItemTextA(dlg, IDC_MISSING_PATH, m->newPath);
      CheckDlgButton(dlg, IDC_MISSING_OTHERS, (m->flags & MISSING_OTHERS) ? BST_CHECKED : BST_UNCHECKED);
      EnableOthers(dlg, *m);
      return TRUE;
    case WM_DESTROY: GetWindowRect(dlg, &s_place); return FALSE;
    case WM_COMMAND: {
      if (!m) return FALSE;
      const int id = LOWORD(wParam);
      switch (id) {
        case IDC_MISSING_PATH:
          if (HIWORD(wParam) == EN_CHANGE) EnableOthers(dlg, *m);
          return TRUE;
        case IDC_MISSING_BROWSE: {
          char path[MAX_PATH];
          int format = -1;
          if (SelectImageFile(dlg, "Select Image File", path, &format) == 1) {
            m->format = format, m->page = 0;
            SetDlgItemTextA(dlg, IDC_MISSING_PATH, path);
          }
          return TRUE;
        }
        case IDC_MISSING_OTHERS:
          m->flags =
              IsDlgButtonChecked(dlg, id) == BST_CHECKED ? m->flags | MISSING_OTHERS : m->flags & ~MISSING_OTHERS;
          return TRUE;
        case IDC_MISSING_IGNORE: EndDialog(dlg, IDC_MISSING_IGNORE); return TRUE;
        case IDOK: {
          char path[MAX_PATH];
          GetDlgItemTextA(dlg, IDC_MISSING_PATH, path, sizeof path);
          // A folder alone takes the old name and extension.
          std::string full = path;
          if (PathFileName(full).empty()) full += PathFileName(m->oldPath);
          if (full.size() >= MAX_PATH) {
            ErrorBox(dlg, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s", "File Name Is Missing or Invalid");
            return TRUE;
          }
          CopyText(m->newPath, sizeof m->newPath, full.c_str());
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        default: return OptionsDialogButton(dlg, id, IDD_MISSINGBITMAP) ? TRUE : FALSE;
      }
    }
    default: return FALSE;
  }
}

}  // namespace

int MissingBitmapDialog(HWND owner) {
  Locked<CritSec> lock(g_dialogLock);
  MissingBitmap copy = t_missing;
  const INT_PTR rc =
      RunDialogParam(g_instance, IDD_MISSINGBITMAP, owner ? owner : g_frame, MissingBitmapProc, (LPARAM)&copy);
  if (rc == IDOK) t_missing = copy;
  return rc == IDOK ? 1 : rc == IDC_MISSING_IGNORE ? IDC_MISSING_IGNORE : 2;
}

BitmapObjectsFileScope::BitmapObjectsFileScope(const char *objectsFile) {
  // A new objects file starts with no answer kept from the last one.
  t_missing = MissingBitmap();
  t_skipped.clear();
  CopyText(t_objectsFile, sizeof t_objectsFile, objectsFile ? objectsFile : "");
}
BitmapObjectsFileScope::~BitmapObjectsFileScope() {
  t_objectsFile[0] = 0;
  t_skipped.clear();
}

int LocateBitmapFile(char *path, int *format, int *page) {
  bool triedObjects = false, triedOthers = false;
  char original[MAX_PATH];
  CopyText(original, sizeof original, path);
  for (const std::string &skipped : t_skipped)
    if (skipped == original) return 1;
  // What the user gave up on is not asked for again in this objects file.
  auto skip = [&](int answer) {
    try {
      if (t_objectsFile[0]) t_skipped.push_back(original);
    } catch (const std::bad_alloc &) {}
    return answer;
  };
  for (;;) {
    if (Exists(path)) return 0;
    char found[MAX_PATH];
    if (!triedObjects) {
      triedObjects = true;
      if (t_objectsFile[0] && TryFolder(PathFolder(t_objectsFile), path, found)) {
        CopyText(path, MAX_PATH, found);
        continue;
      }
    }
    if (!triedOthers) {
      triedOthers = true;
      if ((t_missing.flags & MISSING_OTHERS) && TryFolder(t_missing.folder, path, found)) {
        CopyText(path, MAX_PATH, found);
        continue;
      }
    }
    // Without the program's frame (the core run by a tool) no one can be
    // asked: the picture is skipped, as Ignore would.
    if (!g_frame) return skip(1);
    // Nor while a queue plays without dialogs: its objects keep their colour
    // and the queue goes on; its log tells which picture was missing.
    if (QueueSkipsDialog()) {
      char text[MAX_PATH + 32];
      FormatText(text, sizeof text, "Unable to Open '%s'", original);
      QueueLog(TC().queue, 2, text, "Missing Bitmap");
      return skip(1);
    }
    MissingBitmap &m = t_missing;
    CopyText(m.oldPath, sizeof m.oldPath, original);
    CopyText(m.newPath, sizeof m.newPath, path);
    m.format = format ? *format : -1, m.page = page ? *page : 0;
    const int answer = MissingBitmapDialog(nullptr);
    if (answer == IDC_MISSING_IGNORE) return skip(1);
    if (answer != 1) return skip(-1);
    CopyText(path, MAX_PATH, m.newPath);
    if (format) *format = m.format;
    if (page) *page = m.page;
    if (m.flags & MISSING_OTHERS) CopyText(m.folder, sizeof m.folder, PathFolder(m.newPath).c_str());
    // A path that is still not there is said so; Retry asks again. (Not a
    // failure of a playing queue: the user answers it.)
    if (!Exists(path) &&
        ErrorBox(nullptr, nullptr, MB_RETRYCANCEL | MB_ICONEXCLAMATION, "Unable to Open '%s'", path) != IDRETRY)
      return skip(-1);
    triedObjects = triedOthers = true;
  }
}

namespace {

// The work area the frame effect reads (as it was) and writes, for the
// engine's buffer readers, which carry no context of their own.
struct WorkArea {
  const uint8_t *in;
  uint8_t *out;
  int width;
};
thread_local WorkArea t_area;

int AreaRead(HWND, uint8_t *row, int x0, int x1, int y, unsigned) {
  memcpy(row, t_area.in + ((size_t)y * (size_t)t_area.width + (size_t)x0) * 4, (size_t)(x1 - x0 + 1) * 4);
  return ZE_OK;
}
int AreaWrite(HWND, const uint8_t *row, int x0, int x1, int y, unsigned) {
  memcpy(t_area.out + ((size_t)y * (size_t)t_area.width + (size_t)x0) * 4, row, (size_t)(x1 - x0 + 1) * 4);
  return ZE_OK;
}
int AreaAbort(int) { return EscapePressed(nullptr) ? 1 : 0; }

}  // namespace

int ApplyBufferEffect(HWND owner, uint8_t *work, const QuadBox &rect, uint8_t *out, size_t stride, const QuadBox *clip,
                      int32_t soften, int32_t erode) {
  const int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
  if (!work || w < 1 || h < 1) return ZE_OK;
  int rc = ZE_OK;
  if (soften > 0 || erode > 0) {
    std::vector<uint8_t> in;
    try {
      in.assign(work, work + (size_t)w * (size_t)h * 4);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    // The engine works on a record of its own that describes the work area
    // and builds its alpha; the image shown meanwhile keeps its own record.
    HWND phantom = CreatePhantomWindow(owner ? owner : g_frame);
    ImageRecord *r = phantom ? WindowRecord(phantom) : nullptr;
    if (!r) {
      if (phantom) DestroyWindow(phantom);
      return ZE_REPORTED;
    }
    r->Width = w, r->Height = h, r->PixelBytes = 4, r->BitsPerPixel = 32, r->ColorModel = COLORMODEL_RGB;
    r->MaskMode = MASK_BUILD, r->MaskPlace = MASK_INSIDE, r->MaskLevel = 255;
    ErodeParams params = {soften, erode, 0};
    ApplyBuffer b = {};
    b.read = b.readUndo = AreaRead;
    b.write = AreaWrite;
    b.abort = AreaAbort;
    b.params = &params;
    t_area = {in.data(), work, w};
    int32_t &transparency = ThreadOptions().words[OB_TRANSPARENCY];
    const int32_t kept = transparency;
    transparency = 255;
    const PixelRect all = {0, 0, w - 1, h - 1};
    rc = ApplyEffect(r->Pane, &all, CoverageBuffer, EFFECT_ERODE, nullptr, &b);
    transparency = kept;
    t_area = {};
    DestroyWindow(phantom);
  }
  if (rc != ZE_OK || !out || !clip) return rc;
  const QuadBox in = {std::max(rect.left, clip->left), std::max(rect.top, clip->top), std::min(rect.right, clip->right),
                      std::min(rect.bottom, clip->bottom)};
  for (int y = in.top; y <= in.bottom && in.left <= in.right; y++)
    memcpy(out + (size_t)(y - clip->top) * stride + (size_t)(in.left - clip->left) * 4,
           work + ((size_t)(y - rect.top) * (size_t)w + (size_t)(in.left - rect.left)) * 4,
           (size_t)(in.right - in.left + 1) * 4);
  return ZE_OK;
}

int RenderBitmapObject(ImageRecord *record, const char *file, const BitmapObjectFrame *frame, const QuadBox &clip,
                       uint8_t *out, size_t stride, int format, int page) {
  if (!out || !frame || !file) return ZE_OK;
  char path[MAX_PATH];
  CopyText(path, sizeof path, file);
  const int located = LocateBitmapFile(path, &format, &page);
  if (located == 1) return ZE_OK;
  if (located != 0) return ZE_CANCELLED;
  const int found = CheckFileFormat(path, format >= 0 ? RegistryIndex(format) : -1, FF_OPENABLE);
  if (found < 0) return ZE_UNSUPPORTED;
  BitmapEntry *e = nullptr;
  const int32_t id = OpenImportBitmap(path, found, page, 0, &e);
  if (id <= 0 || !e) return id < 0 ? ZE_CANCELLED : ZE_REPORTED;
  HWND window = record ? record->Pane : nullptr;
  // A metafile is drawn for the size of the frame's picture.
  int32_t target[2] = {0, 0};
  PasteTargetSize(&target[0], &target[1], frame->corners);
  PrepareImportSource(e, target);
  // The whole picture once: the resamplers read its rows at random.
  if (!ReadImportBitmap(window, id, 1)) return ZE_REPORTED;
  const int w = e->rows.Width, h = e->rows.Height;
  std::vector<uint8_t> pixels;
  try {
    pixels.resize((size_t)w * (size_t)h * 4);
  } catch (const std::bad_alloc &) {
    FreeBitmapHandle(id);
    return ZE_NOMEM;
  }
  int rc = ZE_OK;
  for (int y = 0; y < h && rc == ZE_OK; y++)
    rc = GetBitmapRows(window, id, pixels.data() + (size_t)y * w * 4, 0, w - 1, y);
  FreeBitmapHandle(id);
  if (rc != ZE_OK) return rc;
  BitmapRenderRequest q{};
  q.pixels = pixels.data(), q.width = w, q.height = h;
  memcpy(q.corners, frame->corners, sizeof q.corners);
  q.scaleQuality = g_ObjectBitmapScaleMethod, q.rotateQuality = g_ObjectBitmapRotateMethod;
  const int angle = PasteAngle(frame->angle);
  // Right angles turn exactly at the interpolating quality.
  if (frame->skew == 0 && angle % 900 == 0 && q.rotateQuality > 2) q.rotateQuality = 2;
  q.weights = ResampleWeights(g_VizadEvadFactor);
  q.masking = frame->masking;
  static_assert(sizeof q.key == sizeof(ColorSwatch), "the key is a colour swatch");
  memcpy(q.key, &ThreadOptions().canvas, sizeof q.key);
  StatusPrintf(window, "Rendering Bitmap '%s', Press <Esc> To Cancel.", PathFileName(path).c_str());
  EscapePoll escape;
  auto poll = [](void *context) { return (*(EscapePoll *)context)() ? 1 : 0; };
  const int32_t margin = std::max(frame->effect[0], 0) + std::max(frame->effect[1], 0);
  if (margin <= 0) {
    rc = RenderBitmapStrips(q, clip, out, stride, poll, &escape);
  } else {
    // The frame effect reaches past the clip by its margin on every side.
    const QuadBox area = {clip.left - margin, clip.top - margin, clip.right + margin, clip.bottom + margin};
    const size_t aw = (size_t)(area.right - area.left + 1), ah = (size_t)(area.bottom - area.top + 1);
    std::vector<uint8_t> work;
    try {
      work.resize(aw * ah * 4);
    } catch (const std::bad_alloc &) {
      rc = ZE_NOMEM;
    }
    if (rc == ZE_OK) rc = RenderBitmapStrips(q, area, work.data(), aw * 4, poll, &escape);
    if (rc == ZE_OK)
      rc = ApplyBufferEffect(window ? GetParent(window) : nullptr, work.data(), area, out, stride, &clip,
                             frame->effect[0], frame->effect[1]);
  }
  StatusPrintf(window, "%s", "");
  return rc;
}
