// Commands: the command table and the availability rules, the menus as they
// open for no image, an idle image, a busy image and draw mode, the dispatcher's
// routing, and keyboard shortcuts from the built-in and the user's tables, in
// this process and in the running program.
#include "core/commands/accel.h"
#include "core/commands/cmdstate.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/commands/commandtable.h"
#include "core/app/frame.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "core/status/status.h"
#include "objects/model/model.h"
#include "paint/paint.h"
#include "paint/brushes/set.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/commandlist.h"
#include "tests/support/docframe.h"
#include "tests/support/taskimages.h"
#include "tests/support/testthread.h"
#include "tests/support/tgafiles.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace taskimages;

namespace {

// ---- The table and the rules

TEST(CommandTable, RowsAreOrderedAndEveryNumberHasOneRow) {
  int count = 0;
  const CommandEntry *rows = CommandRows(&count);
  ASSERT_GT(count, 100);
  for (int i = 0; i < count; i++) {
    EXPECT_LE(rows[i].first, rows[i].last) << rows[i].first;
    if (i) {
      EXPECT_LT(rows[i - 1].last, rows[i].first) << "rows " << rows[i - 1].first << " and " << rows[i].first;
    }
    EXPECT_EQ(FindCommand(rows[i].first), &rows[i]);
    EXPECT_EQ(FindCommand(rows[i].last), &rows[i]);
  }
  EXPECT_EQ(FindCommand(2107), nullptr);
  EXPECT_EQ(FindCommand(0), nullptr);
  EXPECT_EQ(FindCommand(65535), nullptr);
}

// A row per entry of the list, none for the numbers without one (the MDI child
// gets those).
TEST(CommandTable, EveryListedCommandHasItsOwnRow) {
  int rows = 0, count = 0;
  CommandRows(&count);
  for (const ListedCommand &c : kCommandList) {
    SCOPED_TRACE(c.id);
    const CommandEntry *e = FindCommand(c.first);
    if (!c.row) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    rows++;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->first, c.first);
    EXPECT_EQ(e->last, c.last);
    EXPECT_EQ(FindCommand(c.last), e);
  }
  EXPECT_EQ(rows, count);
}

constexpr uint64_t R = SF_R, D = SF_D, B = SF_B, F = SF_F, L = SF_L, A = SF_A, U = SF_U;

TEST(CommandState, RulesOverTheirFacts) {
  struct Case {
    int command;
    uint64_t facts;
    int enabled;
  };
  const Case cases[] = {
      // No image: image commands are refused, tools and views stay.
      {CMD_EditUndo, U, 0},
      {CMD_EditCut, 0, 0},
      {CMD_ToolsMover, 0, 1},
      {CMD_ToolsZoom, 0, 1},
      {CMD_ViewGrid, 0, 1},
      {CMD_ViewRulers, 0, 1},
      {CMD_ToolsBrush, 0, 1},
      {CMD_ToolsBrush, D, 0},  // no image and the mode word says draw
      {CMD_FileNew, 0, 1},
      {12345, 0, 1},  // a number no rule names
      // Busy image: refused except cancel with its task, the setups and the views of nothing.
      {CMD_EditUndo, R | U | B, 0},
      {CMD_EditUndo, R | U, 1},
      {CMD_EditUndo, R | U | SF_NOUNDO, 0},
      {CMD_EditUndo, R | SF_NOUNDO, 0},
      {CMD_EditUndo, R | D | SF_OUNDO, 1},  // draw mode asks the object layer
      {CMD_EditUndo, R | D | U, 0},
      {CMD_EditRedo, R | U, 1},
      {CMD_EditRedo, R | U | SF_NOREDO, 0},
      {CMD_EditCancel, R | B | SF_TASK, 1},
      {CMD_EditCancel, R | B, 0},
      {CMD_EditCancel, R, 0},
      {CMD_EditCancel, R | F, 1},
      {CMD_EditCancel, R | D | F, 0},
      {CMD_EditCancel, R | D | SF_TEXTEDIT, 1},
      {CMD_EditCancel, SF_TEXTEDIT, 0},
      {CMD_EditCancel, R | SF_QRUNNING, 1},  // a playing queue between its tasks
      {CMD_FilePrintSetup, R | B, 1},
      {CMD_FilePrintSetup, R | B | SF_PRINTING, 0},
      {CMD_FilePageSetup, R | B, 1},
      {CMD_FilePageSetup, R | D, 0},
      {CMD_FileSaveAs, R | B, 0},
      {CMD_FileSave, R, 0},
      {CMD_FileSave, R | SF_CHANGED, 1},
      {CMD_FileSave, R | SF_CHANGED | D, 0},
      {CMD_FileClose, R, 1},
      {CMD_FileClose, R | B, 0},
      {CMD_WindowShowImageInfo, R | B, 1},
      // Duplicate with an empty internal clipboard in paint mode, nothing busy.
      {CMD_EditDupe, R | SF_CLIPEMPTY, 1},
      {CMD_EditDupe, R, 1},
      {CMD_EditDupe, R | SF_CB, 0},
      {CMD_EditDupe, R | SF_CLIPEMPTY | SF_CB, 1},
      {CMD_EditDupe, R | L | A | SF_CB, 0},
      {CMD_EditDupe, R | SF_MIRROR | SF_CFDIB | SF_WO, 0},
      {CMD_EditDupe, R | SF_MIRROR | SF_CFDIB, 1},
      {CMD_EditDupe, R | B | SF_CLIPEMPTY, 0},
      // Paste and the clipboard.
      {CMD_EditPaste, R | SF_CI, 1},
      {CMD_EditPaste, R, 0},
      {CMD_EditPaste, R | SF_CI | SF_SUB2201 | SF_S, 0},
      {CMD_EditPaste, R | SF_SUB2200 | SF_S, 1},
      {CMD_EditPaste, R | SF_SUB2200 | SF_S | F, 0},
      {CMD_EditPasteSystem, R | SF_CFTEXT, 1},
      {CMD_EditPasteSystem, R | SF_CFTEXT | SF_WO, 0},
      {CMD_EditPasteSystem, R | D | SF_CFDIB, 0},
      {CMD_EditPasteSystem, D | SF_CFTEXT, 1},
      {CMD_FileClipboardSave, SF_CI, 1},
      {CMD_FileClipboardSave, 0, 0},
      {CMD_FileClipboardSysCopy, SF_CFDIB, 1},
      {CMD_FileClipboardSysCopy, SF_CFDIB | SF_WO, 0},
      // Apply, tools and their sub-modes.
      {CMD_EditApplyTool, R, 0},
      {CMD_EditApplyTool, R | F, 1},
      {CMD_EditApplyTool, R | L | A, 1},
      {CMD_EditApplyTool, R | L, 0},
      {CMD_EditApplyTool, R | SF_S | SF_SUB2200, 1},
      {CMD_EditApplyTool, R | SF_S | SF_SUB2201, 0},
      {CMD_EditApplyTool, R | SF_S | SF_SUB2201 | SF_WARP, 1},
      {CMD_EditApplyFull, R, 1},
      {CMD_EditApplyFull, R | D, 0},
      {CMD_EditApplyFull, R | D | SF_OHAS, 1},
      {CMD_ToolsFills, SF_F1, 1},
      {CMD_ToolsFills, F | SF_F2, 0},
      {CMD_ToolsMagic, F | SF_F1, 0},
      {CMD_ApplyRamps, SF_M, 0},
      {CMD_ApplyEfx, D, 0},
      {CMD_ApplyColor, D, 1},
      {CMD_MaskUse, R, 1},
      {CMD_MaskUse, 0, 0},
      {CMD_MaskUse, R | SF_M, 0},
      {CMD_MagicGrow, SF_M | SF_FILLACTIVE, 1},
      {CMD_MagicGrow, SF_M, 0},
      {CMD_LassoLast, R | L, 1},
      {CMD_LassoLast, R, 0},
      // Effects: plain, DIB sections, and displace with its link and undo.
      {CMD_EfxGlow, R, 1},
      {CMD_EfxGlow, R | F, 0},
      {CMD_FilterOil, R | D, 0},
      {CMD_EfxMosaic, R, 0},
      {CMD_EfxMosaic, R | SF_DIBSECTION, 1},
      {CMD_EfxDisplace, R | SF_LINKED | U | SF_UNDOSTORE, 1},
      {CMD_EfxDisplace, R | SF_LINKED | U | SF_UNDOSTORE | SF_UNDOOFF, 0},
      {CMD_EfxDisplace, R | U | SF_UNDOSTORE, 0},
      {CMD_ImageShade, R, 0},
      {CMD_ImageShade, R | SF_WARP, 1},
      {CMD_ImageWarp, R | SF_S | SF_SUB2201, 1},
      {CMD_ImageWarp, R | SF_S | SF_SUB2200, 0},
      {CMD_ImageWarpApply, R | SF_S | SF_SUB2201, 0},
      {CMD_ImageResizeRotate, 0, 1},
      // Undo store commands.
      {CMD_EditUndoSuspend, R | SF_UNDOSTORE | U, 1},
      {CMD_EditUndoSuspend, R | U, 0},
      {CMD_EditUndoFlush, R | SF_UNDOSTORE | SF_NOUNDO, 1},
      {CMD_EditUndoFlush, R | SF_UNDOSTORE | SF_NOUNDO | SF_NOREDO, 0},
      // Windows and views.
      {CMD_ViewFull, 0, 1},
      {CMD_ViewFull, SF_OB, 0},
      {CMD_WindowTile, R, 1},
      {CMD_WindowTile, R | SF_FULL, 0},
      {CMD_WindowTile, R | SF_OB, 0},
      {CMD_WindowArrange, R | SF_FULL, 1},
      {CMD_WindowNext, SF_MANYWIN, 1},
      {CMD_WindowNext, R, 0},
      {CMD_WindowRestore, R | SF_ICONMAX, 1},
      {CMD_WindowRestore, R, 0},
      {CMD_WindowLink, R | SF_TWOFREE, 1},
      {CMD_WindowUnlink, R, 0},
      {CMD_ViewZoomIn, R | SF_ZOOMIN, 1},
      {CMD_ViewZoomIn, R | SF_ZOOMOUT, 0},
      // Draw mode and objects.
      {CMD_FileOpenObjs, R | D, 1},
      {CMD_FileOpenObjs, R, 0},
      {CMD_FileSaveObjs, R | SF_OHAS, 1},
      {CMD_FileSaveObjs, R | D, 0},
      {CMD_ArrangeBreak, D | SF_OSINGLE | SF_OTEXT, 1},
      {CMD_ArrangeBreak, D | SF_OSINGLE, 0},
      {CMD_ArrangeGroup, D | SF_OSEL, 0},
      {CMD_FlipHorz, SF_SUB2200, 1},
      {CMD_FlipHorz, R | A | SF_OHASSEL | SF_PICK, 1},
      {CMD_FlipHorz, R | A | SF_OHASSEL, 0},
      {CMD_FlipVertTop, D | SF_OSEL | SF_PICK, 1},
      {CMD_WindowShowLayers, D, 1},
      {CMD_WindowShowLassoEdit, D, 0},
      {CMD_ViewLayout, D | R | B, 0},
      {CMD_ViewLayout, D, 1},
      // Queue.
      {CMD_EditQueuePlay, SF_QLOADED, 1},
      {CMD_EditQueuePlay, 0, 0},
      {CMD_EditQueueCancel, SF_QSUSPENDED, 1},
      {CMD_EditQueueCancel, 0, 0},
  };
  for (const Case &c : cases) {
    StateFacts f = {c.facts, 0, 0};
    EXPECT_EQ(EvaluateCommandState(f, c.command), c.enabled)
        << "command " << c.command << " facts 0x" << std::hex << c.facts;
  }
}

