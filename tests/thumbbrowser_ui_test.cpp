// The Thumbnails Browser as its user drives it, in the whole program at the
// settings of a first start: pages of 20 and the scroll bar (a scroll while
// thumbnails are being made only stops them), the selection boxes with Ctrl,
// the file types, a double click that opens, a file its reader refuses
// (the crossed box, no message), the catalog's options and its
// place for a read-only folder, Copy, Rename and Delete, the shell's folder
// tree, the Open dialogs giving way to the browser, and the queue line that
// sets the browser's options. Every picture is of one colour, so a slot's
// middle pixel tells which file it shows.
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using program::Running;

// The colour of picture i, as the screen shows it.
COLORREF ColourOf(int i) { return RGB(40 + 8 * i, 220 - 6 * i, (60 + 37 * i) & 255); }

// A Targa file of w x h pixels of one colour, written by hand from the
// format's layout: 24 bits, bottom row first; run-length packets (type 10,
// at most 128 pixels each, within a row) when rle.
bool SolidTarga(const std::string &path, int w, int h, COLORREF c, bool rle = false) {
  std::string b(18, '\0');
  b[2] = rle ? 10 : 2;
  b[12] = (char)(w & 255), b[13] = (char)(w >> 8), b[14] = (char)(h & 255), b[15] = (char)(h >> 8);
  b[16] = 24;
  const char px[3] = {(char)GetBValue(c), (char)GetGValue(c), (char)GetRValue(c)};
  std::string row;
  if (rle) {
    for (int left = w; left > 0; left -= 128) {
      row += (char)(0x80 | (std::min(left, 128) - 1));
      row.append(px, 3);
    }
  } else {
    for (int x = 0; x < w; x++) row.append(px, 3);
  }
  b.reserve(b.size() + row.size() * h);
  for (int y = 0; y < h; y++) b += row;
  return libfiles::WriteAll(path, b);
}

// The same as a Windows bitmap: 24 bits, bottom row first, rows padded to
// four bytes.
bool SolidBmp(const std::string &path, int w, int h, COLORREF c) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t size = 54 + (uint32_t)stride * h;
  std::string b(54, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; i++) b[at + i] = (char)(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, (uint32_t)w, 4), put(22, (uint32_t)h, 4);
  put(26, 1, 2), put(28, 24, 2), put(34, (uint32_t)stride * h, 4);
  std::string row;
  for (int x = 0; x < w; x++) row += {(char)GetBValue(c), (char)GetGValue(c), (char)GetRValue(c)};
  row.resize(stride, '\0');
  for (int y = 0; y < h; y++) b += row;
  return libfiles::WriteAll(path, b);
}

struct Folder {
  std::string dir, pics;
};

// A first start's program folder with pics\ named in its settings as the
// folder images come from.
bool MakeFolder(const char *name, Folder *f) {
  f->dir = program::FirstStartFolder(name);
  if (f->dir.empty()) return false;
  f->pics = ui::JoinPath(f->dir, "pics");
  CreateDirectoryA(f->pics.c_str(), nullptr);
  return program::SetIniValue(f->dir, "ImageFilePath", ui::WinPath(f->pics));
}

