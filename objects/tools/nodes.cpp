// The node tool: the node selection (the selected object's paths, each
// placed through its frame, a joined compound's members through the
// compound's), its XOR display, the mouse (a hit on a node or control starts
// a drag, anything else a selection box or, when small, an object click) and
// the node commands. Every change writes the placed points back into the
// objects, which then carry identity frames, and repaints the pane; the
// overlay's paint draws the node display from the selection.
#include "objects/tools/nodes.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/windows/imagewin.h"
#include "objects/model/flatten.h"
#include "objects/model/layers.h"
#include "objects/tools/nodeedit.h"
#include "objects/render/display.h"
#include "objects/objects.h"
#include "objects/tools/pick.h"
#include "objects/tools/select.h"
#include "objects/tools/drawtools.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <windowsx.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Upper bound on the paths one selection holds. Going past it doesn't cut the list short: the
// joined case of NodeSelectionAdd clears everything, so the compound is selected whole or not at
// all.
enum : size_t { kMaxEntries = 4096 };

// One path of the selection besides its placed copy (paths, same index).
struct NodeEntry {
  // These are the values for no rotation, so NodeSelectionAdd calls AngleSinCos only when the
  // frame has a rotation.
  double sine = 0, cosine = 1;
  // Kept unplaced because NodesBreak cuts these points and leaves the objects' frames as they are.
  std::vector<PathPoint> base;  // the body's own points
  ObjFrame frame = {};          // the placing frame
  // Not owned. The pointer goes stale when the object is freed, so code that frees an object must
  // erase its entry or drop the selection.
  ObjectNode *object = nullptr;
};

// Only the drag code and the selection code write here. Window positions are pixels and press and
// now are object units; the two pairs are always updated together.
struct NodeState {
  // What the selection was built for: it is rebuilt when any of them changed.
  ImageRecord *record;
  ObjLayerRecord *layer;
  ObjectNode *primary;
  bool built;
  // currentCount is 0 or 1. The two current indexes mean something only while it is 1, and users
  // still check them against the vectors, since a rebuild can shorten these.
  int currentCount, markedCount;
  size_t currentEntry, currentIndex;
  int dragKind;
  // Set when the press itself shifted the node to the grid, so that a release without mouse
  // movement still commits the change.
  int moved;
  // Nonzero only while Finish rebuilds the selection. It makes PathPointsCopy take the marks that
  // WriteBack has just stored in the objects' points; at other times marks found there are stale
  // and are stripped.
  int keepFlags;
  // The press in progress.
  HWND pane;
  int buttonDown;
  POINT pressWindow, nowWindow;
  ObjPoint press, now;
  // Tells whether the XOR feedback is on the screen at this moment. A second drawing with the same
  // positions erases the first, so this must be checked before now or nowWindow changes.
  int feedbackShown;
};

NodeState s_node;

// The placed working copies of the selected object's paths, with the nodes'
// selection flags, and what each was placed from.
struct NodeSelection {
  // Both vectors run in step: index e in one belongs to index e in the other. Push and erase must
  // be done on both.
  std::vector<NodeEntry> entries;
  std::vector<NodePath> paths;
};
NodeSelection s_selection;

bool NodeTool() { return ThreadOptions().words[OB_TOOL] == CMD_ToolsNodes; }

// The background is not erased first, which avoids flicker.
void Repaint(ImageRecord *r) {
  if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
}

// Object units a window pixel spans, per axis (at least 1).
ObjPoint UnitsPerPixel(const ImageRecord *r, int32_t pixels) {
  // The result covers the whole run of pixels, not a single one: at 2 units per pixel, 7 pixels
  // give 14. The floor of 1 keeps the hit tolerance above zero when a pixel is smaller than a
  // unit.
  const ObjPoint a = ObjWindowToDoc(r, {0, 0}), b = ObjWindowToDoc(r, {pixels, pixels});
  return {std::max<int32_t>(1, std::abs(b.x - a.x)), std::max<int32_t>(1, std::abs(b.y - a.y))};
}

std::vector<PathPoint> PathPointsCopy(const PathBody *body) {
  // A missing body or point array gives an empty path, not a failure.
  std::vector<PathPoint> out;
  if (!body || !body->points) return out;
  out.assign(body->points, body->points + body->count);
  if (!s_node.keepFlags)
    for (PathPoint &p : out) p.flags &= ~(PP_CURRENT | PP_MARKED);
  return out;
}

