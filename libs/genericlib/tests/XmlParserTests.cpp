// XMLParser and the child readers over documents loaded from their images.
#include <cstring>
#include <string>

#include "genericlib/math/GVector.h"
#include "genericlib/xml/XMLParser.h"
#include "genericlib/xml/XmlChildReaders.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace xml_parser_tests {

// A loader that notes what it was given and answers as told.
class RecordingParser : public XMLParser {
 public:
  // Counts the call, then notes the root's name, with a null root recorded as an empty name. The
  // preset answer is returned, so a test decides what ParseFile sees.
  bool Parse(CZL_XmlElement* root) override {
    ++calls;
    rootName = root != nullptr ? xmltest::W(root->GetNameW()) : u"";
    return answer;
  }
  int calls = 0;
  bool answer = true;
  std::u16string rootName;
};

using XmlParserTest = xmltest::XmlFolderTest;

// Only a loaded document that Parse accepts is a success.
TEST_F(XmlParserTest, ParseFileReportsFailures) {
  ASSERT_TRUE(MakeImage("Data/Materials.xml", "<Materials/>"));
  RecordingParser parser;
  EXPECT_TRUE(parser.ParseFile("Data/Materials.xml"));
  EXPECT_EQ(parser.calls, 1);
  EXPECT_EQ(parser.rootName, u"Materials");

  // The same file still loads, and the count moving to 2 shows it; the refusal by Parse alone
  // turns the result into false.
  parser.answer = false;
  EXPECT_FALSE(parser.ParseFile("Data/Materials.xml"));
  EXPECT_EQ(parser.calls, 2);

  // Accept again, so that the failures below can come only from loading.
  parser.answer = true;
  EXPECT_FALSE(parser.ParseFile("")) << "nothing to load";
  Write("Data/TextOnly.xml", "<T/>");
  EXPECT_FALSE(parser.ParseFile("Data/TextOnly.xml")) << "the image is missing";
  EXPECT_FALSE(parser.ParseFile("Data/Missing.xml"));
  EXPECT_EQ(parser.calls, 2) << "Parse runs only on a loaded document";
}

TEST_F(XmlParserTest, AttributeGetters) {
  CZL_XmlDoc* doc = Build("a.xml", "<M Friction=\"0.5\" Name=\"caf\xC3\xA9\" Word=\"abc\"/>", true);
  ASSERT_NE(doc, nullptr);
  CZL_XmlElement* root = doc->GetRoot();
  RecordingParser parser;
  // The two UTF-8 bytes C3 A9 come back as the single byte E9.
  EXPECT_STREQ(parser.GetAttribute(root, u"Name"), "caf\xE9");
  // A missing attribute gives an empty text, while a null element or name gives a null pointer.
  EXPECT_STREQ(parser.GetAttribute(root, u"Missing"), "");
  EXPECT_EQ(parser.GetAttribute(nullptr, u"Name"), nullptr);
  EXPECT_EQ(parser.GetAttribute(root, nullptr), nullptr);

  float value = 9.0f;
  EXPECT_TRUE(parser.GetAttributeReal(root, u"Friction", &value));
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_FALSE(parser.GetAttributeReal(root, u"Missing", &value));
  EXPECT_FLOAT_EQ(value, 0.0f) << "a missing attribute reads as 0";
  // Back to 9, so the 0 expected at the end must have been written by one of the two failing
  // calls.
  value = 9.0f;
  EXPECT_FALSE(parser.GetAttributeReal(root, u"Word", &value));
  EXPECT_FALSE(parser.GetAttributeReal(nullptr, u"Friction", &value));
  EXPECT_FLOAT_EQ(value, 0.0f);
}

// Gives each test the root of one document whose children cover the edge cases: digits followed by
// letters, an element without content, a vector with two components, repeated names and a number
// above the signed 32-bit range.
class XmlChildReaderTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    CZL_XmlDoc* doc = Build("child.xml",
                            "<Root>"
                            "<Count>12abc</Count><Word>abc</Word><Empty/>"
                            "<Real>1.5</Real><Vec>1, 2, 3</Vec><Part>4, 5</Part>"
                            "<Flag>TRUE</Flag><One>1</One><Flag>false</Flag>"
                            "<Label/><Label>second</Label><Label>third</Label>"
                            "<Big>4000000000</Big>"
                            "</Root>",
                            true);
    // A fatal failure here makes the test framework skip the test body, so no test runs with a
    // null root.
    ASSERT_NE(doc, nullptr);
    m_root = doc->GetRoot();
  }
  CZL_XmlElement* m_root = nullptr;
};

