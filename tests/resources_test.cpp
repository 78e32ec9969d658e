// Tests of the program's resources as the program itself loads them: the two menu
// bars and the positions code relies on, the command list and the string table's
// command names, the messages, the two accelerator tables, the icon and the
// version block.
#include "platform/win.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/commandlist.h"

namespace {

// A null name gives the handle of the running executable, so every lookup below reads the
// resources linked into this test program. The handle carries no reference of its own and is not
// to be freed.
HINSTANCE Self() { return GetModuleHandleA(nullptr); }

// The string with this id, or "" when there is none.
std::string ResString(UINT id) {
  // A longer string would be cut at 511 characters plus the terminator.
  // EveryStringFitsTheStringRing keeps the strings well below that.
  char buf[512];
  // The call returns the number of characters copied, and 0 for a missing id, so a missing string
  // and an empty one look the same to callers.
  int n = LoadStringA(Self(), id, buf, sizeof buf);
  return n > 0 ? std::string(buf, n) : std::string();
}

// The name part of a command string: the text before the first colon; empty
// when the string is missing or has no ": " after the name.
std::string CommandName(UINT id) {
  std::string s = ResString(id);
  // Only the first colon is looked at. "FileOpen: Open an existing image" gives "FileOpen", and "
  // Filter Options" has no colon and gives nothing. The size check must come before s[colon + 1]
  // is read, for a string that ends in its colon.
  size_t colon = s.find(':');
  if (colon == std::string::npos || colon + 1 >= s.size() || s[colon + 1] != ' ') return {};
  return s.substr(0, colon);
}

// Takes what follows the first ": ", so "FileOpen: Open an existing image" gives "Open an existing
// image". A missing string, one without ": " and one that ends right after it all come back empty.
std::string CommandHelp(UINT id) {
  std::string s = ResString(id);
  size_t colon = s.find(": ");
  return colon == std::string::npos ? std::string() : s.substr(colon + 2);
}

// A flat record of one menu entry as Walk finds it. The handles belong to the loaded menu and are
// valid only while its MenuBar lives; the text is a copy and may outlive it.
struct MenuItem {
  HMENU popup;  // the popup holding the item
  int position;
  // Walk leaves 0 here for separators and submenus, so tests can skip both with a plain check for
  // zero.
  UINT id;  // 0 for separators and submenus
  bool separator;
  HMENU submenu;
  std::string text;
};

// Appends the items depth first: a submenu's own entry, then its contents, then the rest of the
// parent. Items of one popup therefore keep their order on screen, though other popups' items may
// stand between them. DrawModeCommandsLeadEveryDrawPopup relies on that order.
void Walk(HMENU menu, std::vector<MenuItem> &out) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; i++) {
    MenuItem item{menu, i, 0, false, GetSubMenu(menu, i), {}};
    char text[256] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    item.text = text;
    // The submenu test has to come first. For a submenu GetMenuState puts the item count in the
    // high byte, so a popup of eight items returns 0x0800, which is the same bit as MF_SEPARATOR.
    item.separator = !item.submenu && (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR);
    // GetMenuItemID would give (UINT)-1 for a submenu, so it is asked only for real commands.
    if (!item.submenu && !item.separator) item.id = GetMenuItemID(menu, i);
    out.push_back(item);
    if (item.submenu) Walk(item.submenu, out);
  }
}

// Owns a loaded menu bar.
struct MenuBar {
  // A failed load leaves menu null. Items() then returns an empty list, and a test that only loops
  // over the items would check nothing, which is why some tests assert on the handle or on a
  // count.
  explicit MenuBar(const char *name) : menu(LoadMenuA(Self(), name)) {}
  ~MenuBar() {
    if (menu) DestroyMenu(menu);
  }
  // The destructor destroys the handle, so a copy would destroy the same menu a second time.
  MenuBar(const MenuBar &) = delete;
  MenuBar &operator=(const MenuBar &) = delete;
  // Each call walks the menu again and returns a new list, so a range-for over bar.Items() keeps
  // its list alive for the whole loop.
  std::vector<MenuItem> Items() const {
    std::vector<MenuItem> out;
    if (menu) Walk(menu, out);
    return out;
  }
  HMENU menu;
};

const char *const kMenus[] = {RESNAME_MAINMENU, RESNAME_DRAWMENU};

// Returns the rows in the order in which the system copies them, which the index checks in
// SampleRowsMapToTheirCommands depend on. A table that cannot be loaded gives an empty list, so
// callers that must not pass on nothing check the size.
std::vector<ACCEL> LoadTable(const char *name) {
  std::vector<ACCEL> out;
  HACCEL table = LoadAcceleratorsA(Self(), name);
  if (!table) return out;
  // With a null buffer the call copies nothing and returns the number of rows; the second call
  // then fills a vector of exactly that size.
  int n = CopyAcceleratorTableA(table, nullptr, 0);
  out.resize(n);
  CopyAcceleratorTableA(table, out.data(), n);
  DestroyAcceleratorTable(table);
  return out;
}

// Keeps the modifier bits and drops the others, such as FVIRTKEY, which would otherwise make two
// rows with the same shortcut compare unequal.
const BYTE kMods = FCONTROL | FSHIFT | FALT;

// A shortcut as the menus show it: "Ctrl+", "Shift+", "Alt+" and the key's name.
std::string ShortcutText(const ACCEL &a) {
  // The modifiers are always added in the order Ctrl, Shift, Alt, so Ctrl and Shift with 'O' gives
  // "Ctrl+Shift+O". The menu texts must use the same order to compare equal.
  std::string s;
  if (a.fVirt & FCONTROL) s += "Ctrl+";
  if (a.fVirt & FSHIFT) s += "Shift+";
  if (a.fVirt & FALT) s += "Alt+";
  if ((a.key >= 'A' && a.key <= 'Z') || (a.key >= '0' && a.key <= '9'))
    s += char(a.key);
  else if (a.key >= VK_F1 && a.key <= VK_F12)
    s += "F" + std::to_string(a.key - VK_F1 + 1);
  else if (a.key == VK_DELETE)
    s += "Del";
  else if (a.key == VK_ESCAPE)
    s += "Esc";
  else
    s += "???";
  return s;
}