TEST(CommandState, RecentFilesCountTheirMenu) {
  struct Case {
    int command;
    uint64_t facts;
    int images, objects, enabled;
  } cases[] = {
      {CMD_FileOpenLast, 0, 1, 0, 1},         {CMD_FileOpenLast + 1, 0, 1, 5, 0},
      {CMD_FileOpenLast + 2, D | R, 0, 3, 1}, {CMD_FileOpenLast + 2, D | R | B, 0, 3, 0},
      {CMD_FileOpenLast, D, 0, 3, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(EvaluateCommandState({c.facts, c.images, c.objects}, c.command), c.enabled) << c.command;
}

// Whether a command wants a picture, from its rule alone: what a queue line
// with no window says it cannot do without one.
TEST(CommandState, CommandsThatNeedAPicture) {
  const struct {
    int command, needs;
  } cases[] = {
      {CMD_FileSaveAs, 1},        {CMD_EditApplyFull, 1}, {CMD_EditApplyTool, 1}, {CMD_LassoSave, 1},
      {CMD_CalculateNormal, 1},   {CMD_FileDraw, 1},      {CMD_FileOpen, 0},      {CMD_FileNew, 0},
      {CMD_FileExit, 0},          {CMD_ApplyColor, 0},    {CMD_ToolsPick, 0},     {CMD_ImageResizeRotate, 0},
      {CMD_FileClipboardSave, 0}, {CMD_FileOpenLast, 0},  {CMD_WindowNext, 0},    {CMD_EditQueueResume, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(CommandNeedsImage(c.command), c.needs) << c.command;
}

// ---- Images in four states

// An image whose mutex another thread holds until Release.
class MutexHolder {
 public:
  explicit MutexHolder(HANDLE mutex) {
    release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = release_;
    thread_ = TestThread([mutex, held, release] {
      WaitForSingleObject(mutex, INFINITE);
      SetEvent(held);
      WaitForSingleObject(release, INFINITE);
      ReleaseMutex(mutex);
    });
    WaitForSingleObject(held, ui::kWait);
    CloseHandle(held);
  }
  ~MutexHolder() {
    SetEvent(release_);
    thread_.join();
    CloseHandle(release_);
  }
  MutexHolder(const MutexHolder &) = delete;
  MutexHolder &operator=(const MutexHolder &) = delete;

 private:
  HANDLE release_;
  TestThread thread_;
};

WNDPROC g_testFrameProc;
// The test frame hands menu pop-ups to the program's frame procedure, as the
// program's frame gets them.
LRESULT CALLBACK MenuFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_INITMENUPOPUP) return FrameWndProc(w, m, wp, lp);
  return CallWindowProcA(g_testFrameProc, w, m, wp, lp);
}

class Commands : public ::testing::Test {
 protected:
  SpillSetup spill_{"commands_spill"};
  void SetUp() override {
    if (!TC().options) {
      ASSERT_TRUE(InitThreadOptions(1));
    }
    EnsureFrame();
    if (!g_testFrameProc) g_testFrameProc = (WNDPROC)SetWindowLongPtrA(g_frame, GWLP_WNDPROC, (LONG_PTR)MenuFrameProc);
    g_AcceleratorKeys[0] = 0;
    LoadAccelerators();
    saved_ = *Options();
  }
  void TearDown() override {
    for (Image &im : images_) DestroyImage(im);
    *Options() = saved_;
    RepointOptionBlock(Options());
    g_AcceleratorKeys[0] = 0;
    FreeAccelerators();
    g_fullScreen = 0;
  }
  Image &Add() {
    images_.push_back(MakeImage(32, 24, 2));
    return images_.back();
  }
  std::deque<Image> images_;  // references stay valid as images are added
  OptionBlock saved_;
};

TEST_F(Commands, FactsOfNoImageAnIdleImageABusyImageAndDrawMode) {
  Options()->words[OB_MODE] = CMD_FileDraw;
  EXPECT_TRUE(GatherStateFacts(nullptr).bits & SF_D) << "no image: the mode word decides";
  Options()->words[OB_MODE] = 0;
  EXPECT_EQ(GatherStateFacts(nullptr).bits & (SF_R | SF_D | SF_B), 0u);
  Image &im = Add();
  uint64_t idle = GatherStateFacts(im.r).bits;
  EXPECT_EQ(idle & (SF_R | SF_D | SF_B | SF_UNDOSTORE), SF_R | SF_UNDOSTORE);
  {
    MutexHolder busy(im.r->Mutex);
    EXPECT_TRUE(GatherStateFacts(im.r).bits & SF_B);
    EXPECT_EQ(GetCommandState(im.r, CMD_FileClose), 0);
  }
  EXPECT_EQ(GetCommandState(im.r, CMD_FileClose), 1);
  im.r->WindowState |= WST_DRAWMODE;
  EXPECT_TRUE(GatherStateFacts(im.r).bits & SF_D);
}

// The object facts come from the image's object layer and the draw state,
// and the layer goes with the image.
TEST_F(Commands, ObjectFactsFollowTheImagesObjectLayer) {
  const uint64_t facts = SF_A | SF_OSEL | SF_OUNDO | SF_OPASTE | SF_OHAS | SF_OHASSEL | SF_OSINGLE | SF_OGROUP;
  Image &im = Add();
  EXPECT_EQ(GatherStateFacts(im.r).bits & facts, 0u) << "no object layer";
  im.r->ObjLayer = ObjNewLayer(1, &g_objState);
  ASSERT_TRUE(im.r->ObjLayer);
  ObjLayerRecord *layer = im.r->ObjLayer;
  EXPECT_EQ(GatherStateFacts(im.r).bits & facts, 0u) << "an empty layer";
  // A group of the draw set, while the lasso set is active: objects to save, no lasso to apply.
  ObjectNode *group = ObjNew();
  group->type = OBJ_GROUP;
  group->body = calloc(1, sizeof(ObjList));
  ObjectNode *path = ObjNew();
  path->type = OBJ_CLOSEDPATH;
  ObjListAppend(ObjChildren(group), path);
  ObjListAppend(&layer->storedDraw.objects, group);
  EXPECT_EQ(GatherStateFacts(im.r).bits & facts, SF_OHAS);
  EXPECT_EQ(GetCommandState(im.r, CMD_FileSaveObjs), 1);
  ObjStoreLassoSetUseDraw(layer, &g_objState);
  EXPECT_EQ(GatherStateFacts(im.r).bits & facts, SF_OHAS | SF_A);
  group->selected = 1;
  g_objState.selectedCount = 1, g_objState.primary = group;
  layer->active.undoAvailable = 1;
  EXPECT_EQ(GatherStateFacts(im.r).bits & facts,
            SF_OHAS | SF_A | SF_OSEL | SF_OHASSEL | SF_OSINGLE | SF_OGROUP | SF_OUNDO);
  DestroyImage(im);  // frees the layer with its objects and clears the selection
  EXPECT_EQ(g_objState.selectedCount, 0);
  EXPECT_FALSE(g_objState.primary);
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EndMenu();
}

// Submenus open after their popup; the frame gets each as it opens.
void OpenSubmenus(HMENU menu) {
  for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) continue;
    SendMessageA(g_frame, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(i, FALSE));
    OpenSubmenus(sub);
  }
}

