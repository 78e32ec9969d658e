// The thumbnail maker over every image format's saved corpus of damaged and
// odd files: each file, named as its format's files are, is made into a
// thumbnail of a browser box's size. Nothing crashes or hangs, a success
// fits the box, and a failure is one of the program's result codes, made
// without a word: the readers' own messages about a file they refuse are
// never shown.
#include "core/runtime/results.h"
#include "queue/thumbnails/thumbnail.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Each corpus folder and the extension its format's files carry.
const struct {
  const char *corpus, *ext;
} kCorpora[] = {
    {"bmp", "bmp"}, {"cals", "cal"},   {"dcx", "dcx"},  {"dras", "dra"},     {"gemimg", "img"},   {"gif", "gif"},
    {"ico", "ico"}, {"iff", "iff"},    {"jpeg", "jpg"}, {"macpaint", "mac"}, {"metaplan", "wmf"}, {"pcd", "pcd"},
    {"pcx", "pcx"}, {"pict", "pct"},   {"psd", "psd"},  {"sct", "sct"},      {"sunras", "ras"},   {"tga", "tga"},
    {"tif", "tif"}, {"tiflib", "tif"}, {"xbm", "xbm"},  {"xpm", "xpm"},      {"xwd", "xwd"},
};

// A browser box's client size.
constexpr int kBoxW = 88, kBoxH = 80;

}  // namespace

TEST(ThumbnailMaker, EveryFormatsCorpusGivesAThumbnailOrAResultCode) {
  tgafiles::Folder folder("thumbmaker");
  BoxCatcher boxes;
  int files = 0, made = 0;
  for (const auto &c : kCorpora) {
    const std::string dir = ui::JoinPath(ui::SrcDir(), std::string("tests/corpus/") + c.corpus);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(ui::JoinPath(dir, "*").c_str(), &fd);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << c.corpus;
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::string from = ui::JoinPath(dir, fd.cFileName);
      const std::string path = folder.path(std::string(c.corpus) + "_" + std::to_string(files) + "." + c.ext);
      ASSERT_TRUE(CopyFileA(from.c_str(), path.c_str(), FALSE)) << from;
      files++;
      ThumbnailRecord t{};
      t.width = kBoxW, t.height = kBoxH;
      const int rc = MakeFileThumbnail(&t, path.c_str());
      if (rc == ZE_OK && t.pixels) {
        made++;
        EXPECT_EQ(t.bitsPerPixel, 32) << from;
        EXPECT_TRUE(t.width >= 1 && t.width <= kBoxW && t.height >= 1 && t.height <= kBoxH)
            << from << ": " << t.width << " x " << t.height;
      } else if (rc != ZE_OK) {
        // Nothing here cancels: any other code the program knows.
        EXPECT_TRUE(rc <= ZE_SYSTEM && rc >= ZE_EOF) << from << ": " << rc;
      }
      FreeThumbnailPixels(&t);
      DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }
  EXPECT_GT(files, 100);
  EXPECT_GT(made, 0) << "sound files of the corpora make thumbnails";
  for (const CaughtBox &b : boxes.boxes()) ADD_FAILURE() << "shown: " << b.caption << ": " << b.text;
}
