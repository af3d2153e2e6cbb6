#include "ai/AIComponent.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "ai/AIConfig.h"
#include "ai/AITuningRecords.h"
#include "ai/FollowerStep.h"
#include "SplineWriter.h"
#include "ai/tests/AITestField.h"
#include "ai/RaceAISide.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "gamelib/playelements/BurningStart.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/tests/TempFolderTest.h"
#include "net/BitStream.h"
#include "physics/tests/TerrainTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace aicomponent_tests {

class Race : public racetest::TestRace {
 public:
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }
};

// The base with the smallest machine: one state that records its ticks.
class TestAI : public CZL_AIComponent {
 public:
  class Tick : public GameFSMState {
   public:
    Tick(const char* name, const CZL_AIComponent* owner) : GameFSMState(CObjectId(name)), m_owner(owner) {}
    void Update() override {
      ++ticks;
      if (m_owner->IsAIDriven()) ++aiDrivenTicks;
      sawPlay = m_owner->GetPlay();
    }
    int ticks = 0;
    int aiDrivenTicks = 0;  // ticks that saw the vehicle AI-driven
    const CZL_PlayComponent* sawPlay = nullptr;  // the play component the last tick was given

   private:
    const CZL_AIComponent* m_owner;
  };
  void SetHumanControlled() override {
    ++humanCalls;
    m_FSM.ForceState("Human");
  }
  void StartAIDriving() override {
    ++aiCalls;
    m_FSM.ForceState("Drive");
  }
  void SetRemoteGhost() override { ++ghostCalls; }
  KIV::int8 ComputeSteer(const CZL_SplineInfo*, float) override { return 0; }
  void RequestRespawn(const CZL_SplineInfo*, int) override {}
  void BuildStateMachine() override {
    m_FSM.AddState(new Tick("Drive", this));
    m_FSM.AddState(new Tick("Human", this));
  }
  int humanCalls = 0, aiCalls = 0, ghostCalls = 0;
};

// A rider whose speed override caps every sample of every spline.
class CappedAI : public TestAI {
 public:
  explicit CappedAI(float limit) : cap(limit) {}
  void GetSampleSpeedOverride(const CZL_SampledSpline&, const CZL_SplineInfo&, float&, float& maxSpeed) const override {
    maxSpeed = cap;
  }
  float cap;
};

// Ground with a height (a track value) in every cell but a few holes in an 8 x 8 grid.
trackmake::AdjMesh WithHeights(trackmake::AdjMesh mesh) {
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    const size_t cell = t / 2;
    mesh.triangles[t].hasTrackValue = true;
    if (cell % 8 == 3 && cell / 8 >= 5) mesh.triangles[t].trackValue = CollisionLib::kNoGroundValue;
  }
  return mesh;
}

class AIComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_params = AIConfig::GetInstance()->GetParams();
    if (m_params == nullptr) {
      m_ownParams = std::make_unique<AI_Parameters>();
      m_params = m_ownParams.get();
    }
    m_params->NormalLimit = 0.9f;
    m_vehicle.SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false));
    m_physics = m_vehicle.GetPhysicsComponent();
    m_vehicle.SetConfig(&m_config);
    m_physics->SetOwner(&m_vehicle);
    m_ai.SetOwner(&m_vehicle);
    m_ai.m_poAIParams = m_params;
    m_race.UseSettings(&m_settings);
  }
  void TearDown() override {
    m_race.SetTerrain(nullptr);
    m_vehicle.SetConfig(nullptr);
    m_race.UseSettings(nullptr);
    AIConfig::DestroyInstance();
  }
  // A closed loop of n samples 2 m apart: a straight run, then a half circle of radius r.
  void MakeSpline(const char* name, int straight, float radius) {
    CZL_SampledSpline& s = *m_splines.emplace_back(std::make_unique<CZL_SampledSpline>());
    s.Setup(name, 0.0f, true);
    FillLoop(s, straight, radius);
  }
  // The loop into an existing spline, its samples made anew (a reload into the same object).
  static void FillLoop(CZL_SampledSpline& s, int straight, float radius) {
    const int turn = int(3.14159265f * radius / 2.0f);
    ASSERT_TRUE(s.Allocate(2 * (straight + turn)));
    int i = 0;
    for (int k = 0; k < straight; ++k) s.Sample[i++].Point = {0.0f, 0.0f, 2.0f * float(k)};
    const float z0 = 2.0f * float(straight);
    for (int k = 0; k < turn; ++k) {
      const float a = 3.14159265f * float(k) / float(turn);
      s.Sample[i++].Point = {radius - radius * std::cos(a), 0.0f, z0 + radius * std::sin(a)};
    }
    for (int k = 0; k < straight; ++k) s.Sample[i++].Point = {2.0f * radius, 0.0f, z0 - 2.0f * float(k)};
    for (int k = 0; k < turn; ++k) {
      const float a = 3.14159265f * float(k) / float(turn);
      s.Sample[i++].Point = {radius + radius * std::cos(a), 0.0f, -radius * std::sin(a)};
    }
    s.ComputeFrames();
  }
  void Init() {
    std::vector<CZL_SampledSpline*> list;
    for (auto& s : m_splines) list.push_back(s.get());
    m_ai.Init(&m_race, list.data(), int(list.size()), nullptr, {0.0f, 0.0f, 0.0f});
  }

  AI_Parameters* m_params = nullptr;
  std::unique_ptr<AI_Parameters> m_ownParams;
  CAbsRaceSettings m_settings;
  Race m_race;
  CVehicleCfg m_config;
  CZL_BaseVehicle m_vehicle;
  CZL_PhysicsComponent* m_physics = nullptr;  // the vehicle's
  std::vector<std::unique_ptr<CZL_SampledSpline>> m_splines;
  TestAI m_ai;
};

TEST(AIPidTest, StepsAsATableOfCases) {
  struct Case {
    float p, i, d, maxError, maxDelta, error, dt, expected;
  };
  for (const Case& k : {
           Case{1.0f, 0.0f, 0.0f, 0.0f, 9999.0f, 0.5f, 0.1f, 0.5f},      // proportional
           Case{1.0f, 0.0f, 0.0f, 0.0f, 9999.0f, 3.0f, 0.1f, 1.0f},      // the answer clamps to 1
           Case{1.0f, 0.0f, 0.0f, 2.0f, 9999.0f, 3.0f, 0.1f, 1.0f},      // error clamped, then scaled
           Case{1.0f, 0.0f, 0.0f, 4.0f, 9999.0f, 2.0f, 0.1f, 0.5f},      // scaled by the max error
           Case{0.0f, 1.0f, 0.0f, 0.0f, 9999.0f, 1.0f, 0.5f, 0.5f},      // integral over dt
           Case{0.0f, 0.0f, 1.0f, 0.0f, 9999.0f, 0.05f, 0.1f, 0.5f},     // derivative
           Case{1.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.9f, 0.1f, 0.25f},       // change limited
           Case{0.0f, 0.0f, 1.0f, 0.0f, 9999.0f, 1.0f, 0.0f, 0.0f},      // no time: no derivative
       }) {
    CZL_AIComponent::PIDController pid;
    pid.SetGains(k.p, k.i, k.d, k.maxError, k.maxDelta);
    const float out = pid.Update(k.error, k.dt);
    EXPECT_TRUE(std::isfinite(out));
    EXPECT_NEAR(out, k.expected, 1e-5f) << k.p << " " << k.i << " " << k.d << " " << k.error << " " << k.dt;
  }
  // The stored output is not clamped; Reset keeps it.
  CZL_AIComponent::PIDController pid;
  EXPECT_FLOAT_EQ(pid.Update(3.0f, 0.1f), 1.0f);
  EXPECT_FLOAT_EQ(pid.m_fPrevOutput, 3.0f);
  pid.Reset();
  EXPECT_FLOAT_EQ(pid.m_fTotalError, 0.0f);
  EXPECT_FLOAT_EQ(pid.m_fPrevOutput, 3.0f);
  // dt of 0 integrates nothing.
  CZL_AIComponent::PIDController still;
  still.SetGains(0.0f, 1.0f, 0.0f, 0.0f, 9999.0f);
  still.Update(1.0f, 0.0f);
  EXPECT_FLOAT_EQ(still.m_fTotalError, 0.0f);
}

TEST_F(AIComponentTest, SpeedTablesStartUnsetAndTheProfileOnlyLowersThem) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  std::vector<CZL_SampledSpline*> list{m_splines[0].get()};
  // Before Init there is no table; after, every value is set and none above the straight cap.
  EXPECT_EQ(m_ai.FindParamsById(CObjectId("AIGuidanceSpline")), nullptr);
  CZL_AIComponent::SpeedTable fresh(4);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(fresh.values[i], -1.0f);
  Init();
  const CZL_AIComponent::SpeedTable* table = m_ai.FindParamsById(CObjectId("AIGuidanceSpline"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->computed, 1);
  const CZL_SampledSpline& s = *m_splines[0];
  // In the turn the grip limit sqrt(g / (1 / 20)), far below the straight's.
  const int mid = 40 + 15;
  EXPECT_NEAR(std::fabs(s.Sample[mid].InvRadius), 0.05f, 0.005f);
  EXPECT_LT(table->Row(0)[mid], 15.0f);
  // Braking ahead of the turn: the values fall toward it and no value rises past the next one's
  // reach.
  EXPECT_LT(table->Row(0)[39], 150.0f);
  for (int i = 0; i + 1 < table->count; ++i) {
    const float d = std::hypot(s.Sample[i + 1].Point.x - s.Sample[i].Point.x, s.Sample[i + 1].Point.z - s.Sample[i].Point.z);
    const float reach = std::sqrt(2.0f * 9.81f * d + table->Row(0)[i + 1] * table->Row(0)[i + 1]);
    EXPECT_LE(table->Row(0)[i], reach + 1e-3f) << i;
    EXPECT_GT(table->Row(0)[i], 0.0f);
  }
  // A second build lowers nothing further and raises nothing.
  std::vector<float> before(table->Row(0), table->Row(0) + table->count);
  m_ai.PrepareSpline(CObjectId("AIGuidanceSpline"));
  for (int i = 0; i < table->count; ++i) EXPECT_FLOAT_EQ(table->Row(0)[i], before[size_t(i)]);
}

// A second Init over the same splines keeps each spline's table and change-line follower, and one
// over another spline adds a table for that spline alone (the leak checker sees none let go).
TEST_F(AIComponentTest, InitAgainKeepsTheTablesAndFollowersItMadeAndAddsOnlyNewOnes) {
  MakeSpline("AIGuidanceSpline", 10, 10.0f);
  MakeSpline("AIChangeSpline", 10, 12.0f);
  MakeSpline("AIChangeSpline2", 10, 8.0f);
  Init();
  ASSERT_EQ(m_ai.GetChangeFollowers().Count(), 2);
  const CZL_CurveFollower* followers[] = {m_ai.GetChangeFollowers()[0], m_ai.GetChangeFollowers()[1]};
  std::vector<const CZL_AIComponent::SpeedTable*> tables;
  for (auto& spline : m_splines) tables.push_back(m_ai.FindParamsById(spline->Id));
  Init();
  MakeSpline("AIPaddockSpline", 10, 6.0f);
  CZL_SampledSpline* added[] = {m_splines.back().get(), m_splines[0].get()};
  m_ai.Init(&m_race, added, 2, nullptr, {0.0f, 0.0f, 0.0f});
  ASSERT_EQ(m_ai.GetChangeFollowers().Count(), 2);
  EXPECT_EQ(m_ai.GetChangeFollowers()[0], followers[0]);
  EXPECT_EQ(m_ai.GetChangeFollowers()[1], followers[1]);
  for (size_t i = 0; i < tables.size(); ++i) {
    ASSERT_NE(tables[i], nullptr) << i;
    EXPECT_EQ(m_ai.FindParamsById(m_splines[i]->Id), tables[i]) << i;
    EXPECT_EQ(tables[i]->computed, 1) << i;
  }
  const CZL_AIComponent::SpeedTable* paddock = m_ai.FindParamsById(m_splines.back()->Id);
  ASSERT_NE(paddock, nullptr);
  EXPECT_EQ(paddock->count, m_splines.back()->SampleCount);
  EXPECT_EQ(paddock->computed, 1);
}

// Reloaded splines come as new objects under the ids already known: the rider, his change-line
// followers and the speed tables move to the new objects (the old ones may be freed), and the
// change-line followers are not doubled.
TEST_F(AIComponentTest, InitWithReloadedSplinesUsesTheNewObjects) {
  MakeSpline("AIGuidanceSpline", 10, 10.0f);
  MakeSpline("AIChangeSpline", 10, 12.0f);
  Init();
  ASSERT_EQ(m_ai.GetChangeFollowers().Count(), 1);
  // Longer straights, so the new tables must differ in size from the old ones.
  MakeSpline("AIGuidanceSpline", 14, 10.0f);
  MakeSpline("AIChangeSpline", 16, 12.0f);
  CZL_SampledSpline* reloaded[] = {m_splines[2].get(), m_splines[3].get()};
  m_ai.Init(&m_race, reloaded, 2, nullptr, {0.0f, 0.0f, 0.0f});
  for (const CZL_SampledSpline* spline : reloaded) {
    EXPECT_EQ(m_ai.FindSpline(spline->Id), spline);
    const CZL_AIComponent::SpeedTable* table = m_ai.FindParamsById(spline->Id);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, spline->SampleCount);
    EXPECT_EQ(table->computed, 1);
  }
  EXPECT_EQ(m_ai.GetFollower().GetSpline(), reloaded[0]);
  ASSERT_EQ(m_ai.GetChangeFollowers().Count(), 1);
  EXPECT_EQ(m_ai.GetChangeFollowers()[0]->GetSpline(), reloaded[1]);
}

// A reload puts the two change lines into each other's old objects: each follower stays with its
// own line, though the line met first now lies in the object the other held.
TEST_F(AIComponentTest, InitWithChangeLinesSwappedBetweenObjectsKeepsEachFollowerOnItsLine) {
  MakeSpline("AIGuidanceSpline", 10, 10.0f);
  MakeSpline("AIChangeSpline", 10, 12.0f);
  MakeSpline("AIChangeSpline2", 12, 8.0f);
  Init();
  ASSERT_EQ(m_ai.GetChangeFollowers().Count(), 2);
  const CZL_CurveFollower* onFirst = m_ai.GetChangeFollowers()[0];
  ASSERT_EQ(onFirst->GetSpline(), m_splines[1].get());
  m_splines[1]->Setup("AIChangeSpline2", 0.0f, true);
  FillLoop(*m_splines[1], 12, 8.0f);
  m_splines[2]->Setup("AIChangeSpline", 0.0f, true);
  FillLoop(*m_splines[2], 10, 12.0f);
  Init();
  ASSERT_EQ(m_ai.GetChangeFollowers().Count(), 2);
  for (const CZL_CurveFollower* follower : m_ai.GetChangeFollowers()) {
    const CObjectId own = follower == onFirst ? CObjectId("AIChangeSpline") : CObjectId("AIChangeSpline2");
    ASSERT_NE(follower->GetSpline(), nullptr);
    EXPECT_EQ(follower->GetSpline()->Id, own);
    EXPECT_EQ(follower->GetSpline(), m_ai.FindSpline(own));
  }
}

// The owner reloads its splines into the same objects and renews its stamp: the rider makes the
// table again for the new sample count and moves his followers onto the new samples; under the old
// stamp he keeps everything, as with the same objects.
TEST_F(AIComponentTest, InitUnderANewStampRemakesWhatAReloadInPlaceMadeStale) {
  MakeSpline("AIGuidanceSpline", 10, 10.0f);
  MakeSpline("AIChangeSpline", 10, 12.0f);
  m_ai.SetSplineStamp(7);
  Init();
  ASSERT_EQ(m_ai.GetChangeFollowers().Count(), 1);
  const CZL_AIComponent::SpeedTable* kept = m_ai.FindParamsById(m_splines[0]->Id);
  Init();
  EXPECT_EQ(m_ai.FindParamsById(m_splines[0]->Id), kept) << "the same stamp keeps the table";
  FillLoop(*m_splines[0], 14, 10.0f);
  FillLoop(*m_splines[1], 16, 12.0f);
  m_ai.SetSplineStamp(8);
  Init();
  for (const auto& spline : m_splines) {
    const CZL_AIComponent::SpeedTable* table = m_ai.FindParamsById(spline->Id);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, spline->SampleCount);
    EXPECT_EQ(table->computed, 1);
  }
  ASSERT_EQ(m_ai.GetChangeFollowers().Count(), 1);
  const CZL_SplineInfo* on = m_ai.GetChangeFollowers()[0]->GetCurrentSample();
  ASSERT_NE(on, nullptr);
  const CZL_SampledSpline& change = *m_splines[1];
  EXPECT_TRUE(on >= change.Sample && on < change.Sample + change.SampleCount) << "on the new samples";
}

