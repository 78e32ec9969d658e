// Image windows and documents in the test's own process: real CHILDCLASS
// windows made by CreateImageWindow, saved by the save task, the backup name
// and the swap, the paint of a busy image, the close question, the list of
// image windows, the recent-file menus and the information rows.
#include "core/windows/document.h"
#include "core/windows/imagewin.h"
#include "core/display/screencache.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "formats/files/drivers.h"
#include "formats/files/imagefile.h"
#include "resources/resource.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/docframe.h"
#include "tests/support/gdicount.h"
#include "tests/support/taskimages.h"
#include "tests/support/tgafiles.h"
#include "tests/support/testthread.h"
#include <fstream>
#include <map>
#include <set>
#include <iterator>

namespace {

void EnsureDocFrame() { docframe::Ensure(); }
void Pump() { docframe::Pump(); }

// An image window with rows of the picture (row 0 the bottom row).
HWND MakeWindow(const tgafiles::Picture &p) {
  EnsureDocFrame();
  NewImageRequest q = {};
  q.Width = p.w, q.Height = p.h, q.BitsPerPixel = 24, q.ColorModel = COLORMODEL_RGB;
  q.Resolution[0] = q.Resolution[1] = 72;
  HWND child = CreateImageWindow(nullptr, &q, 1);
  EXPECT_TRUE(child);
  if (!child) return nullptr;
  ImageRecord *r = WindowRecord(child);
  DropPaneDC(r);
  for (int y = 0; y < p.h; y++) EXPECT_EQ(PutImageRows(r->Pane, p.row(y), 0, p.w - 1, y, PR_NOSCREEN), 0);
  return child;
}

void Destroy(HWND child) {
  if (child && IsWindow(child)) SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)child, 0);
  Pump();
}

// Saves the window's image as a Targa (24-bit unless told, grey when 8-bit)
// the way the save command hands it to its task, on this thread.
int RunSave(HWND child, int command, const std::string &target, int bits = 24) {
  ImageRecord *r = WindowRecord(child);
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  FileFormatRecord *so = (FileFormatRecord *)MemCalloc(1, sizeof(FileFormatRecord));
  *so = g_formatRegistry[FindFormatById(FMT_TARGA)];
  FillSaveOptionsFromImage(r, so);
  so->MaxBits = bits;
  if (bits == 8) so->Color = 0;
  char *path = (char *)MemCalloc(1, target.size() + 1);
  memcpy(path, target.c_str(), target.size());
  t->Window = r->Pane;
  t->Image = r;
  t->CommandId = command;
  t->Data = path;
  t->FormatOrOptions = (intptr_t)so;
  int result = SaveImageTask(t);
  MemFree(t);
  return result;
}

// An image window of a test picture, active, over spill files of its own;
// destroyed before its spill files go.
struct ActiveWindow {
  taskimages::SpillSetup spill;
  tgafiles::Picture picture;
  HWND child;
  ImageRecord *r;
  ActiveWindow(const char *spillFolder, int w, int h, int seed)
      : spill(spillFolder),
        picture(tgafiles::MakePicture(w, h, seed)),
        child(MakeWindow(picture)),
        r(WindowRecord(child)) {
    SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)child, 0);
    Pump();
  }
  ~ActiveWindow() { Destroy(child); }
  // Paints the pane from the image (its rows were stored without the screen).
  void Show() {
    InvalidateScreenCache(r);
    InvalidateRect(r->Pane, nullptr, FALSE);
    UpdateWindow(r->Pane);
  }
  ActiveWindow(const ActiveWindow &) = delete;
  ActiveWindow &operator=(const ActiveWindow &) = delete;
};

std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const std::string &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The pixels of a Targa file as our decoder reads them (alpha forced opaque).
tgafiles::Picture ReadTarga(const std::string &path) { return tgafiles::Decode(tgafiles::ReadFile(path)); }

// A task's hold on an image: its mutex taken on a thread of its own, from
// construction until Release().
struct TaskHold {
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr), go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  TestThread thread;
  explicit TaskHold(HANDLE mutex) {
    thread = TestThread([this, mutex] {
      WaitForSingleObject(mutex, INFINITE);
      SetEvent(taken);
      WaitForSingleObject(go, INFINITE);
      ReleaseMutex(mutex);
    });
    WaitForSingleObject(taken, INFINITE);
  }
  void Release() {
    if (!thread.joinable()) return;
    SetEvent(go);
    thread.join();
  }
  ~TaskHold() {
    Release();
    CloseHandle(taken);
    CloseHandle(go);
  }
};

}  // namespace

TEST(Documents, SaveAsWritesTheImageAndAFailedOneLeavesTheExistingFileWhole) {
  taskimages::SpillSetup spill("docs_spill_saveas");
  tgafiles::Folder dir("docs_saveas");
  tgafiles::Picture p = tgafiles::MakePicture(37, 23, 5);
  HWND child = MakeWindow(p);
  ASSERT_TRUE(child);
  const std::string target = dir.path("out.tga");

  {
    BoxCatcher boxes;  // a save that fails says so: answered, not waited for
    ASSERT_EQ(RunSave(child, CMD_FileSaveAs, target), 0);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  EXPECT_TRUE(tgafiles::SameColours(ReadTarga(target), p));
  ImageRecord *r = WindowRecord(child);
  EXPECT_STREQ(r->FileName, "out.tga");
  EXPECT_TRUE(r->ImageState & IS_HASFILE);
  const std::string before = ReadAll(target);

  // Esc during the write: the save fails, and the file it was to replace
  // (here the image's own) keeps every byte.
  {
    BoxCatcher boxes;
    PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(RunSave(child, CMD_FileSaveAs, target), ZE_REPORTED);
    Pump();
  }
  EXPECT_EQ(ReadAll(target), before);
  // Nothing is left behind under a temporary name.
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(dir.path("*").c_str(), &fd);
  int files = 0;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files++;
  } while (FindNextFileA(f, &fd));
  FindClose(f);
  EXPECT_EQ(files, 1);
  Destroy(child);
}

