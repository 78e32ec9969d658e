// The macro queue, printing and browsing: the queue record and the operations
// other subsystems call. The queue language itself (record types, parsing,
// formatting) is portable and stands in queue/qlang.h.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"
#include "queue/qlang.h"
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
// The recorder: mode 1 start, 2 stop, 3 record the command (by name, else by
// id), 4 toggle. 0 or a hook result.
int QueueRecord(HWND window, QueueContext *queue, const char *name, int command, int mode);

// The program a queue runs (EXEC:USER and the error program).
struct UserProgram {
  char program[260], args[260], path[259], flags[48];
};
int ExecUserProgram(HWND window, const UserProgram *program);
extern UserProgram g_userProgram;  // EXEC:USER's options

// File loops and names (queue/qfiles.cpp).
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

extern char g_queueHelpKeyword[256];
void DefaultCaptionFont(LOGFONTA *font, int decipoints);

// Moves the page-setup options between the option block and their settings:
// direction 1 fills the block (the pixel aspect 100 by 100, which no setting
// keeps), 0 stores it back.
void ExchangePageSetupSettings(OptionBlock *block, int direction);
// FILE:PAGE-SETUP's queue hook: a line starts with no caption and centred both
// ways, so it states every option it wants; an empty caption is not printed.
int PageSetupQueueHook(HWND window, QueueContext *queue, int mode);
// An image's page-setup record, once printing keeps one, is freed through an
// image hook (core/memory/imagemem.h) that printing registers.
// The image is being printed.
int IsImagePrinting(struct ImageRecord *record);
// Prints the image with the device context the print dialog left in its
// record; the result goes back to the dialog's caller.
int PrintImage(struct ImageRecord *record);

// The owner of this subsystem's menu commands in the command table.
int PrintQueueCommand(CommandCall &call);
// The queue command rows (queue/qrows.cpp) and the Windows side of the
// language: sets g_queueCommandRows and g_queueHost once.
void InitQueueLanguage();
extern const QueueCommand g_queueRows[];
