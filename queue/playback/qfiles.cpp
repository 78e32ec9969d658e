// Queue files and file loops: reading and writing .QUE files, wildcard
// searches (sorted or in the system's order), numbered names, [LIST] files,
// and the tests of names a queue reads or writes.
#include "queue/queue.h"
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "resource.h"
#include <algorithm>
#include <string>
#include <strings.h>

namespace {

// A path cut so that its pieces can be changed separately and joined again. The folder keeps its
// trailing separator, since Join adds none.
struct Parts {
  std::string folder, name, ext;  // ext without its dot
  // Tells "name." from "name": both have an empty ext, but Join must give the dot back to the
  // first.
  bool dot = false;
  std::string Join() const { return folder + name + (dot ? "." + ext : ""); }
};

Parts Split(const std::string &path) {
  Parts p;
  p.folder = PathFolder(path);
  std::string file = PathFileName(path);
  // The last dot counts: "a.b.jpg" gives name "a.b" and ext "jpg".
  size_t dot = file.rfind('.');
  p.dot = dot != std::string::npos;
  if (!p.dot) dot = file.size();
  p.name = file.substr(0, dot);
  p.ext = p.dot ? file.substr(dot + 1) : "";
  return p;
}

bool HasWild(const std::string &s) { return s.find_first_of("*?") != std::string::npos; }

// A match's part merged into a pattern part. A pattern that fits the match
// names it ("p*" and "pp1" give "pp1"); another pattern, as a name to write
// after the files a loop reads, takes from the match: "*" the rest, "?" one
// character, a literal stays (and with WILDCOPY also uses one up).
std::string MergeWildcard(const std::string &pattern, const std::string &match, bool copy) {
  // For the match "pp1", the pattern "new*" gives "newpp1" and "new?" gives "newp". With copy set,
  // "x*" gives "xp1", because the x uses up the first p.
  if (WildcardMatch(pattern, match)) return match;
  std::string out;
  size_t m = 0;
  for (char c : pattern) {
    if (c == '*') {
      if (m < match.size()) out += match.substr(m);
      m = match.size();
    } else if (c == '?') {
      if (m < match.size()) out += match[m++];
    } else {
      out += c;
      if (copy && m < match.size()) m++;
    }
  }
  return out;
}

void FileError(const char *name) {
  // The system error is saved before Beep, which could overwrite it.
  SaveLastError(ZE_SYSTEM);
  Beep(500, 125);
  ReportError(ZE_SYSTEM, name);
}

// The next match of the search that is not a folder.
bool NextFound(QueueContext *q, bool first, const char *pattern) {
  WIN32_FIND_DATAA fd;
  HANDLE h = (HANDLE)q->search;
  for (;;) {
    if (first) {
      h = FindFirstFileA(pattern, &fd);
      if (h == INVALID_HANDLE_VALUE) return false;
      // Stored only once valid, so q->search is either null or an open handle and CloseSearch can
      // rely on a null test.
      q->search = h;
      first = false;
    } else if (!h || !FindNextFileA(h, &fd)) {
      return false;
    }
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) break;
  }
  CopyText(q->match, sizeof q->match, fd.cFileName);
  return true;
}

bool NextInList(QueueContext *q) {
  if (!q->fileList || !NextListedFile(q->fileList)) return false;
  // The cursor stands one past the current entry. After ListFiles it is 1, for entry 0; the next
  // step makes it 2 and takes entry 1.
  CopyText(q->match, sizeof q->match, q->fileList->entries[q->fileList->cursor - 1].name);
  return true;
}

// Ends either kind of search, the system's or the sorted list. Both pointers are cleared, so a
// second call does nothing.
void CloseSearch(QueueContext *q) {
  if (q->search) FindClose((HANDLE)q->search);
  q->search = nullptr;
  FreeFileList(q->fileList);
  q->fileList = nullptr;
}

