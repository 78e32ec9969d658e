// The brush tool: the controller that sets a stroke up for the current brush
// (ToolEffectSetup), the paint procedure that lays the primary colour, a copy
// of the image (clone, get, pull, smudge) or the image lightened or darkened
// (dodge) through the soft or hard mask, and the tracker that turns presses,
// drags and line clicks on an image pane into dabs, one undo step a stroke.
#include "paint/paint.h"
#include "paint/brushset.h"
#include "paint/brushshape.h"
#include "paint/brushui.h"
#include "paint/custombrush.h"
#include "paint/rowkernels.h"
#include "paint/tablet.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "geometry/geometry.h"
#include "objects/objramp.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

BrushStroke g_brushStroke;

namespace {

// BrushOptionsFlag bits the stroke itself keeps.
enum : int32_t {
  BOF_CONNECTING = 0x1,
  BOF_LINE = 0x2,
  BOF_LINESTART = 0x4,
  BOF_LINEDRAWN = 0x8,
  BOF_BEGINUNDO = 0x10,
  BOF_ZOOMED = 0x20,
  BOF_KEPTATEND = 0x80 | 0x100 | 0x400 | 0x800,  // the pressure choices
};
// BrushUndoMode bits.
enum : int32_t { UNDO_EVERYCLICKS = 1, UNDO_NEWWINDOW = 2, UNDO_NEWBRUSH = 4 };
// Paint procedure operations.
enum {
  OP_SETUP = 1,
  OP_PRESS = 2,
  OP_DAB = 3,
  OP_COLOURS = 6,
  OP_OPACITY = 7,
  OP_RESIZE = 9,
  OP_END = 10,
  OP_ENDRESIZE = 11
};

// The current brush: what it does, its shape and size.
int32_t s_brushCommand = CMD_BrushPaint;
int32_t s_shape = CMD_BrushSoft;
int32_t s_size = -1;                 // -1: BrushSize
int32_t s_angle;                     // of the custom brushes, tenths of a degree
int32_t s_cursorKind = BFB_OUTLINE;  // the current shape's feedback (BFB_*)
int32_t s_rampAt = -1;               // the ramp entry the brush paints while it paints ramps
// The entry at the ramp's position into the stroke, as BrushCycle says.
void TakeRampEntry(HWND window, BrushStroke *s);
enum { kFeedbackTimer = 2104, kFeedbackMs = 100 };

// The tracker's state: one press to its release on one pane, and what the
// copying brushes keep between strokes.
struct BrushTracking {
  HWND pane;         // the pane the stroke is set up for
  int tracking;      // the button is held
  POINT last;        // the last dab (image point)
  int lastPressure;  // ... and the pen's pressure there
  POINT lineStart;   // the line mode's start, while BOF_LINESTART
  int32_t clicksToUndo;
  HWND source;     // the clone's source pane, picked by its first press
  POINT sourceAt;  // ... and the point picked there
  POINT offset;    // source point minus dab point, fixed by the clone's second press
  POINT smudgeAt;  // where the smudge picks up its next dab
  int shift;       // a Shift stroke paints this press's stroke
  int shiftBack;   // ... from the undo copy this many steps back
  POINT pointer;   // the last pane point the pointer was seen at
  bool over;       // ... and it is over the pane
  // A connected stroke's points while the button is held (image points),
  // and where its XOR trail runs on the pane.
  std::vector<BrushCurvePoint> points;
  std::vector<POINT> trail;
  // Ctrl at the press: 1 armed, then 2 along the row or 4 along the column
  // through the press point.
  int constrain;
  POINT pressAt;
  // Line mode's XOR line from the line start (pane points) while the button is held.
  POINT lineFrom, lineTo;
  bool lineShown;
} s_track;
enum { CONSTRAIN_ARMED = 1, CONSTRAIN_ROW = 2, CONSTRAIN_COLUMN = 4 };

// Pen pressure: the curves of its response, and the size a press began
// with while pressure moves the size.
uint8_t s_densityCurve[256], s_sizeCurve[256];
int32_t s_pressureBase = -1;
enum : int32_t {
  BOF_PRESSUREDENSITY = 0x80,
  BOF_PRESSURESIZE = 0x100,
  BOF_RESIZING = 0x200,
  BOF_TOWARDMIN = 0x400,
  BOF_DENSITYINVERTED = 0x800
};

// The Shift stroke: the brush painting the image's undo copy back, set up
// at a Shift press beside the main stroke and ended at its release; and
// the custom brush laying its own pixels.
enum { kShiftStroke = 2312, kCustomImage = 2311 };
BrushStroke s_shiftStroke;

// The effect an effect brush runs: its procedures (free owed while held)
// and the record its row procedure reads through.
struct EffectBrush {
  EffectProcs procs;
  bool held;  // its init ran: its free is owed
  uint32_t accessFlags;
  RowAccessProcs access;
  PixelRect bounds;
} s_effect;
BrushStroke *Active() { return s_track.shift ? &s_shiftStroke : &g_brushStroke; }

int32_t CurrentSize() { return s_size < 0 ? g_BrushSize : s_size; }

enum { kWidestPixel = 5 };  // CMYK and alpha

// ---- The paint procedure: the primary colour through the mask

void FreeBuffers(BrushStroke *s) {
  free(s->mask), free(s->workRow), free(s->brushRow), free(s->fillRow), free(s->opacityTable), free(s->outline);
  free(s->sourceImage), free(s->brushImage);
  s->mask = s->workRow = s->brushRow = s->fillRow = s->opacityTable = s->outline = s->sourceImage = nullptr;
  s->brushImage = nullptr;
}

// What a dab lays: the fill colour, pixels copied from an image, or the
// image itself lightened or darkened.
enum BrushKind { KIND_FILL, KIND_SOURCE, KIND_DODGE, KIND_UNDO, KIND_EFFECT };
enum { kFirstEffectId = 2400, kLastEffectId = 2413 };
BrushKind KindOf(int command) {
  switch (command) {
    case CMD_BrushClone:
    case CMD_BrushGet:
    case CMD_BrushPull:
    case CMD_BrushSmudge: return KIND_SOURCE;
    case CMD_BrushDodge: return KIND_DODGE;
    case kShiftStroke: return KIND_UNDO;
    case kFirstEffectId ... kLastEffectId: return KIND_EFFECT;
    default: return KIND_FILL;
  }
}
bool PaintsByHand(int command) {
  return command == CMD_BrushPaint || command == kCustomImage || KindOf(command) != KIND_FILL;
}

// The colour a dab lays and how it blends, from the image and the options.
void TakeColour(ImageRecord *r, BrushStroke *s) {
  const int pb = s->bytesPerPixel;
  s->combineFlags = TakePaintColour(r, pb, r->MaskMode == MASK_BUILD, s->fillRow, s->width, &s->color);
  int32_t amounts[4];
  s->noise = ImageNoiseAmounts(r, amounts) ? 1 : 0;
  s->hls = r->ColorModel == COLORMODEL_HLS && pb == 4;
  s->hlsKeep = ImagePlaneLocks(r) & 7;
  const int32_t calc = ThreadOptions().words[OB_CALCMODE];
  s->calcMode = r->Link || !calc ? CALC_NORMAL : calc;  // a link lays its source as it is
}

int SoftShape(HWND, BrushStroke *s);

int SetUpPaint(HWND pane, BrushStroke *s) {
  ImageRecord *r = WindowRecord(pane);
  const int64_t rowBytes = BrushBufferBytes(s->width, 1, s->bytesPerPixel);
  // The brush row also takes a source row of another depth before converting it.
  const int64_t wideBytes = BrushBufferBytes(s->width, 1, kWidestPixel);
  const int64_t maskBytes = BrushBufferBytes(s->width, s->height, 1);
  const bool copies = KindOf(s->command) == KIND_SOURCE;
  const int64_t sourceBytes = copies ? BrushBufferBytes(s->width, s->height, s->bytesPerPixel) : 0;
  if (!r || rowBytes < 0 || wideBytes < 0 || maskBytes < 0 || sourceBytes < 0) return ZE_NOMEM;
  s->mask = (uint8_t *)malloc((size_t)maskBytes);
  s->workRow = (uint8_t *)malloc((size_t)rowBytes);
  s->brushRow = (uint8_t *)malloc((size_t)wideBytes);
  s->fillRow = (uint8_t *)malloc((size_t)rowBytes);
  s->opacityTable = (uint8_t *)malloc(256);
  if (copies) s->sourceImage = (uint8_t *)calloc((size_t)sourceBytes, 1);
  if (!s->mask || !s->workRow || !s->brushRow || !s->fillRow || !s->opacityTable || (copies && !s->sourceImage)) {
    FreeBuffers(s);
    return ZE_NOMEM;
  }
  s->tableDensity = -1;
  const int rc = s->shapeProc(pane, s);
  if (rc != ZE_OK) {
    FreeBuffers(s);
    return rc;
  }
  // The soft brush's feedback is a circle; the others show their outline.
  if (s->shapeProc != SoftShape && s_cursorKind == BFB_OUTLINE &&
      BuildBrushOutlineBitmap(s->mask, s->width, s->height, &s->outline) != ZE_OK)
    s->outline = nullptr;
  TakeColour(r, s);
  return ZE_OK;
}

// A reader that declines a row (an undo row never saved) leaves it to the image.
int ReadThrough(BrushRowReader reader, HWND pane, uint8_t *row, int x0, int x1, int y, unsigned flags) {
  const int rc = reader(pane, row, x0, x1, y, flags);
  return rc == ZE_UNDOROW ? GetImageRows(pane, row, x0, x1, y, flags) : rc;
}

// The source-row procedure of the copying brushes: the brush's square of
// source's image centred on (cx, cy) into sourceImage (row 0 the top), the
// mask as its alpha, converted to the stroke's depth and plane model. What
// lies outside the source image stays clear.
int PickSource(HWND source, BrushStroke *s, int cx, int cy) {
  const int pb = s->bytesPerPixel, w = s->width, h = s->height;
  memset(s->sourceImage, 0, (size_t)w * h * pb);
  ImageRecord *src = source && IsWindow(source) ? WindowRecord(source) : nullptr;
  if (!src) return ZE_OK;
  const int sourcePb = src->PixelBytes > 0 ? src->PixelBytes : 4;
  const int left = cx - s->radiusX, bottom = cy + s->radiusY - h + 1;
  const int c0 = std::max(left, 0), c1 = std::min(left + w - 1, src->Width - 1);
  if (c0 > c1) return ZE_OK;
  const int n = c1 - c0 + 1;
  unsigned readFlags = 0, writeFlags = 0;
  ApplyIoFlags(&readFlags, &writeFlags);
  readFlags |= GR_NOUNDO;  // only read: the source's rows are not this stroke's undo
  for (int i = 0; i < h; i++) {
    const int row = bottom + h - 1 - i;
    if (row < 0 || row >= src->Height) continue;
    uint8_t *in = s->brushRow;
    int rc = s->readRow[1](source, in, c0, c1, row, readFlags);
    if (rc == ZE_UNDOROW) rc = s->readRow[0](source, in, c0, c1, row, readFlags);
    if (rc == ZE_OK && src->Link) rc = GetLinkedSourceRow(source, in, c0, c1, row, 0);
    if (rc != ZE_OK) return rc;
    if (sourcePb != pb) ConvertPixelRow(in, n, sourcePb, pb);
    uint8_t *out = s->sourceImage + ((size_t)i * w + (c0 - left)) * pb;
    memcpy(out, in, (size_t)n * pb);
    if (s->hls) ConvertRowToHLS(out, n);
    TransferRowAlpha(out, s->mask + (size_t)i * w + (c0 - left), n, 1, pb);
  }
  return ZE_OK;
}

// One dab centred on image point (x, y), row 0 the bottom row.
int Dab(HWND pane, BrushStroke *s, int x, int y) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !s->mask) return ZE_OK;
  if (s->tableDensity != s->density) {
    BuildBrushOpacityTable(s->opacityTable, s->opacity, s->density);
    s->tableDensity = s->density;
  }
  const BrushKind kind = KindOf(s->command);
  // The smudge carries what lies under its last dab to this one.
  const POINT from = s_track.smudgeAt;
  if (s->command == CMD_BrushSmudge) s_track.smudgeAt = {x, y};
  // The brush's top-left pixel lies radiusX left of and radiusY above the
  // point, as the picture shows it (rows count from the bottom).
  const int left = x - s->radiusX, bottom = y + s->radiusY - s->height + 1;
  const int x0 = std::max(left, (int)s->extent.left), x1 = std::min(left + s->width - 1, (int)s->extent.right);
  const int y0 = std::max(bottom, (int)s->extent.top), y1 = std::min(bottom + s->height - 1, (int)s->extent.bottom);
  if (x0 > x1 || y0 > y1) return ZE_OK;
  // The rows flush to the pane as they are written: the XOR feedback goes first.
  HideBrushFeedback();
  if (s->command == CMD_BrushClone) {
    if (const int rc = PickSource(s_track.source, s, x + s_track.offset.x, y + s_track.offset.y)) return rc;
  } else if (s->command == CMD_BrushSmudge) {
    if (const int rc = PickSource(pane, s, from.x, from.y)) return rc;
  }
  const int pb = s->bytesPerPixel;
  const int dodge = pb == 5 ? -g_DodgeLimit : g_DodgeLimit;  // inks darken as light brightens
  const uint32_t locks = ImagePlaneLocks(r);
  unsigned readFlags = 0, writeFlags = 0;
  ApplyIoFlags(&readFlags, &writeFlags);
  int32_t amounts[4];
  ImageNoiseAmounts(r, amounts);
  DabRowParams params = {pb,
                         s->combineFlags,
                         s->opacityTable,
                         s->calcMode,
                         s->hls,
                         s->hlsKeep,
                         s->noise ? amounts : nullptr,
                         0,
                         r->MaskMode == MASK_BUILD,
                         0};
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, r->Cache ? g_VICacheRows : 1);
  int rc = ZE_OK;
  for (int row = y0; row <= y1 && rc == ZE_OK; row++) {
    // Only the columns the mask reaches on this row are read and written
    // (an effect keeps the dab's span: it may hold rows of its own).
    int c0 = x0, c1 = x1;
    if (kind != KIND_EFFECT) {
      const uint8_t *m = s->mask + (size_t)(bottom + s->height - 1 - row) * s->width - left;
      while (c0 <= c1 && !m[c0]) c0++;
      while (c1 >= c0 && !m[c1]) c1--;
      if (c0 > c1) continue;
    }
    const int cn = c1 - c0 + 1;
    // A row without an undo copy is read from the image.
    rc = s->readRow[2](pane, s->workRow, c0, c1, row, readFlags);
    if (rc == ZE_UNDOROW) rc = GetImageRows(pane, s->workRow, c0, c1, row, readFlags);
    if (rc != ZE_OK) break;
    uint8_t *brush = s->brushRow;
    // Mask row 0 is the dab's top row.
    const size_t at = (size_t)(bottom + s->height - 1 - row) * s->width + (c0 - left);
    const uint8_t *maskRow = s->mask + at;
    switch (kind) {
      case KIND_SOURCE:
        // Picked with the mask as its alpha (clear where the source ended).
        memcpy(brush, s->sourceImage + at * pb, (size_t)cn * pb);
        maskRow = nullptr;
        break;
      case KIND_DODGE:
        // With 1X the second reader gives the row as the stroke found it.
        if ((rc = ReadThrough(s->readRow[1], pane, brush, c0, c1, row, readFlags)) != ZE_OK) break;
        if (s->hls) ConvertRowToHLS(brush, cn);
        AddToRowBytes(brush, cn, dodge, s->hls ? COLORMODEL_HLS : COLORMODEL_RGB, locks, pb);
        break;
      case KIND_EFFECT:
        // The effect over the dab's span, blended by the mask; its first
        // row tells the effect a new run of rows begins.
        s_effect.access.flags = s_effect.accessFlags | (row == y0 ? (uint32_t)AccessFirstRow : 0u);
        s_effect.access.apply = s_effect.access.coverage = PixelRect{x0, y0, x1, y1};
        rc = s_effect.procs.row(pane, &s_effect.access, brush, c0, c1, row, readFlags);
        if (rc == ZE_OK && s->hls) ConvertRowToHLS(brush, cn);
        break;
      case KIND_UNDO:
        // The row as the undo step holds it; a row it does not hold stays as it is.
        rc = UndoReadRowsBack(pane, brush, c0, c1, row, readFlags, s_track.shiftBack);
        if (rc == ZE_UNDOROW) rc = GetImageRows(pane, brush, c0, c1, row, readFlags);
        if (rc == ZE_OK && s->hls) ConvertRowToHLS(brush, cn);
        break;
      default:
        memcpy(brush, s->command == kCustomImage ? s->brushImage + at * pb : s->fillRow, (size_t)cn * pb);
        if (r->Link) rc = GetLinkedSourceRow(pane, brush, c0, c1, row, 0);
        break;
    }
    if (rc != ZE_OK) break;
    params.seed = (uint32_t)rand();
    params.byMask = kind == KIND_EFFECT ? 1 : 0;
    PaintDabRow(brush, maskRow, s->workRow, cn, params);
    rc = s->writeRow(pane, s->workRow, c0, c1, row, writeFlags);
  }
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  return rc;
}

