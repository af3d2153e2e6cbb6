// The track-object challenges end to end on the sample track: each race configuration built by the
// race construction with its rider's settings, on the physics, with the track's gates, penalty
// objects, targets, barrels and landing target as collidable objects that get their bodies near the
// bike. The player's pad rides the bike: its presses go through the input script, the race's action
// map and the bike's input peripheral, and the physics moves the bike. Once the lights are out the
// bike is stood still at the start of the stretch each test rides (gates taken and one penalty added
// to the race time, a target set completed, a landing accepted on the landing target, a slide past
// the barrels scored at the raised multiplier); the computer rides a whole lap of the drift race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/AIComponent.h"
#include "app/ZL_App.h"
#include "app/input/InputServices.h"
#include "screens/common/CommonHelpers.h"
#include "kiv/input/InputManager.h"
#include <string>
#include "challenges/ChallengePlayElement.h"
#include "challenges/DriftMechanic.h"
#include "challenges/GateMechanic.h"
#include "challenges/DriftManouver.h"
#include "challenges/JumpManouver.h"
#include "challenges/JumpMechanic.h"
#include "genericlib/events/MethodEventHandler.h"
#include <cstdio>
#include "challenges/PhysicsSimulation.h"
#include "challenges/RacePhysicsAccess.h"
#include "challenges/TargetMechanic.h"
#include "challenges/VirusMechanic.h"
#include "vehicle/damage/DamageComponent.h"

#include "collidables/CollidableObjectManager.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "physics/splines/SampledSpline.h"
#include "physics/world/Object.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/LightProbeSet.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "renderlib/WorldScene.h"
#include "tests/startup/tests/EngineFrames.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/SceneRaceConstruction.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace track_challenges {

constexpr float kStep = 1.0f / 60.0f;

using Construction = startuptest::SceneRaceConstruction;

template <class P>
struct Recorder {
  explicit Recorder(const char* path) {
    handler.Bind(this, &Recorder::On);
    handler.Subscribe(path, P::GetMetadata());
  }
  void On(P& p) { records.push_back(p); }
  RegistryMethodHandler<Recorder, P> handler;
  std::vector<P> records;
};

class TrackChallengesStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    ASSERT_TRUE(LightProbeSet::RegisterType());
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    app.InitPhysics();
    CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("ChallengeContent"));
  }
  void TearDown() override {
    // Also after a test that stopped half way.
    CZL_App::SetApp(nullptr);
    SetFixedTimeSource(nullptr);
    GraphicsManagerServices::SetGraphicsManagerAccess(nullptr);
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("ChallengeContent"));
    startuptest::UndoPhysicsStartUp();
    GameImagesTest::TearDown();
  }

  // The challenge's race with the human alone, his settings read from the rider file.
  static CAbsRaceSettings* ChallengeSettings(const char* mode, const char* riderFile) {
    CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(1);
    XmlMetadataReader reader;
    EXPECT_NE(reader.ReadFile(riderFile, settings->Partecipant[0], CVehicleCfg::GetMetadata()), nullptr) << riderFile;
    settings->Partecipant[0]->Vehicle = CObjectId("MX250");
    settings->Partecipant[0]->PhysicsVehicleProperties = CObjectId("MX250");
    settings->GameMode = CObjectId(mode);
    racetest::AddLapSession(*settings, 1);
    return settings;
  }
  static void RaceFrames(CRace& race, KIV::CEngine& engine, int frames) {
    for (int i = 0; i < frames; ++i) {
      engine.GetInputManager()->BeginFrame(++s_frame, kStep);
      race.UpdateInputs();
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      startuptest::EngineFrame(engine, kStep);
    }
  }
  // The bike stood at the point facing the direction, riding at the speed for the frames. It is
  // carried there along the main line in short hops, as its ground followers only walk so far.
  static void Roll(CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent& bike, const KIV::GVector3& from,
                   const KIV::GVector3& facing, float speed, int frames) {
    const CZL_PlayManager* play = CZL_PlayManager::OfRace(race);
    const CZL_SampledSpline* line = play != nullptr ? play->GetSpline(0) : nullptr;
    if (line != nullptr) {
      KIV::GVector3 at;
      KIV::GQuaternion q;
      bike.GetPhysicsObject()->GetTransform(at, q);
      const int first = line->IndexOf(line->FindNearestSample(at));
      const int last = line->IndexOf(line->FindNearestSample(from));
      const int count = line->SampleCount;
      for (int i = first; i != last; i = (i + 1) % count) {
        if ((i - first + count) % count % 3 != 0) continue;
        const CZL_SplineInfo* sample = line->GetSample(i);
        bike.PlaceOnGround({sample->Point.x, sample->Point.y + 0.5f, sample->Point.z}, sample->Tangent);
        RaceFrames(race, engine, 1);
      }
    }
    bike.PlaceOnGround(from, facing);
    RaceFrames(race, engine, 2);
    // Unridden, the bike soon stops: it is kept at the speed, as a rider holding the throttle would.
    for (int i = 0; i < frames; ++i) {
      // In the air the bike flies on its own.
      if (bike.CountWheelsOnGround() > 0) bike.SetInitialSpeed(speed);
      RaceFrames(race, engine, 1);
    }
  }
  // One frame of the player's pad: the right trigger pressed by throttle (0 lets go, up to 128),
  // the left stick pushed right by steer (negative: left, -128 to 128), given to the input script
  // for the coming frame, then the race's frame.
  static void PadFrame(CRace& race, KIV::CEngine& engine, int throttle, int steer) {
    const KIV::uint32 next = s_frame + 1;
    std::string script;
    const auto line = [&](bool press, const char* name, int value) {
      script += "frame " + std::to_string(next) + (press ? ": press pad0 " : ": release pad0 ") + name;
      if (press) script += " " + std::to_string(value);
      script += "\n";
    };
    throttle = std::clamp(throttle, 0, 128);
    steer = std::clamp(steer, -128, 128);
    line(throttle > 0, "PAD_RIGHT_TRIGGER", throttle);
    line(steer > 0, "PAD_LEFT_STICK_RIGHT", steer);
    line(steer < 0, "PAD_LEFT_STICK_LEFT", -steer);
    std::string error;
    KIV::CInputManager& input = *engine.GetInputManager();
    EXPECT_TRUE(input.GetScriptedSource().LoadText(script, "pad", &error)) << error;
    RaceFrames(race, engine, 1);
  }
  // Where the bike is against the lap's centre line: the nearest sample and the signed distance to
  // its right (the line's tangent turned a quarter clockwise seen from above).
  static const CZL_SplineInfo* OnLine(CRace& race, CZL_PhysicsComponent& bike, float* right) {
    const CZL_PlayManager* play = CZL_PlayManager::OfRace(race);
    const CZL_SampledSpline* line = play != nullptr ? play->GetSpline(0) : nullptr;
    if (line == nullptr) return nullptr;
    KIV::GVector3 at;
    KIV::GQuaternion q;
    bike.GetPhysicsObject()->GetTransform(at, q);
    const CZL_SplineInfo* sample = line->FindNearestSample(at);
    if (sample != nullptr && right != nullptr) {
      const KIV::GVector3& t = sample->Tangent;
      *right = (at.x - sample->Point.x) * -t.z + (at.z - sample->Point.z) * t.x;
    }
    return sample;
  }
  // A rider on the pad: the throttle held at the value and the stick steering the bike towards the
  // offset to the right of the centre line (negative: left) while `keepOn` holds, at most frames.
  template <class Until>
  static int RideLine(CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent& bike, int throttle, float offset,
                      int frames, Until until) {
    int i = 0;
    for (; i < frames && !until(); ++i) {
      float right = 0.0f;
      const CZL_SplineInfo* sample = OnLine(race, bike, &right);
      int steer = 0;
      if (sample != nullptr) {
        const KIV::GVector3 f = bike.m_reference.GetAxis(2);
        const KIV::GVector3& t = sample->Tangent;
        // The heading against the line's: positive when the bike points to the line's right.
        const float heading = std::atan2(f.x * -t.z + f.z * t.x, f.x * t.x + f.z * t.z);
        const float wanted = std::clamp((offset - right) * s_latGain, -0.5f, 0.5f);
        steer = int(std::lround((wanted - heading) * s_steerGain)) + s_steerBias;
      }
      PadFrame(race, engine, throttle, steer);
    }
    return i;
  }
  static inline KIV::uint32 s_frame = 1;
  static inline float s_steerGain = 200.0f;
  static inline float s_latGain = 0.15f;
  static inline int s_steerBias = 0;

  // Waits for the lights, then stands the bike still at the point facing the direction (as the game
  // sets a rider back on the track); the pad rides it from there.
  static void StartFrom(CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent& bike, const KIV::GVector3& at,
                        const KIV::GVector3& facing) {
    for (int i = 0; i < 60 * 10 && !race.RaceStarted; ++i) PadFrame(race, engine, 0, 0);
    ASSERT_TRUE(race.RaceStarted);
    Roll(race, engine, bike, at, facing, 0.0f, 0);
  }

  template <class M>
  static M* MechanicOf(CZL_BaseVehicle& vehicle, const char* element) {
    CZL_PlayComponent* play = CZL_PlayComponent::Of(vehicle);
    auto* challenge = play != nullptr ? dynamic_cast<ChallengePlayElement*>(play->FindPlayElement(CObjectId(element)))
                                      : nullptr;
    if (challenge == nullptr || challenge->GetMechanics().IsEmpty()) return nullptr;
    return dynamic_cast<M*>(challenge->GetMechanics()[0]);
  }

  // Builds the race of the mode and runs the body with the race, the engine, the human's bike and
  // vehicle; then takes the race down.
  template <class Body>
  void RunChallenge(const char* mode, const char* riderFile, Body&& body) {
    CAbsRaceSettings* settings = ChallengeSettings(mode, riderFile);
    racetest::LoadedRaceConfigs configs;
    ASSERT_TRUE(configs.IsLoaded());
    {
      KIV::CEngine engine;
      // The player's pad, as the program has it: the engine's devices reached through the
      // application, the pad's race controls bound to the game action map, the pad plugged in.
      ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
      ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
      CZL_App padApp;
      padApp.SetEngine(&engine);
      CZL_App::SetApp(&padApp);
      KIV::CInputManager& input = *engine.GetInputManager();
      ASSERT_NE(input.LoadActionMap(kGameActionMapName, "Data\\Input\\PadScript.qdl"), 0);
      std::string error;
      ASSERT_TRUE(input.GetScriptedSource().LoadText("frame 1: connect pad0\n", "pad", &error)) << error;
      input.BeginFrame(1, 0.0f);
      ASSERT_TRUE(input.IsDeviceConnected(KIV::kInputDeviceKindPad, 0));
      s_frame = 1;
      // The fixed clock of a fixed-step run (the race's draws seeded from it): the frames' time.
      SetFixedTimeSource([]() -> KIV::int64 { return KIV::int64(s_frame) * 1000000 / 60; });
      s_steerGain = 200.0f;
      s_latGain = 0.15f;
      s_steerBias = 0;
      Construction construction(engine);
      ASSERT_TRUE(construction.worker.Start(engine.GetThreadManager()));
      RaceConstruction::RaceData* data = construction.Build(*settings);
      ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
      auto* race = dynamic_cast<CRace*>(data->m_pRace);
      ASSERT_NE(race, nullptr);
      race->OnWorldLoaded();
      race->StartRace();
      PhysicsSimulation* simulation = race->GetVehicleManager()->GetPhysicsSimulation();
      ASSERT_NE(simulation, nullptr);
      CollidableObjectManager* manager = simulation->GetCollidableObjectManager();
      ASSERT_NE(manager, nullptr);
      manager->SetReferenceFollower(nullptr);
      manager->SetTargetAttachedToVehicle(true);
      CZL_BaseVehicle* human = race->GetVehicleManager()->FindFirstLocalVehicle();
      ASSERT_NE(human, nullptr);
      CZL_PhysicsComponent* bike = human->GetPhysicsComponent();
      ASSERT_NE(bike, nullptr);
      body(*race, engine, *bike, *human);
      construction.factory.Destroy(data);
      ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !construction.factory.IsDestroyRunning(); }));
      startuptest::EngineFrame(engine, kStep);
      engine.GetThreadManager()->RunSyncPoint();
      CZL_App::SetApp(nullptr);
      SetFixedTimeSource(nullptr);
    }
    racetest::DeleteSettings(settings);
  }
};

