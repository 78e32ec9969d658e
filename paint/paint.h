// Painting and compositing: the operations and state other subsystems use.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"
#include "core/memory/rowstore.h"
#include "core/memory/imagerec.h"
#include "core/util/pixels.h"
#include "paint/bitmaps/rows.h"

struct ImageRecord;
struct BitmapEntry;
struct QuadBox;

// The stroke record one brush pass works with (paint/brushes/controller.cpp): what the
// brush paints, its mask and buffers, and the procedures that paint a dab,
// build the mask and show the outline. ToolEffectSetup fills it.
struct BrushStroke;
typedef int (*BrushPaintProc)(HWND window, BrushStroke *stroke, int x, int y, int x2, int y2, int op);
typedef int (*BrushShapeProc)(HWND window, BrushStroke *stroke);
typedef void (*BrushDisplayProc)(HWND *window, BrushStroke *stroke, HWND pane, int x, int y);
typedef int (*BrushRowReader)(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags);
typedef int (*BrushRowWriter)(HWND window, const uint8_t *src, int x0, int x1, int y, unsigned flags);
struct BrushStroke {
  int32_t command;                    // brush command (2301 ...) or effect id (2400 ...)
  int32_t width, height;              // of the mask: 2 x size + 1 for soft and hard brushes
  int32_t screenWidth, screenHeight;  // the size at the window's zoom
  int32_t radiusX, radiusY;
  int32_t opacity, density;  // 0..255
  int32_t phase;
  int32_t bytesPerPixel;
  ColorSwatch color;
  const RECT *clipRect;  // feedback drawn during a repaint stays inside it
  RECT extent;           // 0, 0, image width - 1, image height - 1
  RECT client;
  uint32_t combineFlags;  // lock-and-mode word of the blend
  uint8_t *outline;       // 1-bit outline: header, two-entry palette, rows
  uint8_t *brushImage;    // a custom brush's pixels at the stroke size
  uint8_t *mask;          // width x height, row 0 the dab's top row
  uint8_t *workRow;
  BrushPaintProc paintProc;
  BrushShapeProc shapeProc;
  BrushRowReader readRow[3];
  BrushRowReader undoRead;
  BrushRowWriter writeRow;
  void *rowProc;
  BrushDisplayProc displayProc;
  void *access;
  uint32_t state;
  int32_t angle;  // tenths of a degree
  RECT rotatedBounds;
  // The paint procedures' own buffers and what they were built for.
  uint8_t *brushRow;      // the pixels a dab lays, alpha from the mask
  uint8_t *fillRow;       // the fill colour, width pixels
  uint8_t *opacityTable;  // 256 weights
  uint8_t *weights;       // the mask through the table, for the one-pass blend
  int32_t *maskSpans;     // each mask row's first and last non-zero column (first > last: none)
  uint8_t *sourceImage;   // clone, get, pull, smudge: the pixels a dab lays, width x height, alpha the mask
  uint8_t *maskUseRow;    // under a mask in use: the image row as the stroke's dabs left it
  uint8_t *dabMask;       // ... and the mask row of a brush that carries it as its alpha
  int32_t tableDensity;   // the density the table was built for (-1: none)
  int32_t calcMode, hls, noise;
  uint32_t hlsKeep;
};
extern BrushStroke g_brushStroke;

// The internal clipboard's hidden phantom window (its spill file is the image
// memory's, core/memory/spill.h).
extern HWND g_clipboardWindow;
// Start-up (create 1) makes the clipboard and its phantom window; shutdown
// (create 0) frees what it holds and destroys the window. *clipboard names
// the window.
void InitClipboard(HWND *clipboard, int create);
void ReleaseSystemClipboard(HWND clipboard);

