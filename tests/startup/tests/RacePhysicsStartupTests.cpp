// A race's physics on the sample track, with the physics the application starts: 22 sample bikes get
// their physics components, stand on their grid markers, drop onto the terrain and settle in the
// rigid-body world; a respawn puts a bike back on the main line facing along it; the race sets the
// control bits of humans, AI and remote riders; both bike set-ups stand, ride away and lean upright;
// a bike put across the infield falls where it stands.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "app/ZL_App.h"
#include "challenges/PhysicsSimulation.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/AbsRace/Race.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Rider.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/Terrain.h"
#include "physics/data/WorldFactory.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/wheels/Suspension.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/World.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/dirt/DirtProperties.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/InputFilter.h"
#include "vehicle/input/BraskHandlebarInputHandler.h"
#include "physics/input/BikeInputHandler.h"
#include "vehicle/sound/SoundInputProvider.h"
#include "vehicle/sound/VehicleSoundServices.h"
#include "sound/game/SoundInput.h"
#include "sound/game/ZL_BackFireSound.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/CodriverVoiceManager.h"
#include "sound/game/VEK_CarCollisionSoundsManager.h"
#include "sound/game/VoiceMessage.h"
#include "sound/game/ZL_EnvironmentSound.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/game/VEK_CarWheelsSoundManager.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_WaveForm.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/audio/WaveBank.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "physics/drivetrain/Engine.h"
#include "vehicle/physics/TrackBorders.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr int kRiders = 22;

// The grid of the test, markers on the main line.
class GridPlay {
 public:
  // Two bikes a row, rows 7.5 m apart, on the start straight, 2 m either side of the line.
  const CZL_SplineInfo& GridSample(int slot) const { return *main->GetSample(100 - (slot / 2) * 3); }
  KIV::GVector3 Marker(int slot) const {
    const CZL_SplineInfo& s = GridSample(slot);
    const float side = slot % 2 == 0 ? 2.0f : -2.0f;
    return {s.Point.x + s.Side.x * side, s.Point.y + 0.5f, s.Point.z + s.Side.z * side};
  }
  KIV::GVector3 Forward(int slot) const { return GridSample(slot).Tangent; }

  const CZL_SampledSpline* main = nullptr;
};

class RacePhysicsTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    app.InitPhysics();
    ASSERT_EQ(&RacePhysicsAccess::Current(), &RacePhysicsAccess::Instance());
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    m_play.main = &m_splines[0];
    RacePhysicsAccess::Instance().SetRaceTerrain(&m_map);
  }
  void TearDown() override {
    m_manager.reset();
    m_settings.reset();
    startuptest::UndoPhysicsStartUp();
    GameImagesTest::TearDown();
  }

  // The race's vehicles for riders of these configuration flags, set up and at the start.
  void StartRace(const std::vector<KIV::uint8>& flags) {
    m_settings = std::make_unique<CAbsRaceSettings>();
    m_settings->NumVehicles = int(flags.size());
    m_settings->UseLowFreqWorld = false;
    for (KIV::uint8 f : flags) {
      auto* cfg = MemNew<CVehicleCfg>();
      cfg->Vehicle = CObjectId("MX250");
      cfg->PhysicsVehicleProperties = CObjectId("MX250");
      cfg->Flags = f;
      m_settings->Partecipant.PushBack(cfg);
    }
    m_manager = std::make_unique<CZL_BaseVehicleManager>();
    RacePhysicsAccess::Instance().SetupRace(*m_manager, *m_settings);
    m_manager->Init(nullptr, m_settings.get());
    m_manager->SetVehicles(m_settings.get(), false);
    for (int i = 0; i < m_manager->GetVehicleCount(); ++i) {
      CZL_PhysicsComponent* bike = m_manager->GetItem(i)->GetPhysicsComponent();
      ASSERT_NE(bike, nullptr);
      ASSERT_EQ(bike->Index, i);  // given by the manager
      ASSERT_EQ(bike->GetNumSuspensions(), 2);
      // Mounted from the bike's vehicle data: the fork's travel and the swing arm's length.
      EXPECT_FLOAT_EQ(bike->GetSuspension(0)->GetGeometry().maxCompression, 0.25f);
      EXPECT_FLOAT_EQ(bike->GetSuspension(1)->GetGeometry().armLength, 0.5573f);
      // Its grid marker, where every start places it.
      bike->SetStartPosition(m_play.Marker(i), m_play.Forward(i));
    }
    // As the loading step does: each vehicle becomes the owner of its components before the start.
    if (m_attachComponents) {
      for (int i = 0; i < m_manager->GetVehicleCount(); ++i) m_manager->GetItem(i)->AttachComponents();
    }
    if (m_setupSounds) m_manager->SetupSounds(m_environmentScripts, &m_splines[0]);
    // When asked for, every rider gets a play component following the play manager's track lines.
    CZL_PlayManager* play = CZL_PlayManager::Of(*m_manager);
    ASSERT_NE(play, nullptr);
    if (m_followLines) {
      ASSERT_TRUE(play->LoadSplines("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    }
    for (int i = 0; m_followLines && i < m_manager->GetVehicleCount(); ++i) {
      CZL_BaseVehicle* vehicle = m_manager->GetItem(i);
      if (CZL_PlayComponent::Of(*vehicle) != nullptr) continue;
      m_playComponents.push_back(std::make_unique<CZL_PlayComponent>());
      vehicle->m_poPlayComponent = m_playComponents.back().get();
    }
    m_manager->StartRace(true, 0.0f);
    // No race runs its lights here: the play rules would hold every bike at its start.
    for (int i = 0; i < m_manager->GetVehicleCount(); ++i) {
      if (CZL_PlayComponent* component = CZL_PlayComponent::Of(*m_manager->GetItem(i))) component->SkipPlayRules = true;
    }
  }
  void Step(int steps) {
    for (int i = 0; i < steps; ++i) {
      m_manager->PrePhysicsUpdate(1.0f / 60.0f);
      RacePhysicsAccess::Instance().Step(*m_manager);
      m_manager->PostPhysicsUpdate(1.0f / 60.0f);
    }
  }
  CZL_PhysicsComponent& Bike(int i) { return *m_manager->GetItem(i)->GetPhysicsComponent(); }

  CZL_AdjMap m_map;
  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
  GridPlay m_play;
  std::vector<std::unique_ptr<CZL_PlayComponent>> m_playComponents;  // outlive the vehicles
  std::unique_ptr<CAbsRaceSettings> m_settings;
  std::unique_ptr<CZL_BaseVehicleManager> m_manager;
  bool m_attachComponents = false;
  bool m_followLines = false;
  bool m_setupSounds = false;
  std::vector<std::string> m_environmentScripts;  // the track's, for the race sounds
};

TEST_F(RacePhysicsTest, TwentyTwoBikesStandOnTheirGridMarkersAndSettle) {
  std::vector<KIV::uint8> flags(kRiders, CVehicleCfg::kFlagAI);
  flags[0] = CVehicleCfg::kFlagHuman;
  StartRace(flags);
  PhysicsSimulation* simulation = m_manager->GetPhysicsSimulation();
  ASSERT_NE(simulation, nullptr);
  ASSERT_NE(simulation->GetWorld(), nullptr);
  ASSERT_TRUE(simulation->GetWorld()->SimulatesRigidBodies());
  ASSERT_EQ(simulation->GetVehicleCount(), kRiders);
  EXPECT_EQ(Bike(0).GetSelectedRecord(), Bike(0).GetPlayerRecord());
  EXPECT_EQ(Bike(5).GetSelectedRecord(), Bike(5).GetStandardRecord());
  // Computer-controlled riders run the AI tyre of the dry track; the AI reads its grip.
  EXPECT_EQ(Bike(5).CurrentProperties.m_front.tyre, CObjectId("AIDry"));
  EXPECT_EQ(Bike(5).GetWheel(1)->m_oTyreType, CObjectId("AIDry"));
  EXPECT_NE(Bike(0).GetWheel(1)->m_oTyreType, CObjectId("AIDry"));
  float grip[4];
  Bike(5).GetTyreGripOnTerrain(grip, CObjectId("DIRT"));
  EXPECT_FLOAT_EQ(grip[0], 1.05f);
  EXPECT_FLOAT_EQ(grip[1], 1.05f);
  EXPECT_NEAR(grip[2], 9.81f * 1.2f, 1e-4f);

  for (int i = 0; i < kRiders; ++i) {
    CZL_PhysicsComponent& bike = Bike(i);
    ASSERT_TRUE(bike.IsInWorld()) << i;
    EXPECT_EQ(bike.Index, i);
    const KIV::GVector3 marker = m_play.Marker(i);
    const KIV::GVector3& p = bike.m_reference.m_position;
    EXPECT_LT(std::hypot(p.x - marker.x, p.z - marker.z), 0.05f) << i;
  }
  Step(120);  // 2 s
  for (int i = 0; i < kRiders; ++i) {
    CZL_PhysicsComponent& bike = Bike(i);
    const KIV::GVector3 marker = m_play.Marker(i);
    const KIV::GVector3& p = bike.m_reference.m_position;
    EXPECT_LT(std::fabs(bike.m_reference.m_linearVelocity.y), 0.1f) << "bike " << i << " still moves";
    EXPECT_LT(std::hypot(p.x - marker.x, p.z - marker.z), 0.5f) << i;
    // On the ground: within a metre above the terrain under the marker.
    KIV::GVector3 ground = marker;
    bike.DropToGround(ground);
    EXPECT_GT(p.y, ground.y - 0.2f) << i;
    EXPECT_LT(p.y, ground.y + 1.0f) << i;
  }
}

TEST_F(RacePhysicsTest, ARespawnPutsTheBikeBackOnTheMainLineFacingAlongIt) {
  m_followLines = true;
  StartRace({CVehicleCfg::kFlagHuman, CVehicleCfg::kFlagAI,
             KIV::uint8(CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote)});
  EXPECT_EQ(Bike(0).m_uiFlags, 0x0001);
  EXPECT_EQ(Bike(1).m_uiFlags, 0x0002);
  EXPECT_EQ(Bike(2).m_uiFlags, 0x2002);  // a remote rider's bike runs like an AI one
  Step(30);
  CZL_PhysicsComponent& bike = Bike(1);
  // Far off the line, across the infield.
  bike.Translate({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 2.0f, 0.0f});
  bike.RespawnVehicleOnSpline(true, 0, nullptr, nullptr);
  const KIV::GVector3& p = bike.m_reference.m_position;
  const CZL_SplineInfo* nearest = m_splines[0].FindNearestSample(p);
  ASSERT_NE(nearest, nullptr);
  EXPECT_LT(std::hypot(p.x - nearest->Point.x, p.z - nearest->Point.z), 0.5f);
  const KIV::GVector3& z = bike.m_reference.GetAxis(2);
  EXPECT_GT(z.x * nearest->Tangent.x + z.z * nearest->Tangent.z, 0.95f);
  EXPECT_GT(bike.GetPostRespawnSteps(), 0);
  Step(60);
  EXPECT_LT(std::fabs(bike.m_reference.m_linearVelocity.y), 0.5f);
}

// A bike put down across the infield whose rider then falls: the body meets the terrain from the
// wheels' ground, not from where it last met it on the other side of the hole (that walk stops at the
// mesh's edge, whose wall threw the bike tens of metres).
TEST_F(RacePhysicsTest, ABikePutAcrossTheInfieldFallsWhereItStands) {
  StartRace({CVehicleCfg::kFlagAI, CVehicleCfg::kFlagAI});
  Step(30);
  CZL_PhysicsComponent& bike = Bike(1);
  auto* rider = dynamic_cast<Physics::Rider*>(bike.FindElementById(CObjectId("Rider")));
  ASSERT_NE(rider, nullptr);
  // The body meets the terrain on the grid, on the near straight.
  rider->StartFall();
  Step(30);
  bike.ResetState();
  const CZL_SplineInfo* across = m_splines[0].FindNearestSample({0.0f, 0.0f, 65.0f});
  ASSERT_NE(across, nullptr);
  bike.RespawnVehicleOnSpline(true, 0, across, &m_splines[0]);
  const KIV::GVector3 placed = bike.m_reference.m_position;
  ASSERT_LT(std::hypot(placed.x - across->Point.x, placed.z - across->Point.z), 0.5f);
  rider = dynamic_cast<Physics::Rider*>(bike.FindElementById(CObjectId("Rider")));
  ASSERT_NE(rider, nullptr);
  rider->StartFall();
  float farthest = 0.0f;
  for (int k = 0; k < 60; ++k) {
    Step(1);
    const KIV::GVector3& p = bike.m_reference.m_position;
    farthest = std::max(farthest, std::hypot(p.x - placed.x, p.z - placed.z));
  }
  EXPECT_LT(farthest, 4.0f) << "thrown from where it fell";
  EXPECT_GT(bike.m_reference.m_position.y, placed.y - 2.0f) << "on the ground";
}

TEST_F(RacePhysicsTest, TrackBordersStandOnTheTerrainAcrossTheTrack) {
  const CZL_SampledSpline& main = m_splines[0];
  const CZL_SplineInfo& sample = *main.GetSample(50);
  KIV::GMatrix left, right;
  ComputeTrackBordersOnTerrain(main, sample, 1.0f, 1.0f, &m_map, left, right);
  const KIV::GVector3 l{left.m[3][0], left.m[3][1], left.m[3][2]};
  const KIV::GVector3 r{right.m[3][0], right.m[3][1], right.m[3][2]};
  // The border points moved out by a metre each: the track's 8 m plus 2 m apart.
  EXPECT_NEAR(std::hypot(l.x - r.x, l.z - r.z), sample.LeftDistance + sample.RightDistance + 2.0f, 0.05f);
  CZL_AdjMapFollower probe;
  ASSERT_TRUE(probe.LocateAt(l.x, l.z, &m_map));
  EXPECT_NEAR(l.y, probe.GetPosition().y, 0.05f);
  EXPECT_GT(left.m[1][1], 0.9f);  // the y axis is the ground normal
  // The z axis looks along the track.
  EXPECT_GT(std::fabs(left.m[2][0] * sample.Tangent.x + left.m[2][2] * sample.Tangent.z), 0.95f);
}

// What the damage side of the test hears: the damage and wreck events, the damage model's
// notifications and, independently, the collisions the bike reports.
// The player's throttle reaches the sample bike through its input peripheral and the Brask handlebar
// handler of the player tuning: the bike rides off its grid place and stays up.
TEST_F(RacePhysicsTest, ThePlayersThrottleThroughThePeripheralRidesTheBikeOffItsGridPlace) {
  StartRace({CVehicleCfg::kFlagHuman, CVehicleCfg::kFlagAI});
  InputPeripheral peripheral;
  m_manager->GetItem(0)->SetInputPeripheral(&peripheral);
  ASSERT_EQ(Bike(0).GetInputFilter(), peripheral.GetInputFilter());
  ASSERT_NE(dynamic_cast<Physics::BraskHandlebarInputHandler*>(Bike(0).FindElementById(CObjectId("InputHandler"))),
            nullptr);
  peripheral.SetMode(1);  // a pad
  Step(30);
  const KIV::GVector3 start = Bike(0).m_reference.m_position;
  float actions[InputPeripheral::kActionSlots] = {};
  actions[0] = 1.0f;  // accelerate
  for (int step = 0; step < 180; ++step) {
    Bike(0).m_sInput = peripheral.Fill(actions, InputPeripheral::kActionSlots, 1.0f / 60.0f);
    Step(1);
  }
  EXPECT_EQ(Bike(0).m_sInput.cThrottle, 127);
  const KIV::GVector3& end = Bike(0).m_reference.m_position;
  EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 5.0f);  // the bike carries its rider
  EXPECT_GT(Bike(0).m_reference.GetAxis(1).y, 0.8f);  // upright
  // The track is dry: no wheel wades, and three seconds of throttle make more than walking pace.
  for (KIV::uint32 w = 0; w < Bike(0).GetNumWheels(); ++w) EXPECT_EQ(Bike(0).GetWheel(w)->m_sContact.m_waterImmersion, 0.0f) << w;
  EXPECT_GT(Bike(0).m_fSpeed, 3.5f);
  m_manager->GetItem(0)->SetInputPeripheral(nullptr);
}

// From rest on the grid the player's bike rides off on half throttle too, at walking pace within
// four seconds, and faster on full throttle.
TEST_F(RacePhysicsTest, HalfThrottleFromRestRidesThePlayersBikeAway) {
  StartRace({CVehicleCfg::kFlagHuman});
  Step(2 * 60);
  const KIV::GVector3 start = Bike(0).m_reference.m_position;
  auto ride = [&](KIV::int8 throttle, int steps) {
    for (int step = 0; step < steps; ++step) {
      Bike(0).m_sInput.Clear();
      Bike(0).m_sInput.cThrottle = throttle;
      Step(1);
    }
  };
  ride(64, 4 * 60);
  const KIV::GVector3& end = Bike(0).m_reference.m_position;
  const float half = Bike(0).m_fSpeed;
  EXPECT_GT(half, 0.5f);
  EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 2.0f);
  ride(127, 2 * 60);
  EXPECT_GT(Bike(0).m_fSpeed, half + 1.0f) << "faster on full throttle";
  EXPECT_FALSE(Bike(0).IsRiderFallen());
}