// Riders set up together walk the terrain along a spline once: the riders after the first read the
// walk back and end with the heights, normals, curvatures and speed plan of their own walks,
// and a rider on another terrain walks his own. A rider whose every input to the corner speeds has
// the same bits as one before takes that one's plan; one differing in a single bit makes his own.
TEST_F(AIComponentTest, RidersSharingTheTerrainWalkPlanAsIfEachHadWalked) {
  terraintest::ResetCatalogue();
  // Ground with a height everywhere but a few cells the loop's first turn crosses.
  CZL_AdjMap hills, slope;
  ASSERT_TRUE(terraintest::LoadMesh(
      hills, WithHeights(terraintest::GridMesh(8, 8, 10.0f,
                                               [](float x, float z) { return 0.3f * x + 4.0f * std::sin(0.2f * z); },
                                               [](int x, int z) { return (x + z) % 3; }))));
  ASSERT_TRUE(terraintest::LoadMesh(
      slope, WithHeights(terraintest::GridMesh(8, 8, 10.0f, [](float x, float) { return -0.5f * x; }))));
  // The same loop twice, moved onto the meshes (one edge runs along a cell border) and above them.
  for (int copy = 0; copy < 2; ++copy) {
    MakeSpline("AIGuidanceSpline", 12, 12.0f);
    CZL_SampledSpline& spline = *m_splines.back();
    for (int i = 0; i < spline.SampleCount; ++i) spline.Sample[i].Point += KIV::GVector3{20.0f, 3.7f, 20.0f};
    spline.ComputeFrames();
  }
  CZL_SampledSpline& shared = *m_splines[0];
  CZL_SampledSpline& own = *m_splines[1];
  auto prepare = [&](TestAI& ai, CZL_SampledSpline& spline, CZL_AdjMap& terrain,
                     CZL_AIComponent::SplineGround* ground) {
    ai.SetOwner(&m_vehicle);
    ai.m_poAIParams = m_params;
    m_race.SetTerrain(&terrain);
    ai.ShareSplineGround(ground);
    CZL_SampledSpline* list[] = {&spline};
    ai.Init(&m_race, list, 1, nullptr, {0.0f, 0.0f, 0.0f});
    ai.ShareSplineGround(nullptr);
  };
  auto expectSame = [](const TestAI& a, const TestAI& b, const CZL_SampledSpline& sa, const CZL_SampledSpline& sb) {
    const CZL_AIComponent::SpeedTable* ta = a.FindParamsById(sa.Id);
    const CZL_AIComponent::SpeedTable* tb = b.FindParamsById(sb.Id);
    ASSERT_TRUE(ta != nullptr && tb != nullptr);
    for (int i = 0; i < sa.SampleCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::bit_cast<uint32_t>(sa.Sample[i].Point.y), std::bit_cast<uint32_t>(sb.Sample[i].Point.y));
      EXPECT_EQ(std::bit_cast<uint32_t>(sa.Sample[i].InvRadius), std::bit_cast<uint32_t>(sb.Sample[i].InvRadius));
      EXPECT_EQ(std::bit_cast<uint32_t>(sa.Sample[i].Reserved.x), std::bit_cast<uint32_t>(sb.Sample[i].Reserved.x));
      EXPECT_EQ(std::bit_cast<uint32_t>(sa.Sample[i].Reserved.y), std::bit_cast<uint32_t>(sb.Sample[i].Reserved.y));
      EXPECT_EQ(std::bit_cast<uint32_t>(sa.Sample[i].Reserved.z), std::bit_cast<uint32_t>(sb.Sample[i].Reserved.z));
      for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(std::bit_cast<uint32_t>(ta->Row(row)[i]), std::bit_cast<uint32_t>(tb->Row(row)[i]));
      }
    }
  };
  CZL_AIComponent::SplineGround ground;
  TestAI first, second, ownFirst, ownSecond;
  prepare(first, shared, hills, &ground);
  prepare(ownFirst, own, hills, nullptr);
  ASSERT_EQ(ground.walks.size(), 1u);
  ASSERT_EQ(ground.walks[0].samples.size(), size_t(shared.SampleCount));
  expectSame(first, ownFirst, shared, own);
  int lifted = 0;
  for (int i = 0; i < shared.SampleCount; ++i) lifted += shared.Sample[i].Point.y != 3.7f ? 1 : 0;
  EXPECT_GT(lifted, 0) << "lifted onto the hills";
  EXPECT_LT(lifted, shared.SampleCount) << "some samples over no height";
  prepare(second, shared, hills, &ground);
  prepare(ownSecond, own, hills, nullptr);
  expectSame(second, ownSecond, shared, own);
  EXPECT_EQ(ground.plans.size(), 1u) << "the second rider takes the first one's plan";

  // One bit apart, in a parameter, a speed override or the kind of rider: a plan of his own each.
  const float normalLimit = m_params->NormalLimit;
  m_params->NormalLimit = std::nextafter(normalLimit, 1.0f);
  TestAI nudged, ownNudged;
  prepare(nudged, shared, hills, &ground);
  prepare(ownNudged, own, hills, nullptr);
  expectSame(nudged, ownNudged, shared, own);
  EXPECT_EQ(ground.plans.size(), 2u);
  m_params->NormalLimit = normalLimit;
  const float capA = 7.0f, capB = std::nextafter(7.0f, 8.0f);
  CappedAI cappedA(capA), cappedA2(capA), cappedB(capB), ownCappedA(capA), ownCappedB(capB);
  prepare(cappedA, shared, hills, &ground);
  prepare(ownCappedA, own, hills, nullptr);
  expectSame(cappedA, ownCappedA, shared, own);
  EXPECT_EQ(ground.plans.size(), 3u) << "another kind of rider";
  prepare(cappedB, shared, hills, &ground);
  prepare(ownCappedB, own, hills, nullptr);
  expectSame(cappedB, ownCappedB, shared, own);
  EXPECT_EQ(ground.plans.size(), 4u) << "a cap one bit higher";
  EXPECT_NE(std::bit_cast<uint32_t>(cappedA.FindParamsById(shared.Id)->Row(0)[0]),
            std::bit_cast<uint32_t>(cappedB.FindParamsById(shared.Id)->Row(0)[0]));
  CappedAI ownCappedA2(capA);
  prepare(cappedA2, shared, hills, &ground);
  prepare(ownCappedA2, own, hills, nullptr);
  expectSame(cappedA2, ownCappedA2, shared, own);
  EXPECT_EQ(ground.plans.size(), 4u) << "the first cap's plan again";
  // A table already built is built on as before, and no plan is taken or kept for it.
  second.ShareSplineGround(&ground);
  second.PrepareSpline(shared.Id);
  second.ShareSplineGround(nullptr);
  ownSecond.PrepareSpline(own.Id);
  expectSame(second, ownSecond, shared, own);
  EXPECT_EQ(ground.plans.size(), 4u);

  // The braking pass over a shared plan: taken from a rider before only with the same deceleration
  // and the same points, else run and kept.
  auto passCount = [&] { return ground.plans[0].braked.size(); };
  const size_t passes = passCount();
  const float maxDeceleration = m_params->MaxDecelerationMultiplier;
  m_params->MaxDecelerationMultiplier = 0.01f * maxDeceleration;  // binding all round the loop
  TestAI soft, soft2, ownSoft, ownSoft2;
  prepare(soft, shared, hills, &ground);
  prepare(ownSoft, own, hills, nullptr);
  expectSame(soft, ownSoft, shared, own);
  EXPECT_EQ(passCount(), passes + 1) << "a softer braker's own pass";
  prepare(soft2, shared, hills, &ground);
  prepare(ownSoft2, own, hills, nullptr);
  expectSame(soft2, ownSoft2, shared, own);
  EXPECT_EQ(passCount(), passes + 1) << "the softer braker's pass again";
  // The samples over no height raised, which no lifting moves back: the same plan, other braking
  // distances.
  for (CZL_SampledSpline* line : {&shared, &own}) {
    for (int i = 0; i < line->SampleCount; ++i) {
      if (line->Sample[i].Point.y == 3.7f) line->Sample[i].Point.y = 9.0f;
    }
  }
  TestAI raised, ownRaised;
  prepare(raised, shared, hills, &ground);
  prepare(ownRaised, own, hills, nullptr);
  expectSame(raised, ownRaised, shared, own);
  EXPECT_EQ(ground.plans.size(), 4u);
  EXPECT_EQ(passCount(), passes + 2) << "a pass over the raised points";
  int changed = 0;
  for (int i = 0; i < shared.SampleCount; ++i) {
    changed += raised.FindParamsById(shared.Id)->Row(0)[i] != soft2.FindParamsById(shared.Id)->Row(0)[i] ? 1 : 0;
  }
  EXPECT_GT(changed, 0) << "the raised points change what the pass leaves";
  m_params->MaxDecelerationMultiplier = maxDeceleration;

  TestAI other, ownOther;
  prepare(other, shared, slope, &ground);
  prepare(ownOther, own, slope, nullptr);
  EXPECT_EQ(ground.walks.size(), 2u) << "a walk of its own on the other terrain";
  expectSame(other, ownOther, shared, own);
  EXPECT_FLOAT_EQ(shared.Sample[0].Point.y, -0.5f * shared.Sample[0].Point.x);
}

TEST_F(AIComponentTest, AStraightLevelSampleGetsTheCapAndASlopedOneTheCurvatureLimit) {
  CZL_SampledSpline& s = *m_splines.emplace_back(std::make_unique<CZL_SampledSpline>());
  s.Setup("AIStartingSpline", 0.0f, false);
  ASSERT_TRUE(s.Allocate(40));
  for (int i = 0; i < 40; ++i) s.Sample[i].Point = {0.0f, 0.0f, 2.0f * float(i)};
  s.ComputeFrames();
  Init();
  const CZL_AIComponent::SpeedTable* table = m_ai.FindParamsById(CObjectId("AIStartingSpline"));
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < 40; ++i) {
    EXPECT_FLOAT_EQ(table->Row(0)[i], 150.0f) << i;
    EXPECT_FLOAT_EQ(table->Row(1)[i], 150.0f) << i;
  }
}

TEST_F(AIComponentTest, TheTargetSpeedIsNeverBelowFiveAndLooksAheadOnlyInsideTheSpline) {
  MakeSpline("AIGuidanceSpline", 40, 5.0f);
  Init();
  m_physics->m_fSpeed = 0.0f;
  for (float lookAhead : {-1.0f, 0.0f, 1.0f, 1e9f}) {
    EXPECT_GE(m_ai.GetTargetSpeed(lookAhead, false), 5.0f) << lookAhead;
    EXPECT_GE(m_ai.GetTargetSpeed(lookAhead, true), 5.0f) << lookAhead;
  }
  // Negative speed, and a look-ahead far past the end, read the current sample (on the straight).
  m_physics->m_fSpeed = -30.0f;
  EXPECT_FLOAT_EQ(m_ai.GetTargetSpeed(2.0f, false), m_ai.FindParamsById(CObjectId("AIGuidanceSpline"))->Row(0)[0]);
  m_physics->m_fSpeed = 1e7f;
  EXPECT_FLOAT_EQ(m_ai.GetTargetSpeed(2.0f, false), m_ai.FindParamsById(CObjectId("AIGuidanceSpline"))->Row(0)[0]);
}

// The target speed reads the table of the line ridden: after a reload into new objects, a change
// of line, or an Init under a new stamp that keeps no line at all, a step reads the table now under
// that line (none at all: the least target speed), not the one the step before read.
TEST_F(AIComponentTest, TheTargetSpeedReadsTheTableOfTheLineRiddenAfterAReloadOrAChangeOfLine) {
  const CObjectId guidance("AIGuidanceSpline");
  const CObjectId ideal("AIIdealSpline");
  enum class Then { kReload, kChange, kDropAll };
  struct Case {
    const char* name;
    Then then;
  };
  for (const Case& c : {Case{"reload", Then::kReload}, Case{"change of line", Then::kChange},
                        Case{"new stamp, no lines", Then::kDropAll}}) {
    SCOPED_TRACE(c.name);
    // A fresh rider each case, so no table or line of an earlier case is left to him.
    TestAI ai;
    ai.SetOwner(&m_vehicle);
    ai.m_poAIParams = m_params;
    KIV::int32 random = 1;
    // The dry speed of the current sample of the line ridden, as the line's own table has it.
    auto tableSpeed = [&ai](const CObjectId& id) {
      const CZL_AIComponent::SpeedTable* table = ai.FindParamsById(id);
      const CZL_SampledSpline* spline = ai.FindSpline(id);
      const CZL_SplineInfo* sample = ai.GetFollower().GetCurrentSample();
      EXPECT_TRUE(table != nullptr && spline != nullptr && sample != nullptr);
      if (table == nullptr || spline == nullptr || sample == nullptr) return -1.0f;
      return std::max(table->Row(0)[spline->IndexOf(sample)], 5.0f);
    };
    m_splines.clear();
    MakeSpline("AIGuidanceSpline", 6, 20.0f);
    MakeSpline("AIIdealSpline", 2, 3.0f);
    std::vector<CZL_SampledSpline*> list{m_splines[0].get(), m_splines[1].get()};
    ai.Init(&m_race, list.data(), 2, nullptr, {0.0f, 0.0f, 0.0f});
    ai.Reset();
    ai.Update(&random, 1.0f / 60.0f);
    const float before = ai.GetTargetSpeed(-1.0f, false);
    ASSERT_FLOAT_EQ(before, tableSpeed(guidance));
    ASSERT_NE(before, 5.0f) << "the first table must not give the least speed here";
    float after = 5.0f;  // no table: the least target speed
    switch (c.then) {
      case Then::kReload: {
        MakeSpline("AIGuidanceSpline", 6, 4.0f);
        CZL_SampledSpline* reloaded[] = {m_splines[2].get(), m_splines[1].get()};
        ai.Init(&m_race, reloaded, 2, nullptr, {0.0f, 0.0f, 0.0f});
        break;
      }
      case Then::kChange:
        ai.SetSpline(ideal, false);
        break;
      case Then::kDropAll:
        ai.SetSplineStamp(1);
        ai.Init(&m_race, nullptr, 0, nullptr, {0.0f, 0.0f, 0.0f});
        ASSERT_EQ(ai.FindParamsById(guidance), nullptr);
        break;
    }
    ai.Update(&random, 1.0f / 60.0f);
    if (c.then != Then::kDropAll) {
      after = tableSpeed(c.then == Then::kChange ? ideal : guidance);
      ASSERT_NE(after, before) << "the two tables must differ here";
    }
    EXPECT_FLOAT_EQ(ai.GetTargetSpeed(-1.0f, false), after);
  }
}

// The follower keeps its current sample, not its index: the target is found ahead of where the
// rider is now, not of where its follower was first attached.
TEST_F(AIComponentTest, TheTargetIsAheadOfTheRidersCurrentSampleAfterItMoved) {
  MakeSpline("AIGuidanceSpline", 40, 5.0f);
  Init();
  const CZL_SampledSpline& spline = *m_splines[0];
  for (int at : {0, 20, 30}) {
    SCOPED_TRACE(at);
    m_physics->m_reference.m_position = spline.Sample[at].Point;
    m_ai.MoveFollowersTo(spline.Sample[at].Point);
    ASSERT_NE(m_ai.GetFollower().GetCurrentSample(), nullptr);
    const int now = spline.IndexOf(m_ai.GetFollower().GetCurrentSample());
    EXPECT_NEAR(now, at, 1);
    EXPECT_EQ(m_ai.FollowerIndex(), now);
    const CZL_SplineInfo* sample = nullptr;
    const CZL_SampledSpline* on = nullptr;
    KIV::GVector3 point;
    m_ai.FindTarget(sample, on, point);
    ASSERT_NE(sample, nullptr);
    EXPECT_GE(spline.IndexOf(sample), now);
    EXPECT_GE(point.z, spline.Sample[now].Point.z);
  }
}

