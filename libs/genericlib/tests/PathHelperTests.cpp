// Path splitting and joining, and the string tokenizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/PathHelpers.h"
#include "genericlib/StringTokenizer.h"

// The rows fix how a path is cut: the drive ends with the colon, the directory runs through the
// last slash of either kind, and the extension starts at the last dot after that. So
// "dir/sub\file.tar.gz" gives "dir/sub\", "file.tar" and ".gz", while the dot in "a.b/c" stays in
// the directory. A null path gives four empty parts, as an empty one does.
TEST(PathHelpers, SplitPathParts) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"c:\\data\\menu.txt", "c:", "\\data\\", "menu", ".txt"},
      {"a.b/c", "", "a.b/", "c", ""},
      {"plain", "", "", "plain", ""},
      {"dir/sub\\file.tar.gz", "", "dir/sub\\", "file.tar", ".gz"},
      {"cache:\\x", "cache:", "\\", "x", ""},
      {"x:", "x:", "", "", ""},
      {".hidden", "", "", "", ".hidden"},
      {"", "", "", "", ""},
      {nullptr, "", "", "", ""},
  };
  for (const Case& c : cases) {
    // The "#" makes a buffer that SplitPath leaves unwritten fail the comparison, even where the
    // expected part is empty.
    char drive[16] = "#", directory[64] = "#", name[64] = "#", extension[16] = "#";
    EXPECT_TRUE(SplitPath(c.path, drive, sizeof drive, directory, sizeof directory, name, sizeof name, extension,
                          sizeof extension));
    // std::string must not be built from a null pointer, so the null row needs its own label.
    const std::string label = c.path != nullptr ? c.path : "(null)";
    EXPECT_STREQ(drive, c.drive) << label;
    EXPECT_STREQ(directory, c.directory) << label;
    EXPECT_STREQ(name, c.name) << label;
    EXPECT_STREQ(extension, c.extension) << label;
  }
  char name[8];
  // A part passed as null with size 0 is skipped, and leaving it out does not count as a cut, so
  // the answer is still true.
  EXPECT_TRUE(SplitPath("a/b.c", nullptr, 0, nullptr, 0, name, sizeof name, nullptr, 0));
  EXPECT_STREQ(name, "b");
}

// Each part is cut on its own to its buffer size less one for the terminator, and one cut is
// enough for the answer to be false.
TEST(PathHelpers, SplitPathCutsPartsThatDoNotFit) {
  char drive[4] = {0, 0, 0, '#'};
  char directory[4];
  char name[4];
  char extension[3];
  char guard = '#';
  // The drive size is given as 3 although the array has 4 bytes, so drive[3] shows whether
  // anything was written past the stated size.
  EXPECT_FALSE(SplitPath("longdrive:\\folder\\filename.ext", drive, 3, directory, sizeof directory, name,
                         sizeof name, extension, sizeof extension));
  EXPECT_STREQ(drive, "lo");
  EXPECT_EQ(drive[3], '#');
  EXPECT_STREQ(directory, "\\fo");
  EXPECT_STREQ(name, "fil");
  EXPECT_STREQ(extension, ".e");
  EXPECT_EQ(guard, '#');
}

// Joining adds a colon, a backslash or a dot only where the part is present and lacks one: "data"
// becomes "data\", but "data/" keeps its own slash.
TEST(PathHelpers, MakePathJoinsWithSeparators) {
  struct Case {
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"c", "data", "x", "txt", "c:data\\x.txt"},
      {"c:", "data/", "x", ".txt", "c:data/x.txt"},
      {nullptr, "data\\", "x", nullptr, "data\\x"},
      {"", "", "x", "", "x"},
      {nullptr, nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    char out[64];
    char* end = MakePath(out, sizeof out, c.drive, c.directory, c.name, c.extension);
    EXPECT_STREQ(out, c.expected);
    // The returned pointer is at the terminator, so the length is end - out, 12 for
    // "c:data\x.txt".
    EXPECT_EQ(end, out + std::string(c.expected).size());
  }
  char small[8];
  small[7] = '#';
  // Size 7 holds six characters and the terminator, which "c:data" fills exactly.
  char* end = MakePath(small, 7, "c", "data", "name", "txt");
  EXPECT_STREQ(small, "c:data");
  EXPECT_EQ(end, small + 6);
  EXPECT_EQ(small[7], '#');
}

