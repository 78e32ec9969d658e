// The vector objects' records and the operations that make, copy and free
// them: objects and their bodies, attribute blocks, path points, frames, the
// per-image object layer with its draw and lasso sets, and the program-wide
// draw state. Lassos are objects of the lasso set. Portable: no windows.h.
//
// Threads: everything here runs on the user-interface thread, except that a
// render task may read (never change) the objects of a record it was given.
// Ownership: a list owns its nodes, a node its body, frame, attributes and
// outline cache, an attribute block its ramp table and fill cache. Memory
// comes from the model's allocator (ObjModelHooks) and goes back with free().
// Allocation failures are reported through ObjModelHooks::reportAssert with
// "object.c" and a line of that module, and the operation answers 0 or null
// with the lists as they were.
#pragma once
#include "core/util/pixels.h"
#include "panels/colour/swatch.h"
#include <cstddef>
#include <cstdint>

struct LayerList;  // an image's user layers (objects/model/layers.h)
struct ObjectNode;

// ---- Records

// A point of an outline in object coordinates.
struct ObjPoint {
  int32_t x, y;
};
// One contour of an outline. A contour list (an outline cache, the input of
// the scan converter) is an array of these ended by one whose points are null.
struct ObjContour {
  int32_t count;
  ObjPoint *points;
};

// Node flags of a PathPoint.
enum : int32_t {
  PP_CURRENT = 0x1,  // node selection marks of node editing
  PP_MARKED = 0x2,
  PP_ASYMMETRIC = 0x4,
  PP_CUSP = 0x8,
  PP_INONNODE = 0x10,   // the incoming control lies on the node: a line enters
  PP_OUTONNODE = 0x20,  // the outgoing control lies on the node: a line leaves
};

// A node of a path: seven signed 32-bit integers, stored so in objects files.
struct PathPoint {
  int32_t x, y;        // the node
  int32_t inX, inY;    // incoming control point
  int32_t outX, outY;  // outgoing control point
  int32_t flags;       // PP_*
};
static_assert(sizeof(PathPoint) == 28, "seven 32-bit integers");
// A new path point: PP_INONNODE and PP_OUTONNODE set exactly when that
// control equals the node.
PathPoint PathPointAt(int32_t x, int32_t y, int32_t inX, int32_t inY, int32_t outX, int32_t outY);

// Places an object's body in the image: shear, scale from base to current
// size and rotate, all about the base centre, then translate. Ten signed
// 32-bit integers in this order (objects files store them so). Angles in
// tenths of a degree, 3600 a full turn. A negative size mirrors the body.
struct ObjFrame {
  int32_t centerX, centerY;       // centre of the base rectangle
  int32_t skew;                   // x shift, in base units, of a point one base height below the centre
  int32_t baseWidth, baseHeight;  // the body's extent when the frame was made
  int32_t width, height;          // current size
  int32_t rotation;               // tenths of a degree, 0 none
  int32_t offsetX, offsetY;       // added after rotation
};
static_assert(sizeof(ObjFrame) == 40, "ten 32-bit integers");

// Object types.
enum : uint8_t {
  OBJ_RECT = 0,
  OBJ_OVAL = 1,
  OBJ_CLOSEDPATH = 2,
  OBJ_OPENPATH = 3,
  OBJ_TEXT = 4,
  OBJ_JOINED = 5,  // a joined compound: its paths fill as one
  OBJ_GROUP = 6,
  OBJ_CLIPPED = 7,  // a clipped compound: the first child drawn through the second
};
inline bool ObjIsCompound(int type) { return type == OBJ_JOINED || type == OBJ_GROUP || type == OBJ_CLIPPED; }
inline bool ObjIsPath(int type) { return type == OBJ_CLOSEDPATH || type == OBJ_OPENPATH; }