class DamageWitness : public DamageObserver, public Physics::VehicleCollisionsObserver {
 public:
  DamageWitness() {
    m_damage.Subscribe("Race/Damage", DamageComponent::DamageEventParams::GetMetadata());
    m_damage.Bind(this, &DamageWitness::OnDamageEvent);
    m_wreck.Subscribe("Race/Vehicle/Wreck", CAbsRace::VehicleEventParams::GetMetadata());
    m_wreck.Bind(this, &DamageWitness::OnWreckEvent);
  }
  void OnDamageEvent(DamageComponent::DamageEventParams& params) { quotes.push_back(params.m_fDamageQuote); }
  void OnWreckEvent(CAbsRace::VehicleEventParams& params) { wrecks.push_back(params.m_iVehicleIndex); }
  void OnGlassBroken(const int&) override {}
  void OnLightBroken(const int&) override {}
  void OnDamage() override { ++damages; }
  void OnScratch() override {}
  void OnDamageChanged() override {}
  void OnWreck() override { ++wreckNotes; }
  void OnCollision(const Physics::CollisionInfo& c) override { collisions.push_back(c); }

  std::vector<float> quotes;
  std::vector<int> wrecks;
  std::vector<Physics::CollisionInfo> collisions;
  int damages = 0;
  int wreckNotes = 0;

 private:
  RegistryMethodHandler<DamageWitness, DamageComponent::DamageEventParams> m_damage;
  RegistryMethodHandler<DamageWitness, CAbsRace::VehicleEventParams> m_wreck;
};

// The player's bike (handlebar handler) and a computer rider's bike (the standard set-up) each carry
// a rider: they stand on the grid without falling, ride straight away upright and lean into a turn
// the way the bars ask, coming back upright when the bars are let go.
TEST_F(RacePhysicsTest, BothSetUpsStandOnTheGridRideAwayUprightAndLeanIntoATurn) {
  StartRace({CVehicleCfg::kFlagHuman, CVehicleCfg::kFlagAI});
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(Bike(i).FindElementById(CObjectId("Rider")), nullptr) << i;
    ASSERT_NE(dynamic_cast<Physics::BikeInputHandler*>(Bike(i).FindElementById(CObjectId("InputHandler"))), nullptr) << i;
  }
  auto lean = [&](int i) {
    return dynamic_cast<Physics::BikeInputHandler*>(Bike(i).FindElementById(CObjectId("InputHandler")))->m_currentLean;
  };
  auto ride = [&](KIV::int8 throttle, KIV::int8 steer, int steps) {
    for (int step = 0; step < steps; ++step) {
      for (int i = 0; i < 2; ++i) {
        Bike(i).m_sInput.Clear();
        Bike(i).m_sInput.cThrottle = throttle;
        Bike(i).m_sInput.cSteer = steer;
      }
      Step(1);
    }
  };
  ride(0, 0, 10 * 60);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(Bike(i).m_reference.GetAxis(1).y, 0.999f) << i << " stands on the grid";
    EXPECT_FALSE(Bike(i).IsRiderFallen()) << i;
  }
  ride(127, 0, 5 * 60);
  float speed[2];
  for (int i = 0; i < 2; ++i) {
    speed[i] = Bike(i).m_fSpeed;
    EXPECT_GT(speed[i], 5.0f) << i;
    EXPECT_GT(Bike(i).m_reference.GetAxis(1).y, 0.99f) << i << " rides away upright";
    EXPECT_FALSE(Bike(i).IsRiderFallen()) << i;
  }
  // Bars to the left for a second and a half: both lean that way; then free bars bring them back up.
  float most[2] = {0.0f, 0.0f};
  for (int step = 0; step < 90; ++step) {
    ride(127, 60, 1);
    for (int i = 0; i < 2; ++i) most[i] = std::max(most[i], lean(i));
  }
  // Two seconds of free bars. Farther on the straight the bikes reach the first bends and bumps,
  // which knock a light bike a little off upright again; what counts is that it comes back up
  // (upright at some moment of the window, and never leaned over as far as in the turn).
  float leastAfter[2] = {1e9f, 1e9f}, mostAfter[2] = {0.0f, 0.0f};
  for (int step = 0; step < 2 * 60; ++step) {
    ride(127, 0, 1);
    for (int i = 0; i < 2; ++i) {
      leastAfter[i] = std::min(leastAfter[i], std::fabs(lean(i)));
      if (step >= 30) mostAfter[i] = std::max(mostAfter[i], std::fabs(lean(i)));
    }
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(most[i], 0.1f) << i << " leaned into the turn";
    EXPECT_LT(most[i], 0.8f) << i;
    EXPECT_FALSE(Bike(i).IsRiderFallen()) << i;
    EXPECT_LT(leastAfter[i], 0.1f) << i << " upright again";
    EXPECT_LT(mostAfter[i], most[i]) << i << " and no longer leaning into the turn";
  }
}