// 0, QR_PROCESS or QR_LEAVELOOP.
int NextListEntry(QueueContext *q) {
  // With this flag set, reading starts over from the first line of the list; otherwise it goes on
  // from where the open file stands.
  if (q->flags & QF_LISTREOPEN) {
    if (q->listFile) fclose(q->listFile);
    q->listFile = fopen(q->listName, "rt");
    if (!q->listFile) {
      char name[QUEUE_NAME];
      CopyText(name, sizeof name, q->listName);
      // An empty list name makes ExpandQueueFileName skip the list step, so the failed open is not
      // tried again for each name. The copy above keeps the name for the message.
      q->listName[0] = 0;
      FileError(name);
      return QR_PROCESS;
    }
  }
  q->flags &= ~(QF_LISTREOPEN | QF_NEXTLIST);
  char line[QUEUE_LINE_MAX + 1];
  while (q->listFile && fgets(line, sizeof line, q->listFile)) {
    line[strcspn(line, "\r\n")] = 0;
    if (!line[0]) continue;
    CopyText(q->listEntry, sizeof q->listEntry, line);
    return 0;
  }
  if (q->listFile) fclose(q->listFile);
  q->listFile = nullptr;
  // At the end of the list the loop is left, and the next use opens the file again from its start.
  q->flags |= QF_LISTREOPEN;
  return QR_LEAVELOOP;
}

// The run of number characters replaced by the innermost counter, right-aligned
// in as many places and filled; outside a loop fill characters only.
void MergeNumber(const QueueContext *q, std::string &part) {
  char mark = q->numberChar[0];
  size_t at = mark ? part.find(mark) : std::string::npos;
  if (at == std::string::npos) return;
  // Only the first run in the part is replaced. With '#' as the mark and '0' as the fill, "img###"
  // and counter 7 give "img007"; counter 1234 gives "img1234", as digits are not cut to the run.
  size_t end = part.find_first_not_of(mark, at);
  if (end == std::string::npos) end = part.size();
  size_t run = end - at;
  std::string digits;
  // A negative depth means no loop is active; digits then stays empty and the whole run becomes
  // fill characters.
  if (q->loopDepth >= 0) digits = std::to_string(q->loops[q->loopDepth].counter);
  char fill = q->fillChar[0] ? q->fillChar[0] : '0';
  if (digits.size() < run) digits.insert(0, run - digits.size(), fill);
  part.replace(at, run, digits);
}

}  // namespace

// ---- Sorted listings

FileList *ListFiles(const char *pattern, int descending) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  FileList *list = new FileList();
  // The continue inside goes to the loop's condition, so a skipped folder still moves the search
  // forward.
  do {
    // "*.*" also finds ".", ".." and folders: only files are opened.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    FileListEntry e = {};
    e.attributes = fd.dwFileAttributes;
    CopyText(e.name, sizeof e.name, fd.cFileName);
    list->entries.push_back(e);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  // An empty list is returned as null, so a caller that gets a list may read entries[0] without a
  // test.
  if (list->entries.empty()) {
    delete list;
    return nullptr;
  }
  // Names compare without regard to case. Both directions use a strict comparison, as the sort
  // requires, and names that compare equal keep the system's order.
  std::stable_sort(list->entries.begin(), list->entries.end(),
                   [descending](const FileListEntry &a, const FileListEntry &b) {
                     int c = strcasecmp(a.name, b.name);
                     return descending ? c > 0 : c < 0;
                   });
  list->cursor = 1;  // the first entry is current at once
  return list;
}

int NextListedFile(FileList *list) {
  if (!list || list->cursor >= list->entries.size()) return 0;
  list->cursor++;
  return 1;
}

void FreeFileList(FileList *list) { delete list; }

void CloseQueueFiles(QueueContext *q) {
  CloseSearch(q);
  if (q->listFile) fclose(q->listFile);
  q->listFile = nullptr;
}

// ---- Tests of names

int CheckQueueFileAccess(const char *name, int mode) {
  // Bit 1 of mode asks about writing instead of reading; bit 4 accepts an existing file without
  // asking the user.
  DWORD a = GetFileAttributesA(name);
  bool exists = a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  if (!(mode & 1)) {
    if (!exists) SaveLastError(ZE_SYSTEM);
    if (exists) return 1;
    // For a folder the attribute call succeeded and left no error of its own, so access denied is
    // set for the caller's message.
    if (a != INVALID_FILE_ATTRIBUTES) SetLastError(ERROR_ACCESS_DENIED), SaveLastError(ZE_SYSTEM);
    return 0;
  }
  if (exists) {
    if (!(mode & 4) && ErrorBox(nullptr, GetResString(IDS_QUEUE_CAPTION), MB_YESNO | MB_ICONQUESTION,
                                GetResString(IDS_ASK_REPLACEFILE), name) != IDYES)
      return 0;
    return 1;
  }
  // Whether a new file can be written is tested by creating it and deleting it again. CREATE_NEW
  // refuses a name that already exists, so the deletion below hits only the file made here.
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SaveLastError(ZE_SYSTEM);
    return 0;
  }
  CloseHandle(h);
  DeleteFileA(name);
  return 1;
}