// Fill kinds of ObjAttributes::fillKind.
enum : int32_t {
  FILLKIND_NONE = 0,
  FILLKIND_COLOR = 1,     // stop 0's colour
  FILLKIND_RAMP4 = 2,     // four corner colours from the stops
  FILLKIND_RAMP5 = 3,     // the corners and a movable centre
  FILLKIND_CIRCULAR = 5,  // from the ramp table
  FILLKIND_BITMAP = 6,
  FILLKIND_LINEAR = 7,  // from the ramp table
};
inline bool FillKindHasTable(int32_t kind) { return kind == FILLKIND_CIRCULAR || kind == FILLKIND_LINEAR; }

// Edge styles of ObjAttributes::edgeStyle.
enum : int32_t { OBJEDGE_NONE = 0, OBJEDGE_RECT = 1, OBJEDGE_OVAL = 2 };

// A ramp stop: two values and a colour.
struct RampStop {
  int32_t values[2];
  ColorSwatch color;
};
static_assert(sizeof(RampStop) == 24, "two 32-bit values and a swatch");

enum : int { RAMP_STOPS = 8, RAMP_TABLE_ENTRIES = 256 };

// An object's look. Made with ObjDefaultAttributes; copied only through
// ObjCopyAttributes (it owns its ramp table and fill cache).
struct ObjAttributes {
  uint8_t edgePlacement;   // 1 the edge over the fill, 0 under it
  uint8_t translucent;     // 1 when a fill colour has alpha below 255
  uint8_t blend;           // 1 when translucent or the transparency is not 255
  uint8_t openOutline;     // set by the display for open paths, cleared for the others
  uint8_t spareByte;       // copied with the block, stored in objects files
  ColorSwatch spareColor;  // copied with the block, stored in objects files
  int32_t spareWords[3];   // copied with the block, stored in objects files
  uint8_t shadowOn;
  uint8_t shadowBehind;  // 1 behind all objects, 0 on the objects below
  int32_t shadowOffset;  // image units
  int32_t shadowAngle;   // tenths of a degree
  int32_t shadowSoftness;
  int32_t shadowTransparency;  // 0..255, 255 opaque
  ColorSwatch shadowColor;
  int32_t edgeTransparency;      // 0..255
  int32_t edgeStyle;             // OBJEDGE_*
  int32_t edgeSizeX, edgeSizeY;  // dot size in image units
  int32_t edgeAngle;             // degrees 0..359
  int32_t edgeSoftness;
  ColorSwatch edgeColor;
  int32_t softness;      // of the fill, image units
  int32_t transparency;  // 0..255, 255 opaque
  int32_t fillKind;      // FILLKIND_*
  // The ramp: angle in tenths of a degree, the centre in thousandths of the
  // box, and the table's first index and length.
  int32_t rampAngle, rampCenterX, rampCenterY, rampFirst, rampLength;
  ColorSwatch *rampTable;      // RAMP_TABLE_ENTRIES swatches, owned; only for FillKindHasTable kinds
  RampStop stops[RAMP_STOPS];  // stop 0's colour is the solid fill colour
  void *fillCache;             // the renderer's, owned, freed with the block, never copied
  int32_t bitmapFill;          // entry of the bitmap fill table for FILLKIND_BITMAP, -1 none
  int32_t bitmapFillMode;      // masking in bits 0-1, calculate mode bits above
  int32_t spareWord;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ObjAttributes) == 356 && offsetof(ObjAttributes, rampTable) == 144, "the attribute block");
#endif

// The body of a path (OBJ_CLOSEDPATH, OBJ_OPENPATH): exactly count points, owned.
struct PathBody {
  PathPoint *points;
  int32_t count;
};

// A doubly linked list of objects threaded through their prev and next
// links. Empty: both null. A list owns its nodes.
struct ObjList {
  ObjectNode *head, *tail;
};