TEST_F(RacePhysicsTest, ABikeDrivenIntoAnotherIsDamagedAndAWreckIsAnnouncedOnce) {
  m_attachComponents = true;
  StartRace({CVehicleCfg::kFlagHuman, CVehicleCfg::kFlagAI});
  auto* damage = dynamic_cast<DamageComponent*>(m_manager->GetItem(0)->GetDamageComponent());
  auto* other = dynamic_cast<DamageComponent*>(m_manager->GetItem(1)->GetDamageComponent());
  ASSERT_NE(damage, nullptr) << "the sample components file gives every vehicle a damage model";
  ASSERT_NE(other, nullptr);
  ASSERT_NE(damage, other);
  // The sample settings, read by each vehicle for itself.
  ASSERT_NE(damage->GetSettings(), nullptr);
  EXPECT_EQ(damage->GetSettings()->GetZoneCount(), 5);
  EXPECT_EQ(damage->FindZoneIndex(CObjectId("ZONE_RIDER")), 0);
  EXPECT_EQ(damage->GetSkippedPartIds().Count(), 1);  // the sample bike has no turbocharger
  ASSERT_NE(damage->FindPart(CObjectId("Number Plate")), nullptr);
  ASSERT_NE(Bike(0).FindDetachablePart(CObjectId("MX250_NumberPlate")), nullptr);
  EXPECT_EQ(damage->FindPart(CObjectId("Number Plate"))->GetEffectCount(), 3);  // its detachable part exists
  // The race's damage factors: the human's block, the AI's block (impulse 0 by default).
  EXPECT_FLOAT_EQ(damage->GetImpulseMultiplier(), 1.0f);
  EXPECT_FLOAT_EQ(other->GetImpulseMultiplier(), 0.0f);

  // The sample tunings and realism presets: every bike takes damage, the computer riders' too.
  EXPECT_TRUE(Bike(0).m_poProperties->bEnableDamages);
  EXPECT_TRUE(Bike(1).m_poProperties->bEnableDamages);
  DamageWitness witness;
  SubscriberHelper<DamageObserver> listening(&witness);
  listening.Subscribe(&damage->GetPublisher());
  SubscriberHelper<Physics::VehicleCollisionsObserver> contacts(&witness);
  Bike(0).SubscribeCollisionsObserver(contacts);

  // Bike 0 rides into bike 1 from 6 m behind at 15 m/s.
  const KIV::GVector3 target = Bike(1).m_reference.m_position;
  const KIV::GVector3 forward = m_play.Forward(1);
  Bike(0).PlaceAt({target.x - forward.x * 6.0f, target.y + 0.1f, target.z - forward.z * 6.0f}, forward, -1);
  Bike(0).SetInitialSpeed(15.0f);
  for (int step = 0; step < 120 && witness.quotes.empty(); ++step) Step(1);
  ASSERT_FALSE(witness.quotes.empty()) << "no damaging collision in two seconds";
  EXPECT_GE(witness.damages, 1);

  // The amount of each damaging contact, from the settings and the contact as reported.
  const DamageComponentSettings& s = *damage->GetSettings();
  std::vector<float> expected;
  for (const Physics::CollisionInfo& c : witness.collisions) {
    const float speedSquared = c.contactVelocity.x * c.contactVelocity.x + c.contactVelocity.y * c.contactVelocity.y +
                               c.contactVelocity.z * c.contactVelocity.z;
    if (!(c.impulse > s.MinImpulseThreshold) && !(speedSquared > s.MinRelSpeedThreshold * s.MinRelSpeedThreshold)) {
      continue;
    }
    const float k = s.VehicleImpulseMultiplier;
    const float w = k * c.impulse / Bike(0).m_reference.m_mass;
    const float h = k * (c.contactNormal.x * c.contactVelocity.x + c.contactNormal.y * c.contactVelocity.y +
                         c.contactNormal.z * c.contactVelocity.z);
    const float l = k * k * speedSquared > 0.01f ? k * std::sqrt(speedSquared) : 0.0f;
    const float q = std::fabs(h * w * l);
    if (!(q > 0.001f)) continue;
    float multiplier = s.SpeedRanges.ranges[5].DamageMultiplier;
    for (int r = 4; r >= 0; --r) {
      if (static_cast<float>(s.SpeedRanges.ranges[r].MaxDeltaSpeed) > w * 3.6f) multiplier = s.SpeedRanges.ranges[r].DamageMultiplier;
    }
    expected.push_back(multiplier * q);
  }
  ASSERT_FALSE(expected.empty());
  // The other bike's contacts raise the same event: bike 0's amounts are among those raised.
  for (float amount : expected) {
    bool found = false;
    for (float quote : witness.quotes) found = found || std::fabs(quote - amount) <= 1e-4f * std::max(1.0f, amount);
    EXPECT_TRUE(found) << amount;
  }

  // A second crash adds its damage to the first's.
  const size_t first = witness.quotes.size();
  const int damagesFirst = witness.damages;
  for (int step = 0; step < 60; ++step) Step(1);
  const KIV::GVector3 again = Bike(1).m_reference.m_position;
  const KIV::GVector3 ahead = Bike(1).m_reference.GetAxis(2);
  Bike(0).PlaceAt({again.x - ahead.x * 6.0f, again.y + 0.1f, again.z - ahead.z * 6.0f}, ahead, -1);
  Bike(0).SetInitialSpeed(15.0f);
  for (int step = 0; step < 120 && witness.quotes.size() == first; ++step) Step(1);
  EXPECT_GT(witness.quotes.size(), first) << "the second crash did no damage";
  EXPECT_GT(witness.damages, damagesFirst);

  // Every part broken: the evaluation passes the sample threshold and the wreck comes once.
  for (const KIV::CGrowableArray<DamageablePart*>* parts : {&damage->GetFrameParts(), &damage->GetCollisionParts()}) {
    for (DamageablePart* part : *parts) damage->SetPartDamage(part->ID, 1.0f, false);
  }
  Step(1);
  EXPECT_GT(damage->GetDamageEvaluation(), s.DamageEvalutationThreshold);
  EXPECT_TRUE(damage->IsWrecked());
  Step(30);
  ASSERT_EQ(std::count(witness.wrecks.begin(), witness.wrecks.end(), 0), 1);
  EXPECT_EQ(witness.wreckNotes, 1);
  EXPECT_LT(Bike(0).GetEngine().m_sData.fTorqueEfficiency, 1.0f);
}


// The number plate comes off to hits on the zone its damage reads: the part the damage lets loose
// hangs on its hinge within that zone of the bike, not at the other end of it.
TEST_F(RacePhysicsTest, TheNumberPlateHangsOnItsHingeInTheZoneWhoseHitsTakeItOff) {
  m_attachComponents = true;
  StartRace({CVehicleCfg::kFlagHuman});
  Step(30);
  auto* damage = dynamic_cast<DamageComponent*>(m_manager->GetItem(0)->GetDamageComponent());
  ASSERT_NE(damage, nullptr);
  // No bike model is loaded here: the zones are sized as the race sizes them once it is, on the box
  // the bike's body reports.
  KIV::GVector3 boxMin, boxMax;
  Bike(0).GetPhysicsObject()->GetLocalBounds(boxMin, boxMax);
  damage->SizeZones(boxMin, boxMax);
  ASSERT_TRUE(damage->HasVehicleBox());
  const int rear = damage->FindZoneIndex(CObjectId("ZONE_REAR"));
  const int front = damage->FindZoneIndex(CObjectId("ZONE_FRONT"));
  const auto& zones = damage->GetDamageData().Zones;
  ASSERT_LT(rear, zones.Count());
  ASSERT_LT(front, zones.Count());
  Physics::DetachablePart* plate = Bike(0).FindDetachablePart(CObjectId("MX250_NumberPlate"));
  ASSERT_NE(plate, nullptr);
  // What the plate's damage does first: the part joins the world on its hinge.
  plate->Enable();
  ASSERT_TRUE(plate->IsEnabled());
  ASSERT_TRUE(plate->IsAttached());
  for (int step = 0; step < 60; ++step) {
    Step(1);
    KIV::GMatrix bike = KIV::GMatrix::IDENTITY;
    Bike(0).GetPhysicsObject()->GetMatrix(bike);
    const KIV::GMatrix pose = plate->GetBodyPose();
    const float d[3] = {pose.m[3][0] - bike.m[3][0], pose.m[3][1] - bike.m[3][1], pose.m[3][2] - bike.m[3][2]};
    KIV::GVector3 local;
    float* axes[3] = {&local.x, &local.y, &local.z};
    for (int r = 0; r < 3; ++r) *axes[r] = d[0] * bike.m[r][0] + d[1] * bike.m[r][1] + d[2] * bike.m[r][2];
    const KIV::GVector3 at = damage->ZonePoint(local);
    ASSERT_TRUE(zones[rear].Contains(at)) << "step " << step << ": the plate at " << local.x << ", " << local.y << ", "
                                          << local.z << " of the bike";
    ASSERT_FALSE(zones[front].Contains(at)) << "step " << step;
    ASSERT_LT(plate->GetStretch(), 0.05f) << "step " << step << ": held by its hinge";
  }
}

TEST_F(RacePhysicsTest, TheRaceDirtIsReadFromTheSampleDataAndTheHumansRearWheelLosesItsMudOnTheTrackAndInWater) {
  StartRace({CVehicleCfg::kFlagHuman, CVehicleCfg::kFlagAI});
  Physics::World* world = m_manager->GetPhysicsSimulation()->GetWorld();
  ASSERT_NE(world, nullptr);
  m_manager->InitDirt(world->GetResources());
  const DirtPropertiesStore& store = *m_manager->GetDirtStore();
  // The sample file's four types, with the materials the sample terrains give them.
  ASSERT_EQ(store.GetDirtTypeCount(), 4);
  const DirtTypeEntry* mud = store.FindDirtType(CObjectId("Coarse"));
  ASSERT_NE(mud, nullptr);
  const CollisionLib::Material* mudMaterial = CollisionLib::MaterialsCatalog::GetInstance()->FindMaterial(CObjectId("MUD"));
  ASSERT_NE(mudMaterial, nullptr);
  EXPECT_EQ(mud->materialMask, mudMaterial->bit);
  EXPECT_EQ(store.GetInfluences().size(), 8u);

  DirtComponent* dirt = m_manager->GetItem(0)->GetDirtComponent();
  ASSERT_NE(dirt, nullptr);
  EXPECT_EQ(dirt->CountParts(), 4);
  DirtyPart* tread = dirt->FindPart(store, CObjectId("TreadRearLeft"));
  DirtyPart* rim = dirt->FindPart(store, CObjectId("RimRearLeft"));
  ASSERT_TRUE(tread != nullptr && rim != nullptr);
  EXPECT_EQ(tread->GetWheel(), Bike(0).GetWheel(1));

  // The sample track's surface is of no dirt type: riding on it only cleans, and clean parts stay clean.
  Bike(0).SetInitialSpeed(15.0f);
  Step(30);
  const Physics::Wheel* wheel = Bike(0).GetWheel(1);
  ASSERT_NE(wheel->m_terrain, nullptr);
  EXPECT_EQ(wheel->m_terrain->material.bit & (mud->materialMask | store.FindDirtType(CObjectId("Fine"))->materialMask), 0u);
  for (int i = 0; i < store.GetDirtTypeCount(); ++i) {
    EXPECT_EQ(tread->GetLevel(i), 0.0f) << i;
    EXPECT_EQ(rim->GetLevel(i), 0.0f) << i;
  }
  // Muddy parts lose their mud on the track and faster through water.
  tread->SetLevel(mud->index, 0.5f);
  rim->SetLevel(mud->index, 0.5f);
  Step(1);
  const float treadLevel = tread->GetLevel(mud->index);
  const float rimLevel = rim->GetLevel(mud->index);
  EXPECT_LT(treadLevel, 0.5f);
  EXPECT_LE(rimLevel, 0.5f);
  Bike(0).GetWheel(1)->m_sContact.m_waterImmersion = 1.0f;
  dirt->Update(1.0f / 60.0f);
  EXPECT_LT(tread->GetLevel(mud->index), treadLevel);
  EXPECT_LT(rim->GetLevel(mud->index), rimLevel);
  Bike(0).GetWheel(1)->m_sContact.m_waterImmersion = 0.0f;
  // The placement at the start cleans them.
  m_manager->ResetVehiclesToStart();
  EXPECT_EQ(tread->GetLevel(mud->index), 0.0f);
  EXPECT_EQ(rim->GetLevel(mud->index), 0.0f);
}

