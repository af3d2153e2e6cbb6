// The interpolation behaviour: its curves, steps of no duration, play/pause/stop and integer targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/behaviours/Interpolation.h"
#include "widgets/core/Widget.h"

namespace interpolation_tests {

using namespace Widgets;
using DataView::StringArray;
using DataView::WrappedProperty;

// A step is described by texts in fixed order: start value, end value, duration in seconds, curve
// name and an optional curve parameter.
StringArray<64> Items(std::initializer_list<const char*> texts) {
  StringArray<64> items;
  for (const char* t : texts) items.PushBack(t);
  return items;
}

// Logs the interpolation's own notifications that reach the widget.
class Heard : public TBehaviour<UIElement> {
 public:
  explicit Heard(std::vector<std::string>* log) : TBehaviour("heard", nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const char* name : {"INTERPOLATION_STARTED", "INTERPOLATION_PAUSED", "INTERPOLATION_STOPPED",
                             "INTERPOLATION_FINISHED"}) {
      // Skips the 14 characters of "INTERPOLATION_", so "INTERPOLATION_PAUSED" is logged as
      // "PAUSED". A name added to the list needs the same prefix.
      if (action == CObjectId(name)) m_log->push_back(name + 14);
    }
    return false;
  }

 private:
  std::vector<std::string>* m_log;
};

// The log behaviour is attached before the interpolation, so it is already in place for the first
// notification. Commands go in through the widget, as they would from a page, and not by direct
// calls.
struct Rig {
  Widget widget{"w", nullptr};
  Interpolation* interpolation = new Interpolation("interp", nullptr);
  std::vector<std::string> log;
  Rig() {
    widget.AddChild(new Heard(&log));
    widget.AddChild(interpolation);
  }
  void Send(const char* name) { widget.Notify(CObjectId(name), KIV::GVariant()); }
};

