// Image > Resize/Rotate (6402): a new image made from the whole image, a
// region of it or the internal clipboard, scaled, mirrored, turned and set
// on a canvas with borders, by the paste task with the replace masking; or,
// when only the resolution changed, the image's resolution set. The queue
// line IMAGE:RESIZE/ROTATE fills the settings.
#include "geometry/geometry.h"
#include "geometry/resize/resizecalc.h"
#include "geometry/resize/resizewin.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include <cmath>
#include <cstring>

void InitResizeRotate(ResizeRotateSettings *s) {
  *s = ResizeRotateSettings{};
  s->source = RR_SOURCE_FULL;
  s->scaleX = s->scaleY = 100.0;
  s->angleButton = RR_ANGLE_0;
  s->scaleQuality = s->rotateQuality = 2;
  s->fileType = -1;
  s->dpi = 300;
  s->units = RR_UNITS_PIXELS;
  s->proportion = 100;
}

int QueueResizeRotate(HWND, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  ResizeRotateSettings &s = o->resize;
  if ((mode == QH_PARSED || mode == QH_PARSEDINLINE) && s.source == RR_SOURCE_FILE && !s.fileName[0]) {
    CopyText(queue->errorText, sizeof queue->errorText, "FILENAME=");
    return QR_MISSING;
  }
  // Only a file source names its file (FILENAME= and TYPE=).
  if (mode == QH_FORMAT && s.source == RR_SOURCE_FILE && queue->param && queue->param->count)
    return FormatQueueValue(queue);
  if (mode != QH_TOKEN) return QR_DISPATCH;
  // A line starts from no size, scale, angle or borders: what it leaves out
  // is the source's own.
  s.fileName[0] = 0, s.fileType = -1;
  s.scaleX = s.scaleY = 0.0;
  s.width = s.height = 0;
  s.angle = 0;
  for (int32_t &b : s.borders) b = 0;
  s.dpi = 0;  // the source's, unless the line gives one
  s.units = RR_UNITS_PIXELS;
  s.flags &= ~(uint32_t)(RR_LOCKPROPORTION | RR_LOCKSIZE | RR_DPIONLY);
  return QR_DISPATCH;
}

namespace {

// An image file's size, kind and resolution from its header (its rows are
// read by the paste, into a bitmap of its own). A file the program cannot
// open is refused after telling the user.
bool TakeFile(ResizeRotateSettings &s, int32_t *dpi) {
  if (!s.fileName[0]) return false;
  BitmapEntry *e = nullptr;
  const int32_t id = OpenImportBitmap(s.fileName, s.fileType, s.imageNumber, 0, &e);
  if (id <= 0 || !e) return false;
  const ImageRecord *f = e->image;
  s.fileWidth = s.sourceWidth = f->Width, s.fileHeight = s.sourceHeight = f->Height;
  s.fileKind = s.imageType = f->BitsPerPixel;
  s.fileType = f->FormatId;
  // Its rows come as 4-byte pixels, a CMYK file's by the conversion too.
  s.bytesPerPixel = 4;
  s.flags &= ~(uint32_t)RR_CMYK;
  if (dpi) *dpi = f->Resolution[0];
  FreeBitmapHandle(id);
  return s.sourceWidth > 0 && s.sourceHeight > 0;
}

// No source to read: said with the image's name, as the dialog's OK says it
// when no source could be taken.
void ReportNoSource(const ImageRecord *r) { ReportError(ZE_UNSUPPORTED, r ? r->FileName : ""); }

}  // namespace

bool ResizeTakeSource(ResizeRotateSettings &s, ImageRecord *r, int32_t *dpi) {
  if (dpi) *dpi = 0;
  if (s.source == RR_SOURCE_CLIPBOARD) {
    if (!ClipboardHoldsImage()) return false;
    s.sourceWidth = g_clipboard.rows.Width, s.sourceHeight = g_clipboard.rows.Height;
    s.bytesPerPixel = g_clipboard.pixelBytes;
    s.flags &= ~(uint32_t)RR_CMYK;
    return true;
  }
  if (s.source == RR_SOURCE_FILE) return TakeFile(s, dpi);
  if (s.source != RR_SOURCE_FULL && s.source != RR_SOURCE_WINDOW) return false;
  if (!r || (r->Mutex && IsMutexHeld(r->Mutex))) return false;
  if (s.source == RR_SOURCE_FULL) {
    s.region[0] = s.region[1] = 0, s.region[2] = r->Width - 1, s.region[3] = r->Height - 1;
  } else if (s.region[0] < 0 || s.region[1] < 0 || s.region[2] >= r->Width || s.region[3] >= r->Height ||
             s.region[2] < s.region[0] || s.region[3] < s.region[1]) {
    return false;
  }
  s.sourceWidth = s.region[2] - s.region[0] + 1, s.sourceHeight = s.region[3] - s.region[1] + 1;
  s.bytesPerPixel = r->PixelBytes > 0 ? r->PixelBytes : 4;
  s.imageType = r->BitsPerPixel;
  s.flags = r->ColorModel == COLORMODEL_CMYK ? s.flags | RR_CMYK : s.flags & ~(uint32_t)RR_CMYK;
  if (dpi) *dpi = r->Resolution[0];
  return true;
}