int NodeSelectionAdd(ObjectNode *node, const ObjFrame *frame) {
  // A return of 0 adds nothing for this node; the joined case below then also discards the members
  // added before it.
  if (s_selection.entries.size() >= kMaxEntries) return 0;
  NodeEntry e;
  NodePath placed;
  switch (node->type) {
    case OBJ_RECT:
    case OBJ_OVAL: {
      // Rectangles and ovals are edited as four path points. The object itself changes only at the
      // first commit, when SetPathBody turns it into a closed path for good.
      PathPoint four[4];
      (node->type == OBJ_RECT ? RectToPathPoints : OvalToPathPoints)(*ObjRectBody(node), four);
      e.base.assign(four, four + 4);
      break;
    }
    case OBJ_CLOSEDPATH:
    case OBJ_OPENPATH: e.base = PathPointsCopy(ObjPathBody(node)); break;
    case OBJ_JOINED:
      // Members are placed through the compound's frame and then their own, so their points come
      // out in the same document units as a lone path's. A compound inside a compound recurses
      // with the composed frame.
      for (ObjectNode *m = ObjChildren(node)->head; m; m = m->next) {
        ObjFrame composed;
        ComposeFrames(&composed, frame, m->frame);
        // One member that can't be edited, such as a type outside this switch, empties the whole
        // selection, so no edit ever runs on part of a compound.
        if (!NodeSelectionAdd(m, &composed)) {
          s_selection.entries.clear(), s_selection.paths.clear();
          return 0;
        }
      }
      return 1;
    default: return 0;
  }
  if (frame->rotation) AngleSinCos(frame->rotation, &e.sine, &e.cosine);
  placed.points = e.base;
  placed.open = node->type == OBJ_OPENPATH;
  // The controls go through the same transform as the node, so the curve keeps its shape after
  // placing.
  for (PathPoint &p : placed.points) {
    FrameTransformPoint(frame, &p.x, &p.y, e.sine, e.cosine);
    FrameTransformPoint(frame, &p.inX, &p.inY, e.sine, e.cosine);
    FrameTransformPoint(frame, &p.outX, &p.outY, e.sine, e.cosine);
  }
  e.frame = *frame;
  e.object = node;
  s_selection.entries.push_back(std::move(e));
  s_selection.paths.push_back(std::move(placed));
  return 1;
}

void SelectionFreeOnly() {
  s_selection.entries.clear(), s_selection.paths.clear();
  s_node.built = false;
  // When the marks are being kept, NodeSelectionBuild recounts them afterwards, so the old counts
  // may stand until then.
  if (!s_node.keepFlags) s_node.currentCount = s_node.markedCount = 0, s_node.currentEntry = s_node.currentIndex = 0;
}

void NodeSelectionBuild(ImageRecord *r) {
  SelectionFreeOnly();
  // The keys are recorded even if nothing editable is found below. Otherwise each paint would try
  // to build the empty selection again.
  s_node.record = r, s_node.layer = r->ObjLayer, s_node.primary = g_objState.primary, s_node.built = true;
  ObjectNode *p = g_objState.primary;
  // Nodes are offered for exactly one selected object. Groups and clipped objects leave the
  // selection empty, and the commands then do nothing.
  if (g_objState.selectedCount != 1 || !p || p->type == OBJ_GROUP || p->type == OBJ_CLIPPED) return;
  NodeSelectionAdd(p, p->frame);
  if (!s_node.keepFlags) return;
  // Counts follow the kept marks.
  s_node.currentCount = s_node.markedCount = 0;
  // The indexes are found anew from the flags because an edit may have added or removed points or
  // paths. If several points carried PP_CURRENT, the last would win.
  for (size_t e = 0; e < s_selection.paths.size(); e++)
    for (size_t i = 0; i < s_selection.paths[e].points.size(); i++) {
      const int32_t f = s_selection.paths[e].points[i].flags;
      if (f & PP_CURRENT) s_node.currentCount = 1, s_node.currentEntry = e, s_node.currentIndex = i;
      if (f & PP_MARKED) s_node.markedCount++;
    }
}

// The selection of the image as it stands now.
void EnsureSelection(ImageRecord *r) {
  // Only pointers are compared, so a change inside the same primary object goes unnoticed here;
  // NodeSelectionFree must be called for that. A rebuild from here loses the marks, since
  // keepFlags is 0.
  if (!s_node.built || s_node.record != r || s_node.layer != r->ObjLayer || s_node.primary != g_objState.primary)
    NodeSelectionBuild(r);
}

// ---- Display

void Square(HDC dc, POINT c, int h, bool filled) {
  if (filled) {
    // Row by row, 2h + 1 rows in all: h = 3 gives 7. Each pixel must be touched once only, as a
    // second XOR would clear it again.
    for (int y = c.y - h; y <= c.y + h; y++) XorLine(dc, {c.x - h, y}, {c.x + h + 1, y});
    return;
  }
  XorRectOutline(dc, {c.x - h, c.y - h}, {c.x + h, c.y + h});
}

void Segment(const ImageRecord *r, HDC dc, const PathPoint &a, const PathPoint &b) {
  // The two points are flattened as a short open path, so curves and lines take the same route.
  // The contour is freed whether or not flattening succeeded.
  const PathPoint two[2] = {a, b};
  ObjContour line = {};
  if (PathToPoints(two, 2, 0, &line) && line.count >= 2) {
    std::vector<POINT> w;
    for (int32_t i = 0; i < line.count; i++) w.push_back(ObjDocToWindow(r, line.points[i].x, line.points[i].y));
    Polyline(dc, w.data(), (int)w.size());
  }
  free(line.points);
}

