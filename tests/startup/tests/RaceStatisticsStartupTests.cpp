// The player's statistics over the sample race: the profile's race statistics observer follows the
// local human through a whole lap of the 22-rider field, the race's result is folded into the MX2 and
// "Any" rows of the sample track, and the profile saved and loaded again has the same totals.
#include <gtest/gtest.h>

#include <vector>

#include "career/PortalsManager.h"
#include "career/stats/RaceStatsObserver.h"
#include "career/stats/ZEPHStats.h"
#include "db/DataBaseMng.h"
#include "db/save/ObjectIdSerializer.h"
#include "gamedata/profile/MainMenuConfig.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Action.h"
#include "physics/pilot/Rider.h"
#include "savesystem/stream/Serializer.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace race_statistics {

using namespace ai_race;
using GameData::MainMenuConfig;

// Rides one lap through RideWith, whose per-frame callback feeds the observer, then checks the
// outcome in the raw race statistics, in the category and track rows, and in a second
// configuration deserialized from the saved bytes. The observer comes from the profile under test,
// so whatever RideTheLap makes it record is read back from that profile's ZEPHStats. Category and
// game mode are set before the ride, and the race's start, result and end are reported from inside
// it.
constexpr char kRaceFile[] = "Data\\Race\\SampleRace_MX2.xml";
constexpr int kFrameLimit = 60 * 300;
// Counted from the frame the lights go out, not from the start of the ride: 1200 frames, or 20
// seconds at 60 frames a second.
constexpr int kFallAfterLights = 60 * 20;

// The defaults stand for a lap that never ended: if the frame limit runs out first, finished stays
// false and place stays -1, though falls may already have been counted.
struct Lap {
  int falls = 0;          // the human's falls seen on the bike
  int place = -1;         // his place at the finish
  float raceTime = 0.0f;  // his race time at the finish
  bool finished = false;
};

class RaceStatisticsTest : public AIRaceFixture {
 protected:
  void SetUp() override {
    AIRaceFixture::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be tested
    // here before the database is created.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
  }
  // Undoes SetUp in reverse: the database goes before the fixture it was loaded on.
  void TearDown() override {
    DB::DestroyDataBase();
    AIRaceFixture::TearDown();
  }

  // The lap of the sample race with the profile's observer told of the race as the race macro
  // controller and the game statistics module tell it, and updated as the presentation step does.
  Lap RideTheLap(RaceStatsObserver& observer) {
    Lap lap;
    XmlMetadataReader reader;
    auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile(kRaceFile, nullptr, CAbsRaceSettings::GetMetadata()));
    if (settings == nullptr) {
      ADD_FAILURE() << "no sample race " << kRaceFile;
      return lap;
    }
    observer.SetCategory(settings->Category);
    observer.SetGameMode(settings->GameMode);
    observer.SetCareerMode(false);
    // -1 means the lights are still on; the frame number is stored once, when RaceTime first rises
    // above zero.
    int lightsOut = -1;
    bool wasFallen = false;
    // Returning true asks for another frame and false ends the ride, so the finish branch runs
    // once.
    RideWith(settings, kFrameLimit, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
      if (frame == 0) PortalsManager::GetInstance().NotifyRace(true);
      dblib::GetObserverRegistry().Update(kStep);
      if (race.RaceTime > 0.0f && lightsOut < 0) lightsOut = frame;
      CZL_BaseVehicle& human = *vehicles.GetItem(0);
      CZL_PhysicsComponent& bike = *human.GetPhysicsComponent();
      // The equality holds on a single frame, so one fall is requested: with lights out at frame
      // 300, it comes at frame 1500.
      if (lightsOut >= 0 && frame == lightsOut + kFallAfterLights && bike.Rider != nullptr) bike.Rider->RequestFall();
      const bool fallen = bike.Rider != nullptr && bike.Rider->IsFallen();
      // Counts the change from riding to fallen, so a fall lasting many frames adds one.
      if (fallen && !wasFallen) ++lap.falls;
      wasFallen = fallen;
      if ((bike.m_uiFlags & CZL_PlayComponent::kFlagFinished) == 0) return true;
      // The game statistics module's report of the player's result.
      const auto* play = dynamic_cast<const CZL_PlayComponent*>(human.GetPlayComponent());
      lap.place = play != nullptr ? play->GetPosition() : -1;
      lap.raceTime = human.GetPlayResults() != nullptr ? human.GetPlayResults()->fRaceTime : 0.0f;
      lap.finished = true;
      // The place is handed over before the race is reported as ended, and the folding into the
      // category rows comes last.
      observer.SetRaceResult(lap.place, true, false);
      PortalsManager::GetInstance().NotifyRace(false);
      observer.UpdateCategoryStats();
      return false;
    });
    // The settings were created by the metadata reader, so they are destroyed through the same
    // metadata's instancer, after the ride has finished with them.
    CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
    return lap;
  }
};