// An image backed by its own 32-bit file, with a memory budget so small that
// most of its rows are only in that file: what a save does must never lose
// them. A save whose swap fails (another program holds the file) changes
// nothing: the image stays changed and every row readable, and the next save
// writes it. A Save As to fewer bits keeps the pixels the image had, never
// those of the poorer file.
TEST(Documents, SavesOfAnImagePagedFromItsFileKeepItsPixels) {
  taskimages::SpillSetup spill("docs_spill_paged");
  tgafiles::Folder dir("docs_paged");
  const int savedMode = g_FileSaveMode;
  g_FileSaveMode = 0;
  CopyText(g_BackupFileExtension, sizeof g_BackupFileExtension, "BAK");
  struct Case {
    const char *what;
    bool held;  // another program holds the image's file while it saves
    int command, bits;
    const char *target;
  } cases[] = {
      {"save while held", true, CMD_FileSave, 32, "paged.tga"},
      {"save as to grey", false, CMD_FileSaveAs, 8, "grey.tga"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    tgafiles::Picture p = tgafiles::MakePicture(64, 64, 17);
    spill.Budget(2);  // two of its four bands
    HWND child = MakeWindow(p);
    ASSERT_TRUE(child);
    ImageRecord *r = WindowRecord(child);
    const std::string own = dir.path("paged.tga");
    {
      BoxCatcher boxes;
      ASSERT_EQ(RunSave(child, CMD_FileSaveAs, own, 32), 0);
    }
    std::vector<uint8_t> expected = p.px;  // bottom row first, as the image keeps them
    // One row changed, the rest read through so that bands leave for good.
    tgafiles::Picture changed = tgafiles::MakePicture(64, 1, 99);
    ASSERT_EQ(PutImageRows(r->Pane, changed.row(0), 0, 63, 5, PR_NOSCREEN), 0);
    memcpy(&expected[(size_t)5 * 64 * 4], changed.row(0), 64 * 4);
    taskimages::Image view{child, r->Pane, r, 64, 64, 4};
    auto opaque = [](std::vector<uint8_t> v) {
      for (size_t i = 3; i < v.size(); i += 4) v[i] = 0;
      return v;
    };
    ASSERT_EQ(opaque(taskimages::Pixels(view)), opaque(expected));
    int paged = 0;
    for (int y = 0; y < 64; y++) paged += !(r->Store.RowFlags[y] & RF_PRESENT);
    ASSERT_GT(paged, 0) << "every row stayed in memory: the budget does not bite";

    const std::string target = dir.path(c.target);
    DriverClose(r);  // as after every paint: the file is opened again when rows are read
    HANDLE lock = c.held ? CreateFileA(own.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                         : INVALID_HANDLE_VALUE;
    ASSERT_EQ(lock != INVALID_HANDLE_VALUE, c.held);
    {
      BoxCatcher boxes;
      EXPECT_EQ(RunSave(child, c.command, target, c.bits), c.held ? ZE_REPORTED : 0);
      Pump();
      EXPECT_EQ(boxes.boxes().size(), c.held ? 1u : 0u);
    }
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    std::vector<uint8_t> now = opaque(taskimages::Pixels(view));
    if (c.held) {
      EXPECT_TRUE(r->ImageState & IS_CHANGED);
      EXPECT_EQ(now, opaque(expected));
      EXPECT_FALSE(ui::FileExists(dir.path("paged.BAK")));
      // Released, the same save goes through and writes what the image shows.
      BoxCatcher boxes;
      EXPECT_EQ(RunSave(child, c.command, target, c.bits), 0);
      EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
      EXPECT_FALSE(r->ImageState & IS_CHANGED);
      tgafiles::Picture back = ReadTarga(target);
      EXPECT_EQ(opaque(std::vector<uint8_t>(back.px.begin(), back.px.end())), opaque(expected));
    } else {
      EXPECT_STREQ(r->FileName, c.target);
      EXPECT_EQ(now, opaque(expected)) << "rows came back from the grey file";
    }
    EXPECT_EQ(opaque(taskimages::Pixels(view)), opaque(expected));
    spill.Budget(64);
    Destroy(child);
    DeleteFileA(own.c_str());
    DeleteFileA(target.c_str());
    DeleteFileA(dir.path("paged.BAK").c_str());
  }
  g_FileSaveMode = savedMode;
}

TEST(Documents, SaveKeepsThePreviousFileUnderABackupNameThatIsNeverTheImagesOwn) {
  taskimages::SpillSetup spill("docs_spill_backup");
  tgafiles::Folder dir("docs_backup");
  CopyText(g_BackupFileExtension, sizeof g_BackupFileExtension, "BAK");
  const int savedMode = g_FileSaveMode;
  tgafiles::Picture first = tgafiles::MakePicture(20, 10, 1), second = tgafiles::MakePicture(20, 10, 2);
  struct Case {
    const char *name;
    int mode;
    bool inPlace;        // the file can take the changed rows where they are
    const char *backup;  // "" when none is left
  } cases[] = {
      {"pic.tga", 0, false, "pic.BAK"},
      {"pic.tga", 1, false, ""},
      {"pic.tga", 1, true, ""},
      // The image's own name already has the backup extension: the backup
      // must go elsewhere, or the save would destroy the file it saves.
      {"pic.bak", 0, false, "pic_1.BAK"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    BoxCatcher boxes;
    g_FileSaveMode = c.mode;
    const std::string path = dir.path(c.name);
    HWND child = MakeWindow(first);
    ASSERT_TRUE(child);
    ASSERT_EQ(RunSave(child, CMD_FileSaveAs, path), 0);
    const std::string previous = ReadAll(path);
    for (int y = 0; y < second.h; y++)
      PutImageRows(WindowRecord(child)->Pane, second.row(y), 0, second.w - 1, y, PR_NOSCREEN);
    if (c.inPlace)
      WindowRecord(child)->ImageFlags &= ~IF_NOINPLACE;
    else
      WindowRecord(child)->ImageFlags |= IF_NOINPLACE;  // through the backup name, whatever the mode
    ASSERT_EQ(RunSave(child, CMD_FileSave, path), 0);
    EXPECT_TRUE(tgafiles::SameColours(ReadTarga(path), second));
    if (c.backup[0]) {
      EXPECT_EQ(ReadAll(dir.path(c.backup)), previous);
      DeleteFileA((dir.path(c.backup)).c_str());
    } else {
      EXPECT_FALSE(ui::FileExists(dir.path("pic.BAK")));
    }
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].caption << ": " << boxes.boxes()[0].text;
    Destroy(child);
    DeleteFileA(path.c_str());
  }
  g_FileSaveMode = savedMode;
}

TEST(Documents, BackupNameAvoidsOpenImagesAndTheImagesOwnPath) {
  taskimages::SpillSetup spill("docs_spill_names");
  CopyText(g_BackupFileExtension, sizeof g_BackupFileExtension, "BAK");
  tgafiles::Picture p = tgafiles::MakePicture(4, 4, 3);
  HWND other = MakeWindow(p);
  ImageRecord *o = WindowRecord(other);
  CopyText(o->FilePath, sizeof o->FilePath, "C:\\pics\\a.BAK");
  o->ImageState |= IS_HASFILE;
  EXPECT_EQ(ChooseBackupName("C:\\pics\\a.tga"), "C:\\pics\\a_1.BAK");  // a.BAK is another image's file
  EXPECT_EQ(ChooseBackupName("C:\\pics\\b.tga"), "C:\\pics\\b.BAK");
  EXPECT_EQ(ChooseBackupName("C:\\pics\\b.bak"), "C:\\pics\\b_1.BAK");
  Destroy(other);
}

TEST(Documents, SwapNamesTheFileItCouldNotMoveAndLeavesTheUsersFile) {
  tgafiles::Folder dir("docs_swap");
  const std::string final_ = dir.path("img.tga"), written = dir.path("img.BAK");
  WriteAll(final_, "old");
  WriteAll(written, "new");
  char name[MAX_PATH];
  CopyText(name, sizeof name, written.c_str());
  ASSERT_EQ(SafeRenameFile(final_.c_str(), name), 0);
  EXPECT_EQ(ReadAll(final_), "new");
  EXPECT_EQ(ReadAll(written), "old");

  // Another program holds the file without letting it move: nothing changes
  // and the message names the file that could not be moved.
  HANDLE held = CreateFileA(final_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CopyText(name, sizeof name, written.c_str());
  EXPECT_EQ(SafeRenameFile(final_.c_str(), name), ZE_SYSTEM);
  CloseHandle(held);
  EXPECT_EQ(ReadAll(final_), "new");
  EXPECT_EQ(ReadAll(written), "old");
  EXPECT_NE(std::string(name), written);
}

// The name a save writes through is made there and then, exclusively: two
// saves into one folder never share one, and no file of that name that
// someone else made is taken over or removed.
TEST(Documents, TemporaryNamesBesideATargetAreCreatedAndDistinct) {
  tgafiles::Folder dir("docs_temporary");
  const std::string target = dir.path("picture.tga");
  std::set<std::string> names;
  for (int i = 0; i < 4; i++) {
    std::string name = TemporaryBeside(target);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(SameNoCase(PathFolder(name), PathFolder(target))) << name;
    EXPECT_TRUE(SameNoCase(PathExtension(name), "tga")) << name;
    EXPECT_TRUE(ui::FileExists(name)) << name << " is not reserved on disk";
    EXPECT_TRUE(names.insert(name).second) << name << " given twice";
  }
}

// A temporary carries the process id, so that what a run ended during a save
// left is known for a leftover: a later save into that folder removes those
// of processes that no longer run, and nothing else.
TEST(Documents, ASaveRemovesTheTemporariesOfEndedRunsBesideItsTarget) {
  taskimages::SpillSetup spill("docs_spill_leftovers");
  tgafiles::Folder dir("docs_leftovers");
  char own[32], ended[32];
  snprintf(own, sizeof own, "zan%lX-", (unsigned long)GetCurrentProcessId());
  const std::string name = TemporaryBeside(dir.path("picture.tga"));
  EXPECT_EQ(PathFileName(name).rfind(own, 0), 0u) << name;
  DeleteFileA(name.c_str());

  // Process id FFFFFFF0 is never given out: its run has ended.
  snprintf(ended, sizeof ended, "zanFFFFFFF0-%04X.tga", 0x1A2B);
  struct Case {
    std::string name;
    bool stays;
  } cases[] = {{ended, false},
               {"zanFFFFFFF0-0001", false},
               {std::string(own) + "0001.tga", true},  // this process is still running
               {"zan1A2B.tga", true},                  // not one this program names
               {"zanzibar.tga", true},
               {"zanFFFFFFF0-12345.tga", true}};
  for (const Case &c : cases) WriteAll(dir.path(c.name.c_str()), "left");
  tgafiles::Picture p = tgafiles::MakePicture(9, 7, 2);
  HWND child = MakeWindow(p);
  ASSERT_TRUE(child);
  {
    BoxCatcher boxes;
    ASSERT_EQ(RunSave(child, CMD_FileSaveAs, dir.path("picture.tga")), 0);
  }
  for (const Case &c : cases) EXPECT_EQ(ui::FileExists(dir.path(c.name.c_str())), c.stays) << c.name;
  Destroy(child);
}

// A Save As over a file with the read-only mark, in a folder that would let
// it be replaced, is refused with a message: the file keeps its bytes and its
// mark, and nothing is left beside it.
TEST(Documents, SaveAsOverAReadOnlyFileIsRefusedAndLeavesNothingBehind) {
  taskimages::SpillSetup spill("docs_spill_readonly");
  tgafiles::Folder dir("docs_readonly");
  const std::string target = dir.path("kept.tga");
  WriteAll(target, "the user's file");
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
  tgafiles::Picture p = tgafiles::MakePicture(9, 7, 3);
  HWND child = MakeWindow(p);
  ASSERT_TRUE(child);
  {
    BoxCatcher boxes;
    EXPECT_EQ(RunSave(child, CMD_FileSaveAs, target), ZE_REPORTED);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The File Is Read-Only. Save Under Another Name.");
  }
  EXPECT_EQ(ReadAll(target), "the user's file");
  EXPECT_TRUE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(dir.path("*").c_str(), &fd);
  std::vector<std::string> files;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(fd.cFileName);
  } while (FindNextFileA(f, &fd));
  FindClose(f);
  EXPECT_EQ(files, std::vector<std::string>{"kept.tga"});
  EXPECT_FALSE(WindowRecord(child)->ImageState & IS_HASFILE);
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  Destroy(child);
}

// Too many open files: another image's file is closed to make room, but never
// one that its task is using at that moment; the closed image reads its rows
// again on its own.
TEST(Documents, ClosingAnotherImagesFileSparesOneItsTaskIsUsing) {
  taskimages::SpillSetup spill("docs_spill_closeone");
  tgafiles::Folder dir("docs_closeone");
  tgafiles::Picture p = tgafiles::MakePicture(12, 9, 4);
  HWND asking = MakeWindow(p), other = MakeWindow(p);
  ASSERT_TRUE(asking && other);
  ImageRecord *o = WindowRecord(other);
  {
    BoxCatcher boxes;
    ASSERT_EQ(RunSave(other, CMD_FileSaveAs, dir.path("other.tga")), 0);
  }
  ASSERT_EQ(DriverReopen(o), 0);
  ASSERT_NE(o->FileHandle, INVALID_HANDLE_VALUE);

  // Its task holds the image's mutex on a thread of its own.
  TaskHold task(o->Mutex);
  EXPECT_EQ(CloseOneImageFileHandle(WindowRecord(asking)->Pane), 0);
  EXPECT_NE(o->FileHandle, INVALID_HANDLE_VALUE);
  task.Release();

  EXPECT_EQ(CloseOneImageFileHandle(WindowRecord(asking)->Pane), 1);
  EXPECT_EQ(o->FileHandle, INVALID_HANDLE_VALUE);
  std::vector<uint8_t> row(12 * 4);
  EXPECT_EQ(DriverReadRows(o, row.data(), 0, 11, 3), ZE_SYSTEM);  // closed through the driver
  EXPECT_EQ(DriverReopen(o), 0);
  EXPECT_EQ(DriverReadRows(o, row.data(), 0, 11, 3), 0);
  for (int x = 0; x < 12; x++) EXPECT_EQ(memcmp(&row[(size_t)x * 4], p.row(3) + x * 4, 3), 0) << x;
  DriverClose(o);
  Destroy(asking);
  Destroy(other);
}

TEST(Documents, ImagesWithoutPixelsOrRowsTooWideAreRefusedWithAMessage) {
  taskimages::SpillSetup spill("docs_spill_geometry", 4096);
  EnsureDocFrame();
  struct Case {
    int w, h;
    const char *text;
  } cases[] = {
      {0, 10, "Image Has No Pixels"},
      {10, 0, "Image Has No Pixels"},
      {2000, 2, "Image Row Does Not Fit"},  // 8000 bytes in a 4096-byte block
  };
  for (const Case &c : cases) {
    BoxCatcher boxes;
    NewImageRequest q = {};
    q.Width = c.w, q.Height = c.h, q.BitsPerPixel = 24, q.ColorModel = COLORMODEL_RGB;
    size_t before = ListImageWindows().size();
    EXPECT_EQ(CreateImageWindow(nullptr, &q, 1), nullptr);
    EXPECT_EQ(NewImageWindow(nullptr, &q, 1), nullptr);
    EXPECT_EQ(ListImageWindows().size(), before);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_NE(boxes.boxes()[0].text.find(c.text), std::string::npos) << boxes.boxes()[0].text;
  }
}

TEST(Documents, PaintOfABusyImageIsKeptPendingAndDoneAfterTheTask) {
  ActiveWindow w("docs_spill_paint", 30, 20, 7);
  HWND child = w.child;
  ImageRecord *r = w.r;
  TaskHold task(r->Mutex);
  RECT part = {2, 3, 12, 9};
  InvalidateRect(r->Pane, &part, FALSE);
  UpdateWindow(r->Pane);  // must not wait for the task
  EXPECT_TRUE(r->PendingPaint.right > r->PendingPaint.left);
  // Closing while the task holds the image is refused.
  EXPECT_EQ(CloseImageWindow(child), 0);
  EXPECT_TRUE(IsWindow(child));
  task.Release();
  SetImageCursor(child);  // what the frame does when a task ends
  UpdateWindow(r->Pane);
  EXPECT_EQ(r->PendingPaint.right - r->PendingPaint.left, 0);
}

// An Esc released while the pane paints stops the paint after its strip. An
// Esc already down as the paint begins (the press that ended a text or a
// tool, whose end the paint shows) stops nothing with its release: only a
// press after it does.
TEST(Documents, EscDuringAPaintLeavesTheRestPendingForTheNextPaint) {
  const int savedRows = g_VICacheRows;
  g_VICacheRows = 16;
  ActiveWindow w("docs_spill_esc", 30, 70, 8);
  ImageRecord *r = w.r;
  RECT c;
  GetClientRect(r->Pane, &c);
  ASSERT_GT(c.bottom, 48);
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  const struct {
    bool downAtStart;
    int releases, pendingTop;  // 0: nothing left pending
  } cases[] = {{false, 1, 16}, {true, 1, 0}, {true, 2, 32}};
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << k.downAtStart << " " << k.releases);
    BYTE state[256];
    memcpy(state, keys, sizeof state);
    state[VK_ESCAPE] = k.downAtStart ? 0x80 : 0;
    ASSERT_TRUE(SetKeyboardState(state));
    InvalidateRect(r->Pane, nullptr, FALSE);
    for (int i = 0; i < k.releases; i++) PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
    UpdateWindow(r->Pane);
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE)) << "every release taken";
    if (k.pendingTop) {
      EXPECT_EQ(r->PendingPaint.top, k.pendingTop);  // the strips before were painted, the rest waits
      EXPECT_EQ(r->PendingPaint.bottom, c.bottom);
    } else {
      EXPECT_TRUE(IsRectEmpty(&r->PendingPaint)) << r->PendingPaint.top;
    }
    RECT small = {0, 0, 4, 4};
    InvalidateRect(r->Pane, &small, FALSE);
    UpdateWindow(r->Pane);  // the next paint covers what was left
    EXPECT_EQ(r->PendingPaint.bottom - r->PendingPaint.top, 0);
  }
  ASSERT_TRUE(SetKeyboardState(keys));
  g_VICacheRows = savedRows;
}

