// The program's own file dialogs: the image Open and Save dialog with its
// format filter and name checks, the generic and objects file dialogs, the
// print dialog of an image, the colour chooser with its palette files, the
// folder chooser, the File Info dialogs and the common-dialog error message.
// All run on the user-interface thread; those that say so take the dialog
// lock for their whole run.
#pragma once
#include "core/runtime/runtime.h"
#include <cstdint>

struct ImageRecord;

// Modes of the image and generic file dialogs.
enum { FDLG_OPEN = 0, FDLG_SAVE = 1, FDLG_OPENNOREADONLY = 2 };
// The last file type of the dialogs (FileTypeSelect) besides a format id.
enum { FILETYPE_ALLIMAGES = -3, FILETYPE_ALLFILES = -4 };

// The image file dialog, under the dialog lock. path: 260 bytes, in (the
// starting name, may be empty) and out. image: the image being saved (save),
// else null. folder: 260 bytes or null, the starting folder in, the chosen
// file's folder out. *filterIndex (1-based, in and out) and *format (registry
// index, out; -1 under "All Files" with an unknown extension never happens:
// such names are refused). required: the FileFormatFlags a listed format has
// any of. 1 on OK, 2 on cancel or failure.
int ImageFileDialog(HWND owner, char *path, ImageRecord *image, char *folder, int mode, const char *title,
                    int *filterIndex, int *format, uint32_t required);

// A dialog for other files: filter in the common dialogs' form (pairs of
// NUL-terminated texts, a final NUL); *filterIndex in and out. Save asks
// before replacing a file, open refuses a missing one. 1 or 2.
int FileDialog(HWND owner, char *path, char *folder, const char *defaultExtension, int mode, const char *title,
               const char *filter, int *filterIndex);

// The objects, lasso and Illustrator file dialogs by command: path (260
// bytes) receives the chosen file. 1 or 2.
int ObjectsFileDialog(char *path, int command);

// Print setup (setup 1) or print (0) for an image window: 1 (or printing's
// result) on OK, 0 on cancel or failure (reported).
int ImagePrintDialog(HWND window, int setup);
// A device context of the printer Print Setup chose, null before any was.
HDC ChosenPrinterDC();

// The colour chooser: *color in the program's order (red in bits 16-23, blue
// in 0-7), in and out. 1 with a colour, 0 on cancel or failure.
int ChooseColorDialog(HWND owner, uint32_t *color);

// The folder chooser, under the dialog lock: 1 with the folder in result
// (ending in a backslash), 2 on cancel; 0 at once when size is below 259.
int ChooseDirectory(const char *start, char *result, int size);

// "File Info" (or "Busy File Info" when busy) for a file the program cannot
// read as an image now: its name, date and size.
void FileInfoDialog(const char *path, int busy);
// Info for a file: the image information sheet when the program reads it,
// else File Info (Busy File Info when another operation holds it).
void ShowImageFileInfo(HWND owner, const char *path);

// The message of a common-dialog error code (CommDlgExtendedError), in an
// error box captioned "Common Dialog Error"; code 0 shows nothing.
void ReportCommDlgError(DWORD code, HWND owner);
// Its text ("Unknown error." for codes without one).
const char *CommDlgErrorText(DWORD code);

// The colour chooser's 16 custom colours and the palette file (*.WPL, 64
// bytes of COLORREF values) they were last read from or written to.
// 0 when read, else an error code (a file shorter than 64 bytes changes nothing).
int ReadPaletteFile(const char *path, uint32_t colors[16]);
int WritePaletteFile(const char *path, const uint32_t colors[16]);

// The image file dialogs' preview: a thread that makes the thumbnail of the
// file under the cursor into the picture box, one at a time. Start stops a
// running preview (without waiting) and starts one on path (null or empty:
// the box shows the no-thumbnail picture at once). When it ends the thread
// sends WM_COMMAND kPreviewDone to the box's parent if the box still exists.
enum { kPreviewDone = 2014 };
void StartOpenPreviewThread(HWND box, const char *path);
void StopOpenPreviewThread();
// 1 while the preview thread runs.
int IsOpenPreviewRunning();