HWND WaitBrowser(const Running &r) {
  return ui::WaitTop({.title = "Thumbnails Browser", .pid = r.app.pid, .visible = true}, ui::kStartWait);
}
HWND OpenBrowser(const Running &r) { return ui::ChooseMenuByKeys(r.frame, 'F', 'H') ? WaitBrowser(r) : nullptr; }
HWND Item(HWND dlg, int id) { return ui::FindChild(dlg, {.id = id}); }
HWND Box(HWND dlg, int k) { return Item(dlg, IDC_TN_BOX0 + k); }
HWND Select(HWND dlg, int k) { return Item(dlg, IDC_TN_SELECT0 + k); }
bool Checked(HWND w) { return SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// What the middle of slot k shows.
COLORREF Middle(HWND dlg, int k) {
  const ui::Picture p = ui::Capture(Box(dlg, k), true);
  return p.width > 0 ? p.At(p.width / 2, p.height / 2) : CLR_INVALID;
}
// The page is made once the selection boxes of its files are enabled: slots
// 0 to n-1 hold files; the rest stay off.
bool PageMade(HWND dlg, int n) {
  for (int k = 0; k < 20; k++)
    if (ui::IsEnabled(Select(dlg, k)) != (k < n)) return false;
  return true;
}
// Slot k shows picture first + k for the n slots of the page.
::testing::AssertionResult Shows(HWND dlg, const std::vector<int> &pictures) {
  for (size_t k = 0; k < pictures.size(); k++)
    if (Middle(dlg, (int)k) != ColourOf(pictures[k]))
      return ::testing::AssertionFailure() << "slot " << k << " shows " << std::hex << Middle(dlg, (int)k)
                                           << " for picture " << std::dec << pictures[k];
  return ::testing::AssertionSuccess();
}

// An empty slot: its middle shows the face its corner shows.
bool Empty(HWND box) {
  const ui::Picture p = ui::Capture(box, true);
  return p.width > 8 && p.At(p.width / 2, p.height / 2) == p.At(4, 4);
}
// The no-thumbnail picture: two dark diagonals across the box's face. The
// picture fills the box inside its 2-pixel frame, from corner to corner.
bool Crossed(HWND box) {
  const ui::Picture p = ui::Capture(box, true);
  const int w = p.width, h = p.height;
  if (w < 16 || h < 16) return false;
  // Black lines, faded with the box's face while the picture stands for none.
  auto dark = [&](int x, int y) {
    for (int dy = -1; dy <= 1; dy++) {
      const COLORREF c = p.At(x, y + dy);
      if (c != CLR_INVALID && GetRValue(c) < 0xA0 && GetGValue(c) < 0xA0 && GetBValue(c) < 0xA0) return true;
    }
    return false;
  };
  for (int x : {w / 4, w / 2 - 3, 3 * w / 4}) {
    const int down = (int)((int64_t)x * h / w);
    if (!dark(2 + x, 2 + down) || !dark(2 + x, 2 + h - 1 - down)) return false;
  }
  const COLORREF off = p.At(w / 2, 2 + h / 8);  // between the diagonals
  return GetRValue(off) >= 0xD0 && GetGValue(off) >= 0xD0 && GetBValue(off) >= 0xD0;
}
// The dialogs of the program up besides the one given: a message box.
std::vector<HWND> OtherDialogs(const Running &r, HWND dlg) {
  std::vector<HWND> others;
  for (HWND w : ui::TopWindows({.cls = "#32770", .pid = r.app.pid, .visible = true}))
    if (w != dlg) others.push_back(w);
  return others;
}

int ScrollPos(HWND dlg) { return (int)SendMessageA(Item(dlg, IDC_TN_SCROLL), SBM_GETPOS, 0, 0); }
// A click on the scroll bar's track just above its lower arrow (page down)
// or just below its upper one (page up).
bool ClickTrack(HWND dlg, bool down) {
  HWND bar = Item(dlg, IDC_TN_SCROLL);
  const RECT c = ui::ClientRect(bar);
  const int arrow = c.right, track = c.bottom - 2 * arrow;
  const bool sent = ui::Click(bar, c.right / 2, down ? c.bottom - arrow - track / 12 : arrow + track / 12);
  // The bar tracks the mouse until its button is up: let it see that first.
  return sent && ui::Settle(bar);
}

bool CloseBrowser(HWND dlg) { return ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg); }

// The context menu of slot k and its item by letter.
bool ContextCommand(const Running &r, HWND dlg, int k, char letter) {
  if (!ui::Foreground(dlg) || !ui::Click(Box(dlg, k), 20, 20, ui::kRight)) return false;
  if (!ui::WaitTop({.cls = "#32768", .pid = r.app.pid, .visible = true})) return false;
  return ui::SendKey(letter);
}

std::string Catalog(const std::string &folder) { return libfiles::ReadAll(ui::JoinPath(folder, "!thmnail.cat")); }

// Every "!thmnail.cat" under folder, searched through its subfolders.
void FindCatalogs(const std::string &folder, std::vector<std::string> *found) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(ui::JoinPath(folder, "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      FindCatalogs(ui::JoinPath(folder, name), found);
    else if (name == "!thmnail.cat")
      found->push_back(ui::JoinPath(folder, name));
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

FILETIME WriteTime(const std::string &path) {
  FILETIME t{};
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) GetFileTime(h, nullptr, nullptr, &t), CloseHandle(h);
  return t;
}
bool SetWriteTime(const std::string &path, FILETIME t) {
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool ok = h != INVALID_HANDLE_VALUE && SetFileTime(h, nullptr, nullptr, &t);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return ok;
}

// The text of the tree's selected item and of its parent, read from the
// program's memory; empty when nothing is selected.
std::string TreeItemText(HWND tree, HTREEITEM item) {
  if (!item) return "";
  DWORD pid = 0;
  GetWindowThreadProcessId(tree, &pid);
  HANDLE p = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!p) return "";
  char *mem = (char *)VirtualAllocEx(p, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  std::string text;
  if (mem) {
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = mem + 1024;
    it.cchTextMax = 260;
    char buf[261] = {};
    if (WriteProcessMemory(p, mem, &it, sizeof it, nullptr) && SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)mem) &&
        ReadProcessMemory(p, mem + 1024, buf, 260, nullptr))
      text = buf;
    VirtualFreeEx(p, mem, 0, MEM_RELEASE);
  }
  CloseHandle(p);
  return text;
}
HTREEITEM TreeNext(HWND tree, UINT how, HTREEITEM from = nullptr) {
  return (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, how, (LPARAM)from);
}

}  // namespace

