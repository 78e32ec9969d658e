// The pick tool on an image pane and the edit commands of the active object
// set. The frame is worked out afresh from the selected objects whenever it
// is shown; the overlay's paint draws it (or the frame being dragged) in
// XOR, and a drag moves it by drawing the old one again and the new one.
// Every change repaints the pane, whose paint brings objects, outlines and
// frame back together.
#include "objects/tools/pick.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "objects/model/layers.h"
#include "objects/tools/arrange.h"
#include "objects/objects.h"
#include "objects/tools/select.h"
#include "objects/tools/drawtools.h"
#include "objects/tools/pasteframe.h"
#include "core/status/status.h"
#include "paint/paint.h"
#include "paint/paste/quad.h"
#include "panels/panels.h"
#include "platform/handles.h"
#include "core/app/app.h"
#include "resources/resource.h"
#include <windowsx.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The press in progress (program-wide, as the frame is).
struct PickState {
  HWND pane;
  int buttonDown;
  int toggle;         // Shift at the press: the release toggles
  int banding;        // no handle and not inside: a selection band
  POINT pressWindow;  // the press and the pointer now, window units
  POINT nowWindow;
  ObjPoint press, now;  // object units
  ObjFrame shown;       // the frame a drag shows on the pane
  int outlines;         // the selected objects' outlines follow the drag, not the frame
} s_pick;

// The floating paste the frame carries (paste-frame mode, while
// g_objState.frameEditMode is set).
struct PasteFrameState {
  HWND pane;          // the pane of the picture it floats over
  ObjectNode *proxy;  // the proxy rectangle, in no list
  PasteFrame record;  // where the paste lands now
} s_paste;

bool PasteFrameOn(const ImageRecord *r) {
  return g_objState.frameEditMode && s_paste.proxy && r && r->Pane && r->Pane == s_paste.pane;
}

// The pick tool's frame from the proxy rectangle, as for one selected object.
void SetUpPasteFrame(SelectionFrame *f) {
  ObjFrameSetUp(f, *ObjRectBody(s_paste.proxy), *s_paste.proxy->frame);
  PixelRect box = {f->corners[0].x, f->corners[0].y, f->corners[0].x, f->corners[0].y};
  for (const ObjPoint &c : f->corners) {
    box.left = std::min(box.left, c.x), box.right = std::max(box.right, c.x);
    box.top = std::min(box.top, c.y), box.bottom = std::max(box.bottom, c.y);
  }
  f->selection = f->changed = box;
}

// Whether a frame differs from another only by where it is.
bool MovedOnly(const ObjFrame &a, const ObjFrame &b) {
  return a.width == b.width && a.height == b.height && a.rotation == b.rotation && a.skew == b.skew;
}

// The two clipboards' rectangles: what was about to change when they were filled.
PixelRect s_drawClipRect, s_lassoClipRect;

bool PickTool() { return ThreadOptions().words[OB_TOOL] == CMD_ToolsPick; }

ObjLayerRecord *Layer(ImageRecord *r) { return r ? r->ObjLayer : nullptr; }

