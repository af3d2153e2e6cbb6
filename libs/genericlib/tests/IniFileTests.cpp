// INI files: comments, spacing, case, sections and keys, the typed questions, appending and the
// "INI_LOAD"/"FILENAME" chaining.
#include <gtest/gtest.h>

#include <string>

#include "FileTestSupport.h"
#include "genericlib/ini/ZL_IniFile.h"

namespace {

// Checks the INI reader against small files written into a fresh temporary folder. The fixture
// writes this sample as settings.ini and loads it into m_ini before each test, and the tests then
// query it by section and key, either as text or as typed values. Most output variables start with
// a value the expected answer would change, which shows whether a query wrote to them. The sample
// holds the awkward cases on purpose: a key before any section, a repeated section in another
// case, keys without values and mixed comment styles.
const char* const kIniSample =
    "; a comment line\r\n"
    "Orphan = 1\r\n"
    "[Physics]   // the section's comment\r\n"
    "Speed = 1.5 ; km/h\r\n"
    "SpeedLimit=8\r\n"
    "  Gravity\t=\t9.81  \r\n"
    "Empty =\r\n"
    "Flag\r\n"
    "Url = http://example\r\n"
    "List = 1 2 x 4\r\n"
    "Reals = 0.5 -2 3e1\r\n"
    "\r\n"
    "[Case]\r\n"
    "SPEED=3\r\n"
    "[Max]\r\n"
    "SpeedMax = 4\r\n"
    "[Switches]\r\n"
    "A = FALSE\r\n"
    "B = 0\r\n"
    "C = no\r\n"
    "D = True\r\n"
    "E =\r\n"
    "[physics]\r\n"
    "Speed = 99\r\n"
    "Late = 1\r\n";

class IniFiles : public filetest::FileLayerTest {
 public:
  void SetUp() override {
    // The base SetUp has to run first, because it enters the temporary folder that the file is
    // written to and loaded from.
    FileLayerTest::SetUp();
    Write("settings.ini", kIniSample);
    ASSERT_TRUE(m_ini.Load("settings.ini"));
  }
  // The value as GetString gives it, or "<missing>".
  std::string Value(const char* section, const char* key) {
    // The result of GetString is ignored: a failed query leaves the buffer alone, so the preset
    // marker comes back. An empty value overwrites it with "", which keeps "found but empty" apart
    // from "not found".
    char buffer[256] = "<missing>";
    m_ini.GetString(section, key, buffer, sizeof buffer);
    return buffer;
  }
  CZL_IniFile m_ini;
};

TEST_F(IniFiles, CommentsSpacingAndCase) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"Physics", "Speed", "1.5"},         // comment and blanks dropped
      {"PHYSICS", "speed", "1.5"},         // any case; the first [physics] counts
      {"Physics", "Gravity", "9.81"},      // tabs around '='
      {"Physics", "Empty", ""},            // '=' with nothing after
      {"Physics", "Flag", ""},             // the key alone
      {"Physics", "Url", "http:"},         // "//" starts a comment anywhere
      {"Physics", "SpeedLimit", "8"},
      {"Case", "speed", "3"},              // no blanks around '='
      {"Max", "Speed", "<missing>"},       // SpeedMax is another key
      {"Physics", "Late", "<missing>"},    // in the second [physics], never reached
      {"Physics", "Orphan", "<missing>"},  // before any section line
      {"", "Orphan", "<missing>"},
      {"Nowhere", "Speed", "<missing>"},
      {"Physics", "Nothing", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
    EXPECT_EQ(Value(c.section, c.key), c.value);
  }
  // Alternating sections: the remembered section never answers for another one.
  EXPECT_EQ(Value("Case", "SPEED"), "3");
  EXPECT_EQ(Value("Physics", "speed"), "1.5");
  EXPECT_EQ(Value("Case", "speed"), "3");
}

TEST_F(IniFiles, TypedQuestions) {
  float real = -1.0f;
  EXPECT_TRUE(m_ini.GetReal("Physics", "Speed", real));
  EXPECT_FLOAT_EQ(real, 1.5f);
  real = -1.0f;
  EXPECT_FALSE(m_ini.GetReal("Physics", "Empty", real)) << "an empty value answers nothing";
  EXPECT_FALSE(m_ini.GetReal("Physics", "Missing", real));
  // The marker set before the two failed queries is still there, so a failure leaves the caller's
  // default untouched.
  EXPECT_EQ(real, -1.0f);

  struct BoolCase {
    const char* key;
    bool found;
    bool value;
  };
  // FALSE and 0 read as false and other text as true, so even "no" gives true. E has an empty
  // value and F does not exist; both report not found and leave out at its initial true.
  const BoolCase bools[] = {{"A", true, false}, {"B", true, false}, {"C", true, true},
                            {"D", true, true},  {"E", false, true}, {"F", false, true}};
  for (const BoolCase& c : bools) {
    SCOPED_TRACE(c.key);
    bool out = true;
    EXPECT_EQ(m_ini.GetBool("Switches", c.key, out), c.found);
    EXPECT_EQ(out, c.value);
  }

  // For "1 2 x 4" the call succeeds with two elements filled. The 4 behind the 'x' is not picked
  // up, and the remaining elements keep -1.
  int ints[4] = {-1, -1, -1, -1};
  EXPECT_TRUE(m_ini.GetIntArray("Physics", "List", ints, 4));
  EXPECT_EQ(ints[0], 1);
  EXPECT_EQ(ints[1], 2);
  EXPECT_EQ(ints[2], -1) << "conversion stops at 'x'";
  EXPECT_EQ(ints[3], -1);
  float reals[2] = {};
  EXPECT_TRUE(m_ini.GetRealArray("Physics", "Reals", reals, 2)) << "fewer than the value holds";
  EXPECT_FLOAT_EQ(reals[0], 0.5f);
  EXPECT_FLOAT_EQ(reals[1], -2.0f);
  EXPECT_FALSE(m_ini.GetIntArray("Physics", "Empty", ints, 4));

  // Four bytes hold three characters and the terminator, so "9.81" becomes "9.8", and the call
  // still reports success.
  char small[4] = "xyz";
  EXPECT_TRUE(m_ini.GetString("Physics", "Gravity", small, sizeof small));
  EXPECT_STREQ(small, "9.8") << "cut to the buffer, terminated";
  KIV::TString<char> text("old");
  EXPECT_TRUE(m_ini.GetTString("Physics", "Url", text));
  EXPECT_STREQ(text.c_str(), "http:");
  EXPECT_FALSE(m_ini.GetTString("Physics", "Missing", text));
  EXPECT_STREQ(text.c_str(), "http:");
}

