// The race screens' widget behaviours: the selected item's jitter, the pulse, the two scrub sweeps
// (only while their vehicle query finds one) and the mud on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include <string>
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "screens/race/ScreenMudBehaviour.h"
#include "screens/race/ScrubOverprintBehaviour.h"
#include "screens/race/ScrubResultBehaviour.h"
#include "screens/race/ZEPulseBehaviour.h"
#include "screens/race/ZESelectedBehaviour.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/MetaContainer.h"
#include "vehicle/ZL_BaseVehicle.h"

using KIV::GColor;

namespace race_screen_behaviour_tests {

constexpr const char* kHighlighted = "Physics.Vehicles.Highlighed";

struct Values {
  KIV::GReal Dirt = 1.0f;
  KIV::GReal Speed = 1.0f;
  KIV::GBool Flag = true;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<Values, 3>({"RaceScreenBehaviourTestValues"}, [](ClassProperties& p) {
      p.Add<GReal>("Dirt", offsetof(Values, Dirt), sizeof(GReal));
      p.Add<GReal>("Speed", offsetof(Values, Speed), sizeof(GReal));
      p.Add<GBool>("Flag", offsetof(Values, Flag), sizeof(GBool));
    });
  }
};

std::int64_t g_seed = 1;
std::int64_t TestSeed() { return g_seed += 7919; }

class RaceScreenBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override { KIV::MetadataRegistry::AddEntry("MudTest", &values, Values::GetMetadata()); }
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry("MudTest");
    KIV::MetadataRegistry::RemoveEntry(kHighlighted);
    ZESelectedBehaviour::SetSeedSource(nullptr);
  }
  template <typename B>
  B& Attach(UI::Widget& widget, B* b) {
    widget.Behaviours.PushBack(b);
    widget.AttachBehaviours();
    return *b;
  }
  // A screen of 1000 x 500 with n sprites of 10 x 10.
  static UI::Container* MudScreen(int n) {
    auto* screen = MemNew<UI::Container>();
    screen->Size = KIV::GVector3{1000.0f, 500.0f, 0.0f};
    for (int i = 0; i < n; ++i) {
      auto* sprite = MemNew<UI::Widget>();
      sprite->Size = KIV::GVector3{10.0f, 10.0f, 0.0f};
      screen->AddChild(sprite);
    }
    return screen;
  }
  static int Shown(const UI::Container& screen) {
    int n = 0;
    for (const UI::Widget* child : screen.Children) n += child->Visible ? 1 : 0;
    return n;
  }
  Values values;
};

TEST_F(RaceScreenBehaviourTest, ReflectedDefaultsAreThePagesStartingValues) {
  // A page names each class by its metadata name and gets these values for what it leaves out.
  ZESelectedBehaviour selected;
  EXPECT_FLOAT_EQ(selected.MinTime, 0.1f);
  EXPECT_FLOAT_EQ(selected.MaxTime, 0.1f);
  EXPECT_FLOAT_EQ(selected.Offset, 10.0f);
  EXPECT_FLOAT_EQ(ZEPulseBehaviour().Frequency, 10.0f);
  ScrubOverprintBehaviour scrub;
  EXPECT_FLOAT_EQ(scrub.Freq, 2.0f);
  EXPECT_EQ(scrub.TargetName, KIV::TString<char>(kHighlighted));
  ScrubResultBehaviour result;
  EXPECT_FLOAT_EQ(result.Freq, 10.0f);
  EXPECT_FLOAT_EQ(result.Linearity, 1.0f);
  ScreenMudBehaviour mud;
  EXPECT_EQ(mud.NumMuds, 10);
  EXPECT_FLOAT_EQ(mud.MudDropRate, 5.0f);
  EXPECT_FLOAT_EQ(mud.AngleTo, 6.2831855f);
  EXPECT_FLOAT_EQ(mud.MinDistance, 0.3f);
  struct Named {
    KIV::Metadata::Class* metadata;
    const char* name;
    int properties;
  } const classes[] = {{ZESelectedBehaviour::GetMetadata(), "ZESelectedBehaviour", 3},
                       {ZEPulseBehaviour::GetMetadata(), "ZEPulseBehaviour", 3},
                       {ScrubOverprintBehaviour::GetMetadata(), "ScrubOverprintBehaviour", 6},
                       {ScrubResultBehaviour::GetMetadata(), "ScrubResultBehaviour", 7},
                       {ScreenMudBehaviour::GetMetadata(), "ScreenMudBehaviour", 9}};
  for (const Named& c : classes) {
    ASSERT_NE(c.metadata, nullptr) << c.name;
    // How a page's ClassID finds the class that creates the behaviour.
    EXPECT_EQ(UI::WidgetBehaviour::GetMetadata()->FindInFamily(KIV::Hash64(c.name)), c.metadata) << c.name;
    EXPECT_EQ(c.metadata->GetPropertyCount(), c.properties) << c.name;
  }
}

