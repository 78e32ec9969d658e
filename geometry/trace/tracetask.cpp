// Trace to lassos as a task: the area's rows scanned into runs through the
// image memory, the regions traced by tracecore.cpp, and each boundary made
// a closed lasso in the image's lasso set. The object layer is readied and
// its one undo snapshot taken on the caller's thread before the task
// starts; the task appends lassos while it holds the image, whose pane
// paints only after it ends.
#include "geometry/geometry.h"
#include "geometry/trace/tracecore.h"
#include "core/commands/commandprocs.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/runtime/runtime.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "objects/model/layers.h"
#include "objects/model/model.h"
#include "objects/objects.h"
#include "objects/tools/drawtools.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A run's own copy of the settings; the clicked polygon follows it in the
// same block.
struct TraceJob {
  TraceSettings settings;
  ImageRecord *record;
  HWND window;
  EscapePoll *escape;
  DWORD statusShown;  // when the last status was shown
};

// Statuses come with every boundary, thousands a second on a fragmented
// picture, and each reaches the status bar through the window system: one
// a tenth of a second is what a user can read anyway.
constexpr DWORD kStatusMs = 100;

int Cancelled(void *context) { return (*((TraceJob *)context)->escape)() ? 1 : 0; }

void ShowStatus(void *context, int what, int value) {
  TraceJob &j = *(TraceJob *)context;
  const DWORD now = GetTickCount();
  if (j.statusShown && now - j.statusShown < kStatusMs) return;
  j.statusShown = now ? now : 1;
  switch (what) {
    case TRACESTATUS_START: StatusPrintf(j.window, "%s", GetResString(IDS_TRACE_STARTING)); break;
    case TRACESTATUS_POINTS: StatusPrintf(j.window, GetResString(IDS_TRACE_POINTS), value); break;
    case TRACESTATUS_LINES: StatusPrintf(j.window, "%s", GetResString(IDS_TRACE_LINES)); break;
    case TRACESTATUS_BEZIER: StatusPrintf(j.window, "%s", GetResString(IDS_TRACE_CURVES)); break;
  }
}

// The clicked polygon as a one-bit mask of the image, rows top first, bits
// from the most significant; an empty polygon leaves it clear.
bool PolygonMask(const ImageRecord *r, const TraceSettings &t, std::vector<uint8_t> *bits, int32_t *stride) {
  *stride = ((r->Width + 31) / 32) * 4;
  bits->assign((size_t)*stride * (size_t)r->Height, 0);
  if (t.polygonCount < 3 || !t.polygon) return true;
  MemoryDC dc(nullptr);
  GdiObject<HBITMAP> bitmap(CreateBitmap(r->Width, r->Height, 1, 1, nullptr));
  if (!dc || !bitmap) return false;
  std::vector<POINT> points((size_t)t.polygonCount);
  for (int32_t i = 0; i < t.polygonCount; i++) points[(size_t)i] = {t.polygon[2 * i], t.polygon[2 * i + 1]};
  {
    SelectGuard b(dc, bitmap.get());
    SelectGuard pen(dc, GetStockObject(WHITE_PEN)), brush(dc, GetStockObject(WHITE_BRUSH));
    PatBlt(dc, 0, 0, r->Width, r->Height, BLACKNESS);
    Polygon(dc, points.data(), t.polygonCount);
  }
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
  } info = {};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = r->Width, info.h.biHeight = -r->Height;
  info.h.biPlanes = 1, info.h.biBitCount = 1, info.h.biCompression = BI_RGB;
  return GetDIBits(dc, bitmap.get(), 0, (UINT)r->Height, bits->data(), (BITMAPINFO *)&info, DIB_RGB_COLORS) ==
         r->Height;
}