// Draw-mode commands without a key of their own show the key of the paint-mode
// command the dispatcher turns into them.
const std::map<UINT, UINT> kBorrowedShortcut = {
    {CMD_FileOpenObjs, CMD_FileOpen},         {CMD_FileSaveObjs, CMD_FileSave},
    {CMD_EditFinalRender, CMD_EditApplyFull}, {CMD_EditSelectAll, CMD_EditApplyTool},
    {CMD_EditSelectNext, CMD_LassoNew},       {CMD_EditSelectPrev, CMD_FilePrint},
};

// Items that may stand in a menu without a "Name: help" string of their own.
bool UnnamedMenuItemAllowed(UINT id) {
  // An item let through here is excused only from the name and help checks. The help-string test
  // looks it up in the command list before it asks this function.
  return (id >= CMD_ViewZoomFirst && id <= CMD_ViewZoomLast) || id == CMD_ApplyBitmapMenu;
}

// ---- Menus

bool HasDirectItem(HMENU popup, UINT id) {
  // Looks at this popup alone and does not go into submenus, so a command nested deeper does not
  // count as a sibling. A null popup has an item count of -1, the loop does not run and the answer
  // is false.
  for (int i = 0, n = GetMenuItemCount(popup); i < n; i++)
    if (!GetSubMenu(popup, i) && GetMenuItemID(popup, i) == id) return true;
  return false;
}

// Searches the whole bar at any depth. Asking for id 0 would match any separator or submenu, so it
// is meaningful only for real command ids.
bool MenuHas(const MenuBar &bar, UINT id) {
  for (const MenuItem &item : bar.Items())
    if (item.id == id) return true;
  return false;
}

TEST(Menus, BothBarsHaveTheSameTopLevelPositions) {
  struct Top {
    int position;
    const char *text;
  };
  const Top tops[] = {{MENUPOS_FILE, "&File"},   {MENUPOS_EDIT, "&Edit"},     {MENUPOS_VIEW, "&View"},
                      {MENUPOS_TOOLS, "&Tools"}, {MENUPOS_WINDOW, "&Window"}, {MENUPOS_HELP, "&Help"}};
  for (const char *name : kMenus) {
    SCOPED_TRACE(name);
    MenuBar bar(name);
    ASSERT_TRUE(bar.menu);
    // Eight entries are required in each bar, but only the six in tops are compared by text; the
    // other two positions are not checked here.
    EXPECT_EQ(GetMenuItemCount(bar.menu), 8);
    for (const Top &top : tops) {
      char text[64] = "";
      GetMenuStringA(bar.menu, top.position, text, sizeof text, MF_BYPOSITION);
      EXPECT_STREQ(text, top.text) << "position " << top.position;
      EXPECT_TRUE(GetSubMenu(bar.menu, top.position)) << "position " << top.position;
    }
    // The MDI window list is appended to item 6: it must be the real Window menu.
    EXPECT_TRUE(HasDirectItem(GetSubMenu(bar.menu, MENUPOS_WINDOW), CMD_WindowTile));
  }
}

// Submenus that code finds by position, and a command that must sit beside each
// (the menu updater enables the submenu from that command's state).
TEST(Menus, SubmenusSitWhereCodeLooksForThem) {
  // One submenu to find by position alone: top counts along the bar and position counts inside
  // that popup, separators included. Inserting an item above a submenu shifts its position and
  // fails the test.
  struct Case {
    const char *menu;
    int top, position;
    UINT first, last;  // every item of the submenu lies in first..last
    bool complete;     // ... and every number of first..last is there
    UINT sibling;      // a command of the same popup
  };
  const Case cases[] = {
      {RESNAME_MAINMENU, MENUPOS_EFFECTS, MENUPOS_EFFECTS_FILTERS, CMD_FilterBlur, CMD_FilterCustom, true, CMD_EfxGlow},
      {RESNAME_MAINMENU, MENUPOS_IMAGE, MENUPOS_IMAGE_CALCULATE, CMD_CalculateNormal, CMD_CalculateSubtractTarget, true,
       CMD_ImageAlphaMask},
      {RESNAME_MAINMENU, MENUPOS_VIEW, MENUPOS_VIEW_ZOOM, CMD_ViewZoomFirst, CMD_ViewZoomLast, false, CMD_ViewPage},
      {RESNAME_DRAWMENU, MENUPOS_VIEW, MENUPOS_VIEW_ZOOM, CMD_ViewZoomFirst, CMD_ViewZoomLast, false, CMD_ViewPage},
      {RESNAME_MAINMENU, MENUPOS_FILE, MENUPOS_FILE_ACQUIRE, CMD_FileAcquire, CMD_FileAcquire, true, CMD_FileOpen},
      {RESNAME_MAINMENU, MENUPOS_FILE, MENUPOS_FILE_EXPORT, CMD_FileExport, CMD_FileExport, true, CMD_FileOpen},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + std::to_string(c.top) + "/" + std::to_string(c.position));
    MenuBar bar(c.menu);
    HMENU popup = GetSubMenu(bar.menu, c.top);
    // These two checks must stop the test, because the calls that follow use the handles. A bar
    // that failed to load ends here too, as GetSubMenu of a null menu gives null.
    ASSERT_TRUE(popup);
    HMENU sub = GetSubMenu(popup, c.position);
    ASSERT_TRUE(sub);
    std::set<UINT> ids;
    for (int i = 0, n = GetMenuItemCount(sub); i < n; i++) {
      // A nested popup would return (UINT)-1 and fail the upper bound, so the submenu has to be a
      // flat list of commands.
      UINT id = GetMenuItemID(sub, i);
      EXPECT_GE(id, c.first);
      EXPECT_LE(id, c.last);
      ids.insert(id);
    }
    EXPECT_FALSE(ids.empty());
    if (c.complete) {
      // The set drops duplicates and the loop has checked the bounds, so a size equal to the
      // length of the range means that no number is missing. For FileAcquire, first and last are
      // the same and exactly one id is required.
      EXPECT_EQ(ids.size(), c.last - c.first + 1);
    }
    EXPECT_TRUE(HasDirectItem(popup, c.sibling));
  }
}