TEST_F(RaceScreenBehaviourTest, SelectedJitterStaysWithinHalfTheOffsetAndNeverDrifts) {
  ZESelectedBehaviour::SetSeedSource(&TestSeed);
  UI::Widget widget;
  widget.Position = KIV::GVector3{100.0f, 50.0f, 3.0f};
  auto& b = Attach(widget, MemNew<ZESelectedBehaviour>());
  int jumps = 0;
  KIV::GVector3 last = widget.Position;
  for (int frame = 0; frame < 600; ++frame) {
    widget.Update(1.0f / 60.0f);
    const KIV::GVector3 applied = b.GetAppliedOffset();
    EXPECT_LE(std::fabs(applied.x), 5.0f);
    EXPECT_LE(std::fabs(applied.y), 5.0f);
    // The page's position plus the one offset applied now: the earlier ones were taken off.
    EXPECT_NEAR(widget.Position.x, 100.0f + applied.x, 1e-3f);
    EXPECT_NEAR(widget.Position.y, 50.0f + applied.y, 1e-3f);
    EXPECT_FLOAT_EQ(widget.Position.z, 3.0f);
    if (widget.Position.x != last.x || widget.Position.y != last.y) ++jumps;
    last = widget.Position;
  }
  // Ten seconds at one jump every 0.1 s (a frame late each time: 7 frames a jump).
  EXPECT_GE(jumps, 80);
  EXPECT_LE(jumps, 100);
}

TEST_F(RaceScreenBehaviourTest, PulseFollowsTheSineBetweenItsColours) {
  UI::Widget widget;
  auto& b = Attach(widget, MemNew<ZEPulseBehaviour>());
  b.Frequency = 1.0f;
  b.FirstColor = GColor(0, 0, 0, 255);
  b.SecondColor = GColor(255, 100, 0, 255);
  const float quarter = static_cast<float>(M_PI / 2.0);
  widget.Update(quarter);  // sin = 1: the second colour
  EXPECT_EQ(widget.Color, GColor(255, 100, 0, 255));
  widget.Update(2.0f * quarter);  // sin = -1: the first
  EXPECT_EQ(widget.Color, GColor(0, 0, 0, 255));
  widget.Update(quarter);  // sin = 0: half way, truncated
  EXPECT_NEAR(widget.Color.r, 127, 1);
  EXPECT_NEAR(widget.Color.g, 50, 1);
}

TEST_F(RaceScreenBehaviourTest, ScrubSweepsLinearlyAndStartsOverOnlyWhileItsVehicleIsFound) {
  UI::TransformWidget widget;
  auto& b = Attach(widget, MemNew<ScrubOverprintBehaviour>());
  b.MaxOffset = KIV::GVector3{20.0f, -10.0f, 0.0f};
  b.MaxRotation = 1.0f;
  b.FirstColor = GColor(0, 0, 0, 0);
  b.SecondColor = GColor(200, 200, 200, 200);
  b.Freq = 2.0f;
  widget.Position = KIV::GVector3{7.0f, 7.0f, 7.0f};
  widget.Update(0.5f);
  // No vehicle: the widget is left as it is and the sweep does not run.
  EXPECT_FLOAT_EQ(widget.Position.x, 7.0f);
  EXPECT_FLOAT_EQ(b.GetElapsed(), 0.0f);

  CZL_BaseVehicle vehicle;
  KIV::MetadataRegistry::AddEntry(kHighlighted, &vehicle, CZL_BaseVehicle::GetMetadata());
  // g = 1 - t / 2 at t = 0.5, 1.0, 1.5, 2.0, then 0.5 again.
  const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.75f};
  for (float g : expected) {
    widget.Update(0.5f);
    EXPECT_NEAR(widget.Position.x, 20.0f * g, 1e-4f);
    EXPECT_NEAR(widget.Position.y, -10.0f * g, 1e-4f);
    EXPECT_NEAR(widget.Z_Angle, g, 1e-4f);
    EXPECT_NEAR(widget.Color.r, 200.0f * g, 1.0f);
  }
}