// The segments into and out of node i of the path, with p standing for it.
void NeighbourSegments(const ImageRecord *r, HDC dc, const NodePath &path, size_t i, const PathPoint &p) {
  const size_t n = path.points.size();
  if (n < 2) return;
  // A closed path wraps round: with 4 nodes, node 0 is joined to node 3 before it and node 1 after
  // it. The end nodes of an open path have one neighbour each.
  if (i > 0 || !path.open) Segment(r, dc, path.points[i == 0 ? n - 1 : i - 1], p);
  if (i + 1 < n || !path.open) Segment(r, dc, p, path.points[(i + 1) % n]);
}

void Handle(const ImageRecord *r, HDC dc, const PathPoint &p) {
  const int h = g_objState.prefs.nodeMarkerRadius;
  const POINT c = ObjDocToWindow(r, p.x, p.y);
  // The current node has a fixed half size of 3, while the controls follow the marker preference.
  Square(dc, c, 3, true);
  const POINT controls[2] = {ObjDocToWindow(r, p.inX, p.inY), ObjDocToWindow(r, p.outX, p.outY)};
  const bool on[2] = {(p.flags & PP_INONNODE) != 0, (p.flags & PP_OUTONNODE) != 0};
  for (int k = 0; k < 2; k++) {
    // A control lying on its node has no handle of its own to show, and NodeHitTest likewise
    // refuses to pick it.
    if (on[k]) continue;
    XorLine(dc, c, controls[k]);
    Square(dc, controls[k], h, false);
  }
}

void NodeDrawAll(const ImageRecord *r, HDC dc, bool segments) {
  const int h = g_objState.prefs.nodeMarkerRadius;
  for (const NodePath &path : s_selection.paths) {
    const size_t n = path.points.size();
    for (size_t i = 0; i < n; i++) {
      const PathPoint &p = path.points[i];
      // Each node draws the segment leaving it, so no segment is drawn twice and cancelled by XOR.
      // In a closed path of 4 nodes, i = 3 draws the one back to node 0; an open path stops at i =
      // 2.
      if (segments && (i + 1 < n || !path.open) && n > 1) Segment(r, dc, p, path.points[(i + 1) % n]);
      // The first node is 2 pixels larger on each side, which shows where the path starts.
      const int size = i == 0 ? h + 2 : h;
      if (p.flags & PP_CURRENT)
        Handle(r, dc, p);
      else
        Square(dc, ObjDocToWindow(r, p.x, p.y), size, (p.flags & PP_MARKED) != 0);
    }
  }
}

// The current node as the drag would leave it.
bool DraggedNode(PathPoint *out) {
  // The indexes may outlive the paths they were set for, so both are checked before use.
  if (s_node.currentEntry >= s_selection.paths.size() ||
      s_node.currentIndex >= s_selection.paths[s_node.currentEntry].points.size())
    return false;
  *out = s_selection.paths[s_node.currentEntry].points[s_node.currentIndex];
  // The offset always counts from the press, not from the last mouse move, so rounding doesn't
  // build up. The selection itself stays unchanged until NodeDragEnd.
  NodeMoveHandle(out, s_node.dragKind, s_node.now.x - s_node.press.x, s_node.now.y - s_node.press.y);
  return true;
}

void NodeDragFeedback(const ImageRecord *r, HDC dc) {
  // With no node or control held, the feedback is the selection box, drawn in window pixels from
  // the press to the mouse.
  if (s_node.dragKind != NODEDRAG_NONE) {
    PathPoint p;
    if (!DraggedNode(&p)) return;
    Handle(r, dc, p);
    NeighbourSegments(r, dc, s_selection.paths[s_node.currentEntry], s_node.currentIndex, p);
    return;
  }
  XorRectOutline(dc, s_node.pressWindow, s_node.nowWindow);
}

void ToggleFeedback(const ImageRecord *r) {
  // Calls come in pairs: one draws, the next erases. The press and mouse positions and dragKind
  // must not change between the two, or the erasing pass would leave traces.
  ObjXorSurface s(r);
  if (s.dc) NodeDragFeedback(r, s.dc);
  s_node.feedbackShown = !s_node.feedbackShown;
}

// ---- Writing back

PixelRect Changed(ObjectNode *node) {
  if (!node) return {0, 0, 0, 0};
  // The extent may not have been worked out yet. The margin is then added on each side for the
  // attributes: an extent of 100 to 200 with a margin of 5 gives 95 to 205.
  if (node->extent.left == OBJ_NOEXTENT) ObjUpdateExtent(node);
  const int32_t m = ObjAttributeMargin(node);
  return {node->extent.left - m, node->extent.top - m, node->extent.right + m, node->extent.bottom + m};
}

