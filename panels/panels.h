// Panels, palettes and preferences: the operations and state other
// subsystems use.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"

extern ColorSwatch g_defaultPalette[256];
extern ColorSwatch *g_currentPalette[2];  // the palette tools and dialogs show

struct ImageRecord;
// The colour model swatches are shown and refreshed in: the image's, or
// without one the calling thread's options' current model.
int SwatchColorModel(const ImageRecord *record);
// The swatch's HLS bytes for the colour model of SwatchColorModel(record).
void UpdateSwatchHLS(ColorSwatch *swatch, const ImageRecord *record);

// The splash (mode 5 shows it, 0 takes it down) and its progress line: the
// text's length, 0 without a splash. The about box of Help > About.
void ShowSplash(HWND frame, int mode);
int SetSplashText(const char *format, ...);
// Builds the one about window (details: the version, memory and buttons) or,
// with create 0, takes it down (reenable: the frame enabled and focused).
HWND CreateAboutBox(int details, int create, int reenable);
// Hover tips: install 1 starts the mouse hook and the timer that show them
// (1 when both run), 0 stops them. FlushMouseMessages drops the pending mouse
// messages of a window (null: of the thread): 1 when there were any.
int InstallTipHook(int install);
int FlushMouseMessages(HWND window);
// Shows the tip text beside the pointer until it leaves stay (screen).
void ShowTipWindow(const RECT *stay, int id, POINT pointer, const char *text);
// The tips preference (3175): on while QuickTipsShow is set.
int CmdQuickTips(CommandCall &call);
// The colour bar above the status bar: the palette as patches, a click
// picks the primary colour (Alt the secondary, Ctrl the canvas). Refresh
// repaints the patches from the current palette.
void RefreshColorBar();
// The toolbar follows ToolbarActive: made on first show, checked in both
// menus, the frame laid out again.
void ShowHideToolbar(HMENU mainMenu);
// Takes the toolbar down with its buttons (ToolbarItems keeps the layout).
void DestroyToolbar();
// Places the buttons across the frame's width (mode 1 repaints, mode 2 also
// lays the frame out); both return the height the toolbar takes of the frame,
// 0 when it is not shown.
int LayoutToolbar(int mode);
int ResizeToolbar();
// A button's enabled state (flags bits 0-1 set: disabled), by control id or
// with TOOLBAR_BY_INDEX by table index: 1 when it is on the toolbar.
enum { TOOLBAR_BY_INDEX = 0x400 };
int SetToolbarButtonState(int idOrIndex, int flags);
// The Preferences Toolbar page's list (table indexes) becomes the toolbar's
// layout and ToolbarItems; the toolbar is laid out again.
void StoreToolbarPageItems(const int *list, int count);
// A new bitmap of a table button's face: a queue button's from its file in
// the queue folder when there is one, else the resource. Null for the
// separator. The caller deletes it.
HBITMAP LoadToolbarFace(int index);
// Button faces of width x height from an image stretched in with raster
// operation rop: up (raised), down (pressed) and disabled, each made when
// its pointer is given (null otherwise). 1, or 0 after the failure was told.
int MakeButtonFaceBitmaps(int width, int height, HBITMAP image, DWORD rop, HBITMAP *up, HBITMAP *down,
                          HBITMAP *disabled);
