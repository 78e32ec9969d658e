// The text tool through ZADIRI.EXE on a 512x384 picture of 300 dpi, at the
// settings a first start writes: TEXT:OPTIONS picks DejaVu Sans at 24
// points, the text tool's click and real keys type, Esc (the Cancel key)
// ends the text, and the saved objects file's glyph outlines are checked
// against the font's own TrueType outlines (tests/tools/glyphref.py, with
// fontTools): every contour and node, positions within one device unit of
// the 120-unit font, the font's height on the type size (300 dpi x 24 / 72
// = 100 pixels of 64 object units). Then the lasso form in paint mode (and
// the paths a tool change makes of text being typed in draw mode),
// blanks that make nothing, EDIT:TEXT with Delete (down to nothing: the
// text goes), and Text Options' own
// dialog: its first call counted as accepted even when cancelled, a later
// Cancel without a message, OK keeping the face and size chosen for the next
// text. EDIT:TEXT in a queue hands the text's own settings to the lines after.
// Text on the Windows clipboard is typed into the text being edited by Paste
// Text (From Windows Clipboard in paint mode).
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/support/winclip.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <iostream>
#include <functional>
#include <string>

namespace {

using program::PlayMacro;

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const int kTypeSize = 100 * 64;  // pixels of 24 points at 300 dpi, times the units of a pixel

std::string MakeFolder(const char *name) {
  const std::string dir = program::FirstStartFolder(name);
  if (dir.empty()) return dir;
  if (!hostcmd::Run("ppmmake rgb:e0/e0/d0 512 384", ui::JoinPath(dir, "pic.ppm"))) return "";
  if (!hostcmd::Run(
          "pnmtotiff -xresolution 300 -yresolution 300 '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
          ui::JoinPath(dir, "pic.tif")))
    return "";
  return dir;
}

program::Running Start(const std::string &dir) {
  program::Running r = program::StartOnFile(dir, "pic.tif");
  if (r.pane) {
    ui::Foreground(r.pane);
    // A tool picked while the load still holds the picture is refused.
    EXPECT_TRUE(program::WaitPictureFree(r));
  }
  return r;
}

POINT Middle(HWND pane, double fx, double fy) {
  RECT c;
  GetClientRect(pane, &c);
  return {(LONG)(c.right * fx), (LONG)(c.bottom * fy)};
}

// A click of the text tool, then the text typed on the keyboard and Esc
// (unless esc is false: the text stays pending).
void Type(const program::Running &r, POINT at, const std::string &text, bool esc = true) {
  ui::PostCommand(r.frame, CMD_ToolsText);
  ui::Settle(r.frame);
  ASSERT_TRUE(ui::Foreground(r.pane));
  ASSERT_TRUE(ui::Click(r.pane, at.x, at.y));
  // The keys go where the focus is as they are sent: the text the click
  // begins takes it to the pane, which a loaded machine may do only after
  // the program has answered anything sent to it meanwhile. The pane may
  // have the focus before the click is read, so the click is seen read first.
  ASSERT_TRUE(ui::InputRead(r.pane));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FocusOf(r.pane) == r.pane; })) << "the click began no text";
  ASSERT_TRUE(ui::SendText(text));
  if (esc) {
    ASSERT_TRUE(ui::SendKey(VK_ESCAPE));
  }
  // Read before anything posted after: a posted command goes ahead of input.
  ASSERT_TRUE(ui::InputRead(r.pane));
}

std::string GlyphTool() {
  return "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\glyphref.py")) + "'";
}

// The reference check of a saved file; its report goes to the test's output.
bool MatchesFont(const std::string &path, std::string text, bool lasso, const char *font = kSans,
                 int size = kTypeSize) {
  const std::string report = path + ".txt";
  for (char &c : text)
    if (c == ' ') c = '_';  // the script reads blanks so
  // The report comes whether the check passes or not, its last line the
  // script's exit status: a failure says why.
  const bool ran = hostcmd::Run(GlyphTool() + " check '" + hostcmd::HostPath(path) + "' " + font + " '" + text + "' " +
                                    std::to_string(size) + (lasso ? " lasso" : "") + "; echo status $?",
                                report);
  const std::string said = libfiles::ReadAll(report);
  std::cout << said;
  return ran && said.ends_with("status 0\n");
}