// The human's sound component, as the game audio would hold it: one sound input.
class HumanSound : public VehicleSoundServices::ISoundAccess {
 public:
  bool HasSoundComponent(CZL_BaseVehicle& vehicle) override { return vehicle.IsLocalHuman(); }
  CodriverVoiceInput* GetCodriverVoiceInput(CZL_BaseVehicle&) override { return nullptr; }
  bool IsVoiceKindEnabled(CZL_BaseVehicle&, int) override { return false; }
  bool GetCodriverVoiceTiming(CZL_BaseVehicle&, float (&)[5]) override { return false; }
  IVehicleSoundInput* GetSoundInput(CZL_BaseVehicle& vehicle) override { return vehicle.IsLocalHuman() ? &input : nullptr; }
  SoundInput input{2};
};

TEST_F(RacePhysicsTest, TheHumanBikesSoundInputFollowsItEveryFrameAndACrashDeliversOneCollision) {
  HumanSound sound;
  VehicleSoundServices::SetSoundAccess(&sound);
  struct Uninstall {
    ~Uninstall() { VehicleSoundServices::SetSoundAccess(nullptr); }
  } uninstall;
  StartRace({CVehicleCfg::kFlagHuman, CVehicleCfg::kFlagAI});
  CZL_BaseVehicle& human = *m_manager->GetItem(0);
  ASSERT_NE(human.GetSoundInputProvider(), nullptr);
  EXPECT_EQ(m_manager->GetItem(1)->GetSoundInputProvider(), nullptr) << "no sound component, no provider";
  EXPECT_NE(dynamic_cast<WheelsSoundFillInputBike*>(human.GetSoundInputProvider()->GetWheelsFiller()), nullptr);

  const KIV::GVector3 target = Bike(1).m_reference.m_position;
  const KIV::GVector3 forward = m_play.Forward(1);
  Bike(0).PlaceAt({target.x - forward.x * 6.0f, target.y + 0.1f, target.z - forward.z * 6.0f}, forward, -1);
  Bike(0).SetInitialSpeed(15.0f);
  int delivered = 0;
  for (int frame = 0; frame < 90; ++frame) {
    Step(1);
    human.UpdateSoundInputs(1.0f / 60.0f);
    const Physics::Engine& engine = Bike(0).GetEngine();
    ASSERT_FLOAT_EQ(sound.input.GetMotion()[0], Bike(0).m_fSpeed * 3.6f) << frame;
    ASSERT_FLOAT_EQ(sound.input.GetEngineState().rpm, engine.m_sData.fRps * 9.549296f) << frame;
    ASSERT_EQ(sound.input.GetEngineState().gear, engine.GetGear()) << frame;
    if (sound.input.GetCollisionCount() == 1 && !sound.input.IsRequested(0)) {
      ++delivered;
      EXPECT_GT(sound.input.GetCollision(0).impulse, 0.0f);
      sound.input.SetCollisionCount(0);
    }
  }
  // The request is answered once and not raised again: one record.
  EXPECT_EQ(delivered, 1);
}

// What the race's bikes sound like through the game audio, frame by frame.
struct RaceSoundRun {
  std::vector<KIV::uint64> digests;  // of the stand-in's voices after each frame
  std::vector<std::pair<float, float>> humanLayer0;  // sound rpm and voice frequency while layer 0 plays
  int maxAudible = 0;
  int minAudible = 1000;
  bool highlightedCulled = false;
  int playingVoices = 0;
  int gearSoundFrames = 0;  // frames on which one of the human's gear-shift sounds plays
  bool backfireLooped = false;
  float maxWobble = 0.0f;  // largest step of the sound rpm between frames of one engine state
  bool focusedTyres = false;  // the human's component holds the focused dry and wet tyres
  int rollingFrames = 0;      // frames on which one of the human's rolling sounds plays
};

class RaceSoundTest : public RacePhysicsTest {
 protected:
  void SetUp() override {
    RacePhysicsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_bAudioDisabled = false;
    KIV::SEngineParams params;
    params.m_uWidth = 640;
    params.m_uHeight = 480;
    params.m_szProductName = "ZEPH";
    ASSERT_EQ(m_engine.Initialize(params), 1);
    KIV::SAudioParams audio;
    std::strcpy(audio.m_szGlobalSettingsFile, "Sfx\\Global.xgs");
    ASSERT_EQ(m_engine.InitAudioDevice(audio), 1);
    ASSERT_TRUE(CZL_AudioManager::InitManager(&m_engine, false));
  }
  void TearDown() override {
    m_manager.reset();
    CZL_SoundManager::DestroyInstance();
    CZL_AudioManager::DestroyInstance();
    SetSoundDevice(nullptr);
    KIV::CXWaveBank::SetFileReader(nullptr);
    m_engine.Terminate();
    g_bAudioDisabled = false;
    RacePhysicsTest::TearDown();
  }