// 23 pictures make 5 rows. The first page holds large pictures: a page
// down while they are being made only stops the making, the next
// one shows row 1: files 5 to 22 in slots 0 to 17, slots 18 and 19 empty.
// Ctrl+click on a selection box clears every file of the view, those not
// shown too; a double click on a slot opens its file.
TEST(ThumbBrowserUi, PagesScrollSelectAndOpen) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tb_pages", &f));
  for (int i = 0; i < 23; i++) {
    char name[16];
    snprintf(name, sizeof name, "f%02d.tga", i);
    const bool big = i < 20;
    ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, name), big ? 2400 : 40, big ? 1800 : 30, ColourOf(i), big));
  }
  Running r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  int low = -1, high = -1;
  GetScrollRange(Item(dlg, IDC_TN_SCROLL), SB_CTL, &low, &high);
  EXPECT_EQ(high - low + 1, 5) << "5 rows";
  ASSERT_TRUE(ui::Foreground(dlg));
  // Once the page thread has cleared the page it makes the large pictures
  // for a while: a page down meanwhile only stops it.
  ASSERT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(Select(dlg, 19)); }, ui::kStartWait));
  ASSERT_TRUE(ClickTrack(dlg, true));
  ASSERT_TRUE(ui::Settle(dlg));
  EXPECT_EQ(ScrollPos(dlg), 0) << "a scroll while the page is made only stops it";
  // Once the making has stopped, a page down moves (one still ending only stops again).
  EXPECT_TRUE(ui::WaitUntil([&] { return ClickTrack(dlg, true) && ui::Settle(dlg) && ScrollPos(dlg) == 1; }));
  // Looked at four times a second: the test's own looks cost the machine too.
  std::vector<int> row1;
  for (int i = 5; i < 23; i++) row1.push_back(i);
  EXPECT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 18) && Shows(dlg, row1); }, ui::kStartWait, 250))
      << Shows(dlg, row1).message();
  for (int k : {18, 19}) EXPECT_TRUE(Empty(Box(dlg, k))) << "slot " << k << " stays empty";
  ui::Screenshot(dlg, "thumbbrowser_row1.bmp");

  // Every file starts selected; Ctrl+click clears the whole view.
  for (int k = 0; k < 18; k++) EXPECT_TRUE(Checked(Select(dlg, k))) << k;
  ASSERT_TRUE(ui::ClickWith(Select(dlg, 3), 5, 5, ui::kCtrl));
  EXPECT_TRUE(ui::WaitUntil([&] {
    for (int k = 0; k < 18; k++)
      if (Checked(Select(dlg, k))) return false;
    return true;
  }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ClickTrack(dlg, false) && ui::Settle(dlg) && ScrollPos(dlg) == 0; }));
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 20); }, ui::kStartWait, 250));
  for (int k = 0; k < 20; k++) EXPECT_FALSE(Checked(Select(dlg, k))) << "file " << k << " was not shown then";

  // A double click on f07's slot opens it.
  ASSERT_TRUE(ui::DoubleClick(Box(dlg, 7), 20, 20));
  EXPECT_TRUE(ui::WaitGone(dlg));
  EXPECT_TRUE(program::WaitFileChild(r, "f07.tga"));
  program::Exit(r);
}

