// The brush tool's controller: it sets a stroke up for the current brush
// (ToolEffectSetup), and its paint procedure lays the primary colour (or a
// ramp's), a copy of the image (clone, get, pull, smudge), the image
// lightened or darkened (dodge) or an effect through the soft, hard or custom
// mask. The tracker (paint/brushes/tracker.cpp) turns input into its dabs.
#include "paint/paint.h"
#include "paint/brushes/state.h"
#include "paint/brushes/set.h"
#include "paint/brushes/shape.h"
#include "paint/brushes/ui.h"
#include "paint/brushes/custom.h"
#include "paint/rowkernels.h"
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
#include "objects/fills/ramp.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

uint32_t g_toolControllerState;

BrushStroke g_brushStroke;

namespace {

// The current brush: what it does, its shape and size.
int32_t s_brushCommand = CMD_BrushPaint;
int32_t s_shape = CMD_BrushSoft;
int32_t s_size = -1;                 // -1: BrushSize
int32_t s_angle;                     // of the custom brushes, tenths of a degree
int32_t s_cursorKind = BFB_OUTLINE;  // the current shape's feedback (BFB_*)
int32_t s_rampAt = -1;               // the ramp entry the brush paints while it paints ramps
// The entry at the ramp's position into the stroke, as BrushCycle says.
void TakeRampEntry(HWND window, BrushStroke *s);

// The effect an effect brush runs: its procedures (free owed while held)
// and the record its row procedure reads through.
struct EffectBrush {
  EffectProcs procs;
  bool held;  // its init ran: its free is owed
  uint32_t accessFlags;
  RowAccessProcs access;
  PixelRect bounds;
} s_effect;

int32_t CurrentSize() { return s_size < 0 ? g_BrushSize : s_size; }

enum { kWidestPixel = 5 };  // CMYK and alpha

}  // namespace

// ---- The paint procedure: the primary colour through the mask

void ForgetStrokeBuffers(BrushStroke *s) {
  s->mask = s->workRow = s->brushRow = s->fillRow = s->opacityTable = s->outline = s->sourceImage = nullptr;
  s->brushImage = s->weights = s->maskUseRow = s->dabMask = nullptr;
  s->maskSpans = nullptr;
}

void FreeStrokeBuffers(BrushStroke *s) {
  free(s->mask), free(s->workRow), free(s->brushRow), free(s->fillRow), free(s->opacityTable), free(s->outline);
  free(s->sourceImage), free(s->brushImage), free(s->weights), free(s->maskUseRow), free(s->dabMask);
  free(s->maskSpans);
  ForgetStrokeBuffers(s);
}

namespace {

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

}  // namespace

void TakeStrokeColour(ImageRecord *r, BrushStroke *s) {
  const int pb = s->bytesPerPixel;
  s->combineFlags = TakePaintColour(r, pb, r->MaskMode == MASK_BUILD, s->fillRow, s->width, &s->color);
  int32_t amounts[4];
  s->noise = ImageNoiseAmounts(r, amounts) ? 1 : 0;
  s->hls = r->ColorModel == COLORMODEL_HLS && pb == 4;
  s->hlsKeep = ImagePlaneLocks(r) & 7;
  const int32_t calc = ThreadOptions().words[OB_CALCMODE];
  s->calcMode = r->Link || !calc ? CALC_NORMAL : calc;  // a link lays its source as it is
}

namespace {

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
  s->weights = (uint8_t *)malloc((size_t)maskBytes);
  s->maskSpans = (int32_t *)malloc((size_t)s->height * 2 * sizeof(int32_t));
  // The mask may be put in use while the stroke stands.
  s->maskUseRow = (uint8_t *)malloc((size_t)rowBytes);
  s->dabMask = (uint8_t *)malloc((size_t)s->width);
  if (copies) s->sourceImage = (uint8_t *)calloc((size_t)sourceBytes, 1);
  if (!s->mask || !s->workRow || !s->brushRow || !s->fillRow || !s->opacityTable || !s->weights || !s->maskSpans ||
      !s->maskUseRow || !s->dabMask || (copies && !s->sourceImage)) {
    FreeStrokeBuffers(s);
    return ZE_NOMEM;
  }
  s->tableDensity = -1;
  const int rc = s->shapeProc(pane, s);
  if (rc != ZE_OK) {
    FreeStrokeBuffers(s);
    return rc;
  }
  for (int i = 0; i < s->height; i++) {
    const uint8_t *m = s->mask + (size_t)i * s->width;
    int first = 0, last = s->width - 1;
    while (first <= last && !m[first]) first++;
    while (last >= first && !m[last]) last--;
    s->maskSpans[2 * i] = first, s->maskSpans[2 * i + 1] = last;
  }
  // The soft brush's feedback is a circle; the others show their outline.
  if (s->shapeProc != SoftShape && s_cursorKind == BFB_OUTLINE &&
      BuildBrushOutlineBitmap(s->mask, s->width, s->height, &s->outline) != ZE_OK)
    s->outline = nullptr;
  TakeStrokeColour(r, s);
  return ZE_OK;
}