// Saves the objects to path once the keys typed have all been taken: real
// keys can reach the program after a queue line sent behind them, so the file
// is saved again until its size meets done and stays the same twice running.
// The size, or -1.
// save: the queue command that writes the file.
int64_t SaveSettled(const program::Running &r, const std::string &path, const std::function<bool(int64_t)> &done,
                    const char *save = "FILE:SAVE-OBJSAS") {
  int64_t last = -2, size = -1;
  ui::WaitUntil(
      [&] {
        DeleteFileA(path.c_str());
        WIN32_FILE_ATTRIBUTE_DATA a;
        // A save with nothing to save yet says so in the log, not in a box.
        size = PlayMacro(r, "[LOG] FILENAME=\"" + path + ".log\"\r\n" + save + " FILENAME=\"" + path + "\"\r\n") &&
                       GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)
                   ? (int64_t)a.nFileSizeLow
                   : -1;
        const bool settled = done(size) && size == last;
        last = size;
        return settled;
      },
      3 * ui::kWait, 300);
  return size;
}

// EDIT:TEXT on Select All's primary text, the Delete key pressed count
// times after the caret, then Esc.
void DeleteInPrimaryText(const program::Running &r, int count) {
  ASSERT_TRUE(PlayMacro(r, "EDIT:SELECT-ALL\r\n"));
  ui::PostCommand(r.frame, CMD_EditText);
  ui::Settle(r.frame);
  ASSERT_TRUE(ui::Foreground(r.pane));
  // The text's keys go to its pane, which has the focus the typing left it.
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FocusOf(r.pane) == r.pane; }));
  for (int i = 0; i < count; i++) {
    ASSERT_TRUE(ui::SendKey(VK_DELETE));
    ui::Settle(r.pane);
  }
  ASSERT_TRUE(ui::SendKey(VK_ESCAPE));
  ui::Settle(r.pane);
}

// A face of Text Options' font list clicked, as a user picks it: the list
// scrolled to it first.
bool PickFace(HWND dlg, const char *face) {
  HWND combo = ui::FindChild(dlg, {.id = cmb1});
  HWND list = combo ? ui::FindChild(combo, {.cls = "ComboLBox"}) : nullptr;
  if (!list) return false;
  const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)face);
  if (at < 0) return false;
  SendMessageA(list, LB_SETTOPINDEX, (WPARAM)at, 0);
  RECT item;
  if (SendMessageA(list, LB_GETITEMRECT, (WPARAM)at, (LPARAM)&item) == LB_ERR) return false;
  return ui::Click(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2) &&
         ui::WaitUntil([&] { return SendMessageA(combo, CB_GETCURSEL, 0, 0) == at; });
}

TEST(TextTool, TypedTextHoldsTheFontsOutlines) {
  const std::string dir = MakeFolder("text_draw");
  ASSERT_FALSE(dir.empty());
  program::Running r = Start(dir);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(PlayMacro(r, "FILE:DRAW\r\nTEXT:OPTIONS FONT=\"DejaVu Sans\" SIZE=24 WIDTH=100\r\n[UPDATE]\r\n"));
  Type(r, Middle(r.pane, 0.3, 0.6), "ol a");
  const std::string saved = ui::JoinPath(dir, "ol.zao");
  const int64_t typed = SaveSettled(r, saved, [](int64_t size) { return size > 1000; });
  ASSERT_GT(typed, 1000) << "the text's glyphs saved";
  EXPECT_TRUE(MatchesFont(saved, "ol a", false));

  // Blanks alone make nothing: the file keeps the one text.
  Type(r, Middle(r.pane, 0.3, 0.2), "   ");
  const std::string blanks = ui::JoinPath(dir, "blanks.zao");
  ASSERT_GT(SaveSettled(r, blanks, [](int64_t size) { return size > 0; }), 0);
  EXPECT_TRUE(MatchesFont(blanks, "ol a", false));

  // EDIT:TEXT opens the text again; the Delete key takes the glyphs after
  // the caret one by one, the rest moving back to the start.
  ASSERT_NO_FATAL_FAILURE(DeleteInPrimaryText(r, 3));
  const std::string edited = ui::JoinPath(dir, "edited.zao");
  const int64_t shorter = SaveSettled(r, edited, [&](int64_t size) { return size > 0 && size < typed; });
  ASSERT_GT(shorter, 0);
  EXPECT_TRUE(MatchesFont(edited, "a", false));

  // Edited down to no visible glyph, a text goes: a second text, the last
  // made and so Select All's primary, opened and its one glyph deleted.
  Type(r, Middle(r.pane, 0.6, 0.3), "l");
  ASSERT_NO_FATAL_FAILURE(DeleteInPrimaryText(r, 1));
  const std::string deleted = ui::JoinPath(dir, "deleted.zao");
  ASSERT_GT(SaveSettled(r, deleted, [&](int64_t size) { return size > 0 && size <= shorter; }), 0);
  EXPECT_TRUE(MatchesFont(deleted, "a", false)) << "the first text alone";
  program::ExitDiscarding(r);
}

