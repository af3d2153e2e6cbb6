#include "ai/AIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "SplineWriter.h"
#include "ai/AIComponent.h"
#include "ai/AIConfig.h"
#include "ai/MotoXAIComponent.h"
#include "ai/MotoXAIFSM.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "net/BitStream.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace aimanager_tests {

class Race : public racetest::TestRace {
 public:
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }
};

// A component that records what the manager does to it.
class CountingAI : public CZL_AIComponent {
 public:
  void SetHumanControlled() override {}
  void StartAIDriving() override {}
  void SetRemoteGhost() override {}
  KIV::int8 ComputeSteer(const CZL_SplineInfo*, float) override { return 0; }
  void RequestRespawn(const CZL_SplineInfo*, int) override {}
  void BuildStateMachine() override {}
  void Reset() override { ++resets; }
  void Update(KIV::int32* random, float dt) override {
    ++updates;
    updateRandom = random;
    lastDt = dt;
  }
  int resets = 0, updates = 0;
  KIV::int32* updateRandom = nullptr;
  float lastDt = 0.0f;
};

struct Rider {
  CVehicleCfg config;
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent* physics = nullptr;  // the vehicle's
  CountingAI ai;
  CZL_PlayComponent play;
};

class AIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { m_race.UseSettings(&m_settings); }
  void TearDown() override {
    for (auto& r : m_riders) {
      r->vehicle.m_poPlayComponent = nullptr;
      r->vehicle.SetConfig(nullptr);
    }
    m_race.UseSettings(nullptr);
    AIConfig::DestroyInstance();
  }
  // n riders; the ones in `humans` are local humans (configuration and physics flags).
  void MakeRiders(int n, std::initializer_list<int> humans = {}) {
    for (int i = 0; i < n; ++i) {
      auto& r = *m_riders.emplace_back(std::make_unique<Rider>());
      r.vehicle.SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false));
      r.physics = r.vehicle.GetPhysicsComponent();
      r.vehicle.m_poPlayComponent = &r.play;
      r.vehicle.SetConfig(&r.config);
      r.physics->SetOwner(&r.vehicle);
      r.ai.SetOwner(&r.vehicle);
      r.vehicle.SetAIComponent(&r.ai);
      r.physics->m_uiFlags = CZL_PhysicsComponent::kFlagAI;
      m_list.PushBack(&r.vehicle);
    }
    for (int h : humans) {
      m_riders[h]->config.Flags = CVehicleCfg::kFlagHuman;
      m_riders[h]->physics->m_uiFlags = CZL_PhysicsComponent::kFlagHuman;
    }
  }

  // Two computer riders the manager looks after.
  void MakeTwoRidersFor(CZL_AIManager& manager) {
    MakeRiders(2);
    manager.Setup(2, 0, 0, &m_list);
  }
  // A straight line along z at x, from 0 to length.
  struct Line {
    const char* name;
    float x;
    float length;
  };
  // The play manager loads a package of the lines and the manager sets its riders up on them.
  void LoadAndInit(CZL_PlayManager& play, CZL_AIManager& manager, std::initializer_list<Line> lines) {
    std::vector<trackmake::SplineOut> splines;
    for (const Line& line : lines) {
      const std::vector<float> points{line.x, 0.0f, 0.0f, line.x, 0.0f, line.length};
      splines.push_back(trackmake::SampleAlong(line.name, points, false, 4.0f, 4.0f));
    }
    const std::string bytes = trackmake::WriteSplinePackage(splines, {});
    ASSERT_TRUE(play.LoadSplinesFromBuffer(bytes.data(), bytes.size()));
    manager.InitAll(&m_race, &play);
  }

  CAbsRaceSettings m_settings;
  Race m_race;
  std::vector<std::unique_ptr<Rider>> m_riders;
  KIV::CGrowableArray<CZL_BaseVehicle*> m_list;
};

