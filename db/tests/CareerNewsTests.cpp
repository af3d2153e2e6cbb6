// The career news records through the text-news interfaces, and the custom rider's defaults with
// their number and font lookups.
#include <string>

#include "db/CareerLookups.h"
#include "db/ProfileLookups.h"
#include "db/records/CareerNews.h"
#include "db/records/MyRQDefaults.h"
#include "db/tests/DbTestSupport.h"

namespace db_career_news_tests {

// Feeds short XML texts to the career tables and reads the records back. The news test fills one
// list directly and walks from a record to its filters and variants, while the defaults test
// writes table files, has the database created and loaded, and then calls lookups that take no
// table argument. Both check attributes given in the XML as well as the values that stand in for
// absent ones.
class CareerNewsTest : public dbtest::DbFolderTest {};

TEST_F(CareerNewsTest, NewsKeepTheirFiltersAndVariantsInOrder) {
  DB::CareerTextsNewsList table;
  ASSERT_TRUE(Load(table, R"(<CareerTextsNews Key="N" Sender_Key="S">
      <NewsFilters Evaluator_Key="E1" Operand_Val="1"/><NewsFilters Evaluator_Key="E2"/>
      <CareerTextsVariantFiltered CareerTextsVariant_Key="V1" Target_Key="T1"><VariantFilters Evaluator_Key="E3" Operand_Val="x"/></CareerTextsVariantFiltered>
      <CareerTextsVariantFiltered CareerTextsVariant_Key="V2" Target_Key="T2" AssociationId_Val="4"/></CareerTextsNews>
      <CareerTextsNews Key="N"/>)"));
  ASSERT_EQ(table.CountRecords(), 2) << "news are always appended";
  // Both records carry the key N; a search by key gives the first, so the second is reached here
  // only by position.
  EXPECT_EQ(table.FindById(CObjectId("N")), table.GetAt(0));
  const TextNews::ITextNews& news = *table.GetAt(0);
  EXPECT_EQ(news.GetSenderId(), CObjectId("S"));
  EXPECT_EQ(news.GetPriority(), -1);
  ASSERT_EQ(news.GetFilterCount(), 2);
  EXPECT_EQ(news.GetFilter(0)->GetEvaluatorId(), CObjectId("E1"));
  // The second filter has no Operand_Val, and its operand reads as an empty text, not as null.
  EXPECT_STREQ(news.GetFilter(1)->GetOperand(), "");
  EXPECT_EQ(news.GetFilter(2), nullptr);
  EXPECT_EQ(news.GetFilter(-1), nullptr);
  ASSERT_EQ(news.GetVariantCount(), 2);
  const TextNews::IVariant& first = *news.GetVariant(0);
  EXPECT_EQ(first.GetVariantId(), CObjectId("V1"));
  EXPECT_EQ(first.GetAssociationId(), 0);
  ASSERT_EQ(first.GetFilterCount(), 1);
  EXPECT_STREQ(first.GetFilter(0)->GetOperand(), "x");
  EXPECT_EQ(first.GetFilter(1), nullptr);
  EXPECT_EQ(news.GetVariant(1)->GetAssociationId(), 4);
  EXPECT_EQ(news.GetVariant(2), nullptr);
}

class MyRQDefaultsTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    WriteTable("Data/DB/MyZE/DB_MyRQDefaults.xml", R"(<Key>CUSTOM_PILOT</Key><MinAge_Val>16</MinAge_Val><FontRoot>Fonts</FontRoot>
      <AvailableNumber>7</AvailableNumber><AvailableNumber>33</AvailableNumber>)");
    WriteTable("Data/DB/MyZE/DB_Fonts.xml", "<Font Key=\"BLOCK\"><TextureName>Block</TextureName></Font>");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(MyRQDefaultsTest, NumbersAndFontImagePaths) {
  const DB::MyRQDefaults* defaults = DB::GetMyRQDefaults();
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->m_Key, CObjectId("CUSTOM_PILOT"));
  EXPECT_EQ(defaults->m_MinAge, 16);
  EXPECT_EQ(defaults->m_MaxAge, -1);
  ASSERT_EQ(DB::GetAvailableNumberCount(), 2);
  EXPECT_EQ(DB::GetAvailableNumberAt(1), 33);
  EXPECT_EQ(DB::GetAvailableNumberAt(2), -1);
  EXPECT_EQ(DB::FindAvailableNumberIndex(33), 1);
  // A number that is not listed gives index 0, the same answer as for 7, so the index alone does
  // not tell whether the number was found.
  EXPECT_EQ(DB::FindAvailableNumberIndex(8), 0);

  KIV::TString<char> path("kept");
  // An unknown font leaves the path as it was, which is why it starts with a text that can be
  // recognised.
  DB::FormatRiderFontImagePath(path, CObjectId("NONE"), 7);
  EXPECT_STREQ(path.c_str(), "kept");
  // The path joins the font root, the texture name and the number padded to two digits, so 7
  // becomes 07.
  DB::FormatRiderFontImagePath(path, CObjectId("BLOCK"), 7);
  EXPECT_STREQ(path.c_str(), "Fonts/Block_07.dds");
  DB::FormatRiderFontSmallImagePath(path, CObjectId("BLOCK"), 33);
  EXPECT_STREQ(path.c_str(), "FontsSmall/Block_33_small.dds");
}

}  // namespace db_career_news_tests