TEST(Menus, EveryCommandItemHasANamedHelpString) {
  for (const char *name : kMenus) {
    MenuBar bar(name);
    for (const MenuItem &item : bar.Items()) {
      if (item.separator || item.submenu) continue;
      SCOPED_TRACE(std::string(name) + ": " + item.text);
      ASSERT_NE(item.id, 0u);
      const ListedCommand *listed = ListedCommandOf(item.id);
      // Checked before the exemption below, so the zoom items and the bitmap menu item must still
      // be commands of the table although they need no string.
      EXPECT_TRUE(listed && listed->row) << "not a command of the table: " << item.id;
      if (UnnamedMenuItemAllowed(item.id)) continue;
      std::string command = CommandName(item.id);
      ASSERT_FALSE(command.empty()) << "string " << item.id;
      // The cast is needed because isalnum is undefined for negative values, which a plain char
      // above 127 may have. The check also rules out spaces and punctuation in names.
      for (char ch : command) EXPECT_TRUE(isalnum((unsigned char)ch)) << command;
      EXPECT_FALSE(CommandHelp(item.id).empty());
    }
  }
}

TEST(Menus, ShortcutTextsAgreeWithTheStandardTable) {
  std::map<UINT, std::string> keyOf;
  // emplace keeps the first row of a command and ignores later ones. NoKeyAndNoCommandIsBoundTwice
  // makes sure there is only one, so the choice does not matter.
  for (const ACCEL &a : LoadTable(RESNAME_ACCEL)) keyOf.emplace(a.cmd, ShortcutText(a));
  ASSERT_FALSE(keyOf.empty());
  for (const char *name : kMenus) {
    MenuBar bar(name);
    for (const MenuItem &item : bar.Items()) {
      if (!item.id) continue;
      UINT shown = item.id;
      auto borrowed = kBorrowedShortcut.find(shown);
      // A command's own key wins, and the borrowed one is used only when the table has no row for
      // the command itself. CMD_FileOpenObjs is then looked up as CMD_FileOpen, which the standard
      // table binds to Ctrl+O, so its item must show "Ctrl+O".
      if (!keyOf.count(shown) && borrowed != kBorrowedShortcut.end()) shown = borrowed->second;
      size_t tab = item.text.find('\t');
      std::string text = tab == std::string::npos ? std::string() : item.text.substr(tab + 1);
      auto key = keyOf.find(shown);
      // Works in both directions: an item whose command has a key must show exactly that key after
      // the tab, and an item without one must show nothing there.
      EXPECT_EQ(text, key == keyOf.end() ? std::string() : key->second) << name << ": " << item.text;
    }
  }
}

// The draw-menu updater stops at the first item of a popup that is not a draw-mode
// command, so draw-mode commands must come first in every popup.
TEST(Menus, DrawModeCommandsLeadEveryDrawPopup) {
  std::set<UINT> drawSet = {CMD_FileOpenObjs,      CMD_FileSaveObjs,   CMD_FileSaveObjsAs, CMD_FileSaveSelObjs,
                            CMD_FileMergeObjs,     CMD_FileNewObjs,    CMD_EditUndo,       CMD_EditPasteSystem,
                            CMD_EditPreviewRender, CMD_EditFinalRender};
  // These loops take whole number ranges, so a command number added inside one joins the set by
  // itself. The last check of this test then requires it to have an item in the draw menu.
  for (UINT id = CMD_EditCut; id <= CMD_EditClear; id++) drawSet.insert(id);
  for (UINT id = CMD_EditSelectAll; id <= CMD_EditText; id++) drawSet.insert(id);
  for (UINT id = CMD_ArrangeFront; id <= CMD_ArrangeDrill; id++) drawSet.insert(id);
  MenuBar bar(RESNAME_DRAWMENU);
  // Kept per popup, since a submenu's items come in the middle of its parent's. A popup not seen
  // before starts as false; once an item outside the set has been met, any later draw-mode command
  // in the same popup fails.
  std::map<HMENU, bool> passedSet;
  for (const MenuItem &item : bar.Items()) {
    if (!item.id || item.id == CMD_EditCancel) continue;  // EditCancel is updated wherever it is
    if (drawSet.count(item.id)) {
      EXPECT_FALSE(passedSet[item.popup]) << item.text;
    } else {
      passedSet[item.popup] = true;
    }
  }
  // Without this the order check could pass simply because the commands were absent from the bar.
  for (UINT id : drawSet) EXPECT_TRUE(MenuHas(bar, id)) << "command " << id;
}

TEST(Menus, EachBarCarriesItsModesCommands) {
  MenuBar paint(RESNAME_MAINMENU), draw(RESNAME_DRAWMENU);
  // Draw-only commands would be grey forever in the paint bar.
  const UINT drawOnly[] = {CMD_FileOpenObjs,    CMD_FileSaveObjs,  CMD_FileNewObjs,  CMD_FilePaint,
                           CMD_FileImportAI,    CMD_EditSelectAll, CMD_EditText,     CMD_ArrangeGroup,
                           CMD_EditFinalRender, CMD_ApplyShadow,   CMD_LayersOptions};
  for (UINT id : drawOnly) {
    // A bar that failed to load would also satisfy this line; the checks of the shared commands
    // further down, which expect items in both bars, would then fail.
    EXPECT_FALSE(MenuHas(paint, id)) << "command " << id;
    EXPECT_TRUE(MenuHas(draw, id)) << "command " << id;
  }
  // Tool windows check these items in both bars.
  const UINT both[] = {CMD_WindowShowLassoEdit, CMD_WindowShowStatusbar, CMD_WindowShowTaskman,
                       CMD_WindowShowLayers,    CMD_ViewLayout,          CMD_EditCancel};
  for (UINT id : both) {
    EXPECT_TRUE(MenuHas(paint, id)) << "command " << id;
    EXPECT_TRUE(MenuHas(draw, id)) << "command " << id;
  }
  // Every shortcut of the standard table leads to a menu item somewhere, except
  // the queue keys and the ramp colours of the toolbox.
  for (const ACCEL &a : LoadTable(RESNAME_ACCEL)) {
    // These rows have a key but are not expected in a menu, so they are left out of the search
    // through the two bars.
    if ((a.cmd >= CMD_QueueKeyFirst && a.cmd <= CMD_QueueKeyLast) || a.cmd == CMD_RampColors) continue;
    EXPECT_TRUE(MenuHas(paint, a.cmd) || MenuHas(draw, a.cmd)) << ShortcutText(a);
  }
}