// The internal clipboard: one picture of any size, in a row store paged to
// the clipboard spill file, row 0 the bottom row, every pixel's last byte how
// much of it was selected. The phantom window's mutex guards it: the task
// that fills or reads it holds that mutex for its whole loop.
enum : uint32_t {
  CLIP_FROMFILE = 0x1,    // loaded from a file: its rows are used as stored
  CLIP_FROMSYSTEM = 0x4,  // rows are read from the held Windows bitmap
  CLIP_HOLDS = 0x8,       // holds a picture
  CLIP_CMYK = 0x10,
  CLIP_QUIET = 0x40,  // no status line or progress
};
struct ClipboardRecord {
  RowStore *store;  // &rows while it holds a picture, else null
  RowStore rows;
  HWND window;               // the phantom window
  ImageRecord *image;        // its record: mutex, punch point, bytes per pixel
  int32_t pixelBytes;        // of the picture
  int32_t originX, originY;  // where it came from in its source (row 0 the bottom)
  int16_t aspect[2];
  uint32_t flags;  // CLIP_*
};
extern ClipboardRecord g_clipboard;
// Takes the clipboard's mutex and keeps it, empties it and binds its store
// to width x height pixels of pixelBytes. 0, or the failure after releasing
// the mutex and saying "Unable to Allocate Memory for Clipboard" (also when
// start-up could not make the clipboard's window).
int BeginClipboardImage(ClipboardRecord *clip, int width, int height, int pixelBytes);
// Frees what the clipboard holds (under the image-memory lock); it is empty then.
void ClipboardClear(ClipboardRecord *clip);
// Waits for the clipboard's mutex; keep 0 gives it back at once. 1 when
// there is a window to wait on (or, without one, when keep is 0).
int WaitClipboardMutex(ClipboardRecord *clip, int keep);
void ReleaseClipboardMutex(ClipboardRecord *clip);
// Columns first..last of clipboard row `row` (row 0 the bottom) into dest,
// in the clipboard's bytes per pixel. 0 or an error code.
int GetClipboardImageRows(ClipboardRecord *clip, uint8_t *dest, int first, int last, int row, unsigned flags);
// Cut, copy (EditCopy, EditDupe, 6142) and clear of rect's pixels of
// window's image (inclusive, row 0 the bottom): coverageMode 1 takes the
// lasso's coverage rows rendered from `lasso`, 0 the whole rectangle. Runs
// in the lasso apply task. 0, ZE_CANCELLED, or ZE_REPORTED once reported.
int CutCopyToClipboard(HWND window, ClipboardRecord *clip, const PixelRect *rect, int command, int coverageMode,
                       ImageRecord *lasso);
// Crop (EditCrop): a new image window of rect's pixels, the canvas colour
// where the lasso rendered from `lasso` (null: the whole rectangle) or the
// mask leaves them out. Runs in the lasso apply task. 0, or ZE_REPORTED.
int CropToNewImage(HWND window, const PixelRect *rect, ImageRecord *lasso);
// The toolbar state of the clipboard commands, after the clipboard changed.
void UpdateClipboardCommands(HWND window);