TEST(Documents, AnInactivePaneIsValidatedAndTheListIsTheCallersOwn) {
  taskimages::SpillSetup spill("docs_spill_list");
  const int saved = g_UpdateNonTopVIW;
  g_UpdateNonTopVIW = 0;
  tgafiles::Picture p = tgafiles::MakePicture(16, 16, 9);
  HWND a = MakeWindow(p), b = MakeWindow(p);
  SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)b, 0);
  Pump();
  ImageRecord *ra = WindowRecord(a);
  ASSERT_FALSE(ra->WindowState & WST_ACTIVEIMAGE);
  InvalidateRect(ra->Pane, nullptr, FALSE);
  UpdateWindow(ra->Pane);
  RECT u;
  EXPECT_FALSE(GetUpdateRect(ra->Pane, &u, FALSE));  // else it is painted for ever

  HWND list[2] = {nullptr, (HWND)1};
  EXPECT_EQ(EnumImageWindows(list, 1, 1), 2);
  EXPECT_TRUE(list[0] == a || list[0] == b);
  EXPECT_EQ(list[1], (HWND)1);  // only the room given is written
  EXPECT_EQ(EnumImageWindows(list, 2, 0), 0);
  g_UpdateNonTopVIW = saved;
  Destroy(a);
  Destroy(b);
}

