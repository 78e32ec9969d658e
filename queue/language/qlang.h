// The queue language: the command table's record types, the queue record
// (QueueContext), line parsing into option variables and line formatting.
// Portable (no windows.h): window handles are the opaque HWND__ pointers that
// windows.h's STRICT HWND also names, so hooks declared with HWND bind here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct HWND__;
struct OptionBlock;
struct QueueContext;

enum : uint32_t {
  QF_RECORDING = 0x1,
  QF_PLAYING = 0x2,
  QF_STOPPROCESS = 0x4,     // [ERROR] PROCESS=
  QF_STOPCOMMAND = 0x8,     // [ERROR] COMMAND=
  QF_STOPSYNTAX = 0x10,     // [ERROR] SYNTAX=
  QF_STOPRANGE = 0x20,      // [ERROR] RANGE=
  QF_TESTMODE = 0x40,       // inline: plays in the caller's thread without dispatching
  QF_NEWSEARCH = 0x80,      // the next wildcard name starts a new search
  QF_NEWNUMBER = 0x100,     // the next numbered name rebuilds the number template
  QF_LISTREOPEN = 0x200,    // the next listed name reopens the list file
  QF_NEXTMATCH = 0x400,     // the next wildcard name advances (set at each loop step)
  QF_NEXTNUMBER = 0x800,    // the next numbered name rebuilds (set at each loop step)
  QF_NEXTLIST = 0x1000,     // the next listed name reads the next entry (each loop step)
  QF_NOBOXES = 0x2000,      // a log file is open: message boxes go to it only
  QF_TIMESTAMP = 0x4000,    // log lines carry a time stamp
  QF_CHANGED = 0x8000,      // lines were recorded
  QF_LOGLINES = 0x10000,    // every line is logged before it runs
  QF_SHOWDIALOG = 0x20000,  // dialog or cancel pending
  QF_SUSPENDED = 0x40000,
  QF_SUSPENDBOX = 0x80000,      // [SUSPEND] MSGBOX=
  QF_SUSPENDUPDATE = 0x100000,  // [SUSPEND] UPDATE=
  QF_WILDCOPY = 0x200000,
  QF_WILDSORT = 0x400000,
  QF_SORTDOWN = 0x800000,
};

// Line results (the executor's reactions stand in qplay.cpp).
enum {
  QR_DISPATCH = 0,
  QR_DONE = 1,
  QR_RESTART = 2,
  QR_LOOP = 3,
  QR_STOP = 4,
  QR_PROCESS = 5,
  QR_UNKNOWN = 6,
  QR_SYNTAX = 7,
  QR_RANGE = 8,
  QR_LOOPEND = 9,
  QR_LEAVELOOP = 10,
  QR_DIALOG = 11,
  QR_MISSING = 12,
  QR_UPDATE = 13,
  QR_SUSPEND = 14,
};

// Hook modes.
enum {
  QH_RECORD = 1,
  QH_TOKEN = 2,
  QH_PARSED = 3,
  QH_PARAM = 4,
  QH_FORMAT = 5,
  QH_INSERT = 6,
  QH_PARSEDINLINE = 7,
};

// Value types.
enum {
  QV_INT = 0,
  QV_INT1 = 1,
  QV_FLOAT = 2,
  QV_DOUBLE = 3,
  QV_TEXT = 4,
  QV_TEXTPTR = 5,
  QV_HEX = 6,
  QV_SHORT = 7,
  QV_INDEX = 8,
  QV_CHOICE = 9,
  QV_CHOICE64 = 10,
  QV_WORDRED = 11,
  QV_WORDGREEN = 12,
  QV_WORDBLUE = 13,
  QV_WORDALPHA = 14,
  QV_RED = 15,
  QV_GREEN = 16,
  QV_BLUE = 17,
  QV_ALPHA = 18,
  QV_CYAN = 19,
  QV_MAGENTA = 20,
  QV_YELLOW = 21,
  QV_BLACK = 22,
  QV_BYTE = 28,
  QV_CHOICEBYTE = 29,
  QV_FLAGBIT = 30,
};

