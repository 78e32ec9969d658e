// What the dispatcher and the command state ask of the owners of commands that
// other modules will build (objects, painting, geometry, queue, panels, the
// plug-in host, documents). Until an owner exists its routines here answer
// honestly from core/standins.cpp: nothing selected, nothing floating, no
// plug-ins, and launchers that say "... is not available yet." and refuse.
#pragma once
#include "core/memory/imagerec.h"

// Vector objects: predicates over the image's object layer.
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

// Painting: the floating paste state (0 none, 1 or 2), the internal clipboard,
// the fill record.
int GetFloatingState(ImageRecord *record);
int IsClipboardTaskBusy();
int ClipboardHoldsImage();
int ClipboardIsEmpty();
int ClipboardMirrorsSystem();
int IsFillActive(ImageRecord *record);

// Geometry: the warp mesh is ready to apply.
int IsWarpReady();

// Queue and printing.
int IsImagePrinting(ImageRecord *record);

// Panels and preferences.
int IsAutoApplyOn();
int IsGridShown(ImageRecord *record);    // with no record: the default
int AreRulersShown(ImageRecord *record);  // with no record: the default
// The colour chooser over a swatch: 1 on OK.
int PickColor(HWND owner, struct ColorSwatch *swatch, struct ColorSwatch *palette);

// Documents: recent files in the paint (objects 0) or draw (1) File menu.
int RecentFileCount(int objects);

// The plug-in host: the index of the plug-in with that command (-1 none) and
// its kind (3 a filter).
int GetPluginIndex(int command);
int GetPluginKind(int index);

// Options dialogs of the effects and filters: 1 on OK.
int EffectOptionsDialog(HWND pane, int command);