// A file whose reader refuses it (a .tga of no Targa type) makes no thumbnail
// and no sound: its slot shows the crossed box between its neighbours'
// pictures, and no message box comes up, from the browser's page thread nor
// from the Open dialog's preview, which shows the crossed box for it too.
TEST(ThumbBrowserUi, ARefusedFileShowsTheCrossedBoxWithoutAMessage) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tb_refused", &f));
  ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, "a.tga"), 30, 20, ColourOf(0)));
  // A Targa header of 30 x 20 pixels at 24 bits whose image type (99) is none.
  std::string refused(18 + 30 * 20 * 3, '\0');
  refused[2] = 99, refused[12] = 30, refused[14] = 20, refused[16] = 24;
  ASSERT_TRUE(libfiles::WriteAll(ui::JoinPath(f.pics, "b.tga"), refused));
  ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, "c.tga"), 30, 20, ColourOf(2)));
  Running r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  // A box the reader shows would hold the page thread before slot 1 is done.
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 3) || !OtherDialogs(r, dlg).empty(); }, ui::kStartWait));
  ASSERT_TRUE(ui::Settle(dlg));
  for (HWND w : OtherDialogs(r, dlg)) ADD_FAILURE() << "a box: " << ui::ReadMessageBox(w).text;
  ASSERT_TRUE(PageMade(dlg, 3));
  EXPECT_EQ(Middle(dlg, 0), ColourOf(0));
  EXPECT_TRUE(ui::WaitUntil([&] { return Crossed(Box(dlg, 1)); })) << "the refused file's slot";
  EXPECT_EQ(Middle(dlg, 2), ColourOf(2));
  ui::Screenshot(dlg, "thumbbrowser_refused.bmp");
  // Selecting it says nothing either.
  ASSERT_TRUE(ui::Foreground(dlg));
  ASSERT_TRUE(ui::Click(Box(dlg, 1), 20, 20));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Item(dlg, IDC_TN_PATH)).ends_with("\\b.tga"); }));
  ASSERT_TRUE(ui::Settle(dlg));
  EXPECT_TRUE(OtherDialogs(r, dlg).empty());
  ASSERT_TRUE(CloseBrowser(dlg));

  // The Open dialog (File > Open at a first start): a.tga's preview, then b.tga's.
  ASSERT_TRUE(ui::ChooseMenuByKeys(r.frame, 'F', 'O'));
  HWND open = ui::WaitTop({.title = "Open Image File", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(open);
  HWND box = ui::FindChild(open, {.cls = "Picture Box Class"});
  HWND list = ui::FindChild(open, {.cls = "SysListView32"});
  ASSERT_TRUE(box && list);
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 3; }));
  ASSERT_TRUE(ui::Foreground(open));
  ASSERT_TRUE(ui::Click(list, 30, 8));
  const RECT c = ui::ClientRect(box);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(box, c.right / 2, c.bottom / 2) == ColourOf(0); }));
  ASSERT_TRUE(ui::SendKey(VK_DOWN));
  EXPECT_TRUE(ui::WaitUntil([&] { return Crossed(box) || !OtherDialogs(r, open).empty(); }));
  ASSERT_TRUE(ui::Settle(open));
  for (HWND w : OtherDialogs(r, open)) ADD_FAILURE() << "a box: " << ui::ReadMessageBox(w).text;
  EXPECT_TRUE(Crossed(box)) << "b.tga's preview";
  ui::Screenshot(open, "thumbbrowser_refused_preview.bmp");
  ASSERT_TRUE(ui::PressButton(open, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(open));
  program::Exit(r);
}

