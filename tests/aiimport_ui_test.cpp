// FILE:IMPORT-AI through ZADIRI.EXE in draw mode, on hand-written
// Illustrator drawings: a filled triangle becomes one closed path of the
// file's points times 3 in a group of its own, centred in the view; a file
// of comments adds nothing and keeps the selection; a group of two fills
// becomes one joined object; one Undo takes the last import away; a layer
// hidden in the Layers palette is shown and editable again for an import. The saved
// objects file is read by tests/tools/zaofile.py.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using program::PlayMacro;

// What tests/tools/zaofile.py's verb prints of a saved file, "" when it fails.
std::string ZaoFile(const char *verb, const std::string &path) {
  const std::string out = path + "." + verb;
  return hostcmd::Run("python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) + "' " +
                          verb + " '" + hostcmd::HostPath(path) + "'",
                      out)
             ? libfiles::ReadAll(out)
             : "";
}

// Each object of a saved file as a line: indentation by depth, type, frame,
// a path's points.
std::vector<std::string> Tree(const std::string &path) {
  std::vector<std::string> lines;
  std::istringstream text(ZaoFile("tree", path));
  std::string line;
  while (std::getline(text, line)) lines.push_back(line);
  return lines;
}

// The flags of a saved file's first layer, or ~0u.
uint32_t LayerFlags(const std::string &path) {
  std::istringstream text(ZaoFile("describe", path));
  std::string word;
  uint32_t flags = ~0u;
  return text >> word >> flags && word == "layer" ? flags : ~0u;
}

std::vector<long> Numbers(const std::string &line) {
  std::vector<long> v;
  std::istringstream words(line);
  std::string w;
  while (words >> w)
    for (size_t at = 0; at != std::string::npos;) {
      v.push_back(std::atol(w.c_str() + at));
      at = w.find(',', at);
      if (at != std::string::npos) at++;
    }
  return v;
}

TEST(AIImport, DrawingsBecomeGroupedObjects) {
  const std::string dir = program::FirstStartWithTiff("aiimport", 512, 384);
  ASSERT_FALSE(dir.empty());
  libfiles::WriteAll(ui::JoinPath(dir, "tri.ai"), "%!PS-Adobe-3.0\r\n0 0 m\r\n10 0 l\r\n10 10 l\r\nf\r\n");
  libfiles::WriteAll(ui::JoinPath(dir, "notes.ai"), "%!PS-Adobe-3.0\n%%Title: nothing\n%%EOF\n");
  libfiles::WriteAll(ui::JoinPath(dir, "two.ai"), "u\n0 0 m\n5 0 l\n5 5 l\nf\n9 9 m\n12 9 l\n12 12 l\nf\nU\n");
  program::Running r = program::StartOnFile(dir, "pic.tif");
  ASSERT_TRUE(r.pane);
  auto import = [&](const char *name) { return "FILE:IMPORT-AI FILENAME=\"" + ui::JoinPath(dir, name) + "\"\r\n"; };
  const std::string first = ui::JoinPath(dir, "first.zao"), selected = ui::JoinPath(dir, "selected.zao");
  ASSERT_TRUE(PlayMacro(r, "FILE:DRAW\r\n" + import("tri.ai") + import("notes.ai") + "FILE:SAVE-OBJSAS FILENAME=\"" +
                               first + "\"\r\nFILE:SAVE-SELOBJS FILENAME=\"" + selected + "\"\r\n"));
  const std::vector<std::string> tree = Tree(first);
  ASSERT_EQ(tree.size(), 2u) << "one group holding one path";
  const std::vector<long> group = Numbers(tree[0]), path = Numbers(tree[1]);
  EXPECT_EQ(group[0], 6);
  EXPECT_EQ(path[0], 2);
  // The nodes as read, the group's frame moving them to the view's middle:
  // the picture's centre at 1:1, 64 object units a pixel.
  ASSERT_EQ(path.size(), 1u + 10 + 9);
  EXPECT_EQ(std::vector<long>(path.begin() + 11, path.end()), (std::vector<long>{0, 0, 48, 30, 0, 48, 30, 30, 48}));
  EXPECT_NEAR(group[1] + group[9], 256 * 64, 2 * 64) << "centred across";
  EXPECT_NEAR(group[2] + group[10], 192 * 64, 2 * 64) << "centred up";
  EXPECT_EQ(Tree(selected), tree) << "the comments changed nothing, the group stays selected";

  // Two fills of a group join; one Undo takes the import away again.
  const std::string joined = ui::JoinPath(dir, "joined.zao"), undone = ui::JoinPath(dir, "undone.zao");
  ASSERT_TRUE(PlayMacro(r, import("two.ai") + "FILE:SAVE-OBJSAS FILENAME=\"" + joined +
                               "\"\r\nEDIT:UNDO\r\nFILE:SAVE-OBJSAS FILENAME=\"" + undone + "\"\r\n"));
  const std::vector<std::string> two = Tree(joined);
  ASSERT_EQ(two.size(), 6u);
  EXPECT_EQ(Numbers(two[2])[0], 6);
  EXPECT_EQ(Numbers(two[3])[0], 5) << "a joined object";
  EXPECT_EQ(Tree(undone), tree);

  // Into a hidden layer: the layer hidden by a click on its row's
  // visibility icon in the Layers palette is shown and editable again for
  // the import.
  ASSERT_TRUE(PlayMacro(r, "SHOW:LAYERS VISIBLE=YES\r\n"));
  HWND palette = ui::WaitTop({.cls = "Layers Class", .title = "Layers", .pid = r.app.pid, .visible = true});
  HWND list = palette ? ui::FindChild(palette, {.id = IDC_LAYERS_LIST}) : nullptr;
  ASSERT_TRUE(list);
  const POINT eye = {2 + 2 * 15 + 7, 8};  // the third icon of the first row
  ASSERT_TRUE(ui::WaitReachable(list, eye.x, eye.y));
  ASSERT_TRUE(ui::Click(list, eye.x, eye.y));
  const uint32_t usable = 2 | 4;  // editable and visible
  const std::string hidden = ui::JoinPath(dir, "hidden.zao"), imported = ui::JoinPath(dir, "imported.zao");
  ASSERT_TRUE(ui::WaitUntil([&] {
    return PlayMacro(r, "FILE:SAVE-OBJSAS FILENAME=\"" + hidden + "\"\r\n") && (LayerFlags(hidden) & usable) == 0;
  })) << "hidden";
  ASSERT_TRUE(PlayMacro(r, import("tri.ai") + "FILE:SAVE-OBJSAS FILENAME=\"" + imported + "\"\r\n"));
  EXPECT_EQ(LayerFlags(imported) & usable, usable);
  EXPECT_EQ(Tree(imported).size(), tree.size() * 2) << "the import added";
  program::ExitDiscarding(r);
}

}  // namespace