// A change follower on the rider's own line ends each step where a change follower on a copy of
// that line ends (one on another spline object never takes the rider's step), both while it lags
// behind the rider's follower (the step limit holds it back) and once it stands where that follower
// stands; a jump beyond the replace distance sets both afresh. On an open line the walk also meets
// the last sample, where the followers stop, and the first, which has none before it.
TEST_F(AIComponentTest, AChangeFollowerOnTheRidersLineMovesAsOneOnACopyOfTheLine) {
  m_params->FollowerNOfNodes = 2;
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed line" : "open line");
    CZL_SampledSpline guidance, line, copy;
    guidance.Setup("AIGuidanceSpline", 0.0f, true);
    FillLoop(guidance, 10, 10.0f);
    line.Setup("AIChangeSpline", 0.0f, closed);
    FillLoop(line, 10, 12.0f);
    copy.Setup("AIChangeSpline2", 0.0f, closed);
    FillLoop(copy, 10, 12.0f);
    TestAI ai;
    ai.SetOwner(&m_vehicle);
    ai.m_poAIParams = m_params;
    CZL_SampledSpline* list[] = {&guidance, &line, &copy};
    ai.Init(&m_race, list, 3, nullptr, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(ai.GetChangeFollowers().Count(), 2);
    const bool lineFirst = ai.GetChangeFollowers()[0]->GetSpline() == &line;
    CZL_CurveFollower& follower = *ai.GetChangeFollowers()[lineFirst ? 0 : 1];
    const CZL_CurveFollower& reference = *ai.GetChangeFollowers()[lineFirst ? 1 : 0];
    ASSERT_EQ(follower.GetSpline(), &line);
    ASSERT_EQ(reference.GetSpline(), &copy);
    // The rider takes the change line further along than where its followers were left.
    m_physics->m_reference.m_position = line.Sample[8].Point;
    ai.SelectSpline(CObjectId("AIChangeSpline"), false);
    ASSERT_EQ(ai.GetFollower().GetSpline(), &line);
    auto same = [](const CZL_CurveFollower& a, const CZL_CurveFollower& b) {
      return CZL_FollowerStep::Of(a).SameBits(CZL_FollowerStep::Of(b));
    };
    // The reference's record with its sample taken to the same index on the line.
    auto sameAsReference = [&] {
      CZL_FollowerStep r = CZL_FollowerStep::Of(reference);
      if (r.sample != nullptr) r.sample = line.Sample + (r.sample - copy.Sample);
      return CZL_FollowerStep::Of(follower).SameBits(r);
    };
    ASSERT_TRUE(sameAsReference());
    // Along the line to its last sample, on round to the first few (past the end of an open line),
    // away beyond the replace distance, and back to the first samples, waiting at the first until
    // the followers have walked back to it.
    std::vector<KIV::GVector3> points;
    for (int i = 8; i < line.SampleCount + 4; ++i) {
      KIV::GVector3 p = line.Sample[i % line.SampleCount].Point;
      p += KIV::GVector3{0.3f, 0.0f, 0.2f * float(i % 3)};
      points.push_back(p);
    }
    points.push_back({900.0f, 0.0f, 900.0f});
    for (int i : {0, 0, 0, 1, 2, 3, 4, 5}) points.push_back(line.Sample[i].Point);
    bool lagged = false, caughtUp = false;
    for (size_t k = 0; k < points.size(); ++k) {
      SCOPED_TRACE(k);
      const bool apart = !same(follower, ai.GetFollower());
      ai.MoveFollowersTo(points[k]);
      ASSERT_TRUE(sameAsReference());
      lagged = lagged || (apart && !same(follower, ai.GetFollower()));
      caughtUp = caughtUp || (!apart && same(follower, ai.GetFollower()));
    }
    EXPECT_TRUE(lagged) << "the change follower walked on its own while behind";
    EXPECT_TRUE(caughtUp) << "and then stood where the rider's follower stood";
  }
}

TEST_F(AIComponentTest, ThrottleAndBrakeFromSpeed) {
  m_params->SplineBrake_MultTreshold = 0.5f;
  struct Case {
    float speed, target;
    int throttle, brake;
  };
  for (const Case& k : {Case{10.0f, 10.0f, 0, 0}, Case{0.0f, 10.0f, 127, 0}, Case{9.9f, 10.0f, 63, 0},
                        Case{12.0f, 10.0f, 0, 21}, Case{30.0f, 10.0f, 0, 127}, Case{0.0f, 0.0f, 0, 0}}) {
    m_physics->m_fSpeed = k.speed;
    EXPECT_EQ(m_ai.ThrottleFromSpeed(0.02f, k.target), k.throttle) << k.speed << " " << k.target;
    EXPECT_EQ(m_ai.BrakeFromSpeed(k.target), k.brake) << k.speed << " " << k.target;
  }
}

TEST_F(AIComponentTest, AHumanAtARunningStartIsDrivenForFiveSecondsThenHandedBack) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  Init();
  m_config.Flags = CVehicleCfg::kFlagHuman;
  m_settings.StartType = ERunning;
  m_ai.Reset();
  EXPECT_TRUE(m_ai.IsUnderTemporaryControl());
  EXPECT_EQ(m_ai.aiCalls, 1);
  EXPECT_NE(m_physics->m_uiFlags & CZL_PhysicsComponent::kFlagAI, 0);
  KIV::int32 random = 1;
  int frames = 0;
  while (m_ai.IsUnderTemporaryControl() && frames < 1000) {
    m_ai.Update(&random, 1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames, 300, 1);
  EXPECT_EQ(m_ai.humanCalls, 1);
  EXPECT_NE(m_physics->m_uiFlags & CZL_PhysicsComponent::kFlagHuman, 0);
  EXPECT_EQ(m_physics->m_uiFlags & CZL_PhysicsComponent::kFlagAI, 0);
  // A human at a grid start is the human's from the start.
  m_settings.StartType = ETLight;
  m_ai.Reset();
  EXPECT_FALSE(m_ai.IsUnderTemporaryControl());
  EXPECT_EQ(m_ai.humanCalls, 2);
}

// The session's start hooks through the race's AI side: the flag marks a human ridden through a
// running start; at the race's start the five seconds count again from there, and it is told once.
TEST_F(AIComponentTest, TheStartFlagMarksARunningStartAndTheStartModeRestartsItsFiveSeconds) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  Init();
  m_vehicle.SetAIComponent(&m_ai);
  m_config.Flags = CVehicleCfg::kFlagHuman;
  m_settings.StartType = ERunning;
  m_ai.Reset();
  EXPECT_TRUE(RaceAISide::GetStartFlag(m_vehicle));
  KIV::int32 random = 1;
  for (int f = 0; f < 240; ++f) m_ai.Update(&random, 1.0f / 60.0f);  // four seconds before the lights
  RaceAISide::SetStartMode(m_vehicle, 0);
  EXPECT_TRUE(RaceAISide::GetStartFlag(m_vehicle));
  RaceAISide::SetStartMode(m_vehicle, 2);
  EXPECT_EQ(m_ai.GetStartMode(), 2);
  EXPECT_FALSE(RaceAISide::GetStartFlag(m_vehicle));
  int frames = 0;
  while (m_ai.IsUnderTemporaryControl() && frames < 1000) {
    m_ai.Update(&random, 1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames, 300, 1);
  // Computer riders and humans at a grid start have no start to be ridden through.
  for (const auto& [flags, start] : {std::pair{CVehicleCfg::kFlagAI, ERunning}, std::pair{CVehicleCfg::kFlagHuman, ETLight}}) {
    m_config.Flags = flags;
    m_settings.StartType = start;
    m_ai.Reset();
    EXPECT_FALSE(RaceAISide::GetStartFlag(m_vehicle)) << int(flags);
  }
  m_vehicle.SetAIComponent(nullptr);
}

// The automated run's player: the AI takes his bike over at the start, as at a running start, and
// rides it until his pad is used, however long that takes; the pad's first input hands it back for
// good. Computer riders, box starts and runs without the switch are not touched.
TEST_F(AIComponentTest, TheAIRidesAnIdlePlayersBikeUntilHisPadIsUsed) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  Init();
  const auto tick = [this](const char* state) {
    return static_cast<const TestAI::Tick*>(m_ai.GetFSM().FindState(CObjectId(state)));
  };
  constexpr KIV::uint16 kModes = CZL_PhysicsComponent::kFlagHuman | CZL_PhysicsComponent::kFlagAI;
  KIV::int32 random = 1;
  CZL_AIComponent::SetIdlePlayerAutopilot(true);
  m_config.Flags = CVehicleCfg::kFlagHuman;
  m_settings.StartType = ETLight;
  m_ai.Reset();
  EXPECT_TRUE(m_ai.IsRidingIdlePlayer());
  EXPECT_FALSE(m_ai.IsUnderTemporaryControl()) << "no five-second limit";
  EXPECT_EQ(m_ai.aiCalls, 1);
  EXPECT_EQ(m_ai.humanCalls, 0);
  EXPECT_EQ(m_physics->m_uiFlags & kModes, CZL_PhysicsComponent::kFlagAI);
  for (int f = 0; f < 600; ++f) m_ai.Update(&random, 1.0f / 60.0f);
  EXPECT_EQ(tick("Drive")->aiDrivenTicks, 600) << "ten seconds later the AI still rides";
  EXPECT_EQ(m_ai.humanCalls, 0);

  m_ai.HandIdlePlayerBack();
  EXPECT_FALSE(m_ai.IsRidingIdlePlayer());
  EXPECT_EQ(m_ai.humanCalls, 1);
  EXPECT_EQ(m_physics->m_uiFlags & kModes, CZL_PhysicsComponent::kFlagHuman);
  m_physics->m_sInput.cThrottle = 90;  // the pad's
  m_ai.Update(&random, 1.0f / 60.0f);
  EXPECT_EQ(tick("Human")->ticks, 1);
  EXPECT_EQ(m_physics->m_sInput.cThrottle, 90) << "the player's input stays";
  m_ai.HandIdlePlayerBack();
  EXPECT_EQ(m_ai.humanCalls, 1) << "handed back once";

  struct Case {
    const char* label;
    KIV::uint8 flags;
    EStartType start;
    bool autopilot;
  };
  for (const Case& c : {Case{"computer rider", CVehicleCfg::kFlagAI, ETLight, true},
                        Case{"box start", CVehicleCfg::kFlagHuman, EBox, true},
                        Case{"switch off", CVehicleCfg::kFlagHuman, ETLight, false}}) {
    CZL_AIComponent::SetIdlePlayerAutopilot(c.autopilot);
    m_config.Flags = c.flags;
    m_settings.StartType = c.start;
    m_ai.Reset();
    EXPECT_FALSE(m_ai.IsRidingIdlePlayer()) << c.label;
  }
  CZL_AIComponent::SetIdlePlayerAutopilot(false);
}

// A step keeps the play component it began with only until it ends: one handed to the owner between
// two steps is the one the next step and every question after it get, none at all included.
TEST_F(AIComponentTest, EachStepAsksForThePlayComponentTheOwnerHasThen) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  Init();
  m_config.Flags = CVehicleCfg::kFlagAI;
  m_ai.Reset();
  const auto* drive = static_cast<const TestAI::Tick*>(m_ai.GetFSM().FindState(CObjectId("Drive")));
  ASSERT_NE(drive, nullptr);
  CZL_PlayComponent first, second;
  first.SetOwner(&m_vehicle);
  second.SetOwner(&m_vehicle);
  KIV::int32 random = 1;
  for (CZL_PlayComponent* play : {&first, &second, static_cast<CZL_PlayComponent*>(nullptr), &first}) {
    m_vehicle.m_poPlayComponent = play;
    EXPECT_EQ(m_ai.GetPlay(), play) << "before the step";
    m_ai.Update(&random, 1.0f / 60.0f);
    EXPECT_EQ(drive->sawPlay, play) << "inside the step";
    EXPECT_EQ(m_ai.GetPlay(), play) << "after the step";
  }
  m_vehicle.m_poPlayComponent = nullptr;
}

TEST_F(AIComponentTest, TakeOverAndHandBack) {
  m_ai.TakeOverByAI();
  EXPECT_NE(m_physics->m_uiFlags & CZL_PhysicsComponent::kFlagAI, 0);
  m_ai.HandBackToHuman();
  EXPECT_NE(m_physics->m_uiFlags & CZL_PhysicsComponent::kFlagHuman, 0);
  // A vehicle without wheels counts as in the air.
  EXPECT_TRUE(m_ai.AreAllWheelsOffGround());
}

TEST_F(AIComponentTest, TheStateRecordReadIntoAFreshComponentWritesTheSameBits) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  MakeSpline("AIIdealSpline", 30, 15.0f);
  Init();
  m_config.Flags = CVehicleCfg::kFlagHuman;
  m_settings.StartType = ERunning;
  m_ai.Reset();
  KIV::int32 random = 1;
  m_physics->m_fSpeed = 12.0f;
  for (int i = 0; i < 10; ++i) m_ai.Update(&random, 1.0f / 60.0f);
  m_ai.SetSpline(CObjectId("AIIdealSpline"), false);
  m_ai.m_SteerDirection.Update(0.3f, 0.1f);
  m_ai.m_fPreTurnLegOutAmount = 0.5f;

  NET::BitStream first = NET::BitStream::BitStreamSized(4096);
  m_ai.WriteState(first);
  ASSERT_FALSE(first.HasFailed());

  TestAI fresh;
  fresh.SetOwner(&m_vehicle);
  fresh.m_poAIParams = m_params;
  std::vector<CZL_SampledSpline*> list{m_splines[0].get(), m_splines[1].get()};
  fresh.Init(&m_race, list.data(), 2, nullptr, {0.0f, 0.0f, 0.0f});
  NET::BitStream read = NET::BitStream::BitStreamOnBuffer(first.GetData(), first.GetByteLength());
  fresh.ReadState(read);
  ASSERT_FALSE(read.HasFailed());
  EXPECT_EQ(fresh.GetCurrentSplineId(), CObjectId("AIIdealSpline"));
  EXPECT_TRUE(fresh.IsUnderTemporaryControl());

  NET::BitStream second = NET::BitStream::BitStreamSized(4096);
  fresh.WriteState(second);
  ASSERT_EQ(second.GetLength(), first.GetLength());
  for (KIV::uint32 i = 0; i < first.GetByteLength(); ++i) EXPECT_EQ(second.GetData()[i], first.GetData()[i]) << i;
  first.ReleaseHeapBuffer();
  second.ReleaseHeapBuffer();
}

TEST_F(AIComponentTest, ACutStateRecordFailsWithoutChangingTheSpline) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  Init();
  NET::BitStream full = NET::BitStream::BitStreamSized(4096);
  m_ai.WriteState(full);
  for (KIV::uint32 bytes : {0u, 3u, 20u, 40u}) {
    NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(full.GetData(), bytes);
    TestAI fresh;
    fresh.ReadState(cut);
    EXPECT_TRUE(cut.HasFailed()) << bytes;
    EXPECT_EQ(fresh.GetCurrentSplineId(), CZL_AIComponent::GuidanceSplineId());
  }
  full.ReleaseHeapBuffer();
}

}  // namespace aicomponent_tests

namespace aicomponent_tests {

TEST(AIComponentMetadataTest, TheClassesAreReflectedUnderTheirNames) {
  const KIV::Metadata::Class* component = CZL_AIComponent::GetMetadata();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->GetParent(), GameObjectComponent::GetMetadata());
  EXPECT_NE(component->GetProperty("m_SteerLateralDist"), nullptr);
  EXPECT_NE(component->GetProperty("m_bIsRemote"), nullptr);
  EXPECT_EQ(CZL_AIComponent::GetStaticClassID(), CObjectId::ValueOfName("AIComponent"));
  EXPECT_NE(CZL_AIComponent::PIDController::GetMetadata()->GetProperty("m_fPrevOutput"), nullptr);
  EXPECT_NE(component->GetAction("ComputeVelocities"), nullptr);
}

}  // namespace aicomponent_tests