  static KIV::uint64 Digest(const std::vector<KIV::ISound*>& voices) {
    KIV::uint64 h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t size) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (const KIV::ISound* voice : voices) {
      const int state = voice->GetState();
      const float values[3] = {voice->GetVolume(), voice->GetPitchRatio(), voice->GetVoiceScalar()};
      mix(&state, sizeof state);
      mix(values, sizeof values);
      if (voice->GetKind() == KIV::ISound::kKind3D) mix(static_cast<const KIV::CXSound3D*>(voice)->GetPosition(), 3 * sizeof(float));
    }
    return h;
  }

  static bool GearSoundPlays(const VEK_CarEngineSound& engine) {
    for (int k = VEK_CarEngineSound::kGearUp; k <= VEK_CarEngineSound::kGearDamagedMisaligned; ++k) {
      const CZL_Sound* s = engine.GetSound(engine.GetKitIndex(static_cast<VEK_CarEngineSound::KitSound>(k)));
      if (s != nullptr && s->IsPlaying()) return true;
    }
    return false;
  }

  // With drive set, the human's engine state is scripted after the provider's fill: a hard pull in
  // second below the gear's band, a lift-off, then a shift up.
  // The race with sounds, as the race flow starts it: one listener for the one view, the human's
  // bike (rider 0) followed, race sounds on. Null on failure.
  CZL_SoundComponent* StartSoundRace(int riders) {
    CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
    std::vector<KIV::uint8> flags(riders, CVehicleCfg::kFlagAI);
    flags[0] = CVehicleCfg::kFlagHuman;
    m_setupSounds = true;
    StartRace(flags);
    if (HasFatalFailure()) return nullptr;
    sound->CreateSoundListeners(1);
    CZL_SoundComponent* human = m_manager->GetItem(0)->GetSoundComponent();
    EXPECT_NE(human, nullptr);
    if (human == nullptr) return nullptr;
    sound->SetHighlightSoundComponent(human, false);
    sound->m_bVehicleSoundsOn = true;
    return human;
  }
  // Physics, then every sound input, then the sounds.
  void StepPhysicsAndInputs() {
    Step(1);
    for (int i = 0; i < m_manager->GetVehicleCount(); ++i) m_manager->GetItem(i)->UpdateSoundInputs(1.0f / 60.0f);
  }
  // Listener 0 chases the human's bike; the sounds and the stand-in's device advance one frame.
  void StepSounds() {
    CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
    const CZL_PhysicsComponent& bike = Bike(0);
    const KIV::GMatrix& pose = bike.m_reference.m_pose;
    RaceSoundListener::CameraRecord chase;
    chase.viewCode = RaceSoundListener::kViewBackNear;
    chase.targetPosition = bike.m_reference.m_position;
    chase.targetVelocity = bike.m_reference.m_linearVelocity;
    chase.targetForward = {pose.m[2][0], pose.m[2][1], pose.m[2][2]};
    chase.targetUp = {pose.m[1][0], pose.m[1][1], pose.m[1][2]};
    chase.cameraPosition = chase.targetPosition;
    sound->UpdateListener(0, chase);
    sound->Update(1.0f / 60.0f, false);
    CZL_AudioManager::GetInstance()->Update(16);
    m_engine.GetAudioDevice()->AdvanceFrame(16.0);
  }

  RaceSoundRun Run(bool drive = false) {
    RaceSoundRun run;
    CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
    CZL_SoundComponent* human = StartSoundRace(kRiders);
    if (human == nullptr) return run;
    Bike(0).SetInitialSpeed(12.0f);
    KIV::CAudioDevice* device = m_engine.GetAudioDevice();
    for (int frame = 0; frame < 120; ++frame) {
      if (!drive) {
        // The human brakes from its start speed: the engine's revolutions fall and it shifts down.
        Bike(0).m_sInput.cFrontBrake = 60;
        Bike(0).m_sInput.cRearBrake = 60;
      }
      StepPhysicsAndInputs();
      if (drive) {
        SoundEngineState st = human->GetSoundInput()->GetEngineState();
        const bool pulling = frame < 60;
        st.rpm = 6000.0f;
        st.gear = frame < 90 ? 2 : 3;
        st.gearEvent = 0;
        st.throttle = pulling ? 1.0f : 0.0f;
        st.torque = pulling ? 120.0f : -20.0f;
        st.clutch = 0.0f;
        st.gearBand[0] = 40.0f;  // 12 m/s lies deep below the band: the low-speed zone
        st.gearBand[1] = 60.0f;
        human->GetSoundInput()->SetEngineState(st);
      }
      const float rpmBefore = human->GetEngine() != nullptr ? human->GetEngine()->MapRPM(6000.0f) : 0.0f;
      StepSounds();

      int audible = 0;
      for (int i = 0; i < sound->GetSoundComponentCount(); ++i) {
        const CZL_SoundComponent* c = sound->GetAudioVehicle(i);
        if (!c->m_bCulled) ++audible;
        if (c->m_bIsHighlighted && c->m_bCulled) run.highlightedCulled = true;
      }
      run.maxAudible = std::max(run.maxAudible, audible);
      run.minAudible = std::min(run.minAudible, audible);
      run.digests.push_back(Digest(device->GetVoices()));
      if (const VEK_CarEngineSound* engine = human->GetEngine()) {
        if (GearSoundPlays(*engine)) ++run.gearSoundFrames;
        if (engine->GetBackFire() != nullptr && engine->GetBackFire()->GetState() == CZL_BackFireSound::kPlaying &&
            engine->GetBackFire()->GetSound() != nullptr && engine->GetBackFire()->GetSound()->IsPlaying() &&
            engine->GetBackFire()->GetSound()->GetGain() > 0.0f) {
          run.backfireLooped = true;
        }
        if (drive && frame < 60) run.maxWobble = std::max(run.maxWobble, std::fabs(engine->GetSoundRPM() - rpmBefore));
      }
      run.focusedTyres = human->GetWheels(0) != nullptr && human->GetWheels(2) != nullptr;
      if (const VEK_CarWheelsSoundManager* tyres = human->GetWheels(0)) {
        bool rolling = false;
        for (int w = 0; w < 2; ++w) {
          for (int t = 0; t < tyres->GetTerrainCount(); ++t) {
            const CZL_WaveForm* roll = tyres->GetWheel(w)->GetWaveForm(t, 0);
            rolling = rolling || (roll != nullptr && roll->GetSound() != nullptr && roll->GetSound()->IsPlaying());
          }
        }
        if (rolling) ++run.rollingFrames;
      }
      const CZL_WaveForm* layer = human->GetEngine() != nullptr ? human->GetEngine()->GetWaveForm(0) : nullptr;
      if (layer != nullptr && layer->GetSound() != nullptr && layer->GetSound()->IsPlaying()) {
        run.humanLayer0.emplace_back(human->GetEngine()->GetSoundRPM(), layer->GetSound()->GetFreq());
      }
    }
    for (const KIV::ISound* voice : device->GetVoices()) {
      if (voice->GetState() == KIV::ISound::kPlaying) {
        ++run.playingVoices;
        EXPECT_EQ(voice->GetKind(), KIV::ISound::kKind3D);
        EXPECT_TRUE(voice->IsLooping());
        // Engine layers and the human's rolling tyres.
        const KIV::uint64 line = voice->GetDSPLineID();
        EXPECT_TRUE(line == CObjectId("Engine").ToUInt64() || line == CObjectId("SoundFX").ToUInt64()) << line;
      }
    }
    m_manager.reset();
    m_settings.reset();
    EXPECT_EQ(sound->GetSoundComponentCount(), 0) << "the vehicle manager's end releases the race sounds";
    return run;
  }

  KIV::CEngine m_engine;
};

TEST_F(RaceSoundTest, TwentyTwoBikesAreHeardTheNearestTenAtATimeTheSameEachRun) {
  const RaceSoundRun first = Run();
  ASSERT_EQ(first.digests.size(), 120u);
  EXPECT_EQ(first.maxAudible, 10);
  EXPECT_EQ(first.minAudible, 10);
  EXPECT_FALSE(first.highlightedCulled);
  EXPECT_GE(first.playingVoices, 10) << "each audible bike plays at least one engine layer";
  // The voice's frequency follows the human's revolutions: a higher rpm never plays lower.
  ASSERT_GE(first.humanLayer0.size(), 2u);
  bool changed = false;
  for (size_t i = 0; i < first.humanLayer0.size(); ++i) {
    for (size_t j = 0; j < first.humanLayer0.size(); ++j) {
      if (first.humanLayer0[i].first < first.humanLayer0[j].first) {
        EXPECT_LE(first.humanLayer0[i].second, first.humanLayer0[j].second);
        changed = changed || first.humanLayer0[i].second < first.humanLayer0[j].second;
      }
    }
  }
  EXPECT_TRUE(changed) << "the revolutions moved the frequency";
  EXPECT_GT(first.gearSoundFrames, 0) << "the braking human shifts down with a sound";
  EXPECT_TRUE(first.focusedTyres);
  EXPECT_EQ(first.rollingFrames, 120) << "the human's tyres roll on the start straight's tarmac";
  const RaceSoundRun second = Run();
  EXPECT_EQ(second.digests, first.digests);
}

TEST_F(RaceSoundTest, AHardPullThenALiftOffCracklesAndTheNoteWobblesBelowTheGearsBand) {
  const RaceSoundRun first = Run(true);
  ASSERT_EQ(first.digests.size(), 120u);
  EXPECT_TRUE(first.backfireLooped) << "a second of full torque, then the lift-off";
  EXPECT_GT(first.maxWobble, 1.0f) << "the low-speed zone moves the sound rpm";
  EXPECT_GT(first.gearSoundFrames, 0) << "the shift up";
  const RaceSoundRun second = Run(true);
  EXPECT_EQ(second.digests, first.digests);
}

// What the human's tyres heard: the wheel groups whose rolling loop played, and whether a landing
// bump played, over some frames.
struct TyreHearing {
  std::vector<CObjectId> groups;  // distinct, in the order first heard
  bool bumped = false;
  bool impact = false;  // one of the collision surfaces' impact sounds played
};

