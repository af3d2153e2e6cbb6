// The read trace lists what a hand-written reader did not take of a document, as the document
// closes, and forgets the document's marks with it.
#include "xmllib/ZL_XmlReadTrace.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

class XmlReadTraceTest : public xmltest::XmlFolderTest {};

const char* const kTable =
    "<Table Version=\"1\">\n"
    "  <Row Key=\"A\" Colour=\"red\"><Speed>3</Speed><Sped>4</Sped></Row>\n"
    "  <Raw Key=\"B\"/>\n"
    "  <Blob><Anything Deep=\"1\"/></Blob>\n"
    "</Table>\n";

// The reader of the fixture: the rows' key and speed, the blob whole; "Version", "Colour", the
// misspelt "Sped" and the misspelt row "Raw" are read by nobody.
void ReadTable(CZL_XmlElement* root) {
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    const std::u16string name = child->GetNameW();
    if (name == u"Blob") CZL_XmlReadTrace::TookSubtree(child);
    if (name != u"Row") continue;
    CZL_XmlReadTrace::TookElement(child);
    CZL_XmlReadTrace::TookAttribute(child, u"Key");
    for (CZL_XmlElement* column = child->GetFirstChild(); column != nullptr; column = column->GetNext()) {
      if (std::u16string(column->GetNameW()) == u"Speed") CZL_XmlReadTrace::TookElement(column);
    }
  }
}

TEST_F(XmlReadTraceTest, AClosingDocumentListsWhatItsReaderDidNotTake) {
  CZL_XmlReadTrace trace;
  CZL_XmlDoc* doc = Parse("Data/Table.xml", kTable);
  ASSERT_NE(doc, nullptr);
  ReadTable(doc->GetRoot());
  CloseNow(doc);
  ASSERT_EQ(trace.files.size(), 1u);
  const std::vector<std::string> expected = {
      "Data/Table.xml: /Table@Version", "Data/Table.xml: /Table/Raw", "Data/Table.xml: /Table/Row@Colour",
      "Data/Table.xml: /Table/Row/Sped"};
  EXPECT_EQ(trace.untaken, expected);
}

TEST_F(XmlReadTraceTest, MarksDoNotOutliveTheirDocumentAndNothingIsListedWithoutATrace) {
  {
    CZL_XmlReadTrace trace;
    CZL_XmlDoc* first = Parse("Data/Table.xml", kTable);
    ASSERT_NE(first, nullptr);
    ReadTable(first->GetRoot());
    CloseNow(first);
    // The same text again, read by nobody: its elements may reuse the first one's, but every name
    // is listed.
    CZL_XmlDoc* second = Parse("Data/Table.xml", kTable);
    ASSERT_NE(second, nullptr);
    CloseNow(second);
    ASSERT_EQ(trace.files.size(), 2u);
    EXPECT_EQ(trace.untaken.size(), 4u + 4u);
    EXPECT_EQ(trace.untaken.back(), "Data/Table.xml: /Table/Blob");
  }
  // No trace: marking and closing do nothing.
  CZL_XmlDoc* doc = Parse("Data/Table.xml", kTable);
  ASSERT_NE(doc, nullptr);
  ReadTable(doc->GetRoot());
  CloseNow(doc);
}

}  // namespace
