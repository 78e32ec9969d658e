// The effect table: each effect command's init, row and free procedures, its
// access flags and where its parameters live, for the engine and the brushes;
// and ApplyEffect, which settles one run from the table and hands it to the
// shared row loop (effects/engine/rows.cpp).
#include "effects/effects.h"
#include "effects/colour/procs.h"
#include "effects/filters/procs.h"
#include "effects/engine/lassoapply.h"
#include "effects/preview/preview.h"
#include "effects/ramps/ramps.h"
#include "effects/shape/procs.h"
#include <cstring>

namespace {

// The bounds rectangle of the calling thread's run: the image, or in buffer
// mode the caller's rectangle.
thread_local PixelRect t_bounds;

// The filter's init takes its block and the kernel record its Custom filter reads.
struct FilterCall {
  FilterParams *block;
  CustomFilterRecord *custom;
  HWND window;
};

// Relief's Palette colour: the primary colour in the image's colour model.
void ReliefColour(HWND window, uint8_t *colour) {
  const ImageRecord *r = WindowRecord(window);
  const ColorSwatch &c = ThreadOptions().primary;
  memset(colour, 0, 8);
  if (!r) return;
  if (r->ColorModel == COLORMODEL_CMYK) {
    colour[0] = c.yellow, colour[1] = c.magenta, colour[2] = c.cyan, colour[3] = c.black;
  } else {
    colour[0] = c.blue, colour[1] = c.green, colour[2] = c.red, colour[3] = c.alpha;
  }
}

int FilterEffectInit(HWND, void *params, int width, int pixelBytes) {
  FilterCall *call = (FilterCall *)params;
  int rc = FilterInit(call->block, call->custom);
  if (rc != ZE_OK) return rc;
  uint8_t colour[8];
  ReliefColour(call->window, colour);
  return FilterSetup(call->block, width, pixelBytes, colour);
}

// Where one run's parameters come from: the block the init procedure takes,
// the block the row procedure reads, and the sub-command the caption names.
struct EffectParams {
  void *init;
  void *rows;
  int subCommand;
  uint32_t access;        // access flags the block adds to the row's (placement under)
  FilterCall filter;      // the filters' init block
  DisplaceCall displace;  // displacement's init block
  MotionCall motion;      // motion blur's init block
};
// Fills p for a run; buffer is the caller's in buffer mode, else null. 0 when
// there is nothing to run.
typedef int (*EffectParamSource)(HWND window, const ApplyBuffer *buffer, EffectParams *p);

// The caller's block in buffer mode, else none (the init takes its built-in values).
int CallerParams(HWND, const ApplyBuffer *buffer, EffectParams *p) {
  p->init = p->rows = buffer ? buffer->params : nullptr;
  return 1;
}

// The chosen filter's block and the Custom filter's record: the thread's
// options, or the caller's in buffer mode.
int FilterParamsOf(HWND window, const ApplyBuffer *buffer, EffectParams *p) {
  OptionBlock &o = ThreadOptions();
  FilterCall &f = p->filter;
  f.block = buffer ? (FilterParams *)buffer->params : o.currentFilter;
  f.custom = buffer && buffer->extra ? (CustomFilterRecord *)buffer->extra : o.customFilterPtr;
  f.window = window;
  if (!f.block) return 0;
  p->init = &f;
  p->rows = f.block;
  p->subCommand = f.block->words[FP_COMMAND];
  return 1;
}

// The colour effects' blocks: the caller's in buffer mode, else the thread's options.
template <int command>
int ColourParamsOf(HWND window, const ApplyBuffer *buffer, EffectParams *p) {
  p->init = p->rows = buffer ? buffer->params : ColourEffectBlock(command, window);
  return p->rows != nullptr;
}

// Glow, emboss, shadow, motion blur and mosaic: the caller's block in buffer mode, else the thread's
// options; placed under the image, the run composes beneath its pixels.
template <int command>
int ShapeParamsOf(HWND, const ApplyBuffer *buffer, EffectParams *p) {
  p->init = p->rows = buffer ? buffer->params : ShapeEffectBlock(command);
  if (ShapeEffectUnder(command, p->rows)) p->access |= AccessUnderPlacement;
  return p->rows != nullptr;
}

// Motion blur: a shape effect's block, with whether the run is a preview.
int MotionParamsOf(HWND window, const ApplyBuffer *buffer, EffectParams *p) {
  if (!ShapeParamsOf<CMD_EfxMotion>(window, buffer, p)) return 0;
  p->motion = MotionCall{(const MotionParams *)p->rows, buffer != nullptr};
  p->init = &p->motion;
  return 1;
}

// Displacement: the caller's block in buffer mode (a preview's percents
// scaled to its size), else the thread's options.
int DisplaceParamsOf(HWND window, const ApplyBuffer *buffer, EffectParams *p) {
  DisplaceCall &c = p->displace;
  c.block = buffer ? (const DisplaceParams *)buffer->params : &ThreadOptions().displace;
  if (!c.block) return 0;
  c.preview = buffer != nullptr;
  c.percent[0] = c.block->percent[0], c.percent[1] = c.block->percent[1];
  if (c.preview) PreviewScaleToBuffer(window, c.percent);
  p->init = &c;
  p->rows = (void *)c.block;
  return 1;
}

// The ramp: the caller's settings in buffer mode, else the thread's current ramp.
int RampParamsOf(HWND, const ApplyBuffer *buffer, EffectParams *p) {
  p->init = p->rows = buffer ? buffer->params : &ThreadOptions().ramp;
  return 1;
}

struct EffectEntry {
  int command;
  EffectProcs procs;
  uint32_t access;  // RowAccessProcs flags
  EffectParamSource params;
};

const uint32_t kShapeAccess = AccessFirstRow | AccessZeroOutside;

const EffectEntry kEffects[] = {
    // Rows beyond the top and bottom are transparent: the shape's edge is there.
    {CMD_EfxGlow, {GlowInit, GlowRow, GlowFree}, kShapeAccess, ShapeParamsOf<CMD_EfxGlow>},
    {CMD_EfxEmboss, {EmbossInit, EmbossRow, EmbossFree}, kShapeAccess, ShapeParamsOf<CMD_EfxEmboss>},
    {CMD_EfxShadow, {ShadowInit, ShadowRow, ShadowFree}, kShapeAccess, ShapeParamsOf<CMD_EfxShadow>},
    {CMD_EfxMotion, {MotionInit, MotionRow, MotionFree}, AccessFirstRow, MotionParamsOf},
    {CMD_EfxMosaic, {MosaicInit, MosaicRow, MosaicFree}, AccessFirstRow, ShapeParamsOf<CMD_EfxMosaic>},
    // The pixels as they stood: rows already moved are never read again.
    {CMD_EfxDisplace, {DisplaceInit, DisplaceRow, DisplaceFree}, AccessFirstRow | AccessUndoSource, DisplaceParamsOf},
    {EFFECT_FILTER, {FilterEffectInit, FilterRow, FilterFree}, AccessFirstRow, FilterParamsOf},
    {EFFECT_ERODE, {ErodeInit, ErodeRow, ErodeFree}, AccessFirstRow, CallerParams},
    // The ramp spans the coverage, whose rectangle each row's access names.
    {CMD_ApplyRamps, {RampsInit, RampsRow, RampsFree}, 0, RampParamsOf},
    // The colour effects.
    {CMD_EfxImageControl, {nullptr, ImageControlRow, nullptr}, 0, ColourParamsOf<CMD_EfxImageControl>},
    {CMD_EfxRemap, {RemapInit, RemapRow, RemapFree}, 0, ColourParamsOf<CMD_EfxRemap>},
    {CMD_EfxHiCon, {nullptr, HiConRow, nullptr}, 0, ColourParamsOf<CMD_EfxHiCon>},
    {CMD_EfxPosterize, {PosterizeInit, PosterizeRow, PosterizeFree}, 0, ColourParamsOf<CMD_EfxPosterize>},
    {CMD_EfxMonochrome, {nullptr, MonochromeRow, nullptr}, 0, ColourParamsOf<CMD_EfxMonochrome>},
    {CMD_EfxPixellate, {PixellateInit, PixellateRow, PixellateFree}, AccessFirstRow, ColourParamsOf<CMD_EfxPixellate>},
    {CMD_EfxPointillize,
     {PointillizeInit, PointillizeRow, PointillizeFree},
     AccessFirstRow,
     ColourParamsOf<CMD_EfxPointillize>},
};

const EffectEntry *FindEffect(int command) {
  for (const EffectEntry &e : kEffects)
    if (e.command == command) return &e;
  return nullptr;
}

}  // namespace

