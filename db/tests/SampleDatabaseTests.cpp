// The shipped sample database answers the lookups the game makes of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/tests/DbTestSupport.h"
#include "genericlib/CObjectId.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

class SampleDatabaseTest : public dbtest::DbFolderTest {
 public:
  // A failed ASSERT leaves this function at once, and GoogleTest then skips the test body, so no
  // lookup runs against a database that was not created.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    // Without the recursive option the copy would leave out the contents of subfolders.
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
  }
};

TEST_F(SampleDatabaseTest, OnlineGameModeCodesAndPlacePointsAnswer) {
  const struct {
    KIV::int32 code;
    const char* mode;
  } codes[] = {{101, "Online_QuickRace"}, {102, "Online_Championship"}, {103, "Online_Season"}};
  for (const auto& c : codes) {
    const DB::GameMode* mode = DB::FindOnlineGameModeByCode(c.code);
    ASSERT_NE(mode, nullptr) << c.code;
    EXPECT_EQ(mode->m_Key, CObjectId(c.mode)) << c.code;
  }
  // Positions count from zero: 0 is the winner and 1 the runner-up.
  EXPECT_GT(DB::GetPointsForPosition(0), DB::GetPointsForPosition(1)) << "the winner scores most";
  // 4294967295 is -1 held in an unsigned 32-bit number, so a bound of 1000 catches a "not found"
  // value passed on as points.
  EXPECT_LT(DB::GetPointsForPosition(200), 1000u) << "far places score the table's default, never 4294967295";
}

}  // namespace
