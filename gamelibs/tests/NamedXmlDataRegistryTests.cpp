// The named XML data registry: typed records with attributes, declared child attributes and
// children, keyed across files.
#include <string>

#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace named_xml_data_tests {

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
  EXPECT_EQ(m_registry.GetCount(), 2);
  ASSERT_TRUE(m_registry.Contains("Match"));
  const NamedXmlDataRegistry::Element& match = m_registry.Get("Match");
  EXPECT_STREQ(match.name.c_str(), "Match");
  EXPECT_TRUE(match.value.IsEmpty());  // a structure has no value of its own
  ASSERT_EQ(match.attributes.Count(), 1);
  EXPECT_EQ(match.attributes[0].value.GetInt(), 12);
  ASSERT_EQ(match.children.Count(), 2);
  EXPECT_EQ(match.children[0].attributes.Count(), 0);  // before the declarations
  const NamedXmlDataRegistry::Element& late = match.children[1];
  EXPECT_STREQ(late.name.c_str(), "Late");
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
  const NamedXmlDataRegistry::Element& record = m_registry.Get("K");
  EXPECT_EQ(record.value.GetInt(), 2);
  EXPECT_EQ(record.attributes.Count(), 0);
  EXPECT_EQ(record.children.Count(), 0);
  EXPECT_FALSE(m_registry.LoadFile("Data/Missing.xml"));
  EXPECT_FALSE(m_registry.Contains("Absent"));
  EXPECT_TRUE(m_registry.Get("Absent").name.IsEmpty());
  EXPECT_TRUE(m_registry.Contains("Absent"));
}

}  // namespace named_xml_data_tests
