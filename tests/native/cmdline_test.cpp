// Command-line splitting, name extensions and the quote-aware tokenizer.
#include "core/app/cmdline.h"
#include "core/util/paths.h"
#include "queue/language/qtok.h"
#include <gtest/gtest.h>
#include <cstring>

// Quotes are dropped and may open in the middle of a name, where they only keep blanks from
// splitting it. An unclosed quote runs to the end of the line, and an empty pair still makes a
// name.
TEST(CommandLine, SplitsOnBlanksOutsideQuotes) {
  struct Case {
    const char *line;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a.tga", {"a.tga"}},
      {"a.tga  b.tif\tc.bmp", {"a.tga", "b.tif", "c.bmp"}},
      {"\"C:\\My Files\\a picture.tga\" x.QUE", {"C:\\My Files\\a picture.tga", "x.QUE"}},
      {"C:\\\"My Files\"\\a.tga", {"C:\\My Files\\a.tga"}},
      {"settings.ini *.tga", {"settings.ini", "*.tga"}},
      {"\"unterminated name.tga", {"unterminated name.tga"}},
      {"\"\" a", {"", "a"}},
  };
  for (const Case &c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.names) << c.line;
}

// A dot counts only after the last backslash, slash or colon, so dots in folder names give no
// extension. The letters keep their case, which is why SameNoCase is there to compare them.
TEST(CommandLine, ExtensionIsAfterTheLastDotOfTheFileName) {
  struct Case {
    const char *name, *ext;
  } cases[] = {
      {"a.tga", "tga"},
      {"my.holiday.photo.TGA", "TGA"},
      {"C:\\folder.with.dots\\picture", ""},
      {"C:\\folder.v2\\queue.que", "que"},
      {"C:/a.b/c.ini", "ini"},
      {"noext", ""},
      {"trailing.", ""},
      {"C:.x", "x"},
  };
  for (const Case &c : cases) EXPECT_EQ(PathExtension(c.name), c.ext) << c.name;
  EXPECT_TRUE(SameNoCase("InI", "ini"));
  EXPECT_FALSE(SameNoCase("in", "ini"));
  EXPECT_FALSE(SameNoCase("inix", "ini"));
}

TEST(QuotedTokenizer, QuotesMakeOneTokenAndDelimitersAreSkipped) {
  char text[] = "  FILE:OPEN  NAME=\"a b, c.tga\",, X \"\" \"open";
  char *cursor = nullptr;
  std::vector<std::string> got;
  // Only the first call passes the text; later ones go on from cursor. The empty token from "" is
  // a valid pointer, so it does not end the loop, while the two commas in a row give no token.
  for (char *t = QuotedStrTokR(text, " ,=", &cursor); t; t = QuotedStrTokR(nullptr, " ,=", &cursor)) got.push_back(t);
  std::vector<std::string> want = {"FILE:OPEN", "NAME", "a b, c.tga", "X", "", "open"};
  EXPECT_EQ(got, want);
  EXPECT_EQ(QuotedStrTokR(nullptr, " ", &cursor), nullptr);  // stays at the end
}
