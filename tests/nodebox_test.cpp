// The node box in this process over a frame of the test's own: it opens at
// the pointer and stays on the screen, holds the frame disabled while it
// shows, and hides before the chosen edit reaches the frame.
#include "panels/panels.h"
#include "core/app/app.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

WNDPROC s_frameProc;
// The node edits the frame received, each with whether the box still showed.
std::vector<std::pair<int, bool>> s_edits;

LRESULT CALLBACK EditsFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp);
  if (m == WM_COMMAND && id >= CMD_LassoNodeDelete && id <= CMD_LassoNodeCurv) {
    s_edits.push_back({id, g_tools.nodeBox && IsWindowVisible(g_tools.nodeBox)});
    return 0;
  }
  return CallWindowProcA(s_frameProc, w, m, wp, lp);
}

}  // namespace

TEST(NodeBox, OpensAtThePointerAndHidesBeforeTheEditRuns) {
  HMODULE zaraz = LoadLibraryA(ui::JoinPath(ui::BinDir(), "ZARAZ.DLL").c_str());
  ASSERT_TRUE(zaraz);
  if (!g_instance) g_instance = GetModuleHandleA(nullptr);
  taskimages::EnsureFrame();
  s_frameProc = (WNDPROC)SetWindowLongPtrA(g_frame, GWLP_WNDPROC, (LONG_PTR)EditsFrameProc);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);

  // Near the top-left corner: moved onto the screen; the frame waits.
  SetCursorPos(2, 2);
  ASSERT_EQ(ShowNodeBox(), 1);
  HWND box = g_tools.nodeBox;
  ASSERT_TRUE(box && IsWindowVisible(box));
  RECT r;
  GetWindowRect(box, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_FALSE(IsWindowEnabled(g_frame));
  ui::Pause(300);  // painted before the picture is taken
  ui::Screenshot(box, "nodebox.bmp");
  // No node is selected yet: nothing to break or join; delete and add stay.
  for (int id : {CMD_LassoNodeBreak, CMD_LassoNodeJoin}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, id))) << id;
  for (int id : {CMD_LassoNodeDelete, CMD_LassoNodeAdd}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, id))) << id;

  // An edit: the box hides first, then the frame gets it, enabled again.
  SendMessageA(box, WM_COMMAND, MAKEWPARAM(CMD_LassoNodeCusp, BBN_CLICK), (LPARAM)GetDlgItem(box, CMD_LassoNodeCusp));
  ASSERT_EQ(s_edits.size(), 1u);
  EXPECT_EQ(s_edits[0].first, CMD_LassoNodeCusp);
  EXPECT_FALSE(s_edits[0].second) << "the box still showed when the edit ran";
  EXPECT_FALSE(IsWindowVisible(box));
  EXPECT_TRUE(IsWindowEnabled(g_frame));

  // Near the bottom-right corner; Cancel only hides it.
  SetCursorPos(sw - 2, sh - 2);
  ASSERT_EQ(ShowNodeBox(), 1);
  GetWindowRect(box, &r);
  EXPECT_EQ(r.right, sw);
  EXPECT_EQ(r.bottom, sh);
  SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BBN_CLICK), (LPARAM)GetDlgItem(box, IDCANCEL));
  EXPECT_FALSE(IsWindowVisible(box));
  EXPECT_EQ(s_edits.size(), 1u);
  EXPECT_TRUE(IsWindowEnabled(g_frame));

  DestroyNodeBox();
  EXPECT_EQ(g_tools.nodeBox, nullptr);
  SetWindowLongPtrA(g_frame, GWLP_WNDPROC, (LONG_PTR)s_frameProc);
}