class RaceTyreSoundTest : public RaceSoundTest {
 protected:
  // The first main-line sample from `from` on whose surface differs from the one at `from`.
  int NextSurfaceChange(int from) {
    std::unique_ptr<CollisionLib::TerrainFollower> probe(m_map.CreateFollower());
    auto material = [&](int i) {
      const KIV::GVector3& p = m_splines[0].GetSample(i)->Point;
      probe->MoveTo({p.x, p.y - 100.0f, p.z});
      return probe->GetMaterial() != nullptr ? probe->GetMaterial()->id : CObjectId();
    };
    const CObjectId first = material(from);
    for (int i = from + 1; i < m_splines[0].SampleCount; ++i) {
      if (material(i) != first) return i;
    }
    return -1;
  }
  // The human's bike put on the main line at the sample, the height above it, at 15 m/s along it.
  void PlaceHuman(int sample, float height = 0.5f) {
    const CZL_SplineInfo& at = *m_splines[0].GetSample(sample);
    Bike(0).PlaceAt({at.Point.x, at.Point.y + height, at.Point.z}, at.Tangent, -1);
    Bike(0).SetInitialSpeed(15.0f);
  }
  TyreHearing Listen(CZL_SoundComponent& human, int frames) {
    TyreHearing heard;
    for (int frame = 0; frame < frames; ++frame) {
      StepPhysicsAndInputs();
      StepSounds();
      if (const VEK_CarCollisionSoundsManager* hits = human.GetCollisions()) {
        for (int i = 0; i < hits->GetSurfaceCount(); ++i) {
          for (int k = 0; k < 3; ++k) {
            const CZL_Sound3D* sound = hits->GetSurface(i)->m_current[k];
            heard.impact = heard.impact || (sound != nullptr && sound->IsPlaying());
          }
        }
      }
      const VEK_CarWheelsSoundManager* tyres = human.GetWheels(VEK_CarWheelsSoundManager::kFocusedDry);
      if (tyres == nullptr) continue;
      for (int w = 0; w < 2; ++w) {
        const VEK_CarSingleWheelSound& wheel = *tyres->GetWheel(w);
        for (int t = 0; t < tyres->GetTerrainCount(); ++t) {
          const CZL_WaveForm* roll = wheel.GetWaveForm(t, 0);
          if (roll == nullptr || roll->GetSound() == nullptr || !roll->GetSound()->IsPlaying()) continue;
          const CObjectId group = wheel.GetGroup(t).id;
          if (std::find(heard.groups.begin(), heard.groups.end(), group) == heard.groups.end()) heard.groups.push_back(group);
        }
        const CZL_Sound3D* bump = wheel.GetCurrentBump();
        heard.bumped = heard.bumped || (bump != nullptr && bump->IsPlaying());
      }
    }
    return heard;
  }
};

TEST_F(RaceTyreSoundTest, TheRollingSoundFollowsTheSurfaceAndALandingBumps) {
  CZL_SoundComponent* human = StartSoundRace(2);
  ASSERT_NE(human, nullptr);
  const int grid = m_splines[0].IndexOf(m_splines[0].FindNearestSample(Bike(0).m_reference.m_position));
  const int change = NextSurfaceChange(grid);
  ASSERT_GT(change, grid + 4);
  // From the start straight's tarmac onto the dirt.
  PlaceHuman(change - 4);
  const TyreHearing surfaces = Listen(*human, 90);
  ASSERT_GE(surfaces.groups.size(), 2u);
  EXPECT_EQ(surfaces.groups[0], CObjectId("WHEELS_TARMAC"));
  EXPECT_NE(std::find(surfaces.groups.begin(), surfaces.groups.end(), CObjectId("WHEELS_DIRT")), surfaces.groups.end());

  // (Without a rider's throttle the bike never reaches a tabletop's lip at speed: a drop of about
  // a metre lands the same way.)
  PlaceHuman(change + 8, 1.5f);
  EXPECT_TRUE(Listen(*human, 90).bumped) << "the landing";

  // Past the collisions' quiet start, into the other bike from 6 m behind.
  const KIV::GVector3 target = Bike(1).m_reference.m_position;
  const KIV::GVector3 forward = m_play.Forward(1);
  Bike(0).PlaceAt({target.x - forward.x * 6.0f, target.y + 0.1f, target.z - forward.z * 6.0f}, forward, -1);
  Bike(0).SetInitialSpeed(15.0f);
  EXPECT_TRUE(Listen(*human, 60).impact);
}

// What the human hears of its surroundings and its co-driver over some frames.
struct SurroundingsHearing {
  bool crowd = false;        // the grandstand's crowd played
  int windsPlaying = 0;      // wind loops playing on the last frame
  bool startRemark = false;  // the co-driver's start remark played
  bool crashRemark = false;
};

class RaceSurroundingsSoundTest : public RaceTyreSoundTest {
 protected:
  SurroundingsHearing Hear(CZL_SoundComponent& human, int frames) {
    SurroundingsHearing heard;
    const CZL_EnvironmentSoundComponent* environment = CZL_SoundManager::GetInstance()->GetPooledEnvironment();
    for (int frame = 0; frame < frames; ++frame) {
      StepPhysicsAndInputs();
      StepSounds();
      heard.windsPlaying = 0;
      for (int i = 0; environment != nullptr && i < environment->GetSoundCount(); ++i) {
        const CZL_EnvironmentSound* sound = environment->GetSound(i);
        if (sound == nullptr || !sound->IsPlaying()) continue;
        if (i == 0) heard.crowd = true;
        if (&sound->GetClassIdentity() == &CZL_EnvironmentSound::s_ClassID && sound->IsLooping()) ++heard.windsPlaying;
      }
      if (const CodriverVoiceManager* voice = human.GetCodriverVoice()) {
        const VoiceMessage* current = voice->GetCurrentMessage();
        if (current != nullptr && current->IsPlaying()) {
          heard.startRemark = heard.startRemark || voice->GetCurrentKind() == kVoiceStart;
          heard.crashRemark = heard.crashRemark || voice->GetCurrentKind() == kVoiceCrash;
        }
      }
    }
    return heard;
  }
  // The human's bike on the main line at the sample nearest the point.
  void PlaceHumanNear(float x, float z) {
    PlaceHuman(m_splines[0].IndexOf(m_splines[0].FindNearestSample({x, 0.0f, z})));
    Bike(0).SetInitialSpeed(3.0f);
  }
};

TEST_F(RaceSurroundingsSoundTest, TheCrowdAndTheLoopsPlayNearTheHumanAndTheCoDriverSpeaksAtTheStartAndAfterACrash) {
  m_environmentScripts = {"Data\\Tracks\\SampleTrack\\SampleTrack.ens"};
  CZL_SoundComponent* human = StartSoundRace(2);
  ASSERT_NE(human, nullptr);
  const CZL_EnvironmentSoundComponent* environment = CZL_SoundManager::GetInstance()->GetPooledEnvironment();
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(environment->GetSoundCount(), 20);
  EXPECT_EQ(human->GetEnvironmentComponent(), environment);
  ASSERT_NE(human->GetCodriverVoice(), nullptr) << "the highlighted human has the co-driver";
  CRace race;
  race.MakeCurrent();
  race.RaceStarted = true;

  // Beside the grandstand on the start straight.
  PlaceHumanNear(0.0f, -65.0f);
  const SurroundingsHearing start = Hear(*human, 60);
  EXPECT_TRUE(environment->IsAttached());
  EXPECT_EQ(environment->GetOwner(), human);
  EXPECT_TRUE(start.crowd);
  EXPECT_GT(start.windsPlaying, 0);
  EXPECT_TRUE(start.startRemark);
  // On the back straight the grandstand and the start straight's loops are far behind.
  PlaceHumanNear(0.0f, 65.0f);
  const SurroundingsHearing far = Hear(*human, 30);
  EXPECT_FALSE(environment->GetSound(0)->IsPlaying());
  EXPECT_FALSE(environment->GetSound(3)->IsPlaying()) << "the wind beside the grandstand";
  EXPECT_GT(far.windsPlaying, 0) << "the back straight's own loops";
  EXPECT_FALSE(far.startRemark) << "once a race";

  // Into the other bike from 6 m behind.
  const KIV::GVector3 target = Bike(1).m_reference.m_position;
  const KIV::GVector3 forward = m_play.Forward(1);
  Bike(0).PlaceAt({target.x - forward.x * 6.0f, target.y + 0.1f, target.z - forward.z * 6.0f}, forward, -1);
  Bike(0).SetInitialSpeed(15.0f);
  EXPECT_TRUE(Hear(*human, 90).crashRemark);
  race.RaceStarted = false;
}