// A reader that declines a row (an undo row never saved) leaves it to the image.
int ReadThrough(BrushRowReader reader, HWND pane, uint8_t *row, int x0, int x1, int y, unsigned flags) {
  const int rc = reader(pane, row, x0, x1, y, flags);
  return rc == ZE_UNDOROW ? GetImageRows(pane, row, x0, x1, y, flags) : rc;
}

}  // namespace

// The source-row procedure of the copying brushes: the brush's square of
// source's image centred on (cx, cy) into sourceImage (row 0 the top), the
// mask as its alpha, converted to the stroke's depth and plane model. What
// lies outside the source image stays clear.
int PickBrushSource(HWND source, BrushStroke *s, int cx, int cy) {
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

namespace {

// One row of a dab laid on the image's row where it lies.
struct DabRow {
  uint8_t *brush;
  const uint8_t *mask;
  const DabRowParams *params;
};
void LayDabRow(uint8_t *span, int count, void *context) {
  const DabRow &d = *(const DabRow *)context;
  PaintDabRow(d.brush, d.mask, span, count, *d.params);
}

// One dab centred on image point (x, y), row 0 the bottom row.
int Dab(HWND pane, BrushStroke *s, int x, int y) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !s->mask) return ZE_OK;
  if (s->tableDensity != s->density) {
    BuildBrushOpacityTable(s->opacityTable, s->opacity, s->density);
    s->tableDensity = s->density;
    const size_t bytes = (size_t)s->width * s->height;
    for (size_t i = 0; i < bytes; i++) s->weights[i] = s->opacityTable[s->mask[i]];
  }
  const BrushKind kind = KindOf(s->command);
  // The smudge carries what lies under its last dab to this one.
  const POINT from = g_brushTrack.smudgeAt;
  if (s->command == CMD_BrushSmudge) g_brushTrack.smudgeAt = {x, y};
  // The brush's top-left pixel lies radiusX left of and radiusY above the
  // point, as the picture shows it (rows count from the bottom).
  const int left = x - s->radiusX, bottom = y + s->radiusY - s->height + 1;
  const int x0 = std::max(left, (int)s->extent.left), x1 = std::min(left + s->width - 1, (int)s->extent.right);
  const int y0 = std::max(bottom, (int)s->extent.top), y1 = std::min(bottom + s->height - 1, (int)s->extent.bottom);
  if (x0 > x1 || y0 > y1) return ZE_OK;
  // The rows flush to the pane as they are written: the XOR feedback goes first.
  HideBrushFeedback();
  if (s->command == CMD_BrushClone) {
    if (const int rc = PickBrushSource(g_brushTrack.source, s, x + g_brushTrack.offset.x, y + g_brushTrack.offset.y))
      return rc;
  } else if (s->command == CMD_BrushSmudge) {
    if (const int rc = PickBrushSource(pane, s, from.x, from.y)) return rc;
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
  params.byMask = kind == KIND_EFFECT ? 1 : 0;
  // The one-pass blend takes its weights ready, without the table.
  DabRowParams byWeights = params;
  byWeights.table = nullptr;
  const bool weighed = DabRowInOnePass(params);
  // The image's own rows are laid where they lie (a mask in use reads the
  // target from the undo copy instead); brushes that read the image take each
  // row for undo before they read it, as the target's reading did.
  const bool inPlace = s->readRow[2] == GetImageRows && s->writeRow == PutImageRows;
  const bool readsImage = kind == KIND_DODGE || kind == KIND_EFFECT || kind == KIND_UNDO;
  // A mask in use weighs the brush against the row as the stroke found it
  // (the undo copy); the dab lays that over the row as the dabs before it left it.
  const bool maskUse = r->MaskMode == MASK_USE;
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, r->Cache ? g_VICacheRows : 1);
  int rc = ZE_OK;
  for (int row = y0; row <= y1 && rc == ZE_OK; row++) {
    // Only the columns the mask reaches on this row are read and written
    // (an effect keeps the dab's span: it may hold rows of its own).
    int c0 = x0, c1 = x1;
    if (kind != KIND_EFFECT) {
      const int i = bottom + s->height - 1 - row;
      const int first = left + s->maskSpans[2 * i], last = left + s->maskSpans[2 * i + 1];
      if (first >= c0 && last <= c1) {
        c0 = first, c1 = last;
      } else {
        // Cut by the picture's edge: the columns the mask reaches inside it.
        const uint8_t *m = s->mask + (size_t)i * s->width - left;
        while (c0 <= c1 && !m[c0]) c0++;
        while (c1 >= c0 && !m[c1]) c1--;
      }
      if (c0 > c1) continue;
    }
    const int cn = c1 - c0 + 1;
    if (maskUse) {
      // Read first, the image's row is captured for undo: the copy then
      // holds it as the stroke found it.
      rc = s->readRow[0](pane, s->maskUseRow, c0, c1, row, readFlags);
      if (rc == ZE_OK) rc = s->readRow[2](pane, s->workRow, c0, c1, row, readFlags);
      if (rc == ZE_UNDOROW) memcpy(s->workRow, s->maskUseRow, (size_t)cn * pb), rc = ZE_OK;
      if (rc != ZE_OK) break;
    } else if (!inPlace || readsImage) {
      // A row without an undo copy is read from the image.
      uint8_t *target = inPlace ? nullptr : s->workRow;
      rc = s->readRow[2](pane, target, c0, c1, row, readFlags);
      if (rc == ZE_UNDOROW) rc = GetImageRows(pane, target, c0, c1, row, readFlags);
      if (rc != ZE_OK) break;
    }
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
        rc = UndoReadRowsBack(pane, brush, c0, c1, row, readFlags, g_brushTrack.shiftBack);
        if (rc == ZE_UNDOROW) rc = GetImageRows(pane, brush, c0, c1, row, readFlags);
        if (rc == ZE_OK && s->hls) ConvertRowToHLS(brush, cn);
        break;
      default: {
        uint8_t *own = s->command == kCustomImage ? s->brushImage + at * pb : s->fillRow;
        // A row laid in one pass reads the brush's own pixels where they are.
        if (!r->Link && DabRowInOnePass(params)) {
          brush = own;
          break;
        }
        memcpy(brush, own, (size_t)cn * pb);
        if (r->Link) rc = GetLinkedSourceRow(pane, brush, c0, c1, row, 0);
        break;
      }
    }
    if (rc != ZE_OK) break;
    params.seed = (uint32_t)rand();
    if (maskUse) {
      // The copying brushes carry their mask as their alpha.
      if (!maskRow) TransferRowAlpha(s->dabMask, brush, cn, 0, pb), maskRow = s->dabMask;
      PaintMaskUseDabRow(brush, maskRow, s->workRow, s->maskUseRow, cn, r->MaskPlace == MASK_OUTSIDE, params);
      rc = s->writeRow(pane, s->maskUseRow, c0, c1, row, writeFlags);
      continue;
    }
    if (inPlace) {
      DabRow edit = {brush, maskRow, &params};
      if (weighed && maskRow) edit = {brush, s->weights + at, &byWeights};
      rc = EditImageRow(pane, r, c0, c1, row, readFlags, writeFlags, LayDabRow, &edit);
      continue;
    }
    if (weighed && maskRow)
      PaintDabRow(brush, s->weights + at, s->workRow, cn, byWeights);
    else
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
      if (ImageRecord *r = WindowRecord(pane); r && s->fillRow) TakeStrokeColour(r, s);
      return ZE_OK;
    case OP_OPACITY: s->tableDensity = -1; return ZE_OK;
    case OP_END:
    case OP_ENDRESIZE: FreeStrokeBuffers(s); return ZE_OK;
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
  FreeStrokeBuffers(s);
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
  g_brushTrack.pane = pane;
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
    g_brushTrack.clicksToUndo = 1;
  else
    g_BrushOptionsFlag |= BOF_BEGINUNDO, g_brushTrack.clicksToUndo = 1;
  return ZE_OK;
}

}  // namespace

BrushTracking g_brushTrack;

void SetStrokeSize(int size) { s_size = size; }
int BrushCursorKind() { return s_cursorKind; }

int ToolEffectSetup(HWND window, BrushStroke *s, int action) {
  if (action < 1 || action > 11) return ZE_OK;
  ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (action == 10) {
    EndStroke(window, s, OP_END);
    g_BrushOptionsFlag &= BOF_KEPTATEND;
    if (s == &g_brushStroke) g_brushTrack.pane = nullptr;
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

int CurrentBrushCommand() { return s_brushCommand; }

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