PixelRect Unite(const PixelRect &a, const PixelRect &b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The object's body becomes the points (an open or closed path). 0 when memory ran out.
int SetPathBody(ObjectNode *node, const NodePath &path) {
  // Both blocks are allocated before the old body is touched, so a failure leaves the object as it
  // was. A path without points gets a null array and a count of 0.
  PathBody *body = (PathBody *)ObjAllocate(sizeof(PathBody), "objnodes.c", __LINE__);
  PathPoint *points = body && !path.points.empty()
                          ? (PathPoint *)ObjAllocate(path.points.size() * sizeof(PathPoint), "objnodes.c", __LINE__)
                          : nullptr;
  if (!body || (!points && !path.points.empty())) {
    free(body);
    return 0;
  }
  std::copy(path.points.begin(), path.points.end(), points);
  body->points = points, body->count = (int32_t)path.points.size();
  // The old body goes while node->type still describes it; the new type is set only afterwards.
  ObjFreeBody(node);
  node->body = body;
  node->type = path.open ? OBJ_OPENPATH : OBJ_CLOSEDPATH;
  node->dirty = 1;
  return 1;
}

// The joined compound's rectangle and frame from its members.
void RefitCompound(ObjectNode *compound) {
  bool any = false;
  PixelRect box = {};
  for (ObjectNode *m = ObjChildren(compound)->head; m; m = m->next) {
    m->dirty = 1;
    ObjUpdateExtent(m);
    // The first member starts the box. Uniting with the zeroed rectangle instead would stretch the
    // box to the origin.
    box = any ? Unite(box, m->extent) : m->extent, any = true;
  }
  if (!any) return;
  // The members must already hold placed points and identity frames, as WriteBack leaves them; the
  // compound's frame is then rebuilt round them without moving them.
  FrameFromRect(compound->frame, &box);
  compound->bodyBounds = box;
  compound->dirty = 1;
  ObjUpdateExtent(compound);
}

void Finish(ImageRecord *r, const PixelRect &before, bool keepFlags) {
  // Read afresh, because ObjCompoundRemoveMember may have freed the compound and made its last
  // member the primary.
  ObjectNode *primary = g_objState.primary;
  if (primary && primary->type == OBJ_JOINED) RefitCompound(primary);
  PixelRect changed = before;
  if (primary) {
    primary->dirty = 1;
    ObjUpdateExtent(primary);
    changed = Unite(before, Changed(primary));
  }
  s_node.keepFlags = keepFlags;
  // Building here also records the present primary, so the next EnsureSelection finds nothing
  // changed and the kept marks survive.
  NodeSelectionBuild(r);
  s_node.keepFlags = 0;
  // The area takes in the object's place before and after the edit as well as what was there
  // already, so both places are covered when it shrinks or moves.
  r->ObjLayer->active.undoRect = Unite(r->ObjLayer->active.undoRect, changed);
  Repaint(r);
  UpdateLassoBox(r);
}

// Every entry written back into its object. 0 when memory ran out.
int WriteBack() {
  // A failure partway leaves the earlier objects changed and the later ones not. The caller passes
  // the 0 up, and ObjNodeCommand then drops the selection so it is rebuilt from the objects.
  for (size_t e = 0; e < s_selection.entries.size(); e++) {
    if (!SetPathBody(s_selection.entries[e].object, s_selection.paths[e])) return 0;
    // The points are now in document units, so the old placing frame must go, or it would be
    // applied a second time.
    ObjResetFrame(s_selection.entries[e].object);
  }
  return 1;
}

// ---- Commands

int NodesBreak(ImageRecord *r, ObjLayerRecord *layer) {
  ObjectNode *primary = g_objState.primary;
  const PixelRect before = Changed(primary);
  // Without an undo step nothing is changed, and the command counts as done.
  if (!ObjSaveUndo(&before, r)) return 1;
  // Pieces come from the objects' own points with the placed copies' marks.
  std::vector<NodePath> own(s_selection.paths.size());
  for (size_t e = 0; e < s_selection.paths.size(); e++) {
    own[e].points = s_selection.entries[e].base;
    own[e].open = s_selection.paths[e].open;
    for (size_t i = 0; i < own[e].points.size() && i < s_selection.paths[e].points.size(); i++)
      own[e].points[i].flags = (own[e].points[i].flags & ~(PP_CURRENT | PP_MARKED)) |
                               (s_selection.paths[e].points[i].flags & (PP_CURRENT | PP_MARKED));
  }
  ObjectNode *compound = primary->type == OBJ_JOINED ? primary : nullptr;
  bool openFirstOnly = false;
  // An open path, or more than one marked node, may fall into several pieces, which need a
  // compound to hold them. A closed shape with at most one marked node is only opened and stays a
  // single object.
  if (!compound && (primary->type == OBJ_OPENPATH || s_node.markedCount > 1)) {
    compound = ObjNew();
    ObjList *members = compound ? (ObjList *)ObjAllocate(sizeof(ObjList), "objnodes.c", __LINE__) : nullptr;
    if (!members || !ObjCopyAttributes(compound->attributes, primary->attributes)) {
      free(members);
      ObjFree(compound);
      return 0;
    }
    compound->type = OBJ_JOINED;
    compound->body = members;
    compound->layerId = primary->layerId;
    if (primary->extent.left == OBJ_NOEXTENT) ObjUpdateExtent(primary);
    FrameFromRect(compound->frame, &primary->extent);
    compound->extent = primary->extent, compound->bodyBounds = primary->extent;
    // The compound goes in beside the primary before the primary is unlinked, so it takes over the
    // same place in the stacking order.
    ObjListInsertAfter(&layer->active.objects, primary, compound);
    ObjListUnlink(&layer->active.objects, primary);
    // The selection passes from the object to the compound: one selected flag cleared, one set, so
    // selectedCount stays right.
    primary->selected = 0;
    ObjListAppend(members, primary);
    compound->selected = 1;
    g_objState.primary = compound;
  } else if (!compound) {
    openFirstOnly = true;
  }
  for (size_t e = 0; e < own.size(); e++) {
    std::vector<NodePath> pieces;
    if (!NodesBreakPath(own[e], openFirstOnly, &pieces)) continue;
    ObjectNode *object = s_selection.entries[e].object;
    for (NodePath &piece : pieces)
      for (PathPoint &p : piece.points) p.flags &= ~(PP_CURRENT | PP_MARKED);
    // Three pieces give two copies for pieces 1 and 2, while the object itself keeps piece 0. The
    // copies carry over the object's attributes and frame, and are appended at the end of the
    // members.
    for (size_t k = 1; k < pieces.size() && compound; k++) {
      ObjectNode *copy = ObjDuplicate(object);
      if (!copy) return 0;
      if (!SetPathBody(copy, pieces[k])) {
        ObjFree(copy);
        return 0;
      }
      ObjListAppend(ObjChildren(compound), copy);
    }
    if (!SetPathBody(object, pieces[0])) return 0;
    if (openFirstOnly) break;
  }
  // Frames stay: the pieces keep their place through them.
  if (compound) {
    for (ObjectNode *m = ObjChildren(compound)->head; m; m = m->next) m->dirty = 1, ObjUpdateExtent(m);
    compound->dirty = 1;
  }
  g_objState.primary->dirty = 1;
  ObjUpdateExtent(g_objState.primary);
  // The old entries no longer match the pieces. The next EnsureSelection builds them anew, without
  // marks.
  SelectionFreeOnly();
  s_node.built = false;
  r->ObjLayer->active.undoRect = Unite(r->ObjLayer->active.undoRect, Unite(before, Changed(g_objState.primary)));
  Repaint(r);
  UpdateLassoBox(r);
  return 1;
}

int NodesJoin(ImageRecord *r, ObjLayerRecord *layer) {
  // The join is tried on a copy, so when no ends can be joined the selection is untouched and no
  // undo step is taken.
  std::vector<NodePath> paths = s_selection.paths;
  size_t into = 0, gone = 0;
  int merged = 0;
  if (!NodesJoinEnds(&paths, &into, &gone, &merged)) return 1;
  ObjectNode *primary = g_objState.primary;
  const PixelRect before = Changed(primary);
  if (!ObjSaveUndo(&before, r)) return 1;
  s_selection.paths = paths;
  if (merged) {
    ObjectNode *member = s_selection.entries[gone].object;
    // The path that was merged into another leaves both vectors before WriteBack, so it isn't
    // written into the member about to be freed.
    s_selection.entries.erase(s_selection.entries.begin() + (ptrdiff_t)gone);
    s_selection.paths.erase(s_selection.paths.begin() + (ptrdiff_t)gone);
    if (!WriteBack()) return 0;
    // This must follow WriteBack: the members then stand on their own in document units, and the
    // last one can leave the compound without moving. The call may free primary, so it is not used
    // again here.
    ObjCompoundRemoveMember(&layer->active.objects, primary, member, &g_objState);
  } else if (!WriteBack()) {
    return 0;
  }
  Finish(r, before, false);
  return 1;
}

int NodesDelete(ImageRecord *r, ObjLayerRecord *layer) {
  ObjectNode *primary = g_objState.primary;
  const PixelRect before = Changed(primary);
  if (!ObjSaveUndo(&before, r)) return 1;
  bool anyLeft = false;
  for (NodePath &path : s_selection.paths) NodesDeleteSelected(&path), anyLeft = anyLeft || !path.points.empty();
  // With no points left anywhere, the whole object goes. It is freed before the selection, so
  // nothing may follow the entries' object pointers in between.
  if (!anyLeft) {
    ObjListUnlink(&layer->active.objects, primary);
    ObjFree(primary);
    g_objState.selectedCount = 0, g_objState.primary = nullptr;
    SelectionFreeOnly();
    s_node.currentCount = s_node.markedCount = 0;
    r->ObjLayer->active.undoRect = Unite(r->ObjLayer->active.undoRect, before);
    Repaint(r);
    UpdateLassoBox(r);
    return 1;
  }
  if (primary->type == OBJ_JOINED)
    for (size_t e = s_selection.paths.size(); e-- > 0;)
      if (s_selection.paths[e].points.empty()) {
        ObjectNode *member = s_selection.entries[e].object;
        s_selection.entries.erase(s_selection.entries.begin() + (ptrdiff_t)e);
        s_selection.paths.erase(s_selection.paths.begin() + (ptrdiff_t)e);
        ObjCompoundRemoveMember(&layer->active.objects, primary, member, &g_objState);
      }
  if (!WriteBack()) return 0;
  Finish(r, before, true);
  s_node.currentCount = s_node.markedCount = 0;
  return 1;
}

// The commit step round an edit of the placed points.
template <typename Edit>
int Commit(ImageRecord *r, Edit edit, bool keepFlags = true) {
  // The area is taken before the edit and the undo step saved before any object changes. A refused
  // undo step returns 1 with nothing edited; 0 means memory ran out while writing back.
  const PixelRect before = Changed(g_objState.primary);
  if (!ObjSaveUndo(&before, r)) return 1;
  for (NodePath &path : s_selection.paths) edit(&path);
  if (!WriteBack()) return 0;
  Finish(r, before, keepFlags);
  return 1;
}

void NodesDeselectAll() {
  // This clears the working copies only. Marks stored in the objects' points may remain, and
  // PathPointsCopy strips them at the next ordinary build.
  for (NodePath &path : s_selection.paths)
    for (PathPoint &p : path.points) p.flags &= ~(PP_CURRENT | PP_MARKED);
  s_node.currentCount = s_node.markedCount = 0, s_node.currentEntry = s_node.currentIndex = 0;
}

// A node halving the segment into each selected node; the marks go after.
int NodesAdd(ImageRecord *r) {
  const int ok = Commit(r, NodesAddBefore, false);
  NodesDeselectAll();
  return ok;
}
int NodesMakeCusp(ImageRecord *r) {
  // The kinds and segment commands keep the marks, so several can be applied one after another to
  // the same nodes.
  return Commit(r, [](NodePath *p) { NodesSetKind(p, NODEKIND_CUSP); });
}
int NodesMakeFlat(ImageRecord *r) {
  return Commit(r, [](NodePath *p) { NodesSetKind(p, NODEKIND_FLAT); });
}
int NodesMakeAsymmetric(ImageRecord *r) {
  return Commit(r, [](NodePath *p) { NodesSetKind(p, NODEKIND_ASYMMETRIC); });
}
int NodesMakeSymmetric(ImageRecord *r) {
  return Commit(r, [](NodePath *p) { NodesSetKind(p, NODEKIND_SYMMETRIC); });
}
// Incoming segments of the selected nodes made lines (1) or curves (0).
int NodesSetSegments(ImageRecord *r, int lines) {
  return Commit(r, [lines](NodePath *p) { NodesSetSegmentKind(p, lines); });
}

// ---- Mouse

int NodeHitTest(ImageRecord *r, POINT w) {
  EnsureSelection(r);
  if (s_selection.paths.empty()) return NODEDRAG_NONE;
  // The tolerance is set in pixels and converted, so it feels the same at each zoom: a radius of 4
  // gives 7 pixels, or 70 units at 10 units per pixel.
  const ObjPoint tol = UnitsPerPixel(r, g_objState.prefs.minFindRadius + 3);
  const ObjPoint at = ObjWindowToDoc(r, w);
  auto within = [&](int32_t x, int32_t y) { return std::abs(x - at.x) <= tol.x && std::abs(y - at.y) <= tol.y; };
  // The current node's controls are tried before any node, so a handle can still be picked when it
  // lies over another node.
  if (s_node.currentCount == 1 && s_node.currentEntry < s_selection.paths.size() &&
      s_node.currentIndex < s_selection.paths[s_node.currentEntry].points.size()) {
    const PathPoint &p = s_selection.paths[s_node.currentEntry].points[s_node.currentIndex];
    if (!(p.flags & PP_INONNODE) && within(p.inX, p.inY)) return NODEDRAG_IN;
    if (!(p.flags & PP_OUTONNODE) && within(p.outX, p.outY)) return NODEDRAG_OUT;
  }
  for (size_t e = 0; e < s_selection.paths.size(); e++)
    for (size_t i = 0; i < s_selection.paths[e].points.size(); i++) {
      const PathPoint &p = s_selection.paths[e].points[i];
      if (!within(p.x, p.y)) continue;
      // A press on a node makes it the only selected one, and the earlier marks are lost even if
      // no drag follows.
      NodesDeselectAll();
      s_selection.paths[e].points[i].flags |= PP_CURRENT;
      s_node.currentCount = 1, s_node.currentEntry = e, s_node.currentIndex = i;
      // The node goes to the grid with its controls; a click alone then
      // commits the snapped place.
      PathPoint &node = s_selection.paths[e].points[i];
      int32_t x = node.x, y = node.y;
      ObjSnapPoint(r, &x, &y);
      // A node at 103, 98 that snaps to 100, 100 is shifted by -3, 2 in the working copy only. The
      // object follows when NodeDragEnd commits.
      s_node.moved = x != node.x || y != node.y;
      if (s_node.moved) NodeMoveHandle(&node, NODEDRAG_NODE, x - node.x, y - node.y);
      Repaint(r);
      return NODEDRAG_NODE;
    }
  return NODEDRAG_NONE;
}

int NodeDragEnd(ImageRecord *r) {
  const int32_t dx = s_node.now.x - s_node.press.x, dy = s_node.now.y - s_node.press.y;
  const int kind = s_node.dragKind;
  s_node.dragKind = NODEDRAG_NONE;
  // A plain click on a node already in place takes no undo step.
  if (!s_node.moved && dx == 0 && dy == 0) return 1;
  s_node.moved = 0;
  const size_t e = s_node.currentEntry, i = s_node.currentIndex;
  return Commit(r, [&](NodePath *path) {
    // Commit hands over each path of s_selection by address, so comparing pointers picks out the
    // dragged one. After a snap without movement dx and dy are 0, and the commit just writes the
    // shifted copy back.
    if (path == &s_selection.paths[e] && i < path->points.size()) NodeMoveHandle(&path->points[i], kind, dx, dy);
  });
}

void NodeBoxSelect(ImageRecord *r, ObjLayerRecord *layer) {
  const int radius = g_objState.prefs.minFindRadius;
  // The corners are sorted, so the box can be dragged in any direction.
  const PixelRect box = {std::min(s_node.press.x, s_node.now.x), std::min(s_node.press.y, s_node.now.y),
                         std::max(s_node.press.x, s_node.now.x), std::max(s_node.press.y, s_node.now.y)};
  // The click test is in window pixels and needs both sides to be small: with a radius of 4, 3 by
  // 3 is a click but 3 by 10 is a box.
  if (std::abs(s_node.nowWindow.x - s_node.pressWindow.x) < radius &&
      std::abs(s_node.nowWindow.y - s_node.pressWindow.y) < radius) {
    // A click picks the object to edit.
    ObjEditDeselectAll(r);
    // The sum is made in 64 bits, as two large coordinates could overflow 32.
    const ObjPoint centre = {(int32_t)(((int64_t)box.left + box.right) / 2),
                             (int32_t)(((int64_t)box.top + box.bottom) / 2)};
    const int32_t t = UnitsPerPixel(r, std::max(radius, 1)).x;
    ObjectNode *hit = nullptr;
    if (!layer->outlineMode) hit = ObjFindAt(&layer->active.objects, r->Layers, centre, t, 1);
    if (!hit) hit = ObjFindAt(&layer->active.objects, r->Layers, centre, t, 0);
    if (hit) {
      hit->selected = 1;
      g_objState.selectedCount = 1, g_objState.primary = hit;
    }
    // Built directly, not through EnsureSelection: clicking the same object again leaves the
    // primary unchanged, and its marks would otherwise stay. A click on nothing leaves an empty
    // selection.
    NodeSelectionBuild(r);
  } else {
    EnsureSelection(r);
    NodesDeselectAll();
    // The box replaces the earlier marks and doesn't add to them.
    s_node.markedCount = NodesSelectInRect(s_selection.paths.data(), s_selection.paths.size(), box);
  }
  Repaint(r);
}

}  // namespace