// The area's rows into runs (the image memory keeps row 0 at the bottom).
int ExtractChannel(TraceJob &j, const TraceArea &area, const uint8_t *mask, int32_t stride) {
  ImageRecord *r = j.record;
  TraceSettings &t = j.settings;
  const int32_t count = area.right - area.left + 1;
  const int bytes = std::max(r->PixelBytes, 3);
  std::vector<uint8_t> row((size_t)count * (size_t)bytes);
  const int cmyk = r->ColorModel == COLORMODEL_CMYK;
  StatusPrintf(j.window, "%s %s", GetResString(IDS_TRACE_SCANNING), kEscText);
  StatusProgress(j.window, area.bottom - area.top + 1);
  int rc = ZE_OK;
  {
    ProgressPacer progress(j.window, true);
    for (int32_t y = area.top; y <= area.bottom && rc == ZE_OK; y++) {
      if ((*j.escape)()) {
        rc = ZE_CANCELLED;
        break;
      }
      rc = GetImageRows(j.window, row.data(), area.left, area.right, r->Height - 1 - y, GR_NOUNDO);
      if (rc != ZE_OK) break;
      if (r->PixelBytes < 3) ConvertPixelRow(row.data(), count, r->PixelBytes, PIX_BGR);
      const uint8_t *maskRow = mask ? mask + (size_t)y * (size_t)stride : nullptr;
      rc = TraceScanRow(&t, y, row.data(), area.left, count, bytes, cmyk, maskRow, 0);
      progress.Row();
    }
  }
  StatusProgress(j.window, 0);
  StatusPrintf(j.window, "%s", "");
  return rc;
}

// One closed lasso of count nodes (document units) in the image's lasso
// set and its current user layer. 1, or ZE_NOMEM.
int TraceMakeLasso(ImageRecord *r, const PathPoint *nodes, int32_t count) {
  ObjLayerRecord *layer = r->ObjLayer;
  if (!layer) return ZE_NOMEM;
  ObjectNode *node = ObjNew();
  PathBody *body = node ? (PathBody *)ObjAllocate(sizeof(PathBody), "trace.c", __LINE__) : nullptr;
  PathPoint *copy = body ? (PathPoint *)ObjAllocate((size_t)count * sizeof(PathPoint), "trace.c", __LINE__) : nullptr;
  if (!copy) {
    free(body);
    ObjFree(node);
    return ZE_NOMEM;
  }
  PixelRect bounds = {nodes[0].x, nodes[0].y, nodes[0].x, nodes[0].y};
  for (int32_t i = 0; i < count; i++) {
    const PathPoint &n = nodes[i];
    copy[i] = PathPointAt(n.x, n.y, n.inX, n.inY, n.outX, n.outY);
    copy[i].flags |= n.flags & (PP_ASYMMETRIC | PP_CUSP);
    bounds.left = std::min(bounds.left, n.x), bounds.right = std::max(bounds.right, n.x);
    bounds.top = std::min(bounds.top, n.y), bounds.bottom = std::max(bounds.bottom, n.y);
  }
  body->points = copy, body->count = count;
  node->body = body;
  node->type = OBJ_CLOSEDPATH;
  const int64_t current = LayerIdAt(r->Layers, ActiveLayerIndex(r->Layers));
  node->layerId = current >= 0 ? (int32_t)current : 0;
  FrameFromRect(node->frame, &bounds);
  node->bodyBounds = node->extent = bounds;
  ObjListAppend(layer->lassoSetActive ? &layer->active.objects : &layer->storedLasso.objects, node);
  return 1;
}

// A reduced boundary as a lasso: the vertices as corner nodes (the last
// one repeats the first) or the Bezier nodes, from image pixels into
// document units.
int MakeLasso(TraceSettings *t, void *context) {
  TraceJob &j = *(TraceJob *)context;
  ImageRecord *r = j.record;
  auto doc = [r](int32_t *x, int32_t *y) {
    *y = r->Height - 1 - *y;
    ZoomPoint(r, x, y);
  };
  std::vector<PathPoint> nodes;
  if (t->curve == TRACE_BEZIER) {
    if (t->nodeCount < 2) return 0;
    nodes.assign(t->nodes, t->nodes + t->nodeCount);
    for (PathPoint &n : nodes) doc(&n.x, &n.y), doc(&n.inX, &n.inY), doc(&n.outX, &n.outY);
  } else {
    if (t->pointCount <= 2) return 0;
    for (int32_t i = 0; i + 1 < t->pointCount; i++) {
      int32_t x = t->points[2 * i], y = t->points[2 * i + 1];
      doc(&x, &y);
      nodes.push_back({x, y, x, y, x, y, 0});
    }
  }
  return TraceMakeLasso(r, nodes.data(), (int32_t)nodes.size());
}