// The file-type box shows the files of the type chosen with the mouse only;
// a queue line with its dialog opens the browser with the line's type and
// options, which stay for the next time.
TEST(ThumbBrowserUi, TypesFilterAndTheQueueLineSetsTheOptions) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tb_types", &f));
  // a.bmp (picture 0), b.tga (1), c.bmp (2), d.tga (3).
  ASSERT_TRUE(SolidBmp(ui::JoinPath(f.pics, "a.bmp"), 30, 20, ColourOf(0)));
  ASSERT_TRUE(SolidBmp(ui::JoinPath(f.pics, "c.bmp"), 30, 20, ColourOf(2)));
  ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, "b.tga"), 30, 20, ColourOf(1)));
  ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, "d.tga"), 30, 20, ColourOf(3)));
  Running r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 4); }, ui::kStartWait));
  EXPECT_TRUE(Shows(dlg, {0, 1, 2, 3}));
  HWND types = Item(dlg, IDC_TN_TYPES);
  EXPECT_EQ(ui::Text(types), "All Images");
  const int targa = (int)SendMessageA(types, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "Targa (*.TGA)");
  ASSERT_GE(targa, 0);
  ASSERT_TRUE(ui::Foreground(dlg));
  const RECT tc = ui::ClientRect(types);
  ASSERT_TRUE(ui::Click(types, tc.right / 2, tc.bottom / 2));
  HWND list = ui::WaitTop({.cls = "ComboLBox", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(list);
  const int top = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  const int height = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  ASSERT_GE(targa, top) << "Targa is in the dropped list's view";
  ASSERT_TRUE(ui::Click(list, 20, (targa - top) * height + height / 2));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(types) == "Targa (*.TGA)" && PageMade(dlg, 2); }, ui::kStartWait));
  EXPECT_TRUE(Shows(dlg, {1, 3}));
  ASSERT_TRUE(CloseBrowser(dlg));
  ASSERT_TRUE(DeleteFileA(ui::JoinPath(f.pics, "!thmnail.cat").c_str()));

  // The queue line: Targa, Read Only on, Fastopen off with its box shown,
  // the Use as Spill and Read Only boxes hidden, catalogs not written.
  ASSERT_TRUE(program::StartMacro(r,
                                  "[DIALOG] FILE:THUMBNAILS Type=TGA ReadOnly=YES FastOpen=NO AutoUpdate=YES "
                                  "WriteCatalog=NO ReadOnlyBox=NO FastOpenBox=YES UseAsSpillBox=NO\r\n"));
  dlg = WaitBrowser(r);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 2); }, ui::kStartWait)) << "Targa files only";
  EXPECT_TRUE(Shows(dlg, {1, 3}));
  EXPECT_EQ(ui::Text(Item(dlg, IDC_TN_TYPES)), "Targa (*.TGA)");
  EXPECT_TRUE(Checked(Item(dlg, IDC_TN_READONLY)));
  EXPECT_FALSE(ui::IsShown(Item(dlg, IDC_TN_READONLY)));
  EXPECT_FALSE(Checked(Item(dlg, IDC_TN_FASTOPEN)));
  EXPECT_TRUE(ui::IsShown(Item(dlg, IDC_TN_FASTOPEN)));
  EXPECT_FALSE(ui::IsShown(Item(dlg, IDC_TN_SPILL)));
  EXPECT_TRUE(Checked(Item(dlg, IDC_TN_AUTOUPDATE)));
  EXPECT_FALSE(Checked(Item(dlg, IDC_TN_SAVE)));
  ASSERT_TRUE(CloseBrowser(dlg));
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  // The choices stay: a later File > Thumbnails has them.
  dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 2); }, ui::kStartWait));
  EXPECT_EQ(ui::Text(Item(dlg, IDC_TN_TYPES)), "Targa (*.TGA)");
  EXPECT_FALSE(Checked(Item(dlg, IDC_TN_SAVE)));
  EXPECT_FALSE(ui::IsShown(Item(dlg, IDC_TN_SPILL)));
  ASSERT_TRUE(CloseBrowser(dlg));
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(f.pics, "!thmnail.cat"))) << "WriteCatalog=NO";
  program::Exit(r);
}

