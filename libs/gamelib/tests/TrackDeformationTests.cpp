// The evolving track deformation (lap and time tables, never falling, restart, snapshot) and the
// collidable-object target that follows the camera.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/raceelements/CollidableObjectManagerRaceElement.h"
#include "gamelib/raceelements/EvolvingTrackDeformationRaceElement.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "physics/terrain/HeightMapTerrain.h"

namespace deformation_tests {

using elementtest::kAI;
using elementtest::kHuman;

// Steps an evolving deformation element by hand and compares its level with values worked out from
// small lap or minute tables. The element reads the fixture's m_config as it runs, so a test can
// change a table or the mode between steps without building it again. The terrain is different: a
// new one counts only after another Init. Further tests cover the two-float snapshot, the table
// minimum and a collidable-object element that must leave a counting camera alone when the race
// has no manager.
void SetTable(KIV::CGrowableArray<float>& table, const std::vector<float>& values) {
  table.Clear();
  for (float v : values) table.PushBack(v);
}

class DeformationTest : public elementtest::ElementRaceTest {
 protected:
  // The leader is the vehicle at place 0 of the standings: vehicle 0 while nobody has moved.
  EvolvingTrackDeformationRaceElement& Build(EvolvingTrackDeformationRaceElement::AdvanceMode mode,
                                             const std::vector<racetest::Rider>& riders = {{kHuman, 0}, {kAI}}) {
    Make(riders);
    // With a main length of 1000, a distance of 500 from the finish is exactly half a lap, which
    // keeps the expected levels easy to work out.
    elementtest::RacePlay::SetMainLength(*m_race, 1000.0f);
    // The terrain has to be in the race before Add, because the element picks it up when it is
    // initialised. RaceStarted matters as well: before the start the level is held at 0.
    m_race->SetTerrain(&m_terrain);
    m_race->RaceStarted = true;
    m_config.EvolvingKind = mode;
    return Add<EvolvingTrackDeformationRaceElement>(m_config, nullptr);
  }
  void Leader(int lap, float fromFinish) {
    if (m_play.Count() == 0) return;  // no riders, no leader
    m_play[0].SetLaps(m_play.Lap(0), lap);
    m_play[0].DistanceFromFinishLine = fromFinish;
  }
  // Compares the terrain's scale exactly, since the same float is passed on. It suits only steps
  // in which m_terrain is attached and updated; the other tests call Update directly.
  float Step(EvolvingTrackDeformationRaceElement& element) {
    RaceElement::StepInfo step;
    element.Update(&step);
    EXPECT_EQ(m_terrain.GetDeformationScale(), element.GlobalDeformation) << "the terrain takes the level";
    return element.GlobalDeformation;
  }

  CollisionLib::MultiHeighMapTerrain m_terrain;
  EvolvingTrackDeformationRaceElement::Config m_config;
};

TEST_F(DeformationTest, LapTableFollowsTheLeaderAlongHisLapAndNeverFalls) {
  SetTable(m_config.DeformationForLaps, {0.0f, 0.2f, 0.5f});
  auto& element = Build(EvolvingTrackDeformationRaceElement::kLaps);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.EvolvingTrackDeformation")->m_pObject, &element);
  // The cases share one element and depend on their order. Entry n is the level at the start of
  // lap n, with a straight line between entries: lap 1 at 500 gives 0.2 + 0.5 * 0.3 = 0.35. At 900
  // the table alone would give 0.23, below the level already reached. From lap 2 on, the last
  // entry holds.
  struct Case {
    int lap;
    float fromFinish;
    float expected;
  } cases[] = {
      {-1, 1000.0f, 0.0f}, {0, 500.0f, 0.1f}, {1, 500.0f, 0.35f},
      {1, 900.0f, 0.35f},  // the leader falls back: the level stays
      {2, 700.0f, 0.5f},   {7, 10.0f, 0.5f},
  };
  for (const Case& c : cases) {
    Leader(c.lap, c.fromFinish);
    EXPECT_NEAR(Step(element), c.expected, 1e-6f) << "lap " << c.lap << " at " << c.fromFinish;
  }
}

TEST_F(DeformationTest, TimeTableByMinutesOfRaceTime) {
  SetTable(m_config.DeformationForMinutes, {0.0f, 1.0f});
  auto& element = Build(EvolvingTrackDeformationRaceElement::kTime);
  // Entries are one minute apart, so 30 s lies halfway between 0 and 1. At 600 s the time is far
  // past the table and the last entry holds.
  for (auto [time, expected] : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {30.0f, 0.5f}, {60.0f, 1.0f}, {600.0f, 1.0f}}) {
    m_race->RaceTime = time;
    EXPECT_NEAR(Step(element), expected, 1e-6f) << time << " s";
  }
  // An infinite time has no integer table index, as that conversion is undefined in C++; the
  // result must still be the last entry.
  m_race->RaceTime = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Step(element), 1.0f);
}