TEST(Documents, ClosingAChangedImageAsksAndCancelKeepsIt) {
  taskimages::SpillSetup spill("docs_spill_close");
  tgafiles::Picture p = tgafiles::MakePicture(8, 8, 4);
  struct Case {
    bool changed;
    int answer;
    bool closes;
    size_t boxes;
  } cases[] = {{true, IDCANCEL, false, 1}, {true, IDNO, true, 1}, {false, IDOK, true, 0}};
  for (const Case &c : cases) {
    HWND child = MakeWindow(p);
    WindowRecord(child)->ImageState =
        c.changed ? (WindowRecord(child)->ImageState | IS_CHANGED) : (WindowRecord(child)->ImageState & ~IS_CHANGED);
    BoxCatcher boxes(c.answer);
    SendMessageA(child, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(!IsWindow(child), c.closes);
    ASSERT_EQ(boxes.boxes().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes.boxes()[0].text, "This Image Has Changed!\nSave This Image Before Closing Window?");
    }
    Destroy(child);
  }
}

TEST(Documents, RecentFileMenusMoveRepeatsToTheTopAndNumberTheTenthZero) {
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, CMD_FileOpen, "&Open...");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
  HMENU savedMenu = g_mainMenu;
  g_mainMenu = bar;
  const int savedMax = g_FileMenuMaxNames;
  g_FileMenuMaxNames = 10;
  g_FileMenuImageName1[0] = 0;
  InitMRUMenus();
  ImageRecord r = {};
  auto open = [&](const std::string &path) {
    CopyText(r.FilePath, sizeof r.FilePath, path.c_str());
    UpdateMRUMenu(&r);
  };
  for (int i = 1; i <= 11; i++) open("C:\\p" + std::to_string(i) + ".tga");
  EXPECT_EQ(GetMenuItemCount(file), 1 + 1 + 10);  // Open, separator, ten names
  char text[300];
  GetMenuStringA(file, 11, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&0 C:\\p2.tga");  // the oldest, p1, dropped out
  open("C:\\p5.tga");
  EXPECT_EQ(GetMenuItemCount(file), 12);
  GetMenuStringA(file, 2, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&1 C:\\p5.tga");
  EXPECT_STREQ(g_FileMenuImageName1, "C:\\p5.tga");  // kept in the settings
  g_FileMenuMaxNames = 0;
  open("C:\\q.tga");
  EXPECT_EQ(GetMenuItemCount(file), 12);
  g_FileMenuMaxNames = savedMax;
  g_mainMenu = savedMenu;
  DestroyMenu(bar);
}

TEST(Documents, InformationRows) {
  ImageFileInfo info = {};
  info.FormatId = FMT_TARGA;
  info.Width = 300, info.Height = 150, info.BitsPerPixel = 24;
  info.Flags = IF_TOPFIRST | IF_READONLY;
  auto value = [](const std::vector<InfoRow> &rows, const char *label) {
    for (const InfoRow &r : rows)
      if (r.label == label) return r.value;
    return std::string("(none)");
  };
  struct Case {
    int rx, ry;
    const char *size, *resolution;
  } cases[] = {
      {100, 50, "3.00 x 3.00 inches, 76.2 x 76.2 mm, 216.0 x 216.0 points", "X=100 dpi, Y=50 dpi"},
      {0, 0, "Unknown", "Unknown"},  // no division by a zero resolution
      {72, 0, "Unknown", "Unknown"},
  };
  for (const Case &c : cases) {
    info.Resolution[0] = c.rx, info.Resolution[1] = c.ry;
    std::vector<InfoRow> rows = BuildInfoRows(&info, "C:\\a.tga", nullptr, 0);
    EXPECT_EQ(value(rows, "Image Size:"), c.size);
    EXPECT_EQ(value(rows, "Resolution:"), c.resolution);
    EXPECT_EQ(value(rows, "File Access:"), "Read Only");
    EXPECT_EQ(value(rows, "Origin:"), "Top Left");
    EXPECT_EQ(value(rows, "Image Type:"), "True Color");
    EXPECT_EQ(value(rows, "Dimensions:"), "300 cols, 150 rows");
  }
  EXPECT_EQ(value(BuildInfoRows(&info, nullptr, nullptr, 0), "File Name:"), "(none)");
}

TEST(Documents, MaskOverlayBlendsByAlphaAndTransparency) {
  const ColorSwatch savedColor = g_MaskOverlayColor;
  const int savedTrans = g_MaskOverlayTrans;
  g_MaskOverlayColor = ColorSwatch{};
  g_MaskOverlayColor.blue = 0, g_MaskOverlayColor.green = 0, g_MaskOverlayColor.red = 255;
  struct Case {
    uint8_t alpha;
    int trans;
    uint8_t red, green;  // of a pixel that was (red 0, green 200)
  } cases[] = {
      {0, 255, 0, 200},      // outside the mask: unchanged
      {255, 255, 255, 0},    // fully inside at full strength: the overlay colour
      {255, 128, 128, 100},  // half strength
      {128, 255, 128, 100},
  };
  for (const Case &c : cases) {
    g_MaskOverlayTrans = c.trans;
    uint8_t px[4] = {0, 200, 0, c.alpha};
    BlendRowOverColor(nullptr, px, 1);
    EXPECT_NEAR(px[2], c.red, 1) << (int)c.alpha << " " << c.trans;
    EXPECT_NEAR(px[1], c.green, 1) << (int)c.alpha << " " << c.trans;
    EXPECT_EQ(px[3], c.alpha);
  }
  g_MaskOverlayColor = savedColor;
  g_MaskOverlayTrans = savedTrans;
}

TEST(Documents, PhantomWindowHoldsARecordAndMutexOfItsOwn) {
  EnsureDocFrame();
  HWND phantom = CreatePhantomWindow(g_frame);
  ASSERT_TRUE(phantom);
  ImageRecord *r = WindowRecord(phantom);
  ASSERT_TRUE(r);
  EXPECT_EQ(WindowRecord(r->Pane), r);
  EXPECT_TRUE(r->WindowState & WST_PHANTOM);
  EXPECT_TRUE(r->Status);
  ASSERT_TRUE(r->Mutex);
  EXPECT_EQ(WaitForSingleObject(r->Mutex, 0), WAIT_OBJECT_0);  // created free
  ReleaseMutex(r->Mutex);
  EXPECT_FALSE(IsWindowVisible(phantom));
  EXPECT_TRUE(ListImageWindows().empty() || WindowRecord(ListImageWindows()[0]) != r);  // not an image window
  DestroyWindow(phantom);
  Pump();
}

namespace {
struct KeyTask {
  HANDLE ready;
  UINT message = 0;
  WPARAM key = 0;
};
DWORD WINAPI KeyTaskProc(void *p) {
  KeyTask *k = (KeyTask *)p;
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
  SetEvent(k->ready);
  while (GetMessageA(&m, nullptr, 0, 0) > 0)
    if (m.message == WM_KEYUP) {
      k->message = m.message, k->key = m.wParam;
      break;
    }
  return 0;
}
}  // namespace

TEST(Documents, KeysForABusyImageGoToItsTask) {
  taskimages::SpillSetup spill("docs_spill_keys");
  HWND child = MakeWindow(tgafiles::MakePicture(8, 8, 6));
  ImageRecord *r = WindowRecord(child);
  KeyTask k;
  k.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, KeyTaskProc, &k, 0, &id);
  WaitForSingleObject(k.ready, INFINITE);
  r->TaskThreadId = id;  // as a task holding the image records itself
  SendMessageA(child, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(k.message, (UINT)WM_KEYUP);
  EXPECT_EQ(k.key, (WPARAM)VK_ESCAPE);
  r->TaskThreadId = 0;
  CloseHandle(thread);
  CloseHandle(k.ready);
  Destroy(child);
}

TEST(Documents, ZoomToolAndMoverToolActOnThePane) {
  taskimages::SpillSetup spill("docs_spill_tools", 65536);
  ASSERT_EQ(InitThreadOptions(1), 1);
  HWND child = MakeWindow(tgafiles::MakePicture(1200, 900, 12));
  ImageRecord *r = WindowRecord(child);
  SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)child, 0);
  SendMessageA(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)child, 0);
  Pump();
  ZoomCommand(r->Pane, CMD_View1to1, 0, POINT{0, 0});
  Pump();
  ASSERT_EQ(r->ZoomXNum, 1);
  ASSERT_EQ(r->ZoomXDen, 1);
  auto click = [&](WPARAM keys) {
    SendMessageA(r->Pane, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(50, 50));
    SendMessageA(r->Pane, WM_LBUTTONUP, keys, MAKELPARAM(50, 50));
    Pump();
  };

  // A zoom-tool click zooms in one level, with Shift out again.
  Options()->words[OB_TOOL] = CMD_ToolsZoom;
  click(0);
  EXPECT_GT(r->ZoomXNum, r->ZoomXDen);
  EXPECT_EQ(std::string(UpdateImageTitle(child)).find("(untitled) ("), 0u);
  click(MK_SHIFT);
  EXPECT_EQ(r->ZoomXNum, r->ZoomXDen);
  EXPECT_EQ(std::string(UpdateImageTitle(child)), "(untitled) (1:1)");

  // The mover drags the view with the mouse; Shift keeps it horizontal.
  Options()->words[OB_TOOL] = CMD_ToolsMover;
  const int x0 = r->OriginX, y0 = r->OriginY;
  SendMessageA(r->Pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
  SendMessageA(r->Pane, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(170, 150));
  SendMessageA(r->Pane, WM_LBUTTONUP, 0, MAKELPARAM(170, 150));
  EXPECT_EQ(r->OriginX, x0 - 30);
  EXPECT_EQ(r->OriginY, y0);
  Options()->words[OB_TOOL] = 0;
  Destroy(child);
  InitThreadOptions(0);
}

