// The starting grid's slots and placement, and the rolling start.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gamelib/elements/RollingStartingGridRaceElement.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "kiv/meta/MetadataRegistry.h"

namespace starting_grid_tests {

using elementtest::kAI;
using elementtest::kHuman;

// Builds a marker section and starting-order entries, hands both to a StartingGridRaceElement and
// reads back which slot and start position each rider got. Make comes first, because the other
// helpers reach into the race and its vehicles. Markers and entries must be complete before Add,
// since the slots are checked straight after it, while riders are moved only when LoadGrid raises
// its event. The last two tests use no markers and step a RollingStartingGridRaceElement by hand
// through its delay, approach and finish.
class StartingGridTest : public elementtest::ElementRaceTest {
 protected:
  // A grid of n markers 10 m apart along Z.
  void MakeGrid(int n) {
    m_markers.Section.PushBack(MarkerSection());
    MarkerSection& grid = m_markers.Section.Back();
    grid.ID = CObjectId("StartingGrid");
    for (int i = 0; i < n; ++i) {
      Marker marker;
      // The z value identifies the marker in the expectations: z 0 is marker 0, z 10 is marker 1.
      marker.Position = {0.0f, 0.0f, 10.0f * static_cast<float>(i)};
      marker.Direction = {1.0f, 0.0f, 0.0f};
      grid.Point.PushBack(marker);
    }
    // The race gets a pointer to the fixture's own markers, so a test that skips MakeGrid runs
    // without a grid.
    m_race->m_pMarkers = &m_markers;
  }
  void AddEntry(int vehicle, int position, int runningLap = 0, float runningPosition = 0.0f) {
    StartingGridRaceElement::StartingOrderEntry entry;
    // A negative index never reaches D(); it stands for a participant id that no rider in the race
    // has.
    entry.Participant = vehicle >= 0 ? D(vehicle).GetParticipantHashId() : CObjectId("NOBODY");
    entry.Position = position;
    entry.RunningLap = runningLap;
    entry.RunningLapPosition = runningPosition;
    m_settings_.StartingOrder.PushBack(entry);
  }
  // Every play component first stands nowhere, so that an unplaced one shows.
  void LoadGrid() {
    for (int i = 0; i < m_race->GetParticipantCount(); ++i) {
      if (CZL_PlayComponent* play = CZL_PlayComponent::Of(V(i))) play->StartingPosition = kUnplaced;
    }
    // The sentinel is written just before the event, so a changed position can only come from this
    // placement and not from Add.
    EventRegistry::GetInstance()->RaiseEvent("Race/LoadStartingGrid", nullptr, nullptr);
  }
  const KIV::GVector3& StartOf(int i) { return CZL_PlayComponent::Of(V(i))->StartingPosition; }
  bool Placed(int i) {
    const KIV::GVector3& p = StartOf(i);
    return p.x != kUnplaced.x || p.y != kUnplaced.y || p.z != kUnplaced.z;
  }
  static constexpr KIV::GVector3 kUnplaced{-1.0f, -1.0f, -1.0f};
  // Returns 0 for an empty slot, which can't be confused with an entry because positions count
  // from 1. The index must be below the slot count.
  int SlotOf(const StartingGridRaceElement& grid, int i) const {
    const StartingGridRaceElement::StartingOrderEntry* entry = grid.GetSlots()[i];
    return entry != nullptr ? entry->Position : 0;
  }