// Value flags: 2, 4, 8 the numbers are pointers; 16 may be absent; 32 absent
// empties the text. Where the variable lives: absolute (none of the two),
// or an offset into the playing thread's option block or into the queue record.
enum : uint32_t {
  QVF_DEFPTR = 2,
  QVF_MINPTR = 4,
  QVF_MAXPTR = 8,
  QVF_OPTIONAL = 16,
  QVF_EMPTIES = 32,
  QVF_INOPTIONS = 0x100,
  QVF_INQUEUE = 0x200,
};

// Parameter flags.
enum : uint32_t { QP_HOOKPARSES = 1, QP_READFILE = 2, QP_WRITEFILE = 4, QP_PATH = 8, QP_HOOKFORMATS = 16 };
// Command flags.
enum : uint32_t { QC_KEYWORD = 1, QC_FRAME = 2, QC_SECONDNAME = 8 };

typedef int (*QueueHook)(HWND__ *window, QueueContext *queue, int mode);

struct QueueChoice {
  const char *text;
  int32_t reserved;
  int64_t value;
};
// The two words of a flag-bit value (QV_FLAGBIT): the first clears the bits
// (its value is the AND mask), the second sets them; then the end.
#define QUEUE_FLAG_WORDS(clearWord, setWord, bits)                                                     \
  {                                                                                                    \
    {clearWord, 0, (int64_t)(uint32_t) ~(uint32_t)(bits)}, {setWord, 0, (int64_t)(uint32_t)(bits)}, {} \
  }

struct QueueValue {
  int32_t type;
  uint32_t flags;
  void *variable;            // absolute, or null with QVF_INOPTIONS / QVF_INQUEUE
  size_t offset;             // into the option block or the queue record
  double number[3];          // default, minimum, maximum (text types: maximum = characters)
  const void *numberPtr[3];  // with QVF_DEFPTR / MINPTR / MAXPTR: an int32_t or double to read
  const void *choices;       // QueueChoice[] for 9, 10, 29, 30; int32_t[] for 8
};

struct QueueParam {
  const char *keyword;  // with its "="
  int32_t reserved;
  int32_t count;
  QueueValue *values;
  uint32_t flags;
};

struct QueueCommand {
  const char *token;
  int32_t id;
  QueueHook hook;
  QueueParam *params;  // ended by a null keyword, or null
  uint32_t flags;
  int32_t reserved;
  const char *secondName;  // with QC_SECONDNAME
};

enum { QUEUE_LINE_MAX = 1024, QUEUE_LOOPS = 10, QUEUE_NAME = 260 };

struct QueueLoop {
  int32_t start, times, increment, end, counter, firstLine, lastLine;
};

struct QueueContext {
  char name[QUEUE_NAME];
  char **lines;
  int32_t lineCount, lineCapacity;
  int32_t currentLine;
  const QueueCommand *command;
  const QueueParam *param;
  char *parseCursor;
  char lineBuffer[QUEUE_LINE_MAX + 1];
  char *paramEnd;
  int32_t errorFlag;  // set to 1 when a message box was raised while playing
  char errorText[QUEUE_LINE_MAX + 1];
  int32_t loopStart, loopTimes, loopIncrement;
  void *search;            // the operating system's search handle
  char match[QUEUE_NAME];  // the current wildcard match
  char numberChar[2], fillChar[2], listChar[2];
  char numberTemplate[512];
  char listName[QUEUE_NAME];
  FILE *listFile;
  char listEntry[QUEUE_NAME];
  char logName[QUEUE_NAME];
  char errorProgram[260], errorArgs[260], errorPath[259], errorFlags[48];
  QueueLoop loops[QUEUE_LOOPS];
  int32_t loopDepth;
  HWND__ *target;
  HWND__ *phantom;
  uint32_t flags;
  int32_t suspendTime;
  int32_t suspendPlace[4];
  char suspendTitle[512], suspendMessage[512];
  HWND__ *suspendDialog;
  OptionBlock *options;
  struct FileList *fileList;
  // The program's own.
  uint8_t loaded;             // the record holds a queue to play (EditQueuePlay)
  int32_t lastPluginCommand;  // what ExecPlugin re-runs in this queue
  void *runExtra;             // the executor's own state of a run copy
};

