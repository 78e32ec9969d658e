// Geometry's option records in a new option block: the warp mesh settings
// start from the program's defaults and the trace settings from the settings
// file, to which they go back at exit; and the trace line's hook.
#include "geometry/geometry.h"
#include "core/settings/settings.h"
#include "geometry/trace/tracecore.h"
#include "core/memory/imagerec.h"
#include "queue/language/qlang.h"

namespace {
// The flags the settings keep: the rest are a run's working bits.
constexpr uint32_t kTraceSavedFlags = TRACE_MERGEPOINTS | TRACE_START;
}  // namespace

void InitGeometryOptions(OptionBlock *block) {
  TraceSettings &t = block->trace;
  t = {};
  t.method = TRACE_ALPHA;
  t.area = TRACE_FULL;
  t.low = 127;
  t.high = 255;
  t.curve = TRACE_LINE;
  t.tolerance = 4.0;
  t.inflectionAngle = 45;
  t.inflectionSegments = 3;
  t.reserved2 = 5.0;
  for (int32_t &w : t.window) w = -1;
  WarpMesh &m = block->warp;
  m = {};
  m.area = WARP_FULL;
  m.columns = m.rows = 5;
  m.frameEdges[4] = m.frameEdges[5] = 100;
  m.masking = WARP_MASKNONE;
  m.transparency = 255;
  m.calculateMode = 6430;  // CalculateNormal
  m.depthHigh = m.depthLow = 100;
  m.lightAngleH = 20;
  m.fill = 30;
  m.main = 70;
  m.highlightValue = 20;
  m.gloss = 500;
  m.shadeType = WARP_PHONG;
  m.flags = WARP_HORZ | WARP_VERT;
  InitResizeRotate(&block->resize);
}

void ExchangeTraceSettings(OptionBlock *block, int direction) {
  TraceSettings &t = block->trace;
  ExchangeValue(direction, t.method, g_TraceLassoMethod);
  ExchangeValue(direction, t.low, g_TraceLassoMinThold);
  ExchangeValue(direction, t.high, g_TraceLassoMaxThold);
  ExchangeValue(direction, t.curve, g_TraceLassoCurve);
  ExchangeValue(direction, t.inflectionAngle, g_TraceLassoInflAngle);
  ExchangeValue(direction, t.inflectionSegments, g_TraceLassoInflSegs);
  ExchangeValue(direction, t.tolerance, g_TraceLassoTolerance);
  // Only the saved bits persist; the others are the line's own.
  if (direction)
    t.flags = (t.flags & ~kTraceSavedFlags) | ((uint32_t)g_TraceLassoFlag & kTraceSavedFlags);
  else
    g_TraceLassoFlag = (int32_t)(t.flags & kTraceSavedFlags);
}

int QueueImageTrace(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  TraceSettings &t = o->trace;
  // A line traces only when it says TRACE=YES.
  if (mode == QH_TOKEN) t.flags &= ~TRACE_START;
  // A line the editor inserts names the box it traces: the whole image
  // unless a box on it is chosen.
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (mode == QH_INSERT && r && (t.area == TRACE_FULL || !TraceBoxValid(t.window, r->Width, r->Height))) {
    t.window[0] = t.window[1] = 0;
    t.window[2] = r->Width - 1, t.window[3] = r->Height - 1;
  }
  return QR_DISPATCH;
}