#include "ai/MotoXAIComponent.h"

namespace aicomponent_tests {

// A straight line of 200 m along z at the given x, sampled as the track tools sample.
trackmake::SplineOut StraightLine(const char* name, float x) {
  std::vector<float> points;
  for (int i = 0; i <= 200; ++i) points.insert(points.end(), {x, 0.0f, float(i)});
  return trackmake::SampleAlong(name, points, false, 4.0f, 3.0f);
}

// A zone from 50 m to 150 m along a line at the given x.
MarkerSection ZoneAlong(float x) {
  MarkerSection zone;
  for (float z : {50.0f, 150.0f}) {
    Marker m;
    m.Position = {x, 0.0f, z};
    zone.Point.PushBack(m);
  }
  return zone;
}

// The kind casts answer by the component's kind, whatever kind was asked about before: a derived
// class remembered from an earlier answer never lets a component of another family through.
TEST(ComponentKindTest, AIAndPlayComponentsAreToldByKindWhateverWasAskedBefore) {
  TestAI base;
  MotoXAIComponent moto;
  CZL_PlayComponent play;
  CZL_MotoXPlayComponent motoPlay;
  GameObjectComponent plain;
  struct Case {
    GameObjectComponent* component;
    bool ai, isPlay;
  };
  // A class refused twice in a row is refused again: a refusal is never remembered as an answer.
  const Case cases[] = {{&moto, true, false},     {&play, false, true},     {&base, true, false},
                        {&plain, false, false},   {&plain, false, false},   {nullptr, false, false},
                        {&motoPlay, false, true}, {&motoPlay, false, true}, {&moto, true, false},
                        {&play, false, true}};
  CZL_BaseVehicle vehicle;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", case " << (&c - cases));
      EXPECT_EQ(CZL_AIComponent::Of(c.component), c.ai ? static_cast<CZL_AIComponent*>(c.component) : nullptr);
      vehicle.m_poPlayComponent = c.component;
      EXPECT_EQ(CZL_PlayComponent::Of(vehicle), c.isPlay ? static_cast<CZL_PlayComponent*>(c.component) : nullptr);
    }
  }
  vehicle.m_poPlayComponent = nullptr;
}

class MotoXTest : public AIComponentTest {
 protected:
  void SetUp() override {
    AIComponentTest::SetUp();
    m_moto.SetOwner(&m_vehicle);
    m_moto.m_poAIParams = m_params;
  }
  void InitMoto() {
    std::vector<CZL_SampledSpline*> list;
    for (auto& s : m_splines) list.push_back(s.get());
    m_moto.Init(&m_race, list.data(), int(list.size()), nullptr, {0.0f, 0.0f, 0.0f});
  }
  const char* StateName() const {
    const GameFSMState* state = m_moto.GetFSM().GetCurrentState();
    if (state == nullptr) return "";
    for (const char* name : MotoXAIFSMNames()) {
      if (state->GetNameId() == CObjectId(name)) return name;
    }
    return "?";
  }
  static std::vector<const char*> MotoXAIFSMNames();
  MotoXAIComponent m_moto;
};

}  // namespace aicomponent_tests

#include "ai/MotoXAIFSM.h"
#include "vehicle/damage/DamageComponent.h"

namespace aicomponent_tests {

std::vector<const char*> MotoXTest::MotoXAIFSMNames() {
  return {std::begin(MotoXAIFSM::kStateNames), std::end(MotoXAIFSM::kStateNames)};
}

TEST(MotoXRampTest, EqualBoundsAreAStepNeverNaN) {
  struct Case {
    float x, lo, hi, expected;
  };
  for (const Case& k : {Case{0.5f, 0.0f, 1.0f, 0.5f}, Case{-1.0f, 0.0f, 1.0f, 0.0f}, Case{2.0f, 0.0f, 1.0f, 1.0f},
                        Case{3.0f, 3.14159f, 3.14159f, 0.0f}, Case{3.14159f, 3.14159f, 3.14159f, 1.0f},
                        Case{4.0f, 3.14159f, 3.14159f, 1.0f}}) {
    EXPECT_FLOAT_EQ(MotoXRamp(k.x, k.lo, k.hi), k.expected) << k.x << " " << k.lo << " " << k.hi;
  }
}

TEST_F(MotoXTest, TheStatesAreBuiltInTheirOrderAndTheRiderStartsHumanControlled) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  ASSERT_EQ(m_moto.GetFSM().GetStateCount(), 19);
  EXPECT_STREQ(StateName(), "HumanControlled");
  NET::BitStream stream = NET::BitStream::BitStreamSized(64);
  m_moto.GetFSM().WriteCurrentState(stream);
  NET::BitStream read = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
  EXPECT_EQ(read.ReadUInt8(), 3);  // the fourth state
  stream.ReleaseHeapBuffer();
}

// Every state's record, read from distinct bits, is written back as the same bits alone and at the
// same place inside the rider's record, among his own fields.
TEST_F(MotoXTest, EachStatesRecordKeepsItsBitsAloneAndInsideTheRidersRecord) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  auto bit = [](const NET::BitStream& stream, KIV::uint32 i) { return (stream.GetData()[i / 8] >> (7 - i % 8)) & 1; };
  auto sameBits = [&](const NET::BitStream& a, KIV::uint32 from, const NET::BitStream& b, KIV::uint32 count) {
    for (KIV::uint32 i = 0; i < count; ++i) {
      if (bit(a, from + i) != bit(b, i)) return false;
    }
    return true;
  };
  // The state's record from the crafted bits, and the rider's record with it; the answer is the
  // state's length with its index.
  auto take = [&](int index, NET::BitStream& crafted, NET::BitStream& alone, NET::BitStream& record) {
    crafted.WriteUInt8(KIV::uint8(index));
    for (KIV::uint32 k = 0; k < 8; ++k) crafted.WriteUInt32(0x3FA5C3E1u + 0x01030507u * k);
    NET::BitStream in = NET::BitStream::BitStreamOnBuffer(crafted.GetData(), crafted.GetByteLength());
    EXPECT_TRUE(m_moto.GetFSM().ReadCurrentState(in));
    EXPECT_TRUE(m_moto.GetFSM().WriteCurrentState(alone));
    m_moto.WriteState(record);
    return in.GetPosition();
  };
  const int longest = 5;  // OnStartGrid: five reals and two flags, found in one place only
  ASSERT_STREQ(MotoXAIFSMNames()[longest], "OnStartGrid");
  std::vector<int> order{longest};
  for (int index = 0; index < m_moto.GetFSM().GetStateCount(); ++index) order.push_back(index);
  long place = -1;
  for (int index : order) {
    SCOPED_TRACE(MotoXAIFSMNames()[size_t(index)]);
    NET::BitStream crafted = NET::BitStream::BitStreamSized(64);
    NET::BitStream alone = NET::BitStream::BitStreamSized(64);
    NET::BitStream record = NET::BitStream::BitStreamSized(4096);
    const KIV::uint32 bits = take(index, crafted, alone, record);
    ASSERT_EQ(alone.GetLength(), bits);
    EXPECT_TRUE(sameBits(alone, 0, crafted, bits));
    if (place < 0) {
      ASSERT_GT(bits, 160u);
      for (KIV::uint32 at = 0; place < 0 && at + bits <= record.GetLength(); ++at) {
        if (sameBits(record, at, crafted, bits)) place = long(at);
      }
      ASSERT_GE(place, 0);
    }
    ASSERT_LE(KIV::uint32(place) + bits, record.GetLength());
    EXPECT_TRUE(sameBits(record, KIV::uint32(place), crafted, bits));
    crafted.ReleaseHeapBuffer();
    alone.ReleaseHeapBuffer();
    record.ReleaseHeapBuffer();
  }
}

TEST_F(MotoXTest, ThrottleAndBrakeFollowTheTargetSpeedWithTheDefaultAngles) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  m_params->ThrottleOpenSpeed = 1000.0f;
  m_params->ThrottleCloseSpeed = 1000.0f;
  m_params->BrakeInterpolationMaxDeltaSpeed = 4.0f;
  KIV::int32 random = 3;
  m_moto.Update(&random, 1.0f / 60.0f);
  const float target = m_moto.GetCurrentTargetSpeed();
  struct Case {
    float speed, angle;
    int throttle, brake;
  };
  for (const Case& k : {Case{0.0f, 0.0f, 127, 0}, Case{target - 1.0f, 0.0f, 127, 0}, Case{target + 2.0f, 0.0f, 0, 64},
                        Case{target + 10.0f, 0.0f, 0, 127}, Case{target - 1.0f, 3.2f, 0, 127}}) {
    m_physics->m_fSpeed = k.speed;
    m_moto.m_fLastTargetAngle = k.angle;
    m_physics->m_sInput.Clear();
    m_moto.ThrottleBrakeControl(m_moto.GetTargetSample(), 1.0f);
    EXPECT_NEAR(m_physics->m_sInput.cThrottle, k.throttle, 1) << k.speed << " " << k.angle;
    EXPECT_NEAR(m_physics->m_sInput.cFrontBrake, k.brake, 1) << k.speed << " " << k.angle;
  }
}

// A computer rider braking for the speed plan while leaned gets only the grip his lean leaves
// (the sample bike has no tyre data here: grip 1, so tan(lean) of it goes to the corner).
TEST_F(MotoXTest, ALeanedComputerRiderBrakesOnlyWithTheGripTheCornerLeaves) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  m_params->ThrottleOpenSpeed = 1000.0f;
  m_params->ThrottleCloseSpeed = 1000.0f;
  m_params->BrakeInterpolationMaxDeltaSpeed = 4.0f;
  KIV::int32 random = 3;
  m_moto.Update(&random, 1.0f / 60.0f);
  const float target = m_moto.GetCurrentTargetSpeed();
  struct Case {
    float tanLean;
    int brake;
  };
  for (const Case& k : {Case{0.0f, 127}, Case{0.5f, 64}, Case{-0.5f, 64}, Case{0.9f, 13}, Case{1.5f, 0}}) {
    const float lean = std::atan(k.tanLean);
    m_physics->m_reference.m_pose.m[0][0] = std::cos(lean);
    m_physics->m_reference.m_pose.m[0][1] = std::sin(lean);
    m_physics->m_reference.m_pose.m[0][2] = 0.0f;
    m_physics->m_fSpeed = target + 10.0f;
    m_moto.m_fLastTargetAngle = 0.0f;
    m_physics->m_sInput.Clear();
    m_moto.ThrottleBrakeControl(m_moto.GetTargetSample(), 1.0f);
    EXPECT_NEAR(m_physics->m_sInput.cFrontBrake, k.brake, 1) << "tan(lean) " << k.tanLean;
    EXPECT_EQ(m_physics->m_sInput.cThrottle, 0) << "tan(lean) " << k.tanLean;
  }
}

TEST_F(MotoXTest, ThePitLimiterHoldsInsideTheZoneAndTheBlendStaysUnderItsCap) {
  CZL_SampledSpline s;
  s.Setup("AIPaddockSpline", 0.0f, false);
  ASSERT_TRUE(s.Allocate(101));
  for (int i = 0; i <= 100; ++i) {
    s.Sample[i].Point = {0.0f, 0.0f, float(i)};
    s.Sample[i].EndDistance = float(100 - i);
  }
  for (int i = 0; i <= 100; ++i) {
    const float v = MotoXAIComponent::PitLimit(s, s.Sample[i], 70.0f, 30.0f, 40.0f, 12.0f);
    const float x = s.Sample[i].EndDistance;
    if (x <= 70.0f && x >= 30.0f) {
      EXPECT_FLOAT_EQ(v, 8.333334f) << i;
    } else {
      EXPECT_LE(v, 16.666668f) << i;
      EXPECT_GE(v, 8.333334f) << i;
    }
  }
  EXPECT_FLOAT_EQ(MotoXAIComponent::PitLimit(s, s.Sample[0], 70.0f, 30.0f, 40.0f, 12.0f), 16.666668f);
  EXPECT_FLOAT_EQ(MotoXAIComponent::PitLimit(s, s.Sample[100], 70.0f, 30.0f, 40.0f, 12.0f), 12.0f);
}

TEST_F(MotoXTest, TheTargetSideMovesAtMostATenthAFrame) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  for (int i = 0; i < m_splines[0]->SampleCount; ++i) {
    m_splines[0]->Sample[i].LeftDistance = 5.0f;
    m_splines[0]->Sample[i].RightDistance = 5.0f;
  }
  InitMoto();
  KIV::int32 random = 3;
  m_moto.Update(&random, 1.0f / 60.0f);
  const CZL_SplineInfo* target = m_moto.GetTargetSample();
  ASSERT_NE(target, nullptr);
  float last = m_moto.m_fTargetSide;
  for (int frame = 0; frame < 40; ++frame) {
    m_moto.ComputeSteer(target, 3.0f);
    EXPECT_LE(std::fabs(m_moto.m_fTargetSide - last), 0.1f + 1e-6f);
    last = m_moto.m_fTargetSide;
  }
  EXPECT_FLOAT_EQ(m_moto.m_fTargetSide, 3.0f);
  // The border limit holds the side inside the track.
  for (int frame = 0; frame < 100; ++frame) m_moto.ComputeSteer(target, 9.0f);
  EXPECT_FLOAT_EQ(m_moto.m_fTargetSide, 5.0f - m_params->SteerBorderLimit);
}

TEST_F(MotoXTest, AHumanWhoLetGoOfTheThrottleInTheAirKeepsIt) {
  m_params->TimeToCloseThrottleInAir = 0.0f;
  m_params->TimeToOpenThrottleBeforeLanding = 1.0f;
  m_physics->m_uiFlags = CZL_PhysicsComponent::kFlagHuman;
  m_physics->m_sInput.cThrottle = 0;
  KIV::int32 random = 3;
  m_moto.Update(&random, 0.1f);  // no wheels: in the air, throttle released
  EXPECT_TRUE(m_moto.m_bWasThrottleReleasedInAir);
  m_physics->m_sInput.cThrottle = 100;
  m_moto.CloseThrottleInAir(1.0f);
  EXPECT_EQ(m_physics->m_sInput.cThrottle, 100);
  // Without the release the throttle closes.
  m_moto.m_bWasThrottleReleasedInAir = false;
  m_moto.CloseThrottleInAir(1.0f);
  EXPECT_EQ(m_physics->m_sInput.cThrottle, 0);
}

TEST_F(MotoXTest, AScrubWithoutDirectionEndsAtOnce) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  m_moto.RequestStateByName("Scrub");
  ASSERT_STREQ(StateName(), "Scrub");
  // No target sample yet: no direction.
  m_moto.GetFSM().Tick();
  EXPECT_STREQ(StateName(), "FollowRacingLine");
}

TEST_F(MotoXTest, ALaunchInTheEarlyOrLateWindowHoldsBothBrakesOnTheGrid) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  m_params->BurningStart_MinDelay = 0.1f;
  m_params->BadStart_MaxDelay = 2.0f;
  KIV::int32 random = 7;
  m_moto.Update(&random, 1.0f / 60.0f);
  struct Case {
    float burning, normal;
    bool hold;
    float lo, hi;
  };
  for (const Case& k : {Case{1.0f, 0.0f, true, 0.1f, 0.5f}, Case{0.0f, 0.0f, true, 0.5f, 2.0f},
                        Case{0.0f, 1.0f, false, 0.0f, 0.0f}}) {
    m_moto.DrawStartLaunch(0.5f, k.burning, k.normal);
    EXPECT_EQ(m_moto.m_bApplyBrakesAtStart, k.hold);
    EXPECT_GE(m_moto.m_fStartBrakeTime, k.lo);
    EXPECT_LE(m_moto.m_fStartBrakeTime, k.hi);
  }
  m_moto.DrawStartLaunch(0.5f, 1.0f, 0.0f);
  m_moto.RequestStateByName("OnStartGrid");
  for (int i = 0; i < 30; ++i) {
    m_moto.GetFSM().Tick();
    EXPECT_EQ(m_physics->m_sInput.cFrontBrake, 127);
    EXPECT_EQ(m_physics->m_sInput.cRearBrake, 127);
    EXPECT_STREQ(StateName(), "OnStartGrid");
  }
}

