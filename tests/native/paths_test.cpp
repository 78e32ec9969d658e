// The parts of file paths: bare names, drive letters, both slashes, dots in
// folder names, trailing dots; names compared without regard to case, and
// completing a name with a dialog filter's extension.
#include "core/util/paths.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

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
      {"InI", "ini", true},   {"C:\\Pictures\\A.TGA", "c:\\pictures\\a.tga", true},
      {"", "", true},         {"in", "ini", false},
      {"inix", "ini", false}, {"a@", "a`", false},  // 0x40 and 0x60 differ by the case bit but are no letters
      {"[", "{", false},      {"a.tga", "a.tgb", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SameNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameNoCase(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

// A name typed without extension gets the chosen type's first extension, in
// lower case, only when the whole name still fits in the dialog's 260-byte
// buffer; otherwise the name is left as it was and the caller refuses it.
TEST(Paths, CompleteFileNameAppendsTheFirstExtensionOnlyWhenItFits) {
  struct Case {
    std::string path;
    const char *pattern;
    size_t room;
    int result;
    std::string after;
  } cases[] = {
      {"C:\\a\\y", "*.TIF", 260, 1, "C:\\a\\y.tif"},
      {"C:\\a\\y", "*.TGA;*.BPX;*.PIX", 260, 1, "C:\\a\\y.tga"},
      {"C:\\a\\y", "*.JPG;*.JPEG", 260, 1, "C:\\a\\y.jpg"},
      {"C:\\a\\y.bmp", "*.TIF", 260, 0, "C:\\a\\y.bmp"},
      {"C:\\a.d\\y", "*.TIF", 260, 1, "C:\\a.d\\y.tif"},
      {"C:\\a\\y", "*.*", 260, 0, "C:\\a\\y"},
      {"C:\\a\\", "*.TIF", 260, 0, "C:\\a\\"},
      {"", "*.TIF", 260, 0, ""},
      // 255 characters + ".tif" + NUL = 260: fits exactly.
      {std::string(255, 'n'), "*.TIF", 260, 1, std::string(255, 'n') + ".tif"},
      {std::string(256, 'n'), "*.TIF", 260, -1, std::string(256, 'n')},
      {std::string(259, 'n'), "*.TIF", 260, -1, std::string(259, 'n')},
  };
  for (const Case &c : cases) {
    std::vector<char> buffer(c.room + 8, 'X');  // guard bytes past the room
    memcpy(buffer.data(), c.path.c_str(), c.path.size() + 1);
    EXPECT_EQ(CompleteFileName(buffer.data(), c.room, c.pattern), c.result) << c.path.size();
    EXPECT_EQ(std::string(buffer.data()), c.after);
    for (size_t i = c.room; i < buffer.size(); i++) ASSERT_EQ(buffer[i], 'X') << "written past the room";
  }
}

// A pattern part fits a name the way the file system matches it: "*" any run
// (also none), "?" exactly one character, letters without regard to case.
TEST(Paths, WildcardMatchFitsAsTheFileSystemMatches) {
  struct Case {
    const char *pattern, *name;
    bool fits;
  } cases[] = {
      {"p*", "pp1", true},  {"p*", "P1", true},  {"p*", "p", true},         {"p*", "q1", false},
      {"p?", "pp", true},   {"p?", "p", false},  {"p?", "p12", false},      {"t*", "tif", true},
      {"*c", "c", true},    {"*c", "abc", true}, {"*c", "cd", false},       {"*", "", true},
      {"", "", true},       {"", "a", false},    {"a*b*c", "aXbYbc", true}, {"a*b*c", "aXbYbd", false},
      {"*.*", "a.b", true}, {"?*?", "ab", true}, {"?*?", "a", false},       {"OUT###", "OUT001", false},
  };
  for (const Case &c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.fits) << c.pattern << " / " << c.name;
}