TEST(TextTool, PaintModeAndAToolChangeMakePaths) {
  const std::string dir = MakeFolder("text_lasso");
  ASSERT_FALSE(dir.empty());
  program::Running r = Start(dir);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(PlayMacro(r, "TEXT:OPTIONS FONT=\"DejaVu Sans\" SIZE=24\r\n[UPDATE]\r\n"));
  Type(r, Middle(r.pane, 0.2, 0.6), "l o");
  const std::string saved = ui::JoinPath(dir, "lasso.zao");
  ASSERT_GT(SaveSettled(
                r, saved, [](int64_t size) { return size > 400; }, "LASSO:SAVE"),
            400)
      << "the glyphs saved";
  EXPECT_TRUE(MatchesFont(saved, "l o", true));

  // In draw mode too a tool change ends the text being typed as paths, one
  // a glyph, not as a text object.
  ASSERT_TRUE(PlayMacro(r, "FILE:DRAW\r\n"));
  Type(r, Middle(r.pane, 0.6, 0.3), "lo", false);
  // The keys taken before the tool changes: the pane has drawn them.
  ui::SettledCapture(r.pane);
  ui::PostCommand(r.frame, CMD_ToolsPick);
  ui::Settle(r.frame);
  const std::string drawn = ui::JoinPath(dir, "toolchange.zao");
  ASSERT_GT(SaveSettled(r, drawn, [](int64_t size) { return size > 400; }), 400) << "the glyphs saved";
  EXPECT_TRUE(MatchesFont(drawn, "lo", true));
  program::ExitDiscarding(r);
}

TEST(TextTool, TextOptionsDialog) {
  const std::string dir = MakeFolder("text_options");
  ASSERT_FALSE(dir.empty());
  program::Running r = Start(dir);
  ASSERT_TRUE(r.pane);
  auto open = [&] {
    ui::PostCommand(r.frame, CMD_TextOptions);
    return ui::WaitTop({.title = "Text Options", .pid = r.app.pid, .visible = true});
  };
  // Cancel twice: no message either time (a plain Cancel is no failure).
  for (int i = 0; i < 2; i++) {
    HWND dlg = open();
    ASSERT_TRUE(dlg) << "the dialog opens";
    EXPECT_TRUE(ui::FindChild(dlg, {.id = IDC_TEXT_SIZE})) << "on the program's template";
    ui::PressButton(dlg, IDCANCEL);
    ASSERT_TRUE(ui::WaitGone(dlg));
    EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 1000)) << "no message after Cancel " << i;
  }
  // The cancelled first call counted: the defaults' Times New Roman, which
  // this system maps to DejaVu Serif, makes the glyphs.
  ASSERT_TRUE(PlayMacro(r, "FILE:DRAW\r\n"));
  Type(r, Middle(r.pane, 0.3, 0.6), "l");
  const std::string saved = ui::JoinPath(dir, "serif.zao");
  // A file without objects takes 272 bytes; one glyph adds more than a hundred.
  ASSERT_GT(SaveSettled(r, saved, [](int64_t size) { return size > 400; }), 400) << "the glyph saved";
  EXPECT_TRUE(MatchesFont(saved, "l", false, kSerif));

  // OK keeps what was chosen: DejaVu Sans picked in the font list and 12
  // points typed make the next text, saved alone as the selection (with
  // nothing selected at OK, no text is laid out again).
  ASSERT_TRUE(PlayMacro(r, "EDIT:DESELECT-ALL\r\n"));
  HWND dlg = open();
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(PickFace(dlg, "DejaVu Sans"));
  ASSERT_TRUE(spins::Type(dlg, IDC_TEXT_SIZE, "12"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(ui::FindChild(dlg, {.id = IDC_TEXT_CURRENT})) == "DejaVu Sans"; }))
      << ui::Text(ui::FindChild(dlg, {.id = IDC_TEXT_CURRENT}));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  Type(r, Middle(r.pane, 0.6, 0.3), "l");
  const std::string chosen = ui::JoinPath(dir, "chosen.zao");
  ASSERT_GT(SaveSettled(
                r, chosen, [](int64_t size) { return size > 400; }, "FILE:SAVE-SELOBJS"),
            400)
      << "the glyph saved";
  EXPECT_TRUE(MatchesFont(chosen, "l", false, kSans, kTypeSize / 2));
  program::ExitDiscarding(r);
}