void Repaint(ImageRecord *r) {
  if (r && r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
}

// Object units a window pixel spans at the view's zoom.
double UnitsPerWindowPixel(const ImageRecord *r) {
  int32_t x = 1024, y = 0;
  ZoomPoint(r, &x, &y);
  const double perPixel = x / 1024.0;
  return r->ZoomXNum > 0 && r->ZoomXDen > 0 ? perPixel * r->ZoomXDen / r->ZoomXNum : perPixel;
}

int32_t UnitsPerPixel(const ImageRecord *r) { return std::max<int32_t>(1, (int32_t)UnitsPerWindowPixel(r)); }

int ComputeFrame(ImageRecord *r) {
  if (PasteFrameOn(r)) {
    SetUpPasteFrame(&g_selFrame);
    return 1;
  }
  ObjLayerRecord *layer = Layer(r);
  if (!layer) return 0;
  return ObjComputeFrame(&g_selFrame, &layer->active.objects, &g_objState, 10 * UnitsPerPixel(r));
}

// The frame's handle under a window point (the frame set up), 0 none.
int HandleAt(const ImageRecord *r, POINT w) {
  ObjPoint corners[4];
  for (int i = 0; i < 4; i++) {
    const POINT c = ObjDocToWindow(r, g_selFrame.corners[i].x, g_selFrame.corners[i].y);
    corners[i] = {c.x, c.y};
  }
  return ObjFrameHandleAt(corners, w.x, w.y, g_objState.prefs.minFindRadius, g_selFrame.rotateMode);
}

// The drag's pointer delta, Ctrl keeping a move to its longer axis.
void DragDelta(int32_t *dx, int32_t *dy) {
  *dx = s_pick.now.x - s_pick.press.x, *dy = s_pick.now.y - s_pick.press.y;
  if (g_selFrame.dragMode == OBJDRAG_MOVE && g_selFrame.constrain) {
    if (std::abs(*dy) < std::abs(*dx))
      *dy = 0;
    else
      *dx = 0;
  }
}

// A move takes the frame's top-left corner to the grid and guides: the
// pointer counts as moved by as much more.
void SnapMove(ImageRecord *r) {
  if (g_selFrame.dragMode != OBJDRAG_MOVE) return;
  const ObjPoint c = g_selFrame.corners[2];
  int32_t x = c.x + s_pick.now.x - s_pick.press.x, y = c.y + s_pick.now.y - s_pick.press.y;
  const int32_t keptX = x, keptY = y;
  if (!ObjSnapPoint(r, &x, &y)) return;
  s_pick.now.x += x - keptX, s_pick.now.y += y - keptY;
}

ObjFrame DraggedFrame() {
  int32_t dx, dy;
  DragDelta(&dx, &dy);
  ObjFrame out;
  const int proportional = (g_PersonalityDragCornerProprtn != 0) != (g_selFrame.constrain != 0);
  ObjFrameDrag(&g_selFrame, dx, dy, s_pick.now, proportional, &out);
  return out;
}

void DrawMark(HDC dc, POINT p, int radius, bool round) {
  if (round)
    Ellipse(dc, p.x - radius, p.y - radius, p.x + radius + 1, p.y + radius + 1);
  else
    Rectangle(dc, p.x - radius, p.y - radius, p.x + radius + 1, p.y + radius + 1);
}

// The frame of rect placed by frame: its edges dotted, then its handles
// (round marks at the corners in rotate mode, where the sides have none).
void DrawFrame(const ImageRecord *r, HDC dc, const ObjFrame &frame, const PixelRect &rect) {
  double sine = 0.0, cosine = 1.0;
  AngleSinCos(frame.rotation, &sine, &cosine);
  const ObjPoint body[4] = {
      {rect.left, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}, {rect.right, rect.top}};
  ObjPoint corners[4];
  POINT w[4];
  for (int i = 0; i < 4; i++) {
    corners[i] = body[i];
    FrameTransformPoint(&frame, &corners[i].x, &corners[i].y, sine, cosine);
    w[i] = ObjDocToWindow(r, corners[i].x, corners[i].y);
  }
  {
    GdiObject<HPEN> dotted(CreatePen(PS_DOT, 1, RGB(255, 255, 255)));
    SelectGuard pen(dc, dotted.get());
    const int bkMode = SetBkMode(dc, TRANSPARENT);
    const POINT edges[5] = {w[0], w[2], w[1], w[3], w[0]};
    Polyline(dc, edges, 5);
    SetBkMode(dc, bkMode);
  }
  const int radius = std::max(2, (int)g_objState.prefs.nodeMarkerRadius);
  for (int handle = 1; handle <= OBJHANDLE_COUNT; handle++) {
    const bool corner = handle <= OBJHANDLE_CORNER3;
    if (g_selFrame.rotateMode && (handle == OBJHANDLE_LEFT || handle == OBJHANDLE_RIGHT || corner)) continue;
    const ObjPoint p = ObjHandlePoint(corners, handle);
    DrawMark(dc, ObjDocToWindow(r, p.x, p.y), radius, false);
  }
  if (g_selFrame.rotateMode) ObjDrawRotateCorners(dc, w);
}

// The rotate icon's picture (its image bits, white on black), loaded once.
struct RotateIcon {
  HBITMAP bits = nullptr;
  int top = 0;  // a monochrome icon keeps its image below its mask
};
const RotateIcon &LoadRotateIcon() {
  static RotateIcon icon;
  static bool loaded = false;
  if (loaded) return icon;
  loaded = true;
  HICON handle = (HICON)LoadImageA(g_instance, "IDI_FRAME_ROT_CORNER", IMAGE_ICON, 16, 16, 0);
  ICONINFO info{};
  if (!handle || !GetIconInfo(handle, &info)) return icon;
  if (info.hbmColor) {
    icon.bits = info.hbmColor;
    if (info.hbmMask) DeleteObject(info.hbmMask);
  } else {
    icon.bits = info.hbmMask, icon.top = 16;
  }
  DestroyIcon(handle);
  return icon;
}

void DrawBand(HDC dc) {
  GdiObject<HPEN> dotted(CreatePen(PS_DOT, 1, RGB(255, 255, 255)));
  SelectGuard pen(dc, dotted.get());
  const int bkMode = SetBkMode(dc, TRANSPARENT);
  XorRectOutline(dc, s_pick.pressWindow, s_pick.nowWindow);
  SetBkMode(dc, bkMode);
}

// The selected objects' outlines placed as the frame shown would place them.
void DrawDragOutlines(const ImageRecord *r, HDC dc) {
  const ObjLayerRecord *layer = r->ObjLayer;
  if (!layer) return;
  for (const ObjectNode *node = layer->active.objects.head; node; node = node->next) {
    if (!node->selected) continue;
    ObjFrame placed;
    ObjDraggedFrameOf(node, g_objState.selectedCount, &s_pick.shown, &placed);
    ObjXorOutlineAt(r, dc, node, placed);
  }
}

// What a drag or band shows now (drawn twice, it is gone).
void DrawDragFeedback(const ImageRecord *r, HDC dc) {
  if (!dc) return;
  if (s_pick.banding) {
    DrawBand(dc);
  } else if (g_selFrame.dragMode != OBJDRAG_NONE) {
    if (s_pick.outlines)
      DrawDragOutlines(r, dc);
    else
      DrawFrame(r, dc, s_pick.shown, g_selFrame.rect);
  }
}

bool Dragging() { return s_pick.buttonDown && (s_pick.banding || g_selFrame.dragMode != OBJDRAG_NONE); }

// The frame at rest as the overlay shows it, worked out on copies: drawing
// changes neither the frame nor the count.
void DrawFrameAtRest(ImageRecord *r, HDC dc) {
  ObjLayerRecord *layer = Layer(r);
  SelectionFrame frame = g_selFrame;
  if (PasteFrameOn(r)) {
    SetUpPasteFrame(&frame);
    DrawFrame(r, dc, frame.frame, frame.rect);
    return;
  }
  ObjSelectionState state = g_objState;
  if (layer && ObjComputeFrame(&frame, &layer->active.objects, &state, 10 * UnitsPerPixel(r)) > 0)
    DrawFrame(r, dc, frame.frame, frame.rect);
}

// Takes the feedback off the pane (drawn again, it is gone).
void ToggleDragFeedback(ImageRecord *r) { ObjRedrawChanged(r); }

// The feedback for the pointer where it is now (the old one taken off first).
void ShowDragFeedback(ImageRecord *r) {
  ObjXorSurface s(r);
  if (!s_pick.banding && g_selFrame.dragMode != OBJDRAG_NONE) s_pick.shown = DraggedFrame();
  const bool paste = PasteFrameOn(r) && g_selFrame.dragMode != OBJDRAG_NONE;
  PasteFrame p = s_paste.record;
  if (paste) {
    // Where the paste would land now: the preview follows the pointer (a
    // move only shifts it), under the outline drawn next.
    ObjFrameToPasteFrame(&s_pick.shown, DocScaleOf(r->Width, r->Height), r->Height, &p);
    p.movedOnly = MovedOnly(s_pick.shown, *s_paste.proxy->frame);
    StartProxyPaste(&p, nullptr, r);
  }
  DrawDragFeedback(r, s.dc);
  if (paste) {
    int32_t size[2];
    PasteFrameSize(&p, size);
    const StatusObjectInfo info = {p.scaleX, p.scaleY, p.angle, p.skew, {size[0], size[1]}, {p.x, p.y}, 1, 1};
    StatusShowObjectInfo(r, &info, 0);
  }
}

// Rotate mode on or off: the frame drawn again with its other handles.
void ToggleRotateMode(ImageRecord *r) {
  ObjRedrawChanged(r);
  g_selFrame.rotateMode = !g_selFrame.rotateMode;
  ObjRedrawChanged(r);
}

ObjList &Clipboard(const ObjLayerRecord *layer) {
  return layer->lassoSetActive ? g_objState.lassoClipboard : g_objState.drawClipboard;
}
PixelRect &ClipboardRect(const ObjLayerRecord *layer) {
  return layer->lassoSetActive ? s_lassoClipRect : s_drawClipRect;
}

void Deselect(ObjLayerRecord *layer) {
  ObjClearSelectedMarks(&layer->active.objects);
  g_objState.selectedCount = 0, g_objState.primary = nullptr;
}

// The click or band select of the pick tool (toggle: Shift held).
void SelectAt(ImageRecord *r, ObjPoint a, ObjPoint b, bool toggle) {
  ObjLayerRecord *layer = Layer(r);
  const int32_t unit = UnitsPerPixel(r), t = g_objState.prefs.minFindRadius * unit;
  const bool band = std::abs(s_pick.nowWindow.x - s_pick.pressWindow.x) >= g_objState.prefs.minFindRadius ||
                    std::abs(s_pick.nowWindow.y - s_pick.pressWindow.y) >= g_objState.prefs.minFindRadius;
  ObjList &objects = layer->active.objects;
  if (!toggle) Deselect(layer);
  if (band) {
    const PixelRect box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    ObjMarkInBand(&objects, r->Layers, &box, toggle ? 1 : 0);
    g_objState.primary = nullptr;
    for (ObjectNode *node = objects.tail; node && !g_objState.primary; node = node->prev)
      if (node->selected) g_objState.primary = node;
  } else {
    ObjectNode *hit = ObjFindAt(&objects, r->Layers, a, t, toggle ? 0 : layer->outlineMode);
    if (hit) hit->selected = toggle ? !hit->selected : 1;
    g_objState.primary = nullptr;
    if (hit && hit->selected && !toggle) g_objState.primary = hit;
    for (ObjectNode *node = objects.tail; node && !g_objState.primary; node = node->prev)
      if (node->selected) g_objState.primary = node;
  }
  ComputeFrame(r);
  Repaint(r);
}

// The proxy rectangle took a new frame (from before): the record follows,
// a move alone marked as such for the preview, which is shown again.
void PasteFramePlaced(ImageRecord *r, const ObjFrame &before) {
  PasteFrame &p = s_paste.record;
  const int32_t x = p.x, y = p.y;
  const ObjFrame &now = *s_paste.proxy->frame;
  ObjFrameToPasteFrame(&now, DocScaleOf(r->Width, r->Height), r->Height, &p);
  p.movedOnly = MovedOnly(now, before);
  p.dx = p.movedOnly ? p.x - x : 0, p.dy = p.movedOnly ? p.y - y : 0;
  StartProxyPaste(&p, nullptr, r);
  Repaint(r);
}

void PasteFrameDragEnd(ImageRecord *r) {
  const ObjFrame dragged = DraggedFrame(), before = *s_paste.proxy->frame;
  g_selFrame.dragMode = OBJDRAG_NONE;
  if (!memcmp(&dragged, &before, sizeof dragged)) {
    Repaint(r);
    return;
  }
  *s_paste.proxy->frame = dragged;
  PasteFramePlaced(r, before);
}

void PasteFrameFlip(ImageRecord *r, int vertical, int hinge) {
  const ObjFrame before = *s_paste.proxy->frame;
  ObjFlipFrame(s_paste.proxy->frame, vertical, hinge);
  PasteFramePlaced(r, before);
}

void EndPasteFrame() {
  ImageRecord *r = s_paste.pane ? WindowRecord(s_paste.pane) : nullptr;
  if (s_pick.buttonDown && s_pick.pane == s_paste.pane) {
    s_pick.buttonDown = 0, s_pick.banding = 0, s_pick.outlines = 0;
    g_selFrame.dragMode = OBJDRAG_NONE;
    ReleaseCapture();
  }
  g_objState.frameEditMode = 0;
  ObjFree(s_paste.proxy);
  s_paste = {};
  if (r) Repaint(r);
}

void Flip(ImageRecord *r, int vertical, int hinge) {
  if (ComputeFrame(r) == 0) return;
  g_selFrame.pressFrame = g_selFrame.frame;
  ObjFrame flipped = g_selFrame.frame;
  ObjFlipFrame(&flipped, vertical, hinge);
  ObjLayerRecord *layer = Layer(r);
  if (!ObjSaveUndo(&g_selFrame.changed, r)) return;
  const PixelRect before = g_selFrame.changed;
  ObjApplyFrame(&layer->active.objects, g_objState.selectedCount, &flipped);
  ComputeFrame(r);
  PixelRect &u = layer->active.undoRect;
  u = {std::min(before.left, g_selFrame.changed.left), std::min(before.top, g_selFrame.changed.top),
       std::max(before.right, g_selFrame.changed.right), std::max(before.bottom, g_selFrame.changed.bottom)};
  Repaint(r);
}

int CutOrClear(ImageRecord *r, ObjLayerRecord *layer, bool cut) {
  if (ComputeFrame(r) == 0) return 0;
  if (!ObjSaveUndo(&g_selFrame.changed, r)) return 0;
  if (cut) {
    ObjListFree(&Clipboard(layer));
    ClipboardRect(layer) = g_selFrame.changed;
  }
  ObjTakeSelected(&layer->active.objects, cut ? &Clipboard(layer) : nullptr);
  g_objState.selectedCount = 0, g_objState.primary = nullptr;
  Repaint(r);
  return 0;
}

// Edit Copy: one undo step, then the selection's copies take the mode's
// clipboard's place. Made beside it first, so a failure leaves the old
// clipboard whole.
int Copy(ImageRecord *r, ObjLayerRecord *layer) {
  if (ComputeFrame(r) == 0) return 0;
  if (!ObjSaveUndo(&g_selFrame.changed, r)) return 0;
  ObjList copies = {};
  PixelRect changed{};
  if (!ObjCopySelectionToList(r, &copies, &changed)) {
    ObjListFree(&copies);
    return 1;
  }
  ObjListFree(&Clipboard(layer));
  Clipboard(layer) = copies;
  ClipboardRect(layer) = changed;
  return 0;
}

// Edit Paste from the mode's clipboard.
int Paste(ImageRecord *r, ObjLayerRecord *layer) {
  ObjList &clip = Clipboard(layer);
  if (!clip.head) return 0;
  const int rc = ObjPasteListAt(r, &clip, &ClipboardRect(layer));
  // A lasso pasted with another tool than the pick tool is not left selected.
  if (layer->lassoSetActive && !PickTool() && ThreadOptions().words[OB_TOOL] != CMD_ToolsNodes) {
    Deselect(layer);
    ComputeFrame(r);
  }
  return rc == 1 ? 0 : 1;
}

int Dupe(ImageRecord *r, ObjLayerRecord *layer) {
  if (ComputeFrame(r) == 0) return 0;
  if (!ObjSaveUndo(&g_selFrame.changed, r)) return 0;
  // The offset is in window pixels: a larger step in the picture zoomed out.
  const double unit = UnitsPerWindowPixel(r);
  const int32_t dx = (int32_t)(g_objState.prefs.dupeOffsetX * unit),
                dy = (int32_t)(g_objState.prefs.dupeOffsetY * unit);
  int made = 0;
  ObjectNode *last = ObjDupeSelected(&layer->active.objects, dx, dy, &made);
  g_objState.selectedCount = made, g_objState.primary = last;
  const PixelRect before = layer->active.undoRect;
  ComputeFrame(r);
  PixelRect &u = layer->active.undoRect;
  u = {std::min(before.left, g_selFrame.changed.left), std::min(before.top, g_selFrame.changed.top),
       std::max(before.right, g_selFrame.changed.right), std::max(before.bottom, g_selFrame.changed.bottom)};
  Repaint(r);
  return 0;
}

// An Arrange command: one undo step of the area the selection covers, the
// change, the pane repainted.
int Arrange(ImageRecord *r, ObjLayerRecord *layer, int command) {
  const int needed = command == CMD_ArrangeGroup || command == CMD_ArrangeJoin || command == CMD_ArrangeUnion ||
                             command == CMD_ArrangeCrop || command == CMD_ArrangeDrill
                         ? 2
                         : 1;
  if (ComputeFrame(r) < needed) return 0;
  const PixelRect before = g_selFrame.changed;
  if (!ObjSaveUndo(&before, r)) return 0;
  ObjList *objects = &layer->active.objects;
  const LayerList *layers = r->Layers;
  ObjSelectionState *state = &g_objState;
  int done = 0;
  switch (command) {
    case CMD_ArrangeFront: done = ObjArrangeFront(objects, layers); break;
    case CMD_ArrangeBack: done = ObjArrangeBack(objects, layers); break;
    case CMD_ArrangePull: done = ObjArrangePull(objects, layers); break;
    case CMD_ArrangePush: done = ObjArrangePush(objects, layers); break;
    case CMD_ArrangeGroup: done = ObjCombineSelection(objects, layers, state, OBJ_GROUP, 0); break;
    case CMD_ArrangeUngroup: done = ObjSplitCompound(objects, state, OBJ_GROUP); break;
    case CMD_ArrangeJoin: done = ObjArrangeJoinUnion(objects, layers, state, 0); break;
    case CMD_ArrangeBreak:
      done = state->primary && state->primary->type == OBJ_TEXT ? ObjBreakText(objects, state)
                                                                : ObjSplitCompound(objects, state, OBJ_JOINED);
      break;
    case CMD_ArrangeUnion: done = ObjArrangeJoinUnion(objects, layers, state, 1); break;
    case CMD_ArrangeCrop: done = ObjCombineSelection(objects, layers, state, OBJ_CLIPPED, 0); break;
    case CMD_ArrangeUncrop: done = ObjSplitCompound(objects, state, OBJ_CLIPPED); break;
    case CMD_ArrangeDrill: done = ObjCombineSelection(objects, layers, state, OBJ_CLIPPED, 2); break;
  }
  ComputeFrame(r);
  Repaint(r);
  return done ? 0 : 1;
}

}  // namespace

