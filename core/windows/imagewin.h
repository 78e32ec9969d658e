// Image windows and documents as the rest of the core sees them: the MDI
// child (CHILDCLASS) and its pane (CHILDIMAGECLASS), their paint and titles,
// opening, saving and creating images, the recent-file menus and the
// information sheet. User-interface thread unless said otherwise.
#pragma once
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/tasks/tasks.h"
#include "formats/files/registry.h"
#include <string>
#include <vector>

struct TaskRecord;
struct ImageFileInfo;

// ---- Windows (imagewin.cpp)

// The active MDI child when it is an image window (CHILDCLASS), else null.
HWND GetActiveImageWindow();
// Whether an image is in draw mode; with no record, whether new images start
// in it (the calling thread's options). Any thread.
bool InDrawMode(const ImageRecord *record);
// The image windows (children with a record) into the caller's own list, at
// most capacity of them, under the image-memory lock. Returns how many there
// are (more than capacity when the list was too short); mode 0 lists nothing
// and returns 0. Any thread.
int EnumImageWindows(HWND *list, int capacity, int mode);
std::vector<HWND> ListImageWindows();
// Re-sets the cursor for an image window and paints what was left pending
// while a task held its image (the frame calls it after every task).
void SetImageCursor(HWND window);
void UpdateImageCursor(ImageRecord *record, int keysOnly);