int ImageResizeRotateDialog(HWND window, ResizeRotateSettings *settings) {
  ResizeRotateSettings s;
  {
    Locked<CritSec> lock(g_optionsLock);
    s = *settings;
  }
  ImageRecord *r = WindowRecord(window);
  int32_t sourceDpi = 0;
  const int32_t wanted = s.source;
  if (!ResizeTakeSource(s, r, &sourceDpi)) s.source = 0;
  if (!s.source) {
    s.scaleX = s.scaleY = 100.0;
    s.sourceWidth = s.sourceHeight = 1;
    s.dpi = 300;
    SizeFromScale(&s, 3);
  } else {
    if (s.dpi <= 0) s.dpi = sourceDpi > 0 ? sourceDpi : 300;
    // A size given stands; else the scales give it; neither: one to one.
    if (s.scaleX == 0.0 && s.scaleY == 0.0 && (s.width <= 0 || s.height <= 0)) s.scaleX = s.scaleY = 100.0;
    if (s.width > 0 && s.height > 0) {
      ScaleFromSize(&s, 3);
      InchesFromSize(&s);
    } else if (s.width > 0 || s.height > 0) {
      // One side given: the other keeps the source's proportion.
      if (s.width > 0) {
        s.height = 0;
        KeepProportion(&s, 1);
      } else {
        KeepProportion(&s, 2);
      }
      ScaleFromSize(&s, 3);
      InchesFromSize(&s);
    } else {
      if (s.scaleX == 0.0) s.scaleX = s.scaleY;
      if (s.scaleY == 0.0) s.scaleY = s.scaleX;
      SizeFromScale(&s, 3);
    }
    // The size carries the scales' signs: the paste mirrors by them.
    s.width = std::abs(s.width), s.height = std::abs(s.height);
  }
  if (QueueSkipsDialog()) {
    if (!s.source) {
      // A queue's line has no dialog to show the missing source in; a file
      // that could not be read has been reported by its open.
      if (wanted != RR_SOURCE_FILE) ReportNoSource(r);
      return 2;
    }
    s.previousWidth = s.sourceWidth, s.previousHeight = s.sourceHeight;
    UpdateCanvas(&s);
  } else {
    // The size asked for last stands for a source of the same size.
    if (s.sourceWidth == s.previousWidth && s.sourceHeight == s.previousHeight)
      InchesFromSize(&s);
    else
      SizeFromScale(&s, 3);
    s.previousWidth = s.sourceWidth, s.previousHeight = s.sourceHeight;
    UpdateCanvas(&s);
    const int32_t imageDpi = sourceDpi > 0 ? sourceDpi : r && r->Resolution[0] > 0 ? r->Resolution[0] : 300;
    if (RunResizeRotateDialog(window, &s, s.source == RR_SOURCE_CLIPBOARD ? s.dpi : imageDpi) != 1) return 2;
    s.flags &= ~(uint32_t)RR_DPIONLY;
    // Nothing but the resolution changed: perhaps no new image is wanted.
    const bool dpiOnly = s.source == RR_SOURCE_FULL && r && s.width == r->Width && s.height == r->Height &&
                         s.scaleX == 100.0 && s.scaleY == 100.0 && s.angle == 0 && !s.borders[0] && !s.borders[1] &&
                         !s.borders[2] && !s.borders[3] && s.dpi != r->Resolution[0];
    if (dpiOnly) {
      const int answer =
          ErrorBox(window, "Resize/Rotate", MB_YESNOCANCEL | MB_ICONQUESTION, "%s", GetResString(IDS_ASK_DPIONLY));
      if (answer == IDCANCEL) return 2;
      if (answer == IDNO) s.flags |= RR_DPIONLY;
    }
  }
  Locked<CritSec> lock(g_optionsLock);
  *settings = s;
  return 1;
}