// One line of a text object: three values and the line's glyph objects.
struct ObjTextLine {
  int32_t reserved;
  int32_t y;  // the line's y in object units
  int32_t glyphCount;
  ObjList glyphs;  // closed paths or joined compounds; flags byte = character code, 32 a blank
};

// The text options a text object was made with, in the order objects files
// store them. The text code gives the fields their meanings.
struct ObjTextSettings {
  int32_t first;
  int32_t spare1[2];  // not stored
  int32_t values1[5];
  int32_t spare2;  // not stored
  char font[144];  // the font description, beginning with its zero-terminated name
  int32_t values2[5];
  int32_t value3;
  int32_t secondFont;  // non-zero: the second-font fields hold a font
  int32_t secondValues[5];
  uint8_t secondBytes[8];  // seven bytes and one byte
  char secondName[32];     // not stored: a reader copies the font block's name here
};

// The body of a text object (OBJ_TEXT).
struct ObjTextBody {
  int32_t lineCount;
  ObjTextLine *lines;  // lineCount entries, owned, each owning its glyphs
  ObjTextSettings settings;
};

// One object. Made by ObjNew, freed by ObjFree.
struct ObjectNode {
  uint8_t type;   // OBJ_*
  uint8_t dirty;  // 1: the outline cache must be rebuilt before drawing; 1 on creation
  uint8_t selected;
  uint8_t flags;         // kept by duplication, stored in objects files; a glyph's character code
  PixelRect secondRect;  // kept by duplication, stored in objects files
  PixelRect extent;      // the drawn object in image coordinates; left OBJ_NOEXTENT: not computed
  PixelRect bodyBounds;  // the body before the frame
  // By type: OBJ_RECT, OBJ_OVAL a PixelRect (always -10000, -10000, 10000,
  // 10000); paths a PathBody; OBJ_TEXT an ObjTextBody; compounds an ObjList
  // of children (which carry the parent's layer id). Owned; null only while
  // being built or freed. Reach it through the accessors below.
  void *body;
  ObjFrame *frame;            // owned, for the node's whole life
  ObjAttributes *attributes;  // owned, for the node's whole life
  ObjContour *outline;        // the flattened outline in image units, owned; rebuilt when dirty
  int32_t spare1[2];
  ObjectNode *prev, *next;
  int32_t spare2;
  int32_t kind;     // bit 0 and 1 passed to the renderer; stored in objects files
  int32_t layerId;  // the user layer the object lies in
};
enum : int32_t { OBJ_NOEXTENT = 0x7FFFFFFF, OBJ_RECTBODY = 10000 };

inline PixelRect *ObjRectBody(const ObjectNode *node) { return (PixelRect *)node->body; }
inline PathBody *ObjPathBody(const ObjectNode *node) { return (PathBody *)node->body; }
inline ObjTextBody *ObjTextOf(const ObjectNode *node) { return (ObjTextBody *)node->body; }
inline ObjList *ObjChildren(const ObjectNode *node) { return (ObjList *)node->body; }

// One object set (the draw set or the lasso set) with its undo copy. Moves
// as a whole when the sets are switched.
struct ObjSetBlock {
  ObjList objects;
  ObjList undo;           // the objects as the last snapshot saw them; never selected
  PixelRect undoRect;     // what the last snapshot said was about to change, image coordinates
  int32_t undoAvailable;  // 1 after a snapshot
};

// The view geometry an object layer renders with (copied from the view).
struct ObjViewGeometry {
  int32_t imageWidth, imageHeight;
  int32_t scrollX, scrollY;  // scaled by 4096
  int32_t zoomX, zoomY;
  int32_t scale;      // 0x8000000 divided by the larger image side
  int32_t scale4096;  // the same divided by 4096
};