// Ctrl+Update All remakes a thumbnail the catalog holds as current (plain
// Update All keeps it); the catalog of a read-only folder goes to the
// mirror under the program's TNCATLOG folder; with Save Thumbnails off
// nothing is written and nothing is deleted, not even the catalog of a
// folder that has lost its pictures.
TEST(ThumbBrowserUi, CatalogOptionsAndPlace) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tb_catalog", &f));
  const std::string a = ui::JoinPath(f.pics, "a.tga"), b = ui::JoinPath(f.pics, "b.tga");
  ASSERT_TRUE(SolidTarga(a, 30, 20, ColourOf(0)));
  ASSERT_TRUE(SolidTarga(b, 30, 20, ColourOf(1)));
  Running r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 2); }, ui::kStartWait));
  ASSERT_TRUE(CloseBrowser(dlg));
  ASSERT_FALSE(Catalog(f.pics).empty());

  // b.tga becomes picture 2 under its old time: the catalog's stays current.
  const FILETIME t = WriteTime(b);
  ASSERT_TRUE(SolidTarga(b, 30, 20, ColourOf(2)));
  ASSERT_TRUE(SetWriteTime(b, t));
  dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 2); }, ui::kStartWait));
  EXPECT_TRUE(Shows(dlg, {0, 1})) << "from the catalog";
  ASSERT_TRUE(ui::Foreground(dlg));
  ASSERT_TRUE(ui::Click(Item(dlg, IDC_TN_UPDATEALL), 10, 8));
  // The click read, the page is made again on its thread: its slots are
  // empty until each comes.
  ASSERT_TRUE(ui::InputRead(dlg));
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        return ui::Settle(dlg) && PageMade(dlg, 2) && Shows(dlg, {0, 1});
      },
      ui::kStartWait))
      << "Update All keeps current thumbnails: " << Shows(dlg, {0, 1}).message();
  // A thumbnail made again would show picture 2 once its page is done.
  EXPECT_FALSE(ui::WaitUntil([&] { return Middle(dlg, 1) == ColourOf(2); }, 1000));
  ASSERT_TRUE(ui::ClickWith(Item(dlg, IDC_TN_UPDATEALL), 10, 8, ui::kCtrl));
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        return ui::Settle(dlg) && PageMade(dlg, 2) && Shows(dlg, {0, 2});
      },
      ui::kStartWait))
      << "Ctrl+Update All remakes them";
  ASSERT_TRUE(CloseBrowser(dlg));

  // With Save Thumbnails off: a new picture is made, but the catalog stays as it was ...
  const std::string kept = Catalog(f.pics);
  ASSERT_FALSE(kept.empty());
  ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, "c.tga"), 30, 20, ColourOf(3)));
  dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::Foreground(dlg));
  ASSERT_TRUE(Checked(Item(dlg, IDC_TN_SAVE)));
  ASSERT_TRUE(ui::Click(Item(dlg, IDC_TN_SAVE), 5, 5));
  ASSERT_TRUE(ui::WaitUntil([&] { return !Checked(Item(dlg, IDC_TN_SAVE)); }));
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 3) && Shows(dlg, {0, 2, 3}); }, ui::kStartWait));
  ASSERT_TRUE(CloseBrowser(dlg));
  EXPECT_EQ(Catalog(f.pics), kept) << "nothing written";
  // ... and when the folder has lost its pictures, it is not deleted either.
  for (const char *name : {"a.tga", "b.tga", "c.tga"}) ASSERT_TRUE(DeleteFileA(ui::JoinPath(f.pics, name).c_str()));
  dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(Checked(Item(dlg, IDC_TN_SAVE))) << "the choice stays";
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Settle(dlg) && PageMade(dlg, 0); }));
  ASSERT_TRUE(CloseBrowser(dlg));
  EXPECT_EQ(Catalog(f.pics), kept) << "nothing deleted";
  program::Exit(r);

  // A read-only folder: its catalog is written under TNCATLOG, not in it.
  const std::string ro = ui::JoinPath(f.dir, "ro");
  CreateDirectoryA(ro.c_str(), nullptr);
  ASSERT_TRUE(SolidTarga(ui::JoinPath(ro, "x.tga"), 30, 20, ColourOf(4)));
  ASSERT_TRUE(program::SetIniValue(f.dir, "ImageFilePath", ui::WinPath(ro)));
  ASSERT_TRUE(program::SetIniValue(f.dir, "ThumbnailOptionsFlag", "17"));
  // The folder's owner may not write it (wine keeps no read-only attribute of its own for folders).
  const std::string roHost = hostcmd::HostPath(ro);
  ASSERT_TRUE(hostcmd::Run("chmod a-w '" + roHost + "' && echo done", ui::JoinPath(f.dir, "chmod.txt")));
  ASSERT_TRUE(GetFileAttributesA(ro.c_str()) & FILE_ATTRIBUTE_READONLY);
  r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 1) && Shows(dlg, {4}); }, ui::kStartWait));
  ASSERT_TRUE(CloseBrowser(dlg));
  program::Exit(r);
  hostcmd::Run("chmod u+w '" + roHost + "' && echo done", ui::JoinPath(f.dir, "chmod.txt"));
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(ro, "!thmnail.cat")));
  std::vector<std::string> mirrored;
  FindCatalogs(ui::JoinPath(f.dir, "TNCATLOG"), &mirrored);
  ASSERT_EQ(mirrored.size(), 1u);
  EXPECT_NE(mirrored[0].find("\\ro\\!thmnail.cat"), std::string::npos) << mirrored[0];
  const std::string bytes = libfiles::ReadAll(mirrored[0]);
  EXPECT_EQ(bytes.substr(0, 4), "CNTZ");
  EXPECT_NE(bytes.find(std::string("x.tga") + '\0'), std::string::npos);
}