  // Every rider gets a play component, on a main spline along +X from the origin when given one.
  void GivePlayComponents(const CZL_SampledSpline* main = nullptr) {
    for (int i = 0; i < m_race->GetParticipantCount(); ++i) {
      // The vehicles receive raw pointers, so each component is allocated on its own: its address
      // stays valid when the vector grows.
      m_plays.push_back(std::make_unique<CZL_PlayComponent>());
      CZL_PlayComponent& play = *m_plays.back();
      if (main != nullptr) {
        KIV::CGrowableArray<CZL_SampledSpline*> lines;
        lines.PushBack(const_cast<CZL_SampledSpline*>(main));
        play.SetupSplines(lines, nullptr, 0, main->Sample[0].Point, nullptr);
        lines.Free();
      }
      V(i).m_poPlayComponent = &play;
    }
  }
  void TearDown() override {
    // The components outlive this call, as m_plays is destroyed with the fixture. The vehicles let
    // go of them first, while they still exist. The index into m_plays is also the rider's index,
    // so GivePlayComponents may run only once in a test.
    for (int i = 0; m_race != nullptr && i < static_cast<int>(m_plays.size()); ++i) V(i).m_poPlayComponent = nullptr;
    ElementRaceTest::TearDown();
  }
  int SlotOfRider(int i) { return CZL_PlayComponent::Of(V(i))->GetGridSlot(); }

  std::vector<std::unique_ptr<CZL_PlayComponent>> m_plays;
  Markers m_markers;
  StartingGridRaceElement::Config m_config;
  StartingGridRaceElement::Settings m_settings_;
};

TEST_F(StartingGridTest, SlotsFollowThePositionsAndThePlacementTheMarkers) {
  Make({{kHuman, 0}, {kAI}, {kAI}, {kAI}});
  GivePlayComponents();
  MakeGrid(4);
  AddEntry(0, 1);
  AddEntry(1, 2);
  AddEntry(2, 5);
  auto& grid = Add<StartingGridRaceElement>(m_config, &m_settings_);
  // Position p fills slot index p - 1, so the highest position, 5, makes five slots although there
  // are only four markers. Positions 3 and 4 have no entry and leave null slots.
  ASSERT_EQ(grid.GetSlots().Count(), 5);
  EXPECT_EQ(SlotOf(grid, 0), 1);
  EXPECT_EQ(SlotOf(grid, 1), 2);
  EXPECT_EQ(grid.GetSlots()[2], nullptr);
  EXPECT_EQ(grid.GetSlots()[3], nullptr);
  EXPECT_EQ(SlotOf(grid, 4), 5);
  EXPECT_NE(KIV::MetadataRegistry::GetEntry("Race.StartingGrid"), nullptr);
  LoadGrid();
  EXPECT_FLOAT_EQ(StartOf(1).z, 10.0f);
  EXPECT_FLOAT_EQ(StartOf(2).z, 0.0f);  // beyond the last marker: the first one
  // The rider keeps his own slot index, 5 - 1 = 4, even though he stands on marker 0.
  EXPECT_EQ(SlotOfRider(2), 4);
  EXPECT_FALSE(Placed(3));  // no entry: not moved
  // Released by hand while the race still lives, to see that the published entry goes away with
  // the element.
  grid.Release(m_race.get());
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.StartingGrid"), nullptr);
}

TEST_F(StartingGridTest, EntriesThatTakeNoSlot) {
  struct Case {
    const char* name;
    int position;
    int slots;
  };
  // Two markers; the entry comes after one at position 1.
  const Case cases[] = {{"position 0", 0, 2}, {"negative position", -3, 2}, {"position above 29", 30, 2},
                        {"position 29", 29, 29}};
  // A refused position leaves the two slots that the markers give. Position 29 is the highest
  // accepted one and stretches the list to 29 slots; its rider has no marker 28 and lands on the
  // first, whose z of 0 still differs from the sentinel's -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make({{kHuman, 0}, {kAI}});
    MakeGrid(2);
    AddEntry(0, 1);
    AddEntry(1, c.position);
    auto& grid = Add<StartingGridRaceElement>(m_config, &m_settings_);
    EXPECT_EQ(grid.GetSlots().Count(), c.slots);
    LoadGrid();
    EXPECT_EQ(Placed(1), c.position == 29);
    // The race and the element hold pointers to the markers and settings, so they go first.
    // Without emptying both lists, the next case would still find this one's section and entries.
    Clear();
    m_markers.Section.Clear();
    m_settings_.StartingOrder.Clear();
  }
}