// The paste request's defaults, into a new option block.
void InitPasteOptions(PasteOptions *paste);
// Starts the paste of opts over window's image (a copy of opts goes with the
// task, and so does bitmap, a file's bitmap of the table for source kind 1,
// freed when the paste ends or does not start). 0, or ZE_REPORTED when
// nothing started.
int PasteImage(HWND window, const PasteOptions *opts, int command, int32_t bitmap = 0);
// A paste from a window's image: its region (inclusive, rows from the top).
struct PasteSource {
  HWND window;
  int32_t left, top, right, bottom;
};
// The same from any source: source names the window of PASTE_FROM_WINDOW.
int PasteImageFrom(HWND window, const PasteOptions *opts, const PasteSource *source, int command, int32_t bitmap = 0);
// Asks for an image file in the image file dialog titled title: path (room
// for MAX_PATH) and its format id, 1; 2 when cancelled or the type is refused
// (the user told).
int SelectImageFile(HWND owner, const char *title, char *path, int *format);
// The image file of a paste from a file (a queue line's FILENAME= and TYPE=,
// else chosen in "Select Image File"), opened as a bitmap of the table whose
// rows are not read yet: its id and entry, or 0 (cancelled, or refused after
// telling the user).
int32_t OpenPasteFile(CommandCall &call, const BitmapEntry **entry);
// The floating paste's frame: Apply Tool pastes where the frame puts it
// (recorded as EditPaste with that placement), Cancel drops it; either way
// the frame ends and the lasso tool comes back. 0.
int ApplyPasteFrame(CommandCall &call);
int CancelPasteFrame(CommandCall &call);
// The floating paste's preview (the frame proxy). StartProxyPaste builds,
// or after a pure move shifts, the proxy of frame over image's pane within
// visible (image pixels from the top-left, inclusive; null: all the pane
// shows) and draws it over what the screen cache shows, the part the last
// proxy covered and this one does not painted again from the cache; without
// a proxy it only tells the user how to apply or quit. The picture is the
// paste options' source (ThreadOptions().paste: kind, masking, opacity,
// calculate mode, transparent flag; none while its show flag is off): the internal or the Windows clipboard,
// or for a file the bitmap frame->bitmap names, whose rows must have been
// read. The corners are taken as the paste takes them: negative scales
// mirror them. ApplyProxyPaste releases the proxy before the paste is
// applied or dropped; it does not erase it from the pane: EraseProxyPaste
// before it (or a repaint).
// CenterPasteFrame puts the paste's rectangle in the middle of what window
// shows when it lies outside it, or always with force.
void StartProxyPaste(const PasteFrame *frame, const RECT *visible, ImageRecord *image);
int ApplyProxyPaste();
// After the pane was painted (WM_PAINT): the existing proxy drawn again over
// the screen as it now is, without rebuilding it.
void RedrawProxyPaste(ImageRecord *image);
// Paints the pane where the proxy is shown from its screen cache (hides it).
void EraseProxyPaste();
// The proxy builder behind StartProxyPaste: 1 when a proxy was built into
// proxy (the pane's pixels of frame within visible), 0 otherwise; with no
// window, frame or paste it frees proxy's pixels, and the failure told once
// may be told again.
struct FrameProxy;
int BuildFrameProxy(HWND window, const PasteFrame *frame, const RECT *visible, const PasteOptions *paste,
                    FrameProxy *proxy);
// Draws src (pixels width x height, 4 bytes each, top row first, calibrated)
// to dst of image's pane; flags 1 upside down, 2 mirrored, 4 the pixels are
// drawn as they are even on a palette screen (else dithered to the colour
// cube there). The rows drawn, 0 without a DC or memory.
int DrawProxyImage(ImageRecord *image, const uint8_t *pixels, int width, int height, const RECT *src, const RECT *dst,
                   unsigned flags);