int PaintProc(HWND pane, BrushStroke *s, int x, int y, int, int, int op) {
  switch (op) {
    case OP_SETUP:
    case OP_RESIZE: return SetUpPaint(pane, s);
    case OP_PRESS:
    case OP_DAB: return Dab(pane, s, x, y);
    case OP_COLOURS:
      if (ImageRecord *r = WindowRecord(pane); r && s->fillRow) TakeColour(r, s);
      return ZE_OK;
    case OP_OPACITY: s->tableDensity = -1; return ZE_OK;
    case OP_END:
    case OP_ENDRESIZE: FreeBuffers(s); return ZE_OK;
    default: return ZE_OK;
  }
}

// ---- Shapes

int SoftShape(HWND, BrushStroke *s) {
  SoftBrushShape(s->mask, s->width, s->height);
  return ZE_OK;
}

int HardShape(HWND, BrushStroke *s) {
  HardBrushShape(s->mask, s->width, s->height);
  return ZE_OK;
}

void ConvertBrushCMYK(uint8_t *row, int count, int bytesPerPixel, int direction) {
  ConvertCMYKBuffer(nullptr, row, count, bytesPerPixel, direction);
}

// The current custom brush at the stroke's size and angle: its pixels (in
// the picture's depth, for the brush that lays them) and its mask.
int CustomShape(HWND pane, BrushStroke *s) {
  const CustomBrush *b = CurrentCustomBrush();
  if (!b) return SoftShape(pane, s);
  const int pb = s->bytesPerPixel, cmyk = pb == 5;
  const int bpp = CustomBrushPixelBytes(*b, cmyk);
  const int64_t bytes = BrushBufferBytes(s->width, s->height, std::max(bpp, pb));
  if (bytes < 0 || !(s->brushImage = (uint8_t *)malloc((size_t)bytes))) return ZE_NOMEM;
  const CustomBrushRequest q = {b->words[BW_STROKEW],
                                b->words[BW_STROKEH],
                                s->angle,
                                s->width,
                                s->height,
                                cmyk != 0,
                                ConvertBrushCMYK,
                                ResampleWeights(g_VizadEvadFactor)};
  if (RenderCustomBrush(*b, q, s->brushImage, s->mask) != ZE_OK) return ZE_NOMEM;
  // Pictures of other depths (grey) take the brush's pixels in theirs.
  if (bpp != pb)
    for (int y = 0; y < s->height; y++) {
      uint8_t *row = s->brushImage + (size_t)y * s->width * bpp;
      ConvertPixelRow(row, s->width, bpp, pb);
      memmove(s->brushImage + (size_t)y * s->width * pb, row, (size_t)s->width * pb);
    }
  return ZE_OK;
}