TEST(InterpolationCurves, ValuesByName) {
  using namespace InterpolationFunctions;
  // Worked by hand with parameter 2: easeOut at 0.5 is 1 - 0.5² = 0.75, and easeIn maps that 0.75
  // back to 0.5. Likewise expIn squares 0.5 to 0.25, and expOut takes the root of 0.25.
  const struct {
    const char* name;
    float p, x, y;
  } cases[] = {
      {"easeInOut", 5.0f, 0.5f, 0.5f}, {"easeOut", 2.0f, 0.5f, 0.75f}, {"easeIn", 2.0f, 0.75f, 0.5f},
      {"expIn", 2.0f, 0.5f, 0.25f},    {"expOut", 2.0f, 0.25f, 0.5f},  {"linear", 5.0f, 0.3f, 0.3f},
      {"easeInOut", 5.0f, 0.0f, 0.0f}, {"easeInOut", 5.0f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    auto curve = Create(c.name, c.p);
    ASSERT_NE(curve, nullptr) << c.name;
    EXPECT_NEAR(curve->Evaluate(c.x), c.y, 1e-6f) << c.name;
  }
  // An unknown name yields null, so a caller has to check the result before evaluating.
  EXPECT_EQ(Create("bounce", 5.0f), nullptr);
  EXPECT_EQ(Create("Linear", 5.0f), nullptr);  // names are exact
}

TEST(InterpolationSteps, ShortListsIgnoredDefaultParameterAndUnknownCurve) {
  Interpolation interpolation("i", nullptr);
  interpolation.AddStep(Items({"0", "1", "2"}));
  EXPECT_EQ(interpolation.GetStepCount(), 0);
  interpolation.AddStep(Items({"0", "1", "2", "easeInOut"}));
  // A step with an unknown curve is still stored and counted; only lists with fewer than four
  // texts are dropped.
  interpolation.AddStep(Items({"0", "1", "2", "wobble"}));
  ASSERT_EQ(interpolation.GetStepCount(), 2);
  // Step names count from 1 while GetStep counts from 0.
  EXPECT_STREQ(interpolation.GetStep(0)->GetName(), "InterpolationStep_1");
  EXPECT_FLOAT_EQ(interpolation.GetStep(0)->GetDuration(), 2.0f);
  EXPECT_TRUE(interpolation.GetStep(0)->HasCurve());
  EXPECT_FALSE(interpolation.GetStep(1)->HasCurve());

  // An unknown curve writes nothing, but its time runs out.
  WrappedProperty<float> target(9.0f);
  interpolation.GetStep(1)->Update(1.0f, &target);
  EXPECT_FLOAT_EQ(target.GetValue(), 9.0f);
  interpolation.GetStep(1)->Update(1.0f, &target);
  EXPECT_TRUE(interpolation.GetStep(1)->IsFinished());
}

// With no duration, elapsed time over duration cannot be used as progress. A frame of 0 seconds
// leaves the start value 10, a longer one the end value 20, and the step is finished either way.
TEST(InterpolationSteps, ZeroDurationEndsAtOnceAtStartOrEnd) {
  for (float dt : {0.0f, 0.016f}) {
    Interpolation interpolation("i", nullptr);
    interpolation.AddStep(Items({"10", "20", "0", "linear"}));
    WrappedProperty<float> target(0.0f);
    interpolation.GetStep(0)->Update(dt, &target);
    EXPECT_TRUE(interpolation.GetStep(0)->IsFinished());
    EXPECT_FLOAT_EQ(target.GetValue(), dt > 0.0f ? 20.0f : 10.0f);
  }
}

TEST(InterpolationPlay, PausePlayStopAndFinish) {
  Rig rig;
  rig.interpolation->AddStep(Items({"0", "10", "1", "linear"}));
  rig.interpolation->AddStep(Items({"10", "0", "1", "linear"}));
  WrappedProperty<float> target(0.0f);
  rig.interpolation->SetTarget(&target);

  rig.interpolation->Update(0.5f);  // stopped: nothing
  EXPECT_FLOAT_EQ(target.GetValue(), 0.0f);
  rig.Send("PLAY_INTERPOLATION");
  rig.interpolation->Update(0.5f);
  EXPECT_FLOAT_EQ(target.GetValue(), 5.0f);
  rig.Send("PAUSE_INTERPOLATION");
  // Time that passes during the pause must not count: the next 0.25 s lead from 5 to 7.5, not to
  // 10.
  rig.interpolation->Update(0.25f);
  EXPECT_FLOAT_EQ(target.GetValue(), 5.0f);
  rig.Send("PLAY_INTERPOLATION");  // goes on where it was
  rig.interpolation->Update(0.25f);
  EXPECT_FLOAT_EQ(target.GetValue(), 7.5f);
  rig.interpolation->Update(0.25f);  // first step ends; the second starts next frame
  EXPECT_FLOAT_EQ(target.GetValue(), 10.0f);
  EXPECT_EQ(rig.interpolation->GetCurrentStep(), rig.interpolation->GetStep(1));
  rig.interpolation->Update(0.5f);
  EXPECT_FLOAT_EQ(target.GetValue(), 5.0f);

  rig.Send("STOP_INTERPOLATION");
  EXPECT_EQ(rig.interpolation->GetPlayState(), Interpolation::kStopped);
  rig.Send("PLAY_INTERPOLATION");  // from the first step again
  rig.interpolation->Update(0.25f);
  EXPECT_FLOAT_EQ(target.GetValue(), 2.5f);
  // The first step has 0.75 s left, and this update ends it. The second step needs an update of
  // its own, hence the two calls.
  rig.interpolation->Update(1.0f);
  rig.interpolation->Update(1.0f);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.0f);
  EXPECT_EQ(rig.interpolation->GetPlayState(), Interpolation::kStopped);
  // Resuming after a pause logs "STARTED" again. Running out logs "FINISHED" without "STOPPED",
  // although the state is kStopped in both cases.
  EXPECT_EQ(rig.log, (std::vector<std::string>{"STARTED", "PAUSED", "STARTED", "STOPPED", "STARTED", "FINISHED"}));
}

TEST(InterpolationPlay, IntegerTargetTruncatesAndNoStepsFinishAtOnce) {
  Rig rig;
  rig.interpolation->AddStep(Items({"0", "3", "3", "linear"}));
  // -1 is not on the way from 0 to 3, so the first 0 seen proves that even an update of 0 seconds
  // writes the start value.
  WrappedProperty<int> target(-1);
  rig.interpolation->SetTarget(&target);
  rig.Send("PLAY_INTERPOLATION");
  std::vector<int> seen;
  for (float dt : {0.0f, 1.0f, 1.0f, 1.0f}) {
    rig.interpolation->Update(dt);
    seen.push_back(target.GetValue());
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));

  Rig empty;
  // No update is needed: with no steps the play command itself ends the run. The end is announced
  // from within the start, so "FINISHED" is logged before "STARTED".
  empty.Send("PLAY_INTERPOLATION");
  EXPECT_EQ(empty.interpolation->GetPlayState(), Interpolation::kStopped);
  EXPECT_EQ(empty.log, (std::vector<std::string>{"FINISHED", "STARTED"}));
}

}  // namespace interpolation_tests