// The object layer of one image. Made by ObjNewLayer, freed by ObjFreeLayer.
struct ObjLayerRecord {
  void *paintDC;              // set while the objects hook paints the overlay, else null
  int32_t lassoSetActive;     // 1 while the lasso set is the active set
  int32_t overlayHidden;      // 1: the overlay is not painted outside node editing
  ObjSetBlock active;         // the set every operation works on
  ObjSetBlock storedDraw;     // the draw set while the lasso set is active
  ObjSetBlock storedLasso;    // the lasso set while the draw set is active
  ObjSetBlock removedLassos;  // taken out by LassoNew, kept for LassoLast
  int32_t spare1;
  int32_t lastLineMarker;     // the draw tool sets it to OBJ_NOEXTENT before each XOR segment
  PixelRect visibleRect;      // the visible part of the image, image coordinates
  int32_t geometryFrozen;     // non-zero: no view resync and no overlay paint (off-screen renders)
  int32_t outlineMode;        // 1 outlines in XOR, 0 all attributes; 1 for the lasso set
  LayerList *savedLayers;     // the user layers as the last draw-set snapshot saw them, owned
  PixelRect renderRect;       // the area being painted, window units
  int32_t renderFlags;        // OBJRENDER_*
  int32_t maskMargin;         // added around the render rectangle for objects as a mask
  int32_t alternateGeometry;  // which view-geometry builder the view resync uses; 0 on creation
  ObjViewGeometry view;
  int32_t spare2[4];
  char path[260];      // the objects file of the active set
  char undoPath[260];  // the path at the last snapshot
};
enum : int32_t {
  OBJRENDER_TOPIXELS = 0x1,  // rendering into the image's pixels
  OBJRENDER_SUBPIXEL = 0x2,  // the 4x sub-pixel view is asked for
};

// The object preferences' working copies (the settings of the same names).
struct ObjPreferences {
  int32_t nodeMarkerRadius;          // ObjectNodeMarkerRadius
  int32_t minFindRadius;             // ObjectMinFindRadius
  int32_t minNodeDistance;           // ObjectMinNodeDistance
  int32_t dupeOffsetX, dupeOffsetY;  // ObjectDupeOffsetX, ObjectDupeOffsetY
  int32_t dragOutline;               // the negation of ObjectDragDisplay
  int32_t drawMode;                  // ObjectDrawMode
  int32_t editMode;                  // ObjectEditMode: 0 outlines, 1 all attributes
};

// Program-wide draw-mode state, used by the user-interface thread only. The
// selection is reset whenever the active object set changes.
struct ObjSelectionState {
  int32_t currentTool;    // the draw tool's command id
  int32_t fillMode;       // the fill new objects get: 0 none, 1 colour, 6 bitmap, 7 ramps
  int32_t selectedCount;  // selected objects of the active set
  ObjectNode *primary;    // the last selected or created object, or null
  int32_t frameEditMode;
  int32_t textPending;
  int32_t dragX, dragY;
  PathPoint *drawPoints;  // points pending in the draw tool, owned
  int32_t drawCapacity, drawCount;
  ObjList drawClipboard;   // copied draw objects
  ObjList lassoClipboard;  // copied lasso paths
  ObjPreferences prefs;    // copied from the settings by ObjApplyPreferences
};
// The program's one draw state.
extern ObjSelectionState g_objState;

// ---- Allocation and reports

// Where the model's failures go and where its memory comes from. The Windows
// side sets reportAssert to ReportAssertAt; tests set allocate to make
// failures. Null members: no report, calloc, no layer list freeing.
struct ObjModelHooks {
  int (*reportAssert)(const char *file, int line);
  void *(*allocate)(size_t bytes);         // zeroed memory, released with free(); null on failure
  void (*freeLayerList)(LayerList *list);  // the layers module's
};
void SetObjModelHooks(const ObjModelHooks *hooks);
// Zeroed memory from the hook's allocator; on failure reports file and line and answers null.
void *ObjAllocate(size_t bytes, const char *file, int line);

// ---- The object layer