// Pops up every menu of a menu bar over the frame, as a user opens them one
// after another, and closes each again; then opens their submenus.
void OpenAll(HMENU bar) {
  for (int i = 0, n = GetMenuItemCount(bar); i < n; i++) {
    HMENU popup = GetSubMenu(bar, i);
    if (!popup) continue;
    SetTimer(nullptr, 0, 30, CloseMenu);
    TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, g_frame, nullptr);
    OpenSubmenus(popup);
  }
}

std::string ItemText(HMENU menu, UINT id) {
  char text[256] = "";
  GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

bool Enabled(HMENU menu, UINT id) { return !(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)); }
bool Checked(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED; }
bool SubEnabled(HMENU bar, int top, int position) {
  return !(GetMenuState(GetSubMenu(bar, top), position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
}

struct Bar {
  explicit Bar(const char *name) : menu(LoadMenuA(GetModuleHandleA(nullptr), name)) {}
  ~Bar() { DestroyMenu(menu); }
  Bar(const Bar &) = delete;
  Bar &operator=(const Bar &) = delete;
  HMENU menu;
};

TEST_F(Commands, PaintMenusGreyAndEnableByState) {
  enum { kNone, kIdle, kBusy };
  struct Case {
    UINT id;
    bool enabled[3];
  } cases[] = {
      {CMD_FileNew, {1, 1, 1}},         {CMD_FileClose, {0, 1, 0}},
      {CMD_FileSave, {0, 1, 0}},        {CMD_FileSaveAs, {0, 1, 0}},
      {CMD_FilePrintSetup, {0, 1, 1}},  {CMD_FileDraw, {0, 1, 0}},
      {CMD_EditUndo, {0, 1, 0}},        {CMD_EditRedo, {0, 0, 0}},
      {CMD_EditCut, {0, 1, 0}},         {CMD_EditCancel, {0, 0, 1}},
      {CMD_EditUndoSuspend, {0, 1, 0}}, {CMD_EditPaste, {0, 0, 0}},
      {CMD_ViewGrid, {1, 1, 0}},        {CMD_ViewPage, {0, 1, 0}},
      {CMD_EfxGlow, {0, 1, 0}},         {CMD_FilterBlur, {0, 1, 0}},
      {CMD_CalculateAdd, {0, 1, 0}},    {CMD_ImageAlphaMask, {0, 1, 0}},
      {CMD_WindowTile, {0, 1, 0}},      {CMD_WindowShowImageInfo, {0, 1, 1}},
      {CMD_HelpContents, {1, 1, 1}},    {CMD_ExecUser, {1, 1, 1}},
  };
  Bar bar(RESNAME_MAINMENU);
  auto check = [&](int state, const char *what) {
    OpenAll(bar.menu);
    for (const Case &c : cases)
      EXPECT_EQ(Enabled(bar.menu, c.id), c.enabled[state]) << what << ": " << ItemText(bar.menu, c.id);
    bool image = state == kIdle;
    EXPECT_EQ(SubEnabled(bar.menu, MENUPOS_EFFECTS, MENUPOS_EFFECTS_FILTERS), image) << what << ": filters";
    EXPECT_EQ(SubEnabled(bar.menu, MENUPOS_IMAGE, MENUPOS_IMAGE_CALCULATE), image) << what << ": calculate";
    EXPECT_EQ(SubEnabled(bar.menu, MENUPOS_VIEW, MENUPOS_VIEW_ZOOM), image) << what << ": zoom";
  };
  check(kNone, "no image");
  Image &im = Add();
  im.r->ImageState = (im.r->ImageState & ~IS_NOUNDO) | IS_CHANGED;  // edited once
  check(kIdle, "idle image");
  {
    MutexHolder busy(im.r->Mutex);
    im.r->TaskThreadId = 1;  // a task works on it
    check(kBusy, "busy image");
    EXPECT_EQ(ItemText(bar.menu, CMD_EditCancel), "Ca&ncel Apply \tEsc");
    im.r->TaskThreadId = 0;
  }
}

TEST_F(Commands, NextAndPreviousWindowNeedTwoImageWindows) {
  Bar bar(RESNAME_MAINMENU);
  for (int windows = 0; windows <= 3; windows++) {
    if (windows) Add();
    OpenAll(bar.menu);
    for (UINT id : {CMD_WindowNext, CMD_WindowPrevious})
      EXPECT_EQ(Enabled(bar.menu, id), windows >= 2) << windows << " windows: " << ItemText(bar.menu, id);
  }
}

TEST_F(Commands, PaintMenusMarkTheCurrentChoicesAndChangeTheirTexts) {
  Bar bar(RESNAME_MAINMENU);
  Image &im = Add();
  OptionBlock *o = Options();
  o->words[OB_EFFECT] = CMD_EfxMosaic;
  o->words[OB_CALCMODE] = CMD_CalculateDarker;
  o->currentFilter = &o->filters[CMD_FilterOil - FILTER_FIRST];
  HWND lassoBox = CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_tools.lassoBox = lassoBox;
  OpenAll(bar.menu);
  EXPECT_TRUE(Checked(bar.menu, CMD_EfxMosaic));
  EXPECT_FALSE(Checked(bar.menu, CMD_EfxGlow));
  EXPECT_TRUE(Checked(bar.menu, CMD_CalculateDarker));
  EXPECT_FALSE(Checked(bar.menu, CMD_CalculateNormal));
  EXPECT_TRUE(Checked(bar.menu, CMD_FilterOil));
  EXPECT_FALSE(Checked(bar.menu, CMD_FilterBlur));
  EXPECT_TRUE(Checked(bar.menu, CMD_WindowShowLassoEdit));
  EXPECT_FALSE(Checked(bar.menu, CMD_WindowShowToolbox));
  ShowWindow(lassoBox, SW_HIDE);
  OpenAll(bar.menu);
  EXPECT_FALSE(Checked(bar.menu, CMD_WindowShowLassoEdit));
  g_tools.lassoBox = nullptr;
  DestroyWindow(lassoBox);

  struct Case {
    UINT id;
    const char *before, *after;
  } cases[] = {
      {CMD_EditUndoSuspend, "&Suspend Undo", "Re&sume Undo"},
      {CMD_EditQueueRecord, "&Record On\tCtrl+F2", "&Record Off\tCtrl+F2"},
      {CMD_ViewFull, "&Full Screen\tF2", "&Full Menus\tF2"},
      {CMD_EditPaste, "From &Clipboard...\tCtrl+V", "Paste &Options...\tCtrl+V"},
      {CMD_EditCancel, "Ca&ncel Apply \tEsc", "Ca&ncel Tool  \tEsc"},
  };
  OpenAll(bar.menu);
  for (const Case &c : cases) EXPECT_EQ(ItemText(bar.menu, c.id), c.before);
  im.r->ImageState |= IS_UNDOOFF;
  QueueContext *q = TC().queue;
  uint32_t flags = q->flags;
  q->flags |= QF_RECORDING;
  g_fullScreen = 1;
  o->words[OB_SUBMODE] = SUBMODE_PASTEFRAME;
  OpenAll(bar.menu);
  for (const Case &c : cases) EXPECT_EQ(ItemText(bar.menu, c.id), c.after);
  q->flags = flags;

  // The window list the MDI client keeps in the Window menu keeps its mark.
  HMENU windowBar = LoadMenuA(GetModuleHandleA(nullptr), RESNAME_MAINMENU);  // kept: the client holds it
  HMENU windowMenu = GetSubMenu(windowBar, MENUPOS_WINDOW);
  SendMessageA(g_mdiClient, WM_MDISETMENU, (WPARAM)windowBar, (LPARAM)windowMenu);
  Add();
  SendMessageA(g_mdiClient, WM_MDIREFRESHMENU, 0, 0);
  SendMessageA(g_frame, WM_INITMENUPOPUP, (WPARAM)windowMenu, MAKELPARAM(MENUPOS_WINDOW, FALSE));
  int listed = 0, marked = 0;
  for (UINT id = FIRST_MDI_CHILD_ID; id < FIRST_MDI_CHILD_ID + 10; id++) {
    UINT state = GetMenuState(windowMenu, id, MF_BYCOMMAND);
    if (state == (UINT)-1) continue;
    listed++;
    if (state & MF_CHECKED) marked++;
  }
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(marked, 1) << "the active image window stays marked";
}

TEST_F(Commands, DrawMenuUpdatesItsOwnItemsWithBorrowedShortcuts) {
  Bar bar(RESNAME_DRAWMENU);
  Image &im = Add();
  im.r->WindowState |= WST_DRAWMODE;
  im.r->ImageState &= ~IS_NOUNDO;
  OpenAll(bar.menu);
  EXPECT_TRUE(Enabled(bar.menu, CMD_FileOpenObjs));
  EXPECT_EQ(ItemText(bar.menu, CMD_FileOpenObjs).substr(ItemText(bar.menu, CMD_FileOpenObjs).find('\t')), "\tCtrl+O");
  EXPECT_FALSE(Enabled(bar.menu, CMD_FileSaveObjs)) << "no objects to save";
  EXPECT_FALSE(Enabled(bar.menu, CMD_EditUndo)) << "the object layer has nothing to undo";
  EXPECT_FALSE(Enabled(bar.menu, CMD_EditSelectAll));
  EXPECT_EQ(ItemText(bar.menu, CMD_EditCancel), "Cancel Render\tEsc");
  {
    MutexHolder busy(im.r->Mutex);
    OpenAll(bar.menu);
    EXPECT_FALSE(Enabled(bar.menu, CMD_FileOpenObjs));
  }
}

// Each key shows on one item of a bar, the one it runs: Ctrl+5 shows the lasso
// box in both bars, and Show Layers, which no key runs, shows none.
TEST_F(Commands, EachShortcutShowsOnOneItemOfABar) {
  std::function<void(HMENU, std::map<std::string, std::string> &)> walk = [&](HMENU menu, auto &seen) {
    for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
      if (HMENU sub = GetSubMenu(menu, i)) {
        walk(sub, seen);
        continue;
      }
      char text[256] = "";
      GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
      const char *tab = strchr(text, '\t');
      if (!tab) continue;
      auto [at, fresh] = seen.emplace(tab + 1, text);
      EXPECT_TRUE(fresh) << "\"" << text << "\" and \"" << at->second << "\" show one key";
    }
  };
  Image &im = Add();
  for (int draw = 0; draw < 2; draw++) {
    SCOPED_TRACE(draw ? "draw menu" : "paint menu");
    Bar bar(draw ? RESNAME_DRAWMENU : RESNAME_MAINMENU);
    if (draw) im.r->WindowState |= WST_DRAWMODE;
    OpenAll(bar.menu);
    std::map<std::string, std::string> seen;
    walk(bar.menu, seen);
    EXPECT_EQ(ItemText(bar.menu, CMD_WindowShowLassoEdit), "Sho&w Lasso Box\tCtrl+5");
    EXPECT_EQ(ItemText(bar.menu, CMD_WindowShowLayers), "Show La&yers");
  }
}

// Each letter of every menu and submenu picks one item, in both bars: Alt+F,
// X ends the program rather than opening Export, and Alt+W, S shows the
// status bar rather than the lasso box.
TEST_F(Commands, EachLetterOfAMenuPicksOneItem) {
  std::function<void(HMENU, const std::string &)> walk = [&](HMENU menu, const std::string &path) {
    std::map<char, std::string> seen;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
      char text[256] = "";
      GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
      const std::string label(text, strcspn(text, "\t"));
      size_t amp = label.find('&');
      while (amp != std::string::npos && amp + 1 < label.size() && label[amp + 1] == '&')
        amp = label.find('&', amp + 2);
      if (amp != std::string::npos && amp + 1 < label.size()) {
        auto [at, fresh] = seen.emplace((char)tolower((unsigned char)label[amp + 1]), label);
        EXPECT_TRUE(fresh) << path << ": \"" << label << "\" and \"" << at->second << "\" share a letter";
      }
      if (HMENU sub = GetSubMenu(menu, i)) walk(sub, path + " > " + label);
    }
  };
  for (const char *name : {RESNAME_MAINMENU, RESNAME_DRAWMENU}) {
    SCOPED_TRACE(name);
    Bar bar(name);
    ASSERT_TRUE(bar.menu);
    walk(bar.menu, "bar");
  }
}