TEST_F(DeformationTest, ZeroBeforeTheStartAndAfterARestart) {
  SetTable(m_config.DeformationForMinutes, {0.0f, 1.0f});
  auto& element = Build(EvolvingTrackDeformationRaceElement::kTime);
  m_race->RaceTime = 45.0f;
  EXPECT_NEAR(Step(element), 0.75f, 1e-6f);
  EventRegistry::GetInstance()->RaiseEvent("Race/LifeTime/Restart", nullptr, nullptr);
  // The restart event clears the level at once, without a step in between.
  EXPECT_EQ(element.GlobalDeformation, 0.0f);
  // At 6 s the table gives 0.1, less than the 0.75 reached before. The rule that the level never
  // falls would hide it if the restart had kept the old level.
  m_race->RaceTime = 6.0f;
  EXPECT_NEAR(Step(element), 0.1f, 1e-6f) << "grows again from 0";
  m_race->RaceStarted = false;
  // Taking back the start drops the level to 0, the one case besides a restart where an earlier
  // level is not kept.
  EXPECT_EQ(Step(element), 0.0f);
}

TEST_F(DeformationTest, NothingWithoutTableLeaderTerrainOrWhileDisabled) {
  auto& element = Build(EvolvingTrackDeformationRaceElement::kLaps);
  Leader(1, 500.0f);
  EXPECT_EQ(Step(element), 0.0f) << "empty table";
  SetTable(m_config.DeformationForLaps, {0.4f});
  m_config.EvolvingKind = EvolvingTrackDeformationRaceElement::kNone;
  EXPECT_EQ(Step(element), 0.0f) << "mode None";
  m_config.EvolvingKind = EvolvingTrackDeformationRaceElement::kLaps;
  // The table and mode would now give 0.4, so a level of 0 comes from the switch alone.
  element.Enabled = false;
  RaceElement::StepInfo step;
  element.Update(&step);
  EXPECT_EQ(element.GlobalDeformation, 0.0f);
  element.Enabled = true;
  EXPECT_NEAR(Step(element), 0.4f, 1e-6f) << "a one-entry table holds its entry";

  CollisionLib::HeighMapTerrain single;
  m_race->SetTerrain(&single);
  // Init runs again because the element keeps the terrain it found earlier. The 0.4 from the step
  // above must be gone afterwards too.
  element.Init(&m_config, nullptr, m_race.get());
  EXPECT_EQ(element.GetTerrain(), nullptr) << "a single height map is not deformed";
  element.Update(&step);
  EXPECT_EQ(element.GlobalDeformation, 0.0f);
}

TEST_F(DeformationTest, NothingWithoutALeader) {
  SetTable(m_config.DeformationForLaps, {0.4f});
  auto& element = Build(EvolvingTrackDeformationRaceElement::kLaps, {});
  // Returns without doing anything, as there is no rider to write to. The table would give 0.4 to
  // any leader, so a 0 below means that none was found.
  Leader(1, 500.0f);
  RaceElement::StepInfo step;
  element.Update(&step);
  EXPECT_EQ(element.GlobalDeformation, 0.0f) << "a race without riders has no leader";
}