TEST_F(AIManagerTest, SetupCountsGhostsOnlyWithFlagBitZeroAndTakesAtMost29Vehicles) {
  MakeRiders(3);
  CZL_AIManager manager(1);
  manager.Setup(3, 2, 0, &m_list);
  EXPECT_EQ(manager.GetVehicleCount(), 3);
  EXPECT_EQ(manager.GetProcessedCount(), 3);
  manager.Setup(3, 2, 1, &m_list);
  EXPECT_EQ(manager.GetProcessedCount(), 5);
  // The loops stop at the entries held.
  EXPECT_EQ(manager.GetLoopCount(), 3);
  ASSERT_EQ(manager.GetPhysicsList().Count(), 3);
  EXPECT_EQ(manager.GetPhysicsList()[2], m_riders[2]->physics);

  KIV::CGrowableArray<CZL_BaseVehicle*> many;
  for (int i = 0; i < 31; ++i) many.PushBack(&m_riders[i % 3]->vehicle);
  manager.Setup(31, 0, 0, &many);
  EXPECT_EQ(manager.GetVehicleCount(), 29);
  EXPECT_EQ(manager.GetVehicles().Count(), 29);
}

// Setup refills the physics list the riders read their opponents from: riders already set up read
// the grown field's list, not the one it replaced.
TEST_F(AIManagerTest, SetupOnLiveRidersHandsThemTheGrownField) {
  MakeRiders(2);
  CZL_AIManager manager(1);
  manager.Setup(2, 0, 0, &m_list);
  manager.InitAll(&m_race, nullptr);
  ASSERT_EQ(m_riders[0]->ai.GetVehicleCount(), 2);
  MakeRiders(18);
  manager.Setup(20, 0, 0, &m_list);
  for (int rider : {0, 1, 19}) {
    const CZL_AIComponent& ai = m_riders[rider]->ai;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ai.GetVehicle(i), m_riders[i]->physics) << rider << " " << i;
    EXPECT_EQ(ai.GetVehicleCount(), 20) << rider;
  }
}

TEST_F(AIManagerTest, ResetAllSeedsTheVehiclesInManagerOrderAndSharesTheGenerator) {
  MakeRiders(3);
  CZL_AIManager manager(42);
  manager.Setup(3, 0, 0, &m_list);
  manager.ResetAll();
  // The reference: one step of the manager, then one per vehicle.
  KIV::int32 g = 42;
  Ran0Random::NextInt(g);
  for (int i = 0; i < 3; ++i) {
    const KIV::int32 seed = Ran0Random::NextInt(g);
    EXPECT_EQ(m_riders[i]->physics->m_sData.iRandSeed, seed) << i;
    EXPECT_EQ(m_riders[i]->ai.GetRandom(), manager.GetRandom()) << i;
    EXPECT_EQ(m_riders[i]->ai.resets, 1) << i;
  }
  KIV::uint32 word = 0;
  manager.GetRandomState(word);
  EXPECT_EQ(static_cast<KIV::int32>(word), g);
}

TEST_F(AIManagerTest, TheGeneratorNeverRestsAtItsMask) {
  CZL_AIManager manager(0);
  manager.Setup(0, 0, 0, nullptr);
  // The mask is the generator's zero: its step gives the mask again, stored one below.
  manager.SetRandomState(static_cast<KIV::uint32>(Ran0Random::kMask));
  manager.ResetAll();
  KIV::uint32 word = 0;
  manager.GetRandomState(word);
  EXPECT_EQ(word, 123459875u);
}

TEST_F(AIManagerTest, UpdateHandsEveryComponentTheHumansTheClockAndTheGenerator) {
  MakeRiders(4, {2});
  m_riders[3]->config.Flags = CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote;  // not local
  CZL_AIManager manager(7);
  manager.Setup(4, 0, 0, &m_list);
  manager.Update(12.5f, 0.02f);
  for (auto& r : m_riders) {
    EXPECT_EQ(r->ai.updates, 1);
    EXPECT_EQ(r->ai.updateRandom, manager.GetRandom());
    EXPECT_FLOAT_EQ(r->ai.lastDt, 0.02f);
    EXPECT_FLOAT_EQ(r->ai.GetClock(), 12.5f);
    ASSERT_EQ(r->ai.GetHumanCount(), 1);
    EXPECT_EQ(r->ai.GetHuman(0), 2);
  }
}