TEST_F(IniFiles, FilesThatGiveNothing) {
  Write("empty.ini", "");
  Write("comments.ini", "// only\n; comments\n   \n");
  CZL_IniFile ini;
  EXPECT_FALSE(ini.Load("missing.ini"));
  EXPECT_TRUE(ini.IsEmpty());
  // A file of zero bytes counts as a failed load, unlike one that exists but holds nothing except
  // comments and blanks.
  EXPECT_FALSE(ini.Load("empty.ini"));
  EXPECT_TRUE(ini.Load("comments.ini")) << "a file with no kept line still loads";
  EXPECT_FALSE(ini.GetString("only", "comments", nullptr, 0));

  // A failed load empties what was held; a question on an empty object answers false.
  ASSERT_TRUE(ini.Load("settings.ini"));
  EXPECT_FALSE(ini.Load("missing.ini"));
  EXPECT_TRUE(ini.IsEmpty());
  bool flag = true;
  EXPECT_FALSE(ini.GetBool("Switches", "A", flag));
  EXPECT_TRUE(flag);
}

TEST_F(IniFiles, LongLinesAreReadWhole) {
  const std::string value(3000, 'v');
  Write("long.ini", "[S]\nKey = " + value + "\nNext = 1\n");
  CZL_IniFile ini;
  ASSERT_TRUE(ini.Load("long.ini"));
  KIV::TString<char> text;
  ASSERT_TRUE(ini.GetTString("S", "Key", text));
  EXPECT_EQ(text.Length(), 3000);
  // Finding Next shows that the line after the 3,000-character value starts where it should, with
  // no remainder of the long line taken for a line of its own.
  bool next = false;
  EXPECT_TRUE(ini.GetBool("S", "Next", next));
  EXPECT_TRUE(next);
  bool longOne = false;
  // The cut text is a run of 'v', which is neither FALSE nor 0, so it reads as true and replaces
  // the initial false.
  EXPECT_TRUE(ini.GetBool("S", "Key", longOne)) << "typed questions read the first 1,023 characters";
  EXPECT_TRUE(longOne);
}

TEST_F(IniFiles, AppendAndChainedFiles) {
  Write("more.ini", "[Physics]\nSpeed = 5\nExtra = 2\n[More]\nOnly = here\n");
  EXPECT_EQ(Value("Physics", "Speed"), "1.5");  // remembers [Physics] of the first block
  ASSERT_TRUE(m_ini.Append("more.ini"));
  EXPECT_EQ(Value("More", "Only"), "here");
  EXPECT_EQ(Value("Physics", "Speed"), "1.5") << "a section in both files answers from the first";
  // Sections are not merged: the search ends in the first [Physics], so a key that exists just in
  // the appended [Physics] stays out of reach.
  EXPECT_EQ(Value("Physics", "Extra"), "<missing>");
  EXPECT_EQ(Value("Switches", "C"), "no");
  EXPECT_FALSE(m_ini.Append("missing.ini"));
  EXPECT_EQ(Value("More", "Only"), "here") << "the lines held stay";

  Write("Var.ini", "[INI_LOAD]\nFILENAME = chained.ini\n[CONFIG]\nENABLE_UI_QA_OBJECTS = 0\n");
  Write("chained.ini", "[CHAINED]\nKey = yes\n");
  Write("plain.ini", "[CONFIG]\nX = 1\n");
  CZL_IniFile debug;
  // Var.ini names chained.ini under [INI_LOAD], and afterwards one object answers for both files.
  // A file without that section, such as plain.ini, still loads successfully.
  EXPECT_TRUE(LoadIniWithChainedFile(debug, "Var.ini"));
  bool on = true;
  EXPECT_TRUE(debug.GetBool("CONFIG", "ENABLE_UI_QA_OBJECTS", on));
  EXPECT_FALSE(on);
  KIV::TString<char> text;
  EXPECT_TRUE(debug.GetTString("chained", "key", text));
  EXPECT_STREQ(text.c_str(), "yes");
  // The same object is loaded again, so this also shows that the earlier [CHAINED] lines are
  // discarded rather than kept beside the new ones.
  EXPECT_TRUE(LoadIniWithChainedFile(debug, "plain.ini"));
  EXPECT_FALSE(debug.GetTString("chained", "key", text)) << "nothing chained from plain.ini";
  EXPECT_FALSE(LoadIniWithChainedFile(debug, "missing.ini"));
}

}  // namespace