TEST_F(XmlChildReaderTest, Numbers) {
  int i = -1;
  // Reading stops at the first character that is not a digit: "12abc" gives 12.
  EXPECT_NE(XmlReadChildInt("Count", &i, m_root), nullptr);
  EXPECT_EQ(i, 12);
  i = -1;
  EXPECT_NE(XmlReadChildInt("Word", &i, m_root), nullptr) << "the child is still returned";
  EXPECT_EQ(i, -1);
  EXPECT_EQ(XmlReadChildInt("count", &i, m_root), nullptr) << "names compare exactly";
  unsigned u = 0;
  EXPECT_NE(XmlReadChildUInt("Big", &u, m_root), nullptr);
  EXPECT_EQ(u, 4000000000u);

  float f = 7.0f;
  EXPECT_NE(XmlReadChildFloatW(u"Empty", &f, m_root), nullptr);
  EXPECT_FLOAT_EQ(f, 0.0f) << "the wide form clears first";
  f = 7.0f;
  EXPECT_NE(XmlReadChildFloat("Empty", &f, m_root), nullptr);
  EXPECT_FLOAT_EQ(f, 7.0f);
  EXPECT_NE(XmlReadChildFloat("Real", &f, m_root), nullptr);
  EXPECT_FLOAT_EQ(f, 1.5f);
  // Without the child even the wide form leaves the value alone: the 1.5 from the previous read
  // remains.
  EXPECT_EQ(XmlReadChildFloatW(u"Missing", &f, m_root), nullptr);
  EXPECT_FLOAT_EQ(f, 1.5f);
}

TEST_F(XmlChildReaderTest, VectorsFlagsAndTexts) {
  KIV::GVector3 v;
  // All three components start at 9, so a z of 0 after "4, 5" shows that the wide form cleared the
  // vector.
  v.SetComponents(9, 9, 9);
  EXPECT_NE(XmlReadChildVector3W(u"Part", &v, m_root), nullptr);
  EXPECT_FLOAT_EQ(v.x, 4.0f);
  EXPECT_FLOAT_EQ(v.y, 5.0f);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
  v.SetComponents(9, 9, 9);
  EXPECT_NE(XmlReadChildVector3("Part", &v, m_root), nullptr);
  EXPECT_FLOAT_EQ(v.z, 9.0f) << "the narrow form does not clear";
  EXPECT_NE(XmlReadChildVector3("Vec", &v, m_root), nullptr);
  EXPECT_FLOAT_EQ(v.z, 3.0f);

  bool flag = false;
  EXPECT_NE(XmlReadChildBool("Flag", &flag, m_root), nullptr);
  EXPECT_TRUE(flag) << "the first of two children wins";
  // The flag is true at this point, so false proves that "1" was read and does not count as true.
  EXPECT_NE(XmlReadChildBool("One", &flag, m_root), nullptr);
  EXPECT_FALSE(flag);

  char out[4];
  EXPECT_NE(XmlReadChildString("Count", out, m_root, sizeof out), nullptr);
  EXPECT_STREQ(out, "12a");
  KIV::TString<char> text("unchanged");
  CZL_XmlElement* second = XmlReadChildText("Label", text, m_root);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(text.c_str(), "second") << "a first child without content is passed over";
  EXPECT_EQ(XmlReadChildText("Missing", text, m_root), nullptr);
  EXPECT_STREQ(text.c_str(), "second");

  KIV::TString<char> attribute("x");
  // The text starts as "x": a missing attribute empties it, whereas a missing child above left its
  // text as it was.
  XmlReadAttributeString(attribute, m_root, u"Missing");
  EXPECT_TRUE(attribute.IsEmpty());
}

}  // namespace xml_parser_tests
