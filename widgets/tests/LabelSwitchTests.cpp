// The label switch: its range, step and wrap, the arrows shown only where a step changes something,
// the input codes of both groups, the clips it binds; and a new texts-check data view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "widgets/controls/LabelSwitch.h"
#include "widgets/controls/TextsCheckDataView.h"

namespace label_switch_tests {

// An input record with its direction code in the second byte.
KIV::int32 Input(int code) { return static_cast<KIV::int32>(code << 8); }

// A switch with both arrow clips bound (enabled and visible) over the range.
class LabelSwitchTest : public ::testing::Test {
 protected:
  // The names go in before the clips are offered, because a clip is matched to an arrow by its
  // name. The assertions stop a test here if either arrow stays unbound, since the tests below
  // rely on both.
  void SetUp() override {
    sw.SetClipNames("BTN_next", "BTN_prev", "TXT_Value");
    next = MakeClip("BTN_next");
    prev = MakeClip("BTN_prev");
    ASSERT_TRUE(sw.OfferPlacedObj(next.get()));
    ASSERT_TRUE(sw.OfferPlacedObj(prev.get()));
  }
  static std::unique_ptr<CZL_ZNavigationObj> MakeClip(const char* name) {
    auto clip = std::make_unique<CZL_ZNavigationObj>(0, nullptr, nullptr, nullptr);
    clip->SetName(name);
    clip->SetEnable(true);
    clip->SetVisible(true);
    return clip;
  }
  // RefreshArrows comes last so that the arrows reflect the range, index, step and wrap together.
  void Range(int min, int max, int index, int step, bool wrap) {
    sw.SetRange(min, max);
    sw.SetIndex(index);
    sw.SetStep(step);
    sw.SetWrap(wrap);
    sw.RefreshArrows();
  }
  // "<" and ">" for the arrows shown.
  std::string Arrows() {
    return std::string(sw.GetPreviousArrow().IsVisibleFlag() ? "<" : "") + (sw.GetNextArrow().IsVisibleFlag() ? ">" : "");
  }

