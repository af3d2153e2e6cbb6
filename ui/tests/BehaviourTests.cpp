// Widget behaviours driven by game values: visibility logic, shaking, pulsing and the effect factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/behaviours/WidgetBehaviours.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/MetaContainer.h"

using KIV::GColor;

namespace behaviourtest {

// The game values behind the behaviours, published as "BehaviourTest".
struct Flags {
  KIV::GBool On = false;
  KIV::GReal Value = 0.0f;
  static KIV::Metadata::Class* GetMetadata() {
    // Each property is a name with the offset and size of its field, so a path such as
    // "BehaviourTest/On" leads to an address inside the registered object.
    return DescribeClass<Flags, 2>({"BehaviourTestFlags"}, [](ClassProperties& p) {
      p.Add<GBool>("On", offsetof(Flags, On), sizeof(GBool));
      p.Add<GReal>("Value", offsetof(Flags, Value), sizeof(GReal));
    });
  }
};

class BehaviourTest : public ::testing::Test {
 protected:
  // The registry keeps a pointer into this fixture, so TearDown has to remove the entry before the
  // flags go away.
  void SetUp() override { KIV::MetadataRegistry::AddEntry("BehaviourTest", &flags, Flags::GetMetadata()); }
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry("BehaviourTest");
    // The seed source is shared by all shake behaviours, so it is reset here to keep one test's
    // source out of the next.
    UI::ShakeEffectBehaviour::SetSeedSource(nullptr);
  }
  // b attached to widget, its parameter naming the flag.
  template <typename B>
  B& Attach(UI::Widget& widget, B* b, const char* parameter = "BehaviourTest/On") {
    // The path is the registry entry's name, a slash and the property's name.
    b->Parameter.SetText(parameter);
    widget.Behaviours.PushBack(b);
    widget.AttachBehaviours();
    return *b;
  }

  Flags flags;
};

std::int64_t g_seed = 1;
// Every call gives a new seed, yet each run gives the same series: 7920, then 15839 and so on.
std::int64_t TestSeed() { return g_seed += 7919; }

}  // namespace behaviourtest

using behaviourtest::BehaviourTest;
using behaviourtest::Flags;

TEST_F(BehaviourTest, VisibleLogicTable) {
  using V = UI::WidgetVisibleBehaviour;
  // New Visible for (flag, current visible) = (F,F), (F,T), (T,F), (T,T).
  struct Case {
    // Kept as an int so that the table can also hold 17, which is none of the listed logic values.
    int logic;
    bool result[4];
  } const cases[] = {
      {V::UpdateValueSet, {false, false, true, true}},    {V::UpdateValueAnd, {false, false, false, true}},
      {V::UpdateValueOr, {false, true, true, true}},      {V::UpdateValueSetNot, {true, true, false, false}},
      {V::UpdateValueAndNot, {false, true, false, false}}, {V::UpdateValueOrNot, {true, true, false, true}},
      {17, {false, true, false, true}},  // unknown: unchanged
  };
  for (const Case& c : cases) {
    // Bit 1 of i is the flag and bit 0 the current visibility, matching the column order. For i =
    // 1 the flag is false and the widget visible, so UpdateValueAndNot gives true: visible and not
    // flag.
    for (int i = 0; i < 4; ++i) {
      // A new widget for every case keeps the visibility left by one case out of the next.
      UI::Widget widget;
      auto& b = Attach(widget, MemNew<V>());
      b.Logic = static_cast<V::UpdateValueLogic>(c.logic);
      flags.On = (i & 2) != 0;
      widget.Visible = (i & 1) != 0;
      widget.Update(0.016f);
      EXPECT_EQ(static_cast<bool>(widget.Visible), c.result[i]) << "logic " << c.logic << " case " << i;
    }
  }
}