TEST_F(TrackChallengesStartupTest, TheGateChallengeTakesTheGatesAndAPenaltyObjectAddsToTheRaceTime) {
  if (IsSkipped() || HasFatalFailure()) return;
  RunChallenge("GateChallenge", "Data\\Race\\Challenges\\GateChallengeRider.xml",
               [&](CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent& bike, CZL_BaseVehicle& human) {
    GateMechanic* gates = MechanicOf<GateMechanic>(human, "GateChallenge");
    ASSERT_NE(gates, nullptr);
    ASSERT_NE(gates->GetConfig(), nullptr) << "Data\\Challenges\\GateConfig.xml";
    EXPECT_EQ(gates->GetConfig()->ConfigList.GateConfigs.Count(), 2);
    // The start straight's three sets of two, in the lap's order, each gate given a type.
    ASSERT_EQ(gates->GetGateSets().Count(), 3);
    for (int i = 0; i < 3; ++i) {
      const GateMechanic::GateSet& set = gates->GetGateSets()[i];
      ASSERT_EQ(set.Gates.Count(), 2) << i;
      if (i > 0) {
        EXPECT_LT(set.DistanceFromFinish, gates->GetGateSets()[i - 1].DistanceFromFinish);
      }
      for (const GateMechanic::GateInfo& gate : set.Gates) EXPECT_FALSE(gate.Type.IsEmpty());
    }
    Recorder<GateMechanic::GateTakenParams> taken(GateMechanic::kGateTakenPath);
    Recorder<GateMechanic::GateMissedParams> missed(GateMechanic::kGateMissedPath);
    StartFrom(race, engine, bike, {-145.0f, 1.0f, -66.5f}, {1.0f, 0.0f, 0.0f});
    // Full throttle down the start straight, held on the left half, through the three sets.
    float left = 0.0f;
    ASSERT_NE(OnLine(race, bike, &left), nullptr);
    ASSERT_LT(left, -0.5f);
    const auto x = [&] { return bike.m_reference.m_position.x; };
    RideLine(race, engine, bike, 128, left, 60 * 30, [&] { return x() > -10.0f; });
    ASSERT_GT(x(), -10.0f) << "the bike rode the straight";
    EXPECT_EQ(taken.records.size(), 3u) << "each set's left gate, each taken once";
    float scored = 0.0f;
    for (const auto& t : taken.records) scored += t.Score;
    EXPECT_GT(scored, 0.0f);
    EXPECT_EQ(gates->GetScore(), scored);
    EXPECT_TRUE(missed.records.empty());
    // Onto the centre line, over the tabletop, and over both penalty objects, 4 m apart: inside the
    // cool-down, one penalty.
    const float raceTime = race.RaceTime;
    RideLine(race, engine, bike, 128, 0.0f, 60 * 30, [&] { return x() > 90.0f; });
    ASSERT_GT(x(), 90.0f) << "the bike rode past both";
    // A second more: the second object's touch, had it counted, would be in by then.
    RideLine(race, engine, bike, 128, 0.0f, 60, [] { return false; });
    ASSERT_EQ(missed.records.size(), 1u);
    EXPECT_EQ(missed.records[0].PenaltySeconds, 5.0f);
    EXPECT_GE(race.RaceTime - raceTime, 5.0f);
    EXPECT_EQ(taken.records.size(), 3u);
  });
}