int32_t g_flipHingeHorz = 1, g_flipHingeVert = 1;

void ObjRedrawChanged(ImageRecord *r) {
  ObjLayerRecord *layer = Layer(r);
  if (!layer || !PickTool() || !r->Pane) return;
  const bool paste = PasteFrameOn(r);
  if (layer->overlayHidden && !paste) return;
  const bool dragging = Dragging() && s_pick.pane == r->Pane;
  if (!dragging && !g_objState.selectedCount && !paste) return;
  ObjXorSurface s(r);
  if (!s.dc) return;
  if (dragging)
    DrawDragFeedback(r, s.dc);
  else
    DrawFrameAtRest(r, s.dc);
}

void ObjDrawRotateCorners(HDC dc, const POINT corners[4]) {
  const RotateIcon &icon = LoadRotateIcon();
  if (!dc || !icon.bits) return;
  MemoryDC source(dc);
  SelectGuard pick(source, icon.bits);
  // A monochrome picture's 0 bits come out black and leave the pane alone.
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
  for (int i = 0; i < 4; i++) BitBlt(dc, corners[i].x - 7, corners[i].y - 7, 16, 16, source, 0, icon.top, SRCINVERT);
  SetTextColor(dc, text), SetBkColor(dc, back);
}

void ObjEditDeselectAll(ImageRecord *r) {
  ObjLayerRecord *layer = Layer(r);
  if (!layer || !g_objState.selectedCount) return;
  Deselect(layer);
  Repaint(r);
}