// An image window's life with the status bar: made, painted, scrolled both
// ways with the bars, zoomed with the zoom tool's band and back to 1:1, its
// messages in the status bar, then closed with the bar. Each GDI object and
// DC the program makes is counted through the test program's import table
// (the core is linked into it): a paint that leaks a DC or a bitmap shows
// there. GetGuiResources is compared too where it answers (not under wine).
TEST(Documents, PaintScrollZoomAndStatusLeaveNoGdiObjectBehind) {
  const std::set<std::string> patched = gdicount::PatchImports(GetModuleHandleA(nullptr));
  for (const char *name :
       {"GetDC", "ReleaseDC", "CreateCompatibleDC", "DeleteDC", "CreateCompatibleBitmap", "DeleteObject"})
    ASSERT_TRUE(patched.count(name)) << name << " is not imported by the test program";
  taskimages::SpillSetup spill("docs_spill_gdi", 65536);
  ASSERT_EQ(InitThreadOptions(1), 1);
  EnsureDocFrame();
  const int32_t savedVisible = g_StatusWindowVisible;
  auto life = [](int seed) {
    g_StatusWindowVisible = 1;
    ToggleStatusBar();
    ASSERT_TRUE(GetStatusBar());
    HWND child = MakeWindow(tgafiles::MakePicture(500, 400, seed));
    ImageRecord *r = WindowRecord(child);
    SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)child, 0);
    MoveWindow(child, 0, 0, 320, 240, TRUE);  // smaller than the picture: scroll bars
    ZoomCommand(r->Pane, CMD_View1to1, 0, POINT{0, 0});
    Pump();
    InvalidateScreenCache(r);
    InvalidateRect(r->Pane, nullptr, FALSE);
    UpdateWindow(r->Pane);
    ASSERT_TRUE(r->ImageState & IS_VSCROLL) << "the picture must be larger than its window";
    for (UINT bar : {WM_VSCROLL, WM_HSCROLL}) {
      int moved = 0;  // a line at an edge of the picture moves nothing
      for (WPARAM code : {SB_LINEDOWN, SB_LINEUP, SB_LINEUP, SB_LINEDOWN}) {
        const int x = r->OriginX, y = r->OriginY;
        SendMessageA(r->Pane, bar, code, 0);
        UpdateWindow(r->Pane);
        moved += r->OriginX != x || r->OriginY != y;
      }
      EXPECT_GE(moved, 2) << (bar == WM_VSCROLL ? "no vertical scroll" : "no horizontal scroll");
    }
    Options()->words[OB_TOOL] = CMD_ToolsZoom;
    SendMessageA(r->Pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    SendMessageA(r->Pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 60));
    SendMessageA(r->Pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 80));
    SendMessageA(r->Pane, WM_LBUTTONUP, 0, MAKELPARAM(100, 80));
    Options()->words[OB_TOOL] = 0;
    Pump();
    EXPECT_GT(r->ZoomXNum, r->ZoomXDen) << "the band did not zoom in";
    ZoomCommand(r->Pane, CMD_View1to1, 0, POINT{0, 0});
    StatusPrintf(child, "Reading picture %d", seed);
    Pump();
    Destroy(child);
    g_StatusWindowVisible = 0;
    ToggleStatusBar();
    Pump();
  };
  life(20);  // the first one makes what is kept for later ones (caches, brushes)
  const size_t live = gdicount::Live(), made = gdicount::MadeSoFar();
  const DWORD gui = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int seed : {21, 22, 23}) life(seed);
  EXPECT_GT(gdicount::MadeSoFar(), made + 3 * 4) << "the count saw too little of the drawing";
  EXPECT_EQ(gdicount::Live(), live) << "GDI objects or DCs made and never freed";
  if (gui) {
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gui);
  }
  g_StatusWindowVisible = savedVisible;
  InitThreadOptions(0);
}

