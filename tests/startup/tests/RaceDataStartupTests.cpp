// The race data of the start-up work on the game folder's sample: the game constants and cockpit
// records, the vehicles' set-up groups and the rumble tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/ZL_App.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/config/NamedFloatTables.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "gclib/ZL_GameFileMng.h"
#include "kiv/files/PCFileSystem.h"
#include "modules/InitPhaseMacroController.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

// Runs the start-up entry points on the sample's data files and then looks records up by id in the
// process-wide objects they fill. StartGameWork leads to the game configuration and the vehicle
// database, while InitPhysics leads to the scheduler, the set-up groups and the rumble tables.
// Since that state outlives a test body, TearDown clears it so that the next test loads from
// scratch.
class RaceDataStartupTest : public startuptest::GameImagesTest {
 protected:
  // The database and the physics state go first; the base fixture's own teardown runs last.
  void TearDown() override {
    DB::DestroyDataBase();
    startuptest::UndoPhysicsStartUp();
    startuptest::GameImagesTest::TearDown();
  }
};

TEST_F(RaceDataStartupTest, TheStartUpWorkReadsTheGameFiles) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  const CZL_GameFileMng* files = CZL_GameFileMng::GetInstance();
  ASSERT_NE(files, nullptr);
  const CZL_GameConfig::VehicleRecord* vorta = files->FindVehicle(CObjectId("VEH_VORTA_450"));
  ASSERT_NE(vorta, nullptr);
  EXPECT_EQ(vorta->m_Cockpit.MaxRPM, 13500);
  EXPECT_NE(files->FindVehicle(CObjectId("VEH_KESTREL_450")), nullptr);
  const CZL_GameConfig* config = files->GetGameConfig();
  EXPECT_EQ(config->m_Damage.HumanMaxDamage, 100.0f);  // the easy block's value is not read
  EXPECT_LT(config->m_Damage.SceneCollisionAngle, 1.0f);  // converted
  EXPECT_EQ(config->m_Thresholds.OvertakeValid, 0.5f);
  EXPECT_NE(config->FindPaceNoteIcon(3), nullptr);
}

TEST_F(RaceDataStartupTest, PhysicsStartUpReadsTheSetUpGroupsOfEverySampleBikeAndTheRumbleTables) {
  CZL_App app;
  app.InitPhysics();
  // The race scheduler: one tick per 60 Hz frame, before, during and after the physics step.
  ASSERT_NE(GetUpdateScheduler(), nullptr);
  EXPECT_EQ(GetUpdateScheduler()->GetTickCount(), 1);
  EXPECT_EQ(GetUpdateScheduler()->Updater.Count(), 3);
  // Logic period and physics step are both 1/60 s, about 16.7 ms, so one logic tick spans one
  // physics step.
  EXPECT_FLOAT_EQ(GetSchedulerTimes().logicPeriod, 1.0f / 60);
  EXPECT_FLOAT_EQ(GetSchedulerTimes().physicsTimeStep, 1.0f / 60);
  const SettingsPropertiesCatalog* setups = SettingsPropertiesCatalog::GetInstance();
  EXPECT_EQ(setups->GetFileCount(), 2);
  for (const char* group : {"BOX_VORTA_450", "BOX_KESTREL_450"}) {
    const BoxSettings::Properties* properties = setups->FindProperties(CObjectId(group));
    // Must abort on null, because the pointer is handed to BoxSettings next; the group name in the
    // message tells which pass of the loop failed.
    ASSERT_NE(properties, nullptr) << group;
    BoxSettings box(properties);
    EXPECT_NE(box.FindSetting(CObjectId("TCS")), nullptr) << group;
    EXPECT_TRUE(box.ApplyPreset(CObjectId("Default"))) << group;
  }
  const BoxSettings::Properties* realism = setups->FindProperties(CObjectId("Realism"));
  ASSERT_NE(realism, nullptr);
  BoxSettings skills(realism);
  // The preset has to be applied before the read below, which expects the AI preset's value of 4.
  ASSERT_TRUE(skills.ApplyPreset(CObjectId("AI")));
  EXPECT_EQ(skills.FindSetting(CObjectId("TeamReliability"))->GetValue(), 4);
  EXPECT_NE(skills.FindSetting(CObjectId("TechnicalProblem")), nullptr);

  EXPECT_TRUE(AreNamedFloatTablesLoaded());
  for (const CObjectId& id : {RumbleEffectIds::kWallColli, RumbleEffectIds::kVehicleColli, RumbleEffectIds::kFord,
                              RumbleEffectIds::kGearChange, RumbleEffectIds::kSkidWarning,
                              RumbleEffectIds::kTerrainVibration}) {
    const NamedFloatTable* table = FindNamedFloatTable(id);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size(), 2u);
  }
}

TEST_F(RaceDataStartupTest, EverySampleVehicleNamesASetUpGroupOfTheCatalogue) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  // InitPhysics is not run in this test, so the set-up groups are added by hand.
  ASSERT_TRUE(SettingsPropertiesCatalog::GetInstance()->AddSettingsFile("Data/Physics/BoxSettings.xml"));
  for (const char* key : {"VEH_VORTA_450", "VEH_KESTREL_450"}) {
    const DB::Vehicle* vehicle = DB::FindVehicle(CObjectId(key));
    ASSERT_NE(vehicle, nullptr) << key;
    // Joins two sources: the id stored in the vehicle's database record must be a key of the
    // settings catalogue.
    EXPECT_NE(SettingsPropertiesCatalog::GetInstance()->FindProperties(vehicle->m_BoxSettings), nullptr) << key;
  }
}

TEST_F(RaceDataStartupTest, TheStartUpWorkSizesTheReplayStreamFileFromTheSampleSettings) {
  ASSERT_NE(KIV::g_pPCFileSystem, nullptr);
  // mkdtemp writes the generated name over the X's, so this must be a writable array, and the path
  // is copied only after the call.
  char pattern[] = "/tmp/zeph_replay_cache_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path cache = pattern;
  // Mapped before the start-up work, so that the replay file lands in the temporary folder.
  ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("cache:\\", cache.c_str()));
  CInitPhaseMacroController controller(nullptr);
  // Kept in a variable and checked after the unmapping, since an ASSERT here would return with the
  // drive still mapped.
  const bool loaded = controller.StartGameWork();
  KIV::g_pPCFileSystem->UnmapDrive("cache:\\");
  EXPECT_TRUE(loaded);
  std::error_code error;
  // 16 * 1024 * 1024 bytes. With an error code file_size does not throw: a missing file gives the
  // largest value and fails the comparison.
  EXPECT_EQ(std::filesystem::file_size(cache / "replay.bin", error), 16777216u) << "the sample's StreamFileSize";
  std::filesystem::remove_all(cache, error);
}

}  // namespace