int ObjCopySelectionToList(ImageRecord *r, ObjList *list, PixelRect *changed) {
  ObjLayerRecord *layer = Layer(r);
  if (!layer || !list) return 0;
  ObjList &objects = layer->active.objects;
  // With nothing selected every object of a usable layer goes, and the
  // selection is left as it was: empty.
  const bool all = ComputeFrame(r) == 0;
  if (all) {
    ObjSelectAllUsable(&objects, r->Layers, &g_objState);
    ComputeFrame(r);
  }
  if (changed) *changed = g_selFrame.changed;
  const int ok = ObjCopySelected(&objects, list);
  if (all) {
    Deselect(layer);
    ComputeFrame(r);
  }
  return ok;
}

int ObjPasteListAt(ImageRecord *r, ObjList *list, const PixelRect *rect) {
  ObjLayerRecord *layer = Layer(r);
  if (!layer || !list || !list->head) return 0;
  if (!ObjSaveUndo(rect, r)) {
    ObjSortByLayer(&layer->active.objects, r->Layers);
    return 0;
  }
  Deselect(layer);
  // The copies go to the current layer, which must show them and let them be picked.
  const int index = ActiveLayerIndex(r->Layers);
  const int64_t current = LayerIdAt(r->Layers, index);
  if (current >= 0 && !LayerIsUsable(r->Layers, (uint32_t)current)) {
    SetLayerVisible(r->Layers, index, 1);
    SetLayerEditable(r->Layers, index, 1);
    RefreshLayersPalette(r);
  }
  int made = 0, failed = 0;
  ObjectNode *last = ObjPasteCopies(list, &layer->active.objects, current >= 0 ? (int32_t)current : 0, &made, &failed);
  g_objState.selectedCount = made, g_objState.primary = last;
  ObjSortByLayer(&layer->active.objects, r->Layers);
  ComputeFrame(r);
  Repaint(r);
  return failed ? 0 : 1;
}