TEST_F(TrackChallengesStartupTest, TheTargetChallengeCompletesASetStruckInARow) {
  if (IsSkipped() || HasFatalFailure()) return;
  RunChallenge("TargetChallenge", "Data\\Race\\Challenges\\TargetChallengeRider.xml",
               [&](CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent& bike, CZL_BaseVehicle& human) {
    TargetMechanic* targets = MechanicOf<TargetMechanic>(human, "TargetChallenge");
    ASSERT_NE(targets, nullptr);
    Recorder<TargetMechanic::TargetTakenParams> points(TargetMechanic::kPointsGivenPath);
    Recorder<TargetMechanic::BonusTakenParams> bonus(TargetMechanic::kBonusGivenPath);
    // Full throttle down the back straight (the lap runs towards -x there), on the centre line,
    // through the set of three.
    StartFrom(race, engine, bike, {120.0f, 1.0f, 65.0f}, {-1.0f, 0.0f, 0.0f});
    const auto x = [&] { return bike.m_reference.m_position.x; };
    RideLine(race, engine, bike, 128, 0.0f, 60 * 30, [&] { return x() < 50.0f; });
    ASSERT_LT(x(), 50.0f) << "the bike rode the straight";
    EXPECT_GE(targets->GetLiveTargets().Count(), 3) << "the processors reported the targets near the bike";
    ASSERT_EQ(points.records.size(), 3u) << "each target struck once";
    for (const auto& p : points.records) EXPECT_EQ(p.GivenScore, 100.0f);
    ASSERT_EQ(bonus.records.size(), 1u) << "the set of three completed";
    EXPECT_EQ(bonus.records[0].GivenScore, 600.0f);
    EXPECT_EQ(targets->GetScore(), 900.0f);
  });
}