TEST_F(RaceStatisticsTest, TheSampleLapIsMeasuredFoldedIntoTheTrackRowsAndSavedWithTheProfile) {
  if (IsSkipped() || HasFatalFailure()) return;
  // Declared outside the block below, so the bytes outlive the profile they were written from.
  std::vector<KIV::uint8> saved;
  SaveSystem::SerializerRegistry serializers;
  DB::ObjectIdSerializer::Register(serializers);
  SaveSystem::SerializerContext context;
  context.registry = &serializers;
  const CObjectId track("SampleTrack");
  int racedTimes = 0;
  int placings = 0;
  float racedTime = 0.0f;
  {
    MainMenuConfig profile(nullptr);
    RaceStatsObserver* observer = profile.GetRaceStatsObserver();
    ASSERT_NE(observer, nullptr);
    const Lap lap = RideTheLap(*observer);
    ASSERT_TRUE(lap.finished) << "the human never finished the lap";

    const ZEPHStats::StatsContainer& stats = profile.GetZEPHStats();
    const ZEPHStats::RaceStats& race = stats.m_oRaceStats;
    EXPECT_EQ(race.m_uiTrack, track.ToUInt64());
    EXPECT_EQ(race.m_uiVehicle, CObjectId("MX250").ToUInt64());
    EXPECT_EQ(race.m_uiPilot, CObjectId("PIL_0").ToUInt64());
    // Grid positions count from zero here, while the reverse position of the first rider is the
    // full field size.
    EXPECT_EQ(race.m_iHumanStartPosition, 0) << "first on the grid";
    EXPECT_EQ(race.m_iHumanStartPositionReverse, ai_race::kRiders);
    EXPECT_GT(race.m_fRanDistance, 500.0f);
    EXPECT_GT(race.m_fTotalRacedKMs, 0.5f);
    EXPECT_FLOAT_EQ(race.m_fRacedTime, lap.raceTime);
    EXPECT_GT(race.m_fRacedTime, 30.0f);
    EXPECT_GT(race.m_fMaxVelocity, 10.0f);
    // At least one, since the rider may also fall unprompted; the observer must then match the
    // exact number seen.
    EXPECT_GE(lap.falls, 1) << "the rider made to fall";
    EXPECT_EQ(race.m_iFalls, lap.falls);
    EXPECT_EQ(race.m_iPosition, lap.place);
    EXPECT_TRUE(race.m_bPlayerFinished);
    EXPECT_GT(race.m_fOverallRaceTime, race.m_fRacedTime - 1.0f) << "measured from the lights";

    const ZEPHStats::AllGameModesStats& modes = stats.m_oSinglePlayerStats.m_oAllGameModesStats;
    // The one race must count once in its own category and once in "Any", with equal totals.
    for (const char* category : {"MX2", "Any"}) {
      SCOPED_TRACE(category);
      auto* c = const_cast<ZEPHStats::AllGameModesStats&>(modes).FindCategory(CObjectId(category));
      ASSERT_NE(c, nullptr);
      const ZEPHStats::TrackStats* row = c->FindTrack(track);
      ASSERT_NE(row, nullptr) << "the sample track is a championship track";
      EXPECT_EQ(row->m_uiRacedTimes, 1);
      // At most one placing counter may rise: second place gives 0 + 1 + 0 = 1, seventh gives 0.
      EXPECT_EQ(row->m_uiRaceWon + row->m_uiRaceSecond + row->m_uiRaceThird, lap.place >= 1 && lap.place <= 3 ? 1 : 0);
      EXPECT_EQ(c->m_uiRacedTimes, 1);
      EXPECT_EQ(c->m_uiFalls, lap.falls);
      EXPECT_FLOAT_EQ(c->m_fRacedTime, race.m_fRacedTime);
    }
    auto* mx2 = const_cast<ZEPHStats::AllGameModesStats&>(modes).FindCategory(CObjectId("MX2"));
    // Copied to locals because mx2 points into the profile, which is destroyed at the end of this
    // block.
    racedTimes = mx2->m_uiRacedTimes;
    placings = mx2->m_uiRaceWon + mx2->m_uiRaceSecond + mx2->m_uiRaceThird;
    racedTime = mx2->m_fRacedTime;
    // A category that was not raced stays untouched.
    EXPECT_EQ(const_cast<ZEPHStats::AllGameModesStats&>(modes).FindCategory(CObjectId("MX1"))->m_uiRacedTimes, 0);

    // The size is worked out first, so the buffer fits exactly what Serialize is told it may
    // write.
    const KIV::int32 size = context.CalculateSize(MainMenuConfig::GetMetadata(), &profile);
    ASSERT_GT(size, 0);
    saved.resize(static_cast<size_t>(size));
    ASSERT_EQ(context.Serialize(MainMenuConfig::GetMetadata(), &profile, saved.data(), static_cast<KIV::uint32>(size)), 0);
  }
  MainMenuConfig loaded(nullptr);
  ASSERT_EQ(context.Deserialize(MainMenuConfig::GetMetadata(), &loaded, saved.data(), static_cast<KIV::uint32>(saved.size())),
            0);
  ZEPHStats::CategoryStats* mx2 = loaded.GetZEPHStats().m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(CObjectId("MX2"));
  ASSERT_NE(mx2, nullptr);
  mx2->m_uiRacedTimes = 0;  // a total is worked out from the rows after the load, not kept
  // With the count cleared above, it can only match again if this action rebuilds it from the
  // track rows.
  MainMenuConfig::GetMetadata()->GetAction("OnPostLoad")->Invoke(&loaded);
  EXPECT_EQ(mx2->m_uiRacedTimes, racedTimes);
  EXPECT_EQ(mx2->m_uiRaceWon + mx2->m_uiRaceSecond + mx2->m_uiRaceThird, placings);
  EXPECT_FLOAT_EQ(mx2->m_fRacedTime, racedTime);
}

}  // namespace race_statistics