// ---- The dispatcher

TEST_F(Commands, StandInOwnersSayNotAvailableButRefusedCommandsSayNothing) {
  BoxCatcher boxes;
  // Every owner has its handlers now: an owner's stand-in is asked directly.
  CommandCall call = {};
  call.command = CMD_ViewRulers;
  EXPECT_EQ(CmdOwnerStandIn(call), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "ViewRulers is not available yet.");
  EXPECT_EQ(DoCommand(nullptr, WM_COMMAND, CMD_EfxGlow, 0), 0) << "no image: refused";
  EXPECT_EQ(DoCommand(nullptr, WM_COMMAND, CMD_FileSave, 0), 0);
  Image &im = Add();
  {
    MutexHolder busy(im.r->Mutex);
    EXPECT_EQ(DoCommand(im.child, WM_COMMAND, CMD_FileClose, 0), 0);
  }
  EXPECT_EQ(boxes.boxes().size(), 1u);
  // Draw mode: FileSaveAs does nothing, FileSave goes to the objects (none to save).
  im.r->WindowState |= WST_DRAWMODE;
  EXPECT_EQ(DoCommand(im.child, WM_COMMAND, CMD_FileSaveAs, 0), 0);
  EXPECT_EQ(DoCommand(im.child, WM_COMMAND, CMD_FileSave, 0), 0);
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(Commands, ModesToolsAndCalculateAreStoredOnlyWhenAllowed) {
  OptionBlock *o = Options();
  Image &im = Add();
  struct Case {
    int command, word, value;
  } cases[] = {
      {CMD_ApplyEfx, OB_APPLYMODE, CMD_ApplyEfx},
      {CMD_ApplyColor, OB_APPLYMODE, CMD_ApplyColor},
      {CMD_CalculateLighter, OB_CALCMODE, CMD_CalculateLighter},
      {CMD_ToolsZoom, OB_TOOL, CMD_ToolsZoom},
      {CMD_ToolsRect, OB_LASSOTOOL, CMD_ToolsRect},
  };
  for (const Case &c : cases) {
    o->words[c.word] = 0;
    {
      MutexHolder busy(im.r->Mutex);
      DoCommand(im.child, WM_COMMAND, c.command, 0);
      EXPECT_EQ(o->words[c.word], 0) << "busy image: command " << c.command << " refused";
    }
    DoCommand(im.child, WM_COMMAND, c.command, 0);
    EXPECT_EQ(o->words[c.word], c.value) << c.command;
  }
  // The mover toggles back to the tool before it.
  DoCommand(im.child, WM_COMMAND, CMD_ToolsMover, 0);
  EXPECT_EQ(o->words[OB_TOOL], CMD_ToolsMover);
  DoCommand(im.child, WM_COMMAND, CMD_ToolsMover, 0);
  EXPECT_EQ(o->words[OB_TOOL], CMD_ToolsRect);
  // Mask modes: pressing the mode again leaves it.
  DoCommand(im.child, WM_COMMAND, CMD_MaskBuild, 0);
  EXPECT_EQ(im.r->MaskMode, MASK_BUILD);
  DoCommand(im.child, WM_COMMAND, CMD_MaskBuild, 0);
  EXPECT_EQ(im.r->MaskMode, MASK_OFF);
  // Suspend and resume undo share one item.
  DoCommand(im.child, WM_COMMAND, CMD_EditUndoSuspend, 0);
  EXPECT_TRUE(im.r->ImageState & IS_UNDOOFF);
  DoCommand(im.child, WM_COMMAND, CMD_EditUndoSuspend, 0);
  EXPECT_FALSE(im.r->ImageState & IS_UNDOOFF);
}

TEST_F(Commands, ResumeUndoResumesAndNeverSuspends) {
  Image &im = Add();
  DoCommand(im.child, WM_COMMAND, CMD_EditUndoSuspend, 0);
  ASSERT_TRUE(im.r->ImageState & IS_UNDOOFF);
  for (int i = 0; i < 2; i++) {
    DoCommand(im.child, WM_COMMAND, CMD_EditUndoResume, 0);
    EXPECT_FALSE(im.r->ImageState & IS_UNDOOFF) << "Resume, time " << i + 1;
  }
}

// One step of undo on the image: its first row changed.
void EditOneRow(Image &im) {
  ASSERT_EQ(UndoBeginEdit(im.pane), 1);
  std::vector<uint8_t> row((size_t)im.width * 4);
  ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, 0, 0), 0);  // the read saves it for undo
  std::fill(row.begin(), row.end(), 0x5A);
  ASSERT_EQ(PutImageRows(im.pane, row.data(), 0, im.width - 1, 0, PR_NOSCREEN), 0);
}