// The layout position of a button by its control id, or -1.
int FindToolbarItem(int controlId);
void UpdateToolbarCommands(struct ImageRecord *record, int count, const int *commands);
// A queue button's face from the queue folder (its depth back; keep 1 only
// tests), and its tip, read from the queue's first line when the button is
// attached (1) and freed when it goes (0). ToolbarButtonTip: "" off the bar.
int LoadQueueButtonBitmap(int index, int *depth, int keep);
void QueueButtonTip(int index, int attach);
const char *ToolbarButtonTip(int command);
// Window > Toolbar (6509).
int CmdShowToolbar(CommandCall &call);
// The bar follows PaletteWindowVisible (made on first show, checked in both
// menus); the caller lays the frame out. Create gives the bar's height (19),
// 0 when it could not be made. Layout places it at the bottom of height
// (the frame's client above the status bar) and returns the height it takes,
// 0 without a bar. Scroll: direction 1 the left arrow, -1 the right one.
void ShowHideColorBar();
int CreateColorBar(HWND frame);
int LayoutColorBar(HWND frame, int width, int height);
void ScrollColorBar(HWND strip, int direction);
void PickColorBarPatch(HWND strip, int x);
// Window > Color Bar (6507).
int CmdShowColorBar(CommandCall &call);
// The Toolbox: made once (at start-up); shown while ToolboxVisible is set.
// The draw-mode switch need not call these: the buttons follow the mode
// through UpdateToolboxButtons.
void ShowToolbox();
void HideToolbox();
void DestroyToolbox();
// The shown tool windows (Toolbox, lasso box, Brushes, task manager) back
// above the frame, which comes over them when it is activated under wine.
void RaiseToolWindows();
// The same when any of them has come below the frame. Under wine the frame
// also comes over them with no call of the program's: the X server's
// stacking, which a new window can leave with the frame on top, is taken
// over by the window list when the frame is exposed or the pointer crosses
// it. The frame checks on a timer of its own, whatever window was made.
void KeepToolWindowsAboveFrame();
// The lasso box: made once; shown while LassoEditVisible is set. It serves
// paint mode: the draw-mode switch calls LassoBoxForMode (1 draw mode: hidden,
// the setting kept; 0 paint mode: shown again when the setting says so).
void LassoBoxForMode(int drawMode);
HWND CreateLassoBox();
void ShowLassoBox();
void HideLassoBox();
void DestroyLassoBox();
// The node box: made once (at start-up), shown at the pointer over the node
// tool's selection (0 when it cannot be made), hidden when an edit is
// chosen; Update sets its buttons from the selection.
HWND CreateNodeBox();
void DestroyNodeBox();
int ShowNodeBox();
void HideNodeBox();
void UpdateNodeBox();
void CreateBrushPanel(HWND toolbox, int button);
void CreateFillsPanel(HWND toolbox, int button);
void CreateMagicPanel(HWND toolbox, int button);
void CreateTransparencyPanel(HWND toolbox, int button);
void CreateSoftnessPanel(HWND toolbox, int button);
void DestroyBrushPanel();
void DestroyFillsPanel();
void DestroyMagicPanel();
void DestroyTransparencyPanel();
void DestroySoftnessPanel();
// Each flyout panel created when needed and shown beside the Toolbox button
// (or for the command) given; HidePanel hides one and gives the focus back
// to the active image window or the frame.
void ShowBrushPanel(HWND toolbox, int button);
void ShowFillsPanel(HWND toolbox, int button);
void ShowMagicPanel(HWND toolbox, int button);
void ShowTransparencyPanel(HWND toolbox, int command);
void ShowSoftnessPanel(HWND toolbox, int command);
void HidePanel(HWND panel);
// 0 installs the mouse hook that closes the open panel at a press on another
// window's frame; 1 removes it.
void SetPopupDismissHook(int remove);
int CmdToolsTransparency(CommandCall &call);
void LoadSaveDefaultGuides(int direction);
void InitGridAndGuideDefaults();
// Pending Preferences edits: mode 0 (OK) converts those that take effect at
// once and runs their side effects; mode 1 (the settings file is about to be
// written) converts all of them. Discard drops those Cancel drops.
void CommitPrefsEdits(int mode);
void DiscardPrefsEdits();
// A queue line's snapshot (mode 1, before its parameters) and side effects of
// what it changed (mode 0) over a page's bound controls (ended by 0).
void TrackPrefsChanges(const int *controls, int mode);
// The settings description of a preferences control id, "" for none.
const char *GetSettingDescription(int control);
// The warning signal at the end of long operations (WarningFlags bit 0):
// a beep or a wave file, through the sound seam below.
void PlayWarningSound();
// The sound seam: every beep and wave file the program plays goes through
// these; a test puts its own in (null: the system's). Wave files play
// synchronously; TRUE when played.
struct SoundProcs {
  BOOL (*beep)(DWORD frequency, DWORD milliseconds);
  BOOL (*play)(const char *file);
};
void SetSoundProcs(const SoundProcs *procs);
BOOL PlayBeep(DWORD frequency, DWORD milliseconds);
BOOL PlayWaveFile(const char *file);
void UpdateToolboxButtons(struct ImageRecord *record);
void UpdateToolboxMaskButtons(struct ImageRecord *record);
void UpdateLassoBox(struct ImageRecord *record);
void UpdateToolbarStates(struct ImageRecord *record);
void UpdateToolboxColorWells();
// Makes a picked colour the primary, or with Ctrl the canvas, with Alt the
// secondary colour, reading the keys through keyState.
void PutPickedColor(const ColorSwatch &picked, SHORT(WINAPI *keyState)(int));
void ShowAboutBox(HWND frame);
// The Preferences window at the page of a command (6021-6033; any other
// command keeps the page shown last); one window at a time, modeless, under
// the dialog lock until it closes. From a queue's task: the window opens on
// the user-interface thread and the task waits until it closes; after OK the
// queue's dialog-pending flag is cleared. Task threads are served in turn.
void OpenPreferences(HWND window, int command);
void OpenPreferencesFromTask(HWND frame, int command);
// QueueHook of the PREFERENCES: queue commands.
int PreferencesQueueHook(HWND window, struct QueueContext *queue, int mode);
// The second action (right click) of a toolbox button.
void ToolboxButtonSecondary(int button);
// Moves the controls of a tool window from the one of id first on, in child
// order, into rows of perRow (at most rows rows) from (x, y), up to the one
// of id last; the widest row's width and the rows' height come back.
void LayoutToolboxButtons(HWND window, int first, int last, int x, int y, int perRow, int rows, int *width,
                          int *height);