TEST_F(BehaviourTest, UnresolvedParameterReadsFalseAndResolvesOnceFound) {
  UI::Widget widget;
  // Logic is left at its default, which behaves like UpdateValueSet here: visibility simply
  // follows the flag.
  auto& b = Attach(widget, MemNew<UI::WidgetVisibleBehaviour>(), "BehaviourTestLater/On");
  widget.Update(0.0f);
  EXPECT_FALSE(widget.Visible) << "unresolved: hidden";
  EXPECT_FALSE(b.IsResolved());
  Flags later;
  later.On = true;
  KIV::MetadataRegistry::AddEntry("BehaviourTestLater", &later, Flags::GetMetadata());
  widget.Update(0.0f);
  EXPECT_TRUE(widget.Visible) << "retried every frame until found";
  // Removing the entry does not undo a lookup that has already succeeded. The behaviour goes on
  // reading the address it found, so the object behind it has to outlive the updates.
  KIV::MetadataRegistry::RemoveEntry("BehaviourTestLater");
  later.On = false;
  widget.Update(0.0f);
  EXPECT_FALSE(widget.Visible) << "the kept address is read each frame";
  // Detaching forgets the kept address. That matters here because later is declared after widget
  // and so is destroyed before it.
  widget.DetachBehaviours();
  EXPECT_FALSE(b.IsResolved());

  UI::Widget other;
  auto& any = Attach(other, MemNew<UI::WidgetParameterBehaviour>(), "BehaviourTest/Value");
  other.Update(0.0f);
  // The value is handed out as the address of the field itself, which is why a number works as
  // well as a flag.
  EXPECT_EQ(any.GetValue(), &flags.Value);
}

TEST_F(BehaviourTest, ShakeStaysWithinHalfItsOffsetAndReturnsExactlyToRest) {
  UI::ShakeEffectBehaviour::SetSeedSource(&behaviourtest::TestSeed);
  UI::Widget widget;
  widget.Position = {100, -50, 3};
  auto& shake = Attach(widget, MemNew<UI::ShakeEffectBehaviour>());
  // Offset is the full width of the shake, so 10 allows 5 to either side of the rest position.
  shake.Offset = 10.0f;
  flags.On = true;
  int jolts = 0;
  KIV::GVector3 last = widget.Position;
  for (int frame = 0; frame < 60; ++frame) {
    widget.Update(0.025f);
    EXPECT_LE(std::fabs(widget.Position.x - 100.0f), 5.0f);
    EXPECT_LE(std::fabs(widget.Position.y + 50.0f), 5.0f);
    EXPECT_EQ(widget.Position.z, 3.0f);
    // A jolt is recognised by a changed position; between jolts the widget stays where the last
    // one put it.
    if (widget.Position.x != last.x || widget.Position.y != last.y) ++jolts;
    last = widget.Position;
  }
  // The first jolt at once, then one each time 0.1 s have run out (every fifth frame of 0.025 s).
  EXPECT_GE(jolts, 11);
  // Jolts on frames 0, 5, 10 up to 55 make 12 in 60 frames, and the bounds leave one to spare on
  // either side.
  EXPECT_LE(jolts, 13);
  flags.On = false;
  widget.Update(0.025f);
  // Compared exactly on purpose: adding and subtracting offsets could leave a rounding error, and
  // the rest position must come back without one.
  EXPECT_EQ(widget.Position.x, 100.0f);
  EXPECT_EQ(widget.Position.y, -50.0f);
}

TEST_F(BehaviourTest, PulseShowsItsMidpointAtOnceAndWhiteWhenTheFlagDrops) {
  UI::Widget widget;
  auto& pulse = Attach(widget, MemNew<UI::PulseEffectBehaviour>());
  pulse.Color1 = GColor(0, 0, 0, 0);
  pulse.Color2 = GColor(200, 100, 255, 255);
  flags.On = true;
  widget.Update(0.0f);
  // The blend weight is (sin + 1) / 2, which is 0.5 at the start: 200 becomes 100, and 255 becomes
  // 127.5, cut to 127.
  EXPECT_EQ(widget.Color, GColor(100, 50, 127, 127)) << "sin 0: halfway";
  // The phase moves by one radian per second here, so a step of pi / 2 brings the sine to 1 and
  // the weight to Color2 alone.
  widget.Update(3.14159265f / 2.0f);
  EXPECT_EQ(widget.Color, GColor(200, 100, 255, 255)) << "crest";
  flags.On = false;
  widget.Update(0.5f);
  EXPECT_EQ(widget.Color, GColor(255, 255, 255, 255));
}