bool AnyUndoStep(const Image &im) {
  for (int i = 0; i < im.r->UndoLevels; i++)
    if (im.r->Undo[i].Flags & UE_INUSE) return true;
  return false;
}

TEST_F(Commands, FreeUndoBuffersAsksThenLeavesNothingToUndo) {
  Image &im = Add();
  EXPECT_EQ(GetCommandState(im.r, CMD_EditUndoFlush), 0) << "nothing to free yet";
  EditOneRow(im);
  ASSERT_TRUE(AnyUndoStep(im));
  ASSERT_EQ(GetCommandState(im.r, CMD_EditUndo), 1);
  ASSERT_EQ(GetCommandState(im.r, CMD_EditUndoFlush), 1);
  {
    BoxCatcher no(IDNO);
    DoCommand(im.child, WM_COMMAND, CMD_EditUndoFlush, 0);
    ASSERT_EQ(no.boxes().size(), 1u);
    EXPECT_EQ(no.boxes()[0].text, "Free All Undo Buffers For This Image Window?");
    EXPECT_EQ(no.boxes()[0].caption, "test image");
    EXPECT_TRUE(AnyUndoStep(im)) << "No keeps the steps";
  }
  {
    BoxCatcher yes(IDYES);
    DoCommand(im.child, WM_COMMAND, CMD_EditUndoFlush, 0);
    EXPECT_EQ(yes.boxes().size(), 1u);
  }
  EXPECT_FALSE(AnyUndoStep(im));
  EXPECT_EQ(GetCommandState(im.r, CMD_EditUndo), 0) << "freed steps cannot be undone";
  EXPECT_EQ(GetCommandState(im.r, CMD_EditRedo), 0);
  EXPECT_EQ(GetCommandState(im.r, CMD_EditUndoFlush), 0);
  // A playing queue frees without asking.
  EditOneRow(im);
  QueueContext *q = TC().queue;
  const uint32_t flags = q->flags;
  q->flags |= QF_PLAYING;
  {
    BoxCatcher boxes;
    DoCommand(im.child, WM_COMMAND, CMD_EditUndoFlush, 0);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  q->flags = flags;
  EXPECT_FALSE(AnyUndoStep(im));
}

// Waits until no task holds the image, running the finish routines they
// post (a duplicate's finish starts its paste).
void WaitTasksOf(ImageRecord *r) {
  for (int i = 0; i < 100; i++) {
    UniqueHandle thread = CopyTaskThread(r);
    if (thread) WaitForSingleObject(thread.get(), 10000);
    docframe::Pump();
    if (!thread && !ImageHeldByTask(r)) return;
  }
}

TEST_F(Commands, FullImageAppliesAndClipboardEditsAskFirst) {
  OptionBlock *o = Options();
  Image &im = Add();
  // The clipboard the program makes at start-up, on this thread.
  InitClipboard(&g_clipboardWindow, 1);
  const int32_t warnings = g_WarningFlags;
  g_WarningFlags |= 2;
  struct Case {
    int command, mode;
    const char *question;
  } cases[] = {
      {CMD_EditApplyFull, CMD_ApplyColor, "Apply Color to Full Image?"},
      {CMD_EditApplyFull, CMD_ApplyRamps, "Apply Ramp to Full Image?"},
      {CMD_EditApplyFull, CMD_ApplyEfx, "Apply Effect to Full Image?"},
      {CMD_EditCut, 0, "Cut Full Image to Clipboard?"},
      {CMD_EditCopy, 0, "Copy Full Image to Clipboard?"},
      {CMD_EditCopySystem, 0, "Copy Full Image to Clipboard?"},
      {CMD_EditDupe, 0, "Copy Full Image to Clipboard?"},
      {CMD_EditClear, 0, "Clear Full Image?"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.question);
    if (c.mode) o->words[OB_APPLYMODE] = c.mode;
    // A duplicate of what the clipboard holds pastes it without a question:
    // each edit starts from an empty clipboard.
    ClipboardClear(&g_clipboard);
    {
      // Cancel: nothing starts. The question is the program's, not the image's.
      BoxCatcher cancel(IDCANCEL);
      DoCommand(im.child, WM_COMMAND, c.command, 0);
      ASSERT_EQ(cancel.boxes().size(), 1u);
      EXPECT_EQ(cancel.boxes()[0].text, c.question);
      EXPECT_EQ(cancel.boxes()[0].caption, "ZAN");
    }
    // OK on an apply starts the apply task (the effects tests see its
    // pixels); OK on a clipboard edit goes on to it without another word
    // (the clipboard tests see its pixels).
    if (c.command == CMD_EditApplyFull) continue;
    {
      BoxCatcher ok(IDOK);
      DoCommand(im.child, WM_COMMAND, c.command, 0);
      WaitTasksOf(im.r);
      ASSERT_EQ(ok.boxes().size(), 1u);
      EXPECT_EQ(ok.boxes()[0].text, c.question);
    }
    // The duplicate floats in the paste frame: Cancel drops it.
    if (c.command == CMD_EditDupe) {
      EXPECT_EQ(o->words[OB_SUBMODE], SUBMODE_PASTEFRAME);
      DoCommand(im.child, WM_COMMAND, CMD_EditCancel, 0);
      EXPECT_EQ(o->words[OB_SUBMODE], 0);
    }
  }
  // Without the preference, or while a queue plays, nothing is asked.
  g_WarningFlags &= ~2;
  {
    BoxCatcher boxes;
    DoCommand(im.child, WM_COMMAND, CMD_EditCut, 0);
    WaitTasksOf(im.r);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  g_WarningFlags |= 2;
  QueueContext *q = TC().queue;
  const uint32_t flags = q->flags;
  q->flags |= QF_PLAYING | QF_NOBOXES;
  {
    BoxCatcher boxes;
    DoCommand(im.child, WM_COMMAND, CMD_EditCut, 0);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  q->flags = flags;
  // A busy image is not asked about.
  {
    MutexHolder busy(im.r->Mutex);
    BoxCatcher boxes;
    DoCommand(im.child, WM_COMMAND, CMD_EditApplyFull, 0);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  g_WarningFlags = warnings;
  InitClipboard(&g_clipboardWindow, 0);
}

TEST_F(Commands, SaveOverTheImagesOwnFileAsksFirst) {
  Image &im = Add();
  const int32_t warnings = g_WarningFlags;
  g_WarningFlags |= 4;
  ImageRecord *r = im.r;
  r->ImageState |= IS_HASFILE | IS_CHANGED;
  r->BitsPerPixel = 24;
  r->FormatId = 0;  // Targa, which the program writes
  CopyText(r->FilePath, sizeof r->FilePath, "C:\\no such folder\\kept.tga");
  ASSERT_EQ(SaveNeedsSaveAs(r), nullptr);
  BoxCatcher cancel(IDCANCEL);
  DoCommand(im.child, WM_COMMAND, CMD_FileSave, 0);
  ASSERT_EQ(cancel.boxes().size(), 1u);
  EXPECT_EQ(cancel.boxes()[0].text, "Save This Image?");
  EXPECT_EQ(cancel.boxes()[0].caption, "C:\\no such folder\\kept.tga");
  EXPECT_TRUE(r->ImageState & IS_CHANGED) << "refused: nothing saved";
  EXPECT_FALSE(ImageHeldByTask(r)) << "refused: no save task";
  g_WarningFlags = warnings;
}

// New Brushes asks before it erases the set only while its warning is on
// (the first start's preferences have it on); a playing queue never asks.
TEST_F(Commands, NewBrushesAsksOnlyWithItsWarningOn) {
  Image &im = Add();
  const int32_t warnings = g_WarningFlags;
  CustomBrushSet *set = CustomBrushes();
  ASSERT_TRUE(set);
  struct Case {
    bool warn;
    int answer;
    size_t asked;
    bool erased;
  } cases[] = {{true, IDCANCEL, 1, false}, {true, IDOK, 1, true}, {false, IDCANCEL, 0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.warn << " " << c.answer);
    CustomBrush &b = set->slot[7];
    memset(b.words, 0, sizeof b.words);
    b.words[BW_WIDTH] = b.words[BW_HEIGHT] = 1, b.words[BW_ROWBYTES] = 4;
    b.bitmap.assign(4, 9);
    g_WarningFlags = c.warn ? warnings | 0x80 : warnings & ~0x80;
    BoxCatcher boxes(c.answer);
    DoCommand(im.child, WM_COMMAND, CMD_BrushesNew, 0);
    ASSERT_EQ(boxes.boxes().size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(boxes.boxes()[0].text, "Erase Current Set Of Custom Brushes?");
    }
    EXPECT_EQ(set->slot[7].used(), !c.erased);
  }
  g_WarningFlags = warnings;
  FreeCustomBrushes();
}

// A brush set saved over a read-only file is refused as Save As refuses it:
// the file keeps its bytes and its mark, and nothing is left beside it. What
// a save killed in an ended run left beside its file goes at the next save
// into that folder.
TEST(BrushSetFiles, ASaveKeepsAReadOnlyFileAndSweepsWhatKilledSavesLeft) {
  tgafiles::Folder dir("brushset_save");
  const std::string kept = dir.path("kept.bru"), left = dir.path("zanFFFFFFF0-0001.BRU");
  {
    std::ofstream(kept, std::ios::binary) << "the user's brushes";
    std::ofstream(left, std::ios::binary) << "half a set";
  }
  ASSERT_TRUE(SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_READONLY));
  auto names = [&] {
    std::vector<std::string> got;
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(dir.path("*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return got;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) got.push_back(fd.cFileName);
    } while (FindNextFileA(f, &fd));
    FindClose(f);
    std::sort(got.begin(), got.end());
    return got;
  };
  ASSERT_TRUE(CustomBrushes());
  {
    BoxCatcher boxes;
    EXPECT_EQ(SaveCustomBrushes(kept.c_str()), ZE_REPORTED);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The File Is Read-Only. Save Under Another Name.");
  }
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's brushes");
  EXPECT_TRUE(GetFileAttributesA(kept.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(names(), (std::vector<std::string>{"kept.bru", "zanFFFFFFF0-0001.BRU"}));
  // The set is saved under another name beside it: a file of 12 bytes, the empty set.
  {
    BoxCatcher boxes;
    EXPECT_EQ(SaveCustomBrushes(dir.path("new.bru").c_str()), ZE_OK);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"kept.bru", "new.bru"}));
  SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A queue replaying a colour well skips the chooser; the chooser's stand-in
// would otherwise refuse the colour.
TEST_F(Commands, AWellColourLeavesEffectModeUnlessTheEffectUsesIt) {
  OptionBlock *o = Options();
  Image &im = Add();
  QueueContext *q = TC().queue;
  const uint32_t flags = q->flags;
  q->flags |= QF_PLAYING;
  struct Case {
    int effect, filter;  // filter: the chosen filter of the filter effect
    int well;
    int mode;  // the apply mode afterwards
  } cases[] = {
      {CMD_EfxFilter, CMD_FilterBlur, CMD_ColorPrimary, CMD_ApplyColor},
      {CMD_EfxFilter, CMD_FilterOil, CMD_ColorSecondary, CMD_ApplyColor},
      {CMD_EfxFilter, CMD_FilterRelief, CMD_ColorPrimary, CMD_ApplyEfx},
      {CMD_EfxGlow, 0, CMD_ColorPrimary, CMD_ApplyEfx},
      {CMD_EfxHiCon, 0, CMD_ColorSecondary, CMD_ApplyEfx},
      {CMD_EfxMosaic, 0, CMD_ColorPrimary, CMD_ApplyColor},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.effect << " " << c.filter << " well " << c.well);
    o->words[OB_APPLYMODE] = CMD_ApplyEfx;
    o->words[OB_EFFECT] = c.effect;
    if (c.filter) {
      o->currentFilter = &o->filters[c.filter - FILTER_FIRST];
      o->currentFilter->words[FP_COMMAND] = c.filter;
    }
    DoCommand(im.child, WM_COMMAND, c.well, 0);
    EXPECT_EQ(o->words[OB_APPLYMODE], c.mode);
  }
  q->flags = flags;
}

TEST_F(Commands, AQueuesWellColourGetsItsHueLightnessAndSaturation) {
  OptionBlock *o = Options();
  Image &im = Add();
  QueueContext *q = TC().queue;
  const uint32_t flags = q->flags;
  q->flags |= QF_PLAYING;
  o->words[OB_APPLYMODE] = CMD_ApplyColor;
  // Hue h of 0..1535 is kept as (h * 255 + 768) / 1536: red 0, green 512 ->
  // 85, blue 1024 -> 170. Lightness (max + min) / 2; saturation of a pure
  // colour 255, of a grey 0, whose hue byte is left as it was.
  struct Case {
    uint8_t red, green, blue, alpha;
    uint8_t hue, lightness, saturation;
  } cases[] = {
      {255, 0, 0, 200, 0, 127, 255},
      {0, 255, 0, 255, 85, 127, 255},
      {0, 0, 255, 17, 170, 127, 255},
      {100, 100, 100, 255, 99, 100, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.red << "," << (int)c.green << "," << (int)c.blue);
    ColorSwatch &w = o->primary;
    w.red = c.red, w.green = c.green, w.blue = c.blue, w.alpha = c.alpha;
    w.hue = 99, w.lightness = 1, w.saturation = 1, w.alpha2 = 0;
    DoCommand(im.child, WM_COMMAND, CMD_ColorPrimary, 0);
    EXPECT_EQ(w.hue, c.hue);
    EXPECT_EQ(w.lightness, c.lightness);
    EXPECT_EQ(w.saturation, c.saturation);
    EXPECT_EQ(w.alpha2, c.alpha);
    EXPECT_EQ(w.red, c.red);
  }
  q->flags = flags;
}

TEST_F(Commands, WhileAQueuePlaysEffectsTakeTheirOptionsWithoutADialog) {
  BoxCatcher boxes;
  OptionBlock *o = Options();
  Image &im = Add();
  QueueContext *q = TC().queue;
  uint32_t flags = q->flags;
  o->words[OB_APPLYMODE] = CMD_ApplyColor;
  // Outside playback the dialog decides; one that does not end with OK (it
  // cannot open in this program) changes nothing.
  DoCommand(im.child, WM_COMMAND, CMD_EfxMosaic, 0);
  EXPECT_NE(o->words[OB_EFFECT], CMD_EfxMosaic);
  // Playing: no dialog, the effect becomes current and the tools apply effects.
  q->flags |= QF_PLAYING;
  DoCommand(im.child, WM_COMMAND, CMD_EfxMosaic, 0);
  EXPECT_EQ(o->words[OB_EFFECT], CMD_EfxMosaic);
  EXPECT_EQ(o->words[OB_APPLYMODE], CMD_ApplyEfx);
  DoCommand(im.child, WM_COMMAND, CMD_FilterOil, 0);
  EXPECT_EQ(o->words[OB_EFFECT], CMD_EfxFilter);
  EXPECT_EQ(o->currentFilter->words[FP_COMMAND], CMD_FilterOil);
  EXPECT_TRUE(boxes.boxes().empty());
  // ... unless the queue asks for this command's dialog, which decides.
  q->flags |= QF_SHOWDIALOG;
  DoCommand(im.child, WM_COMMAND, CMD_EfxMosaic, 0);
  EXPECT_EQ(o->words[OB_EFFECT], CMD_EfxFilter);
  // A refused effect stays refused in playback too.
  q->flags &= ~QF_SHOWDIALOG;
  {
    MutexHolder busy(im.r->Mutex);
    DoCommand(im.child, WM_COMMAND, CMD_EfxGlow, 0);
    EXPECT_EQ(o->words[OB_EFFECT], CMD_EfxFilter);
  }
  // ExecPlugin with no plug-in run before does nothing.
  EXPECT_EQ(DoCommand(im.child, WM_COMMAND, CMD_ExecPlugin, 0), 0);
  q->flags = flags;
}

TEST_F(Commands, PluginNumbersAndUnknownCommands) {
  BoxCatcher boxes;
  Image &im = Add();
  // The first plug-in is 6901: ExecPlugin never names one.
  EXPECT_EQ(PluginCommand(0), CMD_PluginFirst);
  EXPECT_EQ(PluginIndexOf(CMD_ExecPlugin), -1);
  EXPECT_EQ(PluginIndexOf(CMD_PluginLast), 99);
  EXPECT_EQ(DoCommand(im.child, WM_COMMAND, CMD_PluginFirst + 3, 0), 0) << "no plug-in there";
  EXPECT_EQ(DoCommand(im.child, WM_COMMAND, CMD_ExecPlugin, 0), 0) << "outside playback";
  // Neither table: the MDI child gets it; without one nothing happens.
  EXPECT_EQ(DoCommand(im.child, WM_COMMAND, 12345, 0), 1);
  EXPECT_EQ(DoCommand(nullptr, WM_COMMAND, 12345, 0), 1);
  EXPECT_TRUE(boxes.boxes().empty());
}

// ---- Shortcuts in this process

std::string HexOf(std::vector<AccelKey> keys) {
  std::vector<char> text(keys.size() * AK_TEXTPERENTRY + 1);
  EncodeAcceleratorText(keys.data(), (int)keys.size(), text.data(), text.size());
  return text.data();
}

void SetUserTable(const std::string &text) {
  CopyText(g_AcceleratorKeys, sizeof g_AcceleratorKeys, text.c_str());
  FreeAccelerators();
  LoadAccelerators();
}

TEST_F(Commands, TheStandardTableAndItsTextsInTheMenus) {
  int count = 0;
  WorkingAccelerators(&count);
  EXPECT_EQ(count, 85);
  struct Case {
    int command;
    const char *text;
  } cases[] = {{CMD_FileOpen, "Ctrl+O"},
               {CMD_EditApplyUndo, "Ctrl+Shift+A"},
               {CMD_ColorSecondary, "Ctrl+Alt+U"},
               {CMD_EditQueueCancel, "Ctrl+Alt+F1"},
               {CMD_WindowTile, "Shift+F4"},
               {CMD_EditCancel, "Esc"},
               {CMD_EditClear, "Del"},
               {CMD_FileNew, ""}};
  for (const Case &c : cases) EXPECT_STREQ(GetAcceleratorText(c.command), c.text) << c.command;
  AccelKey key = {AK_CTRL, 'O', 0};
  EXPECT_STREQ(GetAcceleratorCommandText(&key), "FileOpen");
  key = {AK_CTRL | AK_ALT, 'O', 0};
  EXPECT_STREQ(GetAcceleratorCommandText(&key), "[unassigned]");

  // A menu item shows its command's shortcut behind a tab, or none.
  HMENU menu = CreatePopupMenu();
  for (const Case &c : cases) AppendMenuA(menu, MF_STRING, c.command, "Item\tOld");
  for (const Case &c : cases) {
    UpdateMenuItem(menu, c.command, 1, 0);
    EXPECT_EQ(ItemText(menu, c.command), c.text[0] ? std::string("Item\t") + c.text : "Item");
  }
  UpdateMenuItem(menu, CMD_FileNew, 0, 1, "Other");
  EXPECT_EQ(ItemText(menu, CMD_FileNew), "Other");
  EXPECT_FALSE(Enabled(menu, CMD_FileNew));
  EXPECT_TRUE(Checked(menu, CMD_FileNew));
  DestroyMenu(menu);
}

TEST_F(Commands, AUserTableReplacesTheStandardOne) {
  SetUserTable(HexOf({{AK_VIRTKEY | AK_CTRL, 'G', CMD_FileOpen}, {AK_VIRTKEY, 0x91, CMD_FileSave}}));
  EXPECT_STREQ(GetAcceleratorText(CMD_FileOpen), "Ctrl+G");
  EXPECT_STREQ(GetAcceleratorText(CMD_FileSave), "???") << "a key without a name";
  EXPECT_STREQ(GetAcceleratorText(CMD_EditCopy), "");
  Bar bar(RESNAME_MAINMENU);
  OpenAll(bar.menu);
  EXPECT_EQ(ItemText(bar.menu, CMD_FileOpen), "&Open...\tCtrl+G");
  EXPECT_EQ(ItemText(bar.menu, CMD_FileSave), "&Save\t???");
  EXPECT_EQ(ItemText(bar.menu, CMD_EditCopy), "&Copy");
  // The live table answers the user's keys: Ctrl+G sends FileOpen.
  ASSERT_TRUE(g_accelerators);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  BYTE saved[256];
  memcpy(saved, keys, sizeof saved);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  HWND target = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  MSG m = {target, WM_KEYDOWN, 'G', 0x00220001, 0, {0, 0}};
  EXPECT_NE(TranslateAcceleratorA(target, g_accelerators, &m), 0);
  m.wParam = 'O';
  EXPECT_EQ(TranslateAcceleratorA(target, g_accelerators, &m), 0) << "Ctrl+O is no longer bound";
  SetKeyboardState(saved);
  DestroyWindow(target);
}

TEST_F(Commands, BrokenUserTablesChangeNothingAndLoseNothing) {
  std::string user = HexOf({{AK_VIRTKEY | AK_CTRL, 'G', CMD_FileOpen}});
  const std::string broken[] = {
      user + "0900ZZ007117",                                      // not hex
      user + HexOf({{AK_VIRTKEY | AK_CTRL, 'G', CMD_FileSave}}),  // a key bound twice
      "09014F007117",                                             // padding not zero
  };
  for (const std::string &text : broken) {
    SetUserTable(text);
    EXPECT_STREQ(GetAcceleratorText(CMD_FileOpen), "Ctrl+O") << text << ": the standard table stays";
    EXPECT_EQ(std::string(g_AcceleratorKeys), text) << "the setting is kept as the user wrote it";
  }
  SetUserTable(user);
  for (const std::string &text : broken) {
    EXPECT_EQ(SetAcceleratorsFromString(text.c_str()), 0);
    EXPECT_STREQ(GetAcceleratorText(CMD_FileOpen), "Ctrl+G") << text << ": the user's table stays";
  }
  EXPECT_EQ(SetAcceleratorsFromString(""), 0);
  EXPECT_STREQ(GetAcceleratorText(CMD_FileOpen), "Ctrl+G");
}

TEST_F(Commands, EditingKeepsOneShortcutPerCommandAndAtMostTwoHundred) {
  // A key already bound changes nothing.
  EXPECT_EQ(AssignAccelerator({AK_CTRL, 'O', CMD_FileSave}), 0);
  EXPECT_STREQ(GetAcceleratorText(CMD_FileSave), "Ctrl+S");
  EXPECT_STREQ(GetAcceleratorText(CMD_FileOpen), "Ctrl+O");
  // A free key replaces the command's shortcut.
  EXPECT_EQ(AssignAccelerator({AK_CTRL, 'G', CMD_FileSave}), 1);
  EXPECT_STREQ(GetAcceleratorText(CMD_FileSave), "Ctrl+G");
  AccelKey old = {AK_CTRL, 'S', 0};
  EXPECT_EQ(FindAcceleratorByKey(&old), 0);
  // The keyboard page's Cancel puts the opening state back.
  SaveRestoreAccelerators(0);
  EXPECT_EQ(AssignAccelerator({AK_CTRL | AK_SHIFT, 'G', CMD_FileNew}), 1);
  SaveRestoreAccelerators(1);
  EXPECT_STREQ(GetAcceleratorText(CMD_FileNew), "");
  EXPECT_STREQ(GetAcceleratorText(CMD_FileSave), "Ctrl+G");

  int count = 0;
  WorkingAccelerators(&count);
  int added = 0;
  const uint8_t mods[] = {AK_ALT, AK_ALT | AK_SHIFT, AK_CTRL | AK_ALT | AK_SHIFT, AK_CTRL | AK_ALT};
  for (uint8_t m : mods)
    for (const char *key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; *key; key++) {
      AccelKey k = {m, (uint16_t)*key, (uint16_t)(4001 + added)};
      if (count + added < AK_MAXENTRIES && EditAcceleratorTable(&k, 1)) added++;
    }
  ASSERT_EQ(count + added, AK_MAXENTRIES);
  AccelKey extra = {AK_MODS, VK_INSERT, 4500};
  EXPECT_EQ(EditAcceleratorTable(&extra, 1), 0) << "the 201st entry is refused";
  EXPECT_STREQ(GetAcceleratorText(4500), "");
  char text[2402];
  EXPECT_EQ(WriteAcceleratorSetting(text, sizeof text), AK_MAXENTRIES);
  EXPECT_EQ(strlen(text), 2400u);
  // Written and read back, nothing is lost.
  SetUserTable(text);
  WorkingAccelerators(&count);
  EXPECT_EQ(count, AK_MAXENTRIES);
  EXPECT_STREQ(GetAcceleratorText(CMD_FileSave), "Ctrl+G");
  EXPECT_STREQ(GetAcceleratorText(4001), "Alt+A");
}

TEST_F(Commands, ResetLoadsEitherBuiltInTable) {
  ResetAccelerators(1);
  int count = 0;
  WorkingAccelerators(&count);
  EXPECT_EQ(count, 84);
  EXPECT_STREQ(GetAcceleratorText(CMD_LassoOptions), "Ctrl+O");
  EXPECT_STREQ(GetAcceleratorText(CMD_FileOpen), "");
  ResetAccelerators(0);
  WorkingAccelerators(&count);
  EXPECT_EQ(count, 85);
  EXPECT_STREQ(GetAcceleratorText(CMD_FileOpen), "Ctrl+O");
}

// ---- Shortcuts in the running program

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program started in a folder of its own with the settings text given
// (none when empty), and its status bar.
struct Program {
  explicit Program(const char *name, const std::string &settings) {
    dir = ui::MakeZadiriFolder(name);
    if (!settings.empty()) std::ofstream(ui::JoinPath(dir, "ZADIRI.INI"), std::ios::binary) << settings;
    app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "", dir);
    frame = app ? app.WaitFrame("FRAMECLASS") : nullptr;
    bar = frame ? ui::WaitChild(frame, {STATUSBARCLASS}) : nullptr;
  }
  ~Program() {
    if (frame) {
      PostMessageA(frame, WM_CLOSE, 0, 0);
      app.WaitExit(ui::kStartWait);
    }
  }
  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;
  // Presses Ctrl+key; true when the status bar is hidden within wait.
  bool PressHides(UINT key, DWORD wait = ui::kWait) {
    for (int attempt = 0; attempt < 3; attempt++) {
      // A loaded machine shows the bar and hands the frame the foreground late.
      if (!ui::WaitUntil([&] { return ui::IsShown(bar); }) || !ui::Foreground(frame)) return false;
      ui::SendKey(key, ui::kCtrl);
      if (ui::WaitUntil([&] { return !ui::IsShown(bar); }, wait)) return true;
      // Pressed again only when the keys went elsewhere: under load a window
      // shown during start-up can take the foreground from the frame.
      if (GetForegroundWindow() == frame) return false;
    }
    return false;
  }
  void Close() {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(app.WaitExit(ui::kStartWait));
    frame = nullptr;
  }
  std::string dir;
  ui::Process app;
  HWND frame = nullptr, bar = nullptr;
};

std::string SettingsLine(const std::string &hex) { return "~AcceleratorKeys, \"" + hex + "\"\r\n"; }

TEST(ProgramShortcuts, TheStandardKeysWork) {
  Program p("shortcuts-standard", "");
  ASSERT_TRUE(p.frame && p.bar);
  EXPECT_TRUE(p.PressHides('6')) << "Ctrl+6 toggles the status bar";
}

TEST(ProgramShortcuts, AUserTableReplacesThemAndABrokenOneIsKept) {
  std::string hex = HexOf({{AK_VIRTKEY | AK_CTRL, 'G', CMD_WindowShowStatusbar}});
  {
    Program p("shortcuts-user", SettingsLine(hex));
    ASSERT_TRUE(p.frame && p.bar);
    EXPECT_FALSE(p.PressHides('6', ui::kShortWait)) << "the standard key is gone";
    EXPECT_TRUE(p.PressHides('G'));
  }
  std::string broken = hex + "0900ZZ007117";
  Program p("shortcuts-broken", SettingsLine(broken));
  ASSERT_TRUE(p.frame && p.bar);
  EXPECT_TRUE(p.PressHides('6')) << "a broken table leaves the standard keys";
  p.Close();
  EXPECT_NE(ReadWhole(ui::JoinPath(p.dir, "ZADIRI.INI")).find("\"" + broken + "\""), std::string::npos)
      << "the user's text is written back as it was";
}

}  // namespace