// Each landing the jump manoeuvre scores: where the bike came down and the mechanic's score then.
struct Landings {
  Landings(JumpManouver& jump, JumpMechanic& mechanic, CZL_PhysicsComponent& bike)
      : m_mechanic(mechanic), m_bike(bike) {
    m_handler.Bind(this, &Landings::On);
    jump.SubscribeLandingScored(&m_handler);
  }
  void On() {
    KIV::GVector3 at;
    KIV::GQuaternion q;
    m_bike.GetPhysicsObject()->GetTransform(at, q);
    where.push_back(at);
    scores.push_back(m_mechanic.GetScore());
    firstCounts.push_back(m_mechanic.GetFirstCount());
  }
  std::vector<KIV::GVector3> where;
  std::vector<float> scores;
  std::vector<KIV::uint32> firstCounts;

 private:
  JumpMechanic& m_mechanic;
  CZL_PhysicsComponent& m_bike;
  MethodEventHandler<Landings, void> m_handler;
};

TEST_F(TrackChallengesStartupTest, TheJumpChallengeAcceptsALandingOnTheLandingTarget) {
  if (IsSkipped() || HasFatalFailure()) return;
  RunChallenge("JumpChallenge", "Data\\Race\\Challenges\\JumpChallengeRider.xml",
               [&](CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent& bike, CZL_BaseVehicle& human) {
    JumpMechanic* mechanic = MechanicOf<JumpMechanic>(human, "JumpChallenge");
    ASSERT_NE(mechanic, nullptr);
    auto* jump = dynamic_cast<JumpManouver*>(mechanic->GetManouver());
    ASSERT_NE(jump, nullptr);
    // From the start of the start straight over its tabletop at three quarters throttle, on the
    // centre line: the bike comes down on the landing target beyond it.
    StartFrom(race, engine, bike, {-145.0f, 1.0f, -65.0f}, {1.0f, 0.0f, 0.0f});
    Landings landings(*jump, *mechanic, bike);
    const auto x = [&] { return bike.m_reference.m_position.x; };
    RideLine(race, engine, bike, 96, 0.0f, 60 * 40, [&] { return x() > 100.0f; });
    ASSERT_GT(x(), 100.0f) << "the bike rode the straight";
    EXPECT_GE(mechanic->GetTargets().Count(), 1) << "the landing target reported";
    for (size_t i = 0; i < landings.where.size(); ++i) {
      std::printf("landing %zu at %.1f %.1f %.1f: %u wheels on the target, score %.0f\n", i, landings.where[i].x,
                  landings.where[i].y, landings.where[i].z, landings.firstCounts[i], landings.scores[i]);
    }
    ASSERT_FALSE(landings.where.empty());
    EXPECT_GT(mechanic->GetScore(), 0.0f) << "a landing with both wheels on the target";
    EXPECT_FLOAT_EQ(mechanic->GetScore(), jump->GetCounter().GetScore() * 3.0f) << "the jump's points times 3";
    bool onTarget = false;
    for (KIV::uint32 count : landings.firstCounts) onTarget = onTarget || count == 2;
    EXPECT_TRUE(onTarget);
  });
}