// A custom brush fitted to the size and turned: the stroke's size and the
// brush's last stroke size. False when there is no custom brush to use.
bool FitCustomBrush(BrushStroke *s, int size) {
  CustomBrush *b = CurrentCustomBrush();
  if (!b) return false;
  int32_t w = 0, h = 0;
  FitCustomBrushSize(size, b->words[BW_WIDTH], b->words[BW_HEIGHT], &w, &h);
  b->words[BW_STROKEW] = w, b->words[BW_STROKEH] = h;
  s->angle = s_angle;
  RotateCustomBrushSize(s->angle, &w, &h);
  s->width = w, s->height = h;
  s->radiusX = w / 2, s->radiusY = h / 2;
  return true;
}

// The effect ids of the effect brushes, by the effect command.
int EffectBrushId(int effect) {
  static const int32_t kIds[][2] = {{6300, 2406}, {6301, 2407}, {6302, 2408}, {6304, 2401}, {6305, 2402},
                                    {6306, 2404}, {6307, 2403}, {6308, 2405}, {6309, 2409}, {6310, 2410},
                                    {6311, 2411}, {6312, 2412}, {6313, 2413}};
  for (const auto &e : kIds)
    if (e[0] == effect) return e[1];
  return 2400;
}

// Gives back the effect an effect brush held.
void FreeEffectBrush() {
  if (s_effect.held && s_effect.procs.free) s_effect.procs.free();
  s_effect.held = false;
}

void EndStroke(HWND pane, BrushStroke *s, int op) {
  if (s->paintProc) s->paintProc(pane, s, 0, 0, 0, 0, op);
  s->paintProc = nullptr;
  FreeBuffers(s);
  if (s == &g_brushStroke) FreeEffectBrush();
}

