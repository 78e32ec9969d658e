// The macro queue, printing and browsing: the queue record and the operations
// other subsystems call. The queue language itself (record types, parsing,
// formatting) is portable and stands in queue/language/qlang.h.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"
#include "queue/language/qlang.h"
#include <vector>

// Playing. QueuePlay copies the queue and plays the copy on window as a task
// of its own (inline with QF_TESTMODE): 0, or ZE_REPORTED.
int QueuePlay(HWND window, QueueContext *queue);
// Reads a .QUE file (a bare name is looked for in the queue folder) and plays
// it on target: 0 played, 1 out of memory, the read error, or ZE_REPORTED
// after saying that the file is not there or that it plays already.
int QueueOpenAndPlay(HWND target, const char *path);
// A running queue was read from the file of that full name.
bool IsQueueFilePlaying(const char *fullPath);
// mode 0 reads the file into the queue's lines, mode 1 writes them: 0 or the
// reported error code.
int QueueFileIO(QueueContext *queue, const char *path, int mode);
// Stops the queue playing on the record's image (or the newest) before its
// next line, the current command left to complete: 1 asked, 0 none playing.
int QueueStop(struct ImageRecord *record);
// 6134 suspend, 6135 resume, 6136 cancel; null names the newest suspended queue.
int QueueSuspendResume(QueueContext *queue, int command);
int IsQueueRunning();
int IsQueueSuspended();
QueueContext *FindRunningQueue(uint32_t flag);
// The thread that plays a run copy (suspended and resumed through it); null
// while it has none (inline play, or not started yet).
HANDLE QueueThread(QueueContext *queue);
void QueueCloseAll();
// Makes window the playing queue's target (the calling thread's queue):
// the previous target, whose image the queue lets go.
HWND SetQueueWindow(HWND window);
// Appends one line of count texts to the queue's log.
int QueueLog(QueueContext *queue, int count, ...);
// The Queue Edit dialog on a working copy of queue, which goes back into
// the queue however the dialog ends; Test plays it inline on window. The
// dialog's result (IDOK or IDCANCEL), 0 when it could not start.
int QueueEditDialog(HWND window, QueueContext *queue);
// While a queue plays inline, its current line is selected in the open
// Queue Edit dialog's text (nothing without the dialog).
void QueueEditShowLine(QueueContext *queue);
// The recorder: mode 1 start, 2 stop, 3 record the command (by name, else by
// id), 4 toggle. 0 or a hook result.
int QueueRecord(HWND window, QueueContext *queue, const char *name, int command, int mode);

// The program a queue runs (EXEC:USER and the error program).
struct UserProgram {
  char program[260], args[260], path[259], flags[48];
};
int ExecUserProgram(HWND window, const UserProgram *program);
extern UserProgram g_userProgram;  // EXEC:USER's options

// File loops and names (queue/playback/qfiles.cpp).
int ExpandQueueFileName(QueueContext *queue, const QueueParam *param, const char *value, char *out, size_t size);
// A parameter its command's hook parses (mode 4): the name after the
// keyword, its quotes gone, expanded as a file name when asked (wildcards,
// loop numbers, list entries). 0, or the expansion's QR_PROCESS or QR_LEAVELOOP.
int QueueHookParamName(QueueContext *queue, char *out, size_t size, bool expand);
// What a hook writes for such a parameter (mode 5): a blank, the keyword and
// the text in double quotes; a text that cannot be written whole leaves the
// keyword out.
void QueueHookFormatText(QueueContext *queue, const char *keyword, const char *text);
// mode 0: the file exists; bit 0: it can be written; bit 2: no replace question.
int CheckQueueFileAccess(const char *name, int mode);
struct FileListEntry {
  uint32_t attributes;
  char name[260];
};
struct FileList {
  std::vector<FileListEntry> entries;
  size_t cursor;
};
FileList *ListFiles(const char *pattern, int descending);
int NextListedFile(FileList *list);
void FreeFileList(FileList *list);
// Closes the search, the sorted list and the list file of a run.
void CloseQueueFiles(QueueContext *queue);

// The command of the queue editor's line that help was last asked on: the
// keyword of the help it opens.
extern char g_queueHelpKeyword[256];

// ---- Page setup (queue/printing/pagesetup.cpp; the block in queue/printing/pagesetup.h)

// create 1 gives the image its page setup, a copy of the thread's page-setup
// options (kept when it has one); create 0 frees it. ZE_OK or ZE_NOMEM.
int AllocPageSetup(struct ImageRecord *record, int create);
// The image's page setup, or null when it has none yet.
PageSetupInfo *ImagePageSetup(struct ImageRecord *record);
// The Page Setup dialog on block, for window's image (which derives sizes):
// 1 OK (block changed), 2 cancelled. Takes the dialog lock.
int PageSetupDialog(HWND window, PageSetupInfo *block);
// The image's natural printed size at block's percent into block's size.
void NaturalPrintSize(struct ImageRecord *record, PageSetupInfo *block);
// The caption font from the system font, decipoints high on the screen,
// keeping the face and style it had (Times New Roman when it had no face).
void DefaultCaptionFont(LOGFONTA *font, int decipoints);
// The font chooser on a caption font: font, its size in decipoints and its
// colour, changed on OK (true); flags are added to the screen fonts, effects
// and the font given; a failure is said.
bool PickCaptionFont(HWND owner, LOGFONTA *font, int32_t *decipoints, COLORREF *color, DWORD flags, UINT helpContext);
// File > Page Setup (6069).
int FilePageSetupCommand(CommandCall &call);
// Moves the page-setup options between the option block and their settings:
// direction 1 fills the block (the pixel aspect 100 by 100, which no setting
// keeps), 0 stores it back.
void ExchangePageSetupSettings(OptionBlock *block, int direction);
// The hook of FILE:PAGE-SETUP and FILE:PRINT: a page-setup line starts with
// no caption and centred both ways, so it states every option it wants; the
// image gets its page setup; an empty caption is not printed, and natural
// size is worked out from the image.
int PageSetupQueueHook(HWND window, QueueContext *queue, int mode);

// ---- Printing (queue/printing/print.cpp)

// The image is being printed.
int IsImagePrinting(struct ImageRecord *record);
// Prints the image on printer (the print dialog's device context, which it
// takes over), else on the printer chosen in Print Setup, else the default
// printer, as a task of the image: 1 started, 0 not (said why).
int PrintImage(struct ImageRecord *record, HDC printer = nullptr);
// The chosen printer's device context, else the default printer's; null
// when there is none.
HDC GetPrinterDC(struct ImageRecord *record);
// The message of that id under "Printing Error".
void PrintErrorBox(UINT id);
// The caption's tokens expanded in place (a buffer of 256 characters).
void ExpandPrintTokens(struct ImageRecord *record, char *text);
BOOL CALLBACK PrintAbortProc(HDC printer, int code);
// A DIB header for rows of width x height at bits a pixel, at that many
// pixels per inch, no colour table.
void MakeRowBitmapInfo(BITMAPINFOHEADER *header, int width, int height, int bits, int ppiX, int ppiY);

// The owner of this subsystem's menu commands in the command table.
int PrintQueueCommand(CommandCall &call);
// File > Thumbnails: the browser on the options' file name and the image
// folder, the chosen file opened. 1 opened, 2 not.
int FileThumbnailsCommand(HWND window);
// The queue command rows (queue/language/qrows.cpp) and the Windows side of the
// language: sets g_queueCommandRows and g_queueHost once.
void InitQueueLanguage();
extern const QueueCommand g_queueRows[];
