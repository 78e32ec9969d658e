// Masks and effects: the operations other subsystems call (window links,
// which the image memory clears when an image goes, and the effects' options
// dialogs), and the interface the effect engine and the effects are written
// against.
#pragma once
#include "core/commands/commandtable.h"
#include "core/memory/imagerec.h"
#include "core/util/pixels.h"
#include "effects/optionrecs.h"
#include "resources/resource.h"

// ---- Window links (the record stands in effects/optionrecs.h)

// Window links: on 1 makes or updates the link the record describes; on 0
// removes it (frees the record and retitles the target window).
int SetWindowLink(WindowLinkRecord *link, int on);
// The pane of the link's source image, or null.
HWND WindowLinkSource(const WindowLinkRecord *link);
// Lays the linked source's pixels for target pixels x0..x1 of row y over row
// by the link's kind (flags with LinkedOverlay keep the row's colour); 0 and
// the row untouched without a link, else 0 or the source read's code. Any
// thread: the link is read under the image-memory lock.
int GetLinkedSourceRow(HWND target, uint8_t *row, int x0, int x1, int y, unsigned flags);

// ---- Queue hooks of the mask, colour-plane and link commands
//
// Called by the queue parser and recorder (the modes of queue/language/qlang.h) on the
// queue's thread; they read and write the queue's option block.
struct QueueContext;
// FILE:ALPHA-SAVE and FILE:ALPHA-LOAD (and merge, subtract, intersect): a
// new line starts with no file name and the format left to the extension.
int FileAlphaSaveQueueHook(HWND window, QueueContext *queue, int mode);
int FileAlphaLoadQueueHook(HWND window, QueueContext *queue, int mode);
// IMAGE:ALPHA-MASK and IMAGE:COLOR-PLANE: a new or inserted line starts from
// the image's own fields, so that the keywords it leaves out keep them.
int ImageAlphaMaskQueueHook(HWND window, QueueContext *queue, int mode);
int ImageColorPlaneQueueHook(HWND window, QueueContext *queue, int mode);
// WINDOW:LINK: SOURCE= names the source image's file (found among the open
// windows, the playing one excluded when the name is empty); a line whose
// source is no open window fails with "Link Source Window Not Found".
int WindowLinkQueueHook(HWND window, QueueContext *queue, int mode);
// The pane of the first image window whose file name (with or without its
// folder) is name, without regard to case; an empty name gives the first
// image window other than excluded's. Null when none.
HWND FindImageWindowByName(const char *name, HWND excluded);

// ---- What every row loop settles from the image and the settings

// The image's colour-plane locks as pixel lock bits, and its randomize
// amounts in plane order (true when any is non-zero).
uint32_t ImagePlaneLocks(const ImageRecord *record);
bool ImageNoiseAmounts(const ImageRecord *record, int32_t amounts[4]);
// The next coverage row of the calling thread's lasso rendering (the soft
// edge's box average when the lasso has softness): 1, or 0 when the lasso
// renderer failed. The lasso apply task's appliers (the clipboard's too) call it.
int NextLassoCoverageRow(uint8_t *coverage, int width, ImageRecord *lassoRecord);
// The flags of a loop's image row reads (RowReadFlags) and writes
// (PutImageRows flags) by the SpillFileNoSwap and UndoFileNoSwap settings.
void ApplyIoFlags(unsigned *readFlags, unsigned *writeFlags);
// The primary colour as one pixel of the image's colour model (pixelBytes
// bytes; the alpha byte 255), from the calling thread's options.
void PrimaryColourPixel(const ImageRecord *record, int pixelBytes, uint8_t *pixel);
// The same for any colour.
struct ColorSwatch;
void SwatchColourPixel(const ImageRecord *record, int pixelBytes, const ColorSwatch &colour, uint8_t *pixel);

// ---- Options dialogs

// The options dialog of an effect or filter command over an image pane: 1 on
// OK, anything else leaves the current effect as it was.
int EffectOptionsDialog(HWND pane, int command);

// ---- The preview area chosen on the image window, and image picking