// The effect of an effect brush, from the effects' table: its init over
// the brush's width. 0, or the code of an init that failed (reported).
int SetUpEffectBrush(HWND pane, BrushStroke *s, int effect, int action) {
  // The filter runs for any effect the brushes do not know.
  if (EffectBrushId(effect) == kFirstEffectId) effect = CMD_EfxFilter;
  void *params = nullptr;
  int rc = EffectBrushBegin(pane, effect, s->width, &s_effect.procs, &params, &s_effect.accessFlags);
  if (rc == ZE_UNSUPPORTED) {
    if (action == 1) CommandNotAvailable(effect);
    return ZE_REPORTED;
  }
  s_effect.held = true;
  if (rc != ZE_OK) return rc;
  s->rowProc = (void *)s_effect.procs.row;
  RowAccessProcs &a = s_effect.access;
  a = RowAccessProcs{};
  s_effect.bounds = PixelRect{s->extent.left, s->extent.top, s->extent.right, s->extent.bottom};
  a.bounds = &s_effect.bounds;
  a.readImageRow = s->readRow[0];
  // With 1X (and for the displacement) the neighbours are read as the stroke found them.
  a.readNeighbourRow = (s_effect.accessFlags & AccessUndoSource) ? UndoReadRows : s->readRow[1];
  a.params = params;
  a.readLinkedSource = GetLinkedSourceRow;
  s->access = &a;
  return ZE_OK;
}

int SetUp(HWND pane, ImageRecord *r, BrushStroke *s, int action) {
  HideBrushFeedback();
  EndStroke(pane, s, action == 9 ? OP_ENDRESIZE : OP_END);
  if (action != 9) {
    s->phase = 0;
    g_BrushOptionsFlag &= ~0xF;
  }
  s->displayProc = nullptr;
  s->bytesPerPixel = r->PixelBytes > 0 ? r->PixelBytes : 4;
  if (s_size < 0) s_size = g_BrushSize;
  const int size = CurrentSize();
  s->width = s->height = 2 * size + 1;
  s->radiusX = s->radiusY = size;
  s->clipRect = nullptr;
  s->extent = {0, 0, r->Width - 1, r->Height - 1};
  GetClientRect(pane, &s->client);
  g_BrushOptionsFlag |= BOF_ZOOMED;
  if (action != 9) s->command = s_brushCommand;
  const OptionBlock &o = ThreadOptions();
  s->opacity = o.words[OB_TRANSPARENCY] & 255;
  s->density = 255;
  s->color = o.primary;
  s->shapeProc = s_shape == CMD_BrushHard ? HardShape : SoftShape;
  s_cursorKind = s_shape == CMD_BrushHard ? g_BrushCursorHard : g_BrushCursorSoft;
  if (s_shape == CMD_BrushCustom && FitCustomBrush(s, size)) {
    s->shapeProc = CustomShape;
    s_cursorKind = g_BrushCursorCustom;
    // Brushes of pixels lay them; the others lay the colour through their mask.
    const int mode = CurrentCustomBrush()->words[BW_MODE];
    if (action != 9 && (mode == BRUSH_IMAGEALPHA || mode == BRUSH_IMAGEONLY)) s->command = kCustomImage;
  }
  s->readRow[0] = s->readRow[1] = s->readRow[2] = GetImageRows;
  s->undoRead = UndoReadRows;
  s->writeRow = PutImageRows;
  if (r->MaskMode == MASK_USE) s->readRow[2] = UndoReadRows;
  // 1X: the dodge works on the image as the stroke found it, so it does not build up.
  if (g_ApplyBrushOneTime && s->command == CMD_BrushDodge) s->readRow[1] = UndoReadRows;
  // Effect brushes run the current effect under the brush; with 1X it
  // reads the picture as the stroke found it, so that it does not build up.
  if (o.words[OB_APPLYMODE] == CMD_ApplyEfx) {
    if (g_ApplyBrushOneTime) s->readRow[1] = UndoReadRows;
    if (action != 9) s->command = EffectBrushId(o.words[OB_EFFECT]);
    // A plug-in filter is refused at the press.
    const int filter = o.currentFilter ? o.currentFilter->words[FP_COMMAND] : 0;
    if (o.words[OB_EFFECT] == CMD_EfxFilter && filter >= 6900 && filter <= 7000) return ZE_OK;
    if (const int rc = SetUpEffectBrush(pane, s, o.words[OB_EFFECT], action)) {
      if (rc != ZE_REPORTED) ReportError(rc, r->FileName[0] ? r->FileName : nullptr);
      return ZE_REPORTED;
    }
  }
  if (!PaintsByHand(s->command)) return ZE_OK;
  s->paintProc = PaintProc;
  s_track.pane = pane;
  const int rc = s->paintProc(pane, s, 0, 0, 0, 0, action == 9 ? OP_RESIZE : OP_SETUP);
  if (rc != ZE_OK) {
    s->paintProc = nullptr;
    ErrorBox(pane, nullptr, MB_OK | MB_ICONSTOP, "%s", "Brush Size Probably Too Large");
    return ZE_REPORTED;
  }
  // A new brush paints a ramp from its first entry; a re-sized one goes on
  // with the entry it had.
  if (action != 9)
    StepBrushRamp(pane, s, 1);
  else
    TakeRampEntry(pane, s);
  if (!(g_BrushUndoMode & UNDO_NEWBRUSH) && (!(g_BrushUndoMode & UNDO_NEWWINDOW) || action == 9))
    s_track.clicksToUndo = 1;
  else
    g_BrushOptionsFlag |= BOF_BEGINUNDO, s_track.clicksToUndo = 1;
  return ZE_OK;
}

// ---- The tracker

// The undo step of a press: every BrushUndoRepeat presses (or when asked
// for). True when a step was opened.
bool BeginPressUndo(HWND pane) {
  if (g_BrushOptionsFlag & BOF_BEGINUNDO) {
    g_BrushOptionsFlag &= ~BOF_BEGINUNDO;
    s_track.clicksToUndo = g_BrushUndoRepeat;
    return UndoBeginEdit(pane) == 1;
  }
  if ((g_BrushUndoMode & UNDO_EVERYCLICKS) && --s_track.clicksToUndo <= 0) {
    s_track.clicksToUndo = g_BrushUndoRepeat;
    return UndoBeginEdit(pane) == 1;
  }
  return false;
}

void EndShiftStroke(HWND pane) {
  if (!s_track.shift) return;
  if (s_shiftStroke.paintProc) s_shiftStroke.paintProc(pane, &s_shiftStroke, 0, 0, 0, 0, OP_END);
  s_shiftStroke.paintProc = nullptr;
  FreeBuffers(&s_shiftStroke);
  s_track.shift = 0;
}

// The Shift stroke takes the main stroke's brush and paints with it what
// the undo step holds: the step before this press's when the press opened
// one (this one holds nothing yet), else the current one.
int BeginShiftStroke(HWND pane, const BrushStroke *main, bool opened) {
  BrushStroke *s = &s_shiftStroke;
  *s = *main;
  s->mask = s->workRow = s->brushRow = s->fillRow = s->opacityTable = s->outline = s->sourceImage = nullptr;
  s->brushImage = nullptr;
  s->command = kShiftStroke;
  s_track.shiftBack = opened ? 1 : 0;
  s_track.shift = 1;
  const int rc = s->paintProc(pane, s, 0, 0, 0, 0, OP_SETUP);
  if (rc != ZE_OK) EndShiftStroke(pane);
  return rc;
}

POINT ImagePoint(ImageRecord *r, LPARAM lParam) {
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)}, at = {};
  WindowToImagePoint(r, &p, &at);
  return at;
}

