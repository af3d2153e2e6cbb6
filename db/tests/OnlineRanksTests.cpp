// The simple experience levels of the online ranks.
#include <gtest/gtest.h>

#include <string>

#include "db/OnlineRanks.h"
#include "db/XmlColumns.h"
#include "db/tests/DbTestSupport.h"
#include "genericlib/text/TextEntry.h"

namespace {

// Feeds experience elements straight to the ranks object, without the file reader around it. A
// test passes XML text to the helper, which parses it and hands over the root's children one by
// one; the checks then look at the stored levels by key. The ranks object lives as long as the
// fixture, so elements read later in a test meet the levels stored before.
class OnlineRanksTest : public dbtest::DbFolderTest {
 public:
  // Each child element of the root read as a "SimpleExperience" element.
  void ReadAll(const std::string& body) {
    CZL_XmlDoc* doc = Parse("Ranks" + std::to_string(m_files++) + ".xml", "<OnlineRanks>" + body + "</OnlineRanks>");
    // In a helper this ASSERT leaves only the helper. The test goes on with empty ranks and fails
    // at its own count check.
    ASSERT_NE(doc, nullptr);
    // The tag is not checked here, so whatever is put in the body is read as an experience level.
    DB::ForEachChild(doc->GetRoot(), [this](CZL_XmlElement* element) { ranks.ReadSimpleExperience(element); });
  }
  DB::OnlineRanks ranks;
};

TEST_F(OnlineRanksTest, ElementsWithoutNameShareTheNullKeyAndTheLastWins) {
  ReadAll(R"(<SimpleExperience points="10" icon="a.dds"><Name entry="FIRST" row="0"/></SimpleExperience>
      <SimpleExperience points="20" name=""/>)");
  // A missing name and an empty one give the same key, so the second element lands on the first.
  ASSERT_EQ(ranks.GetExperienceCount(), 1);
  const DB::OnlineExperienceLevel* level = ranks.FindExperience(CObjectId(""));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->Points, 20);
  EXPECT_STREQ(level->Icon.c_str(), "") << "no icon: empty";
  // The name "FIRST" is gone too: the later element replaces the whole record and does not merge
  // into it.
  EXPECT_EQ(level->Name.GetKey(), CObjectId("EMPTY_STRING"));
  EXPECT_EQ(level->SecondName.GetKey(), CObjectId("EMPTY_STRING"));
  EXPECT_EQ(level->Extra, 0);
}

TEST_F(OnlineRanksTest, NamedLevelsTakeTheirValuesAndTheLastNameChild) {
  ReadAll(R"(<SimpleExperience name="PRO" points="5000" icon="Online/Pro.dds">
        <Name entry="OL_A" row="0"/><Other/><Name entry="OL_B" row="2"/></SimpleExperience>
      <SimpleExperience name="ROOKIE"/>
      <SimpleExperience name="PRO" points="7000"/>
      <SimpleExperience name="LONG" points="x" icon=")" + std::string(300, 'i') + R"("/>)");
  // Four elements but three keys, since PRO occurs twice.
  ASSERT_EQ(ranks.GetExperienceCount(), 3);
  const DB::OnlineExperienceLevel* pro = ranks.FindExperience(CObjectId("PRO"));
  ASSERT_NE(pro, nullptr);
  EXPECT_EQ(pro->Points, 7000) << "a repeated name replaces the entry";
  // The second PRO has no icon, and the first one's icon is not carried over.
  EXPECT_STREQ(pro->Icon.c_str(), "");
  EXPECT_EQ(pro->Key, CObjectId("PRO"));
  const DB::OnlineExperienceLevel* rookie = ranks.FindExperience(CObjectId("ROOKIE"));
  ASSERT_NE(rookie, nullptr);
  EXPECT_EQ(rookie->Points, 0);
  const DB::OnlineExperienceLevel* longIcon = ranks.FindExperience(CObjectId("LONG"));
  ASSERT_NE(longIcon, nullptr);
  // 300 characters go in and 127 stay: an overlong icon is cut, and its level is still stored.
  EXPECT_EQ(longIcon->Icon.Length(), 127) << "the icon keeps its first 127 characters";
  EXPECT_EQ(longIcon->Points, 0) << "no number: 0";
}

TEST_F(OnlineRanksTest, LastNameChildWins) {
  ReadAll(R"(<SimpleExperience name="PRO" icon="p.dds"><Name entry="OL_A" row="0"/><Name entry="OL_B" row="2"/></SimpleExperience>)");
  const DB::OnlineExperienceLevel* pro = ranks.FindExperience(CObjectId("PRO"));
  ASSERT_NE(pro, nullptr);
  EXPECT_EQ(pro->Name.GetKey(), CObjectId("OL_B"));
  EXPECT_STREQ(pro->Icon.c_str(), "p.dds");
  // A null element is ignored: no level is added under the null key, and PRO remains the single
  // entry.
  ranks.ReadSimpleExperience(nullptr);
  EXPECT_EQ(ranks.GetExperienceCount(), 1);
}

}  // namespace