// A DIB section turned upside down in place (nothing without room for a row).
void FlipBitmapVertical(HBITMAP bitmap);
void CenterPasteFrame(HWND window, PasteOptions *paste, int force);
// "Paste Options" on a copy of block, for a paste over window's image; the
// copy goes back on OK. 1 on OK, 2 on Cancel.
int PasteOptionsDialog(HWND window, PasteOptions *block);
// "Bitmap Object Options" on a copy of options (selection: an object is
// selected, so the proxy can be refreshed); the copy goes back, and the
// masking, calculate mode and one-to-one choice become the settings, only on
// OK with a file named: 1, else 2.
int DoBitmapObjectOptions(HWND window, BitmapOptions *options, int selection);
// The masking and calculate mode in force (stored values out of range take
// the settings').
void NormalizeBitmapOptions(BitmapOptions *options);
// The queue hook of APPLY:BITMAP: a line names its file, and without one fails.
int BitmapQueueHook(HWND window, struct QueueContext *queue, int mode);
// Punch and register. The hook of the image panes' keys and mouse (first in
// the tools' dispatch): Ctrl+Shift shows the punch point's crosshair and
// Ctrl+Shift+click sets the point. 1 when it took the message.
int PunchKeyMouseHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// Registers the windows linked from or to pane's image, and the paste
// floating over it, at its punch point, as the register settings ask.
void PunchRegisterWindows(HWND pane);
// Moves the paste floating over pane (its frame and preview) to where
// PastePunchLocation places it. 1 when it moved; 0 when no paste floats
// there or registration does not apply. User-interface thread.
int RegisterFloatingPaste(HWND pane);
// With pasted images registered: the place (location) at which the paste
// block's registration point lands on the punch point of window's image. 1
// when it set the place, 0 when registration does not apply.
int PastePunchLocation(HWND window, PasteOptions *block);
// Shows that place in "Paste Options" (dlg) when registration applies.
void PasteShowRegisterOffsets(HWND dlg, HWND window, PasteOptions *block);
// The queue hook of WINDOW:PUNCH: a line starts from the window's punch
// point and the register settings.
int PunchQueueHook(HWND window, struct QueueContext *queue, int mode);
// The queue hook of EDIT:PASTE: a line starts from no size and no scale, so
// that a line without them pastes at 100 percent.
int PasteMacroHandler(HWND window, struct QueueContext *queue, int mode);
// The internal clipboard as the command state sees it: a clipboard task runs;
// it holds an image; it is empty; it mirrors the system clipboard.
int IsClipboardTaskBusy();
int ClipboardHoldsImage();
int ClipboardIsEmpty();
int ClipboardMirrorsSystem();
// The image's floating fill overlay: 0 none; 2 while it waits for Apply Tool
// to anti-alias the magic mask, else 1.
int GetFloatingState(ImageRecord *record);

// Tablet.
void TabletOpen(HWND frame);
void TabletClose();
void TabletOverlap();
void TabletReadCaps();
int TabletIsOpen();
// Asks for a queue of *size packets, else the longest shorter one the driver
// takes, stored back: 1, or 0 with the tablet closed and told. The
// preferences call it when the queue size setting changes.
int TabletSetQueueSize(int32_t *size);

void LoadSaveBrushFile(int direction);
void BuildBrushCurves();
// The Brushes toolbox: made at start-up, shown while BrushToolboxVisible
// (the Window menu's Show Brushes checked), hidden, and ended at exit.
HWND CreateBrushToolbox();
void ShowBrushToolbox();
void HideBrushToolbox();
void DestroyBrushToolbox();
// The toolbox's buttons, size, preview and palette as the brush now is.
void RefreshBrushToolbox(HWND toolbox);
// The size slider's minimum, maximum and position (a negative one stays as
// it is); its edit box follows; redraw draws the preview again.
void SetBrushSizeSlider(HWND toolbox, int value, int minimum, int maximum, int redraw);
// "Brush Options": 1 on OK (the settings taken), 2 on Cancel or while open.
int DoBrushOptions(HWND window);
// The commands Brush Options (2713) and Show Brushes (6506).
int CmdBrushOptions(CommandCall &call);
int CmdShowBrushToolbox(CommandCall &call);
// The queue hook of BRUSH:OPTIONS and BRUSH:CUSTOM: the keywords the table
// leaves to it (the custom brush cursor, the pressure threshold) and a brush
// file a line names.
int QueueBrushOptions(HWND window, struct QueueContext *queue, int mode);
// The densitometer: a floating readout of the colour under the pointer.
// RestoreDensitometer makes it at start-up (shown when DensitometerVisible);
// ShowDensitometer shows it when hidden and hides it when shown;
// DestroyDensitometer keeps its state in the settings and ends it.
void RestoreDensitometer();
void ShowDensitometer();
void DestroyDensitometer();

