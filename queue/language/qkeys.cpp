// The sixteen bracket-keyword rows of the queue command table and their
// hooks. Their variables are fields of the playing queue record. Portable:
// what touches the user interface goes through g_queueHost.
#include "queue/language/qlang.h"
#include <climits>
#include <cstring>

namespace {

// Values are tied to fields by byte offset, not by pointer, so one static table serves whichever
// queue record is being read or formatted.
#define QOFF(field) offsetof(QueueContext, field)
// lo and hi become the second and third numbers of the range; the first is fixed at 0. A value
// that needs another first number has to be written out in full, as vPosn is.
#define QINT(field, lo, hi) \
  { QV_INT, QVF_INQUEUE, nullptr, QOFF(field), {0, lo, hi}, {}, nullptr }
#define QTEXT(field, chars, extra) \
  { QV_TEXT, QVF_INQUEUE | (extra), nullptr, QOFF(field), {0, 0, chars}, {}, nullptr }
// Every yes/no value shares the one flags field, so the offset alone cannot tell them apart: the
// bit comes from the choice list passed in.
#define QFLAG(choices) \
  { QV_FLAGBIT, QVF_INQUEUE, nullptr, QOFF(flags), {0, 0, 1}, {}, choices }
// The word for the clear bit comes before the word for the set bit. With kSortOrder, "UP" stands
// for QF_SORTDOWN clear and "DOWN" for it set; swapping the two would reverse the meaning of queue
// lines.
#define FLAGCHOICES(name, bit, off, on) const QueueChoice name[] = QUEUE_FLAG_WORDS(off, on, bit);

FLAGCHOICES(kTimestamp, QF_TIMESTAMP, "NO", "YES")
FLAGCHOICES(kLogLines, QF_LOGLINES, "NO", "YES")
FLAGCHOICES(kStopProcess, QF_STOPPROCESS, "NO", "YES")
FLAGCHOICES(kStopCommand, QF_STOPCOMMAND, "NO", "YES")
FLAGCHOICES(kStopSyntax, QF_STOPSYNTAX, "NO", "YES")
FLAGCHOICES(kStopRange, QF_STOPRANGE, "NO", "YES")
FLAGCHOICES(kWildcards, QF_NEWSEARCH, "NO", "YES")
FLAGCHOICES(kListRestart, QF_LISTREOPEN, "NO", "YES")
FLAGCHOICES(kSuspendUpdate, QF_SUSPENDUPDATE, "NO", "YES")
FLAGCHOICES(kSuspendBox, QF_SUSPENDBOX, "NO", "YES")
FLAGCHOICES(kWildCopy, QF_WILDCOPY, "NO", "YES")
FLAGCHOICES(kWildSort, QF_WILDSORT, "NO", "YES")
FLAGCHOICES(kSortOrder, QF_SORTDOWN, "UP", "DOWN")

QueueValue vLoopStart[] = {QINT(loopStart, INT_MIN, INT_MAX)};
// The increment takes the whole int range, so a loop may count downwards, while TIMES= below
// starts at 0.
QueueValue vLoopIncr[] = {QINT(loopIncrement, INT_MIN, INT_MAX)};
QueueValue vLoopTimes[] = {QINT(loopTimes, 0, INT_MAX)};
// The empty last entry marks the end of the list and must stay last. The second number of an entry
// is the length of its value array: 1 here, 4 for POSN= in pSuspend.
QueueParam pLoop[] = {
    {"START=", 0, 1, vLoopStart, 0}, {"INCR=", 0, 1, vLoopIncr, 0}, {"TIMES=", 0, 1, vLoopTimes, 0}, {}};

QueueValue vLogName[] = {QTEXT(logName, 259, 0)};
QueueValue vTimestamp[] = {QFLAG(kTimestamp)};
QueueValue vLogLines[] = {QFLAG(kLogLines)};
QueueParam pLog[] = {{"FILENAME=", 0, 1, vLogName, QP_WRITEFILE},
                     {"TIMESTAMP=", 0, 1, vTimestamp, 0},
                     {"LOGLINES=", 0, 1, vLogLines, 0},
                     {}};

QueueValue vProg[] = {QTEXT(errorProgram, 259, 0)};
QueueValue vArgs[] = {QTEXT(errorArgs, 259, 0)};
QueueValue vPath[] = {QTEXT(errorPath, 258, 0)};
QueueValue vFlags[] = {QTEXT(errorFlags, 47, 0)};
QueueParam pOnError[] = {{"PROG=", 0, 1, vProg, 0},
                         {"ARGS=", 0, 1, vArgs, 0},
                         {"PATH=", 0, 1, vPath, QP_PATH},
                         {"FLAGS=", 0, 1, vFlags, 0},
                         {}};

QueueValue vProcess[] = {QFLAG(kStopProcess)};
QueueValue vCommand[] = {QFLAG(kStopCommand)};
QueueValue vSyntax[] = {QFLAG(kStopSyntax)};
QueueValue vRange[] = {QFLAG(kStopRange)};
QueueParam pError[] = {{"PROCESS=", 0, 1, vProcess, 0},
                       {"COMMAND=", 0, 1, vCommand, 0},
                       {"SYNTAX=", 0, 1, vSyntax, 0},
                       {"RANGE=", 0, 1, vRange, 0},
                       {}};

QueueValue vNumberChar[] = {QTEXT(numberChar, 1, 0)};
QueueValue vFillChar[] = {QTEXT(fillChar, 1, 0)};
QueueValue vListChar[] = {QTEXT(listChar, 1, 0)};
QueueParam pFileChar[] = {
    {"NUMBERCHAR=", 0, 1, vNumberChar, 0}, {"FILLCHAR=", 0, 1, vFillChar, 0}, {"LISTCHAR=", 0, 1, vListChar, 0}, {}};

// WILDCARDS= is held in QF_NEWSEARCH, and LIST= in QF_LISTREOPEN, the same bit that HookList sets
// after a new list is named.
QueueValue vWildcards[] = {QFLAG(kWildcards)};
QueueValue vListRestart[] = {QFLAG(kListRestart)};
QueueParam pRestart[] = {{"WILDCARDS=", 0, 1, vWildcards, 0}, {"LIST=", 0, 1, vListRestart, 0}, {}};

QueueValue vListName[] = {QTEXT(listName, 259, 0)};
QueueParam pList[] = {{"FILENAME=", 0, 1, vListName, QP_READFILE}, {}};

QueueValue vSuspendTime[] = {QINT(suspendTime, 0, INT_MAX)};
QueueValue vSuspendUpdate[] = {QFLAG(kSuspendUpdate)};
QueueValue vSuspendBox[] = {QFLAG(kSuspendBox)};
// Four values for one parameter, stored in suspendPlace[0] to [3] in the order they are written.
// Each is limited to 0 to 9999.
QueueValue vPosn[] = {
    {QV_INT, QVF_INQUEUE, nullptr, QOFF(suspendPlace[0]), {10, 0, 9999}, {}, nullptr},
    {QV_INT, QVF_INQUEUE, nullptr, QOFF(suspendPlace[1]), {10, 0, 9999}, {}, nullptr},
    {QV_INT, QVF_INQUEUE, nullptr, QOFF(suspendPlace[2]), {160, 0, 9999}, {}, nullptr},
    {QV_INT, QVF_INQUEUE, nullptr, QOFF(suspendPlace[3]), {54, 0, 9999}, {}, nullptr},
};
// Title and message are the only texts in these tables marked QVF_OPTIONAL.
QueueValue vTitle[] = {QTEXT(suspendTitle, 511, QVF_OPTIONAL)};
QueueValue vMessage[] = {QTEXT(suspendMessage, 511, QVF_OPTIONAL)};
QueueParam pSuspend[] = {{"TIME=", 0, 1, vSuspendTime, 0},
                         {"UPDATE=", 0, 1, vSuspendUpdate, 0},
                         {"MSGBOX=", 0, 1, vSuspendBox, 0},
                         {"POSN=", 0, 4, vPosn, 0},
                         {"TITLE=", 0, 1, vTitle, 0},
                         {"MESSAGE=", 0, 1, vMessage, 0},
                         {}};

QueueValue vWildCopy[] = {QFLAG(kWildCopy)};
QueueValue vWildSort[] = {QFLAG(kWildSort)};
QueueValue vSortOrder[] = {QFLAG(kSortOrder)};
QueueParam pOptions[] = {
    {"WILDCOPY=", 0, 1, vWildCopy, 0}, {"WILDSORT=", 0, 1, vWildSort, 0}, {"SORTORDER=", 0, 1, vSortOrder, 0}, {}};

// True for both ways a line can finish parsing. HookSuspend does not use it, because there the two
// modes give different results.
bool Parsed(int mode) { return mode == QH_PARSED || mode == QH_PARSEDINLINE; }

// The text after the keyword token.
const char *Rest(QueueContext *q) {
  // A missing cursor, or one past paramEnd, gives an empty string, so callers never get null. A
  // cursor exactly at paramEnd is accepted, so the character there is read.
  const char *p = q->parseCursor && q->parseCursor <= q->paramEnd ? q->parseCursor : "";
  while (*p == ' ') p++;
  // This points into the queue's own line, not a copy, and holds only while that text does.
  return p;
}

// Keywords without parameters act at QH_TOKEN, as here. Hooks of keywords with parameters return 0
// at that point and give their result once the line is parsed.
int HookPause(HWND__ *w, QueueContext *q, int mode) {
  if (mode != QH_TOKEN) return QR_DONE;
  return g_queueHost.pause ? g_queueHost.pause(w, q, Rest(q)) : QR_DONE;
}
int HookLoop(HWND__ *, QueueContext *q, int mode) {
  if (mode == QH_TOKEN) {
    // Defaults go in before the parameters are read, so nothing carries over from an earlier loop.
    // "[LOOP] TIMES=3" thus ends up with start 0, increment 1 and times 3.
    q->loopStart = 0;
    q->loopIncrement = 1;
    q->loopTimes = INT_MAX;
    return 0;
  }
  return Parsed(mode) ? QR_LOOP : QR_DONE;
}
int HookLoopEnd(HWND__ *, QueueContext *, int mode) { return mode == QH_TOKEN || Parsed(mode) ? QR_LOOPEND : QR_DONE; }
int HookLog(HWND__ *, QueueContext *q, int mode) {
  if (mode == QH_TOKEN) {
    q->logName[0] = 0;
    q->flags &= ~(QF_NOBOXES | QF_LOGLINES);
    return 0;
  }
  if (!Parsed(mode)) return QR_DONE;
  // The name was emptied at the token, so a line without FILENAME= arrives here empty and no log
  // is opened.
  if (!q->logName[0]) return QR_DONE;
  return g_queueHost.openLog ? g_queueHost.openLog(q) : QR_DONE;
}
int HookRem(HWND__ *, QueueContext *, int) { return QR_DONE; }
// Unlike HookPause, the result does not depend on the host: the answer is QR_DONE with or without
// an echo function.
int HookEcho(HWND__ *w, QueueContext *q, int mode) {
  if (mode == QH_TOKEN && g_queueHost.echo) g_queueHost.echo(w, q, Rest(q));
  return QR_DONE;
}
int HookQuit(HWND__ *, QueueContext *, int mode) { return mode == QH_TOKEN || Parsed(mode) ? QR_STOP : QR_DONE; }
// Nothing is cleared at the token, so a program name already in the record satisfies the check
// even when this line has no PROG=. The message goes into errorText before the error code is
// returned.
int HookOnError(HWND__ *, QueueContext *q, int mode) {
  if (mode == QH_TOKEN) return 0;
  if (Parsed(mode) && !q->errorProgram[0]) {
    strcpy(q->errorText, "Program Name Missing");
    return QR_SYNTAX;
  }
  return QR_DONE;
}
int HookError(HWND__ *, QueueContext *q, int mode) {
  if (mode == QH_TOKEN) return 0;
  // The editor formats the new line from this same record straight after the QH_INSERT call, so
  // setting the four bits makes it read YES for all four parameters.
  if (mode == QH_INSERT) q->flags |= QF_STOPPROCESS | QF_STOPCOMMAND | QF_STOPSYNTAX | QF_STOPRANGE;
  return QR_DONE;
}
int HookRestart(HWND__ *, QueueContext *q, int mode) {
  if (mode == QH_TOKEN) return 0;
  if (Parsed(mode)) return QR_RESTART;
  if (mode == QH_INSERT) q->flags |= QF_NEWSEARCH | QF_LISTREOPEN | QF_NEWNUMBER;
  return QR_DONE;
}
int HookList(HWND__ *, QueueContext *q, int mode) {
  if (mode == QH_TOKEN) {
    q->listName[0] = 0;
    // The old list is closed before its name is replaced. The pointer is then nulled so that the
    // next [LIST] does not close the same file twice.
    if (q->listFile) fclose(q->listFile);
    q->listFile = nullptr;
    return 0;
  }
  // The file is not opened here; the bit only records that the list has to be opened again.
  if (Parsed(mode)) q->flags |= QF_LISTREOPEN;
  return QR_DONE;
}
int HookDialog(HWND__ *, QueueContext *, int mode) { return mode == QH_TOKEN || Parsed(mode) ? QR_DIALOG : QR_DONE; }
int HookUpdate(HWND__ *, QueueContext *, int mode) { return mode == QH_TOKEN || Parsed(mode) ? QR_UPDATE : QR_DONE; }
int HookSuspend(HWND__ *, QueueContext *q, int mode) {
  switch (mode) {
    case QH_TOKEN: q->suspendTime = 0; return 0;
    case QH_PARSED:
      // Without threads a time of 0 is refused as a range error. With threads 0 is accepted, and
      // the queue is marked suspended before QR_SUSPEND is returned.
      if (g_queueHost.noThreads && !q->suspendTime) {
        strcpy(q->errorText, "The 'TIME=' Parameter Must Be Set To a Non-Zero Value.");
        return QR_RANGE;
      }
      q->flags |= QF_SUSPENDED;
      return QR_SUSPEND;
    // A line parsed inline does not suspend: neither the flag nor the time check applies.
    case QH_PARSEDINLINE: return QR_DONE;
    case QH_PARAM:
    case QH_FORMAT: return 0;
    case QH_INSERT:
      if (g_queueHost.noThreads) {
        // An inserted line gets 1000 in place of 0, since QH_PARSED would reject 0 on this host. A
        // time already set is kept.
        if (!q->suspendTime) q->suspendTime = 1000;
      } else {
        q->flags |= QF_SUSPENDBOX | QF_SUSPENDUPDATE;
      }
      return QR_DONE;
  }
  return QR_DONE;
}
// The three settings are plain flag bits described by pOptions, so the hook has nothing to carry
// out after parsing.
int HookOptions(HWND__ *, QueueContext *, int mode) { return mode == QH_TOKEN ? 0 : QR_DONE; }

}  // namespace