TEST(Menus, TextsThatTheUpdaterReplacesStartAsTheirFirstForm) {
  struct Case {
    const char *menu;
    UINT id;
    const char *text;
  };
  const Case cases[] = {
      {RESNAME_MAINMENU, CMD_ViewFull, "&Full Screen\tF2"},
      {RESNAME_MAINMENU, CMD_EditQueueRecord, "&Record On\tCtrl+F2"},
      {RESNAME_MAINMENU, CMD_EditUndoSuspend, "&Suspend Undo"},
      {RESNAME_MAINMENU, CMD_EditCancel, "Ca&ncel Apply \tEsc"},
      {RESNAME_MAINMENU, CMD_EditPaste, "From &Clipboard...\tCtrl+V"},
      {RESNAME_MAINMENU, CMD_ViewLayout, "Out&line"},
      {RESNAME_DRAWMENU, CMD_ViewLayout, "Out&line"},
      {RESNAME_DRAWMENU, CMD_EditCancel, "Cancel Render\tEsc"},
  };
  for (const Case &c : cases) {
    MenuBar bar(c.menu);
    char text[128] = "";
    // MF_BYCOMMAND searches the submenus as well, so no position is needed. If the id is not
    // found, text stays empty and the comparison fails. The texts include the ampersand, the tab
    // and any space before it.
    GetMenuStringA(bar.menu, c.id, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, c.text) << c.menu << " " << c.id;
  }
}

// ---- Strings

