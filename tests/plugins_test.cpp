// The plug-in host inside a test program: Ctrl held at the first scan loads
// nothing; the scan of a folder holding our
// test module builds the Acquire, Export and filter category menus with the
// command numbers from 6901 and enters the file-format plug-in, whose file
// information fills the drivers' record the drivers' way; module headers choose the transport (PE in process, NE
// refused by name, anything else nothing); the exception guard turns faults into the numbers of the result-code table;
// the table's messages for mapped and unknown codes.
#include "formats/plugins/pluginhost.h"
#include "formats/files/drivers.h"
#include "formats/files/imagefile.h"
#include "formats/files/registry.h"
#include "core/app/app.h"
#include "resources/resource.h"
#include "tests/support/boxcatcher.h"
#include "tests/uidriver/uidriver.h"
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct Item {
  std::string text;
  UINT id;  // 0 for popups and separators
};

std::vector<Item> Items(HMENU menu) {
  std::vector<Item> items;
  for (int i = 0; i < GetMenuItemCount(menu); i++) {
    char text[128] = "";
    GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    UINT id = GetMenuItemID(menu, i);
    items.push_back({text, id == (UINT)-1 ? 0u : id});
  }
  return items;
}

HMENU SubmenuNamed(HMENU menu, const std::string &name) {
  for (int i = 0; i < GetMenuItemCount(menu); i++) {
    char text[128] = "";
    GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    if (name == text) return GetSubMenu(menu, i);
  }
  return nullptr;
}

void ExpectItems(HMENU menu, const std::vector<Item> &want) {
  std::vector<Item> got = Items(menu);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(got[i].text, want[i].text) << i;
    EXPECT_EQ(got[i].id, want[i].id) << want[i].text;
  }
}

// First in this program: the first scan of the process.
TEST(PluginHost, CtrlHeldAtTheFirstScanLoadsNothing) {
  g_instance = GetModuleHandleA(nullptr);
  HMENU bar = LoadMenuA(g_instance, RESNAME_MAINMENU);
  ASSERT_TRUE(bar);
  g_mainMenu = bar;
  keybd_event(VK_CONTROL, 0, 0, 0);
  ASSERT_TRUE(ui::WaitUntil([] { return GetAsyncKeyState(VK_CONTROL) < 0; }));
  ScanPlugins((ui::JoinPath(ui::TestsDir(), "plugins") + "\\").c_str());
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  ui::WaitUntil([] { return GetAsyncKeyState(VK_CONTROL) >= 0; });
  EXPECT_EQ(GetPluginIndex(6901), -1);
  HMENU file = GetSubMenu(bar, MENUPOS_FILE);
  ExpectItems(GetSubMenu(file, MENUPOS_FILE_ACQUIRE), {{"&Default Source...", CMD_FileAcquire}});
  ExpectItems(GetSubMenu(file, MENUPOS_FILE_EXPORT), {{"&Default Export...", CMD_FileExport}});
  DestroyMenu(bar);
  g_mainMenu = nullptr;
}