// While an effect dialog's preview area is chosen on the image window, the
// tool word (OB_TOOL) holds PreviewAreaMode and the image pane hands its
// mouse, key and capture messages here with the point in lParam, and its
// paint (message WM_PAINT, the paint's DC and rectangle) so that the XOR box
// is drawn again. 0 when the message was taken. User-interface thread.
enum : int32_t { PreviewAreaMode = 7500 };
// While the image control's densitometer picks, the tool word holds
// ImageControlMode and the image pane hands its mouse and keys to
// ImageControlNoop, which takes them and does nothing: no tool acts on the
// image under a pick. 0: taken.
enum : int32_t { ImageControlMode = 30700 };
int ImageControlNoop(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
struct PreviewTrackBlock {
  ImageRecord *record;
  HDC dc;      // WM_PAINT: the paint's DC
  RECT paint;  // WM_PAINT: the rectangle painted
  LPARAM lParam;
};
int TrackPreviewArea(HWND pane, UINT message, WPARAM wParam, const PreviewTrackBlock *block);
// A box on an image pane in XOR (drawn twice, gone), into the paint's DC
// when given, else the pane's own; right and bottom exclusive.
void DrawPaneBox(const ImageRecord *record, HDC given, const RECT &box);
// A horizontal and a vertical line through point (pane client coordinates)
// across the image on its pane, inverted, with the pixels next to the point
// left clear: drawn twice, gone. Into the paint's DC when given.
void DrawCrosshair(const ImageRecord *record, HDC given, POINT point);
// restore 0: moves a top-level window out of sight, to minus its own size,
// while the user works on the image under it (parked twice, it keeps the
// place it left first); 1: puts it back where it was. User-interface thread.
void ParkWindow(HWND window, int restore);

// Pick mode of an options dialog, entered from its button (message
// WM_COMMAND, wParam the button's id, lParam the button): the dialog captures
// the mouse; over the active image window the densitometer reads the pixel
// under the cursor, over the dialog's own preview picture the preview's
// source pixel at the cursor's fraction of the picture; a left click sends
// the dialog UM_IMAGEPICKED (wParam the button's id, lParam the picked
// ColorSwatch, valid during the message); a right button, a key or another
// command ends the mode and sends the button BBM_RELEASE. 1 when the mode
// started. User-interface thread.
enum : UINT { UM_IMAGEPICKED = 1530 };
int DlgImagePickProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Lasso options

// The lasso settings the dialog edits: LassoFillMode (0 inside, 1 outside),
// LassoAntiAlias and LassoSoftness (0 to MaxEfxSize).
struct LassoOptions {
  int32_t fillMode, antiAlias, softness;
};
// Lasso Options over the image pane window (null without an image) under
// the dialog lock: 1 on OK with *options updated, else 0 and *options as it was.
int LassoOptionsDialog(HWND window, LassoOptions *options);
// Lasso > Options: the dialog, then the settings.
int LassoOptionsCmd(CommandCall &call);

// ---- The effect engine's interface
//
// An effect is a row kernel. The engine owns the loop over the rows, the bands
// that run on worker threads, progress and cancel; it finds an effect's
// procedures by its command (OB_EFFECT) and calls them for every row it
// applies. Working state lives in the calling thread's ThreadContext, never in
// globals, so that several bands can run the same effect at once.

// How the effect's result combines with the pixels it replaces: the Calculate
// menu's commands, as the option block keeps them (OB_CALCMODE).
enum CalculateMode : int32_t {
  CalculateNormal = CMD_CalculateNormal,
  CalculateAdd = CMD_CalculateAdd,
  CalculateDarker = CMD_CalculateDarker,
  CalculateDifference = CMD_CalculateDifference,
  CalculateDouble = CMD_CalculateDouble,
  CalculateLighter = CMD_CalculateLighter,
  CalculateMultiply = CMD_CalculateMultiply,
  CalculateSubtractSource = CMD_CalculateSubtractSource,
  CalculateSubtractTarget = CMD_CalculateSubtractTarget,
};

// What an application covers, in the low bits of the apply flags, and whether
// the call runs one band of several on a worker thread.
enum ApplyFlags : uint32_t {
  CoverageWhole = 0,   // the whole image
  CoverageLasso = 1,   // the lasso's area
  CoverageFill = 2,    // the fill tool's area
  CoverageBuffer = 3,  // a buffer the caller provides
  ApplyWorkerBand = 0x80,
};

// Flags the engine passes to row procedures and they pass on to the readers.
enum RowReadFlags : unsigned {
  SpillFileNoSwap = 0x02,  // spilled image bands are read in place in the spill file (the setting)
  UndoFileNoSwap = 0x04,   // likewise for rows of the undo spill file (the setting)
  NeighbourRows = 0x20,    // the row procedure reads rows above and below its own
  LinkedOverlay = 0x40,    // under MaskUse the engine lays the linked source under the result
};

// Row readers and writers: pixels x0..x1 of row y (row 0 the bottom row) of
// the image in window, into or out of row; flags are RowReadFlags for a
// reader and PutImageRows flags for a writer. 0, or a negative result code
// (core/runtime/results.h). A reader that has nothing of its own for the row
// (an undo row never saved, no linked source there) answers ZE_UNDOROW (-8)
// without a message: it declines, and its caller reads the row through the
// image row reader instead.
typedef int (*RowReadProc)(HWND window, uint8_t *row, int x0, int x1, int y, unsigned flags);
typedef int (*RowWriteProc)(HWND window, const uint8_t *row, int x0, int x1, int y, unsigned flags);
// Asked between rows with the engine's progress value; non-zero stops the
// run, which then ends as cancelled.
typedef int (*AbortTestProc)(int progress);

// RowAccessProcs flags.
enum : uint32_t {
  AccessFirstRow = 0x1,        // this call is the first row of the run
  AccessUnderPlacement = 0x2,  // the rows are read from under the current placement
  AccessZeroOutside = 0x4,     // pixels outside the bounds read as zeros
  AccessUndoSource = 0x8,      // other rows are read as they stood before the apply (the undo step's)
};

// What a row procedure may read, handed to it for every row. The pointed-to
// rectangle and parameter block belong to the engine and live for the run.
// Rectangles are x0, y0, x1, y1 as PixelRect's left, top, right, bottom.
struct RowAccessProcs {
  uint32_t flags;                // AccessFirstRow, AccessUnderPlacement, AccessZeroOutside
  const PixelRect *bounds;       // the rows and columns a reader may be asked for
  RowReadProc readImageRow;      // the image as it stands: every reader's fallback
  RowReadProc readNeighbourRow;  // rows above and below the current one (NeighbourRows)
  int32_t margin;                // pixels the procedure reads left and right of x0..x1
  void *params;                  // the effect's parameter block
  PixelRect apply;               // the rectangle the effect is applied to
  RowReadProc readLinkedSource;  // the linked source's row, or declines
  PixelRect coverage;            // the rectangle the coverage (ApplyFlags) spans
  // The row being made as it stood, columns apply.left..apply.right, when the
  // engine holds it (else null): a procedure reading only that span maps it
  // straight into its output (SourceSpan).
  const uint8_t *sourceRow;
  int32_t sourceY;
};
// Besides the record the engine itself uses the undo-row reader (declines
// when the row was never saved), the row writer and the abort test.

// The effect procedure triple. Either init or free may be null.
// init prepares a run: the window of the image (some effects read it), the
//   effect's parameter block, the row width in pixels and the image's bytes
//   per pixel; 0, ZE_NOMEM (-3) or ZE_REPORTED (-4) after its own message.
// row computes output pixels x0..x1 of row y into out, reading through access;
//   flags are RowReadFlags; 0 or a negative result code.
// free ends the run and gives back what init took.
typedef int (*EffectInitProc)(HWND window, void *params, int width, int pixelBytes);
typedef int (*EffectRowProc)(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y,
                             unsigned flags);
typedef void (*EffectFreeProc)();
struct EffectProcs {
  EffectInitProc init;
  EffectRowProc row;
  EffectFreeProc free;
};

// ---- The engine and the lasso apply

// Runs the effect `command` over rect (inclusive, image pixels) of the image
// in window, row by row, through the coverage of flags (ApplyFlags) and the
// image's mask mode, calculate mode, noise and plane locks; coverage is the
// rectangle the coverage spans (null: rect). 0, ZE_CANCELLED (-1) when the
// abort test stopped it, ZE_NOMEM, or a reader's, writer's or init's code.
// A command without procedures leaves the image alone and answers 0.
// Buffer mode (CoverageBuffer) takes its rows and parameters from `buffer`
// and never writes the image record's fields.
struct ApplyBuffer {
  RowReadProc read, readUndo, readLinked;
  RowWriteProc write;
  AbortTestProc abort;
  void *params;
  uint32_t flags;  // 64 progress meter, 128 caption
  void *extra;     // the filter effect (6303): the CustomFilterRecord its Custom filter reads
};
int ApplyEffect(HWND window, const PixelRect *rect, uint32_t flags, int command, const PixelRect *coverage,
                const ApplyBuffer *buffer = nullptr);
// Runs command's init once over rows width pixels wide and frees it: a banded
// apply asks before its bands start, so that a size too large is said once,
// not by every band. 0, or the init's code after its message.
int EffectInitOnce(HWND window, int command, int width);
// The brushes' hold on an effect (user-interface thread): command's
// procedures, the block its row procedure reads and its access flags, its
// init run for rows width pixels wide. 0; ZE_UNSUPPORTED when the effect has
// no row procedure; or the init's code (its free is then still owed).
int EffectBrushBegin(HWND window, int command, int width, EffectProcs *procs, void **rows, uint32_t *access);
// Rows that a row procedure of the caller computes (a plug-in filter's
// output), applied over rect as ApplyEffect applies an effect's rows: the
// same mask modes, calculate mode, noise, plane locks, coverage and
// transparency. row receives params in its access record. The call is one
// part of a larger apply whose caller opens the one undo step, shows the
// status, starts the progress meter (each row steps it), brackets the
// screen-cache update and, after a cancel (ZE_CANCELLED), puts the rows back
// with RollBackRows. Results as ApplyEffect.
int ApplyRowProc(HWND window, const PixelRect *rect, uint32_t flags, EffectRowProc row, void *params,
                 const PixelRect *coverage);
// A cancelled apply puts rows rect->top..yEnd back as the open undo step
// holds them, so that Esc leaves the image as it was (without undo the rows
// stay as written). 0 or an error code.
int RollBackRows(HWND window, const PixelRect *rect, int yEnd);
// Shades row y of a ramp-filled object (attributes: its ramp) into row, the
// pixels of rect's columns (pixelBytes each; convert: CMYK inks to RGB). 1,
// or 0 when the row could not be shaded (the caller then draws it grey).
struct ObjAttributes;
int RenderShadedPolygon(int y, const ObjAttributes *attributes, uint8_t *row, const PixelRect *rect, int pixelBytes,
                        int convert);
// The current colour (the primary colour) over rect; results as ApplyEffect.
int ApplyColorInLasso(HWND window, const PixelRect *rect, uint32_t flags, const PixelRect *coverage);
// The image before its last step, over rect; results as ApplyEffect.
int ApplyUndoInLasso(HWND window, const PixelRect *rect, uint32_t flags, const PixelRect *coverage);
// Starts the lasso apply task of command (ApplyColor, ApplyRamps, ApplyEfx,
// EditApplyUndo or an effect) inside the lasso, or over rect: 0 when started,
// ZE_REPORTED otherwise. Runs in bands over the processors as BandingRule says.
int StartLassoApply(HWND window, int command, intptr_t extra);
int StartLassoApplyRect(HWND window, const PixelRect *rect, uint32_t flags, int command, intptr_t extra);
// "Applying ... Effect" for the status bar; empty for other commands.
void GetApplyCaption(int command, int filterCommand, char *text, size_t size);
// The question before an apply or clipboard edit over the whole image
// (OK and Cancel), asked only when the confirm-full warning is on and no
// queue plays: true to go on.
bool ConfirmFullImage(HWND pane, const char *question);
// The handler of Edit's Apply Tool, Apply Full, Apply Undo and Apply Undo Full.
int CmdEditApply(CommandCall &call);

// Shade Options (ImageShade, 6404) over the option block's warp mesh.
int CmdImageShade(CommandCall &call);
// The owner of this subsystem's menu commands in the command table.
int EffectsCommand(CommandCall &call);

// ---- Queue hooks of the effect commands
//
// EFX:IMAGE-CONTROL: a line starts with no LUT file. EFX:DISPLACE: for a
// CMYK image, HMETHOD= and VMETHOD= write methods 5-7 as "CYA", "MAG", "YEL".
int EfxImageControlQueueHook(HWND window, QueueContext *queue, int mode);
int EfxDisplaceQueueHook(HWND window, QueueContext *queue, int mode);
// EFX:POINTILLIZE: a re-seed asked for rebuilds the random table before the
// line runs, and is never kept or written.
int EfxPointillizeQueueHook(HWND window, QueueContext *queue, int mode);
int EfxMosaicQueueHook(HWND window, QueueContext *queue, int mode);
