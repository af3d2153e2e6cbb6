// The challenge race elements: the description made from the settings (limits on offsets and the
// ghost file name), one description per race, the time-out that ends the race once per activation,
// and the checkpoint list built from a marker group on the first track spline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "gamelib/tests/PlayFieldSupport.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "gamelib/track/Markers.h"

namespace challenge_element_tests {

using elementtest::kAI;
using elementtest::kHuman;

class ChallengeElementTest : public elementtest::ElementRaceTest {
 protected:
  // One human and one AI rider; the tests drive the element by hand through Activate, Update and
  // Release.
  void SetUp() override { Make({{kHuman, 0}, {kAI}}); }
  ChallengeRaceElement::Config m_config;
};

// Adding the element is enough to publish the description in the race settings; no activation is
// needed. Releasing its owner takes it out again.
TEST_F(ChallengeElementTest, TheDescriptionCarriesTheSettings) {
  ChallengeRaceElementSettings settings;
  // Clearing first makes the list exactly these three offsets, whatever the settings start with.
  settings.StartOffsets.Clear();
  for (float f : {1.5f, 2.5f, 3.5f}) settings.StartOffsets.PushBack(f);
  settings.FinishLineDistance = 120.0f;
  settings.RecordGhost = true;
  settings.GhostFileName = "Ghosts\\Run.bin";
  settings.GfxChallengeId = CObjectId("GfxSet");
  settings.GfxLeftStartSignDelta = 1.0f;
  settings.GfxRightStartSignDelta = 2.0f;
  settings.GfxLeftEndSignDelta = 3.0f;
  settings.GfxRightEndSignDelta = 4.0f;
  auto& element = Add<ChallengeRaceElement>(m_config, &settings);
  const CZL_ChallengeSettings* d = m_settings->ChallengeSettings;
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(element.OwnsDescription());
  EXPECT_TRUE(d->CustomStartPosition);
  EXPECT_TRUE(d->CustomFinishLine);
  // The fourth value was not supplied and reads 0, so the places after the given offsets are
  // zeroed.
  EXPECT_EQ(std::vector<float>(d->StartPosition, d->StartPosition + 4), (std::vector<float>{1.5f, 2.5f, 3.5f, 0.0f}));
  EXPECT_FLOAT_EQ(d->FinishLineDistance, 120.0f);
  // Playing the ghost follows from having a file name, while recording it follows from
  // RecordGhost.
  EXPECT_TRUE(d->GhostPlayer);
  EXPECT_TRUE(d->GhostRecorder);
  EXPECT_STREQ(d->GhostFilename, "Ghosts\\Run.bin");
  EXPECT_EQ(d->m_Ids[0], CObjectId("GfxSet"));
  EXPECT_EQ((std::vector<float>{d->GfxLeftStartSignDelta, d->GfxRightStartSignDelta, d->GfxLeftEndSignDelta,
                                d->GfxRightEndSignDelta}),
            (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  element.Release(m_race.get());
  EXPECT_EQ(m_settings->ChallengeSettings, nullptr);
}

// The offsets are numbered from 1, so the last one kept equals the count kept: with 40 given,
// index 28 holds 29. A name of 259 characters is taken whole. One of 260 is not shortened but
// dropped, which leaves the file name empty and the ghost player off, the same result as giving no
// name.
TEST(ChallengeDescriptionTest, OffsetsBeyondTwentyNineAreDroppedAndALongGhostNameIsRefused) {
  struct Case {
    int offsets;
    size_t nameLength;
    bool ghost;
  };
  for (const Case& c : {Case{29, 259, true}, Case{40, 260, false}, Case{1, 0, false}}) {
    SCOPED_TRACE(c.offsets);
    ChallengeRaceElementSettings settings;
    settings.StartOffsets.Clear();
    for (int i = 0; i < c.offsets; ++i) settings.StartOffsets.PushBack(float(i + 1));
    const std::string name(c.nameLength, 'g');
    settings.GhostFileName = name.c_str();
    CZL_ChallengeSettings* d = ChallengeRaceElement::CreateDescription(settings);
    ASSERT_NE(d, nullptr);
    const int kept = c.offsets < 29 ? c.offsets : 29;
    EXPECT_FLOAT_EQ(d->StartPosition[kept - 1], float(kept));
    // With 29 kept the limit is reached and no following entry is looked at; below that, the next
    // one must be 0.
    if (kept < 29) {
      EXPECT_FLOAT_EQ(d->StartPosition[kept], 0.0f);
    }
    EXPECT_EQ(d->GhostPlayer, c.ghost);
    EXPECT_EQ(std::string(d->GhostFilename), c.ghost ? name : std::string());
    // CreateDescription hands the object to its caller, and here no element owns it, so the test
    // frees it.
    MemDelete(d);
  }
}

// The two settings differ in finish distance, 0 against 99, which shows whose description is in
// place. The second element finds one already set and leaves it alone, so its release must not
// remove it; the pointer is cleared only when the first is released.
TEST_F(ChallengeElementTest, OnlyTheFirstElementSetsAndFreesTheDescription) {
  ChallengeRaceElementSettings first;
  ChallengeRaceElementSettings second;
  second.FinishLineDistance = 99.0f;
  auto& a = Add<ChallengeRaceElement>(m_config, &first);
  auto& b = Add<ChallengeRaceElement>(m_config, &second);
  const CZL_ChallengeSettings* d = m_settings->ChallengeSettings;
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->FinishLineDistance, 0.0f);
  EXPECT_TRUE(a.OwnsDescription());
  EXPECT_FALSE(b.OwnsDescription());
  b.Release(m_race.get());
  EXPECT_EQ(m_settings->ChallengeSettings, d);
  a.Release(m_race.get());
  EXPECT_EQ(m_settings->ChallengeSettings, nullptr);
  // Without settings nothing is made and the time-out is off.
  auto& none = Add<ChallengeRaceElement>(m_config, nullptr);
  // The slot was emptied just above, so a description made from null settings could not be hidden
  // by an earlier one.
  EXPECT_EQ(m_settings->ChallengeSettings, nullptr);
  m_race->RaceTime = 1000.0f;
  none.Activate(nullptr);
  none.Update(nullptr);
  EXPECT_FALSE(none.IsTimedOut());
  EXPECT_FLOAT_EQ(none.GetRemainingTime(), 0.0f);
}

// The limit is inclusive: 59.9 leaves 0.1 s and the race goes on, while exactly 60.0 ends it. The
// update at 61.0 is still past the limit, but the element remembers that it has timed out and
// raises the event no second time.
TEST_F(ChallengeElementTest, TheTimeOutEndsTheRaceOncePerActivation) {
  ChallengeRaceElementSettings settings;
  settings.Timeout = 60.0f;
  auto& element = Add<ChallengeRaceElement>(m_config, &settings);
  element.Activate(nullptr);
  m_race->RaceTime = 59.9f;
  element.Update(nullptr);
  EXPECT_FALSE(m_race->EndRace);
  EXPECT_NEAR(element.GetRemainingTime(), 0.1f, 1e-4f);
  m_race->RaceTime = 60.0f;
  element.Update(nullptr);
  EXPECT_TRUE(element.IsTimedOut());
  EXPECT_TRUE(m_race->EndRace);
  EXPECT_EQ(m_recorder->CountOf("N200"), 1);
  m_race->RaceTime = 61.0f;
  element.Update(nullptr);
  EXPECT_EQ(m_recorder->CountOf("N200"), 1);
  element.Activate(nullptr);
  // The race time is still 61 here. Activate only clears the mark; the time is compared again in
  // Update.
  EXPECT_FALSE(element.IsTimedOut());
}

// Compared directly, a race time of 500 would be past both values, so a limit of 0 or less has to
// be treated as no limit before any comparison.
TEST_F(ChallengeElementTest, ATimeoutOfZeroOrLessSetsNoLimit) {
  for (float timeout : {0.0f, -5.0f}) {
    ChallengeRaceElementSettings settings;
    settings.Timeout = timeout;
    auto& element = Add<ChallengeRaceElement>(m_config, &settings);
    element.Activate(nullptr);
    m_race->RaceTime = 500.0f;
    element.Update(nullptr);
    EXPECT_FALSE(element.IsTimedOut());
    EXPECT_FALSE(m_race->EndRace);
  }
}

// Four markers beside a straight open spline 400 m long, along +z: the first three in an order that
// is not the driving one, the fourth on the group of the empty name.
class CheckpointElementTest : public elementtest::ElementRaceTest {
 protected:
  // 401 points 1 m apart give the 400 m of track, so a marker at z has 400 - z metres left to the
  // end. The named markers sit 2 m to the side, which makes the element project them onto the
  // spline.
  void SetUp() override {
    Make({{kHuman, 0}});
    auto* play = MemNew<CZL_PlayManager>();
    const std::string package = playtest::Package("Main", playtest::LinePoints(401, 1.0f), false);
    ASSERT_TRUE(play->LoadSplinesFromBuffer(package.data(), package.size()));
    m_race->GetVehicleManager()->SetPlayManager(play);
    MarkerSection points;
    points.ID = CObjectId("Checkpoints");
    for (float z : {300.0f, 100.0f, 200.0f}) {
      Marker m;
      m.Position = {2.0f, 0.0f, z};
      points.Point.PushBack(m);
    }
    MarkerSection unnamed;
    Marker m;
    m.Position = {0.0f, 0.0f, 50.0f};
    unnamed.Point.PushBack(m);
    m_markers.Section.PushBack(points);
    m_markers.Section.PushBack(unnamed);
    // The race gets the address of a fixture member and does not own the markers.
    m_race->m_pMarkers = &m_markers;
  }
  // The borrowed pointer is taken back before the base class tears the race down. The null check
  // covers a race that was not made or is already gone.
  void TearDown() override {
    if (m_race != nullptr) m_race->m_pMarkers = nullptr;
    ElementRaceTest::TearDown();
  }
  // Both helpers keep the order of the element's list, so comparing their results checks the order
  // as well as the values.
  std::vector<int> Indices(const CheckpointChallengeElement& e) {
    std::vector<int> out;
    for (const auto& c : e.GetCheckpoints()) out.push_back(c.Index);
    return out;
  }
  std::vector<float> Distances(const CheckpointChallengeElement& e) {
    std::vector<float> out;
    for (const auto& c : e.GetCheckpoints()) out.push_back(c.EndDistance);
    return out;
  }
  Markers m_markers;
};

// EndDistance is measured to the end of the track. The markers at 300, 100 and 200 therefore read
// 100, 300 and 200 in marker order. Sorting puts the largest distance first, which is the first
// one a rider reaches, and the numbers are given after sorting, so they run 0, 1, 2 in both cases.
TEST_F(CheckpointElementTest, UnsortedPointsKeepTheirIndicesSortedOnesAreNumberedInDrivingOrder) {
  CheckpointChallengeElement::Config config;
  config.SectionName = "Checkpoints";
  auto& unsorted = Add<CheckpointChallengeElement>(config, nullptr);
  unsorted.Setup(m_race.get());
  EXPECT_EQ(Indices(unsorted), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Distances(unsorted), (std::vector<float>{100.0f, 300.0f, 200.0f}));
  EXPECT_FLOAT_EQ(unsorted.GetCheckpoint(0)->Sample.Point.z, 300.0f);

  // The same config object is changed for the second element; the first has already been set up
  // and checked.
  config.SortPoints = true;
  auto& sorted = Add<CheckpointChallengeElement>(config, nullptr);
  sorted.Setup(m_race.get());
  EXPECT_EQ(Indices(sorted), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Distances(sorted), (std::vector<float>{300.0f, 200.0f, 100.0f}));
  // Set up again: the list is built afresh.
  sorted.Setup(m_race.get());
  // A Setup that added to the old list would give 6.
  EXPECT_EQ(sorted.GetCheckpointCount(), 3);
}

// Once settings are given, their name replaces the config's even if it was left unset. The first
// element therefore picks the unnamed group instead of "Checkpoints" and finds its single marker
// at z 50, with 400 - 50 = 350 m left. Null settings, as in the test above, fall back to the
// config's name.
TEST_F(CheckpointElementTest, TheSettingsNameWinsEvenWhenEmptyAndAnUnknownNameGivesNoPoints) {
  CheckpointChallengeElement::Config config;
  config.SectionName = "Checkpoints";
  CheckpointChallengeSettings empty;
  auto& unnamed = Add<CheckpointChallengeElement>(config, &empty);
  unnamed.Setup(m_race.get());
  ASSERT_EQ(unnamed.GetCheckpointCount(), 1);
  EXPECT_FLOAT_EQ(unnamed.GetCheckpoint(0)->EndDistance, 350.0f);

  CheckpointChallengeSettings unknown;
  unknown.SectionName = "NoSuchGroup";
  auto& none = Add<CheckpointChallengeElement>(config, &unknown);
  none.Setup(m_race.get());
  EXPECT_EQ(none.GetCheckpointCount(), 0);
  // With an empty list, asking for index 0 returns null, so callers have to check the result.
  EXPECT_EQ(none.GetCheckpoint(0), nullptr);
}

}  // namespace challenge_element_tests

namespace challenge_element_lookup_tests {

using elementtest::kHuman;

// A race whose "Game" state holds the challenge element; the test's state machine is let go of
// before the race goes.
class LookupRace : public racetest::TestRace {
 public:
  // The pointer is only borrowed: the state machine belongs to the test, which must set null here
  // before either object goes.
  void SetFsm(RaceFsm* fsm) { m_pRaceFsm = fsm; }
};

// The lookup goes through the race's state machine to the state it is in now. It gives null with
// no state and in a state without the element, even though the element exists in another state.
TEST(ChallengeRaceElementLookupTest, TheMechanicsReadTheElementOfTheCurrentStateOnly) {
  CAbsRaceSettings* settings = racetest::MakeSettings({{kHuman, 0}});
  settings->MaxRaceTime = -1.0f;
  auto* challenge = MemNew<ChallengeRaceElementSettings>();
  challenge->Id = CObjectId("ChallengeRaceElement");
  challenge->Timeout = 60.0f;
  settings->AddRaceElement(challenge);
  {
    LookupRace race;
    race.Init(settings, nullptr);
    ChallengeRaceElement::Config elementConfig;
    // The element's name equals the Id of the settings added above, which is how it comes by its
    // 60 s limit.
    elementConfig.Name = CObjectId("ChallengeRaceElement");
    RaceState::Config waiting;
    waiting.Name = CObjectId("BeforeSemaphore");
    RaceState::Config game;
    game.Name = CObjectId("Game");
    game.Element.PushBack(&elementConfig);
    RaceFsm::Config fsmConfig;
    fsmConfig.State.PushBack(&waiting);
    fsmConfig.State.PushBack(&game);
    RaceFsm fsm;
    fsm.Init(&fsmConfig, &race);
    race.SetFsm(&fsm);
    EXPECT_EQ(ChallengeRaceElement::FindInCurrentState(&race), nullptr);  // no state yet
    fsm.SetStateByName(CObjectId("BeforeSemaphore"));
    EXPECT_EQ(ChallengeRaceElement::FindInCurrentState(&race), nullptr);
    fsm.SetStateByName(CObjectId("Game"));
    race.RaceTime = 47.5f;
    const ChallengeRaceElement* element = ChallengeRaceElement::FindInCurrentState(&race);
    ASSERT_NE(element, nullptr);
    // 60 - 47.5 is 12.5, which also proves that the settings reached the element.
    EXPECT_FLOAT_EQ(element->GetRemainingTime(), 12.5f);
    EXPECT_FALSE(element->IsTimedOut());
    race.RaceTime = 60.0f;
    RaceElement::StepInfo step;
    step.pRace = &race;
    fsm.Update(&step);
    // Ending the race does not itself leave the state, so the lookup still returns the same
    // element after the time-out.
    ASSERT_EQ(ChallengeRaceElement::FindInCurrentState(&race), element);
    EXPECT_TRUE(element->IsTimedOut());
    EXPECT_TRUE(race.EndRace);
    // The elements are released while the race is still alive. The pointer is then cleared,
    // because fsm is declared after race and so is destroyed first.
    fsm.Release(&race);
    race.SetFsm(nullptr);
  }
  // The settings are deleted only after the inner block has destroyed the race that was
  // initialised with them.
  racetest::DeleteSettings(settings);
}

}  // namespace challenge_element_lookup_tests