TEST(PathHelpers, ChangeExtension) {
  char out[64] = "untouched";
  EXPECT_FALSE(ChangeExtension(out, sizeof out, "x/y.dds", nullptr));
  EXPECT_STREQ(out, "untouched");
  EXPECT_TRUE(ChangeExtension(out, sizeof out, "x/y.dds", ".tga"));
  EXPECT_STREQ(out, "x/y.tga");
  // The dot in "a.b" belongs to the directory, so ".xml" is appended and nothing is replaced.
  EXPECT_TRUE(ChangeExtension(out, sizeof out, "c:\\a.b\\noext", "xml"));
  EXPECT_STREQ(out, "c:\\a.b\\noext.xml");

  // A drive longer than its 11-character buffer is cut, never overflowed, and reported.
  EXPECT_FALSE(ChangeExtension(out, sizeof out, "averyveryverylongdrive:\\x.dds", ".tga"));
  EXPECT_STREQ(out, "averyveryve:\\x.tga");
  std::string longName(300, 'n');
  EXPECT_FALSE(ChangeExtension(out, sizeof out, (longName + ".a").c_str(), ".b"));
  EXPECT_EQ(std::string(out), std::string(63, 'n'));
  char small[6];
  // "abc.tga" needs 8 bytes; with 6 only five characters remain.
  EXPECT_FALSE(ChangeExtension(small, sizeof small, "abc.dds", ".tga"));
  EXPECT_STREQ(small, "abc.t");
}

static std::vector<std::string> TokenizerTokens(const char* text, const char* delimiters) {
  std::vector<std::string> tokens;
  CStringTokenizer tokenizer(text, delimiters);
  // The constructor already loads the first token, so the loop reads before it calls Next.
  for (; !tokenizer.atEnd; tokenizer.Next()) tokens.push_back(tokenizer.token);
  EXPECT_STREQ(tokenizer.token, "");
  return tokens;
}

TEST(StringTokenizerTests, RunsOfDelimitersGiveNoEmptyTokens) {
  using Tokens = std::vector<std::string>;
  EXPECT_EQ(TokenizerTokens(",a,,b,", ","), (Tokens{"a", "b"}));
  EXPECT_EQ(TokenizerTokens("a b\tc", " \t"), (Tokens{"a", "b", "c"}));
  // With no delimiters, empty or null, the whole text is one token.
  EXPECT_EQ(TokenizerTokens("a,b", ""), (Tokens{"a,b"}));
  EXPECT_EQ(TokenizerTokens("a,b", nullptr), (Tokens{"a,b"}));
  EXPECT_EQ(TokenizerTokens("", ","), Tokens{});
  EXPECT_EQ(TokenizerTokens(",,", ","), Tokens{});
  EXPECT_EQ(TokenizerTokens(nullptr, ","), Tokens{});
}

TEST(StringTokenizerTests, ResetStartsOverAndLongTokensAreCut) {
  CStringTokenizer tokenizer("one two", " ");
  EXPECT_STREQ(tokenizer.token, "one");
  tokenizer.Next();
  EXPECT_STREQ(tokenizer.token, "two");
  tokenizer.Next();
  EXPECT_TRUE(tokenizer.atEnd);
  tokenizer.Reset();
  EXPECT_FALSE(tokenizer.atEnd);
  EXPECT_STREQ(tokenizer.token, "one");

  const std::string text = std::string(600, 'x') + " y";
  CStringTokenizer longOne(text.c_str(), " ");
  // A token keeps 511 characters. The other 89 are dropped and not returned as a second token, so
  // Next goes straight to "y".
  EXPECT_EQ(std::string(longOne.token), std::string(511, 'x'));
  longOne.Next();
  EXPECT_STREQ(longOne.token, "y");

  CStringTokenizer many("a1b", "0123456789ABCDEFGH");  // only 15 delimiters are kept
  EXPECT_STREQ(many.delimiters, "0123456789ABCDE");
  EXPECT_STREQ(many.token, "a");
}
