// Command state: whether a command may run now for an image, decided from a
// snapshot of the facts the rules test, and the menu updaters that grey, mark
// and retitle menu items when a popup of the frame opens.
#pragma once
#include "core/memory/imagerec.h"
#include <cstdint>

// The facts a state rule tests, one bit each.
enum : uint64_t {
  SF_R = 1ull << 0,            // a record is given
  SF_D = 1ull << 1,            // draw mode
  SF_B = 1ull << 2,            // the image mutex is held
  SF_S = 1ull << 3,            // tool sub-mode 2200 or 2201
  SF_F = 1ull << 4,            // the image is floating
  SF_F1 = 1ull << 5,           // floating state exactly 1
  SF_F2 = 1ull << 6,           // floating state exactly 2
  SF_L = 1ull << 7,            // a lasso tool is in use
  SF_A = 1ull << 8,            // some object can be filled
  SF_U = 1ull << 9,            // undo is enabled
  SF_M = 1ull << 10,           // the magic wand is the current tool
  SF_CB = 1ull << 11,          // a task holds the internal clipboard
  SF_CI = 1ull << 12,          // the internal clipboard holds an image
  SF_WO = 1ull << 13,          // some program has the Windows clipboard open
  SF_OB = 1ull << 14,          // another image window is busy
  SF_FULL = 1ull << 15,        // full-screen mode
  SF_PRINTING = 1ull << 16,    // a print task runs on the image
  SF_UNDOSTORE = 1ull << 17,   // the image has an undo ring
  SF_NOUNDO = 1ull << 18,      // nothing to undo
  SF_NOREDO = 1ull << 19,      // nothing to redo
  SF_UNDOOFF = 1ull << 20,     // undo suspended for the image
  SF_CHANGED = 1ull << 21,     // the image changed since it was saved
  SF_CMYK = 1ull << 22,        // a CMYK image
  SF_LINKED = 1ull << 23,      // the image is linked to another
  SF_DIBSECTION = 1ull << 24,  // CreateDIBSection was found
  SF_OSEL = 1ull << 25,        // some object selected
  SF_OUNDO = 1ull << 26,       // the object layer can undo
  SF_OPASTE = 1ull << 27,      // the object layer can paste
  SF_OHAS = 1ull << 28,        // the image has objects
  SF_OHASSEL = 1ull << 29,     // a lasso or object selection exists
  SF_OMULTI = 1ull << 30,      // two or more objects selected
  SF_OSINGLE = 1ull << 31,     // exactly one object selected
  SF_OTEXT = 1ull << 32,       // the primary selection is text
  SF_OGROUP = 1ull << 33,      // ... a group
  SF_OJOINED = 1ull << 34,     // ... a joined compound
  SF_OCLIPPED = 1ull << 35,    // ... a clipped compound
  SF_OCROP = 1ull << 36,       // the selection can crop
  SF_TEXTEDIT = 1ull << 37,    // a text object is being edited
  SF_CFDIB = 1ull << 38,       // CF_DIB or CF_BITMAP on the Windows clipboard
  SF_CFTEXT = 1ull << 39,      // CF_TEXT on the Windows clipboard
  SF_MIRROR = 1ull << 40,      // the internal clipboard mirrors the Windows one
  SF_CLIPEMPTY = 1ull << 41,   // the internal clipboard holds nothing
  SF_QLOADED = 1ull << 42,     // the thread's queue context holds a queue
  SF_QSUSPENDED = 1ull << 43,  // a queue is suspended
  SF_QRUNNING = 1ull << 44,    // a queue runs
  SF_TASK = 1ull << 45,        // a task thread works on the image
  SF_WARP = 1ull << 46,        // the warp mesh is ready
  SF_FILLACTIVE = 1ull << 47,  // the fill record is active
  SF_TWOFREE = 1ull << 48,     // two or more image windows that are not busy
  SF_MANYWIN = 1ull << 49,     // more than one image window
  SF_ICONMAX = 1ull << 50,     // the MDI child is iconic or maximised
  SF_SUB2200 = 1ull << 51,     // tool sub-mode 2200 (paste frame)
  SF_SUB2201 = 1ull << 52,     // tool sub-mode 2201 (warp tool)
  SF_PICK = 1ull << 53,        // the current tool is ToolsPick
  SF_ZOOMIN = 1ull << 54,      // the zoom index is above 0
  SF_ZOOMOUT = 1ull << 55,     // the zoom index is below the table's last
};

struct StateFacts {
  uint64_t bits;
  int recentImages;   // recent image files in the paint File menu
  int recentObjects;  // recent objects files in the draw File menu
};

// A rule: every bit of need set, no bit of refuse set, and extra (when given)
// answering 1. A command without a rule is enabled.
typedef int (*StateExtra)(const StateFacts &facts, int command);
struct StateRule {
  uint64_t need, refuse;
  StateExtra extra;
};

// The facts for a record (null: no image) as they stand now. Never waits.
StateFacts GatherStateFacts(ImageRecord *record);
// The rule of the command table applied to the facts: 1 enabled, 0 not.
int EvaluateCommandState(const StateFacts &facts, int command);

// The lasso test: a lasso tool is the current one, or the paste frame is up.
int LassoToolInUse();

// 1 when the command may run now for the record (null: no image), else 0.
int GetCommandState(ImageRecord *record, int command);
// 1 when the command's rule refuses it whatever else holds as long as no
// image is given: it acts on a picture.
int CommandNeedsImage(int command);
// The menu updaters of WM_INITMENUPOPUP, for the paint and the draw menu.
void UpdatePaintMenuPopup(HMENU menu);
int UpdateDrawMenuPopup(HMENU menu);