// The computer's bike swerving at speed under full brakes, as a computer rider avoiding a standing bike
// does (bars over, both brakes, the rider back), to either side, and then ridden back to its line: it
// comes back upright, rider on, heading along the straight again, instead of spinning away from its
// line and falling (a rear wheel locked by the brake grips nothing sideways, so the swerve's yaw went on).
TEST_F(RacePhysicsTest, TheComputersBikeSwervesUnderFullBrakesAndRidesBackToItsLineUpright) {
  for (const KIV::int8 bars : {KIV::int8(89), KIV::int8(-89)}) {
    SCOPED_TRACE(testing::Message() << "bars " << int(bars));
    m_manager.reset();
    m_settings.reset();
    StartRace({CVehicleCfg::kFlagAI});
    if (HasFatalFailure()) return;
    CZL_PhysicsComponent& bike = Bike(0);
    const auto* handler = dynamic_cast<Physics::BikeInputHandler*>(bike.FindElementById(CObjectId("InputHandler")));
    ASSERT_NE(handler, nullptr);
    // The back straight: 120 m of flat, straight track, 8 m wide.
    const CZL_SplineInfo& start = *m_play.main->GetSample(545);
    const KIV::GVector3 forward = start.Tangent;
    const KIV::GVector3 across = start.Side;
    bike.PlaceAt({start.Point.x, start.Point.y + 0.3f, start.Point.z}, forward, -1);
    bike.SetInitialSpeed(16.0f);
    if (bike.GetPhysicsObject() != nullptr) bike.GetPhysicsObject()->SetLinearVelocity(bike.m_reference.m_linearVelocity);
    const auto offLine = [&] {
      const KIV::GVector3& p = bike.m_reference.m_position;
      return (p.x - start.Point.x) * across.x + (p.z - start.Point.z) * across.z;
    };
    // The heading's angle from the straight, positive towards `across`.
    const auto heading = [&] {
      const KIV::GVector3& z = bike.m_reference.GetAxis(2);
      return std::atan2(z.x * across.x + z.z * across.z, z.x * forward.x + z.z * forward.z);
    };
    // A rider keeping to the line at full throttle: a positive steer turns the bike toward the negative
    // side of `across`.
    const auto ride = [&] {
      bike.m_sInput.Clear();
      bike.m_sInput.cThrottle = 127;
      bike.m_sInput.cSteer = KIV::int8(std::clamp(0.3f * offLine() + 2.0f * heading(), -1.0f, 1.0f) * 127.0f);
      Step(1);
    };
    for (int i = 0; i < 30; ++i) ride();
    ASSERT_FALSE(bike.IsRiderFallen());
    for (int i = 0; i < 27; ++i) {
      bike.m_sInput.Clear();
      bike.m_sInput.cSteer = bars;
      bike.m_sInput.cFrontBrake = bike.m_sInput.cRearBrake = 127;
      bike.m_sInput.cDriver = 127;
      Step(1);
    }
    const float swerve = handler->m_currentLean;
    float farthest = 0.0f, mostLean = 0.0f, leastLate = 10.0f;
    bool fell = false;
    for (int i = 0; i < 4 * 60; ++i) {
      ride();
      fell = fell || bike.IsRiderFallen();
      farthest = std::max(farthest, std::fabs(heading()));
      mostLean = std::max(mostLean, std::fabs(handler->m_currentLean));
      if (i >= 3 * 60) leastLate = std::min(leastLate, std::fabs(handler->m_currentLean));
    }
    std::printf("swerve with bars %d: leaned %.2f rad; then heading at most %.2f rad off the straight, lean at most %.2f rad; "
                "after 4 s %.2f m off the line, heading %.2f, lean %.2f\n",
                int(bars), swerve, farthest, mostLean, offLine(), heading(), handler->m_currentLean);
    EXPECT_GT(swerve * float(bars), 0.2f * 89.0f) << "the swerve leaned the bike over to its side";
    EXPECT_FALSE(fell) << "the rider stayed on";
    EXPECT_LT(farthest, 0.6f) << "the bike turned back, not away from its line";
    EXPECT_LT(mostLean, 0.8f) << "never leaned past the lean limit";
    EXPECT_LT(leastLate, 0.1f) << "upright again";
    EXPECT_LT(std::fabs(heading()), 0.15f) << "heading along the straight";
    EXPECT_LT(std::fabs(offLine()), 2.0f) << "back on its line";
    EXPECT_GT(bike.m_reference.GetAxis(1).y, 0.95f);
  }
}

// The computer's bike braked hard on the back straight from 18 m/s to 10 m/s, the bars keeping it on
// its line: as a computer rider brakes for a bend or a jump (the front lever, seated) and as one
// avoiding a bike ahead does (both levers, the rider back). Seated, the lever brakes the front wheel
// and neither wheel locks, so the bike slows at more than half a g; with the balance's own rider
// positions all of it went to the rear wheel, which locked, and the bike slowed at 3.8 m/s², a third of
// what the riders' speed tables count on. Either way the bike stays upright on both wheels.
TEST_F(RacePhysicsTest, TheComputersBikeBrakesHardOnBothWheelsWithoutLockingEither) {
  struct Levers {
    const char* name;
    KIV::uint8 front, rear;
    KIV::int8 driver;
    float leastDeceleration;  // m/s²
    bool seated;
  };
  for (const Levers& levers : {Levers{"front lever, seated", 127, 0, 0, 5.0f, true},
                               Levers{"both levers, rider back", 127, 127, 127, 3.5f, false}}) {
    SCOPED_TRACE(levers.name);
    m_manager.reset();
    m_settings.reset();
    StartRace({CVehicleCfg::kFlagAI});
    if (HasFatalFailure()) return;
    CZL_PhysicsComponent& bike = Bike(0);
    const CZL_SplineInfo& start = *m_play.main->GetSample(545);
    const KIV::GVector3 forward = start.Tangent;
    const KIV::GVector3 across = start.Side;
    bike.PlaceAt({start.Point.x, start.Point.y + 0.3f, start.Point.z}, forward, -1);
    bike.SetInitialSpeed(18.0f);
    if (bike.GetPhysicsObject() != nullptr) bike.GetPhysicsObject()->SetLinearVelocity(bike.m_reference.m_linearVelocity);
    // A positive steer turns the bike toward the negative side of `across`.
    const auto bars = [&] {
      const KIV::GVector3& p = bike.m_reference.m_position;
      const KIV::GVector3& z = bike.m_reference.GetAxis(2);
      const float off = (p.x - start.Point.x) * across.x + (p.z - start.Point.z) * across.z;
      const float heading = std::atan2(z.x * across.x + z.z * across.z, z.x * forward.x + z.z * forward.z);
      return KIV::int8(std::clamp(0.3f * off + 2.0f * heading, -1.0f, 1.0f) * 127.0f);
    };
    for (int i = 0; i < 40; ++i) {
      bike.m_sInput.Clear();
      bike.m_sInput.cThrottle = KIV::uint8(std::clamp(0.5f + 0.1f * (18.0f - bike.m_fSpeed), 0.0f, 1.0f) * 127.0f);
      bike.m_sInput.cSteer = bars();
      Step(1);
    }
    ASSERT_FALSE(bike.IsRiderFallen());
    const float from = bike.m_fSpeed;
    ASSERT_GT(from, 15.0f);
    int frames = 0;
    bool riderOn = true, wheelsDown = true;
    float frontSlip = 0.0f, rearSlip = 0.0f, frontTorque = 0.0f;
    while (bike.m_fSpeed > 10.0f && frames < 5 * 60) {
      bike.m_sInput.Clear();
      bike.m_sInput.cFrontBrake = levers.front;
      bike.m_sInput.cRearBrake = levers.rear;
      bike.m_sInput.cDriver = levers.driver;
      bike.m_sInput.cSteer = bars();
      Step(1);
      ++frames;
      riderOn = riderOn && !bike.IsRiderFallen();
      wheelsDown = wheelsDown && bike.AreAllWheelsOnGround();
      frontSlip = std::min(frontSlip, bike.GetWheel(0)->m_fSlipRatio);
      rearSlip = std::min(rearSlip, bike.GetWheel(1)->m_fSlipRatio);
      frontTorque = std::max(frontTorque, bike.GetWheel(0)->m_fBrakeTorque);
    }
    const float deceleration = (from - bike.m_fSpeed) / (float(frames) / 60.0f);
    std::printf("%s: %.1f to %.1f m/s in %.2f s, %.1f m/s2; slip ratios at most front %.2f, rear %.2f\n", levers.name, from,
                bike.m_fSpeed, float(frames) / 60.0f, deceleration, frontSlip, rearSlip);
    EXPECT_GE(deceleration, levers.leastDeceleration);
    EXPECT_TRUE(riderOn);
    EXPECT_TRUE(wheelsDown) << "no stoppie, no hop";
    if (levers.seated) {
      EXPECT_GT(frontTorque, 0.0f) << "the lever brakes the front wheel";
      EXPECT_GT(frontSlip, -0.3f) << "the front wheel locked";
      EXPECT_GT(rearSlip, -0.3f) << "the rear wheel locked";
    }
  }
}

}  // namespace