// A zeroed layer with the given set active: outline mode 1 for the lasso set,
// else the negation of the edit-mode preference. Null on failure.
ObjLayerRecord *ObjNewLayer(int lassoSetActive, const ObjSelectionState *state);
// Puts the active set back in its slot, frees both sets with their undo
// copies, the removed lassos and the saved layers, clears the selection and
// frees the record. Null does nothing.
void ObjFreeLayer(ObjLayerRecord *layer, ObjSelectionState *state);
// Frees the lists of the removed lassos.
void ObjFreeSavedLists(ObjLayerRecord *layer);
// Switch the active set: the outgoing set goes to its stored slot, the stored
// incoming set becomes active, the selection is reset, outline mode and the
// lasso-set flag follow. Switching to the set already active only resets the
// selection. The caller exchanges the image's two user layer lists.
void ObjStoreLassoSetUseDraw(ObjLayerRecord *layer, ObjSelectionState *state);
void ObjStoreDrawSetUseLasso(ObjLayerRecord *layer, ObjSelectionState *state);
// The draw buffer holds at least needed points: grown by the shortfall
// rounded up to 256 points, the pending points kept. 0 on failure (the old
// buffer stays).
int ObjGrowDrawBuffer(ObjSelectionState *state, int32_t needed);

// ---- What a layer allows (objects/model/query.cpp), for the menus, the
// toolbar and the lasso box. Each answers 0 without a layer. The selection
// is the draw state's: the active image's.

// The active set holds objects.
int ObjActiveSetNotEmpty(const ObjLayerRecord *layer);
// The drawing objects' set holds objects (read from its stored slot while
// the lasso set is active).
int ObjDrawSetNotEmpty(const ObjLayerRecord *layer);
// The selected count (0 without a layer).
int ObjSelectedCount(const ObjLayerRecord *layer, const ObjSelectionState *state);
// Something is selected and the primary selected object has the type.
int ObjPrimaryIs(const ObjLayerRecord *layer, const ObjSelectionState *state, int type);
// Frame-edit mode is on, or some object of the active set, or member of a
// compound, is not an open path.
int ObjSetAnyFillable(const ObjLayerRecord *layer, const ObjSelectionState *state);
// Exactly two objects are selected and none is or holds (through groups and
// joined compounds) a clipped compound.
int ObjSetCanCrop(const ObjLayerRecord *layer, const ObjSelectionState *state);
// The clipboard of the active set's mode holds objects.
int ObjSetCanPaste(const ObjLayerRecord *layer, const ObjSelectionState *state);

// ---- Objects

// A new object with a frame and default attributes: dirty, unselected, no
// extent, no body. Null on failure.
ObjectNode *ObjNew();
// A deep copy: body, attributes (with their own ramp table), frame, extent and
// bounds; dirty and unselected. Null on failure, nothing left behind.
ObjectNode *ObjDuplicate(ObjectNode *node);
// Frees the node with its children or text lines, body, frame, attributes and
// outline cache. Null does nothing. The node must not be in a list.
void ObjFree(ObjectNode *node);
// Frees the body alone (a compound's list record, not its children; a text's
// record, not its lines) and sets it null.
void ObjFreeBody(ObjectNode *node);
void ObjFreePathBody(PathBody *body);
// Frees an outline cache: each point array up to the first null, then the list.
void ObjFreePoints(ObjContour *outline);
// A rectangle or oval gets its square body and a frame that places the square
// on rect. 0 on failure.
int ObjSetRectBody(ObjectNode *node, const PixelRect *rect);
// Gives the object, its children and its text lines' glyphs the layer id.
void ObjSetLayerId(ObjectNode *node, int32_t layerId);
// The margin, in object units, that edge, softness and shadow add around the
// outline; a group or clipped compound also counts its children's.
int32_t ObjAttributeMargin(const ObjectNode *node);

// ---- Attributes