// The brush's feedback at the pointer's pane point, while the pointer is
// over the pane; the timer takes it off once the pointer has left.
void ShowFeedback(HWND pane) {
  const BrushStroke *s = Active();
  if (!s_track.over || !s->paintProc || BrushCaptureActive()) return;
  ShowBrushFeedback(pane, s, s_track.pointer, s_cursorKind);
  SetTimer(pane, kFeedbackTimer, kFeedbackMs, nullptr);
}
void PointerAt(HWND pane, LPARAM lParam) {
  s_track.pointer = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  s_track.over = true;
  ShowFeedback(pane);
}
void PointerGone(HWND pane) {
  HideBrushFeedback();
  s_track.over = false;
  KillTimer(pane, kFeedbackTimer);
}

// The pen's pressure now, 0..255: full when pressure is not read; else the
// tablet's, or the mouse message's extra information on systems that carry it.
int GetPenPressure(int *flags = nullptr) {
  if (flags) *flags = 0;
  if (g_StylusPressure < 1) return 255;
  if (TabletIsOpen()) {
    // The pen's other end (a negative altitude) says so in bit 0.
    int32_t orientation[3] = {};
    const int p = TabletGetPacket(orientation);
    if (flags && orientation[1] < 0) *flags = 1;
    return p;
  }
  if ((GetVersion() & 0x80000000u) != 0) return 255;
  const int raw = (int)((GetMessageExtraInfo() >> 16) & 255);
  return ScalePenPressure(raw, g_PressureMax, g_PressureMuxNum, g_PressureMuxDen, g_StylusPressure);
}

// Pressure into the stroke: op 1 at the press, 2 at each dab, 0 at the
// release. The size moves from the press's size toward the largest (or the
// smallest) by the size curve; the density follows the density curve.
void ApplyPressure(HWND pane, BrushStroke *s, int p, int op) {
  p = std::clamp(p, 0, 255);
  const int32_t flags = g_BrushOptionsFlag;
  int minimum = 0, maximum = 0;
  BrushSizeRange(&minimum, &maximum);
  if ((flags & BOF_PRESSURESIZE) && s == &g_brushStroke) {
    if (op == 1 || op == 2) {
      if (op == 1 || s_pressureBase < 0) s_pressureBase = std::min(CurrentSize(), maximum);
      const int goal = (flags & BOF_TOWARDMIN) ? minimum : maximum;
      const int size = s_pressureBase + (goal - s_pressureBase) * s_sizeCurve[p] / 255;
      if (size != CurrentSize()) {
        s_size = size;
        g_BrushOptionsFlag |= BOF_RESIZING;
        ToolEffectSetup(pane, s, 9);
        g_BrushOptionsFlag &= ~BOF_RESIZING;
      }
    } else if (op == 0 && s_pressureBase >= 0) {
      s_size = s_pressureBase;
      s_pressureBase = -1;
      ToolEffectSetup(pane, s, 9);
      if (s_shape != CMD_BrushCustom) g_BrushSize = s_size;
      SetBrushSizeSlider(g_tools.brushToolbox, s_size, -1, -1, 1);
    }
  }
  if (op == 1 || op == 2)
    s->density = !(flags & BOF_PRESSUREDENSITY)  ? 255
                 : (flags & BOF_DENSITYINVERTED) ? 255 - s_densityCurve[p]
                                                 : s_densityCurve[p];
}

int LineDab(void *context, int x, int y) {
  HWND pane = (HWND)context;
  BrushStroke *s = Active();
  StepBrushRamp(pane, s, 0);
  return s->paintProc ? s->paintProc(pane, s, x, y, 0, 0, OP_DAB) : ZE_OK;
}

int LineCancelled(void *context) { return EscapePressed((HWND)context) ? ZE_CANCELLED : ZE_OK; }

void StopTracking(HWND pane) {
  if (!s_track.tracking) return;
  s_track.tracking = 0;
  if (GetCapture() == pane) ReleaseCapture();
}

// The connected stroke's trail taken off the pane, and its points dropped.
void EndTrail(HWND pane) {
  for (size_t i = 1; i < s_track.trail.size(); i++) DrawXorLine(pane, s_track.trail[i - 1], s_track.trail[i]);
  s_track.trail.clear();
  s_track.points.clear();
  g_BrushOptionsFlag &= ~BOF_CONNECTING;
}

void HideLine(HWND pane) {
  if (s_track.lineShown) DrawXorLine(pane, s_track.lineFrom, s_track.lineTo);
  s_track.lineShown = false;
}

// The stroke's end: the Shift stroke gives way to the main one.
void EndTracking(HWND pane) {
  StopTracking(pane);
  EndTrail(pane);
  HideLine(pane);
  EndShiftStroke(pane);
}

// The point pinned to the press point's row or column once the pointer has
// shown which way it goes.
POINT Constrained(POINT at) {
  if (s_track.constrain == CONSTRAIN_ARMED && (at.x != s_track.pressAt.x || at.y != s_track.pressAt.y))
    s_track.constrain =
        std::abs(at.x - s_track.pressAt.x) >= std::abs(at.y - s_track.pressAt.y) ? CONSTRAIN_ROW : CONSTRAIN_COLUMN;
  if (s_track.constrain == CONSTRAIN_ROW) at.y = s_track.pressAt.y;
  if (s_track.constrain == CONSTRAIN_COLUMN) at.x = s_track.pressAt.x;
  return at;
}

int CurveDab(void *context, int x, int y, int pressure) {
  HWND pane = (HWND)context;
  BrushStroke *s = Active();
  ApplyPressure(pane, s, pressure, 2);
  StepBrushRamp(pane, s, 0);
  return s->paintProc ? s->paintProc(pane, s, x, y, 0, 0, OP_DAB) : ZE_OK;
}

// The tablet's waiting packets, a dab for each with a button down whose
// point or pressure differs from the packet before it: 0 or the first
// failing dab's code.
int PaintTabletPackets(HWND pane, BrushStroke *s) {
  ImageRecord *r = WindowRecord(pane);
  std::vector<WintabPacket> packets((size_t)std::max(TabletQueueSize(), 1));
  const int n = TabletReadPackets(packets.data(), (int)packets.size());
  for (int i = 0; i < n; i++) {
    const WintabPacket &p = packets[(size_t)i];
    if (!p.buttons) continue;
    POINT w = {p.x, p.y}, at = {};
    ScreenToClient(pane, &w);
    WindowToImagePoint(r, &w, &at);
    at = Constrained(at);
    const int pressure = g_StylusPressure < 1 ? 255 : TabletPressure(p.cursor, p.buttons, p.x, p.y, p.pressure);
    if (at.x == s_track.last.x && at.y == s_track.last.y && pressure == s_track.lastPressure) continue;
    s_track.last = at, s_track.lastPressure = pressure;
    ApplyPressure(pane, s, pressure, 2);
    StepBrushRamp(pane, s, 0);
    if (const int rc = s->paintProc ? s->paintProc(pane, s, at.x, at.y, 0, 0, OP_DAB) : ZE_OK) return rc;
  }
  return ZE_OK;
}

// A failed dab ends the stroke and is told.
void Failed(HWND pane, ImageRecord *r, int rc) {
  EndTracking(pane);
  g_BrushOptionsFlag &= ~(BOF_LINE | BOF_LINESTART | BOF_LINEDRAWN);
  if (rc != ZE_CANCELLED && rc != ZE_REPORTED) ReportError(rc, r->FileName[0] ? r->FileName : nullptr);
}

