// Background tasks and the task manager: the task record, starting tasks on
// threads of their own (or inline while a queue plays in the caller's thread),
// band threads of a multi-processor apply, pausing and cancelling tasks,
// priorities, and the task manager window that lists the running tasks.
#pragma once
#include "core/memory/imagerec.h"
#include <vector>

struct TaskRecord;
// The worker runs in the task thread; it returns ZE_OK or a failure:
// ZE_REPORTED when it has told the user, ZE_CANCELLED when cancelled.
typedef int (*TaskWorkerProc)(TaskRecord *task);
// The finish routine runs on the user-interface thread; it owns the record
// and frees it (MemFree).
typedef void (*TaskFinishProc)(TaskRecord *task);

// Twelve words, each pointer-sized, allocated zeroed by the caller (MemCalloc).
struct TaskRecord {
  TaskWorkerProc Worker;     // 0
  HWND Window;               // 1 the image window the task works for
  ImageRecord *Image;        // 2 whose mutex the task holds (null: no image)
  intptr_t CommandId;        // 3 the command that started the task
  intptr_t CallerWord;       // 4 free for the caller
  void *Data;                // 5 the caller's data (a path, a settings copy)
  intptr_t FormatOrOptions;  // 6 open: the format id; save: a pointer to the save options
  intptr_t Mode;             // 7
  intptr_t Page;             // 8
  intptr_t Result;           // 9 the worker's result, stored by TaskThreadProc
  TaskFinishProc Finish;     // 10
  uintptr_t Flags;           // 11 TF_*
};
static_assert(sizeof(TaskRecord) == 12 * sizeof(void *), "a task record is twelve words");

enum : uintptr_t {
  TF_CHANGEDAFTERFINISH = 0x1,  // the closing UM_IMAGECHANGED comes after the finish routine
  TF_NOCHANGED = 0x2,           // no UM_IMAGECHANGED at all
  TF_FINISHINLINE = 0x4,        // inline during queue playback: finish at once, not posted
};

// Runs routine(record) as a task for window. Normally routine is
// TaskThreadProc and record a TaskRecord. While a queue plays in the calling
// thread (QueuePlaying) it runs inline and returns null. Otherwise the thread is made
// suspended, its id and a duplicate of its handle go into the image record
// (the task's own: it clears and closes it when it ends), the task is listed
// in the task manager and given the default priority, and then it starts
// (unless creationFlags holds CREATE_SUSPENDED: the caller resumes it).
// Returns the thread handle, which the caller owns and closes; null when no
// thread could be made.
HANDLE StartTask(HWND window, intptr_t ignored, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, void *record,
                 DWORD creationFlags, DWORD *threadId);
DWORD WINAPI TaskThreadProc(void *task);
// Starts the filled-in task record t (MemCalloc'd) through TaskThreadProc on
// t->Window. ZE_OK; or, when no thread could be made, t->Data and t are
// freed, the failure is reported against name (may be null) and the result
// is ZE_REPORTED.
int StartTaskRecord(TaskRecord *t, const char *name);
// A task record (MemCalloc'd) for worker and finish on window and its image
// r, with the command and data filled in. Null when it cannot be had: data
// is then freed and the failure reported against name (may be null).
TaskRecord *NewTaskRecord(HWND window, ImageRecord *r, TaskWorkerProc worker, TaskFinishProc finish, int command,
                          void *data, const char *name);

// Band threads of a multi-processor apply: always a thread, never listed,
// never inline. The band record is a TaskRecord (worker, band window, image,
// result), allocated with MemCalloc and freed by the band thread. The handle
// returned is the caller's to close, as with StartTask.
HANDLE StartLassoTask(HWND window, intptr_t ignored, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, void *record,
                      DWORD creationFlags, DWORD *threadId);
DWORD WINAPI LassoTaskThreadProc(void *band);

// Band workers: the band threads of multi-processor applies, made by the
// first banded apply (or readied ahead) and kept for the later ones, since
// under some systems starting and ending a thread costs as much as a band of
// a picture. Each worker has a hidden phantom window of its own, made on its
// thread, and runs each band it is given as a band thread of its own would
// (LassoTaskThreadProc on its phantom: the phantom's mutex, an options
// snapshot, row buffers, the band's worker, its result). An apply's bands go
// to at most one worker fewer than the processors the program may run on (at
// least one); a worker with several runs them one after another. Between
// applies a worker waits in its message loop, where an Esc that came after
// its bands had ended is dropped. At most that many workers are kept idle.
// An apply's rows may come in several bands a thread: the workers and the
// apply's own thread (TakeBandTask) take them in turn, so that a thread the
// system runs less often holds the apply up by a small band only.
struct BandRun;
// The processors this process may run on: the count of its affinity mask,
// else the system's.
int ProcessorsAvailable();
// The processors the program may use: the ProcessorsInSystem setting's, no
// more than it may run on, at least one.
int ProcessorsToUse();
// Hands count band records (TaskRecord: worker, data, the real image's
// record, allocated with MemCalloc) to workers; each record is freed once it
// has run (its worker owns the data) or been dropped (with its data, which is
// then MemCalloc'd or null). Null when no worker could be had: the records
// are then still the caller's. At most `workers` threads take them beside the
// caller's own (fewer than 1: one fewer than the processors).
BandRun *StartBandTasks(TaskRecord *const *bands, int count, int workers = 0);
// The next band of the run no worker has begun, for the caller to run
// itself (then to free the record; its worker owns the data); null when none
// is left. Bands of a stopped run are dropped here as the workers drop them.
TaskRecord *TakeBandTask(BandRun *run);
// Waits up to ms for every band of the run to end; true when they have.
bool WaitBandTasks(BandRun *run, DWORD ms);
// Stops the run: bands not begun are dropped, running ones are sent Esc.
void StopBandTasks(BandRun *run);
// Waits for every band, gives the workers back and frees the run; the
// number of bands that failed or were dropped.
int EndBandTasks(BandRun *run);
// The workers made so far (kept or ended); for tests.
int BandWorkersMade();
// Readies the workers bands on `processors` would want, with their windows,
// on a thread of its own, beside the caller's own work before the bands (a
// new window to paste into): otherwise the first bands of a run wait for
// them. One processor: none.
void ReadyBandWorkers(int processors);
// Ends the idle workers (shutdown).
void EndBandWorkers();
// Wakes up to `most` idle workers to join the open job of blockrun.h, making
// workers up to the number kept when there are fewer; the number woken.
// A worker joins between runs of bands, so one process keeps one set of
// threads for both.
int LendBandWorkers(int most);