// Lays out an image child for its client size (pane, border, centring,
// scroll bars, maps, screen cache); redraws it when redraw is set.
void LayoutImageChild(HWND child, UINT message, WPARAM type, LPARAM size, int redraw);
// The close question of a pane: 1 the window may close, 0 it stays.
int ImageCloseQuestion(HWND pane);
// File Close of an image window (child or pane): asks, then destroys it. 1 when it closed.
int CloseImageWindow(HWND window);
// A hidden image window with a record, status block and mutex of its own;
// the phantom parent, or null after reporting the failure.
HWND CreatePhantomWindow(HWND parent);
// Maximised-windows mode: an image window is maximised, and new or restored
// ones follow it.
int IsMaximisedWindowsMode();
// Gives a pane message to the current tool; non-zero: pass it on to the default procedure.
int ToolMouseDispatch(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// Tells the tools that keep state on a pane (the brush, the fills) that its
// window is being activated (UM_TOOLACTIVATE) or deactivated (UM_TOOLDEACTIVATE).
void ToolNotify(HWND pane, UINT code);

// The smallest image window of the given styles: a client area of
// kMinImageClient pixels each way, so that a picture of a few pixels still
// gets a window a user can see, click and size.
enum { kMinImageClient = 64 };
SIZE MinImageChildSize(DWORD style, DWORD exStyle);

LRESULT CALLBACK ImageChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ImagePaneWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Paint and titles (docpaint.cpp)

// The pane's paint: the paint rectangle with what was pending, from the
// screen cache or the image. Never waits for the image's mutex: while a task
// holds it the rectangle is kept pending. Esc between rows stops and leaves
// the rest checkered and pending.
void PaintImageView(HWND pane, const PAINTSTRUCT *ps);
// The pane's timer while a paint waits for the image, and its handler: the
// pending rectangle is painted once nothing holds the image.
enum : UINT_PTR { kPendingPaintTimer = 2190 };
enum : UINT { kPendingPaintMs = 100 };
void RetryPendingPaint(HWND pane);
// Creates the MDI child for a record, titled, sized to its image at the
// current zoom and centred in the MDI client; the child then cascades itself
// from the one made before it. Any thread (the window belongs to the
// user-interface thread).
HWND CreateImageChild(ImageRecord *record);
// The title text of an image window (child or pane), in the thread's own
// buffer: "picture.tga (1:1)"; empty without a record.
const char *UpdateImageTitle(HWND window);
// The same from the record (before its window holds it).
const char *RecordTitle(const ImageRecord *record);
// The image window (the MDI child) titled anew from its record.
void RetitleImageWindow(HWND child);
// The name of the image's draw objects: their file's name, or "(untitled)".
std::string ObjectsDisplayName(const ImageRecord *record);
// "(%dx%dx%d %s)": size, depth and type.
void DescribeImage(const ImageRecord *record, char *buffer, size_t size);
// Blends a display row over the mask colour (MaskBuild shows the mask).
void BlendRowOverColor(ImageRecord *record, uint8_t *row, int pixels);
// The minimised child's picture: the visible image fitted into its client
// area keeping its proportions, on the application-workspace colour.
void PaintIconicImage(HWND child, const PAINTSTRUCT *ps);
// That picture as width x height 4-byte pixels, top row first, around back.
// 1 when the image was drawn into it, 0 when only the background is.
int BuildIconicPicture(ImageRecord *record, int width, int height, COLORREF back, std::vector<uint8_t> &out);

// Rectangles. IntersectRects takes edges as inclusive: 0 when a and b do not
// touch; a copied when b is null. ClipRectToClient clips into the window's
// client rectangle: non-zero when something is left. AddRulerOffset adds the
// rulers' thickness when they are shown. RepaintFromScreenCache copies the
// rectangle (the whole pane when null) from the screen cache to the pane.
int IntersectRects(const RECT *a, const RECT *b, RECT *out);
int ClipRectToClient(RECT *rect, HWND window);
void AddRulerOffset(ImageRecord *record, SIZE *size);
int RepaintFromScreenCache(ImageRecord *record, const RECT *rect);

// ---- Documents (document.cpp)

// File Open (6001) and the open of the options' file name (6080): 1 started
// or handed on, 2 cancelled or refused. shortcut: the command came from a
// keyboard shortcut, whose Ctrl does not choose the browser (AskFileName).
int FileOpenCommand(HWND window, int command, bool shortcut = false);
int StartLoadTask(HWND window, const char *path, int format, int command);
// The load task of a file whose full path, page and mode (the task's Mode)
// the caller has settled, read by worker and finished as every load is: 1
// started, 2 refused (and told).
int StartLoadTaskWith(TaskWorkerProc worker, HWND window, const char *path, int format, int command, int page,
                      int mode);
int LoadImageTask(TaskRecord *task);
void FinishLoadTask(TaskRecord *task);
// True from the end of a successful load until its finish routine has run
// (which adds the file to the recent list): closing the window in between
// would lose that.
bool LoadFinishPending(const ImageRecord *record);
// True while a load task still reads the image's rows from its file (the
// image has its file name but not yet its file).
bool ImageBeingLoaded(const ImageRecord *record);
void FinishOpenedImage(ImageRecord *record);
// File Save (6005), Save As (6006) and Save-then-close (6047) of a pane: 1
// started, 2 refused or cancelled.
int FileSaveCommand(HWND pane, int command);
// Null when Save may write the image's own file, else why it must be Save As.
const char *SaveNeedsSaveAs(const ImageRecord *record);
void FillSaveOptionsFromImage(const ImageRecord *record, FileFormatRecord *options);
// A queue line's save-type values laid over options filled from the image, and
// the values that options chosen in the dialogs give a recorded line.
void ApplySaveType(const SaveTypeOptions &type, FileFormatRecord *options);
SaveTypeOptions SaveTypeOf(const FileFormatRecord &options);
// The queue hooks of the image windows' commands (docqueue.cpp).
// FILE:OPEN: each line starts with the format left to the extension; TYPE=
// names one, PLUGIN= a plug-in's format by its description.
int QueueFileOpen(HWND window, struct QueueContext *queue, int mode);
// FILE:SAVE, FILE:SAVE-AS and the other save-type lines: each starts with no
// name and the save type left to the image; BITS= must be a depth.
int QueueFileSave(HWND window, struct QueueContext *queue, int mode);
// WINDOW:SELECT WINDOW=: the image window of that file name (expanded as a
// queue file name) becomes the active window and the queue's.
int QueueWindowSelect(HWND window, struct QueueContext *queue, int mode);
// WINDOW:NEXT and WINDOW:PREVIOUS: the queue follows the window activated.
int QueueWindowNextPrev(HWND window, struct QueueContext *queue, int mode);
// An image window the user made active, recorded as WINDOW:SELECT while a
// queue records (not while a command that records itself activates it).
void RecordWindowSelect(HWND pane);
// Next and Previous record themselves: the activation they cause is quiet.
void QuietWindowSelect(bool on);
int SaveImageTask(TaskRecord *task);
void FinishSaveTask(TaskRecord *task);
// Swaps a freshly written file into the final path: afterwards writtenPath
// holds the previous file. 0, or -2 with the name that failed copied into
// writtenPath (room for MAX_PATH).
int SafeRenameFile(const char *finalPath, char *writtenPath);
// The backup name a Save writes through: the path with the backup extension,
// never the path itself, another open image's file or a backup another save
// is using. "" when none can be found.
std::string ChooseBackupName(const char *path);

// What a new image or an image made by another part of the program is.
struct NewImageRequest {
  int32_t Width, Height;
  int32_t Offset[2];
  int32_t FormatId;
  int32_t BitsPerPixel;
  int32_t AspectX, AspectY;  // percent; 0 means 100
  int32_t Resolution[2];     // horizontal, vertical dpi (New: the vertical one is the request)
  int32_t PixelBytes;        // 0 means 4 (5 for CMYK)
  int32_t ColorModel;        // COLORMODEL_RGB or COLORMODEL_CMYK
  ColorSwatch Paper;         // blank rows read as this colour
};
// File New: the new child, or null after saying why.
HWND NewImageWindow(HWND statusWindow, const NewImageRequest *request, int noWait);
// File New (6000): the new-image request, then NewImageWindow.
int NewImageCommand();
// A window for rows the caller writes; PaneDC is kept for the caller. Unless
// noWait, the caller holds the image's mutex and releases it.
HWND CreateImageWindow(HWND owner, const NewImageRequest *request, int noWait);
// 1 when the image geometry can be held; otherwise 0 after saying why.
int CheckNewImageGeometry(int width, int height, int pixelBytes, const char *name);

// ---- Recent files (recent.cpp)

void BuildRecentFileMenus();
// Removes what saves of ended runs left in the folders of the recent files.
void RemoveLeftoversBesideRecentFiles();
void InitMRUMenus();
void UpdateMRUMenu(ImageRecord *record);
// Entry index (0-9) of the paint-mode (objects 0) or draw-mode (1) list; ""
// when there is none.
const char *RecentFileName(int objects, int index);
// The image window (MDI child) showing the file, by the recent lists' way of
// comparing names; null when none does.
HWND FindImageWindowByPath(const char *path);
// The number of recent files in the paint (objects 0) or draw (1) File menu.
int RecentFileCount(int objects);

// ---- Information sheet (fileinfo.cpp)

// The image information sheet of an open image.
void ShowFileInfo(ImageRecord *record);
// kind 1: image information of owner's record, else file information; path
// may be null (a file-less image).
void ShowImageInfo(const ImageFileInfo *info, const char *path, HWND owner, int kind);
struct InfoRow {
  std::string label, value;
};
// The label and value rows the sheet shows, in order.
std::vector<InfoRow> BuildInfoRows(const ImageFileInfo *info, const char *path, const ImageRecord *record, int kind);
// The Information page of a Targa file: each control id (as text, in label)
// with its text, from the file's header block.
struct TgaHeaderBlock;
std::vector<InfoRow> TgaInfoPageTexts(const TgaHeaderBlock &block);