// The stroke goes on over another pane of the same depth: its rows, colour
// and locks are that image's, and a clone's source or a got image stays.
void TakeOverPane(HWND pane, ImageRecord *r, BrushStroke *s) {
  ToolEffectSetup(pane, s, 8);
  s->readRow[2] = r->MaskMode == MASK_USE ? UndoReadRows : GetImageRows;
  s->paintProc(pane, s, 0, 0, 0, 0, OP_COLOURS);
  s_track.pane = pane;
}

void Press(HWND pane, ImageRecord *r, WPARAM wParam, LPARAM lParam) {
  BrushStroke *s = &g_brushStroke;
  // Set up anew for a picture of another depth; one of the same depth, or
  // one whose size changed, takes the stroke over.
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  if (!s->paintProc || s->bytesPerPixel != pb)
    ToolEffectSetup(pane, s, 1);
  else if (s_track.pane != pane || s->extent.right != r->Width - 1 || s->extent.bottom != r->Height - 1)
    TakeOverPane(pane, r, s);
  if (!s->paintProc) {
    // The set-up said why, except for the plug-in filters, which brush nothing.
    const OptionBlock &o = ThreadOptions();
    const int filter = o.currentFilter ? o.currentFilter->words[FP_COMMAND] : 0;
    if (o.words[OB_APPLYMODE] == CMD_ApplyEfx && o.words[OB_EFFECT] == CMD_EfxFilter && filter >= 6900 &&
        filter <= 7000)
      ErrorBox(pane, "Brushes", MB_OK | MB_ICONSTOP, "%s", "Brush Tool Not Allowed With Plug-in Filters");
    return;
  }
  if ((r->MaskMode == MASK_USE || g_ApplyBrushOneTime) && !UndoCapturing(r)) {
    ErrorBox(pane, "Brushes", MB_OK | MB_ICONSTOP, "%s",
             "Undo Must Be On When '1X' Button or\nAlpha Mask 'USE' Option Selected");
    return;
  }
  const POINT at = ImagePoint(r, lParam);
  // A clone's first press picks its source, on any picture; a source whose
  // window went is picked again.
  if (s->command == CMD_BrushClone && s->phase >= 2 && !(IsWindow(s_track.source) && WindowRecord(s_track.source)))
    s->phase = 0;
  if (s->command == CMD_BrushClone && s->phase < 2) {
    s_track.source = pane;
    s_track.sourceAt = at;
    s->phase = 2;
    return;
  }
  // A pen's press settles before its pressure is read.
  if (TabletIsOpen() && g_TabletButtonDownDelay > 0) {
    TabletGetPacket(nullptr);
    Sleep((DWORD)g_TabletButtonDownDelay);
  }
  int penFlags = 0;
  const int pressure = GetPenPressure(&penFlags);
  // Shift (or the pen's other end) while building the mask removes where it
  // would add and adds where it would remove; otherwise it paints the undo
  // copy back.
  const bool shift = (wParam & MK_SHIFT) != 0 || (penFlags & 1);
  if (r->MaskMode == MASK_BUILD) {
    TakeColour(r, s);
    if (shift) s->combineFlags ^= BLEND_ERASE | BLEND_TOWARD;
  }
  const bool opened = BeginPressUndo(pane);
  if (shift && r->MaskMode != MASK_BUILD) {
    if (const int rc = BeginShiftStroke(pane, s, opened)) {
      Failed(pane, r, rc);
      return;
    }
    s = &s_shiftStroke;
  }
  // The copying brushes take their source at the press: the clone fixes
  // where it paints from (its source moves with the brush from here on), get
  // picks the area under the brush once, pull at every press, and the smudge
  // starts carrying from here. A press that picks lays nothing.
  bool lays = true;
  int rc = ZE_OK;
  switch (s->command) {
    case CMD_BrushClone:
      if (s->phase == 2) s_track.offset = {s_track.sourceAt.x - at.x, s_track.sourceAt.y - at.y}, s->phase = 3;
      break;
    case CMD_BrushGet:
      if (s->phase >= 2) break;
      s->phase = 2;
      [[fallthrough]];
    case CMD_BrushPull:
      rc = PickSource(pane, s, at.x, at.y);
      lays = false;
      break;
    case CMD_BrushSmudge:
      s_track.smudgeAt = at;
      lays = false;
      break;
    default: break;
  }
  if (rc != ZE_OK) {
    Failed(pane, r, rc);
    return;
  }
  if (g_BrushLine) {
    g_BrushOptionsFlag |= BOF_LINE;
    if (!(g_BrushOptionsFlag & BOF_LINESTART)) {
      s_track.lineStart = at;
      s_track.lineFrom = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      g_BrushOptionsFlag |= BOF_LINESTART;
    }
  } else {
    g_BrushOptionsFlag &= ~(BOF_LINE | BOF_LINESTART | BOF_LINEDRAWN);
  }
  // Ctrl keeps the stroke on the press point's row or column.
  s_track.constrain = (wParam & MK_CONTROL) ? CONSTRAIN_ARMED : 0;
  s_track.pressAt = at;
  // Connected strokes gather their points and are painted at the release.
  EndTrail(pane);
  if (g_BrushConnect && !g_BrushLine) {
    g_BrushOptionsFlag |= BOF_CONNECTING;
    s_track.points.push_back({at.x, at.y, pressure});
    s_track.trail.push_back({(short)LOWORD(lParam), (short)HIWORD(lParam)});
  }
  SetCapture(pane);
  s_track.tracking = 1;
  s_track.last = at;
  s_track.lastPressure = pressure;
  ApplyPressure(pane, s, pressure, 1);
  if ((g_BrushOptionsFlag & (BOF_LINE | BOF_CONNECTING)) || !lays) return PointerAt(pane, lParam);
  rc = s->paintProc(pane, s, at.x, at.y, 0, 0, OP_PRESS);
  if (rc != ZE_OK) Failed(pane, r, rc);
  PointerAt(pane, lParam);
}

void Move(HWND pane, ImageRecord *r, LPARAM lParam) {
  BrushStroke *s = Active();
  if (s_track.tracking && s_track.pane == pane && (g_BrushOptionsFlag & BOF_LINE)) {
    // Line mode shows the line it will paint.
    HideLine(pane);
    s_track.lineTo = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    DrawXorLine(pane, s_track.lineFrom, s_track.lineTo);
    s_track.lineShown = true;
  }
  if (!s_track.tracking || s_track.pane != pane || !s->paintProc || (g_BrushOptionsFlag & BOF_LINE))
    return PointerAt(pane, lParam);
  // A tablet that queues its packets paints every one of them.
  if (TabletIsOpen() && TabletQueueSize() >= 2 && !(g_BrushOptionsFlag & BOF_CONNECTING)) {
    if (const int rc = PaintTabletPackets(pane, s)) Failed(pane, r, rc);
    return PointerAt(pane, lParam);
  }
  const POINT at = Constrained(ImagePoint(r, lParam));
  // The system repeats a move at the same point (a capture, a window shown):
  // one dab a point, or a soft brush would darken where the pointer rests.
  if (at.x == s_track.last.x && at.y == s_track.last.y) return;
  s_track.last = at;
  if (g_BrushOptionsFlag & BOF_CONNECTING) {
    // Gathered, and shown as a trail until the release paints it.
    const POINT w = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    HideBrushFeedback();
    DrawXorLine(pane, s_track.trail.back(), w);
    s_track.trail.push_back(w);
    s_track.points.push_back({at.x, at.y, GetPenPressure()});
    return PointerAt(pane, lParam);
  }
  ApplyPressure(pane, s, GetPenPressure(), 2);
  StepBrushRamp(pane, s, 0);
  const int rc = s->paintProc(pane, s, at.x, at.y, 0, 0, OP_DAB);
  if (rc != ZE_OK) Failed(pane, r, rc);
  PointerAt(pane, lParam);
}