TEST(Strings, TheCommandListIsInNumberOrderAndNamesEachCommandOnce) {
  // The names are gathered in a pass of their own because an entry may borrow the name of a
  // command that stands later in the list. Borrowed names stay out of the set, or they would count
  // as duplicates.
  std::set<std::string> names;
  for (const ListedCommand &c : kCommandList) {
    if (c.name && !c.nameOfAnother) {
      EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
  }
  const ListedCommand *previous = nullptr;
  for (const ListedCommand &c : kCommandList) {
    SCOPED_TRACE(c.id);
    EXPECT_LE(c.first, c.last);
    if (previous) {
      // Comparing the previous last with the next first rules out overlapping ranges as well as
      // wrong order. A single command has first equal to last.
      EXPECT_LT(previous->last, c.first) << "after " << previous->id;
    }
    previous = &c;
    if (c.nameOfAnother) {
      EXPECT_TRUE(names.count(c.name)) << "borrows the name of no command: " << c.name;
    }
  }
}

TEST(Strings, EveryNamedCommandHasItsNameAndAHelpLine) {
  for (const ListedCommand &c : kCommandList) {
    if (!c.name) continue;
    SCOPED_TRACE(c.id);
    EXPECT_EQ(CommandName(c.first), c.name);
    // The full comparison below would accept an empty help line if the list's own help were empty
    // too, so it is checked separately.
    EXPECT_FALSE(CommandHelp(c.first).empty());
    EXPECT_EQ(ResString(c.first), std::string(c.name) + ": " + c.help);
  }
}

// A string there would give them a name (the queue would record and look them
// up under it). Ranges are numbered at run time; the queues' have strings.
TEST(Strings, CommandsWithoutANameHaveNoString) {
  for (const ListedCommand &c : kCommandList) {
    // Only single commands are tested; an unnamed entry that covers a range of numbers is passed
    // over.
    if (!c.name && c.first == c.last) {
      EXPECT_EQ(ResString(c.first), "") << c.id;
    }
  }
}

TEST(Strings, QueueFileCommandsNameTheirFiles) {
  // Nine digits and 26 letters make 35 names, one for each queue file number. The first nine use 1
  // to 9 and index 9 gives "Macro_A.QUE". The size check below keeps the loop and this string in
  // step with the command range.
  const char digits[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  ASSERT_EQ(CMD_QueueFileLast - CMD_QueueFileFirst + 1, 35);
  for (int i = 0; i < 35; i++)
    EXPECT_EQ(CommandName(CMD_QueueFileFirst + i), std::string("Macro_") + digits[i] + ".QUE");
  const char groups[] = "SCA";  // Shift, Ctrl, Alt
  ASSERT_EQ(CMD_QueueKeyLast - CMD_QueueKeyFirst + 1, 36);
  for (int i = 0; i < 36; i++) {
    // The index splits into a group of twelve and an F-key. For i = 14, 14 / 12 = 1 picks 'C' and
    // 14 % 12 + 1 = 3, which gives "Macro CF3.QUE". QueueKeysMatchTheirNumbers applies the same
    // division to the accelerators.
    std::string want = std::string("Macro ") + groups[i / 12] + "F" + std::to_string(i % 12 + 1) + ".QUE";
    EXPECT_EQ(CommandName(CMD_QueueKeyFirst + i), want);
    EXPECT_FALSE(CommandHelp(CMD_QueueKeyFirst + i).empty());
  }
}

TEST(Strings, MessagesHaveTheirExactTexts) {
  // The text is compared character by character, line breaks and leading spaces included, so any
  // rewording of one of these strings must be made here as well.
  struct Case {
    UINT id;
    const char *text;
  };
  const Case cases[] = {
      // program words and files
      {IDS_PROGRAMNAME, "ZAN"},
      {IDS_TEMPPREFIX, "ZAN"},
      {IDS_SETTINGSFILE, "ZADIRI.INI"},
      {IDS_HELPFILE, "ZANHELP.HLP"},
      {IDS_TUTORIALHELPFILE, "ZANTUT.HLP"},
      // the error codes' messages
      {11028, "Cancelled By User"},
      {11011, "Out Of Memory"},
      {11035, "Image Type Is Not Supported or Is Unknown"},
      {11041, "Virtual Image Spill File Is Full"},
      {11042,
       "Out of Virtual Memory.\nPossible Causes:\n1. Your System May Have Too Little Memory.\n"
       "2. The Swap File May Be Full."},
      {11047, "UNDO Row Not Found"},
      {11048, "UNDO Spill File Is Full"},
      {11051, "Clipboard Spill File Is Full"},
      {11027, "Out of Memory\nUnable to Allocate Temporary Buffer"},
      {11034, "Not Enough Space On Disk to Write File\nFree Up Some Space and Try Again"},
      {11084, "Invalid (null) File Info Struct"},
      {11037, "Unexpected End of File"},
      // start-up
      {IDS_ERR_NOREQUIREDFILE, "Unable to Locate Required File '%s'"},
      {IDS_ERR_NOCONFIGFILE,
       "The Specified Config File '%s' Does Not Exist.\nIf You Choose OK, A New Config File Will Be Created."},
      {IDS_ERR_REGISTERCLASS, "Call to RegisterClass() for class name '%s' failed."},
      {IDS_ERR_CREATEWINDOW, "Call to CreateWindow() failed."},
      {IDS_SPLASH_SPILLFILE, "Opening spill file..."},
      {IDS_SPLASH_UNDOFILE, "Opening undo spill file..."},
      {IDS_SPLASH_CLIPFILE, "Opening clipboard spill file..."},
      {IDS_SPLASH_TOOLS, "Initializing tools..."},
      {IDS_SPLASH_WINTAB, "Using Wintab Interface..."},
      {IDS_RANDOMTABLE, "Random Number Table"},
      {IDS_PREFS_RESTART, "The Change to This Item Will Take Affect the Next Time The Program is Started"},
      // texts with quotes and escapes of their own
      {IDS_ASK_DPIONLY, "Only the 'DPI' Has Been Changed\nDo You Want to Create a New Image Window?"},
      {IDS_QUEUE_SUSPENDTIME, "The 'TIME=' Parameter Must Be Set To a Non-Zero Value."},
      {IDS_FILTEROPTIONS, " Filter Options"},
      // command strings given word for word
      {CMD_FileOpen, "FileOpen: Open an existing image"},
      {CMD_EditPasteInternal, "EditPaste: Paste from the ZAN Clipboard"},
      {CMD_LassoNodeJoin, "LassoNodeJoin: Join togther two selected nodes"},
      {CMD_CalculateSubtractTarget, "CalculateSubtractTarget: Subtract Target"},
      {CMD_ColorCanvas, "ColorCanvas: Current background color"},
      // numbered lists: library status base + status, Photo CD base + status
      {IDS_LIBSTATUS_BASE + 1, "Out of Memory"},
      {IDS_LIBSTATUS_BASE + 22, "Palette Images Not Allowed"},
      {IDS_LIBSTATUS_LAST, "Unknown Error"},
      {IDS_PCDSTATUS_BASE + 1, "Unable To Open Image Pack"},
      {IDS_PCDSTATUS_BASE + 11, "PhotoCD Read Cancelled by User"},
  };
  for (const Case &c : cases) EXPECT_EQ(ResString(c.id), c.text) << "string " << c.id;
}

// Strings are loaded into 256-character buffers.
TEST(Strings, EveryStringFitsTheStringRing) {
  int strings = 0;
  // String ids are 16-bit, so this tries every possible id from 1 up and needs no list of the
  // strings in use.
  for (UINT id = 1; id < 65536; id++) {
    const WCHAR *text = nullptr;
    // With a buffer size of 0, LoadStringW copies nothing. It stores a pointer to the resource's
    // own text in the variable passed as the buffer and returns the length. That text need not end
    // in a zero, so only the length is used.
    int length = LoadStringW(Self(), id, (LPWSTR)&text, 0);
    if (length <= 0) continue;
    strings++;
    EXPECT_LT(length, 255) << "string " << id;
  }
  // Guards the loop above, which would pass without checking anything if no string could be
  // loaded.
  EXPECT_GT(strings, 400);
}

// ---- Dialogs

// One control of a dialog template, its size in dialog units.
struct DialogItem {
  DWORD style;
  int x, y, cx, cy;
  WORD atom;  // 0x80 button, 0x82 static; 0 for a class by name
  std::wstring text;
};

struct DialogTemplate {
  std::string name;
  std::vector<DialogItem> items;
};

// Reads a name-or-ordinal field and steps past it.
std::wstring SzOrOrd(const WORD *&p, WORD *ordinal) {
  if (ordinal) *ordinal = 0;
  if (*p == 0) return p++, std::wstring();
  if (*p == 0xFFFF) {
    if (ordinal) *ordinal = p[1];
    p += 2;
    return std::wstring();
  }
  std::wstring s;
  while (*p) s += (wchar_t)*p++;
  p++;
  return s;
}

// Rounds the offset from the start of the template, not the address, up to a multiple of four.
// Offset 26 becomes (26 + 3) & ~3 = 28, and offset 28 stays 28.
const WORD *AlignDword(const WORD *p, const void *base) {
  const size_t at = (const BYTE *)p - (const BYTE *)base;
  return (const WORD *)((const BYTE *)base + ((at + 3) & ~(size_t)3));
}

// Both template forms (DIALOG and DIALOGEX).
DialogTemplate ParseDialog(const void *data) {
  DialogTemplate d;
  const WORD *p = (const WORD *)data;
  // The extended form opens with version 1 and the signature 0xFFFF; a plain template has its
  // style in these two words.
  const bool ex = p[0] == 1 && p[1] == 0xFFFF;
  DWORD style;
  WORD count;
  if (ex) {
    // In the extended form the version, signature, help id and extended style take six words
    // before the style. The item count is word 8, and the four words of the dialog's own box
    // follow it, so the variable fields start at word 13.
    style = *(const DWORD *)(p + 6);
    count = p[8];
    p += 9 + 4;
  } else {
    // The plain form starts with the style and the extended style, two words each, then the count
    // and the four words of the box, so the variable fields start at word 9.
    style = *(const DWORD *)p;
    count = p[4];
    p += 5 + 4;
  }
  SzOrOrd(p, nullptr);  // menu
  SzOrOrd(p, nullptr);  // class
  SzOrOrd(p, nullptr);  // caption
  // The font fields exist only when this style bit is set. Reading them without it, or skipping
  // them when they are there, would put every control after them at the wrong place.
  if (style & DS_SETFONT) {
    p += ex ? 3 : 1;  // point size (and weight, italic and charset)
    SzOrOrd(p, nullptr);
  }
  for (int i = 0; i < count; i++) {
    // Each control starts on a four-byte boundary, while the fields before it may end on any word.
    p = AlignDword(p, data);
    DialogItem item{};
    const short *box;
    if (ex) {
      // An extended control has its help id and extended style first, then the style, four words
      // of box and a four-byte id, 12 words in all. The plain form has the style first and a
      // two-byte id, 9 words in all.
      item.style = *(const DWORD *)(p + 4);
      box = (const short *)(p + 6);
      p += 6 + 4 + 2;
    } else {
      item.style = *(const DWORD *)p;
      box = (const short *)(p + 4);
      p += 4 + 4 + 1;
    }
    item.x = box[0], item.y = box[1], item.cx = box[2], item.cy = box[3];
    SzOrOrd(p, &item.atom);
    item.text = SzOrOrd(p, nullptr);
    // The count of creation data is in bytes and may be odd, so the step is taken on a byte
    // pointer; AlignDword brings the next control back to its boundary.
    const WORD extra = *p++;
    p = (const WORD *)((const BYTE *)p + extra);
    d.items.push_back(item);
  }
  return d;
}

// Called once for each dialog resource. TRUE keeps the enumeration going, so a dialog whose data
// cannot be loaded is left out without ending the list.
BOOL CALLBACK CollectDialog(HMODULE module, LPCSTR, LPSTR name, LONG_PTR list) {
  HRSRC found = FindResourceA(module, name, (LPCSTR)RT_DIALOG);
  const void *data = found ? LockResource(LoadResource(module, found)) : nullptr;
  if (!data) return TRUE;
  DialogTemplate d = ParseDialog(data);
  // The name is either a number packed into the pointer or a real string, and reading a number as
  // a string would crash. Either way the name is copied.
  d.name = IS_INTRESOURCE(name) ? std::to_string((uintptr_t)name) : std::string(name);
  ((std::vector<DialogTemplate> *)list)->push_back(std::move(d));
  return TRUE;
}

// Every fixed text of every dialog shows whole in the dialogs' font: a
// caption cut at its control's edge, or a label wrapped below its control's
// height, hides what it says.
TEST(Dialogs, EveryCaptionAndLabelShowsWhole) {
  std::vector<DialogTemplate> dialogs;
  EnumResourceNamesA(Self(), (LPCSTR)RT_DIALOG, CollectDialog, (LONG_PTR)&dialogs);
  // The lower bound keeps the test from passing on an empty or broken enumeration, as the count of
  // checked texts does at the end.
  ASSERT_GT(dialogs.size(), 40u);
  HDC dc = GetDC(nullptr);
  // A negative height asks for the character height without internal leading. Eight points at 96
  // pixels per inch is MulDiv(8, 96, 72) = 11 pixels.
  HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                           0, 0, 0, 0, "MS Shell Dlg");
  HGDIOBJ old = SelectObject(dc, font);
  // Dialog units as the dialog manager derives them from the font.
  SIZE letters = {};
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  // The horizontal base is the average width of the 52 letters, rounded. A total of 312 pixels
  // gives (312 / 26 + 1) / 2 = 6.
  const int baseX = (letters.cx / 26 + 1) / 2, baseY = tm.tmHeight;
  int checked = 0;
  for (const DialogTemplate &d : dialogs) {
    for (const DialogItem &item : d.items) {
      if (item.text.empty() || (item.atom != 0x80 && item.atom != 0x82)) continue;
      // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of
      // the font height. With a base of 6, a control 50 units wide has MulDiv(50, 6, 4) = 75
      // pixels.
      const int width = MulDiv(item.cx, baseX, 4), height = MulDiv(item.cy, baseY, 8);
      int room = width;
      bool wraps = false;
      UINT prefix = 0;
      if (item.atom == 0x80) {
        const DWORD kind = item.style & BS_TYPEMASK;
        // Such buttons show a picture or are drawn by code, so their text says nothing about the
        // room needed.
        if (item.style & (BS_BITMAP | BS_ICON) || kind == BS_OWNERDRAW) continue;
        // Push buttons keep a border inside; check boxes, radio buttons and
        // group boxes their mark or corner.
        room -= kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? 4 : 16;
        wraps = (item.style & BS_MULTILINE) != 0;
      } else {
        const DWORD kind = item.style & SS_TYPEMASK;
        // The other static kinds, such as icons and frames, do not lay out their text as a label
        // and are passed over.
        if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP && kind != SS_SIMPLE)
          continue;
        wraps = kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT;
        // Without this style an ampersand marks the next letter and takes no width itself; with it
        // the ampersand is drawn and has to be measured.
        if (item.style & SS_NOPREFIX) prefix = DT_NOPREFIX;
      }
      checked++;
      RECT r = {0, 0, room, 0};
      if (wraps) {
        // DT_CALCRECT draws nothing and only adjusts the rectangle. With word breaks it keeps the
        // width and grows the height, and it widens the rectangle only for a single word that does
        // not fit, which is what the first check below looks for.
        DrawTextW(dc, item.text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | prefix);
        // One line more than the control holds is cut off.
        EXPECT_LE(r.right, room) << "dialog " << d.name << ": a word of \""
                                 << std::string(item.text.begin(), item.text.end()) << "\" is " << r.right
                                 << " pixels wide, its control has room for " << room;
        // A control lower than one line of text is still allowed one line, so only text that wraps
        // onto further lines can fail here.
        EXPECT_LE(r.bottom, std::max(height, (int)tm.tmHeight))
            << "dialog " << d.name << ": \"" << std::string(item.text.begin(), item.text.end()) << "\" needs "
            << r.bottom << " pixels of height, its control has " << height;
      } else {
        DrawTextW(dc, item.text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | prefix);
        EXPECT_LE(r.right, room) << "dialog " << d.name << ": \"" << std::string(item.text.begin(), item.text.end())
                                 << "\" is " << r.right << " pixels wide, its control has room for " << room;
      }
    }
  }
  EXPECT_GT(checked, 300);
  // The font must be out of the device context before it is deleted, as a selected font cannot be
  // deleted properly.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

// ---- Accelerators

struct Row {
  BYTE mods;
  WORD key, cmd;
  // Orders by modifiers, then key, then command. All three take part, so the multisets in the
  // table comparison treat two rows as the same only when they agree completely, as operator==
  // does.
  bool operator<(const Row &o) const {
    return mods != o.mods ? mods < o.mods : key != o.key ? key < o.key : cmd < o.cmd;
  }
  bool operator==(const Row &o) const { return mods == o.mods && key == o.key && cmd == o.cmd; }
};

Row RowOf(const ACCEL &a) { return {BYTE(a.fVirt & kMods), a.key, a.cmd}; }

TEST(Accelerators, TablesHaveTheirSizesAndOnlyVirtualKeys) {
  // The two sizes follow from the rows listed in AlternativeTableDiffersOnlyInItsListedRows: 85
  // less the nine removed plus the eight added is 84. A change to one table has to be carried
  // through to both tests.
  const std::pair<const char *, size_t> tables[] = {{RESNAME_ACCEL, 85}, {RESNAME_ACCEL_ALT, 84}};
  for (const auto &t : tables) {
    std::vector<ACCEL> rows = LoadTable(t.first);
    EXPECT_EQ(rows.size(), t.second) << t.first;
    // Without FVIRTKEY the key would be a character code, and the comparisons with VK_ constants
    // and ShortcutText would no longer hold.
    for (const ACCEL &a : rows) EXPECT_TRUE(a.fVirt & FVIRTKEY) << t.first << " " << ShortcutText(a);
  }
}

TEST(Accelerators, SampleRowsMapToTheirCommands) {
  struct Case {
    const char *table;
    int index;  // position in resource order, -1 anywhere
    BYTE mods;
    WORD key, cmd;
  };
  const BYTE C = FCONTROL, S = FSHIFT, A = FALT;
  const Case cases[] = {
      {RESNAME_ACCEL, 0, C, '0', CMD_ViewPage},
      {RESNAME_ACCEL, 10, C, 'A', CMD_EditApplyTool},
      {RESNAME_ACCEL, 24, C, 'O', CMD_FileOpen},
      {RESNAME_ACCEL, 25, C | S, 'O', CMD_LassoOptions},
      {RESNAME_ACCEL, 28, C, 'R', 2130},
      {RESNAME_ACCEL, 33, C | A, 'U', CMD_ColorSecondary},
      {RESNAME_ACCEL, 39, C, 'Z', CMD_EditUndo},
      {RESNAME_ACCEL, 40, 0, VK_F1, CMD_HelpContents},
      {RESNAME_ACCEL, 54, 0, VK_DELETE, CMD_EditClear},
      {RESNAME_ACCEL, 55, 0, VK_ESCAPE, CMD_EditCancel},
      {RESNAME_ACCEL, 56, S, VK_F1, 5001},
      {RESNAME_ACCEL, 84, A, VK_F12, 5036},
      {RESNAME_ACCEL, -1, S, VK_F4, CMD_WindowTile},
      {RESNAME_ACCEL, -1, C, VK_F3, 5015},
      {RESNAME_ACCEL, -1, A, VK_F5, 5029},
      {RESNAME_ACCEL, -1, C | A, VK_F1, CMD_EditQueueCancel},
      {RESNAME_ACCEL_ALT, 0, C, '0', CMD_ViewPage},
      {RESNAME_ACCEL_ALT, -1, C, 'O', CMD_LassoOptions},
      {RESNAME_ACCEL_ALT, -1, C, 'P', CMD_EditSelectPrev},
      {RESNAME_ACCEL_ALT, -1, C, 'R', CMD_EditRedo},
      {RESNAME_ACCEL_ALT, -1, C, 'U', CMD_EditUndo},
      {RESNAME_ACCEL_ALT, -1, C, 'Y', CMD_ColorPrimary},
      {RESNAME_ACCEL_ALT, -1, C | A, 'Y', CMD_ColorSecondary},
      {RESNAME_ACCEL_ALT, -1, C | S, 'Y', CMD_ColorCanvas},
      {RESNAME_ACCEL_ALT, -1, C, 'Z', 2130},
      {RESNAME_ACCEL_ALT, -1, 0, VK_ESCAPE, CMD_EditCancel},
      {RESNAME_ACCEL_ALT, 83, A, VK_F12, 5036},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.index) + " command " + std::to_string(c.cmd));
    std::vector<ACCEL> rows = LoadTable(c.table);
    ASSERT_FALSE(rows.empty());
    if (c.index >= 0) {
      ASSERT_LT(size_t(c.index), rows.size());
      // The parentheses around the Row are needed because the macro would otherwise split its
      // arguments at the commas inside the braces.
      EXPECT_EQ(RowOf(rows[c.index]), (Row{c.mods, c.key, c.cmd}));
      continue;
    }
    int found = 0;
    for (const ACCEL &a : rows)
      if (RowOf(a).mods == c.mods && a.key == c.key) {
        found++;
        EXPECT_EQ(a.cmd, c.cmd);
      }
    // Exactly one row may have this key and these modifiers. This also fails when the shortcut is
    // missing, where the comparison in the loop would not run at all.
    EXPECT_EQ(found, 1);
  }
}