// In a weekend session a computer rider turns into the pit lane at the link to it once he has ridden
// more than his laps for the try; not before, not away from the link, not outside a weekend, and his
// next try counts from where he leaves the pit lane.
TEST_F(MotoXTest, InAWeekendTheRiderTakesThePitLaneAfterHisLapsForTheTry) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  MakeSpline("AIPaddockSpline", 10, 10.0f);
  CZL_SampledSpline& main = *m_splines[0];
  CZL_SplineLinkTable links;
  links.Links = new CZL_SplineLink[2];
  links.Count = 2;
  links.Links[0] = {&main, m_splines[1].get(), 10, 0};
  links.Links[1] = {m_splines[1].get(), &main, 5, 60};  // the way out: no way in
  m_params->QualifyingBehaviour.MinLapsPerTry = m_params->QualifyingBehaviour.MaxLapsPerTry = 2;
  m_params->QualifyingBehaviour.PitlaneSplineDelta = 5;
  CZL_PlayComponent play;
  play.SetOwner(&m_vehicle);
  m_vehicle.m_poPlayComponent = &play;
  aitest::WeekendRace weekend;
  weekend.UseSettings(&m_settings);
  std::vector<CZL_SampledSpline*> list{m_splines[0].get(), m_splines[1].get()};
  struct Case {
    bool inWeekend;
    int sample, lap, lapsAtPitExit;
    bool localHuman, pits;
  };
  for (const Case& k : {Case{true, 12, 3, 0, false, true}, Case{true, 12, 2, 0, false, false},
                        Case{true, 30, 3, 0, false, false}, Case{true, 60, 3, 0, false, false},
                        Case{false, 12, 3, 0, false, false}, Case{true, 12, 3, 0, true, false},
                        Case{true, 12, 3, 1, false, false}, Case{true, 12, 4, 1, false, true}}) {
    SCOPED_TRACE(::testing::Message() << k.inWeekend << " sample " << k.sample << " lap " << k.lap << " human "
                                      << k.localHuman);
    m_config.Flags = k.localHuman ? CVehicleCfg::kFlagHuman : CVehicleCfg::kFlagAI;
    CAbsRace* race = k.inWeekend ? static_cast<CAbsRace*>(&weekend) : &m_race;
    m_moto.Init(race, list.data(), int(list.size()), &links, main.Sample[k.sample].Point);
    m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    play.GetFollower().Attach(&main, &links, main.Sample[k.sample].Point);
    play.SetLaps(k.lap, k.lap);
    play.OnExitPitLapsDone = k.lapsAtPitExit;
    m_moto.RequestStateByName("FollowRacingLine");
    m_moto.GetFSM().Tick();
    EXPECT_EQ(std::string(StateName()) == "InPitLane", k.pits) << StateName();
  }
  // Leaving the pit lane marks the start of the next try.
  m_moto.RequestStateByName("FollowRacingLine");
  EXPECT_EQ(play.OnExitPitLapsDone, 4);
  m_config.Flags = 0;
  m_vehicle.m_poPlayComponent = nullptr;
  InitMoto();  // off the weekend race and the link table, which end here
}

// A human inside the pit-lane zone enters the pit lane, and in its second half is put back on his
// line; while his damage component reports a respawn under way, neither happens.
TEST_F(MotoXTest, AHumanInThePitZoneEntersThePitLaneOrIsPutBackOnlyWhenNotRespawning) {
  const std::string package =
      trackmake::WriteSplinePackage({StraightLine("AIGuidanceSpline", 0.0f), StraightLine("AIPaddockSpline", 20.0f)}, {});
  CZL_PlayManager manager;
  ASSERT_TRUE(manager.LoadSplinesFromBuffer(package.data(), package.size()));
  const MarkerSection zone = ZoneAlong(20.0f);  // the paddock road from 50 m to 150 m; its second half from 100 m
  manager.BuildAutodriveZones(zone);
  ASSERT_EQ(manager.GetAutodriveZones().GetZones().Count(), 1);
  std::vector<CZL_SampledSpline*> list{manager.GetSpline(0), manager.GetSpline(1)};
  m_moto.Init(&m_race, list.data(), int(list.size()), nullptr, {0.0f, 0.0f, 0.0f});
  const GVector3 start{-50.0f, 0.0f, 0.0f};
  m_physics->SetStartPosition(start, {0.0f, 0.0f, 1.0f});

  struct Case {
    float z;
    bool damage, respawning;
    bool pitLane, putBack;
  };
  for (const Case& k : {Case{70.0f, true, false, true, false}, Case{70.0f, true, true, false, false},
                        Case{70.0f, false, false, true, false}, Case{130.0f, true, false, false, true},
                        Case{130.0f, true, true, false, false}, Case{20.0f, true, false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "at " << k.z << " damage " << k.damage << " respawning " << k.respawning);
    DamageComponent damage;
    if (k.respawning) damage.SetRespawning();
    m_vehicle.SetDamageComponent(k.damage ? &damage : nullptr);
    m_moto.RequestStateByName("HumanControlled");
    m_moto.SetInPitLane(false);
    m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    m_physics->m_reference.m_position = {20.0f, 0.0f, k.z};
    m_moto.GetFSM().Tick();
    EXPECT_EQ(std::string(StateName()) == "InPitLane", k.pitLane) << StateName();
    const GVector3 at = m_physics->m_reference.m_position;
    EXPECT_EQ(at.x == start.x && at.z == start.z, k.putBack) << at.x << " " << at.z;
    m_vehicle.SetDamageComponent(nullptr);
  }
  m_moto.RequestStateByName("HumanControlled");
  InitMoto();  // off the play manager's splines, which end here
}

// The next jump comes from the followed line's list as the play manager holds it at that step: the
// list built again from other markers, none after the lines are reloaded, and a list built anew. The
// rider's list is compared with the manager's by address first, so a list kept past the reload shows
// in any run, without reading the freed one.
TEST_F(MotoXTest, TheNextJumpIsReadFromTheListThePlayManagerHoldsNow) {
  const std::string package = trackmake::WriteSplinePackage({StraightLine("AIGuidanceSpline", 0.0f)}, {});
  CZL_PlayManager manager;
  ASSERT_TRUE(manager.LoadSplinesFromBuffer(package.data(), package.size()));
  std::vector<CZL_SampledSpline*> list{manager.GetSpline(0)};
  m_moto.Init(&m_race, list.data(), int(list.size()), nullptr, {0.0f, 0.0f, 0.0f});
  const auto jumpAt = [](float z) {
    MarkerSection section;  // across the line, left to right
    for (float x : {-2.0f, 2.0f}) {
      Marker m;
      m.Position = {x, 0.0f, z};
      section.Point.PushBack(m);
    }
    return section;
  };
  struct Step {
    const char* label;
    float jumpZ;  // < 0: the lines reloaded, no list built
  };
  for (const Step& k : {Step{"built", 100.0f}, Step{"built again", 60.0f}, Step{"reloaded", -1.0f},
                        Step{"built after the reload", 140.0f}}) {
    SCOPED_TRACE(k.label);
    if (k.jumpZ < 0.0f) {
      ASSERT_TRUE(manager.LoadSplinesFromBuffer(package.data(), package.size()));
      m_moto.SetSplineStamp(manager.GetSplineStamp());
      m_moto.Init(&m_race, list.data(), int(list.size()), nullptr, {0.0f, 0.0f, 0.0f});
      ASSERT_NE(m_moto.GetFollower().GetCurrentSample(), nullptr);
    } else {
      manager.BuildJumpLists(jumpAt(k.jumpZ));
    }
    const MarkerList* held = manager.FindMarkerList(manager.GetSpline(0)->Id);
    EXPECT_EQ(m_moto.JumpList(), held);
    if (m_moto.JumpList() != held) continue;
    m_moto.UpdateNextJump();
    if (k.jumpZ < 0.0f) {
      EXPECT_EQ(m_moto.m_fNextJumpDistance, -1.0f);
    } else {
      EXPECT_NEAR(m_moto.m_fNextJumpDistance, k.jumpZ, 4.0f);
    }
  }
  InitMoto();  // off the play manager's splines, which end here
}

// The paddock spline's limit blends from the ideal line's speed where it starts: a preparation after
// the ideal line's table changed finds that speed again instead of keeping the one found before.
TEST_F(MotoXTest, EachPaddockPreparationReadsTheIdealLineAgain) {
  const std::string package =
      trackmake::WriteSplinePackage({StraightLine("AIIdealSpline", 0.0f), StraightLine("AIPaddockSpline", 20.0f)}, {});
  CZL_PlayManager manager;
  ASSERT_TRUE(manager.LoadSplinesFromBuffer(package.data(), package.size()));
  const MarkerSection zone = ZoneAlong(20.0f);
  manager.BuildAutodriveZones(zone);
  std::vector<CZL_SampledSpline*> list{manager.GetSpline(0), manager.GetSpline(1)};
  m_moto.Init(&m_race, list.data(), int(list.size()), nullptr, {0.0f, 0.0f, 0.0f});
  const CObjectId paddockId("AIPaddockSpline");
  const CZL_SampledSpline& paddock = *m_moto.FindSpline(paddockId);
  auto limitAt = [&](int i) {
    float speed = -1.0f, limit = -1.0f;
    m_moto.GetSampleSpeedOverride(paddock, paddock.Sample[i], speed, limit);
    return limit;
  };
  const CZL_AIComponent::SpeedTable& table = *m_moto.FindParamsById(paddockId);
  const float before = limitAt(0);
  EXPECT_FLOAT_EQ(before, 16.666668f) << "the fast ideal line held to the approach cap";
  EXPECT_LE(table.Row(0)[0], before);
  // A slower ideal line: the next preparation starts the paddock at its speed.
  auto& ideal = const_cast<CZL_AIComponent::SpeedTable&>(*m_moto.FindParamsById(CObjectId("AIIdealSpline")));
  for (int i = 0; i < ideal.count; ++i) ideal.Row(0)[i] = 12.0f;
  EXPECT_FLOAT_EQ(limitAt(0), 12.0f);
  m_moto.PrepareSpline(paddockId);
  EXPECT_LE(table.Row(0)[0], 12.0f);
  for (int i = 0; i < paddock.SampleCount; ++i) EXPECT_LE(table.Row(0)[i], limitAt(i)) << i;
}

// At the start signal the launch comes from the vehicle's burning-start rating: against one other
// rider offline a burning start (both brakes held, a brake time inside the early window below its
// largest timing error); in a larger field, without the rating or without a rider record, a normal one.
TEST_F(MotoXTest, TheStartSignalDrawsABurningStartFromTheRatingOnlyInADuel) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  CZL_PlayComponent play;
  play.SetOwner(&m_vehicle);
  m_vehicle.m_poPlayComponent = &play;
  BurningStart::Params rating;
  rating.MaxTimeError = 0.5f;
  auto* element = static_cast<BurningStart*>(rating.CreateElement());
  element->PlayElement::Init(&play, m_physics, nullptr, nullptr, &rating);
  play.PlayElements.PushBack(element);
  InitMoto();
  m_params->BurningStart_MinDelay = 0.1f;
  Driver_AIConfig skills;
  CZL_PhysicsComponent* field[3] = {m_physics, m_physics, m_physics};
  KIV::int32 random = 11;
  m_moto.SetRandom(&random);
  struct Case {
    int riders;
    bool withSkills, withRating, burning;
  };
  for (const Case& k : {Case{2, true, true, true}, Case{3, true, true, false}, Case{2, false, true, false},
                        Case{2, true, false, false}}) {
    SCOPED_TRACE(::testing::Message() << k.riders << k.withSkills << k.withRating);
    m_moto.m_pDriverSkills = k.withSkills ? &skills : nullptr;
    rating.Id = k.withRating ? CObjectId("BurningStart") : CObjectId("Other");
    m_moto.SetVehicles(field, k.riders, 0);
    m_moto.StartAIDriving();
    ASSERT_STREQ(StateName(), "OnStartGrid");
    EXPECT_EQ(m_moto.m_bApplyBrakesAtStart, k.burning);
    if (k.burning) {
      EXPECT_GE(m_moto.m_fStartBrakeTime, 0.1f);
      EXPECT_LT(m_moto.m_fStartBrakeTime, 0.5f);
      m_moto.GetFSM().Tick();
      EXPECT_EQ(m_physics->m_sInput.cFrontBrake, 127);
      EXPECT_EQ(m_physics->m_sInput.cRearBrake, 127);
    } else {
      EXPECT_EQ(m_moto.m_fStartBrakeTime, 0.0f);
    }
  }
  m_moto.m_pDriverSkills = nullptr;
  m_moto.SetVehicles(nullptr, 0, 0);
  m_moto.SetRandom(nullptr);
  m_vehicle.m_poPlayComponent = nullptr;
}

// On the grid the rider revs (the throttle open and shut in turn) and opens fully once the lights have
// shown all their lights; while the gate is chosen or the riders wait in the box it stays shut. The
// player's own bike is held still before the race.
TEST_F(MotoXTest, OnTheGridTheRiderRevsUntilAllLightsShowButNeverDuringTheGateSelection) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  m_params->StartAccelMinTime = m_params->StartAccelMaxTime = 0.1f;
  m_params->StartDecelMinTime = m_params->StartDecelMaxTime = 0.1f;
  m_params->StartIdleMinTime = m_params->StartIdleMaxTime = 0.1f;
  std::vector<CZL_SampledSpline*> list{m_splines[0].get()};
  KIV::int32 random = 7;
  // Frames with the throttle open out of `frames` in `state`, on `race`.
  auto open = [&](CAbsRace* race, const char* state, int frames) {
    m_moto.Init(race, list.data(), 1, nullptr, {0.0f, 0.0f, 0.0f});
    m_moto.Update(&random, 1.0f / 60.0f);
    m_moto.RequestStateByName(state);
    int count = 0;
    for (int f = 0; f < frames; ++f) {
      m_physics->m_sInput.cThrottle = 100;  // what the player holds
      m_moto.GetFSM().Tick();
      EXPECT_STREQ(StateName(), state);
      if (std::string(state) == "OnStartGrid") {
        EXPECT_EQ(m_physics->m_sInput.cDriver, -127);
      }
      count += m_physics->m_sInput.cThrottle == 127 ? 1 : m_physics->m_sInput.cThrottle == 100 ? 1000 : 0;
    }
    return count;
  };
  m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  const int revving = open(&m_race, "OnStartGrid", 60);
  EXPECT_GT(revving, 10);
  EXPECT_LT(revving, 50);
  struct Lights : AbsSemaphoreRaceState {
    int GetCountedDurations(KIV::CGrowableArray<float>&) const override { return 0; }
    bool IsAtStartPhase() const override { return true; }
  } lights;
  m_race.SetSemaphoreElement(&lights);
  EXPECT_EQ(open(&m_race, "OnStartGrid", 30), 30);

  racetest::HeldRaceConfigs configs;
  RaceConfig& config = configs.Add(CObjectId());
  for (const char* phase : {"GateSelection", "BoxState", "TrackPreview"}) {
    racetest::HeldRaceConfigs::AddState(config, phase, ERaceState_BeforeSemaphore);
  }
  CAbsRaceSettings* settings = racetest::MakeSettings({{0}, {0}});
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK", true);
    race.SetSemaphoreElement(&lights);
    struct Case {
      const char* phase;
      bool human;
      int open;  // 1000 a frame: the player's throttle kept
    };
    const Case cases[] = {{"GateSelection", false, 0},    {"BoxState", false, 0},      {"TrackPreview", false, 20},
                          {"GateSelection", true, 0},     {"TrackPreview", true, 0},   {"BoxState", true, 20000}};
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.phase) + (k.human ? " human" : " AI"));
      race.SetRaceState(CObjectId(k.phase));
      m_physics->SetControlFlags(k.human ? CZL_PhysicsComponent::kFlagHuman : CZL_PhysicsComponent::kFlagAI);
      EXPECT_EQ(open(&race, k.human ? "HumanControlled" : "OnStartGrid", 20), k.open);
    }
  }
  racetest::DeleteSettings(settings);
  m_race.SetSemaphoreElement(nullptr);
  InitMoto();
}