int TraceTaskProc(TaskRecord *task) {
  TraceJob *j = (TraceJob *)task->Data;
  ImageRecord *r = task->Image;
  if (!j || !r || (r->WindowState & WST_DRAWMODE)) return 1;
  TraceSettings &t = j->settings;
  EscapePoll escape;
  j->escape = &escape;
  j->window = task->Window;
  const TraceArea area = t.area == TRACE_WINDOW && TraceBoxValid(t.window, r->Width, r->Height)
                             ? TraceArea{t.window[0], t.window[1], t.window[2], t.window[3]}
                             : TraceArea{0, 0, r->Width - 1, r->Height - 1};
  std::vector<uint8_t> mask;
  int32_t stride = 0;
  int rc = ZE_OK;
  if (t.area == TRACE_POLYGON && !PolygonMask(r, t, &mask, &stride)) rc = ZE_NOMEM;
  if (rc == ZE_OK) rc = TraceAllocRuns(&t, r->Height);
  if (rc == ZE_OK) rc = ExtractChannel(*j, area, t.area == TRACE_POLYGON ? mask.data() : nullptr, stride);
  std::vector<uint8_t>().swap(mask);
  int count = 0;
  if (rc == ZE_OK) {
    const TraceHooks hooks = {Cancelled, ShowStatus, j};
    rc = TraceRegions(&t, area, &hooks, MakeLasso, j, &count);
  }
  StatusPrintf(j->window, GetResString(IDS_TRACE_DONE), count);
  TraceFreeWork(&t, r->Height);
  // No region left is the normal end; anything else is told.
  if (rc == ZE_OK) return 0;
  ReportError(rc, rc == ZE_CANCELLED ? nullptr : GetResString(IDS_TRACE_CAPTION));
  return 1;
}

void TraceTaskCleanup(TaskRecord *task) {
  // The image through its window: a queue's next line may have closed it
  // before this routine came up on the user-interface thread.
  ImageRecord *r = IsWindow(task->Window) ? WindowRecord(task->Window) : nullptr;
  // The lassos made are shown.
  if (r && r->Pane) {
    InvalidateRect(r->Pane, nullptr, FALSE);
    UpdateLassoBox(r);
  }
  MemFree(task->Data);
  PlayWarningSound();
  MemFree(task);
}

// The object layer with its lasso set ready for the trace's lassos, and one
// undo step for all of them.
bool ReadyLassoSet(ImageRecord *r) {
  if (!r->ObjLayer) r->ObjLayer = ObjNewLayer(1, &g_objState);
  if (!r->ObjLayer) return false;
  ObjSyncViewGeometry(r);
  ObjFinishDrawPath(r);
  ObjFreeSavedLists(r->ObjLayer);
  return ObjSaveUndoAll(r) != 0;
}

}  // namespace

int StartImageTrace(HWND window, const TraceSettings *settings) {
  ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (!r || !settings) return ZE_REPORTED;
  const size_t polygonBytes =
      settings->polygon && settings->polygonCount > 0 ? (size_t)settings->polygonCount * 2 * sizeof(int32_t) : 0;
  TraceJob *j = (TraceJob *)MemCalloc(1, sizeof(TraceJob) + polygonBytes);
  if (!j) return ReportError(ZE_NOMEM, GetResString(IDS_TRACE_CAPTION)), ZE_REPORTED;
  TraceSettings &t = j->settings;
  t = *settings;
  t.runs = nullptr, t.points = nullptr, t.nodes = nullptr, t.maskBits = nullptr;
  t.pointCount = t.pointBlocks = t.nodeCount = t.nodeBlocks = 0;
  t.polygon = polygonBytes ? (int32_t *)(j + 1) : nullptr;
  if (polygonBytes) std::memcpy(t.polygon, settings->polygon, polygonBytes);
  t.polygonCount = polygonBytes ? settings->polygonCount : 0;
  j->record = r;
  if (!ReadyLassoSet(r)) {
    MemFree(j);
    return ReportError(ZE_NOMEM, GetResString(IDS_TRACE_CAPTION)), ZE_REPORTED;
  }
  HWND child = r->Pane && GetParent(r->Pane) ? GetParent(r->Pane) : window;
  TaskRecord *task = NewTaskRecord(child, r, TraceTaskProc, TraceTaskCleanup, CMD_ImageTrace, j, r->FileName);
  if (!task) return ZE_REPORTED;
  task->CallerWord = 1;
  return StartTaskRecord(task, r->FileName);
}