TEST(Accelerators, NoKeyAndNoCommandIsBoundTwice) {
  for (const char *table : {RESNAME_ACCEL, RESNAME_ACCEL_ALT}) {
    std::set<std::pair<BYTE, WORD>> keys;
    std::set<WORD> commands;
    for (const ACCEL &a : LoadTable(table)) {
      // The modifiers are part of the key, so 'O' may appear with Ctrl and again with Ctrl and
      // Shift, but not twice with the same modifiers.
      EXPECT_TRUE(keys.insert({BYTE(a.fVirt & kMods), a.key}).second) << table << " " << ShortcutText(a);
      EXPECT_TRUE(commands.insert(a.cmd).second) << table << " command " << a.cmd;
    }
  }
}

TEST(Accelerators, EveryShortcutSendsACommandOfTheTable) {
  for (const char *table : {RESNAME_ACCEL, RESNAME_ACCEL_ALT})
    for (const ACCEL &a : LoadTable(table)) {
      const ListedCommand *listed = ListedCommandOf(a.cmd);
      EXPECT_TRUE(listed && listed->row) << table << " " << ShortcutText(a) << ": " << a.cmd;
    }
}

// Queue keys: 5001 + 12 x group + (F-key - 1), the groups being Shift, Ctrl, Alt.
TEST(Accelerators, QueueKeysMatchTheirNumbers) {
  const BYTE groups[] = {FSHIFT, FCONTROL, FALT};
  for (const char *table : {RESNAME_ACCEL, RESNAME_ACCEL_ALT}) {
    int queueKeys = 0;
    for (const ACCEL &a : LoadTable(table)) {
      if (a.cmd < CMD_QueueKeyFirst || a.cmd > CMD_QueueKeyLast) continue;
      int k = a.cmd - CMD_QueueKeyFirst;
      queueKeys++;
      // Command 5015 gives k = 14: 14 / 12 = 1 is Ctrl and 14 % 12 = 2 is VK_F1 + 2, so Ctrl+F3,
      // the same row as in the samples above.
      EXPECT_EQ(a.fVirt & kMods, groups[k / 12]) << a.cmd;
      EXPECT_EQ(a.key, VK_F1 + k % 12) << a.cmd;
    }
    // Seven of the 36 queue commands have no key in either table, because some combinations serve
    // other commands. Shift+F4, for one, is bound to CMD_WindowTile in the standard table.
    EXPECT_EQ(queueKeys, 29) << table;
  }
}