// Priorities on the ladder idle, lowest, below normal, normal: step +1 one rung
// up, -1 one rung down, 0 the default (PriorityDefaultThread). 1, or 0 for a
// null handle or an unreadable priority.
int SetTaskPriority(HANDLE thread, int step);

// The end of a hold the task made itself (an opener's on the record it
// made): clears the record's TaskThread and id when they are the calling
// thread's and closes that handle.
void ReleaseTaskHold(ImageRecord *image);
// For waiting until tasks end (the deferred exit): a copy of the thread
// handle the image's record shows (empty when none), and copies of every
// running task thread's handle, each owned by the caller.
UniqueHandle CopyTaskThread(const ImageRecord *image);
std::vector<UniqueHandle> CopyRunningTaskThreads();

// An image is busy in one of two senses.
// Held: a task holds its mutex now (a queue playing on it holds it too), so
// its rows and records must not be touched from outside. The frame's thread
// asks without waiting; other threads wait out a probe of the mutex by the
// frame's thread, which would otherwise read as a task holding it.
bool ImageHeldByTask(const ImageRecord *image);
// Busy for the user: held by a task other than a queue playing on it, whose
// own commands reach the window meanwhile. The window ignores the mouse,
// keys go to the task, and it will not close.
bool ImageBusyForUser(const ImageRecord *image);
// 1 when some image window is held by a task; the given image counts only
// when busy for the user.
int IsAnyImageBusy(ImageRecord *except);

// Pausing, resuming and killing the task that holds an image (the task
// manager's buttons). A paused task stops at its next EscapePressed poll,
// where it holds none of the program's locks; WindowState shows
// WST_TASKSUSPENDED meanwhile. Each answers 1 when it acted.
int SuspendTask(ImageRecord *image);
int ResumeTask(ImageRecord *image);
int KillTask(ImageRecord *image);
// Esc for a row loop: true when Esc was pressed. The probe (EscapePressed)
// is a trip through the thread's message queue, which costs as much as
// reading a row and which band threads share, so a poll asks it at the
// loop's first row and then at most every kEscapePollMs; each time a task's
// thread reads every key message waiting, so an Esc typed behind other keys
// is found (and a paused task waits there), while the user's thread leaves
// the keys typed meanwhile to its windows. One per loop and thread.
enum { kEscapePollMs = 10 };
// What a status caption adds while Esc can cancel.
inline constexpr char kEscText[] = "Press <Esc> Key to Cancel...";
class EscapePoll {
 public:
  // keepKeys: a loop on the user's thread must leave the keys typed
  // meanwhile in its queue (an Enter that follows), so it asks only whether
  // Esc is held; that Esc then reaches the window as well.
  EscapePoll() = default;
  explicit EscapePoll(bool keepKeys) : keepKeys_(keepKeys) {}
  bool operator()();

 private:
  bool keepKeys_ = false;
  bool polled_ = false;
  DWORD last_ = 0;
};
// Called by EscapePressed: waits here while the calling task is paused
// (answering messages sent to the thread's windows). Returns at once on
// other threads and while the thread holds one of the program's locks.
void TaskPausePoint();
// The priority of the task that holds the image (THREAD_PRIORITY_ERROR_RETURN
// when none), and SetTaskPriority on that task.
int TaskPriorityOf(ImageRecord *image);
int StepTaskPriority(ImageRecord *image, int step);

// The task manager: a floating window on a thread of its own.
void ShowTaskManager();
void HideTaskManager();
void CloseTaskManager();
void TaskListAdd(HWND child);
void TaskListRemove(HWND child);
// Task manager window messages (numbers are part of the interface).
enum : UINT { TMM_ADDTASK = 0x464, TMM_REMOVETASK = 0x465 };
// Task manager control ids: the toolbar commands and the caption bar.
enum : int {
  TM_KILL = 7000,
  TM_SUSPEND = 7001,
  TM_RESUME = 7002,
  TM_SHOWHIDE = 7003,
  TM_PRIOUP = 7004,
  TM_PRIODOWN = 7005,
  TM_INFO = 7006,
  TM_CAPTION = 7007,
};