// Row order matters: the editor lists these after the commands and finds them by position, and the
// numbers 1 to 16 follow the same order. A new row also needs QUEUE_KEYWORD_ROWS raised. A hook
// may be null, as for [FILECHAR], so callers must test it before the call.
const QueueCommand g_queueKeywordRows[QUEUE_KEYWORD_ROWS] = {
    {"[PAUSE]", 1, HookPause, nullptr, QC_KEYWORD, 0, nullptr},
    {"[LOOP]", 2, HookLoop, pLoop, QC_KEYWORD, 0, nullptr},
    {"[LOOPEND]", 3, HookLoopEnd, nullptr, QC_KEYWORD, 0, nullptr},
    {"[LOG]", 4, HookLog, pLog, QC_KEYWORD, 0, nullptr},
    {"[REM]", 5, HookRem, nullptr, QC_KEYWORD, 0, nullptr},
    {"[ECHO]", 6, HookEcho, nullptr, QC_KEYWORD, 0, nullptr},
    {"[QUIT]", 7, HookQuit, nullptr, QC_KEYWORD, 0, nullptr},
    {"[ONERROR]", 8, HookOnError, pOnError, QC_KEYWORD, 0, nullptr},
    {"[ERROR]", 9, HookError, pError, QC_KEYWORD, 0, nullptr},
    {"[FILECHAR]", 10, nullptr, pFileChar, QC_KEYWORD, 0, nullptr},
    {"[RESTART]", 11, HookRestart, pRestart, QC_KEYWORD, 0, nullptr},
    {"[LIST]", 12, HookList, pList, QC_KEYWORD, 0, nullptr},
    {"[DIALOG]", 13, HookDialog, nullptr, QC_KEYWORD, 0, nullptr},
    {"[UPDATE]", 14, HookUpdate, nullptr, QC_KEYWORD, 0, nullptr},
    {"[SUSPEND]", 15, HookSuspend, pSuspend, QC_KEYWORD, 0, nullptr},
    {"[OPTIONS]", 16, HookOptions, pOptions, QC_KEYWORD, 0, nullptr},
};
