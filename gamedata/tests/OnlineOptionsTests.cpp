// The match options to create: loaded from a table of the online layer, edited, restored.
#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/online/OLMatchOptions.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

class OLMatchOptionsTest : public xmltest::XmlFolderTest {
 public:
  // The registry is shared by the whole process, so it is emptied before and after each test to
  // keep tables from leaking between them. The base class comes first here and last in TearDown.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    NamedXmlDataRegistry::GetInstance().Clear();
    std::filesystem::create_directories("Data");
    std::filesystem::copy(std::filesystem::path(ZEPH_SAMPLE_DATA) / "Online.xml", "Data/Online.xml");
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  void TearDown() override {
    NamedXmlDataRegistry::GetInstance().Clear();
    xmltest::XmlFolderTest::TearDown();
  }
};

// Edits touch only the current options: maxplayers goes from 12 to 4, collisions from 1 to 0 and
// m_ValueA from 2 to 8. The restore must bring back all three, including the member that is not a
// table element.
TEST_F(OLMatchOptionsTest, RestoreDefaultsBringsTheLoadedOptionsBack) {
  CZL_OLMatchOptions empty;
  CZL_OLMatchOptions options;
  ASSERT_TRUE(NamedXmlDataRegistry::GetInstance().Contains("CreateMatchData"));
  options.LoadFromTable(NamedXmlDataRegistry::GetInstance().Get("CreateMatchData"));
  EXPECT_EQ(options.GetCurrent().GetIntValue("maxplayers"), 12);
  EXPECT_EQ(options.GetDefaults().GetIntValue("maxplayers"), 12);
  // An options object that never loaded a table answers -1, so 12 above can only come from the
  // table.
  EXPECT_EQ(empty.GetCurrent().GetIntValue("maxplayers"), -1) << "the match defaults: not set";

  options.GetCurrent().FindElement("maxplayers")->value.SetUInt(4);
  options.GetCurrent().FindElement("collisions")->value.SetUInt(0);
  options.GetCurrent().m_ValueA = 8;
  EXPECT_EQ(options.GetCurrent().GetIntValue("collisions"), 0);
  options.RestoreDefaults();
  EXPECT_EQ(options.GetCurrent().GetIntValue("maxplayers"), 12);
  EXPECT_EQ(options.GetCurrent().GetIntValue("collisions"), 1);
  EXPECT_EQ(options.GetCurrent().m_ValueA, 2);
}

}  // namespace