TEST_F(DeformationTest, SnapshotCarriesBothLevelsAndRefusesNonFiniteValues) {
  auto& element = Build(EvolvingTrackDeformationRaceElement::kLaps);
  // Makes a snapshot in the order ReadState expects: the element's level, then the terrain's
  // scale, each as the bit pattern of a float. The position goes back to 0 so that reading starts
  // at the first value.
  auto stream = [](float a, float b) {
    auto* s = new NET::BitStream();
    s->WriteUInt32(std::bit_cast<KIV::uint32>(a));
    s->WriteUInt32(std::bit_cast<KIV::uint32>(b));
    s->SetPosition(0);
    return std::unique_ptr<NET::BitStream>(s);
  };
  element.ReadState(*stream(0.3f, 0.25f));
  EXPECT_EQ(element.GlobalDeformation, 0.3f);
  EXPECT_EQ(m_terrain.GetDeformationScale(), 0.25f);
  // One bad value refuses the whole pair: neither the good 0.5 in second place here nor the one in
  // first place in the next snapshot is taken over.
  element.ReadState(*stream(std::nanf(""), 0.5f));
  element.ReadState(*stream(0.5f, std::numeric_limits<float>::infinity()));
  EXPECT_EQ(element.GlobalDeformation, 0.3f);
  EXPECT_EQ(m_terrain.GetDeformationScale(), 0.25f);
  NET::BitStream shortStream;
  // Only the first of the two floats is there, and it is a valid one. It must not be applied
  // before the second has been read.
  shortStream.WriteUInt32(std::bit_cast<KIV::uint32>(0.9f));
  shortStream.SetPosition(0);
  element.ReadState(shortStream);
  EXPECT_EQ(element.GlobalDeformation, 0.3f) << "a cut snapshot applies nothing";

  NET::BitStream written;
  element.WriteState(written);
  written.SetPosition(0);
  // The two levels differ on purpose, so swapping them or writing one twice would show.
  EXPECT_EQ(written.ReadFloat(), 0.3f);
  EXPECT_EQ(written.ReadFloat(), 0.25f);

  // Without a multi-height map the two floats still travel; the second is not applied.
  m_race->SetTerrain(nullptr);
  // Init drops the terrain, so m_terrain keeps the 0.25 of the first snapshot while the element
  // still takes its own level.
  element.Init(&m_config, nullptr, m_race.get());
  element.ReadState(*stream(0.6f, 0.1f));
  EXPECT_EQ(element.GlobalDeformation, 0.6f);
  EXPECT_EQ(m_terrain.GetDeformationScale(), 0.25f);
}

// The result is the smaller of 0 and the lowest entry: 0 for an empty table or one of positive
// values, -0.4 once an entry lies below zero.
TEST(MinimumOfTable, NeverAboveZero) {
  KIV::CGrowableArray<float> table;
  EXPECT_EQ(MinimumOfTable(table), 0.0f);
  SetTable(table, {0.3f, 0.1f});
  EXPECT_EQ(MinimumOfTable(table), 0.0f);
  SetTable(table, {0.2f, -0.4f, -0.1f});
  EXPECT_EQ(MinimumOfTable(table), -0.4f);
}

// ---- collidable-object target (the element with a race's manager is run in the race start-up tests)

class CountingCamera : public RaceServices::IRaceCameraAccess {
 public:
  bool SetNextCameraUpParents(CAbsRace&, const char*) override { return false; }
  // Reports success with the origin, so an element that asked would get a usable position and the
  // call would show only in the count.
  bool GetCurrentCameraPosition(CAbsRace&, KIV::GVector3& p) override {
    ++asked;
    p = {};
    return true;
  }
  int asked = 0;
};

class CollidableTargetTest : public elementtest::ElementRaceTest {
 protected:
  void SetUp() override {
    Make({{kHuman, 0}});
    RaceServices::SetRaceCameraAccess(&m_camera);
  }
  void TearDown() override {
    // The service holds a pointer to a member of this fixture, so it is taken back before the
    // fixture goes.
    RaceServices::SetRaceCameraAccess(nullptr);
    Clear();
  }
  CountingCamera m_camera;
  CollidableObjectManagerRaceElement::Config m_config;
};

TEST_F(CollidableTargetTest, WithoutTheRacesManagerNothingIsSwitchedOrMoved) {
  // With the target not tied to a vehicle, the camera is the source left to follow, which gives
  // the count of 0 its meaning.
  m_config.AttachTargetToVehicle = false;
  m_config.CameraDiscontinuityEventName = "Camera/Cut";
  auto& element = Add<CollidableObjectManagerRaceElement>(m_config, nullptr);
  element.Activate(nullptr);
  RaceElement::StepInfo step;
  element.Update(&step);
  // Raised between Activate and Deactivate, so the cut arrives while the element is active and
  // still must not lead to a camera query.
  EventRegistry::GetInstance()->RaiseEvent("Camera/Cut", nullptr, nullptr);
  element.Deactivate(nullptr);
  EXPECT_EQ(m_camera.asked, 0) << "no manager: the camera is not even asked";
}

}  // namespace deformation_tests