// Copy from a slot's menu into the same folder shows the copy at once;
// Rename and Delete change the disk and the page.
TEST(ThumbBrowserUi, CopyRenameAndDelete) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tb_files", &f));
  const std::string a = ui::JoinPath(f.pics, "a.tga"), b = ui::JoinPath(f.pics, "b.tga");
  ASSERT_TRUE(SolidTarga(a, 30, 20, ColourOf(0)));
  ASSERT_TRUE(SolidTarga(b, 30, 20, ColourOf(1)));
  const std::string bBytes = libfiles::ReadAll(b);
  Running r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 2); }, ui::kStartWait));

  ASSERT_TRUE(ContextCommand(r, dlg, 1, 'C'));
  HWND copy = ui::WaitTop({.title = "Copy File", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(copy);
  const std::string b2 = ui::JoinPath(f.pics, "b2.tga");
  ASSERT_TRUE(ui::TypeInto(Item(copy, IDC_COPY_TO), ui::WinPath(b2)));
  ASSERT_TRUE(ui::PressButton(copy, IDOK));
  ASSERT_TRUE(ui::WaitGone(copy));
  EXPECT_EQ(libfiles::ReadAll(b2), bBytes);
  EXPECT_EQ(libfiles::ReadAll(b), bBytes) << "the source stays";
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        return PageMade(dlg, 3) && Shows(dlg, {0, 1, 1});
      },
      ui::kStartWait))
      << "the copy shows at once";

  ASSERT_TRUE(ContextCommand(r, dlg, 2, 'R'));
  HWND ren = ui::WaitTop({.title = "Rename File", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(ren);
  const std::string c = ui::JoinPath(f.pics, "c.tga");
  ASSERT_TRUE(ui::TypeInto(Item(ren, IDC_RENAME_TO), ui::WinPath(c)));
  ASSERT_TRUE(ui::PressButton(ren, IDOK));
  ASSERT_TRUE(ui::WaitGone(ren));
  EXPECT_FALSE(ui::FileExists(b2));
  EXPECT_EQ(libfiles::ReadAll(c), bBytes);
  EXPECT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 3); }, ui::kStartWait));

  ASSERT_TRUE(ContextCommand(r, dlg, 0, 'D'));
  HWND ask = ui::WaitDialog(r.app.pid, dlg);
  ASSERT_TRUE(ask);
  const ui::MessageBoxInfo said = ui::ReadMessageBox(ask);
  EXPECT_EQ(said.caption, "Delete File");
  EXPECT_NE(said.text.find("a.tga"), std::string::npos) << said.text;
  ASSERT_TRUE(ui::PressButton(ask, IDYES));
  ASSERT_TRUE(ui::WaitGone(ask));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::FileExists(a); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 2) && Shows(dlg, {1, 1}); }, ui::kStartWait));
  ASSERT_TRUE(CloseBrowser(dlg));
  program::Exit(r);
}

// The Open dialog gives way to the browser when the setting's bit 0x200
// differs from the Ctrl key: Ctrl held on File > Open or on the toolbar's
// Open button swaps the two. The Ctrl of the shortcut Ctrl+O is the
// shortcut's own, not a choice: Ctrl+O gives what File > Open gives. At a
// first start that is the Open dialog; with the bit set, the browser, with
// no Fastopen or Use as Spill box, and what it opens opens.
TEST(ThumbBrowserUi, TheOpenDialogGivesWayToTheBrowser) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tb_open", &f));
  ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, "a.tga"), 30, 20, ColourOf(0)));
  ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, "b.tga"), 30, 20, ColourOf(1)));
  enum Way { kShortcut, kMenu, kMenuWithCtrl, kToolbarWithCtrl };
  const struct {
    Way way;
    const char *name;
    bool swaps;  // Ctrl counts
  } kWays[] = {
      {kShortcut, "Ctrl+O", false},
      {kMenu, "File > Open", false},
      {kMenuWithCtrl, "File > Open with Ctrl held", true},
      {kToolbarWithCtrl, "Ctrl+click on the toolbar's Open", true},
  };
  // The File menu by keys, its second item (Open) lit with the arrow key and
  // clicked with Ctrl held (a menu takes no Enter while Ctrl is down).
  auto menuWithCtrl = [](const Running &r) {
    const RECT fr = ui::WindowRect(r.frame);
    SetCursorPos(fr.left + 40, fr.top + 4);
    if (!ui::SendKey('F', ui::kAlt)) return false;
    HWND popup = ui::WaitTop({.cls = "#32768", .pid = r.app.pid, .visible = true});
    if (!popup || !ui::SendKey(VK_DOWN)) return false;
    // The lit item's band, below the first item.
    int top = -1, bottom = -1;
    const COLORREF lit[] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_MENUHILIGHT)};
    ui::WaitUntil([&] {
      const ui::Picture p = ui::Capture(popup, true);
      top = bottom = -1;
      for (int y = 4; y < p.height; y++) {
        const COLORREF c = p.At(6, y);
        if (c != lit[0] && c != lit[1]) continue;
        if (top < 0) top = y;
        bottom = y;
      }
      return top > 4;
    });
    return top > 4 && ui::ClickWith(popup, 20, (top + bottom) / 2, ui::kCtrl);
  };
  for (const char *flag : {"1", "513"}) {
    ASSERT_TRUE(program::SetIniValue(f.dir, "ThumbnailFlag", flag));
    const bool browserFirst = flag[0] == '5';
    Running r = program::StartIn(f.dir);
    ASSERT_TRUE(r.frame);
    bool opened = false;
    for (const auto &w : kWays) {
      SCOPED_TRACE(std::string("ThumbnailFlag=") + flag + ", " + w.name);
      ASSERT_TRUE(ui::Foreground(r.frame));
      switch (w.way) {
        case kShortcut: ASSERT_TRUE(ui::SendKey('O', ui::kCtrl)); break;
        case kMenu: ASSERT_TRUE(ui::ChooseMenuByKeys(r.frame, 'F', 'O')); break;
        case kMenuWithCtrl: ASSERT_TRUE(menuWithCtrl(r)); break;
        case kToolbarWithCtrl: {
          HWND button = ui::FindChild(r.frame, {.cls = CC_BITMAPBUTTON, .id = CMD_FileOpen});
          ASSERT_TRUE(button);
          ASSERT_TRUE(ui::ClickWith(button, 12, 12, ui::kCtrl));
          break;
        }
      }
      const bool browser = browserFirst != w.swaps;
      auto shown = [&](const char *title) { return ui::FindTop({.title = title, .pid = r.app.pid, .visible = true}); };
      ui::WaitUntil([&] { return shown("Thumbnails Browser") || shown("Open Image File"); });
      HWND dlg = shown(browser ? "Thumbnails Browser" : "Open Image File");
      ASSERT_TRUE(dlg) << (browser ? "the browser" : "the Open dialog") << " was expected";
      if (browser && !opened) {
        // What the browser opens opens; it hides the boxes the Open dialog has not.
        EXPECT_FALSE(ui::IsShown(Item(dlg, IDC_TN_FASTOPEN)));
        EXPECT_FALSE(ui::IsShown(Item(dlg, IDC_TN_SPILL)));
        EXPECT_TRUE(ui::IsShown(Item(dlg, IDC_TN_READONLY)));
        ASSERT_TRUE(ui::WaitUntil([&] { return PageMade(dlg, 2); }, ui::kStartWait));
        ASSERT_TRUE(ui::DoubleClick(Box(dlg, 1), 20, 20));
        EXPECT_TRUE(ui::WaitGone(dlg));
        EXPECT_TRUE(program::WaitFileChild(r, "b.tga"));
        opened = true;
        continue;
      }
      ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
      ASSERT_TRUE(ui::WaitGone(dlg));
    }
    program::Exit(r);
  }
}