void ObjDragEnd(ObjPoint start, ObjPoint end, ImageRecord *r) {
  ObjLayerRecord *layer = Layer(r);
  if (!layer) return;
  const ObjFrame dragged = DraggedFrame();
  const ObjFrame &press = g_selFrame.pressFrame;
  const bool same = dragged.offsetX == press.offsetX && dragged.offsetY == press.offsetY &&
                    dragged.width == press.width && dragged.height == press.height &&
                    dragged.rotation == press.rotation && dragged.skew == press.skew;
  if ((start.x == end.x && start.y == end.y) || same) {
    g_selFrame.dragMode = OBJDRAG_NONE;
    Repaint(r);
    return;
  }
  const PixelRect before = g_selFrame.changed;
  g_selFrame.dragMode = OBJDRAG_NONE;
  if (!ObjSaveUndo(&before, r)) {
    Repaint(r);
    return;
  }
  ObjApplyFrame(&layer->active.objects, g_objState.selectedCount, &dragged);
  ComputeFrame(r);
  PixelRect &u = layer->active.undoRect;
  u = {std::min(before.left, g_selFrame.changed.left), std::min(before.top, g_selFrame.changed.top),
       std::max(before.right, g_selFrame.changed.right), std::max(before.bottom, g_selFrame.changed.bottom)};
  Repaint(r);
}