TEST_F(AIManagerTest, RubberBandFactorCases) {
  AI_Parameters params;
  AIRubberbandPars& e = params.Rubberband[3];
  e.MaxGap = -50.0f;  // far ahead of the human
  e.MinGap = 50.0f;   // far behind
  e.MaxGap_SpeedMult = 0.8f;
  e.MinGap_SpeedMult = 1.0f;
  struct Case {
    int difficulty;
    float gap, expected;
  };
  for (const Case& k : {
           Case{3, -80.0f, 0.8f},  // below "MaxGap"
           Case{3, 80.0f, 1.0f},   // above "MinGap"
           Case{3, 0.0f, 0.9f},    // half way
           Case{3, 25.0f, 0.95f},
           Case{10, -80.0f, 1.0f},  // difficulty 10: none
           Case{-1, -80.0f, 1.0f},  // outside the table
       }) {
    EXPECT_NEAR(CZL_AIManager::RubberBandFactor(&params, k.difficulty, k.gap), k.expected, 1e-5f)
        << k.difficulty << " " << k.gap;
  }
  // Equal gaps: the full factor of the step.
  e.MaxGap = e.MinGap = 10.0f;
  EXPECT_NEAR(CZL_AIManager::RubberBandFactor(&params, 3, 10.0f), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(CZL_AIManager::RubberBandFactor(nullptr, 3, -80.0f), 1.0f);
}

TEST_F(AIManagerTest, TheRubberBandMeasuresEveryComputerRiderAgainstTheFirstLocalHuman) {
  AI_Parameters params;
  m_settings.DifficultyLevel = 2;
  AIRubberbandPars& e = params.Rubberband[2];
  e.MaxGap = -40.0f;
  e.MinGap = 40.0f;
  e.MaxGap_SpeedMult = 0.6f;
  e.MinGap_SpeedMult = 1.0f;
  MakeRiders(3);
  for (auto& r : m_riders) r->ai.m_poAIParams = &params;
  CZL_AIManager manager(5);
  manager.Setup(3, 0, 0, &m_list);
  manager.InitAll(&m_race, nullptr);
  // No local human: the factors stay as built.
  m_riders[0]->play.RaceDistance = 500.0f;
  manager.RubberBand();
  for (auto& r : m_riders) EXPECT_FLOAT_EQ(r->ai.GetRubberBandFactor(), 1.0f);

  m_riders[1]->config.Flags = CVehicleCfg::kFlagHuman;
  m_riders[1]->play.RaceDistance = 100.0f;
  m_riders[2]->play.RaceDistance = 100.0f;
  manager.RubberBand();
  EXPECT_NEAR(m_riders[0]->ai.GetRubberBandFactor(), 0.6f, 1e-5f);  // 400 m ahead
  EXPECT_FLOAT_EQ(m_riders[1]->ai.GetRubberBandFactor(), 1.0f);      // the human itself
  EXPECT_NEAR(m_riders[2]->ai.GetRubberBandFactor(), 0.8f, 1e-5f);   // level with it
}

// The play manager reloads a package into the same spline objects: set up again, the riders make
// their tables for the new samples, not keep the ones of the old package's sample count.
TEST_F(AIManagerTest, SetUpAfterTheSplinesAreReloadedInPlaceTheRidersTablesFitTheNewSamples) {
  CZL_PlayManager play;
  CZL_AIManager manager(5);
  MakeTwoRidersFor(manager);
  for (float length : {20.0f, 60.0f, 30.0f}) {
    SCOPED_TRACE(length);
    ASSERT_NO_FATAL_FAILURE(LoadAndInit(play, manager, {{"AIGuidanceSpline", 0.0f, length}}));
    const CZL_SampledSpline* spline = play.GetSpline(0);
    for (auto& r : m_riders) {
      const CZL_AIComponent::SpeedTable* table = r->ai.FindParamsById(spline->Id);
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->count, spline->SampleCount);
      EXPECT_EQ(r->ai.FindSpline(spline->Id), spline);
    }
  }
}

