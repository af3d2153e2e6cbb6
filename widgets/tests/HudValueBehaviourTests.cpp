// The HUD's single-value behaviours on a label or a small widget: lap counter, lap validity,
// speedometer, start lights, a rider's flags and the pointer on a bar.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "widgets/controls/Progress.h"
#include "widgets/hud/ValueBehaviours.h"
#include "widgets/tests/HudTestSupport.h"

namespace hud_value_behaviour_tests {

using namespace Widgets;
using hudtest::Raise;
using hudtest::TextOf;
using Strings = std::vector<std::string>;

// Joins one behaviour of type B to a bare Label, so a test can set the behaviour's properties and
// read the text that lands on the label. Members are initialised in declaration order, so the
// label and the behaviour both exist before the constructor body joins them.
template <class B>
struct OnLabel {
  OnLabel() { EXPECT_TRUE(label.AddChild(behaviour)); }
  Label label{"Value", nullptr};
  B* behaviour = new B("value", nullptr);
};

// The expected text is the smaller of the lap and the maximum: lap 4 of 3 reads "3", and a maximum
// of 0 turns lap 2 into "0".
TEST(HudLapCounter, NeverShowsPastTheLastLap) {
  struct Case {
    int max;
    int lap;
    const char* shown;
  };
  for (const Case& c : {Case{3, 1, "1"}, Case{3, 3, "3"}, Case{3, 4, "3"}, Case{0, 2, "0"}}) {
    // A fresh label for each case, so text left by the case before cannot satisfy the comparison.
    OnLabel<CheckLapBehaviour> lap;
    lap.behaviour->maxNumLap.Set(c.max);
    lap.behaviour->currentLap.Set(c.lap);
    EXPECT_EQ(TextOf(&lap.label), c.shown) << c.max << "/" << c.lap;
  }
  // From a descriptor, through the bound keys.
  OnLabel<CheckLapBehaviour> lap;
  EXPECT_TRUE(SetPropertyFromText(lap.behaviour, "MaxNumLap", "5"));
  EXPECT_TRUE(SetPropertyFromText(lap.behaviour, "CurrentLap", "2"));
  EXPECT_EQ(TextOf(&lap.label), "2");
}

TEST(HudValidLapTime, InvalidLapShowsTheInvalidTextWhateverTheCondition) {
  OnLabel<CheckValidTimeBehaviour> check;
  CheckValidTimeBehaviour* b = check.behaviour;
  b->text.Set(TextLib::TextEntry::FromKey("HUD_VALID", 0));
  b->invalidText.Set(TextLib::TextEntry::FromKey("HUD_INVALID", 0));
  // Nothing has set the condition yet, so the behaviour starts on the invalid side.
  EXPECT_EQ(check.label.GetText().GetKey(), CObjectId("HUD_INVALID"));
  b->condition.Set(true);
  EXPECT_EQ(check.label.GetText().GetKey(), CObjectId("HUD_VALID"));
  // The path must match the one given to Raise below; the behaviour hears the lap event through
  // it.
  b->SetEventPathToCheck("Race/Test/HudCheckLap");

  CAbsRace::EndLapEventParams lap(0);
  // The invalid lap still carries a time of 61.5, and the condition was last set to true. Neither
  // may win over the invalid text.
  lap.lapValid = false;
  lap.lapTime = 61.5f;
  Raise("Race/Test/HudCheckLap", lap);
  EXPECT_EQ(check.label.GetText().GetKey(), CObjectId("HUD_INVALID"));

  lap.lapValid = true;
  Raise("Race/Test/HudCheckLap", lap);
  // A valid lap shows neither configured text: the label gets an entry with the key "TIME_FORMAT",
  // which stands for the lap time.
  EXPECT_EQ(check.label.GetText().GetKey(), CObjectId("TIME_FORMAT"));
  // A later change of the condition replaces the lap time.
  b->condition.Set(true);
  EXPECT_EQ(check.label.GetText().GetKey(), CObjectId("HUD_VALID"));
  // "Reset" clears the condition and is consumed.
  EXPECT_TRUE(b->HandleAction(CObjectId("Reset"), Behaviour::NoValue(), CObjectId()));
  EXPECT_FALSE(b->GetCondition());
  EXPECT_EQ(check.label.GetText().GetKey(), CObjectId("HUD_INVALID"));
  // An action the behaviour does not know is answered true as well, so the return value does not
  // tell whether a reset happened.
  EXPECT_TRUE(b->HandleAction(CObjectId("Other"), Behaviour::NoValue(), CObjectId()));
}

// Fractions are cut toward zero, not rounded: 27.7 m/s is 99.72 km/h and shows "99", or about
// 61.96 mph and shows "61". For -2 m/s the -7.2 becomes "-7", where rounding down would give "-8".
// NaN has no defined conversion to an integer in C++, so it needs its own result, "0".
TEST(HudSpeed, MetresPerSecondInBothUnits) {
  struct Case {
    bool kmh;
    float value;
    const char* shown;
  };
  const Case cases[] = {{true, 27.7f, "99"}, {false, 27.7f, "61"}, {true, 0.0f, "0"}, {true, -2.0f, "-7"},
                        {true, std::numeric_limits<float>::quiet_NaN(), "0"}};
  for (const Case& c : cases) {
    OnLabel<SpeedBehaviour> speed;
    speed.behaviour->isKmh.Set(c.kmh);
    speed.behaviour->value.Set(c.value);
    EXPECT_EQ(TextOf(&speed.label), c.shown) << c.value << (c.kmh ? " km/h" : " mph");
  }
  // A change of unit waits for the next value.
  OnLabel<SpeedBehaviour> speed;
  // The unit has not been set here, so the "99" below also shows that km/h is the default.
  speed.behaviour->value.Set(27.7f);
  speed.behaviour->isKmh.Set(false);
  EXPECT_EQ(TextOf(&speed.label), "99");
  // The same number is set again on purpose: the text must be rebuilt even though the value is
  // equal, or the label would keep "99" in the old unit.
  speed.behaviour->value.Set(27.7f);
  EXPECT_EQ(TextOf(&speed.label), "61");
}

TEST(HudStartLights, EachPhaseSendsItsAction) {
  hudtest::HudBox box("Row", 0, {}, {"SemaphorePhase_0", "SemaphorePhase_1", "SemaphorePhase_3"});
  auto* lights = new SemaphoreBehaviour("lights", nullptr);
  ASSERT_TRUE(box.box.AddChild(lights));
  // The phase number is appended to "SemaphorePhase_" to form the action. Phase 2 is left out, so
  // the numbers need not be consecutive.
  for (int phase : {0, 1, 3}) {
    SemaphoreRaceState::SemaphoreEventParams params;
    params.m_iSemaphorePhase = phase;
    Raise("Race/Semaphore/Phases", params);
  }
  // Comparing the whole list also checks the order and that no phase sends its action twice.
  EXPECT_EQ(box.actions, (Strings{"SemaphorePhase_0", "SemaphorePhase_1", "SemaphorePhase_3"}));
}

TEST(HudFlags, OnlyTheTargetRidersEventsSendTheirActions) {
  hudtest::HudBox box("Row", 0, {}, {"SHOW_YELLOW", "SHOW_BLUE", "SHOW_BLUE_AGAIN"});
  auto* flags = new FlagsBehaviour("flags", nullptr);
  ASSERT_TRUE(box.box.AddChild(flags));
  flags->SetTarget(CObjectId("RIDER_1"));
  // An entry is a pair in fixed order: first the event path, then the action to send when that
  // event names the target rider.
  FlagsBehaviour::Entry yellow;
  yellow.PushBack("Race/Test/HudYellow");
  yellow.PushBack("SHOW_YELLOW");
  flags->AddActionByEvent(yellow);
  FlagsBehaviour::Entry blue;
  blue.PushBack("Race/Test/HudBlue");
  blue.PushBack("SHOW_BLUE");
  flags->AddActionByEvent(blue);
  // With a path but no action the entry is dropped, which is why the handler count below is 2 and
  // not 3.
  FlagsBehaviour::Entry shortEntry;
  shortEntry.PushBack("Race/Test/HudShort");
  flags->AddActionByEvent(shortEntry);
  EXPECT_EQ(flags->GetHandlerCount(), 2);

  Raise("Race/Test/HudYellow", CAbsRace::VehicleEventParams(0, CObjectId("RIDER_0")));
  EXPECT_TRUE(box.actions.empty()) << "another participant's flag";
  Raise("Race/Test/HudYellow", CAbsRace::VehicleEventParams(1, CObjectId("RIDER_1")));
  Raise("Race/Test/HudBlue", CAbsRace::VehicleEventParams(1, CObjectId("RIDER_1")));
  EXPECT_EQ(box.actions, (Strings{"SHOW_YELLOW", "SHOW_BLUE"}));

  // A later entry for the same path replaces its action.
  FlagsBehaviour::Entry again;
  again.PushBack("Race/Test/HudBlue");
  again.PushBack("SHOW_BLUE_AGAIN");
  flags->AddActionByEvent(again);
  EXPECT_EQ(flags->GetHandlerCount(), 2);
  // The log is emptied so that the comparison sees just what the replaced entry sends; a leftover
  // first handler would add "SHOW_BLUE" to it.
  box.actions.clear();
  Raise("Race/Test/HudBlue", CAbsRace::VehicleEventParams(1, CObjectId("RIDER_1")));
  EXPECT_EQ(box.actions, Strings{"SHOW_BLUE_AGAIN"});
}

// The page binds the rider: the flags follow the participant the binding names now.
TEST(HudFlags, ABoundTargetFollowsTheRiderItNames) {
  hudtest::HudBox box("Row", 0, {}, {"SHOW_CHEQUERED"});
  auto* flags = new FlagsBehaviour("flags", nullptr);
  ASSERT_TRUE(box.box.AddChild(flags));
  FlagsBehaviour::Entry finish;
  finish.PushBack("Race/Test/HudFinished");
  finish.PushBack("SHOW_CHEQUERED");
  flags->AddActionByEvent(finish);
  // The handler is already registered at this point, so the silence comes from the missing target
  // and not from a missing subscription.
  Raise("Race/Test/HudFinished", CAbsRace::VehicleEventParams(0, CObjectId("RIDER_0")));
  EXPECT_TRUE(box.actions.empty()) << "no rider named yet";
  flags->target.Set(CObjectId("RIDER_0"));
  Raise("Race/Test/HudFinished", CAbsRace::VehicleEventParams(0, CObjectId("RIDER_0")));
  EXPECT_EQ(box.actions, Strings{"SHOW_CHEQUERED"});
  // Changing the property is enough: the entry is not added again, so the target has to be
  // compared when the event arrives, not when the handler is made.
  flags->target.Set(CObjectId("RIDER_1"));
  box.actions.clear();
  Raise("Race/Test/HudFinished", CAbsRace::VehicleEventParams(0, CObjectId("RIDER_0")));
  EXPECT_TRUE(box.actions.empty()) << "the earlier rider no longer";
  Raise("Race/Test/HudFinished", CAbsRace::VehicleEventParams(1, CObjectId("RIDER_1")));
  EXPECT_EQ(box.actions, Strings{"SHOW_CHEQUERED"});
}

TEST(HudBarPointer, ABarWithoutWidthIsMeasuredAgainEveryFrame) {
  Widget panel("Panel", nullptr);
  auto* holder = new Widget("Gauge", nullptr);
  auto* progress = new Progress("PROGRESS_Bar", nullptr);
  progress->AddChild(new Widget("BB_Area", nullptr));
  holder->AddChild(progress);
  auto* pointer = new Widget("Needle", nullptr);
  holder->AddChild(pointer);
  panel.AddChild(holder);
  auto* bar = new BarPointerBehaviour("bar", nullptr);
  ASSERT_TRUE(panel.AddChild(bar));
  // Both targets are given by widget name. "Gauge" is the holder, and the progress bar with its
  // area lies below it.
  bar->targetBar.Set("Gauge");
  bar->targetPointer.Set("Needle");
  bar->pointerValue.Set(40.0f);
  // A position that is neither the origin nor the pointer value of 40, so any write to either
  // coordinate would show.
  pointer->SetPosition(KIV::GVector2{7.0f, 3.0f});
  // The area has no clip, so no width: every frame tries again and the pointer stays.
  for (int i = 0; i < 5; ++i) bar->Update(1.0f / 60.0f);
  EXPECT_FALSE(bar->IsMeasured());
  // Five frames give five attempts: a failed measurement is not remembered as done, so a bar that
  // gets its width later can still be measured.
  EXPECT_EQ(bar->GetMeasureAttempts(), 5);
  EXPECT_FLOAT_EQ(pointer->GetPosition().x, 7.0f);
  EXPECT_FLOAT_EQ(pointer->GetPosition().y, 3.0f);
}

}  // namespace hud_value_behaviour_tests