void NodeSelectionFree() { SelectionFreeOnly(); }

void ObjResetFrame(ObjectNode *node) {
  // A first frame on a fixed 1000-unit square gives the extent of the bare points. The second
  // frame is then set on those bounds, and the extent is worked out again through it.
  const PixelRect unit = {0, 0, 1000, 1000};
  FrameFromRect(node->frame, &unit);
  node->dirty = 1;
  ObjUpdateExtent(node);
  PixelRect bounds = node->extent;
  FrameFromRect(node->frame, &bounds);
  node->bodyBounds = bounds;
  node->dirty = 1;
  ObjUpdateExtent(node);
}

int ObjCompoundRemoveMember(ObjList *objects, ObjectNode *compound, ObjectNode *member, ObjSelectionState *state) {
  if (!compound || compound->type != OBJ_JOINED || !member) return 0;
  ObjList *members = ObjChildren(compound);
  bool found = false;
  // The search compares pointers without following member, and nothing is unlinked or freed unless
  // it is really in this list.
  for (ObjectNode *m = members->head; m && !found; m = m->next) found = m == member;
  if (!found) return 0;
  ObjListUnlink(members, member);
  ObjFree(member);
  // Exactly one member is left. It is inserted after the compound before the compound is unlinked,
  // so it keeps the stacking place, and it leaves the member list before the compound is freed.
  if (members->head && members->head == members->tail) {
    ObjectNode *last = members->head;
    ObjListUnlink(members, last);
    ObjListInsertAfter(objects, compound, last);
    ObjListUnlink(objects, compound);
    const bool wasPrimary = state->primary == compound;
    ObjFree(compound);
    last->selected = 1;
    if (wasPrimary) state->primary = last;
  }
  return 1;
}

