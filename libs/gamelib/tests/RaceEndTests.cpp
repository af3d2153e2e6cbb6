// The end of a race step by step, the race's declared events, and the small queries of the race, its
// vehicles and their records that the race elements rely on.
#include <gtest/gtest.h>

#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "gamelib/track/Markers.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace race_end_tests {

using elementtest::kAI;
using elementtest::kHuman;

// Ends a race and compares what it sends with an exact list, then checks small queries on time
// limits, local players, event nodes, markers and set-up records. The fixture's Make gives a
// started race whose recorder logs events and messages, and both handlers here append the event's
// time to one list, so the times of PreEnd and End can be compared. Preparations that log
// something must come before the recorder is cleared, or the exact comparison would fail. The last
// three tests need no race.
class RaceEndTest : public elementtest::ElementRaceTest {
 public:
  void OnPreEnd(CAbsRace::RaceEventParams& params) { times.push_back(params.fTime); }
  void OnEnd(CAbsRace::RaceEventParams& params) { times.push_back(params.fTime); }
  std::vector<float> times;
};

TEST_F(RaceEndTest, EndingFinishesTheOthersTellsEveryoneAndEndsWithTheEndEvent) {
  Make({{kHuman, 0}, {kAI}, {kAI}});
  LapSessionRaceElement::Config config;
  LapSessionRaceElement::Settings settings;
  settings.Laps = 3;
  auto& session = Add<LapSessionRaceElement>(config, &settings);
  m_race->SetSessionElement(&session);
  session.Setup(m_race.get());
  session.Activate(nullptr);
  m_race->StartRace();
  RegistryMethodHandler<RaceEndTest, CAbsRace::RaceEventParams> preEnd;
  RegistryMethodHandler<RaceEndTest, CAbsRace::RaceEventParams> end;
  preEnd.Bind(this, &RaceEndTest::OnPreEnd);
  preEnd.Subscribe("Race/LifeTime/PreEnd");
  end.Bind(this, &RaceEndTest::OnEnd);
  end.Subscribe("Race/LifeTime/End");
  // Rider 1 is finished ahead of the end, so of three riders just two still get a PreFinished and
  // Finished pair below. Clearing the log afterwards drops the lines of this call.
  session.FinishVehicle(&V(1));
  m_recorder->log.clear();
  // Every rider's play component stores its distance into its results at the end.
  CZL_PlayComponent components[3];
  // These components take the place of those Make attached. The distances 200, 201 and 202 differ,
  // so a value stored in the wrong rider's results would show.
  for (int i = 0; i < 3; ++i) {
    components[i].Results = m_race->VehicleData[i]->Results;
    components[i].DistanceFromFinishLine = 200.0f + static_cast<float>(i);
    V(i).m_poPlayComponent = &components[i];
  }

  m_race->EndRaceNow(false);
  EXPECT_EQ(m_recorder->log,
            (std::vector<std::string>{"E:Race/LifeTime/PreEnd", "E:Race/Vehicle/PreFinished", "N201",
                                      "E:Race/Vehicle/Finished", "E:Race/Vehicle/PreFinished", "N201",
                                      "E:Race/Vehicle/Finished", "N200", "N241", "N242", "N219", "L:End",
                                      "E:Race/Session/End", "E:Race/LifeTime/End"}));  // the session hears the end first
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m_race->VehicleData[i]->Results->fDistanceFromEnd, 200.0f + static_cast<float>(i)) << i;
  }
  ASSERT_EQ(times.size(), 2u);
  // Riders are finished between the two events, yet both carry the same time.
  EXPECT_EQ(times[0], times[1]);
  EXPECT_TRUE(m_race->EndRace);
  EXPECT_FALSE(m_race->UpdateRaceResults);

  // Again: both events again, nobody finished twice.
  m_recorder->log.clear();
  m_race->EndRaceNow(true);
  EXPECT_EQ(m_recorder->CountOf("E:Race/LifeTime/PreEnd"), 1);
  EXPECT_EQ(m_recorder->CountOf("E:Race/LifeTime/End"), 1);
  EXPECT_EQ(m_recorder->CountOf("N201"), 0);
  // The components are locals of this test. Detach clears just the pointers to components it
  // attached itself, so without this line the vehicles would keep addresses of dead objects during
  // TearDown.
  for (int i = 0; i < 3; ++i) V(i).m_poPlayComponent = nullptr;
}