// A player in the pit lane is driven down it, unless his wrong-way flag is up.
TEST_F(MotoXTest, APlayerInThePitLaneIsDrivenDownItUnlessHisWrongWayFlagIsUp) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  CZL_PlayComponent play;
  play.SetOwner(&m_vehicle);
  m_vehicle.m_poPlayComponent = &play;
  WrongWayFlag::Params params;
  params.Id = CObjectId("WrongWayFlag");
  auto* flag = static_cast<WrongWayFlag*>(params.CreateElement());
  flag->Init(&play, m_physics, nullptr, nullptr, &params);
  play.PlayElements.PushBack(flag);
  play.OnPlayElementsCreated();
  ASSERT_EQ(play.GetWrongWayFlag(), flag);
  InitMoto();
  m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  for (bool raised : {true, false}) {
    SCOPED_TRACE(raised);
    m_moto.RequestStateByName("HumanControlled");
    flag->Raised = raised;
    m_moto.SetInPitLane(true);
    m_moto.GetFSM().Tick();
    EXPECT_STREQ(StateName(), raised ? "HumanControlled" : "InPitLane");
  }
  m_moto.RequestStateByName("HumanControlled");
  m_vehicle.m_poPlayComponent = nullptr;
}

TEST_F(MotoXTest, ASlopedNearStraightSampleGetsTheFakeCurvatureLimit) {
  m_params->FakePendenceInvRadius = 0.02f;
  m_params->NormalLimit = 2.0f;  // every terrain normal counts as sloped
  CZL_SampledSpline& s = *m_splines.emplace_back(std::make_unique<CZL_SampledSpline>());
  s.Setup("AIStartingSpline", 0.0f, false);
  ASSERT_TRUE(s.Allocate(40));
  for (int i = 0; i < 40; ++i) s.Sample[i].Point = {0.0f, 0.0f, 2.0f * float(i)};
  s.ComputeFrames();
  InitMoto();
  const CZL_AIComponent::SpeedTable* table = m_moto.FindParamsById(CObjectId("AIStartingSpline"));
  ASSERT_NE(table, nullptr);
  EXPECT_NEAR(table->Row(0)[39], std::sqrt(9.81f / 0.02f), 0.5f);
}

TEST_F(MotoXTest, TheMotocrossStateRecordRoundTrips) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  KIV::int32 random = 3;
  m_moto.Update(&random, 1.0f / 60.0f);
  m_moto.m_fTargetSide = 1.5f;
  m_moto.m_bApplyBrakesAtStart = true;
  m_moto.m_bLeaveAcceleration = true;
  m_moto.RequestStateByName("OnStartGrid");
  NET::BitStream first = NET::BitStream::BitStreamSized(4096);
  m_moto.WriteState(first);
  MotoXAIComponent fresh;
  fresh.SetOwner(&m_vehicle);
  fresh.m_poAIParams = m_params;
  std::vector<CZL_SampledSpline*> list{m_splines[0].get()};
  fresh.Init(&m_race, list.data(), 1, nullptr, {0.0f, 0.0f, 0.0f});
  NET::BitStream read = NET::BitStream::BitStreamOnBuffer(first.GetData(), first.GetByteLength());
  fresh.ReadState(read);
  ASSERT_FALSE(read.HasFailed());
  EXPECT_FLOAT_EQ(fresh.m_fTargetSide, 1.5f);
  NET::BitStream second = NET::BitStream::BitStreamSized(4096);
  fresh.WriteState(second);
  ASSERT_EQ(second.GetLength(), first.GetLength());
  for (KIV::uint32 i = 0; i < first.GetByteLength(); ++i) EXPECT_EQ(second.GetData()[i], first.GetData()[i]) << i;
  first.ReleaseHeapBuffer();
  second.ReleaseHeapBuffer();
}


TEST_F(MotoXTest, TheRaceReachesTheComponentThroughItsAISide) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  EXPECT_FALSE(RaceAISide::HasAIComponent(m_vehicle));
  m_vehicle.SetAIComponent(&m_moto);
  ASSERT_TRUE(RaceAISide::HasAIComponent(m_vehicle));
  CObjectId state;
  ASSERT_TRUE(RaceAISide::GetCurrentState(m_vehicle, state));
  EXPECT_EQ(state, CObjectId("HumanControlled"));
  RaceAISide::RequestState(m_vehicle, CObjectId("Avoid"));
  ASSERT_TRUE(RaceAISide::GetCurrentState(m_vehicle, state));
  EXPECT_EQ(state, CObjectId("Avoid"));
  EXPECT_FALSE(RaceAISide::IsInBoxOrPitLane(m_vehicle));
  m_moto.SetInPitLane(true);
  EXPECT_TRUE(RaceAISide::IsInBoxOrPitLane(m_vehicle));
  EXPECT_FALSE(RaceAISide::IsInBox(m_vehicle));
  float lo = 0.0f, hi = 0.0f;
  m_params->QualifyingBehaviour.MinTimeOnTrackToGenerateTime = 60.0f;
  m_params->QualifyingBehaviour.MaxTimeOnTrackToGenerateTime = 90.0f;
  ASSERT_TRUE(RaceAISide::GetQualifyingTimesOnTrack(m_vehicle, lo, hi));
  EXPECT_FLOAT_EQ(lo, 60.0f);
  EXPECT_FLOAT_EQ(hi, 90.0f);
}

}  // namespace aicomponent_tests

namespace aicomponent_tests {

TEST_F(MotoXTest, TheLegGoesOutWhenBrakingTowardsACurve) {
  MakeSpline("AIGuidanceSpline", 40, 10.0f);
  InitMoto();
  m_params->RiderAnimation.PelvisForwardMaxSpeed = 100.0f;
  m_params->RiderAnimation.PelvisForwardMaxDistFromCurve = 100.0f;
  m_params->RiderAnimation.PelvisForwardMinCurveLength = 6.0f;
  m_physics->m_fSpeed = 10.0f;
  struct Case {
    KIV::uint8 brake;
    float expected;
  };
  for (const Case& k : {Case{0, 0.0f}, Case{60, 1.0f}}) {
    m_physics->m_sInput.cFrontBrake = k.brake;
    m_moto.UpdateRiderHints(nullptr);
    EXPECT_FLOAT_EQ(m_moto.m_fPreTurnLegOutAmount, k.expected) << int(k.brake);
    EXPECT_FLOAT_EQ(m_moto.m_fPreTurnFootOutAmount, 0.0f);
  }
  // Too fast for the hint.
  m_physics->m_fSpeed = 40.0f;
  m_moto.UpdateRiderHints(nullptr);
  EXPECT_FLOAT_EQ(m_moto.m_fPreTurnLegOutAmount, 0.0f);
}

}  // namespace aicomponent_tests

namespace aicomponent_tests {

TEST_F(MotoXTest, ARequestedRespawnWaitsAQuarterSecondThenPlacesTheRiderOnTheSample) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  KIV::int32 random = 5;
  m_moto.Update(&random, 1.0f / 60.0f);
  const CZL_SplineInfo* sample = m_splines[0]->GetSample(20);
  m_moto.RequestRespawn(sample, 1);
  ASSERT_STREQ(StateName(), "WaitToRespawn");
  // A second request while waiting changes nothing.
  m_moto.RequestRespawn(m_splines[0]->GetSample(30), 1);
  EXPECT_EQ(m_moto.GetRespawnSample(), sample);
  int frames = 0;
  while (std::string(StateName()) == "WaitToRespawn" && frames < 60) {
    m_moto.Update(&random, 1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames, 15, 1);
  EXPECT_STREQ(StateName(), "FollowRacingLine");
  EXPECT_EQ(m_moto.GetRespawnSample(), nullptr);
  EXPECT_NEAR(m_physics->m_reference.m_position.z, sample->Point.z, 1e-3f);
  EXPECT_FLOAT_EQ(m_physics->m_cosDriftAngle, 1.0f);
}

}  // namespace aicomponent_tests


namespace aicomponent_tests {

// A rider on a line with one other bike straight ahead of him at a chosen gap, both riding along it.
class MotoXAvoidTest : public MotoXTest {
 protected:
  void SetUp() override {
    MotoXTest::SetUp();
    MakeSpline("AIGuidanceSpline", 40, 20.0f);
    m_params->AICollisionParams.CollisionWidth = 2.0f;
    m_play.SetOwner(&m_vehicle);
    m_vehicle.m_poPlayComponent = &m_play;
    KIV::CGrowableArray<CZL_SampledSpline*> lines;
    lines.PushBack(m_splines[0].get());
    m_play.SetupSplines(lines, nullptr, 2, {0.0f, 0.0f, 0.0f}, nullptr);
    InitMoto();
    m_other.Index = 1;
    m_other.m_uiFlags = CZL_PhysicsComponent::kFlagAI;
    m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    m_field[0] = m_physics;
    m_field[1] = &m_other;
    m_moto.SetVehicles(m_field, 2, 0);
    m_play.DistanceFromFinishLine = 300.0f;
  }
  void TearDown() override {
    m_vehicle.m_poPlayComponent = nullptr;
    MotoXTest::TearDown();
  }
  // Whether the rider at 20 m/s, leaned by tan(lean), takes the other bike riding at otherSpeed gap
  // metres ahead for one to avoid.
  bool Reacts(float gap, float tanLean, float otherSpeed = 0.0f) {
    m_physics->PlaceAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, -1);
    const float lean = std::atan(tanLean);
    m_physics->m_reference.m_pose.m[0][0] = std::cos(lean);
    m_physics->m_reference.m_pose.m[0][1] = std::sin(lean);
    m_physics->m_reference.m_pose.m[0][2] = 0.0f;
    m_physics->m_fSpeed = 20.0f;
    m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 20.0f};
    m_other.PlaceAt({0.0f, 0.0f, gap}, {0.0f, 0.0f, 1.0f}, -1);
    m_other.m_fSpeed = otherSpeed;
    m_other.m_reference.m_linearVelocity = {0.0f, 0.0f, otherSpeed};
    m_play.UpdateGap(1, 300.0f - gap);
    return m_moto.FindVehicleToAvoid() == &m_other;
  }
  // The farthest gap, in half metres from five, at which he still reacts.
  float FarthestReaction(float tanLean, float otherSpeed = 0.0f) {
    float farthest = 0.0f;
    for (float gap = 5.0f; gap < 200.0f && Reacts(gap, tanLean, otherSpeed); gap += 0.5f) farthest = gap;
    return farthest;
  }
  CZL_PlayComponent m_play;
  CZL_PhysicsComponent m_other{CObjectId("TB"), false};
  CZL_PhysicsComponent* m_field[2] = {};
};

// A leaned rider brakes with only the grip his corner leaves, so he must see a standing bike ahead
// from further off than an upright one: at the farthest gap where the upright rider still rides on,
// the leaned one (tan(lean) 0.5 of grip 1: half his braking) already takes it for one to avoid.
TEST_F(MotoXAvoidTest, ALeanedRiderTakesAStandingBikeForOneToAvoidFromFurtherOff) {
  ASSERT_TRUE(Reacts(5.0f, 0.0f)) << "a bike five metres ahead is one to avoid";
  const float farthest = FarthestReaction(0.0f);
  ASSERT_LT(farthest, 150.0f) << "an upright rider ignores a bike far ahead";
  EXPECT_FALSE(Reacts(farthest + 0.5f, 0.0f));
  EXPECT_TRUE(Reacts(farthest + 0.5f, 0.5f)) << "leaned, he reacts beyond " << farthest << " m";
  EXPECT_TRUE(Reacts(farthest + 0.5f, -0.5f)) << "leaned the other way too";
  // Laid down flat he still counts on half his brakes: not every bike on the track is in his way.
  EXPECT_FALSE(Reacts(2.0f * farthest + 20.0f, 5.0f));
}

// An aggression that counts the bike ahead as faster than the rider leaves him a margin of his
// safeguard time less what his braking takes off it: leaned, with half his braking, the margin is
// smaller, so he reacts only nearer than upright, and laid flat no further than that.
TEST_F(MotoXAvoidTest, AboveTheClosingSpeedALeanedRiderReactsOnlyNearer) {
  m_params->AICollisionParams.Aggressiveness = 2.0f;  // counts a bike at 15 m/s as one at 30
  m_params->AICollisionParams.SaveguardTime = 10.0f;
  m_params->AICollisionParams.LateralForecastSecs = 0.0f;
  const float upright = FarthestReaction(0.0f, 15.0f);
  const float leaned = FarthestReaction(0.5f, 15.0f);
  ASSERT_GT(leaned, 0.0f) << "a bike just ahead is one to avoid, leaned or not";
  EXPECT_LT(leaned, upright);
  EXPECT_TRUE(Reacts(upright, 0.0f, 15.0f));
  EXPECT_FALSE(Reacts(upright, 0.5f, 15.0f));
  EXPECT_EQ(FarthestReaction(5.0f, 15.0f), leaned) << "the least share of his braking";
}

// Two riders on one line, the one behind at 20 m/s closing on a bike riding ahead of him: with the
// sample riders' collision values he takes it for one to avoid while a bike's length still parts
// them, when he gains on it by 2 m/s; one he barely gains on is no threat yet, one riding away none.
TEST_F(MotoXAvoidTest, ARiderGainingOnABikeRidingAheadOnHisLineReactsBeforeHeReachesIt) {
  m_params->AICollisionParams.Aggressiveness = 0.5f;
  m_params->AICollisionParams.SaveguardTime = 0.4f;
  m_params->AICollisionParams.LateralForecastSecs = 1.0f;
  EXPECT_TRUE(Reacts(3.0f, 0.0f, 18.0f)) << "three metres ahead, 2 m/s slower";
  EXPECT_FALSE(Reacts(3.0f, 0.0f, 19.8f)) << "three metres ahead, 0.2 m/s slower";
  EXPECT_FALSE(Reacts(3.0f, 0.0f, 21.0f)) << "three metres ahead, faster";
}

TEST_F(MotoXAvoidTest, RightAfterTheStartTheRiderSteersAwayFromAndBrakesForARiderAboutToBeHit) {
  m_params->TrelmoNewParams.MinBrakingTimeThreshold = 1.0f;
  // Slightly to the own right (the side axis), two metres ahead and standing.
  m_physics->PlaceAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, -1);
  const KIV::GVector3 side = m_physics->m_reference.GetAxis(0);
  m_other.PlaceAt({side.x * 0.5f, 0.0f, 2.0f + side.z * 0.5f}, {0.0f, 0.0f, 1.0f}, -1);
  m_play.UpdateGap(1, 298.0f);
  m_physics->m_fSpeed = 8.0f;
  m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 8.0f};
  m_physics->m_sInput.Clear();
  m_moto.StartAlignment();
  EXPECT_EQ(m_physics->m_sInput.cThrottle, 0);
  EXPECT_EQ(m_physics->m_sInput.cFrontBrake, 12);  // the brake factor 0.1
  // The pass would go to the left, but without track distances there is no room there: the other side.
  EXPECT_LT(m_physics->m_sInput.cSteer, 0);
  // A rider off to the side by more than the two radii is no threat.
  m_other.PlaceAt({side.x * 3.0f, 0.0f, 2.0f + side.z * 3.0f}, {0.0f, 0.0f, 1.0f}, -1);
  m_physics->m_sInput.Clear();
  m_moto.StartAlignment();
  EXPECT_EQ(m_physics->m_sInput.cFrontBrake, 0);
  EXPECT_EQ(m_physics->m_sInput.cSteer, 0);
}