// The zoom tool's band holds a DC while the button is down; when another
// window takes the mouse before the button comes up, the band ends and the
// DC goes back.
TEST(Documents, ZoomToolBandLosingTheMouseGivesItsDcBack) {
  gdicount::PatchImports(GetModuleHandleA(nullptr));
  taskimages::SpillSetup spill("docs_spill_band", 65536);
  ASSERT_EQ(InitThreadOptions(1), 1);
  HWND child = MakeWindow(tgafiles::MakePicture(300, 200, 31));
  ImageRecord *r = WindowRecord(child);
  SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)child, 0);
  Pump();
  Options()->words[OB_TOOL] = CMD_ToolsZoom;
  const size_t live = gdicount::Live();
  SendMessageA(r->Pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  SendMessageA(r->Pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 50));
  EXPECT_EQ(GetCapture(), r->Pane);
  EXPECT_GT(gdicount::Live(), live) << "the band holds no DC of its own";
  SetCapture(g_frame);  // another window takes the mouse
  ReleaseCapture();
  EXPECT_EQ(gdicount::Live(), live) << "the band's DC was kept after the capture was lost";
  Options()->words[OB_TOOL] = 0;
  Destroy(child);
  InitThreadOptions(0);
}

TEST(Documents, MinimisedWindowShowsItsPictureFittedCentredAndUpright) {
  ActiveWindow w("docs_spill_iconic", 30, 20, 13);
  const COLORREF back = RGB(1, 2, 3);
  auto isBack = [](const uint8_t *px) { return px[0] == 3 && px[1] == 2 && px[2] == 1; };
  std::vector<uint8_t> out;
  w.Show();  // shown before it was minimised: the cache holds it
  ASSERT_EQ(BuildIconicPicture(w.r, 16, 16, back, out), 1);
  ASSERT_EQ(out.size(), 16u * 16u * 4u);
  auto at = [&](int x, int y) { return &out[((size_t)y * 16 + x) * 4]; };
  // 30 x 20 fits as 16 x 10: three background rows above and below.
  for (int y = 0; y < 16; y++) EXPECT_EQ(isBack(at(8, y)), y < 3 || y >= 13) << "row " << y;
  for (int x = 0; x < 16; x++) EXPECT_FALSE(isBack(at(x, 8))) << "column " << x;
  // The top of the picture is the image's top row (row 0 is the bottom one).
  const uint8_t *topLeft = w.picture.row(w.picture.h - 1);
  EXPECT_EQ(memcmp(at(0, 3), topLeft, 3), 0);
  const uint8_t *bottomLeft = w.picture.row(1);  // 10 of 20 rows: the last shown is row 1
  EXPECT_EQ(memcmp(at(0, 12), bottomLeft, 3), 0);

  // Without an image only the background is drawn.
  ASSERT_EQ(BuildIconicPicture(nullptr, 4, 4, back, out), 0);
  for (size_t i = 0; i < out.size(); i += 4) EXPECT_TRUE(isBack(&out[i]));
}