LRESULT ObjPickToolMouse(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam) {
  ObjLayerRecord *layer = Layer(r);
  if (!layer) return 1;
  const POINT w = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const bool ctrl = (wParam & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const bool paste = PasteFrameOn(r);
      if (s_pick.buttonDown || (!layer->active.objects.head && !paste)) return 1;
      SetCapture(pane);
      s_pick = {};
      s_pick.pane = pane;
      s_pick.buttonDown = 1;
      s_pick.pressWindow = s_pick.nowWindow = w;
      s_pick.press = s_pick.now = ObjWindowToDoc(r, w);
      s_pick.toggle = (wParam & MK_SHIFT) && !paste ? 1 : 0;
      g_selFrame.constrain = ctrl;
      g_selFrame.dragMode = OBJDRAG_NONE;
      int handle = 0, inside = 0;
      if (!s_pick.toggle && ComputeFrame(r) > 0) {
        handle = HandleAt(r, w);
        inside = handle ? 0 : ObjFrameContains(&g_selFrame, s_pick.press);
        if (message == WM_LBUTTONDBLCLK && (handle || inside)) {
          // A double click turns rotate mode on or off.
          s_pick.buttonDown = 0;
          ReleaseCapture();
          ToggleRotateMode(r);
          return 1;
        }
      }
      ObjFrameArm(&g_selFrame, handle, inside);
      if (paste && g_selFrame.dragMode == OBJDRAG_NONE) {
        // Beside the floating paste's frame a press selects nothing.
        s_pick.buttonDown = 0;
        ReleaseCapture();
        return 1;
      }
      // The frame at rest is on the pane: the drag starts from it.
      s_pick.shown = g_selFrame.frame;
      s_pick.banding = g_selFrame.dragMode == OBJDRAG_NONE;
      // The frame at rest is on the pane already; a band starts empty.
      if (s_pick.banding) ToggleDragFeedback(r);
      // With the outlines following a drag, they take the frame's place.
      if (!s_pick.banding && g_objState.prefs.dragOutline && !paste) {
        ObjXorSurface s(r);
        DrawFrame(r, s.dc, s_pick.shown, g_selFrame.rect);
        s_pick.outlines = 1;
        DrawDragFeedback(r, s.dc);
      }
      return 1;
    }
    case WM_MOUSEMOVE: {
      if (!s_pick.buttonDown || s_pick.pane != pane) return 1;
      if (w.x == s_pick.nowWindow.x && w.y == s_pick.nowWindow.y && ctrl == (g_selFrame.constrain != 0)) return 1;
      ToggleDragFeedback(r);
      s_pick.nowWindow = w;
      s_pick.now = ObjWindowToDoc(r, w);
      SnapMove(r);
      g_selFrame.constrain = ctrl;
      ShowDragFeedback(r);
      return 1;
    }
    case WM_LBUTTONUP: {
      if (!s_pick.buttonDown || s_pick.pane != pane) return 1;
      ToggleDragFeedback(r);
      s_pick.nowWindow = w;
      s_pick.now = ObjWindowToDoc(r, w);
      SnapMove(r);
      g_selFrame.constrain = ctrl;
      s_pick.buttonDown = 0;
      ReleaseCapture();
      if (s_pick.banding)
        SelectAt(r, s_pick.press, s_pick.now, s_pick.toggle != 0);
      else if (PasteFrameOn(r))
        PasteFrameDragEnd(r);
      else
        ObjDragEnd(s_pick.press, s_pick.now, r);
      s_pick.banding = 0, s_pick.outlines = 0;
      g_selFrame.dragMode = OBJDRAG_NONE;
      UpdateLassoBox(r);
      return 1;
    }
    case WM_RBUTTONDOWN:
      if (s_pick.buttonDown || ComputeFrame(r) == 0) return 1;
      if (!HandleAt(r, w) && !ObjFrameContains(&g_selFrame, ObjWindowToDoc(r, w))) return 1;
      ToggleRotateMode(r);
      return 1;
    case WM_CHAR:
      if (wParam == ' ' && !s_pick.buttonDown && (g_objState.selectedCount > 0 || PasteFrameOn(r))) ToggleRotateMode(r);
      // Enter applies the floating paste as Apply Tool does.
      if (wParam == '\r' && !s_pick.buttonDown && PasteFrameOn(r) && g_frame)
        PostMessageA(g_frame, WM_COMMAND, CMD_EditApplyTool, 0);
      return 1;
    case WM_CAPTURECHANGED:
      if (s_pick.buttonDown && (HWND)lParam != pane) {
        ToggleDragFeedback(r);
        s_pick.buttonDown = 0, s_pick.banding = 0, s_pick.outlines = 0;
        g_selFrame.dragMode = OBJDRAG_NONE;
        // The frame at rest comes back.
        Repaint(r);
      }
      return 1;
  }
  return 1;
}