TEST_F(TrackChallengesStartupTest, TheDriftChallengeRaisesTheMultiplierPastTheBarrels) {
  if (IsSkipped() || HasFatalFailure()) return;
  RunChallenge("DriftChallenge", "Data\\Race\\Challenges\\DriftChallengeRider.xml",
               [&](CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent&, CZL_BaseVehicle& human) {
    DriftMechanic* barrels = MechanicOf<DriftMechanic>(human, "DriftChallenge");
    ASSERT_NE(barrels, nullptr);
    ASSERT_EQ(barrels->GetSets().Count(), 2) << "the sand bend's two sets";
    for (const auto& set : barrels->GetSets()) EXPECT_EQ(set.Barrels.Count(), 2);
    for (int i = 0; i < 60 * 10 && !race.RaceStarted; ++i) RaceFrames(race, engine, 1);
    ASSERT_TRUE(race.RaceStarted);
    auto* rider = dynamic_cast<CZL_AIComponent*>(human.GetAIComponent());
    ASSERT_NE(rider, nullptr);
    rider->TakeOverByAI();
    rider->ResumeDriving();
    // The multiplier handed to the drift: the minimum far from the barrels, above it past them.
    float highest = 0.0f;
    float lowest = 1e9f;
    for (int i = 0; i < 60 * 120 && !race.EndRace; ++i) {
      RaceFrames(race, engine, 1);
      if (!barrels->HasStarted()) continue;
      highest = std::max(highest, barrels->GetModulation());
      lowest = std::min(lowest, barrels->GetModulation());
      EXPECT_FLOAT_EQ(barrels->GetManouver()->GetCounter().GetMultiplier(), barrels->GetModulation());
      if (HasFailure()) break;
    }
    EXPECT_GT(highest, 1.0f) << "above the minimum past the barrels";
    EXPECT_FLOAT_EQ(lowest, 1.0f) << "the minimum out of reach";
    EXPECT_TRUE(race.EndRace);
  });
}

// A power slide round the sand bend, past both barrel sets, ridden on the pad: three quarters
// throttle, and in the bend the stick held hard over into it, so that the rear steps out.
TEST_F(TrackChallengesStartupTest, TheDriftChallengeScoresASlidePastTheBarrelsAtTheRaisedMultiplier) {
  if (IsSkipped() || HasFatalFailure()) return;
  RunChallenge("DriftChallenge", "Data\\Race\\Challenges\\DriftChallengeRider.xml",
               [&](CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent& bike, CZL_BaseVehicle& human) {
    DriftMechanic* barrels = MechanicOf<DriftMechanic>(human, "DriftChallenge");
    ASSERT_NE(barrels, nullptr);
    ASSERT_EQ(barrels->GetSets().Count(), 2);
    auto* drift = dynamic_cast<DriftManouver*>(barrels->GetManouver());
    ASSERT_NE(drift, nullptr);
    const CZL_PlayManager* play = CZL_PlayManager::OfRace(race);
    const CZL_SampledSpline* line = play != nullptr ? play->GetSpline(0) : nullptr;
    ASSERT_NE(line, nullptr);
    // From the centre line some 30 m before the first set's barrel.
    const int count = line->SampleCount;
    const KIV::GVector3 first = barrels->GetSets()[0].Barrels[0].Position();
    const CZL_SplineInfo* s0 = line->GetSample((line->IndexOf(line->FindNearestSample(first)) - 15 + count) % count);
    StartFrom(race, engine, bike, {s0->Point.x, s0->Point.y + 0.5f, s0->Point.z}, s0->Tangent);
    const ActionCounter& counter = drift->GetCounter();
    const float bankedBefore = counter.GetScore();
    float highestWhileDrifting = 0.0f;
    s_latGain = 0.0f;  // the heading kept along the line, wherever the slide carries the bike
    for (int frame = 0; frame < 60 * 25; ++frame) {
      // Within 30 m of the bend's middle, between the two sets.
      const KIV::GVector3& at = bike.m_reference.m_position;
      const float dx = at.x - 182.0f, dz = at.z - 48.0f;
      s_steerBias = dx * dx + dz * dz < 30.0f * 30.0f ? 128 : 0;
      RideLine(race, engine, bike, 100, 0.0f, 1, [] { return false; });
      if (counter.GetLastIncrement() > 0.0f) highestWhileDrifting = std::max(highestWhileDrifting, barrels->GetModulation());
    }
    EXPECT_GT(highestWhileDrifting, 2.0f) << "the slide scored with the barrels close, up to 4 beside one";
    EXPECT_GT(counter.GetScore(), bankedBefore) << "the drift past the barrels scored and was banked";
    for (const auto& set : barrels->GetSets()) {
      for (const auto& barrel : set.Barrels) EXPECT_FALSE(barrel.KnockedOver) << "the slide passed the barrels";
    }
  });
}