TEST(Documents, RectangleRoutines) {
  struct Case {
    RECT a, b;
    int meets;
    RECT out;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, 1, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {10, 10, 20, 20}, 1, {10, 10, 10, 10}},  // a shared corner is inside both
      {{0, 0, 10, 10}, {11, 0, 20, 10}, 0, {-1, -1, -1, -1}},
      {{0, 0, 10, 10}, {0, 11, 10, 20}, 0, {-1, -1, -1, -1}},
  };
  for (const Case &c : cases) {
    RECT out = {-1, -1, -1, -1};
    EXPECT_EQ(IntersectRects(&c.a, &c.b, &out), c.meets);
    EXPECT_TRUE(EqualRect(&out, &c.out)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
  }
  RECT a = {1, 2, 3, 4}, out = {};
  EXPECT_EQ(IntersectRects(&a, nullptr, &out), 1);
  EXPECT_TRUE(EqualRect(&out, &a));

  ActiveWindow w("docs_spill_rects", 40, 30, 14);
  RECT client;
  GetClientRect(w.r->Pane, &client);
  RECT partly = {-5, -5, 10, client.bottom + 7};
  EXPECT_TRUE(ClipRectToClient(&partly, w.r->Pane));
  RECT want = {0, 0, 10, client.bottom};
  EXPECT_TRUE(EqualRect(&partly, &want));
  RECT outside = {client.right + 1, 0, client.right + 9, 5};
  EXPECT_FALSE(ClipRectToClient(&outside, w.r->Pane));

  // The cache's pixels go to the pane's device context.
  w.Show();
  ASSERT_TRUE(w.r->Cache);
  ASSERT_EQ(client.right, 40);
  ASSERT_EQ(client.bottom, 30);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 40, bi.bmiHeader.biHeight = -30;
  bi.bmiHeader.biPlanes = 1, bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  HDC held = w.r->PaneDC;
  w.r->PaneDC = mem;
  RepaintFromScreenCache(w.r, nullptr);
  w.r->PaneDC = held;
  GdiFlush();
  for (POINT p : {POINT{0, 0}, POINT{5, 7}, POINT{39, 29}}) {
    const uint8_t *shown = (const uint8_t *)bits + ((size_t)p.y * 40 + p.x) * 4;
    const uint8_t *image = w.picture.row(29 - p.y) + (size_t)p.x * 4;  // window rows run down
    EXPECT_EQ(memcmp(shown, image, 3), 0) << p.x << "," << p.y;
  }
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
}

TEST(Documents, OwnFileVersionSplitsTheVersionText) {
  struct Case {
    const char *text;
    int ok, major, minor;
  } cases[] = {
      {"1.2.3.4", 1, 1, 23}, {"10.0.5", 1, 10, 5}, {"2.12.1", 1, 2, 121}, {"3", 1, 3, 0},
      {"", 0, 0, 0},         {"x.1", 0, 0, 0},     {nullptr, 0, 0, 0},
  };
  for (const Case &c : cases) {
    int major = -1, minor = -1;
    EXPECT_EQ(ParseFileVersion(c.text, &major, &minor), c.ok) << (c.text ? c.text : "(null)");
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
  }
  int major = -1, minor = -1;
  EXPECT_EQ(GetOwnFileVersion(&major, &minor), 1);  // this program carries the product's version block
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 0);
}

TEST(Documents, MaximisedWindowsModeIsFollowedByNewAndRestoredWindows) {
  taskimages::SpillSetup spill("docs_spill_maxmode");
  tgafiles::Picture p = tgafiles::MakePicture(20, 16, 15);
  auto bordered = [](HWND child) { return (GetWindowLongPtrA(WindowRecord(child)->Pane, GWL_STYLE) & WS_BORDER) != 0; };
  HWND a = MakeWindow(p);
  MoveWindow(a, 0, 0, 200, 200, TRUE);
  Pump();
  EXPECT_FALSE(IsMaximisedWindowsMode());
  EXPECT_TRUE(bordered(a));  // a small image in a normal window has a border
  SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)a, 0);
  SendMessageA(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)a, 0);
  Pump();
  EXPECT_TRUE(IsMaximisedWindowsMode());
  EXPECT_FALSE(bordered(a));

  HWND b = MakeWindow(p);
  Pump();
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_FALSE(bordered(b));
  ImageFileInfo info = {};
  info.Width = 20, info.Height = 16, info.BitsPerPixel = 24;
  bool titled = false;
  for (const InfoRow &row : BuildInfoRows(&info, nullptr, WindowRecord(b), 1))
    if (row.label == "Window:") titled = row.value == UpdateImageTitle(b);
  EXPECT_TRUE(titled);

  // Minimised and restored among maximised windows, it is maximised again.
  ShowWindow(b, SW_MINIMIZE);
  Pump();
  ASSERT_TRUE(IsIconic(b));
  SendMessageA(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)a, 0);
  Pump();
  ShowWindow(b, SW_RESTORE);
  Pump();
  EXPECT_TRUE(IsZoomed(b));

  // Once every window is restored, new ones come up restored.
  for (HWND w : {a, b}) SendMessageA(g_mdiClient, WM_MDIRESTORE, (WPARAM)w, 0);
  Pump();
  EXPECT_FALSE(IsMaximisedWindowsMode());
  HWND c = MakeWindow(p);
  Pump();
  EXPECT_FALSE(IsZoomed(c));
  for (HWND w : {a, b, c}) Destroy(w);
}