// What the Windows side lends the parser: the options lock, command names
// from the string table, file-name expansion and the keyword actions that
// touch the user interface. Each may be null (the native tests leave them so).
struct QueueHost {
  void (*lockOptions)(int enter);
  // The part before ":" of the command's string; 0 when none.
  int (*commandName)(int id, char *out, size_t size);
  // Expands a file-name value (flags 2, 4, 8): 0, QR_PROCESS or QR_LEAVELOOP.
  int (*expandName)(QueueContext *queue, const QueueParam *param, const char *value, char *out, size_t size);
  int (*pause)(HWND__ *window, QueueContext *queue, const char *text);  // 1 OK, QR_STOP on Cancel
  void (*echo)(HWND__ *window, QueueContext *queue, const char *text);
  int (*openLog)(QueueContext *queue);  // 0, QR_PROCESS
  int useOldNames;                      // QueueUseOldCmdNames
  int noThreads;                        // the old subsystem
};
extern QueueHost g_queueHost;

// The command rows (set by the program, ended by a null token) and the
// sixteen bracket-keyword rows that follow them in the table.
extern const QueueCommand *g_queueCommandRows;
extern const QueueCommand g_queueKeywordRows[];
enum { QUEUE_KEYWORD_ROWS = 16 };

// Resets a record to the program's initial values (log "QUEUE.LOG", "#", "0",
// "@", sorted wildcard lists, suspend placement 6, 6, 160, 54).
void InitQueueContext(QueueContext *queue);

const QueueCommand *LookupQueueCommand(const char *name);
const QueueCommand *LookupQueueCommandId(int id);
// The row's name: the token with useOld, else the command name (string part,
// second name, token).
const char *QueueCommandName(const QueueCommand *row, int useOld, char *out, size_t size);

// Parses queue->lineBuffer. Error texts go to queue->errorText.
int ParseQueueLine(HWND__ *window, QueueContext *queue);
int ParseQueueParams(QueueContext *queue, char *valueText);
// The number rule: 0, QR_SYNTAX (not a number, or text after it).
int ParseQueueNumber(QueueContext *queue, int type, const char *text, double *out);
// 1 when out of range.
int GetQueueValueRange(double value, const QueueValue *descriptor);
void SetQueueValueRange(QueueValue *descriptor, double def, double min, double max);
void InitQueueParamLimits();
// The queue line tokenizer: a quoted pair holding the delimiter keeps the
// token whole (a keyword's quoted value keeps its opening quote).
char *QueueLineTok(char *text, const char *delimiters, char **cursor);
// Backslash escapes \n, \t and \x (any other x); the caller frees the copy.
char *UnescapeQueueText(const char *text);

// Builds the current command's line into queue->lineBuffer: 0, QR_UNKNOWN, a
// hook result, or QR_SYNTAX (a text that cannot be written, said in errorText).
int FormatQueueLine(HWND__ *window, QueueContext *queue);
int FormatQueueValue(QueueContext *queue);

// Lines: the reader keeps lines of any length; AddQueueLine stores a copy.
int AddQueueLine(QueueContext *queue, const char *text, int index, size_t length);
void FreeQueueLines(QueueContext *queue);
// Splits a queue file's bytes into lines (LF or CR LF; a final line without
// a line feed counts). 0 or -3.
int QueueTextToLines(QueueContext *queue, const char *bytes, size_t size);

// The address a descriptor's value lives at for this queue (null when none).
void *QueueValueAddress(QueueContext *queue, const QueueValue *value);