void Release(HWND pane, ImageRecord *r, LPARAM lParam) {
  if (!s_track.tracking) return;
  StopTracking(pane);
  BrushStroke *s = Active();
  ApplyPressure(pane, s, GetPenPressure(), 0);
  if ((g_BrushOptionsFlag & BOF_CONNECTING) && s->paintProc) {
    std::vector<BrushCurvePoint> points = s_track.points;
    const POINT end = Constrained(ImagePoint(r, lParam));
    if (points.empty() || points.back().x != end.x || points.back().y != end.y) points.push_back({end.x, end.y, 255});
    HideBrushFeedback();
    EndTrail(pane);
    const int rc = WalkBrushCurve(points.data(), (int)points.size(), g_BrushLineSpacing, CurveDab, LineCancelled, pane);
    if (rc != ZE_OK) Failed(pane, r, rc);
  }
  HideLine(pane);
  if ((g_BrushOptionsFlag & BOF_LINE) && s->paintProc) {
    const POINT at = Constrained(ImagePoint(r, lParam));
    s_track.lineFrom = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    s->density = 255;
    const int first = !(g_BrushOptionsFlag & BOF_LINEDRAWN);
    const int rc = WalkBrushLine(s_track.lineStart.x, s_track.lineStart.y, at.x, at.y, g_BrushLineSpacing, first,
                                 LineDab, LineCancelled, pane);
    // The end starts the next line of the chain.
    s_track.lineStart = at;
    g_BrushOptionsFlag |= BOF_LINEDRAWN;
    if (rc != ZE_OK) Failed(pane, r, rc);
  }
  EndShiftStroke(pane);
  NotifyImageChanged(pane);
  PointerAt(pane, lParam);
}

// A value stepped within its limits; at a limit the program beeps.
bool Step(int32_t *value, int by, int low, int high) {
  const int next = std::clamp(*value + by, low, high);
  if (next == *value) {
    Beep(500, 125);
    return false;
  }
  *value = next;
  return true;
}

// The keys of the brush: opacity, size and the dodge amount; Space ends the
// stroke, or without one acts as the right button.
void Key(HWND pane, ImageRecord *r, int key) {
  if (s_track.tracking && key != ' ') return;
  OptionBlock &o = ThreadOptions();
  int32_t opacity = o.words[OB_TRANSPARENCY] & 255, size = CurrentSize();
  int minSize = 0, maxSize = 0;
  BrushSizeRange(&minSize, &maxSize);
  switch (key) {
    case '+':
    case '=':
    case '-':
    case '_':
      if (Step(&opacity, key == '+' ? 1 : key == '=' ? 10 : -10, 0, 255)) {
        o.words[OB_TRANSPARENCY] = opacity;
        ToolEffectSetup(pane, &g_brushStroke, 7);
      }
      return;
    case ',':
    case '<':
    case '.':
    case '>':
      if (Step(&size, key == ',' ? -1 : key == '<' ? -10 : key == '.' ? 1 : 10, minSize, maxSize)) {
        ChooseBrushSize(size);
        ShowFeedback(pane);
      }
      return;
    case '[':
    case '{':
    case ']':
    case '}': Step(&g_DodgeLimit, key == '[' ? -1 : key == '{' ? -10 : key == ']' ? 1 : 10, -255, 255); return;
    case ' ':
      if (s_track.tracking) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(pane, &p);
        Release(pane, r, MAKELPARAM(p.x, p.y));
      } else {
        StepBrushRamp(pane, &g_brushStroke, 1);
        if (g_brushStroke.phase > 1) g_brushStroke.phase--;
        g_BrushOptionsFlag &= ~0xF;
      }
      return;
    default: return;
  }
}

}  // namespace

int ToolEffectSetup(HWND window, BrushStroke *s, int action) {
  if (action < 1 || action > 11) return ZE_OK;
  ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (action == 10) {
    EndStroke(window, s, OP_END);
    g_BrushOptionsFlag &= BOF_KEPTATEND;
    if (s == &g_brushStroke) s_track.pane = nullptr;
    return ZE_OK;
  }
  if (!r || r->Width <= 0 || r->Height <= 0) return ZE_OK;
  switch (action) {
    case 6:
      s->color = ThreadOptions().primary;
      // Painting ramps, the ramp gives the colour.
      if (ThreadOptions().words[OB_APPLYMODE] == CMD_ApplyRamps)
        StepBrushRamp(window, s, 0);
      else if (s->paintProc)
        s->paintProc(window, s, 0, 0, 0, 0, OP_COLOURS);
      return ZE_OK;
    case 7:
      s->opacity = ThreadOptions().words[OB_TRANSPARENCY] & 255;
      if (s->paintProc) s->paintProc(window, s, 0, 0, 0, 0, OP_OPACITY);
      return ZE_OK;
    case 8:
      GetClientRect(window, &s->client);
      s->extent = {0, 0, r->Width - 1, r->Height - 1};
      g_BrushOptionsFlag |= BOF_ZOOMED;
      return ZE_OK;
    case 1:
    case 9:
    case 11: return SetUp(window, r, s, action);
    default: return ZE_OK;
  }
}

int BrushTrack(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  // Getting a custom brush from the picture takes the pointer meanwhile.
  if (BrushCaptureActive() && BrushCaptureTrack(pane, message, wParam, lParam) == 0) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Press(pane, r, wParam, lParam); return 0;
    case WM_MOUSEMOVE: Move(pane, r, lParam); return 0;
    case WM_TIMER:
      if (wParam != kFeedbackTimer) return 1;
      // The pointer has left the pane: so does the feedback.
      if (!s_track.tracking) {
        POINT p;
        GetCursorPos(&p);
        if (WindowFromPoint(p) != pane) {
          PointerGone(pane);
          if (g_BrushUndoMode & UNDO_NEWWINDOW) g_BrushOptionsFlag |= BOF_BEGINUNDO;
        }
      }
      return 0;
    case WM_PAINT: RepaintBrushFeedback(pane, (const RECT *)lParam); return 0;
    case WM_SETFOCUS:
      // Entering the window may begin an undo step at the next click.
      if (g_BrushUndoMode & UNDO_NEWWINDOW) g_BrushOptionsFlag |= BOF_BEGINUNDO;
      PointerGone(pane);
      return 1;
    case WM_KILLFOCUS: PointerGone(pane); return 1;
    case WM_LBUTTONUP: Release(pane, r, lParam); return 0;
    case WM_CHAR:
      if (wParam == '\r') return 1;  // Enter stays a click for the tools that pick
      Key(pane, r, (int)wParam);
      return 0;
    case WM_CAPTURECHANGED:
    case UM_FINISHGESTURE:
      if (s_track.tracking) {
        EndTracking(pane);
        NotifyImageChanged(pane);
      }
      return 0;
    case WM_RBUTTONDOWN:
      // The right button starts the ramp again and steps a clone or get
      // back to picking its source (or destination) again.
      StepBrushRamp(pane, &g_brushStroke, 1);
      if (g_brushStroke.phase > 1) g_brushStroke.phase--;
      [[fallthrough]];
    case WM_RBUTTONUP:
      // ... and ends a chain of lines or a connected stroke unpainted.
      EndTrail(pane);
      g_BrushOptionsFlag &= ~0xF;
      return 0;
    default: return 1;
  }
}