// A window made untitled and named by its load afterwards (as a metafile's
// is) shows in the Window menu's list under its name, as every title change does.
TEST(Documents, TheWindowListNamesAWindowByTheTitleItsLoadGivesIt) {
  taskimages::SpillSetup spill("docs_spill_windowlist");
  EnsureDocFrame();
  HMENU bar = CreateMenu(), list = CreatePopupMenu();
  AppendMenuA(list, MF_STRING, 100, "&Cascade");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)list, "&Window");  // kept: the client holds it
  SendMessageA(g_mdiClient, WM_MDISETMENU, 0, (LPARAM)list);
  auto listed = [&] {
    std::vector<std::string> names;
    for (int i = 0, n = GetMenuItemCount(list); i < n; i++) {
      char text[256] = "";
      if (GetMenuItemID(list, i) >= FIRST_MDI_CHILD_ID &&
          GetMenuStringA(list, (UINT)i, text, sizeof text, MF_BYPOSITION))
        names.push_back(text);
    }
    return names;
  };
  tgafiles::Picture p = tgafiles::MakePicture(20, 16, 15);
  HWND a = MakeWindow(p), b = MakeWindow(p);
  Pump();
  ImageRecord *r = WindowRecord(b);
  CopyText(r->FileName, sizeof r->FileName, "late.wmf");
  SetWindowTextA(b, UpdateImageTitle(b));
  Pump();
  const std::vector<std::string> names = listed();
  // Each entry is "&n title".
  std::set<std::string> titles;
  for (const std::string &n : names) titles.insert(n.substr(n.find(' ') + 1));
  EXPECT_EQ(titles, (std::set<std::string>{"late.wmf (1:1)", UpdateImageTitle(a)}));
  for (HWND w : {a, b}) Destroy(w);
}

TEST(Documents, TargaInformationPageTexts) {
  TgaHeaderBlock b{};
  strcpy(b.author, "Ann");
  strcpy(b.comments[3], "fourth");
  b.keyColor = 0x80102030;  // alpha, red, green, blue
  b.versionNumber = 123, b.versionLetter = 'b';
  struct Case {
    uint16_t num, den;
    uint8_t attributes;
    const char *aspect, *kind;
  } cases[] = {{3, 2, 3, "1.50", "Yes"}, {5, 0, 4, "1.00", "Yes, pre-multiplied"}, {1, 1, 9, "1.00", "(unknown)"}};
  for (const Case &c : cases) {
    b.aspectNum = c.num, b.aspectDen = c.den, b.attributesType = c.attributes;
    std::map<std::string, std::string> t;
    for (const InfoRow &row : TgaInfoPageTexts(b)) t[row.label] = row.value;
    EXPECT_EQ(t["15901"], "Ann");
    EXPECT_EQ(t["15905"], "fourth");
    EXPECT_EQ(t["15911"], "1.23b");
    EXPECT_EQ(t["15913"], c.aspect);
    EXPECT_EQ(t["15914"], "Red=16, Grn=32, Blu=48, Alpha=128");
    EXPECT_EQ(t["15915"], c.kind);
  }
}

// What the information sheet showed, read while it is open, then closed.
struct SeenSheet {
  std::string caption;
  int pages = -1;  // -1: a plain dialog without tabs
  std::string author, job, comment;
};
SeenSheet g_seen;

BOOL CALLBACK FindOurDialog(HWND w, LPARAM out) {
  char cls[32];
  GetClassNameA(w, cls, sizeof cls);
  if (strcmp(cls, "#32770") || !IsWindowVisible(w)) return TRUE;
  *(HWND *)out = w;
  return FALSE;
}

void CALLBACK InspectSheet(HWND, UINT, UINT_PTR id, DWORD) {
  HWND sheet = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindOurDialog, (LPARAM)&sheet);
  if (!sheet) return;
  KillTimer(nullptr, id);
  char text[256];
  GetWindowTextA(sheet, text, sizeof text);
  g_seen.caption = text;
  HWND tabs = (HWND)SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0);
  if (tabs) {
    g_seen.pages = (int)SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0);
    SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    HWND page = (HWND)SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    GetDlgItemTextA(page, 15901, text, sizeof text);
    g_seen.author = text;
    GetDlgItemTextA(page, 15906, text, sizeof text);
    g_seen.job = text;
    GetDlgItemTextA(page, 15902, text, sizeof text);
    g_seen.comment = text;
  }
  PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
}

TEST(Documents, ATargaFileWithExtensionTextsGetsTheInformationPage) {
  EnsureDocFrame();
  tgafiles::Folder folder("docs_sheet");
  const std::string path = folder.path("noted.tga");
  tgafiles::Kind kind;
  kind.extension = true;
  ASSERT_TRUE(tgafiles::WriteFile(path, tgafiles::Encode(tgafiles::MakePicture(6, 4, 16), kind)));
  struct Case {
    uint32_t flags;
    int pages;
    const char *author;
  } cases[] = {{IF_MOREINFO, 2, "Ann"}, {0, -1, ""}};
  for (const Case &c : cases) {
    ImageFileInfo info = {};
    info.FormatId = FMT_TARGA;
    info.Width = 6, info.Height = 4, info.BitsPerPixel = 24, info.Flags = c.flags;
    g_seen = SeenSheet{};
    SetTimer(nullptr, 0, 50, InspectSheet);
    ShowImageInfo(&info, path.c_str(), nullptr, 0);
    EXPECT_EQ(g_seen.caption, "File Information");
    EXPECT_EQ(g_seen.pages, c.pages);
    EXPECT_EQ(g_seen.author, c.author);
    if (c.pages == 2) {
      EXPECT_EQ(g_seen.job, "Job 7");
      EXPECT_EQ(g_seen.comment, "first line");
    }
  }
}