// The tree variant opens itself down to the folder and selects it; a
// folder that no longer exists selects nothing and the browser keeps it;
// "C:\" keeps its backslash and ends at the drive.
TEST(ThumbBrowserUi, TheFolderTreeFindsTheFolder) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tb_tree", &f));
  ASSERT_TRUE(SolidTarga(ui::JoinPath(f.pics, "a.tga"), 30, 20, ColourOf(0)));
  const struct {
    std::string folder, path, selected;
  } kCases[] = {
      {ui::WinPath(f.pics), ui::WinPath(f.pics), "pics"},
      {ui::WinPath(ui::JoinPath(f.pics, "gone")), ui::WinPath(ui::JoinPath(f.pics, "gone")), ""},
      {"C:\\", "C:\\", "*"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.folder);
    ASSERT_TRUE(program::SetIniValue(f.dir, "ImageFilePath", c.folder));
    Running r = program::StartIn(f.dir);
    ASSERT_TRUE(r.frame);
    HWND dlg = OpenBrowser(r);
    ASSERT_TRUE(dlg);
    HWND tree = Item(dlg, IDC_TN_FOLDERS);
    ASSERT_EQ(ui::ClassName(tree), "SysTreeView32");
    // The tree is filled after the first paint of the page's captions.
    ASSERT_TRUE(ui::WaitUntil([&] { return TreeNext(tree, TVGN_ROOT) != nullptr; }, ui::kStartWait));
    ASSERT_TRUE(ui::Settle(dlg));
    const HTREEITEM sel = TreeNext(tree, TVGN_CARET);
    if (c.selected.empty()) {
      EXPECT_EQ(sel, nullptr) << TreeItemText(tree, sel);
    } else if (c.selected == "*") {
      EXPECT_NE(sel, nullptr);
    } else {
      EXPECT_EQ(TreeItemText(tree, sel), c.selected);
      EXPECT_EQ(TreeItemText(tree, TreeNext(tree, TVGN_PARENT, sel)), f.dir.substr(f.dir.find_last_of("\\/") + 1));
    }
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Item(dlg, IDC_TN_PATH)) == c.path; }))
        << ui::Text(Item(dlg, IDC_TN_PATH));
    ASSERT_TRUE(CloseBrowser(dlg));
    program::Exit(r);
  }
}