// The next package puts another, longer line into the second spline object: set up again, the
// riders forget the line that is gone, its table with it, and prepare only the lines loaded now.
TEST_F(AIManagerTest, SetUpForAPackageWithAnotherLineInTheSameObjectTheRidersDropTheLineThatIsGone) {
  CZL_PlayManager play;
  CZL_AIManager manager(5);
  MakeTwoRidersFor(manager);
  ASSERT_NO_FATAL_FAILURE(LoadAndInit(play, manager, {{"AIGuidanceSpline", 0.0f, 20.0f}, {"FirstLine", 2.0f, 20.0f}}));
  const CObjectId gone = play.GetSpline(1)->Id;
  ASSERT_NO_FATAL_FAILURE(LoadAndInit(play, manager, {{"AIGuidanceSpline", 0.0f, 20.0f}, {"SecondLine", 2.0f, 120.0f}}));
  const CZL_SampledSpline* now = play.GetSpline(1);
  ASSERT_NE(now->Id, gone);
  for (auto& r : m_riders) {
    EXPECT_EQ(r->ai.FindSpline(gone), nullptr);
    EXPECT_EQ(r->ai.FindParamsById(gone), nullptr);
    EXPECT_EQ(r->ai.FindSpline(now->Id), now);
    const CZL_AIComponent::SpeedTable* table = r->ai.FindParamsById(now->Id);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, now->SampleCount);
  }
}

TEST_F(AIManagerTest, PreUpdateClearsTheComputerRidersInputsOnly) {
  MakeRiders(2, {1});
  for (auto& r : m_riders) r->physics->m_sInput.cThrottle = 100;
  CZL_AIManager manager(3);
  manager.Setup(2, 0, 0, &m_list);
  manager.PreUpdate();
  EXPECT_EQ(m_riders[0]->physics->m_sInput.cThrottle, 0);
  EXPECT_EQ(m_riders[1]->physics->m_sInput.cThrottle, 100);
  // Without a current sample the lateral offset is 0.
  EXPECT_FLOAT_EQ(m_riders[0]->ai.GetLateralOffset(), 0.0f);
}

TEST_F(AIManagerTest, TheStateRecordIsTheGeneratorWordAndAShortStreamChangesNothing) {
  CZL_AIManager manager(1234);
  NET::BitStream out = NET::BitStream::BitStreamSized(16);
  manager.WriteState(out);
  CZL_AIManager other(99);
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  other.ReadState(in);
  KIV::uint32 word = 0;
  other.GetRandomState(word);
  EXPECT_EQ(word, 1234u);

  const KIV::uint8 two[2] = {1, 2};
  NET::BitStream shortStream = NET::BitStream::BitStreamOnBuffer(two, 2);
  other.ReadState(shortStream);
  other.GetRandomState(word);
  EXPECT_EQ(word, 1234u);
}

// Each rider's first laps per try (both driving states) come from the race's own generator: a race
// of one clock reading draws them the same whether it is the first or follows another race, and
// draws nothing from the race's generator.
TEST_F(AIManagerTest, TheFirstLapsPerTryFollowTheRacesSeedWhateverRacedBefore) {
  struct MotoRider {
    CVehicleCfg config;
    CZL_BaseVehicle vehicle;
    MotoXAIComponent ai;
  };
  constexpr int kRiders = 8;
  const auto laps = [&](KIV::int64 clock) {
    std::vector<std::unique_ptr<MotoRider>> riders;
    KIV::CGrowableArray<CZL_BaseVehicle*> list;
    for (int i = 0; i < kRiders; ++i) {
      MotoRider& r = *riders.emplace_back(std::make_unique<MotoRider>());
      r.config.Flags = CVehicleCfg::kFlagAI;
      r.vehicle.SetConfig(&r.config);
      r.vehicle.SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false));
      r.vehicle.GetPhysicsComponent()->SetOwner(&r.vehicle);
      r.ai.SetOwner(&r.vehicle);
      r.vehicle.SetAIComponent(&r.ai);
      list.PushBack(&r.vehicle);
    }
    CZL_AIManager manager(clock);
    manager.Setup(kRiders, 0, 0, &list);
    manager.InitAll(&m_race, nullptr);
    std::vector<int> drawn;
    for (const auto& r : riders) {
      for (const char* state : {"FollowRacingLine", "Overtake"}) drawn.push_back(MotoXAIFSM::LapsPerTry(r->ai, state));
      EXPECT_EQ(r->ai.GetLapsPerTryRandom(), nullptr) << "nothing keeps the manager's generator past Init";
      r->vehicle.SetConfig(nullptr);
    }
    KIV::uint32 word = 0;
    manager.GetRandomState(word);
    EXPECT_EQ(word, static_cast<KIV::uint32>(clock)) << "the race's generator drew";
    return drawn;
  };
  for (const KIV::int64 clock : {KIV::int64(16180339), KIV::int64(0x2A00000000LL + 61803)}) {
    SCOPED_TRACE(clock);
    const std::vector<int> alone = laps(clock);
    ASSERT_EQ(alone.size(), size_t(2 * kRiders));
    for (int n : alone) {
      EXPECT_GE(n, 2);
      EXPECT_LT(n, 6);  // the default range [2, 6)
    }
    EXPECT_NE(*std::min_element(alone.begin(), alone.end()), *std::max_element(alone.begin(), alone.end()))
        << "sixteen draws alike";
    laps(3141592);  // another race in between
    EXPECT_EQ(laps(clock), alone);
  }
}

}  // namespace aimanager_tests

