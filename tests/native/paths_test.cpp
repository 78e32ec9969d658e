// The parts of file paths: bare names, drive letters, both slashes, dots in
// folder names, trailing dots; and names compared without regard to case.
#include "core/util/paths.h"
#include <gtest/gtest.h>

TEST(Paths, FolderNameExtensionAndStem) {
  struct Case {
    const char *path, *folder, *name, *ext, *stem;
  } cases[] = {
      {"a.tga", "", "a.tga", "tga", "a"},
      {"noext", "", "noext", "", "noext"},
      {"trailing.", "", "trailing.", "", "trailing"},
      {".hidden", "", ".hidden", "hidden", ""},
      {"my.holiday.photo.TGA", "", "my.holiday.photo.TGA", "TGA", "my.holiday.photo"},
      {"C:\\folder.with.dots\\picture", "C:\\folder.with.dots\\", "picture", "", "C:\\folder.with.dots\\picture"},
      {"C:\\folder.v2\\queue.que", "C:\\folder.v2\\", "queue.que", "que", "C:\\folder.v2\\queue"},
      {"C:/a.b/c.ini", "C:/a.b/", "c.ini", "ini", "C:/a.b/c"},
      {"C:\\mixed/slashes\\x.tif", "C:\\mixed/slashes\\", "x.tif", "tif", "C:\\mixed/slashes\\x"},
      {"C:b.tga", "C:", "b.tga", "tga", "C:b"},
      {"C:.x", "C:", ".x", "x", "C:"},
      {"C:\\ZADIRI\\", "C:\\ZADIRI\\", "", "", "C:\\ZADIRI\\"},
      {"dir.d/", "dir.d/", "", "", "dir.d/"},
      {"\\\\server\\share\\pic.BMP", "\\\\server\\share\\", "pic.BMP", "BMP", "\\\\server\\share\\pic"},
      {"", "", "", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(PathFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(PathFileName(c.path), c.name) << c.path;
    EXPECT_EQ(PathExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(PathWithoutExtension(c.path), c.stem) << c.path;
    EXPECT_EQ(PathFolder(c.path) + PathFileName(c.path), c.path);  // nothing lost between the two
  }
}

TEST(Paths, SameNoCaseFoldsOnlyAsciiLetters) {
  struct Case {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"InI", "ini", true},
      {"C:\\Pictures\\A.TGA", "c:\\pictures\\a.tga", true},
      {"", "", true},
      {"in", "ini", false},
      {"inix", "ini", false},
      {"a@", "a`", false},  // 0x40 and 0x60 differ by the case bit but are no letters
      {"[", "{", false},
      {"a.tga", "a.tgb", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SameNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameNoCase(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}