int ObjNodeCommand(ImageRecord *r, int command) {
  // The test relies on the node commands having consecutive numbers. 0 tells the caller that the
  // command belongs elsewhere.
  if (command < CMD_LassoNodeDelete || command > CMD_LassoNodeCurv) return 0;
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer) return 1;
  EnsureSelection(r);
  if (s_selection.paths.empty() || !g_objState.primary) return 1;
  int ok = 1;
  switch (command) {
    case CMD_LassoNodeDelete: ok = NodesDelete(r, layer); break;
    case CMD_LassoNodeAdd: ok = NodesAdd(r); break;
    case CMD_LassoNodeBreak: ok = NodesBreak(r, layer); break;
    case CMD_LassoNodeJoin: ok = NodesJoin(r, layer); break;
    case CMD_LassoNodeCusp: ok = NodesMakeCusp(r); break;
    case CMD_LassoNodeFlat: ok = NodesMakeFlat(r); break;
    case CMD_LassoNodeAsymm: ok = NodesMakeAsymmetric(r); break;
    case CMD_LassoNodeSymm: ok = NodesMakeSymmetric(r); break;
    case CMD_LassoNodeLine: ok = NodesSetSegments(r, 1); break;
    case CMD_LassoNodeCurv: ok = NodesSetSegments(r, 0); break;
  }
  // After a failed write the objects may be partly changed, so the working copies are dropped. The
  // caller still gets 1, as the command was handled.
  if (!ok) SelectionFreeOnly(), Repaint(r);
  return 1;
}