int ApplyEffect(HWND window, const PixelRect *rect, uint32_t flags, int command, const PixelRect *coverage,
                const ApplyBuffer *buffer) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !rect) return ZE_OK;
  const bool bufferMode = (flags & 3) == CoverageBuffer;
  // Buffer mode needs the caller's rows; it never touches the image record.
  if (bufferMode && (!buffer || !buffer->read || !buffer->write)) return ZE_REPORTED;
  const EffectEntry *e = FindEffect(command);
  if (!e || !e->procs.row) return ZE_OK;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  const int width = rect->right - rect->left + 1;
  t_bounds = bufferMode ? *rect : PixelRect{0, 0, r->Width - 1, r->Height - 1};

  EffectParams params = {};
  if (!e->params(window, bufferMode ? buffer : nullptr, &params)) return ZE_OK;
  int rc = e->procs.init ? e->procs.init(window, params.init, width, pb) : ZE_OK;
  if (rc == ZE_OK) {
    char caption[128] = "";
    GetApplyCaption(command, params.subCommand, caption, sizeof caption);
    if (caption[0]) CopyText(caption + strlen(caption), sizeof caption - strlen(caption), ",");
    EffectRun run = {};
    run.access = e->access | params.access;
    run.bounds = &t_bounds;
    run.params = params.rows;
    run.row = e->procs.row;
    run.coverage = coverage;
    run.caption = caption;
    run.undoNeighbours = (run.access & AccessUndoSource) != 0;
    rc =
        ApplyEffectRows(window, rect, bufferMode ? (uint32_t)CoverageWhole : flags, run, bufferMode ? buffer : nullptr);
  }
  if (e->procs.free) e->procs.free();
  return rc;
}

