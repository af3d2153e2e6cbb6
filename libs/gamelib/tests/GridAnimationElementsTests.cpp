// The grid animation setter's draw per rider and the configuration-only elements read from a race
// configuration.
#include <gtest/gtest.h>

#include "PlayElementTestSupport.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/raceelements/GridAnimationElements.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using elementtest::ElementRace;

// A race of `count` vehicle slots (the setter only counts them).
struct GridRace {
  // The slots hold null because only their number matters here. Init is called with its class
  // named, so that version runs directly even where a derived manager overrides it.
  explicit GridRace(int count) {
    race.SetClock(0.0f);
    KIV::CGrowableArray<CZL_BaseVehicle*> vehicles;
    for (int i = 0; i < count; ++i) vehicles.PushBack(nullptr);
    race.GetVehicleManager()->CZL_GenericManager::Init(count, 0, false, &vehicles);
  }
  // Empties the manager while the race still exists: a destructor's body runs before its members
  // are destroyed.
  ~GridRace() { race.GetVehicleManager()->CZL_GenericManager::Init(0, 0, false, nullptr); }
  ElementRace race;
};

// Five seeds of 29 riders give 145 draws per case. The seen flags gather over all of them, so the
// test checks both the range and that each index within it turns up at least once.
TEST(AnimationSetterRaceElement, EachRiderDrawsAnIndexBelowTheNumberOfAnimations) {
  struct Case {
    float number;
    // With 4 animations the range is 0 to 3. For numbers below one, such as 0.5 and -3, index 0 is
    // the one result allowed, the same as for a single animation.
    int lowest, highest;
  } cases[] = {{1.0f, 0, 0}, {4.0f, 0, 3}, {0.5f, 0, 0}, {-3.0f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    GridRace grid(29);
    AnimationSetterRaceElement::Config config;
    config.m_fGridAnimNumber = c.number;
    AnimationSetterRaceElement setter;
    bool seen[4] = {};
    for (KIV::int32 seed : {0, 1, 12345, -7, 2147483647}) {
      setter.SetSeed(seed);
      // Init is repeated on the same setter, so the count of 29 checked next also shows that a new
      // Init replaces the earlier indices and does not append to them.
      setter.Init(&config, nullptr, &grid.race);
      ASSERT_EQ(setter.GetGridAnimationIndices().Count(), 29);
      for (KIV::int32 index : setter.GetGridAnimationIndices()) {
        EXPECT_GE(index, c.lowest);
        EXPECT_LE(index, c.highest);
        // A failed EXPECT lets the test run on, so the index is tested again before it is used on
        // the four-entry array.
        if (index >= 0 && index < 4) seen[index] = true;
      }
    }
    for (int i = c.lowest; i <= c.highest; ++i) EXPECT_TRUE(seen[i]) << i;
  }
}

TEST(AnimationSetterRaceElement, SeedZeroDrawsTheFirstAnimationAndKeepsTheGeneratorsState) {
  GridRace grid(1);
  AnimationSetterRaceElement::Config config;
  config.m_fGridAnimNumber = 4.0f;
  AnimationSetterRaceElement setter;
  setter.SetSeed(0);
  setter.Init(&config, nullptr, &grid.race);
  ASSERT_EQ(setter.GetGridAnimationIndices().Count(), 1);
  EXPECT_EQ(setter.GetGridAnimationIndex(0), 0);
  // The exact state pins the generator: a change to its arithmetic or to the draws made per rider
  // fails here even when the index stays 0.
  EXPECT_EQ(setter.GetSeed(), 408360806);
  // With one rider the valid index is 0; one past it gives -1.
  EXPECT_EQ(setter.GetGridAnimationIndex(1), -1);
}

TEST(AnimationSetterRaceElement, NoVehiclesNoIndicesAndTheActiveFlagFollowsActivation) {
  GridRace grid(0);
  AnimationSetterRaceElement::Config config;
  // The element comes from its configuration's factory and belongs to the test, which frees it
  // through the base pointer at the end.
  RaceElement* element = config.CreateElement();
  auto* setter = static_cast<AnimationSetterRaceElement*>(element);
  setter->Init(&config, nullptr, &grid.race);
  EXPECT_EQ(setter->GetGridAnimationIndices().Count(), 0);
  EXPECT_FALSE(setter->IsActive());
  setter->Activate(nullptr);
  EXPECT_TRUE(setter->IsActive());
  setter->Deactivate(nullptr);
  EXPECT_FALSE(setter->IsActive());
  setter->Init(&config, nullptr, nullptr);  // no race: no indices
  EXPECT_EQ(setter->GetGridAnimationIndices().Count(), 0);
  MemDelete(element);
}

class GridConfigsFileTest : public xmltest::XmlFolderTest {};

TEST_F(GridConfigsFileTest, TheConfigurationOnlyElementsLoadWithTheirValuesAndDoNothing) {
  ASSERT_TRUE(MakeImage("Configs.xml", R"(<?xml version="1.0"?>
<RaceConfSet>
  <RaceConfig Mode="QuickRace">
    <FSM InitialState="Game">
      <Element ClassID="AnimationSetterRaceElementConfig" Name="AnimationSetter" m_fGridAnimNumber="4"/>
      <Element ClassID="RiderAnimationBehaviourConfig" Name="RiderAnimation" Dummy="true"/>
      <Element ClassID="KIVControllerRaceElementConfig" Name="Controller" RespawnDistance="12" MaxStepSkip="50"/>
      <Element ClassID="SaveFeedbackRaceElementConfig" Name="Feedback" DummyProperty="2"/>
      <Element ClassID="SaveScreenshotsRaceElementConfig" Name="Screenshots"/>
    </FSM>
  </RaceConfig>
</RaceConfSet>
)"));
  XmlMetadataReader reader;
  auto* set = static_cast<RaceConfSet*>(reader.ReadFile("Configs.xml", nullptr, RaceConfSet::GetMetadata()));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Configs.Count(), 1);
  const RaceFsm::Config& fsm = set->Configs[0].FSM;
  // The count must hold before the fixed indices 0 to 4 are used below, so this is an ASSERT.
  ASSERT_EQ(fsm.Element.Count(), 5);
  const auto* setter = dynamic_cast<const AnimationSetterRaceElement::Config*>(fsm.Element[0]);
  ASSERT_NE(setter, nullptr);
  EXPECT_FLOAT_EQ(setter->m_fGridAnimNumber, 4.0f);
  const auto* rider = dynamic_cast<const RiderAnimationBehaviour::Config*>(fsm.Element[1]);
  ASSERT_NE(rider, nullptr);
  EXPECT_TRUE(rider->Dummy);
  const auto* controller = dynamic_cast<const KIVControllerRaceElement::Config*>(fsm.Element[2]);
  ASSERT_NE(controller, nullptr);
  EXPECT_FLOAT_EQ(controller->RespawnDistance, 12.0f);
  // The XML sets neither speed multiplier nor MinStepSkip, so 0, 1 and 10 are the configuration's
  // defaults. RespawnDistance and MaxStepSkip come from the file.
  EXPECT_FLOAT_EQ(controller->MinSpeedMultiplier, 0.0f);
  EXPECT_FLOAT_EQ(controller->MaxSpeedMultiplier, 1.0f);
  EXPECT_FLOAT_EQ(controller->MinStepSkip, 10.0f);
  EXPECT_FLOAT_EQ(controller->MaxStepSkip, 50.0f);
  const auto* feedback = dynamic_cast<const SaveFeedbackRaceElement::Config*>(fsm.Element[3]);
  ASSERT_NE(feedback, nullptr);
  EXPECT_FLOAT_EQ(feedback->DummyProperty, 2.0f);
  const auto* screenshots = dynamic_cast<const SaveScreenshotsRaceElement::Config*>(fsm.Element[4]);
  ASSERT_NE(screenshots, nullptr);
  // The record has no attribute for this field, so the value is the default.
  EXPECT_FLOAT_EQ(screenshots->Dummy, 1.0f);
  // Each makes its element, which goes through its operations doing nothing.
  GridRace grid(2);
  // The ids line up with fsm.Element. Entry 0 is a filler, as the loop starts at 1, and the last
  // two elements report the class id of RaceElement itself.
  const KIV::uint64 ids[] = {0, RiderAnimationBehaviour::StaticClassID(), KIVControllerRaceElement::StaticClassID(),
                             RaceElement::StaticClassID(), RaceElement::StaticClassID()};
  for (int i = 1; i < 5; ++i) {
    SCOPED_TRACE(i);
    RaceElement* element = fsm.Element[i]->CreateElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(*element->GetClassID(), ids[i]);
    element->Init(fsm.Element[i], nullptr, &grid.race);
    element->Activate(nullptr);
    RaceElement::StepInfo step;
    step.pRace = &grid.race;
    EXPECT_EQ(element->Update(&step), 0);
    EXPECT_EQ(element->Deactivate(nullptr), 0);
    // Release gets the same race as Init and comes before the memory is freed.
    element->Release(&grid.race);
    MemDelete(element);
  }
  // Must come last: fsm refers into the set, and the configurations used above are reached through
  // it.
  RaceConfSet::Destroy(set);
}

}  // namespace