// ---- Expansion

int ExpandQueueFileName(QueueContext *q, const QueueParam *param, const char *value, char *out, size_t size) {
  while (*value == '"') value++;
  std::string raw = value;
  Parts p = Split(raw);
  if (HasWild(p.name) || HasWild(p.ext)) {
    // A new search starts from the first match. The flag is cleared only on success, so after a
    // failure the next expansion searches again.
    if (q->flags & QF_NEWSEARCH) {
      CloseSearch(q);
      bool found;
      if (q->flags & QF_WILDSORT) {
        q->fileList = ListFiles(raw.c_str(), (q->flags & QF_SORTDOWN) != 0);
        found = q->fileList != nullptr;
        if (found) CopyText(q->match, sizeof q->match, q->fileList->entries[0].name);
      } else {
        found = NextFound(q, true, raw.c_str());
      }
      if (!found) {
        FileError(raw.c_str());
        return QR_PROCESS;
      }
      q->flags &= ~(QF_NEWSEARCH | QF_NEXTMATCH);
    } else if ((q->search || q->fileList) && (q->flags & QF_NEXTMATCH)) {
      bool found = q->fileList ? NextInList(q) : NextFound(q, false, nullptr);
      if (!found) {
        // When matches run out, the search is closed and marked to start afresh, and the caller is
        // told to leave the loop.
        q->flags |= QF_NEWSEARCH;
        CloseSearch(q);
        return QR_LEAVELOOP;
      }
      q->flags &= ~QF_NEXTMATCH;
    }
    Parts m = Split(q->match);
    bool copy = q->flags & QF_WILDCOPY;
    // Name and extension are merged separately: "*.png" with the match "a.jpg" gives "a.png".
    if (HasWild(p.name)) p.name = MergeWildcard(p.name, m.name, copy);
    if (HasWild(p.ext)) p.ext = MergeWildcard(p.ext, m.ext, copy);
  }
  if (q->numberChar[0] && raw.find(q->numberChar[0]) != std::string::npos) {
    q->flags &= ~(QF_NEWNUMBER | QF_NEXTNUMBER);
    MergeNumber(q, p.name);
    MergeNumber(q, p.ext);
  }
  char list = q->listChar[0];
  if (list && q->listName[0] && raw.find(list) != std::string::npos) {
    if (q->flags & (QF_LISTREOPEN | QF_NEXTLIST)) {
      int r = NextListEntry(q);
      if (r) return r;
    }
    // A part holding the list character is replaced whole by the entry's part. With '@' as that
    // character, "out\@.png" and the entry "c:\in\b.jpg" give "out\b.png".
    Parts e = Split(q->listEntry);
    if (p.folder.find(list) != std::string::npos) p.folder = e.folder;
    if (p.name.find(list) != std::string::npos) p.name = e.name;
    // The dot comes along with the extension, so an entry without one leaves no trailing dot.
    if (p.ext.find(list) != std::string::npos) p.ext = e.ext, p.dot = e.dot;
  }
  std::string name = p.Join();
  CopyText(out, size, name.c_str());
  if (param->flags & (QP_READFILE | QP_WRITEFILE)) {
    if (name.empty()) {
      ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s",
               GetResString(IDS_ERR_NOFILENAME));
      return QR_PROCESS;
    }
    // A name to write is accepted even if the file exists, without a question; write takes
    // precedence when both flags are set.
    int mode = (param->flags & QP_WRITEFILE) ? 1 | 4 : 0;
    if (!CheckQueueFileAccess(out, mode)) {
      ReportError(ZE_SYSTEM, out);
      return QR_PROCESS;
    }
  }
  return 0;
}

int QueueHookParamName(QueueContext *q, char *out, size_t size, bool expand) {
  // The parameter token: the keyword, then the name with its opening quote
  // kept and its closing one gone when it was quoted.
  const char *text = q->parseCursor ? strchr(q->parseCursor, '=') : nullptr;
  text = text ? text + 1 : "";
  while (*text == '"') text++;
  CopyText(out, size, text);
  if (size_t n = strlen(out); n && out[n - 1] == '"') out[n - 1] = 0;
  if (!expand || !out[0]) return 0;
  char expanded[QUEUE_NAME];
  // A nonzero result is passed on unchanged, so the caller also sees QR_LEAVELOOP from a finished
  // search or list.
  if (int r = ExpandQueueFileName(q, q->param, out, expanded, sizeof expanded)) return r;
  CopyText(out, size, expanded);
  return 0;
}