TEST(PluginHost, TheScanBuildsMenusAndEntersTheFormat) {
  g_instance = GetModuleHandleA(nullptr);
  g_mainMenu = LoadMenuA(g_instance, RESNAME_MAINMENU);
  ASSERT_TRUE(g_mainMenu);
  HMENU filters = GetSubMenu(GetSubMenu(g_mainMenu, MENUPOS_EFFECTS), MENUPOS_EFFECTS_FILTERS);
  const int before = GetMenuItemCount(filters);
  ScanPlugins((ui::JoinPath(ui::TestsDir(), "plugins") + "\\").c_str());

  HMENU file = GetSubMenu(g_mainMenu, MENUPOS_FILE);
  // The placeholders gave way to the modules' plug-ins, numbered from 6901 in
  // the order of the descriptions.
  ExpectItems(GetSubMenu(file, MENUPOS_FILE_ACQUIRE), {{"Gradient", 6904},
                                                       {"Too Wide", 6905},
                                                       {"Plane Five", 6906},
                                                       {"Huge Buffer", 6907},
                                                       {"Off Image", 6911},
                                                       {"Short Buffer", 6912},
                                                       {"Slow Gradient", 6913},
                                                       {"Slow Start", 6914}});
  ExpectItems(GetSubMenu(file, MENUPOS_FILE_EXPORT), {{"PPM Export", 6908}});
  // One separator, then one submenu per category.
  ASSERT_EQ(GetMenuItemCount(filters), before + 3);
  EXPECT_EQ(Items(filters)[before].text, "");
  ExpectItems(SubmenuNamed(filters, "Zadiri Tests"), {{"Invert", 6901}, {"Divide By Zero", 6902}});
  ExpectItems(SubmenuNamed(filters, "Zadiri Faults"),
              {{"Null Pointer", 6903}, {"Sleeper", 6910}, {"Slow Invert", 6915}});
  // Without an image window only the acquire plug-ins can run.
  UpdatePluginMenus(nullptr);
  auto greyed = [](HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  EXPECT_FALSE(greyed(GetSubMenu(file, MENUPOS_FILE_ACQUIRE), 6904));
  EXPECT_TRUE(greyed(GetSubMenu(file, MENUPOS_FILE_EXPORT), 6908));
  EXPECT_TRUE(greyed(SubmenuNamed(filters, "Zadiri Tests"), 6901));
  EXPECT_EQ(GetMenuState(file, MENUPOS_FILE_ACQUIRE, MF_BYPOSITION) & MF_GRAYED, 0u);
  EXPECT_EQ(GetPluginIndex(6901), 0);
  EXPECT_EQ(GetPluginIndex(6900), -1) << "6900 is ExecPlugin";
  EXPECT_EQ(GetPluginKind(GetPluginIndex(6909)), PLK_FORMAT);

  const int format = GetPluginFormatId(6909);
  ASSERT_EQ(format, FMT_FIRSTPLUGIN);
  const int at = FindFormatById(format);
  ASSERT_GE(at, 0);
  EXPECT_STREQ(g_formatRegistry[at].Description, "PPX Format (*.PPX) Plugin");
  EXPECT_EQ(GetFileFormatId("picture.ppx"), format);

  // File information through the module fills the drivers' record the same
  // way: a 21x13 binary PPM written here, its write time as the drivers give it.
  const std::string path = ui::JoinPath(ui::CurrentDir(), "info.ppx");
  {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n21 13\n255\n" << std::string(21 * 13 * 3, '\x40');
  }
  ImageFileInfo info = {};
  ASSERT_EQ(ProbeImageFile(path.c_str(), -1, &info), 0);
  EXPECT_EQ(info.FormatId, format);
  EXPECT_EQ(info.FileSize, 13 + 21 * 13 * 3);
  EXPECT_EQ(info.Width, 21);
  EXPECT_EQ(info.Height, 13);
  EXPECT_EQ(info.BitsPerPixel, 24);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME written, local;
  SYSTEMTIME t;
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
              FileTimeToSystemTime(&local, &t));
  CloseHandle(h);
  char want[64];
  snprintf(want, sizeof want, "%d/%d/%d (%d:%d:%d)", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
  EXPECT_STREQ(info.FileTime, want);
}

// The about popup (after the scan above): every plug-in, file formats too,
// in registry order; a choice comes back to the owner as its command, and
// that plug-in's about box is shown through the about record's platform data.
LRESULT CALLBACK AboutOwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) SetWindowLongPtrA(w, GWLP_USERDATA, (LONG_PTR)LOWORD(wp));
  return DefWindowProcA(w, m, wp, lp);
}

TEST(PluginHost, TheAboutPopupChoosesAPluginWhoseAboutBoxShows) {
  ASSERT_EQ(GetPluginIndex(6901), 0) << "runs after the scan";
  WNDCLASSA c = {};
  c.lpfnWndProc = AboutOwnerProc;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = "PluginAboutOwner";
  RegisterClassA(&c);
  HWND owner = CreateWindowA(c.lpszClassName, "about owner", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                             c.hInstance, nullptr);
  ASSERT_TRUE(owner);
  ShowWindow(owner, SW_SHOW);
  SetForegroundWindow(owner);
  // The menu loop takes the keys waiting in the queue: down to the second
  // item, then Enter.
  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageA(owner, WM_KEYDOWN, key, 0);
  TrackPluginAboutMenu(owner);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(GetWindowLongPtrA(owner, GWLP_USERDATA), 6902);

  BoxCatcher boxes;
  EXPECT_EQ(ShowPluginAbout(owner, 6901), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "About Invert");
  EXPECT_EQ(boxes.boxes()[0].text, "Invert: a test filter of ZADIRI");
  // A plug-in without an about box of its own shows nothing and says so by its result.
  EXPECT_EQ(ShowPluginAbout(owner, 6904), 0);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  // An about box that faults says so, though the module unloads fine.
  EXPECT_EQ(ShowPluginAbout(owner, 6903), 30);
  EXPECT_EQ(ShowPluginAbout(owner, 6999), 6) << "no such plug-in";
  DestroyWindow(owner);
}

