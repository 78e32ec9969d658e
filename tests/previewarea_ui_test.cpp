// Choosing the area an effect preview shows, as a user does it: a picture
// whose four quadrants differ, made by netpbm and opened from the command
// line; the Blur dialog's preview pressed, a box moved over the image window
// and clicked, or dragged open to another size; the preview's screen pixels
// then compared with the test's own blur of that area. Esc and Cancel during
// the choice leave the earlier area, and the right button on the preview
// goes back to the whole area.
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/tgafiles.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using tgafiles::Picture;

using program::Running;

// Noise whose range differs by quadrant, so that any area shows where it lies.
Picture Quadrants(int w, int h) {
  Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  uint32_t s = 22;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int q = (x >= w / 2) + 2 * (y >= h / 2);
      uint8_t *d = p.row(y) + x * 4;
      for (int c = 0; c < 3; c++) {
        s = s * 1664525u + 1013904223u;
        d[c] = (uint8_t)(((q + c) % 4) * 64 + (s >> 26));
      }
      d[3] = 255;
    }
  return p;
}

// The part of p inside a window rectangle (window row y is picture row h-1-y).
Picture Crop(const Picture &p, const RECT &r) {
  Picture c;
  c.w = r.right - r.left, c.h = r.bottom - r.top;
  c.px.resize((size_t)c.w * c.h * 4);
  for (int j = 0; j < c.h; j++) memcpy(c.row(c.h - 1 - j), p.row(p.h - 1 - (r.top + j)) + r.left * 4, (size_t)c.w * 4);
  return c;
}

// The mean of the 3 x 3 window, truncated, the edge repeated beyond the
// picture: the Blur filter at radius 1 written out plainly.
Picture Blur1(const Picture &src) {
  Picture out = src;
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++)
      for (int k = 0; k < 4; k++) {
        int sum = 0;
        for (int j = -1; j <= 1; j++)
          for (int i = -1; i <= 1; i++)
            sum += src.row(std::clamp(y + j, 0, src.h - 1))[std::clamp(x + i, 0, src.w - 1) * 4 + k];
        out.row(y)[x * 4 + k] = (uint8_t)(sum / 9);
      }
  return out;
}

// Whether the picture box shows p somewhere, pixel for pixel.
bool PreviewShows(HWND box, const Picture &p) {
  const ui::Picture shot = ui::Capture(box, true);
  for (int oy = 0; oy + p.h <= shot.height; oy++)
    for (int ox = 0; ox + p.w <= shot.width; ox++) {
      bool same = true;
      for (int y = 0; y < p.h && same; y++) {
        const BYTE *s = shot.bgr.data() + ((size_t)(oy + y) * shot.width + ox) * 3;
        const uint8_t *q = p.row(p.h - 1 - y);
        for (int x = 0; x < p.w && same; x++)
          same = s[x * 3] == q[x * 4] && s[x * 3 + 1] == q[x * 4 + 1] && s[x * 3 + 2] == q[x * 4 + 2];
      }
      if (same) return true;
    }
  return false;
}

bool SameShot(const ui::Picture &a, const ui::Picture &b) {
  return a.width == b.width && a.height == b.height && a.bgr == b.bgr;
}

Running StartOn(const char *folder, const Picture &p, const std::string &ini) {
  const std::string dir = ui::MakeZadiriFolder(folder);
  if (dir.empty() ||
      !libfiles::WriteAll(ui::JoinPath(dir, "ZADIRI.INI"),
                          ini + "FileOpenMode, 1\nUndoEnabled, 1\nProcessorsInSystem, 1\n") ||
      !libfiles::MakeTarga(p, ui::JoinPath(dir, "quads.tga")))
    return {};
  return program::StartOnFile(dir, "quads.tga");
}

void Post(HWND w, UINT message, WPARAM keys, POINT p) { PostMessageA(w, message, keys, MAKELPARAM(p.x, p.y)); }

// The cursor put at a point of the pane, as a hand on the mouse would, and
// the move posted: a move the system makes up itself (a window moved under
// the cursor) then comes from the same point.
void MoveTo(HWND pane, POINT p, WPARAM keys = 0) {
  const POINT s = ui::ToScreen(pane, p.x, p.y);
  SetCursorPos(s.x, s.y);
  Post(pane, WM_MOUSEMOVE, keys, p);
}