// Far ahead, and unless both riders are on a straight or the other is a slow human, the time to a
// collision goes by the gap along the line and their offsets from it; otherwise by their positions,
// a moving bike looked for across the way where it will be a forecast later, and reached at the
// closing speed from where it is now.
TEST_F(MotoXTest, TimeToCollisionAlongTheLineOrByPositions) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  m_splines[0]->Length = 1000.0f;  // no gap here folds round the lap
  m_params->AICollisionParams.CollisionWidth = 2.0f;
  constexpr float kFrom = 20.0f;  // well inside the straight, both samples' curvatures 0
  CZL_PlayComponent play, otherPlay;
  play.SetOwner(&m_vehicle);
  m_vehicle.m_poPlayComponent = &play;
  KIV::CGrowableArray<CZL_SampledSpline*> lines;
  lines.PushBack(m_splines[0].get());
  play.SetupSplines(lines, nullptr, 2, {0.0f, 0.0f, kFrom}, nullptr);
  InitMoto();
  CZL_BaseVehicle otherVehicle;
  CZL_PhysicsComponent other(CObjectId("TB"), false);
  other.Index = 1;
  m_physics->PlaceAt({0.0f, 0.0f, kFrom}, {0.0f, 0.0f, 1.0f}, -1);
  m_physics->m_fSpeed = 20.0f;
  m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 20.0f};
  play.DistanceFromFinishLine = 300.0f;
  m_params->AICollisionParams.LateralForecastSecs = 1.0f;
  struct Case {
    const char* what;
    float gap, ownLateral, otherSide;
    bool otherOnLine, otherHuman;
    float expected;
    KIV::GVector3 otherVelocity = {0.0f, 0.0f, 0.0f};
  };
  constexpr float kNever = 10000.0f;
  for (const Case& c : {
           Case{"far, along the line", 30.0f, 0.0f, 0.0f, false, false, 1.5f},
           Case{"far, offset from the line", 30.0f, 3.0f, 0.0f, false, false, kNever},
           Case{"far, both on a straight", 30.0f, 3.0f, 0.0f, true, false, 1.5f},
           Case{"close", 10.0f, 3.0f, 0.0f, false, false, 0.5f},
           Case{"far, a slow human", 30.0f, 3.0f, 0.0f, false, true, 1.5f},
           Case{"close, beside", 10.0f, 0.0f, 3.0f, false, false, kNever},
           // Ten metres ahead at 18 m/s: five seconds at the 2 m/s he gains (not the 28 m to where
           // the bike will be in a second).
           Case{"close, riding ahead slower", 10.0f, 0.0f, 0.0f, false, false, 5.0f, {0.0f, 0.0f, 18.0f}},
           Case{"close, riding ahead, drifting into the way", 10.0f, 0.0f, 1.5f, false, false, 5.0f, {-1.5f, 0.0f, 18.0f}},
           Case{"close, riding ahead, drifting out of the way", 10.0f, 0.0f, 0.0f, false, false, kNever, {1.5f, 0.0f, 18.0f}},
           Case{"close, riding ahead faster", 10.0f, 0.0f, 0.0f, false, false, kNever, {0.0f, 0.0f, 21.0f}},
       }) {
    SCOPED_TRACE(c.what);
    const KIV::GVector3 at{c.otherSide, 0.0f, kFrom + c.gap};
    other.PlaceAt(at, {0.0f, 0.0f, 1.0f}, -1);
    other.m_reference.m_linearVelocity = c.otherVelocity;
    other.m_fSpeed = c.otherVelocity.Length();
    other.m_uiFlags = c.otherHuman ? CZL_PhysicsComponent::kFlagHuman : CZL_PhysicsComponent::kFlagAI;
    other.SetOwner(c.otherOnLine ? &otherVehicle : nullptr);
    otherVehicle.m_poPlayComponent = c.otherOnLine ? &otherPlay : nullptr;
    if (c.otherOnLine) otherPlay.SetupSplines(lines, nullptr, 2, at, nullptr);
    play.UpdateGap(1, 300.0f - c.gap);
    play.SideDistanceFromSpline = c.ownLateral;
    EXPECT_NEAR(m_moto.TimeToCollision(other, m_params->AICollisionParams), c.expected, 1e-4f);
  }
  other.SetOwner(nullptr);
  otherVehicle.m_poPlayComponent = nullptr;
  m_vehicle.m_poPlayComponent = nullptr;
}

TEST_F(MotoXAvoidTest, AvoidBrakesWithinTheGripAndNeverOvertakesWhileAVehicleMustStillBeAvoided) {
  m_params->Brake_Count = 0.1f;
  ASSERT_TRUE(Reacts(10.0f, 0.0f)) << "ten metres ahead, standing";

  m_moto.SetTargetVehicle(&m_other);
  m_moto.SetClock(30.0f);  // long after the start's alignment
  m_moto.RequestStateByName("Avoid");
  KIV::int32 random = 5;
  for (int frame = 0; frame < 60; ++frame) {
    m_physics->m_fSpeed = 20.0f;
    m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 20.0f};
    m_moto.Update(&random, 1.0f / 60.0f);
    ASSERT_STREQ(StateName(), "Avoid") << frame;
    EXPECT_EQ(m_physics->m_sInput.cFrontBrake, 127);
    EXPECT_EQ(m_physics->m_sInput.cRearBrake, 127);
  }
  // Leaned (tan(lean) 0.5 of grip 1), he brakes with the half of his grip the corner leaves: full
  // brakes on a leaned bike put him on the ground in front of the riders behind.
  const float lean = std::atan(0.5f);
  for (int frame = 0; frame < 10; ++frame) {
    m_physics->m_fSpeed = 20.0f;
    m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 20.0f};
    m_physics->m_reference.m_pose.m[0][0] = std::cos(lean);
    m_physics->m_reference.m_pose.m[0][1] = std::sin(lean);
    m_physics->m_reference.m_pose.m[0][2] = 0.0f;
    m_moto.Update(&random, 1.0f / 60.0f);
    ASSERT_STREQ(StateName(), "Avoid") << frame;
    EXPECT_NEAR(m_physics->m_sInput.cFrontBrake, 64, 1);
    EXPECT_NEAR(m_physics->m_sInput.cRearBrake, 64, 1);
  }
  // Once nothing is in the way any more the rider goes for the pass.
  m_play.UpdateGap(1, -500.0f);
  EXPECT_EQ(m_moto.FindVehicleToAvoid(), nullptr);
  m_moto.Update(&random, 1.0f / 60.0f);
  EXPECT_STREQ(StateName(), "Overtake");
}

// Passing, the rider keeps the riding aid he has on the line: in the air (the test bike has no
// wheels on the ground) his weight goes against the nose's pitch, eased by one frame's step.
TEST_F(MotoXAvoidTest, APassingRiderHasTheRidingAid) {
  m_moto.SetClock(30.0f);  // long after the start's alignment
  KIV::int32 random = 5;
  struct Case {
    float rise;  // the forward axis's Y
    int driver;  // -0.4 and 1 (weight forward, back), less 2 x dt
  };
  for (const Case& c : {Case{0.1f, -47}, Case{-0.5f, 123}}) {
    SCOPED_TRACE(c.rise);
    m_physics->PlaceAt({0.0f, 0.0f, 10.0f}, {0.0f, c.rise, std::sqrt(1.0f - c.rise * c.rise)}, -1);
    m_physics->m_fSpeed = 15.0f;
    m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 15.0f};
    m_other.PlaceAt({0.0f, 0.0f, 14.0f}, {0.0f, 0.0f, 1.0f}, -1);
    m_other.m_fSpeed = 10.0f;
    m_play.UpdateGap(1, 296.0f);
    m_moto.SetTargetVehicle(&m_other);
    m_moto.RequestStateByName("Overtake");
    ASSERT_STREQ(StateName(), "Overtake");
    m_physics->m_sInput.Clear();
    m_moto.m_fLastRiderAidPosition = 0.0f;
    m_moto.Update(&random, 1.0f / 60.0f);
    EXPECT_NEAR(m_physics->m_sInput.cDriver, c.driver, 1);
  }
}

// The passing push is stronger past a bike askew to its line than past one riding along it: by
// three tenths of the sine of its heading error, whichever way it points.
TEST_F(MotoXAvoidTest, ThePassingPushGrowsWithTheOtherBikesHeadingError) {
  m_params->Overt_Steer_Mult = 0.5f;
  m_params->Overt_Lateral_Offs = 1.5f;
  m_params->SideDistFactorCpu = 0.0f;
  m_params->AINodesAtSpeedZero = 4;  // he aims 8 m ahead of him
  CZL_SampledSpline& line = *m_splines[0];
  for (int i = 0; i < line.SampleCount; ++i) {
    line.Sample[i].LeftDistance = 4.0f;
    line.Sample[i].RightDistance = 4.0f;
  }
  // Both on the straight, he three metres behind the other, with room on both sides.
  m_physics->PlaceAt({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f}, -1);
  m_physics->m_fSpeed = 10.0f;
  m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 10.0f};
  KIV::int32 random = 3;
  for (int frame = 0; frame < 30; ++frame) {  // his followers walk up to him, as the AI's step has them
    m_moto.MoveFollowersTo(m_physics->m_reference.m_position);
    m_moto.Update(&random, 1.0f / 60.0f);
  }
  const CZL_SplineInfo* target = m_moto.GetTargetSample();
  ASSERT_NE(target, nullptr);
  ASSERT_GT(target->Point.z, 25.0f) << "a target ahead on the straight";
  CZL_BaseVehicle otherVehicle;
  CZL_PlayComponent otherPlay;
  otherPlay.SetOwner(&otherVehicle);
  otherVehicle.m_poPlayComponent = &otherPlay;
  m_other.SetOwner(&otherVehicle);
  KIV::CGrowableArray<CZL_SampledSpline*> lines;
  lines.PushBack(&line);
  const KIV::GVector3 at{0.0f, 0.0f, 23.0f};
  otherPlay.SetupSplines(lines, nullptr, 2, at, nullptr);
  ASSERT_NE(otherPlay.GetFollower().GetCurrentSample(), nullptr);
  otherPlay.SideDistanceFromSpline = 0.0f;
  m_play.UpdateGap(1, 297.0f);
  m_play.SideDistanceFromSpline = 0.0f;
  m_play.SetTrackMargins(10.0f, 10.0f);
  struct Case {
    const char* what;
    KIV::GVector3 heading;
    int side;
    int push;  // 127 x 0.5 x (1 + 0.3 |sine|), towards the side
  };
  for (const Case& c : {
           Case{"along the line, passed on his right", {0.0f, 0.0f, 1.0f}, 1, 64},
           Case{"along the line, passed on his left", {0.0f, 0.0f, 1.0f}, 0, -64},
           Case{"thirty degrees off it", {0.5f, 0.0f, 0.8660254f}, 1, 73},
           Case{"thirty degrees off it the other way", {-0.5f, 0.0f, 0.8660254f}, 0, -73},
           Case{"across it", {1.0f, 0.0f, 0.0f}, 1, 83},
       }) {
    SCOPED_TRACE(c.what);
    m_other.PlaceAt(at, c.heading, -1);
    m_moto.m_fTargetSide = 0.0f;
    const int alone = m_moto.ComputeSteer(target, 0.0f);
    m_moto.m_fTargetSide = 0.0f;
    m_moto.OvertakeSteer(target, m_other, c.side);
    EXPECT_EQ(int(m_physics->m_sInput.cSteer) - alone, c.push) << "alone " << alone;
  }
  m_other.SetOwner(nullptr);
  otherVehicle.m_poPlayComponent = nullptr;
}

// The passing push takes the bars to the side chosen for the pass (side 1: past him on his right,
// away from the line's side vector; side 0: on his left) only while there is room on that side (the
// line leaves at least 1.5 m there and the rider is still on the track on it) and while he is less
// than Overt_Lateral_Offs clear of the other bike sideways. Pushed one way with the room and the stop
// rule of the other, it took a passing rider on to the border, ever further from the bike he passed;
// pushed while clear of him on the other side, it steered him across into the bike he passed.
TEST_F(MotoXAvoidTest, ThePassingPushGoesToTheChosenSideWhileThereIsRoomAndUntilHeIsClear) {
  m_params->Overt_Steer_Mult = 0.5f;
  m_params->Overt_Lateral_Offs = 1.5f;
  m_params->SideDistFactorCpu = 0.0f;
  CZL_SampledSpline& line = *m_splines[0];
  auto setRoom = [&](float left, float right) {
    for (int i = 0; i < line.SampleCount; ++i) {
      line.Sample[i].LeftDistance = left;
      line.Sample[i].RightDistance = right;
    }
  };
  setRoom(4.0f, 4.0f);
  // Ten metres before the line's first sample, his target, heading along the line.
  m_physics->PlaceAt({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}, -1);
  m_physics->m_fSpeed = 10.0f;
  m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 10.0f};
  KIV::int32 random = 3;
  m_moto.Update(&random, 1.0f / 60.0f);
  const CZL_SplineInfo* target = m_moto.GetTargetSample();
  ASSERT_NE(target, nullptr);
  ASSERT_GT(target->Point.z - m_physics->m_reference.m_position.z, 5.0f);
  // The bike to pass rides three metres ahead, on the line (no play component: offset 0).
  m_other.PlaceAt({0.0f, 0.0f, -7.0f}, {0.0f, 0.0f, 1.0f}, -1);
  m_play.UpdateGap(1, 297.0f);
  // The bars' way to the left border: the steer that aims beside the target along the side vector.
  m_moto.m_fTargetSide = 3.0f;
  const int towardsLeft = m_moto.ComputeSteer(target, 3.0f) < 0 ? -1 : 1;
  struct Case {
    const char* what;
    int side;
    float own;  // his lateral offset from the line (positive: left)
    float leftMargin, rightMargin, leftRoom, rightRoom;
    int push;  // 1: towards the left border, -1: towards the right one, 0: none
  };
  for (const Case& c : {
           Case{"right, room on both sides", 1, 0.0f, 3.9f, 3.9f, 4.0f, 4.0f, -1},
           Case{"right, off the track on that side", 1, 0.0f, 3.9f, -0.2f, 4.0f, 4.0f, 0},
           Case{"right, off the track on the other side", 1, 0.0f, -0.2f, 3.9f, 4.0f, 4.0f, -1},
           Case{"right, the line near that border", 1, 0.0f, 3.9f, 3.9f, 7.0f, 1.0f, 0},
           Case{"right, the line near the other border", 1, 0.0f, 3.9f, 3.9f, 1.0f, 7.0f, -1},
           Case{"right, one metre right of him", 1, -1.0f, 3.9f, 3.9f, 4.0f, 4.0f, -1},
           Case{"right, clear of him on the right", 1, -1.6f, 3.9f, 3.9f, 4.0f, 4.0f, 0},
           Case{"right, one metre left of him", 1, 1.0f, 3.9f, 3.9f, 4.0f, 4.0f, -1},
           Case{"right, clear of him on the left", 1, 1.6f, 3.9f, 3.9f, 4.0f, 4.0f, 0},
           Case{"left, room on both sides", 0, 0.0f, 3.9f, 3.9f, 4.0f, 4.0f, 1},
           Case{"left, off the track on that side", 0, 0.0f, -0.2f, 3.9f, 4.0f, 4.0f, 0},
           Case{"left, off the track on the other side", 0, 0.0f, 3.9f, -0.2f, 4.0f, 4.0f, 1},
           Case{"left, the line near that border", 0, 0.0f, 3.9f, 3.9f, 1.0f, 7.0f, 0},
           Case{"left, the line near the other border", 0, 0.0f, 3.9f, 3.9f, 7.0f, 1.0f, 1},
           Case{"left, one metre left of him", 0, 1.0f, 3.9f, 3.9f, 4.0f, 4.0f, 1},
           Case{"left, clear of him on the left", 0, 1.6f, 3.9f, 3.9f, 4.0f, 4.0f, 0},
           Case{"left, one metre right of him", 0, -1.0f, 3.9f, 3.9f, 4.0f, 4.0f, 1},
           Case{"left, clear of him on the right", 0, -1.6f, 3.9f, 3.9f, 4.0f, 4.0f, 0},
       }) {
    SCOPED_TRACE(c.what);
    setRoom(c.leftRoom, c.rightRoom);
    m_play.SideDistanceFromSpline = c.own;
    m_play.SetTrackMargins(c.rightMargin, c.leftMargin);
    m_moto.m_fTargetSide = 0.0f;
    const int alone = m_moto.ComputeSteer(target, 0.0f);
    m_moto.m_fTargetSide = 0.0f;
    m_moto.OvertakeSteer(target, m_other, c.side);
    const int push = int(m_physics->m_sInput.cSteer) - alone;
    if (c.push == 0) {
      EXPECT_EQ(push, 0);
    } else {
      EXPECT_GT(push * towardsLeft * c.push, 30) << "steer " << int(m_physics->m_sInput.cSteer) << " alone " << alone;
    }
  }
}