HWND ResizeRotateExecute(HWND window, ResizeRotateSettings *settings) {
  ResizeRotateSettings &s = *settings;
  ImageRecord *r = WindowRecord(window);
  const char *name = r ? r->FileName : "";
  NewImageRequest q{};
  q.Width = s.canvasWidth, q.Height = s.canvasHeight;
  q.BitsPerPixel = s.bytesPerPixel * 8;
  q.PixelBytes = s.bytesPerPixel;
  q.Resolution[0] = q.Resolution[1] = s.dpi;
  q.ColorModel = (s.flags & RR_CMYK) ? COLORMODEL_CMYK : COLORMODEL_RGB;
  q.Paper = ThreadOptions().canvas;
  PasteOptions p;
  InitPasteOptions(&p);
  p.masking = p.pasteMasking = PASTEMASK_REPLACE;
  p.opacity = 255;
  p.bytesPerPixel = s.bytesPerPixel;
  p.scaleX = s.scaleX, p.scaleY = s.scaleY;
  p.width = s.width, p.height = s.height;
  p.angle = s.angle, p.skew = 0;
  p.scaleQuality = s.scaleQuality, p.rotateQuality = s.rotateQuality;
  p.sourceWidth = s.sourceWidth, p.sourceHeight = s.sourceHeight;
  memcpy(p.fillColor, &q.Paper, sizeof p.fillColor < sizeof q.Paper ? sizeof p.fillColor : sizeof q.Paper);
  // The turned source's corners, moved onto the canvas past the borders.
  for (int i = 0; i < 4; i++)
    p.corners[i][0] = s.corners[i][0] - s.box[0] + s.borders[0],
    p.corners[i][1] = s.corners[i][1] - s.box[1] + s.borders[2];
  // The window is new: its canvas has nothing an undo could bring back, so
  // the paste keeps no copy of the rows it writes.
  p.pasteFlags |= PASTE_CORNERSGIVEN | PASTE_READFLAGS;
  PasteSource from{};
  if (s.source == RR_SOURCE_FILE) name = s.fileName;
  if (s.source == RR_SOURCE_FULL || s.source == RR_SOURCE_WINDOW) {
    p.sourceKind = PASTE_FROM_WINDOW;
    from.window = window;
    from.left = s.region[0], from.top = s.region[1], from.right = s.region[2], from.bottom = s.region[3];
  } else if (s.source == RR_SOURCE_CLIPBOARD) {
    p.sourceKind = PASTE_FROM_CLIPBOARD;
  } else if (s.source == RR_SOURCE_FILE) {
    p.sourceKind = PASTE_FROM_FILE;
  } else {
    ReportNoSource(r);
    return nullptr;
  }
  // A canvas wider than the widest image allowed is refused as a new image is.
  if (q.Width > g_MaxImageWidth) {
    ErrorBox(window, "Resize/Rotate", MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_IMAGETOOWIDE), name);
    return nullptr;
  }
  // The file is opened again for the paste, which reads its rows and lets
  // it go; one that cannot be opened now has been reported by name.
  int32_t bitmap = 0;
  if (s.source == RR_SOURCE_FILE) {
    BitmapEntry *e = nullptr;
    if ((bitmap = OpenImportBitmap(s.fileName, s.fileType, s.imageNumber, 0, &e)) <= 0) return nullptr;
  }
  // The paste's band workers are readied while the new window is made (a
  // whole picture: bands but for a few rows).
  ReadyBandWorkers(ProcessorsToUse());
  HWND child = CreateImageWindow(g_frame, &q, 1);
  ImageRecord *nr = child ? WindowRecord(child) : nullptr;
  if (!nr) {
    FreeBitmapHandle(bitmap);
    // The window could not be made: say which image it was for.
    ErrorBox(window, "Resize/Rotate", MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_CREATEWINDOW), name);
    return nullptr;
  }
  PasteImageFrom(nr->Pane, &p, &from, CMD_ImageResizeRotate, bitmap);
  DropPaneDC(nr);
  return child;
}

int CmdImageResizeRotate(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  OptionBlock &o = ThreadOptions();
  if (ImageResizeRotateDialog(c.pane, &o.resize) != 1) return 0;
  ResizeRotateSettings &s = o.resize;
  // Only the resolution changed: the image takes it, no new window.
  if ((s.flags & RR_DPIONLY) && c.record) {
    c.record->Resolution[0] = c.record->Resolution[1] = s.dpi;
    RecordCommand(c, CMD_ImageResizeRotate);
    return 0;
  }
  if (ResizeRotateExecute(c.pane, &s)) RecordCommand(c, CMD_ImageResizeRotate);
  return 0;
}