void ObjPaintSelection(ImageRecord *r, HDC dc) {
  ObjLayerRecord *layer = Layer(r);
  if (!PickTool() || !r || !dc || !layer) return;
  const bool dragging = Dragging() && s_pick.pane == r->Pane;
  // The frame being dragged stands in for the one at rest.
  if (dragging && !s_pick.banding) {
    DrawDragFeedback(r, dc);
    return;
  }
  DrawFrameAtRest(r, dc);
  if (dragging) DrawDragFeedback(r, dc);
}

int ObjEditCommand(ImageRecord *r, ObjLayerRecord *layer, int command, LPARAM, int *result) {
  *result = 0;
  ObjList &objects = layer->active.objects;
  switch (command) {
    case CMD_EditSelectAll:
      if (!objects.head) return 1;
      ObjSelectAllUsable(&objects, r->Layers, &g_objState);
      ComputeFrame(r);
      Repaint(r);
      return 1;
    case CMD_EditDeselectAll: ObjEditDeselectAll(r); return 1;
    case CMD_EditSelectNext:
    case CMD_EditSelectPrev:
      if (!g_objState.selectedCount) return 1;
      ObjSelectStep(&objects, r->Layers, &g_objState, command == CMD_EditSelectNext);
      ComputeFrame(r);
      Repaint(r);
      return 1;
    case CMD_FlipHorzLeft:
    case CMD_FlipHorzMiddle:
    case CMD_FlipHorzRight: g_flipHingeHorz = command - CMD_FlipHorzLeft; [[fallthrough]];
    case CMD_FlipHorz:
      if (PasteFrameOn(r))
        PasteFrameFlip(r, 0, g_flipHingeHorz);
      else if (g_objState.selectedCount)
        Flip(r, 0, g_flipHingeHorz);
      return 1;
    case CMD_FlipVertTop:
    case CMD_FlipVertCenter:
    case CMD_FlipVertBottom: g_flipHingeVert = command - CMD_FlipVertTop; [[fallthrough]];
    case CMD_FlipVert:
      if (PasteFrameOn(r))
        PasteFrameFlip(r, 1, g_flipHingeVert);
      else if (g_objState.selectedCount)
        Flip(r, 1, g_flipHingeVert);
      return 1;
    case CMD_EditCut:
    case CMD_EditClear:
      if (g_objState.selectedCount) *result = CutOrClear(r, layer, command == CMD_EditCut);
      return 1;
    case CMD_EditCopy:
      if (g_objState.selectedCount) *result = Copy(r, layer);
      return 1;
    case CMD_EditPaste: *result = Paste(r, layer); return 1;
    case CMD_ArrangeFront:
    case CMD_ArrangeBack:
    case CMD_ArrangePull:
    case CMD_ArrangePush:
    case CMD_ArrangeGroup:
    case CMD_ArrangeUngroup:
    case CMD_ArrangeJoin:
    case CMD_ArrangeBreak:
    case CMD_ArrangeUnion:
    case CMD_ArrangeCrop:
    case CMD_ArrangeUncrop:
    case CMD_ArrangeDrill: *result = Arrange(r, layer, command); return 1;
    case CMD_EditDupe:
      if (g_objState.selectedCount) *result = Dupe(r, layer);
      return 1;
  }
  return ObjApplyCommand(r, layer, command, result);
}