void QueueHookFormatText(QueueContext *q, const char *keyword, const char *text) {
  const size_t used = strlen(q->lineBuffer);
  snprintf(q->lineBuffer + used, sizeof q->lineBuffer - used, " %s\"%s\"", keyword, text ? text : "");
  // A parameter that brings the line to QUEUE_LINE_MAX is taken off whole, leaving the earlier
  // text rather than a half-written name.
  if (strlen(q->lineBuffer) >= QUEUE_LINE_MAX) q->lineBuffer[used] = 0;
}

// ---- Queue files

int QueueFileIO(QueueContext *q, const char *path, int mode) {
  // Mode 0 loads the queue from path; any other mode writes its lines there, one per text line.
  if (mode == 0) {
    FILE *f = fopen(path, "rb");
    if (!f) {
      SaveLastError(ZE_SYSTEM);
      return ReportError(ZE_SYSTEM, path), ZE_SYSTEM;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    bool failed = ferror(f);
    fclose(f);
    if (failed) {
      FreeQueueLines(q);
      return ReportError(ZE_SYSTEM, path), ZE_SYSTEM;
    }
    if (QueueTextToLines(q, text.data(), text.size())) return ReportError(ZE_NOMEM, path), ZE_NOMEM;
    // The context takes the file's name only after its lines have loaded.
    CopyText(q->name, sizeof q->name, path);
    return 0;
  }
  FILE *f = fopen(path, "wt");
  if (!f) {
    SaveLastError(ZE_SYSTEM);
    return ReportError(ZE_SYSTEM, path), ZE_SYSTEM;
  }
  for (int i = 0; i < q->lineCount; i++)
    if (fputs(q->lines[i], f) < 0 || fputc('\n', f) == EOF) {
      SaveLastError(ZE_SYSTEM);
      fclose(f);
      return ReportError(ZE_SYSTEM, path), ZE_SYSTEM;
    }
  // Buffered text may reach the disk only here, so a failing close counts as a failed write.
  if (fclose(f)) {
    SaveLastError(ZE_SYSTEM);
    return ReportError(ZE_SYSTEM, path), ZE_SYSTEM;
  }
  return 0;
}

int QueueOpenAndPlay(HWND target, const char *path) {
  InitQueueLanguage();
  if (!path || !*path) return 0;
  char named[MAX_PATH], full[MAX_PATH];
  // A bare file name is looked up in the queue folder; a path with a folder is used as given.
  if (PathFolder(path).empty())
    FormatText(named, sizeof named, "%s%s", g_QueueFilePath, path);
  else
    CopyText(named, sizeof named, path);
  // The full name: a queue is known by it while it plays.
  if (!GetFullPathNameA(named, sizeof full, full, nullptr)) CopyText(full, sizeof full, named);
  DWORD a = GetFileAttributesA(full);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) {
    ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, GetResString(IDS_ERR_FILENOTFOUND),
             path);
    return ZE_REPORTED;
  }
  // A queue that starts the program on itself would otherwise play again
  // and again, each run starting the next.
  if (IsQueueFilePlaying(full)) {
    ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, GetResString(IDS_QUEUE_ALREADYPLAYING),
             full);
    return ZE_REPORTED;
  }
  QueueContext *q = (QueueContext *)calloc(1, sizeof(QueueContext));
  if (!q) {
    ReportError(ZE_NOMEM, full);
    return 1;
  }
  InitQueueContext(q);
  // The new queue takes over the special characters and flags of the current context, if that has
  // a number character. The recording, playing and changed states belong to the other queue and
  // are left out.
  if (const QueueContext *g = g_queueContext; g && g->numberChar[0]) {
    memcpy(q->numberChar, g->numberChar, sizeof q->numberChar);
    memcpy(q->fillChar, g->fillChar, sizeof q->fillChar);
    memcpy(q->listChar, g->listChar, sizeof q->listChar);
    q->flags = g->flags & ~(QF_RECORDING | QF_PLAYING | QF_CHANGED);
  }
  int rc = QueueFileIO(q, full, 0);
  if (!rc) QueuePlay(target, q);
  // The lines are released before the context that holds them, also after a failed load.
  FreeQueueLines(q);
  free(q);
  return rc;
}