// The saved place of a tool window (by its dialog id: 2100 Toolbox, 2600
// lasso box, 2700 Brushes toolbox, 2900 densitometer, 6513 task manager,
// 7300 Layers) replaces each coordinate of (x, y) that lies on the screen;
// SaveToolWindowPos keeps the window's top-left corner as its place.
void GetToolWindowPos(int dialogId, int *x, int *y);
void SaveToolWindowPos(int dialogId, HWND window);
// Sets the cursor of a tool for the modifier keys held and returns it; null
// (and nothing set) for a tool without cursors.
HCURSOR SetToolCursor(int tool);
// Window > Toolbox (6511): shows or hides the Toolbox.
int CmdShowToolbox(CommandCall &call);
// Window > Lasso Edit (6510): shows or hides the lasso box.
int CmdShowLassoBox(CommandCall &call);
// Effects apply as soon as they are chosen (the preference).
int IsAutoApplyOn();
// The colour chooser over a swatch: picker 0 the palette editor over the
// calling thread's palette, another value the system chooser, -1 whichever
// the setting ColorPickerType names. 1 when a colour was chosen, 2 when the
// user cancelled (the swatch untouched).
enum { PICKER_SETTING = -1, PICKER_PALETTE = 0, PICKER_SYSTEM = 1 };
int PickColor(HWND owner, ColorSwatch *swatch, int picker);
// The name (part 1) or help (part 2) text of a toolbar command; the
// queue buttons 4100-4299 name their queue files this way. "" for none.
const char *ToolbarCommandText(int command, int part);
// The palette editor (dialog 28400) over copies of a palette, a swatch (the
// current colour; null: the editor's own) and a ramp, under the dialog lock.
// Flags: bit 0 edits the ramp (null ramp: none) and the palette its range
// refers to; bit 1 shows Set Range. On OK the palette and the swatch are
// copied back, and either the ramp or the range markers (PaletteIxStart and
// PaletteIxEnd), then the colour bar repaints: 1. Cancel: 2, nothing changed.
enum { PALDLG_RAMP = 1, PALDLG_SETRANGE = 2 };
int RunPaletteDialog(HWND owner, ColorSwatch *palette, ColorSwatch *swatch, struct RampSettings *ramp, int flags);
// Palette files (panels/colour/palettefile.h holds the forms): ReadPaletteFile 0,
// -1 (cannot be opened) or -2 (no palette, the palette untouched);
// WritePaletteFile in the form of the file type (2: RGB Palette) or the
// ".COL" extension: 0, -1 (not written; an old file stays), -3 no memory.
// LoadSavePaletteFile (mode 0 load, 1 save) asks for the file: the dialog's
// result when it was not OK, 1 when done, 2 after a reported failure.
int ReadPaletteFile(const char *path, ColorSwatch *palette);
int WritePaletteFile(const char *path, const ColorSwatch *palette, int fileType);
int LoadSavePaletteFile(HWND owner, ColorSwatch *palette, int mode);
// Command 2660: the last palette file read again into the thread's palette.
int CmdPaletteReload(CommandCall &call);
// Paints a colour well ("Picture Box Class") from a swatch: flag 1 a frame,
// 2 the alpha byte as a grey, 4 RGB even for a CMYK image, 8 the inks (the
// caller has found the active image CMYK).
void FillColorSwatchWindow(HWND control, const ColorSwatch *swatch, int flags);
// The notification code of WM_COMMAND 2114-2116 that says the swatch already
// holds its new colour (the eyedropper, the colour bar): the wells refresh
// and the chooser is not asked.
enum { COLORWELL_SET = 0x2102 };
// The eyedropper tool (2102) on the image pane: 0 when it handled the message.
int EyedropperPick(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// The command choosing the eyedropper tool.
int CmdToolsEyedropper(CommandCall &call);

// The grid (panels/grid/gridcalc.h holds its record and arithmetic). The image's
// record is made with its memory while the grid-on flag (IS_GRIDSNAP) is
// set, as a copy of the defaults; AllocImageGrid mode 1 makes it (0, or -3
// out of memory), any other mode frees it. GridDefaults gives the defaults
// with the settings' values; StoreGridDefaults writes them back to both.
struct GridRecord;
// The view flags a new picture takes (IS_RULERS, IS_GRIDSNAP) from the
// rulers' and the grid's states in the settings.
uint32_t NewImageViewFlags();
int AllocImageGrid(struct ImageRecord *record, int mode);
GridRecord &GridDefaults();
void StoreGridDefaults(const GridRecord &grid);
// A point of the grid's unit form to image pixels (row 0 the bottom row).
void GridUnitsToPixels(const struct ImageRecord *record, const GridRecord *grid, POINT *point);
// The image rectangle the pane shows (inclusive; top the lower row, as the
// image counts rows from the bottom), null when the view cannot map it.
RECT *GetVisibleImageRect(HWND pane, RECT *rect);
// View > Grid (6238): Grid Options over the defaults, which the image then
// takes; VIEW:GRID's hook keeps the line's spacing and origin in the unit.
int CmdViewGrid(CommandCall &call);
int ViewGridDialog(HWND window, GridRecord *grid);
int ViewGridQueueHook(HWND window, struct QueueContext *queue, int mode);

// Rulers and grid as the view and the display see them: the ruler thickness
// added to both sizes when the image's rulers are shown (1, else 0); the grid
// and guides drawn over a window rectangle of the pane (null: all of it),
// XOR or copied as their flags say. A paint buffer is a PixelBuffer over the
// pane's window rectangle rect (right and bottom exclusive), its rows bottom
// up. The Xor form leaves out what is painted below the objects, which the
// Paint form paints into the objects' buffer before they are drawn.
// User-interface thread.
int AddRulerThickness(struct ImageRecord *record, int *width, int *height);
void DrawGridXor(struct ImageRecord *record, const RECT *clip);
void DrawGuidesXor(struct ImageRecord *record, const RECT *clip);
void DrawGridAndGuides(struct ImageRecord *record, const RECT *clip);
void XorGridAndGuides(struct ImageRecord *record, const RECT *clip);
struct PixelBuffer;
void PaintGridBelowObjects(const PixelBuffer *buffer, struct ImageRecord *record);
void PaintGuidesBelowObjects(const PixelBuffer *buffer, struct ImageRecord *record);
void PaintGridAndGuides(const PixelBuffer *buffer, struct ImageRecord *record);
int IsGridBelowObjects(struct ImageRecord *record);
// Moves an image point (pixels, row 0 the bottom) to the image's grid and
// guides, the nearer on each axis (the grid on a tie): bit 0 when x was
// snapped, bit 1 when y was. SnapToGuides alone: the guides only. Any
// thread that tracks a tool.
int SnapToGrid(struct ImageRecord *record, int32_t *x, int32_t *y);
int SnapToGuides(struct ImageRecord *record, int32_t *x, int32_t *y);
// An image point (pixels, row 0 the bottom) in ruler units for the
// read-outs: flags bit 0 for a position (y counted as the rulers count it,
// less the ruler origin), else a size. The decimals to show (2 inches, 1
// millimetres and points, 0 pixels); 0 and the point unchanged without rulers.
int PixelToRulerUnits(struct ImageRecord *record, POINT *point, int flags);
// The image's grid and rulers are shown; with no record, the defaults.
int IsGridShown(struct ImageRecord *record);
int AreRulersShown(struct ImageRecord *record);

// Moves the New Image dialog's words between the option block and their
// settings: direction 1 fills the block (the orientation from the size, RGB),
// 0 stores the proportion back.
void ExchangeNewImageSettings(OptionBlock *block, int direction);

// The New Image dialog over the block's new-image words (size, preset,
// proportion, orientation, resolution, colour model) and its canvas colour:
// 1 when they were accepted (OK, or a queue playing without the dialog; the
// words then hold the image to make), else the dialog's result (2 Cancel).
int FileNewDialog(HWND owner, OptionBlock *block);

// APPLY:RAMPS's queue hook: a played line's ramp goes on the selected objects
// of an image in draw mode, before the command itself runs.
int ApplyRampsQueueHook(HWND window, struct QueueContext *queue, int mode);

// FILE:NEW's queue hook: a line starts with no preset and no size, so it
// creates only what it says.
int FileNewQueueHook(HWND window, struct QueueContext *queue, int mode);

// The guides file a VIEW:RULERS line loads into the ruler defaults ("" none);
// the Ruler Options dialog keeps the name of the file it loaded or saved here.
extern char g_guidesFileName[260];

// Rulers and guides (panels/grid/guidescalc.h holds their record and arithmetic).
// An image's GuidesRecord is made with its memory while the rulers-on flag
// (IS_RULERS) is set, or by View > Rulers; AllocImageGuides flags bit 0
// makes it (asking whether the default guides come along: 0, or -3 out of
// memory), else frees it. GuidesDefaults gives the program-wide defaults with
// the settings' values; StoreGuidesDefaults writes them back to both.
// User-interface thread.
struct GuidesRecord;
int AllocImageGuides(struct ImageRecord *record, int flags);
GuidesRecord &GuidesDefaults();
void StoreGuidesDefaults(const GuidesRecord &guides);
// The three ruler windows of an image's MDI child (made once when missing),
// placed along its top and left edges (flags 1 horizontal, 2 vertical, 4
// corner; 16 leaves them where they are; 8 does not redraw them now).
void CreateRulers(HWND child);
void LayoutRulers(HWND child, int flags);
void DestroyRulers(HWND child);
// Invalidates the rulers (4 horizontal, 8 vertical, 64 corner; 128 paints
// them at once) of an image whose rulers are on.
void RedrawRulers(struct ImageRecord *record, int flags);
// After the pane is painted: the rulers whose scale no longer fits the view
// (scrolled, zoomed, laid out) are invalidated.
void RulersFollowView(struct ImageRecord *record);
// The rulers' marks of the pointer: the kept ones erased, then, with a pane
// point, drawn there (flags 4 horizontal ruler, 8 vertical).
void UpdateRulerMarkers(struct ImageRecord *record, HDC dc, const POINT *pane, int flags);
// Mouse messages of the pane (source 0), the vertical ruler (1), the
// horizontal one (2) and the corner (3): guide drags, the origin drag and
// double-clicks. 0 when handled, 1 when the caller goes on with its own.
int RulerMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int source);
// The guide within ObjectMinFindRadius (scaled by a reduced view) of an
// image point: its index in the low word, 1 vertical or 2 horizontal in the
// high word; the low word 0xFFFF when none.
uint32_t HitTestGuide(const struct ImageRecord *record, const GuidesRecord *guides, const POINT *point);
// Set Guide over the record: on OK the list RulerFlag bit 4 chooses (clear
// vertical, set horizontal) gains the typed guide. 1 OK, 2 Cancel.
int RunSetGuideDialog(HWND window, GuidesRecord *guides);
void UnregisterRulerClass();
// View > Rulers (6239): Ruler Options over the defaults, which the image then
// takes; VIEW:RULERS's hook loads a FILENAME= into the defaults.
int CmdViewRulers(CommandCall &call);
int ViewRulersDialog(HWND window, GuidesRecord *guides);
int ViewRulersQueueHook(HWND window, struct QueueContext *queue, int mode);
// Guides files (.GUD): mode 31516 merges, else loads in place of the
// guides; window (or null) gives the image size the guides are fitted to.
// 0, -2 file error (system error kept), -5 not a guides file, -4 cancelled.
int ReadGuidesFile(HWND window, GuidesRecord *guides, const char *path, int mode);
// 0 when written or when there is nothing to write, -2 on a file error.
int WriteGuidesFile(const GuidesRecord *guides, const char *path);