TEST_F(StartingGridTest, ALaterEntryOfAPositionWinsAndAnUnknownParticipantIsSkipped) {
  Make({{kHuman, 0}, {kAI}, {kAI}});
  MakeGrid(3);
  // Riders 0 and 1 both claim slot index 1. The later entry replaces the earlier, so rider 1
  // stands on marker 1 at z 10, and rider 0 is left unplaced instead of moving to a free slot.
  AddEntry(0, 2);
  AddEntry(1, 2);
  AddEntry(-1, 1);
  auto& grid = Add<StartingGridRaceElement>(m_config, &m_settings_);
  EXPECT_EQ(grid.GetSlots().Count(), 3);
  LoadGrid();
  EXPECT_FALSE(Placed(0));
  EXPECT_TRUE(Placed(1));
  EXPECT_FLOAT_EQ(StartOf(1).z, 10.0f);
}

TEST_F(StartingGridTest, ARunningStartStandsOnTheMainSpline) {
  Make({{kHuman, 0}, {kAI}});
  // A main spline of 2000 one-unit samples along +X; rider 1 starts 5 units along it.
  std::vector<KIV::GVector3> points;
  for (int i = 0; i <= 2000; ++i) points.push_back({static_cast<float>(i), 0.0f, 0.0f});
  CZL_SampledSpline main;
  playtest::BuildSpline(main, points, false, "Main");
  GivePlayComponents(&main);
  // The start is stored as a distance from the end, so Length - 5 puts it 5 units along the
  // spline.
  CZL_PlayComponent::Of(V(1))->StartPosDistanceFromEnd = main.Length - 5.0f;
  MakeGrid(2);
  AddEntry(0, 1);
  // The running position of 250 makes this a running start; rider 0 has neither lap nor position
  // and goes to his marker. Start 5 plus 250 is 255, and the sample at 255 is not yet more than
  // 250 away, so the one at 256 is taken.
  AddEntry(1, 2, 0, 250.0f);
  Add<StartingGridRaceElement>(m_config, &m_settings_);
  LoadGrid();
  // The first sample more than 250 units beyond the start.
  EXPECT_FLOAT_EQ(StartOf(1).x, 256.0f);
  EXPECT_EQ(SlotOfRider(1), 2);  // slot index + 1
  EXPECT_EQ(SlotOfRider(0), 0);
}

TEST_F(StartingGridTest, WithoutSettingsVehicleIStandsOnMarkerI) {
  Make({{kHuman, 0}, {kAI}, {kAI}});
  GivePlayComponents();
  MakeGrid(2);
  auto& grid = Add<StartingGridRaceElement>(m_config, nullptr);
  EXPECT_EQ(grid.GetSlots().Count(), 2);  // from the markers alone
  LoadGrid();
  EXPECT_FLOAT_EQ(StartOf(0).z, 0.0f);
  EXPECT_FLOAT_EQ(StartOf(1).z, 10.0f);
  EXPECT_FALSE(Placed(2));  // more vehicles than markers
  // Rider 1 stands on marker 1, yet his slot number keeps its initial 0: without an entry only the
  // position is set.
  EXPECT_EQ(SlotOfRider(1), 0);        // not written
}

TEST_F(StartingGridTest, WithoutAGridNothingIsPlaced) {
  Make({{kHuman, 0}});
  AddEntry(0, 1);
  auto& grid = Add<StartingGridRaceElement>(m_config, &m_settings_);
  // The entry alone makes the slot, but with no markers there is no place to put its rider.
  EXPECT_EQ(grid.GetSlots().Count(), 1);
  LoadGrid();
  EXPECT_FALSE(Placed(0));
}