void ObjPaintNodes(ImageRecord *r, HDC dc) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!NodeTool() || !layer || !dc) return;
  EnsureSelection(r);
  // Outlines already show the segments; drawn again in XOR they would go.
  NodeDrawAll(r, dc, !layer->outlineMode);
  // The paint has covered the feedback drawn earlier. Drawing it again keeps the screen in step
  // with feedbackShown, so the next toggle erases it.
  if (s_node.buttonDown && s_node.pane == r->Pane && s_node.feedbackShown) NodeDragFeedback(r, dc);
}

LRESULT ObjNodeToolMouse(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer) return 1;
  const POINT w = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  (void)wParam;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A second press during a drag is ignored, so the positions of the first one stay.
      if (s_node.buttonDown) return 1;
      SetCapture(pane);
      s_node.pane = pane, s_node.buttonDown = 1, s_node.feedbackShown = 0;
      s_node.pressWindow = s_node.nowWindow = w;
      s_node.press = s_node.now = ObjWindowToDoc(r, w);
      s_node.dragKind = NodeHitTest(r, w);
      // The box feedback starts at once, while a node or control drag shows nothing until the
      // mouse first moves.
      if (s_node.dragKind == NODEDRAG_NONE) ToggleFeedback(r);
      return 1;
    case WM_MOUSEMOVE:
      if (!s_node.buttonDown || s_node.pane != pane) return 1;
      if (w.x == s_node.nowWindow.x && w.y == s_node.nowWindow.y) return 1;
      // The old feedback is erased with the old positions, then they are updated and the new
      // feedback drawn. Changing this order would leave the old lines on the screen.
      if (s_node.feedbackShown) ToggleFeedback(r);
      s_node.nowWindow = w, s_node.now = ObjWindowToDoc(r, w);
      ToggleFeedback(r);
      return 1;
    case WM_LBUTTONUP:
      if (!s_node.buttonDown || s_node.pane != pane) return 1;
      if (s_node.feedbackShown) ToggleFeedback(r);
      s_node.nowWindow = w, s_node.now = ObjWindowToDoc(r, w);
      // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight away. That
      // case would otherwise reset dragKind, and the finished drag would be handled as a box.
      s_node.buttonDown = 0;
      ReleaseCapture();
      if (s_node.dragKind != NODEDRAG_NONE) {
        EnsureSelection(r);
        if (!NodeDragEnd(r)) ReportAssertAt("objnodes.c", __LINE__);
      } else {
        NodeBoxSelect(r, layer);
      }
      s_node.dragKind = NODEDRAG_NONE;
      UpdateLassoBox(r);
      return 1;
    case WM_RBUTTONDOWN:
      if (s_node.buttonDown) return 1;
      EnsureSelection(r);
      // The node box opens only when there is at least one selected node to work on.
      if (s_node.currentCount == 1 || s_node.markedCount > 0) ShowNodeBox();
      return 1;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so no button release will come. The feedback is erased
      // and the drag ends without a commit.
      if (s_node.buttonDown && (HWND)lParam != pane) {
        if (s_node.feedbackShown) ToggleFeedback(r);
        s_node.buttonDown = 0, s_node.dragKind = NODEDRAG_NONE;
      }
      return 1;
  }
  return 1;
}

// What the node box asks, from the node selection as it stands.
int NodesCanBreak() { return NodePathsCanBreak(s_selection.paths.data(), s_selection.paths.size()); }
int NodesCanJoin() { return NodePathsCanJoin(s_selection.paths.data(), s_selection.paths.size()); }
int NodesSegmentsAre(int lines) {
  return NodePathsSegmentsAre(s_selection.paths.data(), s_selection.paths.size(), lines);
}
int NodesControlsFree() { return NodePathsControlsFree(s_selection.paths.data(), s_selection.paths.size()); }
int NodesFlagState(int32_t flag, int every) {
  return NodePathsFlagState(s_selection.paths.data(), s_selection.paths.size(), flag, every);
}