// A press on the preview picture starts the choice: the dialog goes out of sight.
bool StartChoice(HWND dlg, HWND box) {
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, POINT{20, 20});
  Post(box, WM_LBUTTONUP, 0, POINT{20, 20});
  return ui::WaitUntil([&] {
    const RECT r = ui::WindowRect(dlg);
    return r.right <= 0 && r.bottom <= 0;
  });
}

bool DialogBack(HWND dlg, const RECT &place) {
  return ui::WaitUntil([&] {
    const RECT now = ui::WindowRect(dlg);
    return now.left == place.left && now.top == place.top;
  });
}

// The colour the XOR box turns the picture's pixel at window point (x, y) into.
COLORREF Inverted(const Picture &p, int x, int y) {
  const uint8_t *s = p.row(p.h - 1 - y) + x * 4;
  return RGB(255 - s[2], 255 - s[1], 255 - s[0]);
}

// The box a click at (x, y) takes: w x h centred there, kept inside the picture.
RECT BoxAround(const Picture &p, int x, int y, int w, int h) {
  const int left = std::clamp(x - w / 2, 0, p.w - w), top = std::clamp(y - h / 2, 0, p.h - h);
  return RECT{left, top, left + w, top + h};
}

TEST(PreviewAreaUi, TheAreaChosenOnTheImageIsWhatThePreviewFilters) {
  const Picture start = Quadrants(360, 280);
  Running r = StartOn("pva_choose", start, "FilterBlurRadius, 1, 1\nPopupPvoDlgOnRButn, 0\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));

  HWND dlg = program::CommandOpensDialog(r, CMD_FilterBlur, "Blur Filter Options");
  ASSERT_TRUE(dlg);
  HWND box = ui::FindChild(dlg, {.id = IDC_PREVIEW});
  ASSERT_TRUE(box);
  // Moved aside, as a user would, so that the whole image window shows.
  const RECT image = ui::WindowRect(r.child);
  SetWindowPos(dlg, nullptr, image.right + 20, image.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(dlg).left == image.right + 20; }));
  const RECT place = ui::WindowRect(dlg);
  const RECT inner = ui::ClientRect(box);
  const int bw = inner.right - 4, bh = inner.bottom - 4;
  ASSERT_LT(bw, start.w);
  ASSERT_LT(bh, start.h);
  // The first area: the whole image as the window shows it, fitted.
  ui::Picture whole;
  ASSERT_TRUE(ui::WaitUntil([&] {
    whole = ui::Capture(box, true);
    const ui::Picture again = ui::Capture(box, true);
    return whole.width > 0 && SameShot(whole, again) && whole.At(bw / 2, bh / 2) != whole.At(0, 0);
  }));

  // A box the preview's size over the middle, across all four quadrants.
  ASSERT_TRUE(StartChoice(dlg, box));
  const POINT centre{start.w / 2 + 17, start.h / 2 - 9};
  MoveTo(r.pane, centre);
  const RECT first = BoxAround(start, centre.x, centre.y, bw, bh);
  // Its frame is drawn in XOR on the image window.
  EXPECT_TRUE(ui::WaitUntil([&] {
    return ui::PixelAt(r.pane, first.left, centre.y) == Inverted(start, first.left, centre.y) &&
           ui::PixelAt(r.pane, centre.x, first.top) == Inverted(start, centre.x, first.top);
  }));
  ui::Screenshot(r.child, ui::JoinPath(ui::TestsDir(), "previewarea_moving.bmp"), true);
  Post(r.pane, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  Post(r.pane, WM_LBUTTONUP, 0, centre);
  ASSERT_TRUE(DialogBack(dlg, place));
  const Picture chosen = Blur1(Crop(start, first));
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, chosen); }));
  // The box is gone from the image window.
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
  ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "previewarea_chosen.bmp"));

  // Esc, then Cancel, during a choice: the dialog comes back, still open,
  // and the preview shows the area chosen before.
  const POINT corner{8, 8};
  for (bool esc : {true, false}) {
    ASSERT_TRUE(StartChoice(dlg, box)) << esc;
    MoveTo(r.pane, corner);
    const RECT there = BoxAround(start, corner.x, corner.y, bw, bh);
    ASSERT_TRUE(
        ui::WaitUntil([&] { return ui::PixelAt(r.pane, there.right - 1, 3) == Inverted(start, there.right - 1, 3); }));
    HWND focus = ui::FocusOf(dlg);
    if (esc)
      ASSERT_TRUE(ui::PostKey(focus ? focus : dlg, VK_ESCAPE));
    else
      ASSERT_TRUE(PostMessageA(dlg, WM_COMMAND, IDCANCEL, (LPARAM)ui::FindChild(dlg, {.id = IDCANCEL})));
    ASSERT_TRUE(DialogBack(dlg, place)) << esc;
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); })) << esc;
    EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, chosen); })) << esc;
  }

  // The mouse taken away by another window during a choice (the capture
  // lost) ends it too: the dialog is not left out of sight.
  ASSERT_TRUE(StartChoice(dlg, box));
  PostMessageA(r.pane, WM_CAPTURECHANGED, 0, 0);
  ASSERT_TRUE(DialogBack(dlg, place));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
  // The dialog back, its preview is drawn again from the area chosen before.
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, chosen); }));

  // The right button re-sizes: a box dragged open in the bottom right
  // quadrant, then clicked where the drag ended.
  ASSERT_TRUE(StartChoice(dlg, box));
  const POINT from{start.w - 120, start.h - 70}, to{start.w - 40, start.h - 20};
  MoveTo(r.pane, from);
  Post(r.pane, WM_RBUTTONDOWN, MK_RBUTTON, from);
  Post(r.pane, WM_RBUTTONUP, 0, from);
  Post(r.pane, WM_LBUTTONDOWN, MK_LBUTTON, from);
  for (int i = 1; i <= 4; i++)
    MoveTo(r.pane, POINT{from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}, MK_LBUTTON);
  const RECT dragged{from.x, from.y, to.x, to.y};
  EXPECT_TRUE(ui::WaitUntil([&] {
    return ui::PixelAt(r.pane, dragged.left, dragged.top + 10) == Inverted(start, dragged.left, dragged.top + 10) &&
           ui::PixelAt(r.pane, dragged.right - 1, dragged.top + 10) ==
               Inverted(start, dragged.right - 1, dragged.top + 10);
  }));
  ui::Screenshot(r.child, ui::JoinPath(ui::TestsDir(), "previewarea_dragging.bmp"), true);
  Post(r.pane, WM_LBUTTONUP, 0, to);
  Post(r.pane, WM_LBUTTONDOWN, MK_LBUTTON, to);
  Post(r.pane, WM_LBUTTONUP, 0, to);
  ASSERT_TRUE(DialogBack(dlg, place));
  const Picture small = Blur1(Crop(start, dragged));
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, small); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));

  // OK during a choice takes the box, as Enter does, and leaves the dialog
  // open: here a box pushed into the top left corner.
  ASSERT_TRUE(StartChoice(dlg, box));
  MoveTo(r.pane, corner);
  const RECT cornerBox = BoxAround(start, corner.x, corner.y, bw, bh);
  ASSERT_EQ(cornerBox.left, 0);
  ASSERT_TRUE(ui::WaitUntil(
      [&] { return ui::PixelAt(r.pane, cornerBox.right - 1, 3) == Inverted(start, cornerBox.right - 1, 3); }));
  PostMessageA(dlg, WM_COMMAND, IDOK, (LPARAM)ui::FindChild(dlg, {.id = IDOK}));
  ASSERT_TRUE(DialogBack(dlg, place));
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, Blur1(Crop(start, cornerBox))); }));

  // The right button on the preview, when it opens no dialog, goes back to
  // the whole first area.
  Post(box, WM_RBUTTONDOWN, MK_RBUTTON, POINT{20, 20});
  Post(box, WM_RBUTTONUP, 0, POINT{20, 20});
  EXPECT_TRUE(ui::WaitUntil([&] { return SameShot(ui::Capture(box, true), whole); }));

  // OK still closes the dialog.
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  EXPECT_TRUE(ui::WaitGone(dlg));
  ui::PostCommand(r.frame, CMD_FileExit);
  if (HWND b = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait)) ui::PressButton(b, IDNO);
  r.app.WaitExit();
}

}  // namespace
