// Vector objects: the operations and state other subsystems use. The object
// records are objects/model/model.h's.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"
#include "core/util/pixels.h"

struct ImageRecord;

// The Layers palette (one for the program, user-interface thread): Show
// makes it when needed and shows it while LayersToolboxVisible is set; Hide
// hides it and clears that setting; Destroy keeps its place and rolled-up
// state in the settings. Refresh refills it from the image's active layer
// list (after object code changed the layers); Update does so when the
// image is not the one it shows (an image window became active). A null
// record means the active image.
void ShowLayersPalette();
void HideLayersPalette();
void DestroyLayersPalette();
void RefreshLayersPalette(ImageRecord *record);
void UpdateLayersPalette(ImageRecord *record);
// The image's two layer lists (ImageRecord::Layers and OtherLayers, each
// holding the default layer), or with create 0 both freed. 1, or 0 when
// memory ran out (nothing is left allocated).
int InitImageLayers(ImageRecord *record, int create);
// The same for the active list only (ImageRecord::Layers).
int InitActiveLayers(ImageRecord *record, int create);
// The Layers Options dialog over *deleteOption (IDC_LAYERS_ASK,
// IDC_LAYERS_DELETEOBJECTS, IDC_LAYERS_MOVEOBJECTS): 1 on OK with the choice
// stored, 2 on Cancel.
int LayersOptionsDialog(HWND owner, int32_t *deleteOption);
// The commands of the palette: Show Layers (a toggle; SHOW:LAYERS asks for a
// state through its hook) and Layers Options.
int CmdShowLayers(CommandCall &call);
int LayersShowQueueHook(HWND window, struct QueueContext *queue, int mode);
int CmdLayersOptions(CommandCall &call);
// The objects hook of an image pane: WM_COMMAND goes to the objects'
// commands; WM_PAINT (lParam the pane's PAINTSTRUCT, after the pane painted)
// draws the XOR overlay; while a draw tool is current the mouse, key, focus,
// timer and UM_FINISHGESTURE messages go to it. 1 when not handled.
LRESULT ObjChildMessage(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// The view geometry the image's object layer keeps, copied from the view
// under the object critical section (nothing while its geometry is frozen).
void ObjSyncViewGeometry(ImageRecord *record);
extern int TextTypingActive;
// A point in object units snapped to the image's grid and guides (through
// image pixels); an axis the grid's current units do not snap keeps its
// value. 1 when the grid or a guide snapped it.
int ObjSnapPoint(ImageRecord *record, int32_t *x, int32_t *y);
// Text Options (2132): the dialog, or the queue line's values; then the
// font is built again and, in draw mode, one selected text object laid out
// again. TextOptionsDialog answers 1 when the settings were accepted (the
// block then updated), 2 when cancelled or the dialog failed (told).
int ObjTextOptions(CommandCall &call);
int TextOptionsDialog(HWND owner, struct TextStateBlock *block);
// FILE:IMPORT-AI (6045): the queue line's file, else the one the user
// chooses, added to the drawing objects as one group (objects/file/aiimport.cpp).
// ImportAIFile answers 1 when the file was read (also with nothing in it),
// 0 when it could not be opened or memory ran out (told).
int ObjFileImportAI(CommandCall &call);
int ImportAIFile(const char *path, ImageRecord *record);
// APPLY:EDGES's and APPLY:SHADOW's queue hooks: in draw mode a played line
// starts from the primary selected object's edge options or shadow.
int QueueApplyEdges(HWND window, struct QueueContext *queue, int mode);
int QueueApplyShadow(HWND window, struct QueueContext *queue, int mode);
// EDIT:TEXT's queue hook: playback edits the selected text object with its
// own settings (internal command 2144 to the window's objects hook).
int QueueEditText(HWND window, struct QueueContext *queue, int mode);

// An image's object layer (ImageRecord::ObjLayer) is freed with the image
// through an image hook (core/memory/imagemem.h) of objects/model/modelwin.cpp.

// The object preferences' working copies from the settings.
void ObjApplyPreferences();

// Predicates over the image's object layer, for the command state; 0 for an
// image without a layer (objects/model/predicates.cpp).
int ObjAnySelected(ImageRecord *record);
int ObjCanUndo(ImageRecord *record);
int ObjCanPaste(ImageRecord *record);
int ObjLayerHasObjects(ImageRecord *record);
int ObjHasSelection(ImageRecord *record);
int ObjMultipleSelected(ImageRecord *record);
int ObjSingleSelected(ImageRecord *record);
int ObjSelectedIsText(ImageRecord *record);
int ObjSelectedIsGroup(ImageRecord *record);
int ObjSelectedIsJoined(ImageRecord *record);
int ObjSelectedIsClipped(ImageRecord *record);
int ObjCanCrop(ImageRecord *record);
int ObjAnyFillable(ImageRecord *record);
int IsOutlineView(ImageRecord *record);
// The lasso edit commands' predicates: the lassos can be undone; the lasso
// clipboard holds paths; removed lassos can be restored.
int LassoCanUndo(ImageRecord *record);
int LassoClipboardHasPaths(ImageRecord *record);
int LassoLastAvailable(ImageRecord *record);

// The owner of this subsystem's menu commands in the command table.
int ObjectsCommand(CommandCall &call);

// The active object set's undo snapshot before a change: the objects (and,
// for the draw set, the user layers), with rect (image coordinates) as what
// is about to change; the draw set's change marks the image's objects
// changed since their save and their render. 1, or 0 when memory ran out.
// All covers the whole document. Undo exchanges the set with its snapshot
// (a second undo gives it back). User-interface thread.
int ObjSaveUndo(const PixelRect *rect, ImageRecord *record);
int ObjSaveUndoAll(ImageRecord *record);
void ObjEditUndo(ImageRecord *record);

// The object clipboard's routines for callers outside the objects: copies
// of the selection (with nothing selected, of every object of a usable
// layer, the selection left empty) appended to list, and the area they
// cover (grown by their attribute margins) in *changed; 1, or 0 when a copy
// could not be made (those made stay in list). Paste is Edit Paste from the
// caller's list and rectangle: one undo step, copies selected in the
// current layer; 1, or 0 when the snapshot or a copy failed.
struct ObjList;
int ObjCopySelectionToList(ImageRecord *record, ObjList *list, PixelRect *changed);
int ObjPasteListAt(ImageRecord *record, ObjList *list, const PixelRect *rect);

// The floating paste's frame: Begin makes the pick tool's frame carry the
// proxy rectangle of the record (its place, source size, scales, angle and
// skew) over the record's image and fills in its corners; the record's flag
// word is set while the frame floats. Update with a record writes the
// frame's placement into it (a move alone also as moved-only with its dx,
// dy); without one (or with a record whose flag word is 0) the frame is
// taken off and the mode ends. 1, or 0 when there is no frame (Update) or
// no memory (Begin). User-interface thread.
int ObjPasteFrameBegin(PasteFrame *frame, ImageRecord *record);
int ObjFrameUpdate(PasteFrame *frame, ImageRecord *record);

// The lasso as coverage rows, one byte a pixel of the mask extent (which the
// begin reports in *extent, grown by the lasso softness on every side). Not
// re-entrant: every caller holds the options lock. Begin and Row answer 0 on
// failure (and when the image has no lasso); End frees what Begin took.
int ObjMaskBegin(PixelRect *extent, ImageRecord *record);
int ObjMaskRow(uint8_t *row, ImageRecord *record);
void ObjMaskEnd(ImageRecord *record);
// The objects of the active set as such a mask (the closed outlines; open
// paths left out; 255 inside them), at the lasso's anti-aliasing and
// softness: OBJMASK_BEGIN sets *extent as ObjMaskBegin does, OBJMASK_ROW
// gives the next row into row, OBJMASK_END frees. Shares the lasso mask's
// state: the same lock, one mask at a time. 0 on failure (and when there are
// no objects), else above 0.
enum : int { OBJMASK_BEGIN = 1, OBJMASK_ROW = 2, OBJMASK_END = 3 };
int ObjMaskContours(ImageRecord *record, int mode, PixelRect *extent, uint8_t *row);

// The final render (command 6703) of the image's drawing objects into its
// pixels: a task drawing in strips, undoable as one step, that ends in paint
// mode when ReturnToPaintAfterRender is on and it succeeded; any other
// command does nothing. ZE_OK when started (or, in a queue, run), else
// ZE_REPORTED after the message.
int StartObjectsRender(ImageRecord *record, int command);
// RENDER:OBJECTS (6415): an objects file (the queue line's FILENAME=, else
// the user's choice) rendered into the image's pixels by a task.
int CmdRenderObjects(CommandCall &call);
// The preview render (6702): the objects drawn over the view, not into the
// image.
void ObjPreviewRender(ImageRecord *record);
// A new option block's object shadow settings and edge options: the
// program's defaults (ShadowSettings, EdgeOptions in objects/objectrecs.h).
void InitObjectOptions(OptionBlock *block);

// What the node tool's selection holds, for the node box: a selected node
// can break, two end nodes can join; every selected node's incoming segment
// is a line (lines 1) or a curve (0); no selected node has a control on the
// node; no selected node (every 0) or every one (1) carries the PathPoint
// flag. With nothing selected each "every" and "no" answer is 1.
int NodesCanBreak();
int NodesCanJoin();
int NodesSegmentsAre(int lines);
int NodesControlsFree();
int NodesFlagState(int32_t flag, int every);