TEST_F(BehaviourTest, EffectFactorTable) {
  struct Case {
    // The factor is (v - min) / (max - min), held to 0..1 and raised to linearity: 50 in 0..100
    // with linearity 2 gives 0.5 * 0.5 = 0.25. A reversed range works too: (25 - 100) / (0 - 100)
    // = 0.75. With min equal to max, a value that reaches the limit gives 1 and a lower one 0. The
    // NAN and negative power rows pin the result to 1, so neither NAN nor infinity reaches a
    // widget.
    float v, min, max, linearity, t;
  } const cases[] = {
      {50, 0, 100, 2, 0.25f}, {50, 0, 100, 1, 0.5f},  {-5, 0, 100, 1, 0.0f}, {500, 0, 100, 1, 1.0f},
      {3, 3, 3, 1, 1.0f},     {2, 3, 3, 1, 0.0f},     {NAN, 0, 1, 1, 1.0f},  {0, 0, 1, -1, 1.0f},
      {25, 100, 0, 1, 0.75f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(UI::EffectTransformBehaviour::Factor(c.v, c.min, c.max, c.linearity), c.t)
        << c.v << " in " << c.min << ".." << c.max << " ^" << c.linearity;
  }
}

TEST_F(BehaviourTest, EffectMovesTintsAndTurnsOnlyATransformWidget) {
  flags.Value = 50.0f;
  auto make = [](UI::Widget& owner) -> UI::EffectTransformBehaviour& {
    auto* b = MemNew<UI::EffectTransformBehaviour>();
    b->m_Query.SetText("BehaviourTest/Value");
    // The lower limit and the linearity keep their defaults, under which a value of 50 gives a
    // factor of 0.5.
    b->MaxValue = 100.0f;
    b->MaxOffset = {10, -20, 0};
    b->MaxRotationZ = 2.0f;
    b->FirstColor = GColor(0, 0, 0, 255);
    b->SecondColor = GColor(255, 255, 255, 255);
    owner.Behaviours.PushBack(b);
    owner.AttachBehaviours();
    return *b;
  };
  UI::TransformWidget turn;
  turn.Position = {99, 99, 0};
  make(turn);
  turn.Update(0.0f);
  // Every effect is its maximum times the factor 0.5: x is 10 * 0.5, y is -20 * 0.5, the angle 2 *
  // 0.5, and each colour channel 127.5 cut to 127. The old position of 99 plays no part.
  EXPECT_FLOAT_EQ(turn.Position.x, 5.0f) << "the offset replaces the position";
  EXPECT_FLOAT_EQ(turn.Position.y, -10.0f);
  EXPECT_EQ(turn.Color, GColor(127, 127, 127, 255));
  EXPECT_FLOAT_EQ(turn.Z_Angle, 1.0f);
  EXPECT_FLOAT_EQ(turn.X_Angle, 0.0f) << "a zero maximum leaves the angle";

  // A Container is no TransformWidget, so the same behaviour moves it without having an angle to
  // set.
  UI::Container plain;
  auto& b = make(plain);
  flags.Value = 100.0f;
  plain.Update(0.0f);
  EXPECT_FLOAT_EQ(plain.Position.x, 10.0f);
  EXPECT_FLOAT_EQ(b.GetFactor(), 1.0f);

  // The changed query text is picked up by the next update without attaching again, and the
  // earlier value of 100 is not kept.
  b.m_Query.SetText("BehaviourTest/Missing");
  plain.Update(0.0f);
  EXPECT_FLOAT_EQ(b.GetFactor(), 0.0f) << "no result is the value 0";
}