TEST_F(RaceEndTest, TimeLimitLocalPlayersAndLocalHumans) {
  Make({{kAI}, {kHuman, 0}, {kHuman | CVehicleCfg::kFlagRemote, 1}});
  // Zero counts as no limit, like a limit that was never set, while half a second is already one.
  m_race->MaxRaceTime = 0.0f;
  EXPECT_FALSE(m_race->HasTimeLimit());
  m_race->MaxRaceTime = 0.5f;
  EXPECT_TRUE(m_race->HasTimeLimit());
  EXPECT_EQ(m_race->GetLocalPlayerData(0), &D(1));
  // The rider set up with 1 is remote, so that number has no local player, and a negative number
  // gives null too.
  EXPECT_EQ(m_race->GetLocalPlayerData(1), nullptr);
  EXPECT_EQ(m_race->GetLocalPlayerData(-1), nullptr);

  EXPECT_FALSE(V(0).IsLocalHuman());
  EXPECT_TRUE(V(1).IsLocalHuman());
  EXPECT_FALSE(V(2).IsLocalHuman());
  // The vehicle reads the flags on each call; the data reads the player record's flag.
  D(1).m_pConfig->Flags = kAI;
  EXPECT_FALSE(V(1).IsLocalHuman());
  EXPECT_FALSE(D(1).IsLocalHuman());
  D(1).m_pConfig->m_PlayerInfo.LocalPlayer = true;
  EXPECT_TRUE(D(1).IsLocalHuman());
  CAbsVehicleData unbound;
  EXPECT_FALSE(unbound.IsLocalHuman());
  EXPECT_EQ(V(1).GetPlayResults(), D(1).Results);  // its play component's
  CZL_BaseVehicle bare;
  EXPECT_EQ(bare.GetPlayResults(), nullptr);  // no play component
}

TEST(RaceEvents, DeclaredNodesCarryTheirRecordAndANullPathLetsGo) {
  EventRegistry::EventNode* handle = nullptr;
  DeclareRaceEvent(handle, "Race/Test/Declared");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->paramClass, CAbsRace::RaceEventParams::GetMetadata());
  // The handle still holds the first node here. Declaring again replaces it, so the parameter
  // class is that of the new path.
  DeclareCheckpointEvent(handle, "Race/Test/Checkpoint");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->paramClass, CAbsRace::CheckpointEventParams::GetMetadata());
  DeclareRaceEvent(handle, nullptr);
  EXPECT_EQ(handle, nullptr);
}

TEST(RaceRecords, MarkerFramesLookAlongTheirDirectionWhenLongEnough) {
  struct Case {
    KIV::GVector3 direction;
    KIV::GVector3 forward;
  };
  // The first direction is about 0.346 long and is scaled to 1/√3, or 0.577, on each axis. The
  // second is 0.3 long and counts as too short, so the frame looks along z instead of x.
  const float d = 0.57735026f;
  const Case cases[] = {{{0.2f, 0.2f, 0.2f}, {d, d, d}}, {{0.3f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  for (const Case& c : cases) {
    Marker marker;
    marker.Position = {1.0f, 2.0f, 3.0f};
    marker.Direction = c.direction;
    marker.ComputeTransformation();
    // Row 2 of the matrix holds the forward axis.
    EXPECT_NEAR(marker.Transformation.m[2][0], c.forward.x, 1e-5f);
    EXPECT_NEAR(marker.Transformation.m[2][1], c.forward.y, 1e-5f);
    EXPECT_NEAR(marker.Transformation.m[2][2], c.forward.z, 1e-5f);
  }
}

TEST(RaceRecords, SetUpPropertiesStartEmptyAloneAndInArrays) {
  const KIV::Metadata::Instancer* instancer = BoxSettings::Setting::Properties::GetMetadata()->GetInstancer();
  ASSERT_NE(instancer, nullptr);
  auto* one = static_cast<BoxSettings::Setting::Properties*>(instancer->Create());
  auto* many = static_cast<BoxSettings::Setting::Properties*>(instancer->CreateArray(3));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(many, nullptr);
  // The list takes in the single object and each of the three array entries, so an array whose
  // first entry alone was initialised would fail.
  for (const BoxSettings::Setting::Properties* p : {one, many, many + 1, many + 2}) {
    EXPECT_EQ(p->id, CObjectId());
    EXPECT_EQ(p->numValues, 0);
    EXPECT_TRUE(p->m_PhysicsParameters.IsEmpty());
    EXPECT_FALSE(p->dynamic);
    EXPECT_FALSE(p->backupable);
  }
  // Each object goes back through the call that matches its creation, single or array.
  instancer->Destroy(one);
  instancer->DestroyArray(many);
  EXPECT_EQ(CustomVehicleResults::GetStaticClassID().GetId(), CObjectId("CustomVehicleResults"));
  // The addresses are compared, so the class id has to be one lasting object and not a new one for
  // each call.
  EXPECT_EQ(&CustomVehicleResults::GetStaticClassID(), &CustomVehicleResults::GetStaticClassID());
}

}  // namespace race_end_tests