// The virus challenge of the sample data: its script breaks the sample bike's damage model while the
// rider waits on the grid, and once the bike is destroyed the outro wrecks him and ends the race.
TEST_F(TrackChallengesStartupTest, TheVirusChallengeBreaksTheBikeOverItsTimeAndEndsTheRace) {
  if (IsSkipped() || HasFatalFailure()) return;
  RunChallenge("VirusChallenge", "Data\\Race\\Challenges\\VirusChallengeRider.xml",
               [&](CRace& race, KIV::CEngine& engine, CZL_PhysicsComponent&, CZL_BaseVehicle& human) {
    VirusMechanic* virus = MechanicOf<VirusMechanic>(human, "VirusChallenge");
    ASSERT_NE(virus, nullptr);
    ASSERT_TRUE(virus->IsSimulationReady()) << virus->GetError();
    auto* damage = dynamic_cast<DamageComponent*>(human.GetDamageComponent());
    ASSERT_NE(damage, nullptr);
    const auto* settings = dynamic_cast<const VirusMechanic::Settings*>(virus->GetSettings());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->TimeUntilDestroyed, 90.0f);
    for (int i = 0; i < 60 * 10 && !race.RaceStarted; ++i) RaceFrames(race, engine, 1);
    ASSERT_TRUE(race.RaceStarted);
    const float start = race.RaceTime;
    const CAbsVehicleResults* results = CZL_PlayComponent::Of(human)->GetResults();
    ASSERT_NE(results, nullptr);
    // The rider as the race's end finds him (the standings then count a destroyed bike's rider as
    // finishing where he stands).
    struct AtEnd {
      void On() {
        wrecked = results->bWreck;
        reason = results->eWreckReason;
        ++count;
      }
      const CAbsVehicleResults* results = nullptr;
      bool wrecked = false;
      EZL_WreckReason reason = EZL_WR_INVALID;
      int count = 0;
      RegistryMethodHandler<AtEnd, void> handler;
    } atEnd;
    atEnd.results = results;
    atEnd.handler.Bind(&atEnd, &AtEnd::On);
    atEnd.handler.Subscribe("Race/LifeTime/PreEnd");
    float last = 0.0f;
    float forkAt30 = -1.0f, engineAt30 = -1.0f, totalAt30 = -1.0f;
    for (int i = 0; i < 60 * 120 && !race.EndRace; ++i) {
      RaceFrames(race, engine, 1);
      EXPECT_GE(virus->GetTotalDamage() + 1e-6f, last) << "the damage only grows";
      last = virus->GetTotalDamage();
      if (i == 60 * 30) {
        forkAt30 = damage->GetPartDamage(CObjectId("Front Fork"));
        engineAt30 = damage->GetPartDamage(CObjectId("Engine"));
        totalAt30 = virus->GetTotalDamage();
      }
      if (HasFailure()) break;
    }
    // After 30 s the suspension (the first quarter of the 90 s) is broken, the engine not yet.
    EXPECT_FLOAT_EQ(forkAt30, 1.0f);
    EXPECT_EQ(engineAt30, 0.0f);
    EXPECT_GT(totalAt30, 0.25f);
    EXPECT_LT(totalAt30, 0.5f);
    ASSERT_TRUE(race.EndRace) << "the destroyed bike ended the race";
    EXPECT_NEAR(race.RaceTime - start, 90.0f, 2.0f);
    EXPECT_EQ(atEnd.count, 1);
    EXPECT_TRUE(atEnd.wrecked) << "the outro wrecked the rider";
    EXPECT_EQ(atEnd.reason, EZL_WR_BIKE_DAMAGED);
    EXPECT_EQ(damage->GetPartDamage(CObjectId("Engine")), 1.0f);
    EXPECT_EQ(damage->GetPartDamage(CObjectId("Rear Tyre")), 1.0f);
    EXPECT_FLOAT_EQ(virus->GetTotalDamage(), 1.0f);
  });
}

}  // namespace track_challenges