// Zeroes the block and sets the defaults of a new object.
void ObjDefaultAttributes(ObjAttributes *block);
// Copies src over dst (whose own ramp table and cache are freed first): the
// copy gets a ramp table of its own for the table kinds and no fill cache.
// 0 on failure (dst then holds no table).
int ObjCopyAttributes(ObjAttributes *dst, const ObjAttributes *src);
// Frees the ramp table and the fill cache, leaving the pointers null.
void ObjFreeAttributeData(ObjAttributes *block);
// ObjFreeAttributeData, then the block.
void ObjFreeAttributes(ObjAttributes *block);

// ---- Lists

void ObjListAppend(ObjList *list, ObjectNode *node);
// Links node into the list right after at (a member of it).
void ObjListInsertAfter(ObjList *list, ObjectNode *at, ObjectNode *node);
// Takes the node out of the list and clears its links; it is not freed.
void ObjListUnlink(ObjList *list, ObjectNode *node);
// Frees every node; the list becomes empty.
void ObjListFree(ObjList *list);

// ---- Frames (objects/model/frame.cpp)

// Truncation toward zero into the 32-bit range (NaN gives 0): a degenerate
// frame may scale far beyond it, and a conversion out of range has no
// defined result.
int32_t ObjTrunc(double v);
// Sine and cosine of an angle in tenths of a degree, taken modulo 3600. For
// angle 0 nothing is written: callers test the angle or use the values only
// when it is not 0.
void AngleSinCos(int32_t angle, double *sine, double *cosine);
// When angle is not 0: x' = trunc(x cos + y sin), y' = trunc(y cos - x sin).
void FrameRotatePoint(int32_t angle, int32_t *x, int32_t *y, double sine, double cosine);
// (0, length) turned by the angle: (trunc(length sin), trunc(length cos)).
void PolarOffset(int32_t angle, int32_t length, int32_t *x, int32_t *y);
// Centre at the middle (rounding toward minus infinity), sizes the extents
// (at least 1), no skew, rotation or offset.
void FrameFromRect(ObjFrame *frame, const PixelRect *rect);
// A body point into the image, and back; sine and cosine of the frame's
// rotation from AngleSinCos. Every step truncates, so a round trip may move a
// point by a unit or so. A zero size maps back to the centre on that axis.
void FrameTransformPoint(const ObjFrame *frame, int32_t *x, int32_t *y, double sine, double cosine);
void FrameInverseTransformPoint(const ObjFrame *frame, int32_t *x, int32_t *y, double sine, double cosine);
// The one frame that places inner's body where inner, then outer, put it.
// Exact when outer only rotates and translates; otherwise the rotation comes
// out in whole degrees.
void ComposeFrames(ObjFrame *out, const ObjFrame *outer, const ObjFrame *inner);

// ---- Undo snapshots and layer changes (objects/model/undo.cpp)

// Takes the active set's undo snapshot: the file path into the undo path,
// rect as the undo rectangle, an unselected copy of every object as the undo
// list and, for the draw set (layers given), a copy of its user layers as the
// saved layers. 1, or 0 when memory ran out (the earlier snapshot then stays
// whole; undo-available is set only on success).
int ObjSnapshotSet(ObjLayerRecord *layer, const PixelRect *rect, const LayerList *layers);
// Exchanges the active set with its snapshot: the objects with the undo list,
// the path with the undo path and, for the draw set (layers given) with saved
// layers, *layers with them. A second exchange gives back the first state.
void ObjExchangeSnapshot(ObjLayerRecord *layer, LayerList **layers);
// Clears the selected mark of every top-level object of the list.
void ObjClearSelectedMarks(ObjList *objects);
// Frees every top-level object of the list in layer layerId; the count freed.
int ObjDeleteLayerObjects(ObjList *objects, int32_t layerId);
// Moves every top-level object of layer from (with its children) to layer to;
// the count moved.
int ObjMoveLayerObjects(ObjList *objects, int32_t from, int32_t to);