TEST_F(RaceScreenBehaviourTest, ScrubResultBlendsNormalToWinAndASweepWithoutAPeriodWaits) {
  CZL_BaseVehicle vehicle;
  KIV::MetadataRegistry::AddEntry(kHighlighted, &vehicle, CZL_BaseVehicle::GetMetadata());
  UI::Widget widget;
  auto& b = Attach(widget, MemNew<ScrubResultBehaviour>());
  b.NormalColor = GColor(10, 10, 10, 255);
  b.WinColor = GColor(250, 10, 10, 255);
  b.LooseColor = GColor(0, 0, 250, 255);
  b.Linearity = 2.0f;
  widget.Update(5.0f);  // t / Freq = 0.5: g = 1 - 0.25
  EXPECT_NEAR(widget.Color.r, 10 + 240 * 0.75f, 1.0f);
  EXPECT_EQ(widget.Color.b, 10);

  // A page file's zero, negative or undefined period must not hang the frame in the fold.
  const float periods[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  for (float freq : periods) {
    EXPECT_FLOAT_EQ(ScrubOverprintBehaviour::AdvanceSweep(0.3f, 0.1f, freq), 0.3f) << freq;
  }
  // A long frame folds in one step to where the repeated subtraction would stop.
  EXPECT_NEAR(ScrubOverprintBehaviour::AdvanceSweep(0.0f, 1e6f + 0.5f, 2.0f), 0.5f, 0.1f);
  EXPECT_FLOAT_EQ(ScrubOverprintBehaviour::AdvanceSweep(1.0f, 3.0f, 2.0f), 2.0f);
  EXPECT_FLOAT_EQ(ScrubOverprintBehaviour::SweepFactor(1.0f, 2.0f, -1.0f), 0.0f);
}

TEST_F(RaceScreenBehaviourTest, MudClonesItsSpritesAndDropsOneEveryFifthOfASecondUntilAllShow) {
  UI::Container* screen = MudScreen(2);
  auto& b = Attach(*screen, MemNew<ScreenMudBehaviour>());
  b.Parameter.SetText("MudTest/Dirt");
  b.Parameter2.SetText("MudTest/Speed");
  ASSERT_EQ(screen->Children.Count(), 10);
  EXPECT_EQ(Shown(*screen), 0);
  std::srand(5);
  // Rate 5 with both values at 1: the accumulator passes 0.2 on the 13th frame of 1/60 s.
  int frame = 0;
  int firstShown = -1;
  for (; frame < 200 && Shown(*screen) < 10; ++frame) {
    screen->Update(1.0f / 60.0f);
    if (firstShown < 0 && Shown(*screen) == 1) firstShown = frame + 1;
  }
  EXPECT_EQ(firstShown, 13);
  EXPECT_EQ(Shown(*screen), 10);
  EXPECT_EQ(frame, 130);
  for (const UI::Widget* mud : screen->Children) {
    // size 250-300 (a quarter to 0.3 of the width), centre within half the height's radius.
    EXPECT_GE(mud->Size.x, 250.0f - 1e-3f);
    EXPECT_LE(mud->Size.x, 300.0f + 1e-3f);
    EXPECT_FLOAT_EQ(mud->Size.x, mud->Size.y);
  }
  // Full: the next drops wait for a splash to fade below alpha 4 (the first fades after 252 frames).
  int frames = 0;
  while (Shown(*screen) == 10 && frames < 400) {
    screen->Update(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_GT(frames, 100);
  EXPECT_LT(frames, 260);
  MemDelete(screen);
}

TEST_F(RaceScreenBehaviourTest, MudFallsOnOneRayWhenTheAnglesMeetAndNotWithoutItsValues) {
  UI::Container* screen = MudScreen(1);
  auto* mud = MemNew<ScreenMudBehaviour>();
  mud->NumMuds = 3;
  mud->AngleFrom = mud->AngleTo = 0.0f;  // straight along +y from the centre
  mud->SizeFrom = mud->SizeTo = 0.1f;
  auto& b = Attach(*screen, mud);
  ASSERT_EQ(Shown(*screen), 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(b.DropMud());
  EXPECT_FALSE(b.DropMud());
  for (const UI::Widget* mud : screen->Children) {
    EXPECT_FLOAT_EQ(mud->Position.x, 500.0f - 50.0f);
    // distance 0.15 to 0.5 of the height from the centre.
    EXPECT_GE(mud->Position.y + 50.0f, 250.0f + 0.15f * 500.0f - 1e-2f);
    EXPECT_LE(mud->Position.y + 50.0f, 250.0f + 0.5f * 500.0f + 1e-2f);
  }

  // Names that find nothing, a value that is no number and a rate of zero: no mud falls.
  struct Case {
    const char* parameter;
    float rate;
  } const cases[] = {{"MudTest/Nothing", 5.0f}, {"MudTest/Flag", 5.0f}, {"", 5.0f}, {"MudTest/Dirt", 0.0f},
                     {"MudTest/Dirt", -3.0f}};
  for (const Case& c : cases) {
    UI::Container* quiet = MudScreen(1);
    auto* q = MemNew<ScreenMudBehaviour>();
    q->NumMuds = 4;
    q->Parameter.SetText(c.parameter);
    q->MudDropRate = c.rate;
    Attach(*quiet, q);
    if (std::string(c.parameter) == "MudTest/Flag") values.Flag = false;
    for (int frame = 0; frame < 120; ++frame) quiet->Update(1.0f / 60.0f);
    EXPECT_EQ(Shown(*quiet), 0) << c.parameter << " at rate " << c.rate;
    MemDelete(quiet);
  }
  MemDelete(screen);
}

TEST_F(RaceScreenBehaviourTest, MudMakesNoMoreSpritesThanItsCapAndNoneWithoutChildren) {
  UI::Container* empty = MudScreen(0);
  Attach(*empty, MemNew<ScreenMudBehaviour>());
  EXPECT_EQ(empty->Children.Count(), 0);
  MemDelete(empty);

  UI::Container* screen = MudScreen(1);
  auto* b = MemNew<ScreenMudBehaviour>();
  b->NumMuds = 1000000;
  Attach(*screen, b);
  EXPECT_EQ(screen->Children.Count(), ScreenMudBehaviour::kMaxMuds);
  MemDelete(screen);
}

}  // namespace race_screen_behaviour_tests