namespace aimanager_tests {

class TestVehicleManager : public CZL_BaseVehicleManager {
 public:
  void SetCounts(int n) {
    m_iVehicleCount = n;
    m_iProcessedCount = n;
  }
};

// The vehicle manager's vehicles take the fixture's AI components and physics components like the riders'
// (the riders' own vehicles keep theirs, unused).
class AIManagerSideTest : public AIManagerTest {
 protected:
  void Borrow(TestVehicleManager& manager, int n) {
    MakeRiders(n, {0});
    manager.ResizeVehicles(unsigned(n));
    manager.SetCounts(n);
    for (int i = 0; i < n; ++i) {
      CZL_BaseVehicle* v = manager.GetItem(i);
      auto* physics = MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false);
      physics->m_uiFlags = m_riders[i]->physics->m_uiFlags;
      v->SetPhysicsComponent(physics);
      m_riders[i]->physics = physics;
      v->SetConfig(&m_riders[i]->config);
      v->SetAIComponent(&m_riders[i]->ai);
      m_riders[i]->ai.SetOwner(v);
      m_riders[i]->physics->SetOwner(v);
    }
  }
  void GiveBack(TestVehicleManager& manager) {
    for (int i = 0; i < manager.GetVehicles().Count(); ++i) {
      manager.GetItem(i)->SetConfig(nullptr);
    }
  }
};

TEST_F(AIManagerSideTest, TheVehicleManagerOwnsOneAIManagerThatInitsResetsAndUpdatesItsComponents) {
  TestVehicleManager manager;
  Borrow(manager, 3);
    CZL_AIManager::InitRace(manager, &m_race);
  auto* ai = dynamic_cast<CZL_AIManager*>(manager.GetAIManager());
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->GetVehicleCount(), 3);
  EXPECT_EQ(m_riders[2]->ai.GetOwnIndex(), 2);
  EXPECT_EQ(m_riders[2]->ai.GetVehicleCount(), 3);
  EXPECT_EQ(m_riders[2]->ai.GetVehicle(1), m_riders[1]->physics);
  CZL_AIManager::InitRace(manager, &m_race);
  EXPECT_EQ(manager.GetAIManager(), ai);  // one per race

  CZL_AIManager::Existing(manager)->ResetAll();
  CZL_AIManager::UpdateFrame(manager, 0.02f, 3.0f);
  for (auto& r : m_riders) {
    EXPECT_EQ(r->ai.resets, 1);
    EXPECT_EQ(r->ai.updates, 1);
    EXPECT_FLOAT_EQ(r->ai.GetClock(), 3.0f);  // no race: the manager's own time
    EXPECT_EQ(r->ai.GetRandom(), ai->GetRandom());
  }
  // With a race the clock is its race time, as the play components get it.
  manager.SetRace(&m_race);
  m_race.RaceTime = 7.5f;
  CZL_AIManager::UpdateFrame(manager, 0.02f, 3.0f);
  for (auto& r : m_riders) EXPECT_FLOAT_EQ(r->ai.GetClock(), 7.5f);
  manager.SetRace(nullptr);
  GiveBack(manager);
}