void ObjPaintPasteFrame(ImageRecord *r, HDC dc) {
  ObjLayerRecord *layer = Layer(r);
  // With the overlay shown its paint has drawn the frame already.
  if (!layer || !dc || !layer->overlayHidden || !PasteFrameOn(r)) return;
  layer->paintDC = dc;
  {
    ObjXorSurface s(r);
    ObjPaintSelection(r, s.dc);
  }
  layer->paintDC = nullptr;
}

int ObjPasteFrameBegin(PasteFrame *frame, ImageRecord *r) {
  if (!frame || !r || !r->Pane) return 0;
  // The pane's object layer is made on its first message.
  if (!r->ObjLayer) ObjChildMessage(r->Pane, WM_NULL, 0, 0);
  if (!r->ObjLayer) return 0;
  if (g_objState.frameEditMode) EndPasteFrame();
  ObjectNode *proxy = ObjNew();
  const PixelRect body = {-OBJ_RECTBODY, -OBJ_RECTBODY, OBJ_RECTBODY, OBJ_RECTBODY};
  if (!proxy || !ObjSetRectBody(proxy, &body)) {
    ObjFree(proxy);
    return 0;
  }
  proxy->type = OBJ_RECT;
  PasteFrameToObjFrame(frame, DocScaleOf(r->Width, r->Height), r->Height, proxy->frame);
  int32_t size[2];
  PasteFrameSize(frame, size);
  PasteCorners(size[0], size[1], frame->angle, frame->skew, frame->x, frame->y, frame->corners);
  frame->flags = 1;
  frame->movedOnly = 0, frame->dx = frame->dy = 0;
  s_paste.pane = r->Pane;
  s_paste.proxy = proxy;
  s_paste.record = *frame;
  g_objState.frameEditMode = 1;
  g_objState.currentTool = CMD_ToolsPick;
  g_selFrame.rotateMode = 0;
  StartProxyPaste(frame, nullptr, r);
  Repaint(r);
  return 1;
}

int ObjFrameUpdate(PasteFrame *frame, ImageRecord *) {
  if (!g_objState.frameEditMode || !s_paste.proxy) return 0;
  if (!frame || !frame->flags) {
    EndPasteFrame();
    return 1;
  }
  *frame = s_paste.record;
  return 1;
}