TEST_F(StartingGridTest, RollingStartBeginsAfterItsDelayAndEndsWhenTheApproachIsOver) {
  Make({{kAI}, {kHuman, 0}});
  // Both vehicles with play components: the rolling start switches their play rules off and on.
  std::unique_ptr<CZL_PlayComponent> play[2];
  for (int i = 0; i < 2; ++i) {
    play[i] = std::make_unique<CZL_PlayComponent>();
    play[i]->SetOwner(&V(i));
    V(i).m_poPlayComponent = play[i].get();
  }
  // Declared after the play array and so destroyed before it, which clears the vehicles' pointers
  // while the components still exist, on an early return too.
  struct Detach {
    CZL_BaseVehicle* vehicles[2];
    ~Detach() {
      for (CZL_BaseVehicle* vehicle : vehicles) vehicle->m_poPlayComponent = nullptr;
    }
  } detach{{&V(0), &V(1)}};
  RollingStartingGridRaceElement::Config config;
  config.AIInitialSpeedMult = 0.6f;
  auto& rolling = Add<RollingStartingGridRaceElement>(config, nullptr);
  rolling.Activate(nullptr);
  EXPECT_EQ(rolling.GetPaceVehicle(), &V(0));
  EXPECT_EQ(rolling.GetRiderVehicle(), &V(1));
  RaceElement::StepInfo step;
  rolling.Update(&step);  // delay 0: starts in the first step
  EXPECT_TRUE(rolling.IsStarted());
  EXPECT_FALSE(rolling.IsFinished());
  EXPECT_TRUE(play[0]->SkipPlayRules);
  EXPECT_TRUE(play[1]->SkipPlayRules);
  EXPECT_FLOAT_EQ(m_ai[0].SpeedMultiplier(), 0.6f);
  EXPECT_EQ(m_ai[0].State(), CObjectId("FollowSpline"));
  EXPECT_EQ(m_ai[1].State(), CObjectId("ApproachStart"));
  rolling.Update(&step);  // still approaching
  EXPECT_FALSE(rolling.IsFinished());
  // Leaving ApproachStart is what ends the rolling start, so the test moves the rider's machine on
  // by hand.
  m_ai[1].RequestState(CObjectId("Race"));
  rolling.Update(&step);
  EXPECT_TRUE(rolling.IsFinished());
  EXPECT_TRUE(play[0]->SkipPlayRules);  // the pace vehicle rides on without them
  EXPECT_FALSE(play[1]->SkipPlayRules);
  EXPECT_FLOAT_EQ(m_ai[0].SpeedMultiplier(), 1.0f);
  // One more step after the finish, so that the count below shows the event is raised once and not
  // in each later step.
  rolling.Update(&step);
  EXPECT_EQ(m_recorder->CountOf("E:Race/RollingStartingGridFinished"), 1);
  // Activation starts it over.
  rolling.Activate(nullptr);
  EXPECT_FALSE(rolling.IsStarted());
  EXPECT_FALSE(rolling.IsFinished());
}

TEST_F(StartingGridTest, RollingStartWaitsForItsDelayAndNeedsBothVehicles) {
  Make({{kAI}, {kHuman, 0}});
  RollingStartingGridRaceElement::Config config;
  config.AIStartDelay = 0.1f;
  auto& rolling = Add<RollingStartingGridRaceElement>(config, nullptr);
  rolling.Activate(nullptr);
  RaceElement::StepInfo step;
  // Two steps add up to 0.08, short of the 0.1 delay; the third reaches 0.12 and starts it.
  step.fDeltaTime = 0.04f;
  rolling.Update(&step);
  rolling.Update(&step);
  EXPECT_FALSE(rolling.IsStarted());
  rolling.Update(&step);
  EXPECT_TRUE(rolling.IsStarted());
  Clear();

  Make({{kHuman, 0}});
  auto& alone = Add<RollingStartingGridRaceElement>(config, nullptr);
  alone.Activate(nullptr);
  // A single step far longer than the 0.1 delay, so only the missing pace vehicle can keep it from
  // starting.
  step.fDeltaTime = 1.0f;
  alone.Update(&step);
  EXPECT_FALSE(alone.IsStarted());
  EXPECT_EQ(m_ai[0].State(), CObjectId()) << "nobody was sent anywhere";
}

}  // namespace starting_grid_tests