TEST_F(AIManagerSideTest, AHumanVehicleWithInputDisabledKeepsNoInputAfterTheStep) {
  TestVehicleManager manager;
  Borrow(manager, 2);
  for (auto& r : m_riders) r->physics->m_sInput.cThrottle = 90;
  manager.GetItem(0)->SetInputEnabled(false);  // the human
  manager.GetItem(1)->SetInputEnabled(false);  // a computer rider: kept
  manager.ClearHeldInputs();
  EXPECT_EQ(m_riders[0]->physics->m_sInput.cThrottle, 0);
  EXPECT_EQ(m_riders[1]->physics->m_sInput.cThrottle, 90);
  manager.GetItem(0)->SetInputEnabled(true);
  m_riders[0]->physics->m_sInput.cThrottle = 90;
  manager.ClearHeldInputs();
  EXPECT_EQ(m_riders[0]->physics->m_sInput.cThrottle, 90);
  GiveBack(manager);
}

}  // namespace aimanager_tests

#include "ai/RaceAISide.h"

namespace aimanager_tests {

// The race's vehicle set-up: the AI manager takes the ghosts among its entries only when asked,
// every component the store's parameter set, and the start's Init keeps that set-up.
TEST_F(AIManagerSideTest, TheVehicleSetUpCountsTheGhostsAndHandsOutTheParameterSet) {
  TestVehicleManager manager;
  Borrow(manager, 3);
  AIConfig* store = AIConfig::GetInstance();
  store->LoadParams("nowhere/", true);
    CZL_AIManager::SetUpVehicles(manager, 2, 1);
  auto* ai = dynamic_cast<CZL_AIManager*>(manager.GetAIManager());
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->GetVehicleCount(), 3);
  EXPECT_EQ(ai->GetProcessedCount(), 5);
  EXPECT_EQ(ai->GetLoopCount(), 3);  // no ghost has a vehicle here
  for (int i = 0; i < 3; ++i) {
    m_riders[i]->ai.m_poAIParams = nullptr;
    CZL_AIManager::SetUpVehicle(*manager.GetItem(i));
    EXPECT_EQ(m_riders[i]->ai.m_poAIParams, store->GetParams()) << i;
  }
  CZL_AIManager::InitRace(manager, &m_race);
  EXPECT_EQ(ai->GetProcessedCount(), 5);
  EXPECT_EQ(m_riders[2]->ai.GetVehicleCount(), 3);  // never past the vehicles the list holds
  CZL_AIManager::SetUpVehicles(manager, 2, 0);
  EXPECT_EQ(ai->GetProcessedCount(), 3);
  GiveBack(manager);
}

TEST_F(AIManagerSideTest, TheComponentsTakeTheRacesParameterSetAtInitAndAgainAfterARaceLoad) {
  TestVehicleManager manager;
  Borrow(manager, 2);
  AIConfig* store = AIConfig::GetInstance();
  store->LoadParams("nowhere/", true);  // a fresh set of defaults
  AI_Parameters* first = store->GetParams();
  ASSERT_NE(first, nullptr);
  CZL_AIManager::InitRace(manager, &m_race);
  EXPECT_EQ(m_riders[1]->ai.m_poAIParams, first);
  store->LoadParams("nowhere/", true);  // the race's load replaces the set
  for (int i = 0; i < 2; ++i) RaceAISide::SetTrackAIConfig(*manager.GetItem(i));
  EXPECT_EQ(m_riders[0]->ai.m_poAIParams, store->GetParams());
  EXPECT_EQ(m_riders[1]->ai.m_poAIParams, store->GetParams());
  GiveBack(manager);
}

}  // namespace aimanager_tests

namespace aimanager_tests {

TEST_F(AIManagerSideTest, TheManagersStateCarriesTheGeneratorWordSoAReplayDrawsTheSameNumbers) {
  TestVehicleManager manager;
  Borrow(manager, 1);
  auto* ai = CZL_AIManager::Of(manager);
  ASSERT_NE(ai, nullptr);
  ai->SetRandomState(4242u);
  NET::BitStream out = NET::BitStream::BitStreamSized(64);
  ASSERT_TRUE(manager.WriteManagersState(out));
  ai->SetRandomState(1u);
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  ASSERT_TRUE(manager.ReadManagersState(in));
  KIV::uint32 word = 0;
  ai->GetRandomState(word);
  EXPECT_EQ(word, 4242u);
  // A cut snapshot fails and leaves the word.
  NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(out.GetData(), 2);
  EXPECT_FALSE(manager.ReadManagersState(cut));
  ai->GetRandomState(word);
  EXPECT_EQ(word, 4242u);
  GiveBack(manager);
}

}  // namespace aimanager_tests