  // The clips outlive the switch bound to them, as a movie's clips outlive its plug-ins.
  std::unique_ptr<CZL_ZNavigationObj> next, prev;
  // Members are destroyed in reverse order, so being declared last makes the switch go first,
  // while the clips it points to still exist.
  CVEK_ZOLabelSwitch sw;
};

TEST_F(LabelSwitchTest, StepsThroughTheRange) {
  struct Case {
    const char* name;
    int min, max, index, step;
    bool wrap, forward;
    int expected;
    bool changed;
    const char* arrows;
  };
  // The two rows with step 2 differ by wrap alone: 3 + 2 = 5 lies past 4, so the index stops at 4
  // without wrap and goes to the minimum, 0, with it. A step of 0 in the middle still shows both
  // arrows, while a range of one value hides them even with wrap.
  const Case cases[] = {
      {"next at the end without wrap", 0, 3, 3, 1, false, true, 3, false, "<"},
      {"previous at the start without wrap", 0, 3, 0, 1, false, false, 0, false, ">"},
      {"next in the middle", 0, 3, 1, 1, false, true, 2, true, "<>"},
      {"a step past the end is capped", 0, 4, 3, 2, false, true, 4, true, "<"},
      {"next at the end with wrap", 0, 3, 3, 1, true, true, 0, true, "<>"},
      {"previous at the start with wrap", 0, 3, 0, 1, true, false, 3, true, "<>"},
      {"a wrapping step of 2 does not carry", 0, 4, 3, 2, true, true, 0, true, "<>"},
      {"a step of 0 never moves", 0, 3, 1, 0, false, true, 1, false, "<>"},
      {"a single value with wrap hides both", 2, 2, 2, 1, true, true, 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Range(c.min, c.max, c.index, c.step, c.wrap);
    // Range has just set the index, so the flag is cleared to make HasChanged speak for the step
    // alone.
    sw.ClearChanged();
    if (c.forward) {
      sw.Next();
    } else {
      sw.Previous();
    }
    EXPECT_EQ(sw.GetIndex(), c.expected);
    EXPECT_EQ(sw.HasChanged(), c.changed);
    EXPECT_EQ(Arrows(), c.arrows);
  }
}

// The rows share one switch, so their order matters: codes 3 and 9 step forward, 2 and 8 back, and
// the index runs 2, 3, 4, 3, 2. Codes 4 and 0 then leave it at 2.
TEST_F(LabelSwitchTest, BothInputGroupsStepAndAreTaken) {
  Range(0, 5, 2, 1, false);
  struct Case {
    int code, expected;
    bool handled;
  } const cases[] = {{3, 3, true}, {9, 4, true}, {2, 3, true}, {8, 2, true}, {4, 2, false}, {0, 2, false}};
  for (const Case& c : cases) {
    // Half a second is put on the clock first. Without it an ignored code would also read 0 and
    // look like a step.
    sw.Update(0.5f);
    // The result is true when the input is passed on and false when the switch has taken it.
    const bool passed = sw.OnInputPressed(Input(c.code));
    EXPECT_EQ(!passed, c.handled) << c.code;
    EXPECT_EQ(sw.GetIndex(), c.expected) << c.code;
    EXPECT_EQ(sw.GetElapsed() == 0.0f, c.handled) << c.code;  // a step restarts the clock
  }
  EXPECT_EQ(next->GetState(), CVEK_ZOLabelSwitch::kPressedState);
}

TEST_F(LabelSwitchTest, AnArrowThatCannotBePressedLeavesTheInput) {
  Range(0, 5, 2, 1, false);
  next->SetVisible(false);
  EXPECT_TRUE(sw.OnInputPressed(Input(3)));
  EXPECT_EQ(sw.GetIndex(), 2);
  // The previous arrow is still bound and visible here, so the refusal comes from this switch-wide
  // setting.
  sw.SetInputAccepted(false);
  EXPECT_TRUE(sw.OnInputPressed(Input(2)));
  EXPECT_EQ(sw.GetIndex(), 2);
  EXPECT_EQ(sw.OnPlacedObjRemoved(prev.get()), 0);
}

TEST_F(LabelSwitchTest, ATextListSetsTheRangeAndShowsItsEntries) {
  TextLib::TextEntry list[5];
  const char16_t* const names[5] = {u"a", u"b", u"c", u"d", u"e"};
  for (int i = 0; i < 5; ++i) list[i].SetLiteral(names[i]);
  // Five entries give the range 0 to 4, so starting at index 4 leaves just the previous arrow.
  sw.SetTextList(list, 5, 4, false);
  EXPECT_EQ(sw.GetIndex(), 4);
  EXPECT_EQ(Arrows(), "<");
  EXPECT_TRUE(sw.GetLabel().GetText() == list[4]);
  sw.Previous();
  EXPECT_TRUE(sw.GetLabel().GetText() == list[3]);
  EXPECT_EQ(Arrows(), "<>");
}

TEST(TextsCheckDataViewTest, ANewViewHas25EmptyTextsAndNoErrors) {
  Widgets::DataView::TextsCheckDataView view;
  EXPECT_EQ(view.GetClassID().GetId(), CObjectId("TextsCheckDataView"));
  auto* texts = view.FindByPath("ErrorTexts");
  ASSERT_EQ(texts, &view.errorTexts);
  EXPECT_EQ(view.errorTexts.GetCount(), 25u);
  EXPECT_EQ(view.errorTexts.GetCountModel().value, 25u);
  ASSERT_NE(view.FindByPath("ErrorTexts/Count"), nullptr);
  ASSERT_NE(view.FindByPath("ErrorTexts/24"), nullptr);
  // The entries are addressed by number from 0, so the count itself is the first path that finds
  // nothing.
  EXPECT_EQ(view.FindByPath("ErrorTexts/25"), nullptr);
  EXPECT_TRUE(view.errorTexts.Item(0)->value == TextLib::TextEntry());
  ASSERT_EQ(view.FindByPath("ErrorsCount"), &view.errorsCount);
  EXPECT_EQ(view.errorsCount.value, 0u);
  // Create returns a plain pointer that the caller owns, hence the unique_ptr.
  std::unique_ptr<Widgets::DataView::IModel> made(Widgets::DataView::TextsCheckDataView::Create());
  EXPECT_NE(dynamic_cast<Widgets::DataView::TextsCheckDataView*>(made.get()), nullptr);
}

}  // namespace label_switch_tests
