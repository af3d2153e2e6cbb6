// The named XML data registry: typed records with attributes, declared child attributes and
// children, keyed across files.
#include <cstdlib>
#include <string>

#include "kiv/core/LogContext.h"

#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace named_xml_data_tests {

// Writes small XML files into a test folder, loads them into the NamedXmlDataRegistry and reads
// the records back by key. The registry is one instance shared by the whole process, so the
// fixture empties it before and after each test. Set-up runs the base first and then sets the text
// option on the shared XML manager; tear-down goes the other way round. A later file replaces a
// record whole, and a file with one bad value is refused without changing the records already
// held.
class NamedXmlDataRegistryTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    m_registry.Clear();
  }
  void TearDown() override {
    m_registry.Clear();
    xmltest::XmlFolderTest::TearDown();
  }
  NamedXmlDataRegistry& m_registry = NamedXmlDataRegistry::GetInstance();
};

TEST_F(NamedXmlDataRegistryTest, RecordsCarryValuesAttributesAndDeclaredChildAttributes) {
  Write("Data/Net.xml",
        "<root><element key=\"Match\" type=\"struct\" value=\"99\">"
        "<attribute key=\"Slots\" type=\"int\" value=\"12\"/>"
        "<element key=\"Early\" Mode=\"3\"/>"
        "<childattributes><attribute key=\"Mode\" type=\"int\" value=\"1\"/>"
        "<attribute key=\"Ranked\" type=\"bool\" value=\"false\"/></childattributes>"
        "<ELEMENT key=\"Late\" Mode=\"7\" Stray=\"5\"/>"
        "<other key=\"ignored\"/></element>"
        "<element key=\"Limit\" type=\"int\" value=\"8\"/><note/></root>");
  ASSERT_TRUE(m_registry.LoadFile("Data/Net.xml"));
  // Counts the top-level records Match and Limit; nested elements are not counted, and the note
  // element adds nothing.
  EXPECT_EQ(m_registry.GetCount(), 2);
  ASSERT_TRUE(m_registry.Contains("Match"));
  const NamedXmlDataRegistry::Element& match = m_registry.Get("Match");
  EXPECT_STREQ(match.name.c_str(), "Match");
  EXPECT_TRUE(match.value.IsEmpty());  // a structure has no value of its own
  ASSERT_EQ(match.attributes.Count(), 1);
  EXPECT_EQ(match.attributes[0].value.GetInt(), 12);
  // Early and Late. The tag is matched without regard to case, since Late is written as ELEMENT,
  // and the element named other is no child.
  ASSERT_EQ(match.children.Count(), 2);
  EXPECT_EQ(match.children[0].attributes.Count(), 0);  // before the declarations
  const NamedXmlDataRegistry::Element& late = match.children[1];
  EXPECT_STREQ(late.name.c_str(), "Late");
  // Both declared attributes are present: Mode takes the element's own 7 in place of the declared
  // 1, and Ranked, which the element does not give, takes the declared type and value. Stray was
  // not declared and is dropped.
  ASSERT_EQ(late.attributes.Count(), 2);
  EXPECT_EQ(late.FindAttribute("Mode")->value.GetInt(), 7);
  EXPECT_EQ(late.FindAttribute("Ranked")->value.GetType(), KIV::kVariantBool);
  EXPECT_EQ(late.FindAttribute("Stray"), nullptr);
  EXPECT_EQ(m_registry.Get("Limit").value.GetInt(), 8);
}

TEST_F(NamedXmlDataRegistryTest, LaterFilesReplaceWholeRecords) {
  Write("Data/A.xml", "<root><element key=\"K\" type=\"int\" value=\"1\"><attribute key=\"X\" type=\"int\" value=\"1\"/>"
                      "<element key=\"Child\"/></element></root>");
  Write("Data/B.xml", "<root><element key=\"K\" type=\"int\" value=\"2\"/></root>");
  ASSERT_TRUE(m_registry.LoadFile("Data/A.xml"));
  ASSERT_TRUE(m_registry.LoadFile("Data/B.xml"));
  // Nothing of the first file's record is merged in: the value is 2, and attribute X and the child
  // are gone.
  const NamedXmlDataRegistry::Element& record = m_registry.Get("K");
  EXPECT_EQ(record.value.GetInt(), 2);
  EXPECT_EQ(record.attributes.Count(), 0);
  EXPECT_EQ(record.children.Count(), 0);
  EXPECT_FALSE(m_registry.LoadFile("Data/Missing.xml"));
  EXPECT_FALSE(m_registry.Contains("Absent"));
  // Get on an unknown key inserts an empty record under it, so Contains changes from false to true
  // around this line. Code that only wants to know whether a key exists must ask Contains.
  EXPECT_TRUE(m_registry.Get("Absent").name.IsEmpty());
  EXPECT_TRUE(m_registry.Contains("Absent"));
}