// How the densitometer and the eyedropper sample: the settings' values and
// the sample buffer the most frequent method sorts (null: one pixel).
struct DensitometerParams {
  int32_t radius;  // 0..255: a square of 2 x radius + 1 pixels
  int32_t top, bottom, coords, method;
  uint64_t *samples;
};
DensitometerParams CurrentDensitometerParams();
// The colour under *point (pane client coordinates) into *swatch, the point
// made image coordinates (row 0 the bottom row): 1, or 0 when the point is
// not over the image. The square is clipped to the image. User-interface thread.
int SampleImageColor(ImageRecord *record, const DensitometerParams *params, ColorSwatch *swatch, POINT *point);
// The readout for a pointer move over the pane (x low word, y high word).
void UpdateDensitometer(ImageRecord *record, LPARAM position);
// "Densitometer Options": 1 on OK, 2 on Cancel or while it is already open.
int DoDensitometerOptions(HWND parent);
// The queue hook of SHOW:DENSITOMETER: before the keywords the wanted state
// is the opposite of the readout's, so that a line without "VISIBLE=" toggles.
int DensitometerShowQueueHook(HWND window, struct QueueContext *queue, int mode);
// The commands Show Densitometer (6508) and Densitometer Options (2926).
int CmdShowDensitometer(CommandCall &call);
int CmdDensitometerOptions(CommandCall &call);
// The tool and effect controller: 1, 9, 11 set the stroke up (9 keeping its
// command), 10 ends it, 6 colours and 7 opacity changed, 8 the window
// changed. 0 or a negative code (reported). Window may be null for 10.
int ToolEffectSetup(HWND window, BrushStroke *stroke, int action);
// The brush tool's messages on an image pane: 0 handled, 1 not.
int BrushTrack(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// The brush commands: the tool, the brush modes, the soft and hard shapes.
int BrushCommand(CommandCall &call);
// The primary colour as the tools that paint it by hand (the brushes, the
// fill tool) lay it on r's image: count pixels of it into row, and the blend
// word: the plane locks (HLS images keep theirs through the recombination),
// the alpha lock under MaskUse, and while building the mask (building) its
// level and direction alone.
uint32_t TakePaintColour(const ImageRecord *r, int pixelBytes, bool building, uint8_t *row, int count,
                         const ColorSwatch *colour = nullptr);
// The current brush mode: BrushPaint, BrushClone, BrushGet, BrushPull,
// BrushSmudge or BrushDodge.
int CurrentBrushCommand();
// The current shape (BrushSoft or BrushHard) and its size; LimitBrushSize
// lowers the size and BrushSize to at most maximum.
int CurrentBrushShape();
int CurrentBrushSize();
void LimitBrushSize(int maximum);
// The sizes the current shape takes: soft and hard brushes 0..MaxBrushRadius,
// a custom brush 1..its longer side.
void BrushSizeRange(int *minimum, int *maximum);
// A size chosen in the toolbox or by the keys, set up through the size command.
void ChooseBrushSize(int size);
// The custom brushes' angle in tenths of a degree (clockwise as shown);
// setting another one sets the brush up again.
int CurrentBrushAngle();
void SetBrushAngle(int tenths);
// While the tools apply ramps: the stroke's colour (BrushCycle bits 0-2)
// and opacity (bit 3) from the current ramp's next entry, or its first with
// restart. Otherwise nothing.
void StepBrushRamp(HWND window, BrushStroke *stroke, int restart);

// The table of numbered bitmaps held outside any image window (bitmap
// objects, pastes from files, proxies, memory bitmaps); paint/bitmaps/table.cpp.
// An id is the entry's slot + 1; 0 and negative ids name no bitmap.
struct BitmapEntry {
  BitmapSlotEntry slot;  // the id, first: a stale id is told from a live one
  ImageRecord *image;    // path, name, the file's size and format; the driver's context while open
  RowStore rows;         // the pixels read or copied, row 0 the bottom row
  int32_t factor;        // the whole factor the rows were shrunk by
  int32_t page;          // the page of a file of several
  uint32_t flags;        // BITMAP_*
  // A metafile's own size in screen pixels; it is drawn at image->Width x
  // image->Height.
  int32_t naturalWidth, naturalHeight;
};
enum : uint32_t {
  BITMAP_FROMLIBRARY = 0x1,  // read through the outside image-format library
  BITMAP_METAFILE = 0x2,     // drawn from a metafile at the size it is read at
};
// The size an import source is read at for a target of target[0] x
// target[1] (null: its own size): a metafile is drawn at the larger of the
// two scales of target to its own size in both directions, so that one
// direction is drawn at its size and the other is scaled down to it, never
// up. Other sources keep the size they have. 0.
int PrepareImportSource(BitmapEntry *e, const int32_t *target);
// A zeroed entry in the lowest free slot and its id, or null after an assert box.
BitmapEntry *AllocBitmapEntry(int32_t *id);
// The entry of a live id, else null.
BitmapEntry *FindBitmapEntry(int32_t id);
// Frees the entry's rows, its open file and the entry; nothing for an id not live.
void FreeBitmapHandle(int32_t id);
void FreeBitmapCallback(int32_t bitmapId);
// Frees every bitmap, and with the last one the table (exit).
void FreeBitmapTable();
int32_t BitmapCount();
// A bitmap with blank rows of that size: its id, or 0 after telling the user.
int32_t CreateMemoryBitmap(int width, int height, BitmapEntry **entry, int pixelBytes);
// Opens an image file (format -1: found from its name) as a bitmap of the
// table, its size known and its rows not yet read; id 0 or less makes a new
// entry. The id, or 0 after telling the user.
int32_t OpenImportBitmap(const char *path, int format, int page, int32_t id, BitmapEntry **entry);
// Reads the opened file's rows, every factor-th row and column, into the
// bitmap's store as 4-byte pixels (opaque when the file has no alpha), then
// closes the file. The id, or 0 after freeing the entry (and telling the
// user, unless cancelled).
int32_t ReadImportBitmap(HWND window, int32_t id, int factor);
// The reduction that fits the opened file within percent of the screen.
int32_t ImportBitmapFactor(const BitmapEntry *entry, int percent);
// Opens and reads an image file shrunk to FrameProxyQuality of the screen:
// the id and the file's own size, or 0.
int32_t LoadBitmapObject(HWND window, const char *path, int format, int page, int32_t id, int *width, int *height);
// A bitmap object's picture file that is not where its path says, looked
// for in the folder of the objects file being read, then in the folder the
// user gave for the others, else asked for in "Missing Bitmap" (a path that
// is still not there is said so, and Retry asks again; without the program's
// frame no one is asked and it is skipped). path has room for
// MAX_PATH; format and page follow the answer. 0 found (path names it), 1
// skip this picture (Ignore), -1 cancelled.
int LocateBitmapFile(char *path, int *format, int *page);
// "Missing Bitmap" on the thread's missing-picture record: 1 OK, 2 Cancel,
// IDC_MISSING_IGNORE.
int MissingBitmapDialog(HWND owner);
// While an objects file is read: its folder is where moved pictures are
// looked for first, and the answers given for the last file are dropped.
struct BitmapObjectsFileScope {
  explicit BitmapObjectsFileScope(const char *objectsFile);
  ~BitmapObjectsFileScope();
  BitmapObjectsFileScope(const BitmapObjectsFileScope &) = delete;
  BitmapObjectsFileScope &operator=(const BitmapObjectsFileScope &) = delete;
};
// Where a bitmap object's picture lands, from its frame.
struct BitmapObjectFrame {
  int32_t angle, skew;    // tenths of a degree
  int32_t corners[4][2];  // target pixels of the picture's top-left, bottom-left, bottom-right, top-right
  int32_t masking;        // ApplyPasteAlphaMode's id
  int32_t effect[2];      // the frame effect's softening and erosion reach; their sum is its margin
};
// The frame effect (erode, softening and eroding the alpha) over work, the
// pixels of rect (4 bytes each, rows packed, top first), run by the effect
// engine in buffer mode on a record of its own (a phantom window of owner, or
// of the frame); then, with out and clip, the part of rect inside clip copied
// into out (clip's pixels, stride bytes a row). 0 or the engine's code.
int ApplyBufferEffect(HWND owner, uint8_t *work, const QuadBox &rect, uint8_t *out, size_t stride, const QuadBox *clip,
                      int32_t soften, int32_t erode);
// The picture of file resampled into out (clip's pixels, inclusive, its top
// row first, stride bytes a row) at the object qualities, clear where it
// does not reach, with the frame effect when the frame has one: 0 (also when
// the user chose to skip the file), -1 cancelled
// or not located, -5 a format that cannot be read, -4 after the reader
// reported, -3 without memory.
int RenderBitmapObject(ImageRecord *record, const char *file, const BitmapObjectFrame *frame, const QuadBox &clip,
                       uint8_t *out, size_t stride, int format, int page);
// Columns x0..x1 of the bitmap's row y (row 0 the bottom).
int GetBitmapRows(HWND window, int32_t id, uint8_t *dest, int x0, int x1, int y);
// The image's rectangle (image rows) shrunk to FrameProxyQuality of the
// screen into a bitmap (id 0 or less: a new one): its id, or 0.
int32_t CreateProxyBitmap(HWND window, const PixelRect *rect, int32_t id, BitmapEntry **entry);
// Open flags of an image file: bit 0 read through the outside library,
// 0x400 (with probePages) it has several pages.
uint32_t GetImageFileFlags(const char *path, int format, int probePages);
// 1 when the file is read through the outside library or is a metafile.
int IsLibraryFormat(const char *path, int format);
// The rows of an image file opened by its driver (rec) into store, every
// factor-th row and column, bottom row 0 whichever way the file runs; files
// without alpha give opaque pixels. 0 or the first failure (ZE_CANCELLED on Esc).
int ReadImageFileRows(HWND window, RowStore *store, ImageRecord *rec, int factor);

// The tool and effect controller's program-wide flags.
enum : uint32_t { TCS_UNDONE = 16 };  // an undo or redo changed the image under the tools
extern uint32_t g_toolControllerState;

// The fill tool's current kind: 2501 seed, 2502 border, 2503 smart.
int CurrentFillKind();
// The fill tool's state machine on an image pane, told what happened.
enum {
  FILL_UNDONE = 1,          // set up anew (an undo or redo changed the image under the fill)
  FILL_OPTIONSCHANGED = 6,  // the colour, apply mode or mask changed
  FILL_OPACITY = 7,         // the tool's opacity changed
  FILL_END = 10,            // another tool was chosen or the window goes: the record is freed
};
// 0, or ZE_NOMEM after "Unable to Allocate Memory for Fill Tool".
int FillState(HWND pane, int operation);
// Something is filled (the overlay or the last colour fill's area).
int IsFillActive(ImageRecord *record);
// The fill tools' and the magic tool's messages on an image pane (clicks,
// Esc, Enter, Space, focus, EditCancel and EditApplyTool as WM_COMMAND):
// 0 handled, 1 not. User-interface thread.
int FillToolMouse(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// Starts the flood task from image point (x, y) (row 0 the bottom row) with
// the record as the click set it up: 0, or ZE_REPORTED.
int StartFill(HWND pane, int x, int y);
// Grows (MagicGrow) or shrinks (MagicShrink) the fill overlay by one pixel
// and rebuilds the alpha mask from it, as a task on the image's window.
int StartFillTask(HWND pane, int command);
// Builds the alpha mask from the overlay smoothed by a 1 2 1 kernel: as a
// task (threaded 1; 0 or ZE_REPORTED), or in the calling task (threaded 0;
// 0 or an error code, ZE_CANCELLED on Esc).
int StartFillAntiAlias(HWND pane, int threaded);
// Empties the fill overlay and its bounding box.
void ResetFillOverlay(ImageRecord *record);
// Columns x0..x1 of row y of the fill overlay as bytes, 255 set and 0 clear.
// Any thread (the engine's bands and the display read at once). 0 or an error code.
int GetFillMaskRow(HWND window, uint8_t *row, int x0, int x1, int y);
// Columns x0..x1 of row y into the last byte of each pixel of a row in the
// image's layout: the fill's alpha (GetFillAlphaRow) or 255
// (GetFillOverlayRow) where the overlay is set, else 0; the latter leaves the
// byte where the overlay is clear while a delayed anti-alias floats. Any
// thread. 0 or an error code.
int GetFillAlphaRow(HWND window, uint8_t *pixels, int x0, int x1, int y);
int GetFillOverlayRow(HWND window, uint8_t *pixels, int x0, int x1, int y);
// The floating overlay laid over display pixels of image row y in the
// image's layout, pixel i showing image column columns[i].
void LayFillOverlay(ImageRecord *record, uint8_t *pixels, const uint32_t *columns, int count, int y);
// The cursor row for tool over the image: the border-picking cursor
// (FILL_BORDERCURSOR) while the next click picks the border colour.
enum { FILL_BORDERCURSOR = 2118 };
int FillCursorTool(const ImageRecord *record, int tool);
// The fill overlay's bounding box (rows from the bottom): 1, or 0 when
// nothing is filled.
int GetFillBounds(ImageRecord *record, PixelRect *box);
// The commands of the fill tools: Tools Fills and Magic, and the fill kinds.
int FillCommand(CommandCall &call);

// ---- Writing composed rows into an image (any thread; the caller holds the
// image's mutex as a task)

// Lays source, pixels first..last in the image's layout, over image row row
// of window: reads the target (readFlags), lays the linked source over it,
// weights the source by the mask, applies the HLS plane model and noise,
// composes by flags (ComposeFlags), blends by opacity (0..255) with the target
// as read, and writes the row (writeFlags). source is working space and
// changes. Uses the calling thread's two task row buffers (ZE_NOMEM without
// them). 0, or the first non-zero code of the reads and the write.
int PutRowCalculated(HWND window, uint8_t *source, int first, int last, int row, unsigned readFlags,
                     unsigned writeFlags, int opacity, uint32_t flags);
// Colour models of rows another image's rows are brought into.
enum : int { ROWMODEL_RGB = 1, ROWMODEL_CMYK = 2 };
// The row model of an image: CMYK for CMYK images (5 bytes), else RGB.
int ImageRowModel(const ImageRecord *record);
// Converts count pixels of row in place from one pixel size and model to
// another (RGB through the CMYK calibration to CMYK and back); row holds
// count pixels of the larger size. The resulting bytes per pixel.
int ConvertRowFormat(uint8_t *row, int count, int fromBytes, int toBytes, int fromModel, int toModel);
// One pixel at column, row, by a request's opacity and ComposeFlags, through
// the thread's ComposeRowState (filled here from the image and settings).
int PutPointCalculated(HWND window, int opacity, uint32_t flags, const uint8_t *pixel, int column, int row);
// The calling thread's compose state, and its force-Normal switch: while it
// is non-zero every calculate mode of the thread acts as Normal.
struct ComposeRowState &ThreadComposeState();
int32_t &ThreadForceNormal();

// The owner of this subsystem's menu commands in the command table.
int PaintCommand(CommandCall &call);
// Window > Punch and Register (6521): the options, then the windows registered.
int CmdWindowPunch(CommandCall &call);

// The brushes' state a queue line sets: the current custom brush slot
// (0..99) and the brush file BRUSHES:LOAD, APPEND and SAVE use.
extern int32_t g_customBrushSlot;
extern char g_brushFileName[260];
// The queue hook of FILE:CLIPBOARD-LOAD: before its keywords the file name is
// empty and the format unknown (-1).
int ClipboardFileQueueHook(HWND window, struct QueueContext *queue, int mode);
