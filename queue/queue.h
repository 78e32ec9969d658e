// The macro queue, printing and browsing: the playback record other
// subsystems consult, and the operations they call. The queue engine itself
// owns the rest; until it is built, queue/noqueue.cpp answers.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"

enum : uint32_t {
  QF_RECORDING = 0x1,
  QF_PLAYING = 0x2,          // playing, also with logging
  QF_TESTMODE = 0x40,
  QF_NOBOXES = 0x2000,       // message boxes suppressed
  QF_SHOWDIALOG = 0x20000,   // show this command's dialog although the queue plays
};

struct QueueCommand;

struct QueueContext {
  uint32_t flags;
  int32_t errorFlag;           // set to 1 when a message was logged
  HWND target;                 // the target window
  OptionBlock *options;        // the queue's own option block
  const QueueCommand *command; // the current command
  char *parseCursor;
  char *paramEnd;
  int32_t errorPos;
  char errorText[256];
  uint8_t loaded;              // a queue is loaded (EditQueuePlay)
  int32_t openFileType, saveFileType;
  char **lines;                // the queue's line strings
  int32_t lineCount;
  int32_t lastPluginCommand;   // what ExecPlugin re-runs in this queue
};

// Operations of the queue subsystem other subsystems call.
int QueueLog(QueueContext *queue, int mode, const char *text, const char *caption);
int QueueRecord(HWND window, QueueContext *queue, int reserved, int command, int mode);
void QueueCloseAll();
void FreeQueueLines(QueueContext *queue);
int QueueOpenAndPlay(HWND target, const char *path);
int QueueStop(struct ImageRecord *record);
int IsQueueRunning();
int IsQueueSuspended();
HWND SetQueueWindow(HWND window);
extern char g_queueHelpKeyword[256];
void DefaultCaptionFont(LOGFONTA *font, int decipoints);

// The image's page-setup record: create 1 makes it, 0 frees it.
int AllocPageSetup(struct ImageRecord *record, int create);
// The image is being printed.
int IsImagePrinting(struct ImageRecord *record);
// Prints the image with the device context the print dialog left in its
// record; the result goes back to the dialog's caller.
int PrintImage(struct ImageRecord *record);

// The owner of this subsystem's menu commands in the command table.
int PrintQueueCommand(CommandCall &call);