// A value that is not wholly of its type (a number with trailing text, past its width, no number,
// a vector short of its items) is refused naming file, record and field, and the file changes
// nothing: the records read before it keep their values.
TEST_F(NamedXmlDataRegistryTest, AValueNotWhollyOfItsTypeRefusesTheFileNamingRecordAndField) {
  // The record that the refused files below try to overwrite; its 8 must survive each of them.
  Write("Data/Good.xml", "<root><element key=\"Limit\" type=\"int\" value=\"8\"/></root>");
  ASSERT_TRUE(m_registry.LoadFile("Data/Good.xml"));
  // One bad element and the piece of the log message that must name it.
  struct Case {
    const char* body;
    const char* field;
  };
  // The numbers lie just outside their types: 2147483648 is one above the largest 32-bit int, 1e39
  // is beyond a float's range of about 3.4e38, and 0x1FFFFFFFF needs 33 bits. In the last case the
  // message names the nested record Late, where the value stands, and not the outer record New.
  const Case cases[] = {
      {"<element key=\"Limit\" type=\"int\" value=\"12abc\"/>", "record \"Limit\", field \"value\": \"12abc\""},
      {"<element key=\"Limit\" type=\"int\" value=\"2147483648\"/>", "field \"value\""},
      {"<element key=\"Limit\" type=\"uint\" value=\"-1\"/>", "field \"value\""},
      {"<element key=\"Limit\" type=\"real\" value=\"nan\"/>", "field \"value\""},
      {"<element key=\"Limit\" type=\"real\" value=\"1e39\"/>", "field \"value\""},
      {"<element key=\"Limit\" type=\"bool\" value=\"maybe\"/>", "field \"value\""},
      {"<element key=\"Limit\" type=\"vector3\" value=\"1,2\"/>", "field \"value\""},
      {"<element key=\"Limit\" type=\"integer\" value=\"3\"/>", "field \"type\": \"integer\""},
      {"<element key=\"New\" type=\"struct\"><attribute key=\"Slots\" type=\"int\" value=\"4 slots\"/></element>",
       "record \"New\", field \"Slots\""},
      {"<element key=\"New\" type=\"struct\"><childattributes><attribute key=\"Mode\" type=\"int\" value=\"1\"/>"
       "</childattributes><element key=\"Late\" Mode=\"0x1FFFFFFFF\"/></element>",
       "record \"Late\", field \"Mode\""},
  };
  for (const Case& c : cases) {
    // Other is valid and comes before the bad element. Its absence afterwards shows that records
    // are not taken over one by one while the file is read.
    Write("Data/Bad.xml", std::string("<root><element key=\"Other\" type=\"int\" value=\"1\"/>") + c.body + "</root>");
    // Lets this log context through for the one load. The filter must be reloaded after the
    // variable changes, both here and after unsetenv, or the old setting stays in force.
    setenv("ZEPH_LOG", "/LIBS/NAMED_XML_DATA", 1);
    KIV::LogContext::ReloadFilter();
    testing::internal::CaptureStderr();
    const bool loaded = m_registry.LoadFile("Data/Bad.xml");
    // The capture ends before the first check, so that a failure message is printed and not
    // swallowed.
    const std::string log = testing::internal::GetCapturedStderr();
    unsetenv("ZEPH_LOG");
    KIV::LogContext::ReloadFilter();
    EXPECT_FALSE(loaded) << c.body;
    EXPECT_NE(log.find("Data/Bad.xml: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.field), std::string::npos) << c.body << "\n" << log;
    EXPECT_EQ(m_registry.Get("Limit").value.GetInt(), 8) << c.body;
    EXPECT_FALSE(m_registry.Contains("Other")) << c.body;
    EXPECT_FALSE(m_registry.Contains("New")) << c.body;
  }
  // Whole values of every kind still read, spaces around them allowed.
  Write("Data/Fine.xml",
        "<root><element key=\"A\" type=\"int\" value=\" -2147483648 \"/><element key=\"B\" type=\"uint\" "
        "value=\"0xFFFFFFFF\"/><element key=\"C\" type=\"real\" value=\"+1.5e3\"/><element key=\"D\" "
        "type=\"bool\" value=\"TRUE\"/><element key=\"E\" type=\"vector3\" value=\"1, 2 ,3\"/>"
        "<element key=\"F\" type=\"int\"/><element key=\"G\" type=\"string\" value=\"12abc\"/></root>");
  ASSERT_TRUE(m_registry.LoadFile("Data/Fine.xml"));
  // Written as a subtraction because 2147483648 alone does not fit an int; the minus sign would be
  // applied only afterwards.
  EXPECT_EQ(m_registry.Get("A").value.GetInt(), -2147483647 - 1);
  EXPECT_EQ(m_registry.Get("B").value.GetUInt(), 0xFFFFFFFFu);
  // A leading plus sign and an exponent are accepted: +1.5e3 is 1500.
  EXPECT_FLOAT_EQ(m_registry.Get("C").value.GetReal(), 1500.0f);
  EXPECT_TRUE(m_registry.Get("D").value.GetBool());
  // The same text that is refused as an int is a whole value as a string.
  EXPECT_STREQ(m_registry.Get("G").value.GetString().c_str(), "12abc");
}

}  // namespace named_xml_data_tests
