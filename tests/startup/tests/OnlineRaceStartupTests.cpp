// An online race on the sample track by real riders: the game folder's online race configuration,
// the play side, the bikes' physics and the riders' AI (the host's player taken over by it), in a
// session of which this machine is the only player. Alone on the grid the race starts without lights;
// the field rides its lap, the player's finish ends the race on his machine (the riders still out are
// classified where they are) and the race closes once the host has settled every result.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ai/AIComponent.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "online/race/CRaceOnline.h"
#include "online/race/NetRaceMng.h"
#include "online/tests/SessionLoopback.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace online_race_startup {

using SessionLoopback::kHostId;

constexpr int kRiders = 6;

class OnlineSampleRaceTest : public ai_race::AIRaceFixture {};

TEST_F(OnlineSampleRaceTest, AHostAloneStartsAtOnceRidesItsLapAndSettlesEveryResult) {
  // The host's session, its match-maker in game.
  SessionLoopback::Loopback loop;
  SessionLoopback::Peer host(&loop, kHostId);
  loop.m_peers = {&host};
  host.matchMaker.AddPlayer(kHostId, u"Hosting Harry");
  host.session->ApplyMatchResult(nullptr);
  host.session->OnMatchMakerJoined();
  host.matchMaker.m_state = ONLINE::kMMInGame;

  std::vector<racetest::Rider> field(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  field[0] = {CVehicleCfg::kFlagHuman, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(field);
  for (int i = 0; i < kRiders; ++i) {
    CVehicleCfg* cfg = settings->Partecipant[i];
    cfg->Vehicle = CObjectId("MX250");
    cfg->PhysicsVehicleProperties = CObjectId("MX250");
    cfg->m_PlayerInfo.m_ParticipantKey = i == 0 ? kHostId : 0xA1A10000ull + static_cast<KIV::uint64>(i);
    cfg->m_PlayerInfo.m_bComputerControlled = i != 0;
    cfg->m_PlayerInfo.LocalPlayer = i == 0;
  }
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("OnlineRace");
  settings->Category = CObjectId("MX2");
  settings->RaceType = EOnlineQuickRace;
  settings->MaxRaceTime = -1.0f;
  settings->MaxRaceExtraTime = -1.0f;
  settings->UseLowFreqWorld = false;
  racetest::AddLapSession(*settings, 1);
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());
  {
    CRaceOnline race;
    race.MakeCurrent();
    race.SetTerrain(static_cast<CollisionLib::Terrain*>(&m_map));
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    ASSERT_EQ(vehicles->GetVehicleCount(), kRiders);
    for (int i = 0; i < kRiders; ++i) vehicles->GetItem(i)->AttachComponents();
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    NET::SetMessageListenerTableForTests(&host.table);
    ASSERT_TRUE(race.CreateNetworkManager(host.session.get()));
    NET::SetMessageListenerTableForTests(nullptr);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    race.SetUp();
    auto* player = dynamic_cast<CZL_AIComponent*>(vehicles->GetItem(0)->GetAIComponent());
    ASSERT_NE(player, nullptr);
    player->TakeOverByAI();
    player->ResumeDriving();
    EXPECT_EQ(race.GetOldRaceState(), ERaceState_WaitingRemotePlayers);

    // The grid page tells the session its player is on the grid.
    host.session->Notify(ONLINE::NetRaceMng::kNoteOnGrid, 0);
    int started = -1;
    int frame = 0;
    for (; frame < 60 * 240 && !(race.EndRace && !race.UpdateRaceResults); ++frame) {
      host.matchMaker.m_matchTime += frame % 3 == 0 ? 16u : 17u;
      const float t = race.ComputeFrameTime(ai_race::kStep);
      race.Update(ai_race::kStep, ai_race::kStep, 0.0f);
      race.RunScheduledFrame();
      race.PostStep(t);
      loop.Pump();
      if (started < 0 && race.RaceStarted) started = frame;
    }
    ASSERT_GE(started, 0) << "the race never started";
    EXPECT_LT(started, 60 * 5) << "alone, the start comes in seconds and without lights";
    ASSERT_TRUE(race.EndRace && !race.UpdateRaceResults) << "the race did not end in " << frame << " frames";
    EXPECT_TRUE(race.GetNetworkManager()->AreResultsFinal());

    // What the results page shows: every rider classified once, the player's lap on the line.
    std::set<int> places;
    for (int i = 0; i < kRiders; ++i) {
      const CAbsVehicleResults& r = *race.GetVehicleData(i)->Results;
      SCOPED_TRACE(i);
      EXPECT_TRUE(r.bFinish);
      EXPECT_FALSE(r.bDisconnected);
      EXPECT_GT(r.fRaceTime, 20.0f);
      places.insert(r.iPos);
    }
    EXPECT_EQ(places.size(), static_cast<size_t>(kRiders));
    EXPECT_EQ(*places.begin(), 0);
    EXPECT_EQ(race.GetVehicleData(0)->Results->iLap, 1);
    // Whoever completed the lap stands ahead of whoever had not.
    for (int a = 0; a < kRiders; ++a) {
      for (int b = 0; b < kRiders; ++b) {
        const CAbsVehicleResults& ra = *race.GetVehicleData(a)->Results;
        const CAbsVehicleResults& rb = *race.GetVehicleData(b)->Results;
        if (ra.iLap > rb.iLap) {
          EXPECT_LT(ra.iPos, rb.iPos) << a << " before " << b;
        }
      }
    }
    EXPECT_EQ(loop.refused, 0);
    CZL_AIComponent::SetIdlePlayerAutopilot(false);
  }
  racetest::DeleteSettings(settings);
}

}  // namespace online_race_startup