// Module headers made here: the DOS header's last word points at the signature.
std::string MakeModuleFile(const std::string &name, const char *signature, size_t length) {
  std::string bytes(64, '\0');
  bytes[0] = 'M', bytes[1] = 'Z';
  bytes[60] = 64;
  bytes.append(signature, length);
  bytes.append(64, '\0');
  const std::string path = ui::JoinPath(ui::CurrentDir(), name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(PluginHost, TheHeaderChoosesTheTransport) {
  const struct {
    const char *name, *signature;
    size_t length;
    int result, flags, method;
    bool message;
  } cases[] = {
      {"pe.8BF", "PE\0\0", 4, 1, PLF_32BIT, PTM_INPROCESS, false},
      {"ne.8BF", "NE\5\1", 4, 0, PLF_16BIT, 0, true},
      {"le.8BF", "LE\0\0", 4, 0, 0, 0, false},
      {"short.8BF", "", 0, 0, 0, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeModuleFile(c.name, c.signature, c.length);
    BoxCatcher boxes;
    PluginTransport t = {};
    int32_t flags = 0;
    EXPECT_EQ(SelectPluginTransport(&t, path.c_str(), &flags), c.result);
    EXPECT_EQ(flags, c.flags);
    if (c.result) {
      EXPECT_EQ(t.method, c.method);
      EXPECT_EQ(t.timeout, 60000);
    }
    ASSERT_EQ(boxes.boxes().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(boxes.boxes()[0].text,
                "The plugin module '" + path + "' is a 16-bit module; 16-bit plugins cannot run in this program.");
    }
  }
}

int DivideByZero(void *zero) { return 7 / *(volatile int *)zero; }
int WriteNowhere(void *nowhere) {
  int *volatile target = (int *)nowhere;
  *target = 7;
  return 0;
}
int Fine(void *value) { return *(int *)value; }

TEST(PluginHost, TheGuardTurnsFaultsIntoResultCodes) {
  int zero = 0, three = 3;
  EXPECT_EQ(RunGuarded(DivideByZero, &zero), 45);
  EXPECT_EQ(RunGuarded(WriteNowhere, nullptr), 30);
  EXPECT_EQ(RunGuarded(Fine, &three), 3);
  // Nested and repeated guards each come back to their own caller.
  EXPECT_EQ(RunGuarded([](void *) { return RunGuarded(WriteNowhere, nullptr) + 100; }, nullptr), 130);
  for (int i = 0; i < 50; i++) ASSERT_EQ(RunGuarded(DivideByZero, &zero), 45);
}

TEST(PluginHost, ResultCodesMapToTheTable) {
  const struct {
    int code;
    const char *text;  // null: nothing shown here
  } cases[] = {
      {0, nullptr},
      {1, nullptr},
      {-108, "The plugin reported it was out of memory."},
      {-30100, "Bad filter paramaters."},
      {-30501, "Unable to read file."},
      {27,
       "The requested data size is too large. If this is a 16-bit plugin, the maximum image size at 24 bits is "
       "16Mb."},
      {45, "An integer divide-by-zero exception occurred while executing the plugin."},
      {46, "Unknown plugin error."},
      {-5, nullptr},  // the program's own codes go to ReportError
      {-16, "Unknown plugin error."},
  };
  for (const auto &c : cases) {
    const char *text = PluginErrorText(c.code);
    if (!c.text) {
      EXPECT_EQ(text, nullptr) << c.code;
    } else {
      EXPECT_STREQ(text, c.text) << c.code;
    }
  }
}

}  // namespace