TEST(Accelerators, AlternativeTableDiffersOnlyInItsListedRows) {
  const BYTE C = FCONTROL, S = FSHIFT, A = FALT;
  // Starts as the standard table, then loses the removed rows and gains the added ones. A multiset
  // keeps repeated rows, so an extra copy in either table would show as a difference.
  std::multiset<Row> expected;
  for (const ACCEL &a : LoadTable(RESNAME_ACCEL)) expected.insert(RowOf(a));
  const Row removed[] = {{C, 'O', CMD_FileOpen},
                         {BYTE(C | S), 'O', CMD_LassoOptions},
                         {C, 'P', CMD_FilePrint},
                         {C, 'R', 2130},
                         {C, 'U', CMD_ColorPrimary},
                         {BYTE(C | A), 'U', CMD_ColorSecondary},
                         {BYTE(C | S), 'U', CMD_ColorCanvas},
                         {C, 'Y', CMD_EditRedo},
                         {C, 'Z', CMD_EditUndo}};
  const Row added[] = {{C, 'O', CMD_LassoOptions},
                       {C, 'P', CMD_EditSelectPrev},
                       {C, 'R', CMD_EditRedo},
                       {C, 'U', CMD_EditUndo},
                       {C, 'Y', CMD_ColorPrimary},
                       {BYTE(C | A), 'Y', CMD_ColorSecondary},
                       {BYTE(C | S), 'Y', CMD_ColorCanvas},
                       {C, 'Z', 2130}};
  for (const Row &r : removed) {
    auto it = expected.find(r);
    // Stops the test when a listed row is not in the standard table, since erasing end() is
    // undefined.
    ASSERT_NE(it, expected.end()) << "standard row for command " << r.cmd;
    expected.erase(it);
  }
  for (const Row &r : added) expected.insert(r);
  std::multiset<Row> actual;
  for (const ACCEL &a : LoadTable(RESNAME_ACCEL_ALT)) actual.insert(RowOf(a));
  EXPECT_TRUE(actual == expected);
}