int EffectInitOnce(HWND window, int command, int width) {
  const EffectEntry *e = FindEffect(command);
  const ImageRecord *r = WindowRecord(window);
  if (!e || !e->procs.init || !r) return ZE_OK;
  EffectParams params = {};
  if (!e->params(window, nullptr, &params)) return ZE_OK;
  const int rc = e->procs.init(window, params.init, width, r->PixelBytes > 0 ? r->PixelBytes : 4);
  if (e->procs.free) e->procs.free();
  return rc;
}

int EffectBrushBegin(HWND window, int command, int width, EffectProcs *procs, void **rows, uint32_t *access) {
  // One brush at a time holds an effect: its init's block lives here until the next.
  static EffectParams held;
  const EffectEntry *e = FindEffect(command);
  const ImageRecord *r = WindowRecord(window);
  if (!e || !e->procs.row || !r) return ZE_UNSUPPORTED;
  held = {};
  if (!e->params(window, nullptr, &held)) return ZE_UNSUPPORTED;
  *procs = e->procs, *rows = held.rows, *access = e->access | held.access;
  return e->procs.init ? e->procs.init(window, held.init, width, r->PixelBytes > 0 ? r->PixelBytes : 4) : ZE_OK;
}

int ApplyRowProc(HWND window, const PixelRect *rect, uint32_t flags, EffectRowProc row, void *params,
                 const PixelRect *coverage) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !rect || !row || (flags & 3) == CoverageBuffer) return ZE_OK;
  t_bounds = PixelRect{0, 0, r->Width - 1, r->Height - 1};
  EffectRun run = {};
  run.bounds = &t_bounds;
  run.params = params;
  run.row = row;
  run.coverage = coverage;
  run.caption = "";
  // One part of the caller's apply, as a band is of its master's.
  return ApplyEffectRows(window, rect, flags | ApplyWorkerBand, run, nullptr);
}