// EDIT:TEXT in a queue hands the selected text's own settings to the lines
// after it: TEXT:OPTIONS naming no face then lays the text out again in its
// own font, where without EDIT:TEXT the current defaults' font takes it.
TEST(TextTool, EditTextInAQueueTakesTheTextsSettings) {
  const std::string dir = MakeFolder("text_edittext");
  ASSERT_FALSE(dir.empty());
  program::Running r = Start(dir);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(PlayMacro(r, "FILE:DRAW\r\nTEXT:OPTIONS FONT=\"DejaVu Sans\" SIZE=24 WIDTH=100\r\n[UPDATE]\r\n"));
  Type(r, Middle(r.pane, 0.3, 0.6), "l");
  const std::string typed = ui::JoinPath(dir, "typed.zao");
  ASSERT_GT(SaveSettled(r, typed, [](int64_t size) { return size > 400; }), 400) << "the glyph saved";
  const std::string serifDefaults = "EDIT:DESELECT-ALL\r\nTEXT:OPTIONS FONT=\"DejaVu Serif\"\r\nEDIT:SELECT-ALL\r\n";
  const struct { const char *lines, *font; } cases[] = {{"EDIT:TEXT\r\nEDIT:SELECT-ALL\r\n", kSans}, {"", kSerif}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string saved = ui::JoinPath(dir, *c.lines ? "own.zao" : "defaults.zao");
    ASSERT_TRUE(PlayMacro(
        r, serifDefaults + c.lines + "TEXT:OPTIONS SIZE=24\r\nFILE:SAVE-OBJSAS FILENAME=\"" + saved + "\"\r\n"));
    EXPECT_TRUE(MatchesFont(saved, "l", false, c.font));
  }
  program::ExitDiscarding(r);
}

// Text another program put on the Windows clipboard goes into the text
// being edited as if typed, after what was typed, in draw mode from the Edit
// menu's Paste Text and in paint mode from Paste From Windows Clipboard
// (the lasso form). With no text being edited the program says how to paste.
TEST(TextTool, TextFromTheWindowsClipboardIsTypedIntoTheText) {
  const std::string dir = MakeFolder("text_paste");
  ASSERT_FALSE(dir.empty());
  program::Running r = Start(dir);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(PlayMacro(r, "TEXT:OPTIONS FONT=\"DejaVu Sans\" SIZE=24 WIDTH=100\r\n[UPDATE]\r\n"));
  ASSERT_TRUE(winclip::PutText("o a"));
  const std::string how =
      "The System Clipboard Contains 'Text'.\n\nTo Paste Text as %s:\n\n1. Select the Text Tool\n"
      "2. Click the Text Tool In The Image\n3. Select '%s' Again";
  auto says = [&](const char *as, const char *item) {
    std::string text = how;
    text.replace(text.find("%s"), 2, as);
    text.replace(text.find("%s"), 2, item);
    return text;
  };
  const struct {
    bool draw;
    const char *saved, *save;
  } cases[] = {{false, "lasso.zao", "LASSO:SAVE"}, {true, "draw.zao", "FILE:SAVE-OBJSAS"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.saved);
    if (c.draw) {
      ASSERT_TRUE(PlayMacro(r, "FILE:DRAW\r\n"));
    }
    auto paste = [&] {
      ASSERT_TRUE(ui::Foreground(r.frame));
      if (c.draw) {
        ASSERT_TRUE(ui::ChooseMenuByKeys(r.frame, 'E', 'X'));
      } else {
        ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditPasteSystem));
      }
      ui::Settle(r.frame);
    };
    // Nothing being edited yet.
    ASSERT_NO_FATAL_FAILURE(paste());
    const std::string said = program::AnswerBox(r);  // caption: text
    EXPECT_EQ(said.substr(std::min(said.size(), said.find(": ") + 2)),
              c.draw ? says("Objects", "Paste System") : says("Lassos", "From System Clipboard..."));
    Type(r, Middle(r.pane, 0.2, c.draw ? 0.3 : 0.7), "l", false);
    ASSERT_NO_FATAL_FAILURE(paste());
    ASSERT_TRUE(ui::Foreground(r.pane));
    ASSERT_TRUE(ui::SendKey(VK_ESCAPE));
    ui::Settle(r.pane);
    const std::string saved = ui::JoinPath(dir, c.saved);
    ASSERT_GT(SaveSettled(
                  r, saved, [](int64_t size) { return size > 400; }, c.save),
              400)
        << "the glyphs saved";
    EXPECT_TRUE(MatchesFont(saved, "lo a", !c.draw));
  }
  program::ExitDiscarding(r);
}

}  // namespace