// ---- Icon and version block

TEST(Icon, ProgramIconHasBothSizes) {
  HRSRC group = FindResourceA(Self(), RESNAME_ICON, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
  ASSERT_TRUE(group);
  BYTE *dir = (BYTE *)LockResource(LoadResource(Self(), group));
  ASSERT_TRUE(dir);
  for (int size : {16, 32}) {
    // This picks the closest image, not necessarily one of the size asked for. A group holding
    // only a 32-pixel image would still return an id for 16, so the width is read from the image
    // itself below.
    int id = LookupIconIdFromDirectoryEx(dir, TRUE, size, size, LR_DEFAULTCOLOR);
    ASSERT_GT(id, 0) << size;
    HRSRC icon = FindResourceA(Self(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3) /* RT_ICON */);
    ASSERT_TRUE(icon);
    const BYTE *bits = (const BYTE *)LockResource(LoadResource(Self(), icon));
    ASSERT_TRUE(bits);
    LONG width = 0;
    // An icon image is stored either as a PNG or as a bitmap header. In a PNG the width is at
    // bytes 16 to 19, high byte first, after the 8-byte signature and the length and type of the
    // first chunk. Only the width is compared, as the height in an icon's bitmap header also
    // counts the mask.
    if (memcmp(bits, "\x89PNG", 4) == 0)
      width = (bits[16] << 24) | (bits[17] << 16) | (bits[18] << 8) | bits[19];
    else
      width = ((const BITMAPINFOHEADER *)bits)->biWidth;
    EXPECT_EQ(width, size);
    // LoadImageA stretches an image to the requested size, so success shows only that the icon can
    // be loaded. The handle is not shared and has to be destroyed.
    HICON handle = (HICON)LoadImageA(Self(), RESNAME_ICON, IMAGE_ICON, size, size, 0);
    EXPECT_TRUE(handle) << size;
    if (handle) DestroyIcon(handle);
  }
}

TEST(Version, BlockNamesTheProductAndTheFile) {
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
  DWORD handle = 0, size = GetFileVersionInfoSizeA(path, &handle);
  ASSERT_GT(size, 0u);
  // VerQueryValueA returns pointers into this buffer, so it must outlive fixed and each text read
  // from it.
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", (void **)&fixed, &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  const std::pair<const char *, const char *> values[] = {
      {"ProductName", "ZAN"}, {"OriginalFilename", "ZADIRI.EXE"}, {"FileVersion", "1.0.0.0"}};
  for (const auto &v : values) {
    char *text = nullptr;
    // The middle part of the path names the language and code page of the string table, so the
    // values are found only if the block is stored under exactly this one.
    std::string key = std::string("\\StringFileInfo\\040904B0\\") + v.first;
    ASSERT_TRUE(VerQueryValueA(block.data(), key.c_str(), (void **)&text, &length)) << v.first;
    EXPECT_STREQ(text, v.second);
  }
  for (const char *key : {"ProductVersion", "LegalCopyright", "FileDescription"}) {
    char *text = nullptr;
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
    // These values only have to exist and not be empty; their wording is left open. The order of
    // the conditions matters, since text is set only when the query succeeds.
    EXPECT_TRUE(VerQueryValueA(block.data(), path.c_str(), (void **)&text, &length) && text && *text) << key;
  }
}

}  // namespace