// The side to pass on is the one away from the bike ahead: alongside him, the side the rider is
// already on; further back, the side away from the one the other rides to, unless he leaves too
// little room there. Side 1 is past him on his right (the push's and the change line's side).
TEST_F(MotoXAvoidTest, TheSideToPassIsAwayFromTheBikeAhead) {
  m_params->ComputeOvertake_VehicleLen = 3.0f;
  m_params->ComputeOvertake_MinLateralDistance = 1.5f;
  m_params->ComputeOvertake_MinDistance = 3.0f;
  CZL_BaseVehicle otherVehicle;
  CZL_PlayComponent otherPlay;
  otherPlay.SetOwner(&otherVehicle);
  otherVehicle.m_poPlayComponent = &otherPlay;
  m_other.SetOwner(&otherVehicle);
  m_play.DistanceFromFinishLine = 300.0f;
  struct Case {
    const char* what;
    float gap;
    float own, ownLeft, ownRight;        // his offset from the line (positive: left) and room each side
    float other, otherLeft, otherRight;  // the other's
    int side;
  };
  for (const Case& c : {
           Case{"alongside, left of him", 1.0f, 1.0f, 3.0f, 5.0f, -1.0f, 5.0f, 3.0f, 0},
           Case{"alongside, right of him", 1.0f, -1.0f, 5.0f, 3.0f, 1.0f, 3.0f, 5.0f, 1},
           Case{"behind, he rides left of the rider", 10.0f, 0.0f, 4.0f, 4.0f, 1.0f, 3.0f, 5.0f, 1},
           Case{"behind, he rides right of the rider", 10.0f, 0.0f, 4.0f, 4.0f, -1.0f, 5.0f, 3.0f, 0},
           Case{"behind, he is well over to the left", 10.0f, 3.0f, 1.0f, 7.0f, 2.6f, 1.4f, 6.6f, 1},
           Case{"behind, he is well over to the right", 10.0f, -3.0f, 7.0f, 1.0f, -2.6f, 6.6f, 1.4f, 0},
           Case{"behind, he rides left but leaves no room on his right", 10.0f, 0.0f, 4.0f, 1.0f, 1.0f, 6.0f, 1.0f, 0},
           Case{"behind, he rides right but leaves no room on his left", 10.0f, 0.0f, 1.0f, 4.0f, -1.0f, 1.0f, 6.0f, 1},
       }) {
    SCOPED_TRACE(c.what);
    m_play.UpdateGap(1, 300.0f - c.gap);
    m_play.SideDistanceFromSpline = c.own;
    m_play.SetTrackMargins(c.ownRight, c.ownLeft);
    otherPlay.SideDistanceFromSpline = c.other;
    otherPlay.SetTrackMargins(c.otherRight, c.otherLeft);
    ASSERT_EQ(m_play.GetOpponentDistance(1) < m_params->ComputeOvertake_VehicleLen, c.gap < 2.0f) << "alongside or not";
    EXPECT_EQ(m_moto.ChooseOvertakeSide(m_other), c.side);
  }
  m_other.SetOwner(nullptr);
  otherVehicle.m_poPlayComponent = nullptr;
}

}  // namespace aicomponent_tests

namespace aicomponent_tests {

TEST_F(MotoXTest, SkippedTimeOnTheTrackCountsTowardsAGeneratedLap) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  m_params->QualifyingBehaviour.MinTimeOnTrackToGenerateTime = 10.0f;
  m_params->QualifyingBehaviour.MaxTimeOnTrackToGenerateTime = 10.0f;
  m_config.Flags = 0x20;
  InitMoto();
  KIV::int32 random = 9;
  m_moto.Update(&random, 1.0f / 60.0f);
  m_moto.Reset();
  ASSERT_FLOAT_EQ(m_moto.m_fTargetWaitTimeOnTrack, 10.0f);
  EventRegistry* events = EventRegistry::GetInstance();
  ASSERT_NE(events, nullptr);
  EventRegistry::EventNode* node = nullptr;
  events->AssignNode(node, "Race/Session/TimeSkipped");
  ASSERT_NE(node, nullptr);
  CAbsRace::RaceEventParams params;
  params.fTime = 6.0f;
  m_moto.SetInPitLane(true);
  node->Fire(CAbsRace::RaceEventParams::GetMetadata(), &params);
  EXPECT_FLOAT_EQ(m_moto.m_fTimeSkippedWhileOnTrack, 0.0f);  // in the pit lane nothing counts
  m_moto.SetInPitLane(false);
  node->Fire(CAbsRace::RaceEventParams::GetMetadata(), &params);
  EXPECT_FLOAT_EQ(m_moto.m_fTimeSkippedWhileOnTrack, 6.0f);
  node->Fire(CAbsRace::RaceEventParams::GetMetadata(), &params);
  EXPECT_FLOAT_EQ(m_moto.m_fTimeSkippedWhileOnTrack, 0.0f);  // past the target: a lap, and again
  EXPECT_FLOAT_EQ(m_moto.m_fTargetWaitTimeOnTrack, 10.0f);
  events->ReleaseNode(node);
}


// Change zones: inside one, a rider on a change line goes back to the ideal line unless at least
// "IdealSplineMinNumBlockingVehicles" slower riders are just ahead; outside, or forced to its
// line, it stays.
TEST_F(MotoXTest, InsideAChangeZoneTheRiderReturnsToTheIdealLineUnlessSlowerRidersBlockIt) {
  const std::string package = trackmake::WriteSplinePackage({StraightLine("AIGuidanceSpline", 0.0f)}, {});
  CZL_PlayManager manager;
  ASSERT_TRUE(manager.LoadSplinesFromBuffer(package.data(), package.size()));
  const MarkerSection zone = ZoneAlong(0.0f);  // from 50 m to 150 m along the line
  manager.SetChangeZones(zone);
  ASSERT_EQ(manager.GetChangeZones().GetZones().Count(), 1);
  for (const char* name : {"AIIdealSpline", "AIChangeSpline"}) {
    CZL_SampledSpline& s = *m_splines.emplace_back(std::make_unique<CZL_SampledSpline>());
    s.Setup(name, 0.0f, false);
    ASSERT_TRUE(s.Allocate(201));
    for (int i = 0; i <= 200; ++i) s.Sample[i].Point = {name[2] == 'C' ? 2.0f : 0.0f, 0.0f, float(i)};
    s.ComputeFrames();
  }
  m_params->TrelmoNewParams.IdealSplineMinNumBlockingVehicles = 2;
  m_params->TrelmoNewParams.IdealSplineMaxDeltaSpeed = 1.0f;
  CZL_PlayComponent play;
  play.SetOwner(&m_vehicle);
  m_vehicle.m_poPlayComponent = &play;
  KIV::CGrowableArray<CZL_SampledSpline*> lines;
  lines.PushBack(manager.GetSpline(0));
  InitMoto();
  CZL_PhysicsComponent a(CObjectId("TB"), false), b(CObjectId("TB"), false);
  CZL_PhysicsComponent* field[] = {m_physics, &a, &b};
  m_moto.SetVehicles(field, 3, 0);
  m_physics->m_fSpeed = 20.0f;

  struct Case {
    float at;          // where the rider is, along the line
    float slowerAhead;  // speed of the two riders 10 m ahead
    bool forced;
    bool ideal;        // back on the ideal line
  };
  const Case cases[] = {{100.0f, 25.0f, false, true},  // nobody slower
                        {100.0f, 10.0f, false, false},  // two slower riders block it
                        {20.0f, 25.0f, false, false},   // before the zone
                        {180.0f, 25.0f, false, false},  // after it
                        {100.0f, 25.0f, true, false}};  // forced to its line
  for (const Case& k : cases) {
    SCOPED_TRACE(k.at);
    m_physics->m_reference.m_position = {2.0f, 0.0f, k.at};
    play.SetupSplines(lines, nullptr, 3, m_physics->m_reference.m_position, nullptr);
    m_moto.SetSpline(CObjectId("AIChangeSpline"), true);
    m_moto.SetForceSpline(k.forced);
    play.DistanceFromFinishLine = 500.0f;
    play.UpdateGap(1, 490.0f);
    play.UpdateGap(2, 490.0f);
    a.m_fSpeed = b.m_fSpeed = k.slowerAhead;
    m_moto.TrackChangeSplines();
    EXPECT_EQ(m_moto.GetCurrentSplineId() == CObjectId("AIIdealSpline"), k.ideal);
  }
  m_moto.SetForceSpline(false);
  m_vehicle.m_poPlayComponent = nullptr;
}

// Init takes the force-spline switch from the debug settings' "SKIP_MENU" section; missing, "0" or
// in another section it is off.
TEST_F(MotoXTest, InitReadsTheForceSplineSwitchFromTheDebugSettings) {
  ASSERT_NE(CMixerFileSystem::Create(), nullptr);
  std::string root = "/tmp/zeph_ai_ini_XXXXXX";
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(root);
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  struct Case {
    const char* settings;  // null: no debug settings
    bool force;
  };
  const Case cases[] = {{nullptr, false},
                        {"[SKIP_MENU]\nFORCE_SPLINE = 1\n", true},
                        {"[SKIP_MENU]\nFORCE_SPLINE = 0\n", false},
                        {"[SKIP_MENU]\nFORCE_SPLINE =\n", false},
                        {"[CONFIG]\nFORCE_SPLINE = 1\n", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.settings != nullptr ? k.settings : "none");
    DebugIni.Clear();
    if (k.settings != nullptr) {
      kivtest::TempFolderTest::Write("Var.ini", k.settings);
      ASSERT_TRUE(DebugIni.Load("Var.ini"));
    }
    m_moto.SetForceSpline(!k.force);
    InitMoto();
    EXPECT_EQ(m_moto.GetForceSpline(), k.force);
  }
  DebugIni.Clear();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(root);
}


// A landing is looked for on the rider's terrain of the moment, that of the latest race or one
// given since, never on one he had before; without a terrain it lies level with his sample.
TEST_F(MotoXTest, ALandingIsPredictedOnTheRidersLatestTerrain) {
  terraintest::ResetCatalogue();
  // A flat ground and one rising along x, 6 m high where the rider lands.
  CZL_AdjMap low, high;
  ASSERT_TRUE(terraintest::LoadMesh(low, WithHeights(terraintest::GridMesh(8, 8, 10.0f, [](float, float) { return 1.0f; }))));
  ASSERT_TRUE(terraintest::LoadMesh(
      high, WithHeights(terraintest::GridMesh(8, 8, 10.0f, [](float x, float) { return 6.0f + 0.2f * (x - 15.0f); }))));
  MakeSpline("AIGuidanceSpline", 12, 12.0f);
  CZL_SampledSpline& spline = *m_splines.back();
  for (int i = 0; i < spline.SampleCount; ++i) spline.Sample[i].Point += KIV::GVector3{20.0f, 0.0f, 20.0f};
  spline.ComputeFrames();
  // Dropped from above a cell with a height, so each landing lies on the ground found under it.
  auto land = [&] {
    m_physics->PlaceAt({15.0f, 20.0f, 15.0f}, {0.0f, 0.0f, 1.0f}, -1);
    m_physics->m_reference.m_linearVelocity = {0.0f, 0.0f, 0.0f};
    return m_moto.PredictLanding();
  };
  m_race.SetTerrain(&low);
  InitMoto();
  ASSERT_TRUE(m_moto.AreAllWheelsOffGround());
  EXPECT_FLOAT_EQ(land().point.y, 1.0f);
  // The next race's terrain: a follower kept from the first would still find the old ground.
  m_race.SetTerrain(&high);
  InitMoto();
  const MotoXAIComponent::Landing onHigh = land();
  EXPECT_NEAR(onHigh.point.y, 6.0f, 1e-4f);
  EXPECT_LT(onHigh.normal.x, -0.1f) << "the rising ground's normal";
  // A terrain given between races: the follower made on the high ground is not walked on it.
  m_moto.SetTerrain(&low);
  EXPECT_FLOAT_EQ(land().point.y, 1.0f);
  // A new terrain made where the old one was: the follower made on the old ground is let go too.
  std::destroy_at(&low);
  std::construct_at(&low);
  ASSERT_TRUE(terraintest::LoadMesh(low, WithHeights(terraintest::GridMesh(8, 8, 10.0f, [](float, float) { return 3.0f; }))));
  m_moto.SetTerrain(&low);
  EXPECT_FLOAT_EQ(land().point.y, 3.0f);
  // A race without a terrain: the landing lies level with the rider's sample, not on the ground of
  // the race before.
  m_race.SetTerrain(nullptr);
  InitMoto();
  const MotoXAIComponent::Landing level = land();
  ASSERT_NE(m_moto.GetFollower().GetCurrentSample(), nullptr);
  EXPECT_EQ(level.point.y, m_moto.GetFollower().GetCurrentSample()->Point.y);
  EXPECT_EQ(level.normal.x, 0.0f);
  EXPECT_EQ(level.normal.y, 1.0f);
}

// The autorider in the air: the rider's weight goes against the nose's pitch (four times its
// forward axis's rise, full at a quarter), then eases back by twice the step each frame, ending
// where it would cross the middle; a human
// who leans himself, or whose help in the air is off, keeps his input.
TEST_F(MotoXTest, InTheAirTheAutoriderLeansAgainstThePitchAndEasesBack) {
  MakeSpline("AIGuidanceSpline", 40, 20.0f);
  InitMoto();
  KIV::int32 random = 1;
  m_moto.Update(&random, 0.25f);  // the step the aid eases by: 2 x 0.25 a frame
  ASSERT_TRUE(m_moto.AreAllWheelsOffGround());
  auto nose = [&](float rise) {
    const float level = std::sqrt(1.0f - rise * rise);
    m_physics->PlaceAt({0.0f, 5.0f, 0.0f}, {0.0f, rise, level}, -1);
  };
  struct Case {
    KIV::uint8 flags;
    bool helpInAir;
    KIV::int8 lean;   // the player's own lean
    float rise;       // the forward axis's Y
    KIV::int8 driver;  // cDriver after one call
  };
  const Case cases[] = {
      {CZL_PhysicsComponent::kFlagAI, true, 0, 0.1f, -51},   // -0.4: easing by 0.5 would cross 0, so the aid ends
      {CZL_PhysicsComponent::kFlagAI, true, 0, -0.5f, 64},   // nose down: full weight back, eased to 0.5
      {CZL_PhysicsComponent::kFlagHuman, true, 30, 0.1f, 30},  // he leans himself
      {CZL_PhysicsComponent::kFlagHuman, false, 0, 0.1f, 0},   // no help in the air
      {CZL_PhysicsComponent::kFlagHuman, true, 0, 0.1f, -51},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(&k - cases));
    m_physics->SetControlFlags(k.flags);
    m_params->PlayerAutorider.ApplyHumanHelpInAir = k.helpInAir;
    nose(k.rise);
    m_physics->m_sInput.Clear();
    m_physics->m_sInput.cDriver = k.lean;
    m_moto.m_fLastRiderAidPosition = 0.0f;
    m_moto.Autorider();
    EXPECT_EQ(m_physics->m_sInput.cDriver, k.driver);
  }
  // Level in the air the aid eases out and then writes nothing.
  m_physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  nose(0.0f);
  m_physics->m_sInput.Clear();
  m_moto.m_fLastRiderAidPosition = 0.75f;
  m_moto.Autorider();
  EXPECT_EQ(m_physics->m_sInput.cDriver, KIV::int8(std::lround(0.25f * 127.0f)));
  m_moto.Autorider();
  EXPECT_FLOAT_EQ(m_moto.m_fLastRiderAidPosition, 0.0f);
  m_params->PlayerAutorider.ApplyHumanHelpInAir = true;
}

}  // namespace aicomponent_tests