int CurrentBrushCommand() { return s_brushCommand; }

void BuildBrushCurves() {
  BuildPressureCurve(s_densityCurve, g_BrushPrsurDensResp);
  BuildPressureCurve(s_sizeCurve, g_BrushPrsurSizeResp);
}
int CurrentBrushAngle() { return s_angle; }

void StepBrushRamp(HWND window, BrushStroke *s, int restart) {
  const OptionBlock &o = ThreadOptions();
  if (o.words[OB_APPLYMODE] != CMD_ApplyRamps) return;
  const int first = std::clamp<int>(o.ramp.start, 0, 255), last = std::clamp<int>(o.ramp.end, 0, 255);
  s_rampAt = NextRampEntry(s_rampAt, first, last, restart);
  TakeRampEntry(window, s);
}

namespace {
void TakeRampEntry(HWND window, BrushStroke *s) {
  const OptionBlock &o = ThreadOptions();
  if (o.words[OB_APPLYMODE] != CMD_ApplyRamps || s_rampAt < 0) return;
  const ColorSwatch *table = RampPalette(o.ramp, o.rampTable, o.palettePtr ? o.palettePtr : o.palette);
  const ColorSwatch &entry = table[s_rampAt];
  if (g_BrushCycle & 7) {
    s->color = entry;
    if (s->paintProc) s->paintProc(window, s, 0, 0, 0, 0, OP_COLOURS);
  }
  if (g_BrushCycle & 8) {
    s->opacity = entry.alpha;
    if (s->paintProc) s->paintProc(window, s, 0, 0, 0, 0, OP_OPACITY);
  }
}
}  // namespace

void SetBrushAngle(int tenths) {
  tenths %= 3600;
  if (tenths == s_angle) return;
  s_angle = tenths;
  if (g_frame) SendMessageA(g_frame, WM_COMMAND, CMD_BrushSetup, 0);
}

void BrushSizeRange(int *minimum, int *maximum) {
  const CustomBrush *b = s_shape == CMD_BrushCustom ? CurrentCustomBrush() : nullptr;
  *minimum = b ? 1 : 0;
  *maximum = b ? std::max(b->words[BW_WIDTH], b->words[BW_HEIGHT]) : std::max(g_MaxBrushRadius, 0);
}

void ChooseBrushSize(int size) {
  // The soft and hard brushes keep their size in BrushSize, which the size
  // command takes; a custom brush keeps its own.
  if (s_shape == CMD_BrushCustom)
    s_size = size;
  else
    g_BrushSize = s_size = std::clamp(size, 0, std::max(g_MaxBrushRadius, 0));
  if (g_frame) SendMessageA(g_frame, WM_COMMAND, CMD_BrushSize, 0);
}
int CurrentBrushShape() { return s_shape; }
int CurrentBrushSize() { return CurrentSize(); }

void LimitBrushSize(int maximum) {
  maximum = std::max(maximum, 0);
  if (CurrentSize() > maximum) s_size = maximum;
  g_BrushSize = std::min(g_BrushSize, maximum);
}

uint32_t TakePaintColour(const ImageRecord *r, int pixelBytes, bool building, uint8_t *row, int count,
                         const ColorSwatch *colour) {
  uint8_t pixel[8] = {};
  SwatchColourPixel(r, pixelBytes, colour ? *colour : ThreadOptions().primary, pixel);
  for (int x = 0; x < count; x++) memcpy(row + (size_t)x * pixelBytes, pixel, (size_t)pixelBytes);
  const uint32_t locks = ImagePlaneLocks(r);
  // HLS images keep their locked planes through the HLS recombination instead.
  uint32_t flags = r->ColorModel == COLORMODEL_HLS ? locks & ~7u : locks;
  const uint32_t alphaBit = 1u << (pixelBytes - 1);
  if (r->MaskMode == MASK_USE) flags |= alphaBit;
  if (building)
    flags = ((uint32_t)(r->MaskLevel & 255) << 16) | (alphaBit - 1) |
            (r->MaskPlace == MASK_OUTSIDE ? BLEND_ERASE : BLEND_TOWARD);
  return flags;
}

int BrushCommand(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  OptionBlock &o = ThreadOptions();
  switch (c.command) {
    case CMD_ToolsBrush:
      SetToolboxGroup(CMD_ToolsMover, CMD_ToolsDraw, c.command);
      if (c.record) FillState(c.pane, FILL_END);
      o.words[OB_TOOL] = c.command;
      if (g_BrushToolboxVisible == 1) ShowBrushToolbox();
      break;
    case CMD_BrushPaint:
    case CMD_BrushClone:
    case CMD_BrushGet:
    case CMD_BrushPull:
    case CMD_BrushSmudge:
    case CMD_BrushDodge: s_brushCommand = c.command; break;
    case CMD_BrushDodgeLevel:
      // The panel's dodge value: recorded with the dodge, whose row carries it.
      RecordCommand(c, CMD_BrushDodge);
      return 0;
    case CMD_BrushApply1X: break;  // the panel or the queue line has set the switch
    case CMD_BrushSoft:
    case CMD_BrushHard:
      s_shape = c.command;
      s_size = std::min(g_BrushSize, g_MaxBrushRadius);
      break;
    case CMD_BrushCustom:
      // The custom brush at the size it last painted with.
      s_shape = c.command;
      if (const CustomBrush *b = CurrentCustomBrush()) {
        const int longer = std::max(b->words[BW_WIDTH], b->words[BW_HEIGHT]);
        const int last = std::max(b->words[BW_STROKEW], b->words[BW_STROKEH]);
        s_size = std::clamp(last > 0 ? last : longer, 1, longer);
      }
      break;
    case CMD_BrushSize: {
      // The size a queue line has put into BrushSize, or the one chosen.
      int minimum = 0, maximum = 0;
      BrushSizeRange(&minimum, &maximum);
      const bool custom = s_shape == CMD_BrushCustom;
      s_size = std::clamp(custom && !QueuePlaying() ? CurrentSize() : g_BrushSize, minimum, maximum);
      if (!custom) g_BrushSize = s_size;
      break;
    }
    case CMD_BrushSetup:
      // The angle or the custom brush itself changed: the stroke is made again.
      if (c.record && o.words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(c.pane, &g_brushStroke, 1);
      RefreshBrushToolbox(g_tools.brushToolbox);
      return 0;
    case CMD_BrushLine:
    case CMD_BrushConnect:
      // From the menu or the toolbox a toggle; a queue line has set the setting already.
      if (!QueuePlaying()) {
        int32_t &on = c.command == CMD_BrushLine ? g_BrushLine : g_BrushConnect;
        on = !on;
      }
      g_BrushOptionsFlag &= ~0xF;
      break;
    default: return CmdOwnerStandIn(c);
  }
  if (c.record && o.words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(c.pane, &g_brushStroke, 1);
  // The toolbox shows the shape, its range and size, and the toggles.
  int minimum = 0, maximum = 0;
  BrushSizeRange(&minimum, &maximum);
  SetBrushSizeSlider(g_tools.brushToolbox, -1, minimum, maximum, 0);
  RefreshBrushToolbox(g_tools.brushToolbox);
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}
