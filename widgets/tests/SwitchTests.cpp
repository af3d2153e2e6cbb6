// The switches: arrows at the ends of the list, read-only, the value from the descriptor against
// the value from a data model, input on the focused root, the slider's bar and the model registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/switches/Switch.h"
#include "widgets/tables/ZTK_ListModel.h"

namespace switch_tests {

using Widgets::InputRecord;
using Widgets::OldButton;

// A list of named entries, wrapping when asked to.
class SwitchEntries : public ZTK_ListModel {
 public:
  explicit SwitchEntries(std::vector<std::u16string> names) : m_names(std::move(names)) {}
  int GetFirstIndex() const override { return 0; }
  // An empty list gives -1 here, one below the first index, so the range from first to last holds
  // no entry.
  int GetLastIndex() const override { return static_cast<int>(m_names.size()) - 1; }
  // A step that leads nowhere gives back the index it was asked about. With five names, index 4 is
  // followed by 4, or by 0 once the list is circular.
  int GetNextIndex(int i) const override { return i < GetLastIndex() ? i + 1 : (m_circular ? 0 : i); }
  int GetPrevIndex(int i) const override { return i > 0 ? i - 1 : (m_circular ? GetLastIndex() : i); }
  int GetItemState(int) override { return 0; }
  bool GetWidgetColumn(int, int) override { return false; }
  bool GetImageColumn(int, int, CObjectId*) override { return false; }
  bool GetText(int item, int column, TextLib::TextEntry* out) override {
    // The bounds test comes before the lookup, since m_names is indexed without a check of its
    // own. A false return leaves the caller's entry as it was.
    if (column != 0 || !IsValidItem(item)) return false;
    out->SetLiteral(m_names[static_cast<size_t>(item)].c_str());
    return true;
  }
  void SetCircular(bool on) override { m_circular = on; }
  std::vector<std::u16string> m_names;
  bool m_circular = false;
};

// Each call makes a new list. It holds five entries, so the indices run from 0 to 4, value 2 is
// the middle and value 4 the last; the tests below count on these numbers.
ZTK_ListModel* MakeFourEntries() { return new SwitchEntries({u"Easy", u"Normal", u"Hard", u"Expert", u"Pro"}); }

// A label without text may give a null pointer, and a std::u16string must not be built from null,
// so that case becomes the empty string.
std::u16string ShownText(Widgets::Label& label) {
  const char16_t* text = label.GetText().GetText(nullptr);
  return text != nullptr ? std::u16string(text) : std::u16string();
}

// Keeps the second number of each notification whose first number is 0, in order of arrival. The
// tests read it as the list of announced values, so a missing or doubled announcement shows up as
// a different vector.
struct ValueWatcher : IObject {
  void OnNotify(IObject*, int a, int b) override {
    if (a == 0) values.push_back(b);
  }
  std::vector<int> values;
};

std::unique_ptr<CZL_ZNavigationObj> SwitchClip(const char* name) {
  auto clip = std::make_unique<CZL_ZNavigationObj>(0, nullptr, nullptr, nullptr);
  clip->SetName(name);
  clip->SetEnable(true);
  clip->SetVisible(true);
  return clip;
}

// A root button "BTN_difficulty" with its two arrows, each bound to a clip; the switch owns the
// buttons as a page's plug-in owns its widgets.
template <class SwitchClass>
class SwitchFixture {
 public:
  // Only the switch is made in the initializer list; the three button pointers hold nothing usable
  // until the body sets them. The buttons are joined to the switch and bound to their clips before
  // the switch is told the name of its root.
  SwitchFixture() : sw("SWT_difficulty", nullptr) {
    root = new OldButton("BTN_difficulty", nullptr);
    prev = new OldButton("BTN_prev", nullptr);
    next = new OldButton("BTN_next", nullptr);
    root->AddChild(prev);
    root->AddChild(next);
    sw.AddChild(root);
    rootClip = SwitchClip("BTN_difficulty");
    prevClip = SwitchClip("BTN_prev");
    nextClip = SwitchClip("BTN_next");
    root->SetPlacedObject(rootClip.get());
    prev->SetPlacedObject(prevClip.get());
    next->SetPlacedObject(nextClip.get());
    sw.SetRootWidget("BTN_difficulty");
    sw.AddObserver(&watcher);
  }
  // The body of a destructor runs before the members are destroyed, so the buttons, which belong
  // to the switch, still exist here and can let go of their clips.
  ~SwitchFixture() {
    root->SetPlacedObject(nullptr);
    prev->SetPlacedObject(nullptr);
    next->SetPlacedObject(nullptr);
  }
  // Gives "<>" with both arrows shown, "<" or ">" with one and an empty string with none, so a
  // test compares both arrows at once.
  std::string Arrows() const {
    return std::string(prev->IsVisible() ? "<" : "") + (next->IsVisible() ? ">" : "");
  }
  // Focus is set on the root's clip and not on the switch: OnInputPressed passes input on until
  // this clip is in the kOver state.
  void Focus() { rootClip->ChangeState(IZL_ZNavigable::kOver); }
  static InputRecord Input(int code) {
    InputRecord input;
    input.code = static_cast<KIV::uint8>(code);
    return input;
  }

  // Members are destroyed in reverse order of declaration. The clips and the watcher stand above
  // the switch so that they outlive it and the buttons it owns.
  std::unique_ptr<CZL_ZNavigationObj> rootClip, prevClip, nextClip;
  ValueWatcher watcher;
  SwitchClass sw;
  OldButton* root;
  OldButton* prev;
  OldButton* next;
};

class SwitchModels : public ::testing::Test {
 protected:
  // The tests name their list by this string, so it has to be registered before the first Refresh.
  // Once for the whole suite is enough, as each switch gets its own list from the function.
  static void SetUpTestSuite() { ZTK_ListModelRegistry::Register("SwitchTestDifficulty", &MakeFourEntries); }
};

TEST_F(SwitchModels, ArrowsShowWhereAStepLeads) {
  struct Case {
    const char* name;
    bool always, circular;
    int value;
    const char* arrows;
  } cases[] = {
      {"first", false, false, 0, ">"},         {"middle", false, false, 2, "<>"},
      {"last", false, false, 4, "<"},          {"always at first", true, false, 0, "<>"},
      {"always at last", true, false, 4, "<>"}, {"circular at first", false, true, 0, "<>"},
  };
  // A new fixture per case keeps the flags of one case out of the next. At value 0 the plain list
  // steps back to 0 itself, so only ">" shows; the circular one steps back to 4, so both arrows
  // do.
  for (const Case& c : cases) {
    SwitchFixture<Widgets::LabelSwitch> f;
    f.sw.SetModelType("SwitchTestDifficulty");
    f.sw.SetAlwaysVisibleButtons(c.always);
    f.sw.SetCircularNavigation(c.circular);
    f.sw.Refresh();
    f.sw.SetValue(c.value);
    EXPECT_EQ(f.Arrows(), c.arrows) << c.name;
  }
}

TEST_F(SwitchModels, FocusedRootStepsWithTheArrowsAndShowsTheEntry) {
  SwitchFixture<Widgets::LabelSwitch> f;
  f.sw.SetModelType("SwitchTestDifficulty");
  f.sw.Refresh();
  // The type name alone is not yet a list; the model is there after Refresh.
  ASSERT_NE(f.sw.GetListModel(), nullptr);
  // Not focused: the input goes on to the others.
  EXPECT_TRUE(f.sw.OnInputPressed(f.Input(3)));
  EXPECT_EQ(f.sw.GetValue(), 0);
  f.Focus();
  // A false return means the switch has used the input. The step is made on the press, from 0 to
  // 1; the release only puts the arrow's clip back to its resting state.
  EXPECT_FALSE(f.sw.OnInputPressed(f.Input(3)));
  EXPECT_EQ(f.nextClip->GetState(), Widgets::Switch::kArrowPressed);
  EXPECT_FALSE(f.sw.OnInputReleased(f.Input(3)));
  EXPECT_EQ(f.nextClip->GetState(), Widgets::Switch::kArrowUp);
  EXPECT_FALSE(f.sw.OnInputPressed(f.Input(9)));  // the stick steps too
  EXPECT_EQ(f.sw.GetValue(), 2);
  // Code 2 steps back, from 2 to 1.
  EXPECT_FALSE(f.sw.OnInputPressed(f.Input(2)));
  EXPECT_EQ(f.sw.GetValue(), 1);
  EXPECT_TRUE(f.sw.HasChanged());
  // One announcement for each step taken. The press before the root had focus left no entry.
  EXPECT_EQ(f.watcher.values, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(ShownText(f.sw.GetValueLabel()), std::u16string(u"Normal"));
  EXPECT_TRUE(f.sw.OnInputPressed(f.Input(0))) << "up and down are not the switch's";
}

TEST_F(SwitchModels, ReadOnlyDimsTheRootAndLeavesDirectionsToOthers) {
  SwitchFixture<Widgets::LabelSwitch> f;
  f.sw.SetModelType("SwitchTestDifficulty");
  f.sw.Refresh();
  // In the middle of the list both arrows would show, so the empty string below can only come from
  // the read-only state.
  f.sw.SetValue(2);
  f.sw.SetReadOnly(true);
  // With focus given, the presses below are passed on because of the read-only state and not for
  // want of focus.
  f.Focus();
  EXPECT_EQ(f.root->GetColorTransform().multAlpha, Widgets::Switch::kReadOnlyAlpha);
  EXPECT_EQ(f.Arrows(), "");
  EXPECT_TRUE(f.sw.OnInputPressed(f.Input(3)));
  EXPECT_TRUE(f.sw.OnInputPressed(f.Input(2)));
  EXPECT_EQ(f.sw.GetValue(), 2);
  f.sw.SetReadOnly(false);
  EXPECT_EQ(f.root->GetColorTransform().multAlpha, 255);
  EXPECT_EQ(f.Arrows(), "<>");
}

TEST_F(SwitchModels, DescriptorValueNotifiesAndModelValueDoesNot) {
  SwitchFixture<Widgets::LabelSwitch> f;
  f.sw.SetModelType("SwitchTestDifficulty");
  f.sw.Refresh();
  // The requester for "Value" is looked up by name further down, so the properties are registered
  // first.
  f.sw.RegisterBindableProperties();
  f.sw.SetValueKey(3);
  EXPECT_EQ(f.watcher.values, (std::vector<int>{3}));
  EXPECT_FALSE(f.sw.HasChanged()) << "a descriptor value is not the player's change";
  Widgets::DataView::WrappedProperty<int> pushed(1);
  IDataRequester* requester = f.sw.FindDataRequester("Value");
  ASSERT_NE(requester, nullptr);
  // The pushed 1 replaces the descriptor's 3 and the label follows, yet the watcher still holds
  // just the 3.
  requester->OnModelChanged(&pushed);
  EXPECT_EQ(f.sw.GetValue(), 1);
  EXPECT_EQ(f.watcher.values, (std::vector<int>{3})) << "a data model's value is not announced again";
  EXPECT_EQ(ShownText(f.sw.GetValueLabel()), std::u16string(u"Normal"));
}

TEST_F(SwitchModels, UnknownModelTypeLeavesTheSwitchWithoutModel) {
  SwitchFixture<Widgets::LabelSwitch> f;
  f.sw.SetModelType("NoSuchList");
  f.sw.Refresh();
  EXPECT_EQ(f.sw.GetListModel(), nullptr);
  EXPECT_EQ(f.Arrows(), "");
  // Focus is given so that the missing model is the one thing left to stop the step. The value
  // stays 0 and nothing is announced.
  f.Focus();
  f.sw.Next();
  EXPECT_EQ(f.sw.GetValue(), 0);
  EXPECT_TRUE(f.watcher.values.empty());
}

TEST_F(SwitchModels, ChangedListRefreshesTheShownEntryAndAKeptModelSurvives) {
  // The list lives outside the inner block and so outlasts the switch. It is a local object, which
  // the switch must not delete; SetSaveModel(true) is set before the list is handed over.
  SwitchEntries kept({u"Red", u"Blue"});
  {
    SwitchFixture<Widgets::LabelSwitch> f;
    f.sw.SetSaveModel(true);
    f.sw.Refresh();
    f.sw.SetModel(&kept);
    f.sw.SetValue(1);
    kept.m_names[1] = u"Green";
    // Writing into m_names tells no one. The label changes from "Blue" to "Green" through this
    // notification.
    kept.NotifyChanged();
    EXPECT_EQ(ShownText(f.sw.GetValueLabel()), std::u16string(u"Green"));
  }
  // The switch has taken itself off the list's observers on its way out, so a later notification
  // finds no dead switch.
  EXPECT_EQ(kept.GetObserverCount(), 0);
}

TEST_F(SwitchModels, SliderBarIsFilledToValueOverLastIndex) {
  SwitchFixture<Widgets::Slider> f;
  auto* bar = new Widgets::ClippedImage("IMG_barra", nullptr);
  // The bar is a child of the root before Refresh, where the slider looks for it. The flag set in
  // between has to be remembered until then.
  f.root->AddChild(bar);
  f.sw.SetShowSlider(false);
  f.sw.SetModelType("SwitchTestDifficulty");
  f.sw.Refresh();
  ASSERT_EQ(f.sw.GetBar(), bar);
  EXPECT_FALSE(bar->IsVisible()) << "\"ShowSlider\" false before the bar is found hides it";
  f.sw.SetShowSlider(true);
  EXPECT_TRUE(bar->IsVisible());
  f.sw.SetValue(2);
  // The last index is 4, so value 2 fills 2 / 4 = 0.5 of the bar and value 4 fills all of it.
  EXPECT_FLOAT_EQ(bar->GetPercentage().x, 0.5f);
  EXPECT_EQ(bar->GetDirection(), Widgets::ClippedImage::kX);
  f.sw.SetValue(4);
  EXPECT_FLOAT_EQ(bar->GetPercentage().x, 1.0f);
}

TEST_F(SwitchModels, SliderWithoutBarActsAsALabelSwitch) {
  SwitchFixture<Widgets::Slider> f;
  f.sw.SetModelType("SwitchTestDifficulty");
  f.sw.Refresh();
  EXPECT_EQ(f.sw.GetBar(), nullptr);
  f.sw.SetValue(3);
  // Index 3 is one short of the end, so a step leads both ways.
  EXPECT_EQ(f.Arrows(), "<>");
  EXPECT_EQ(ShownText(f.sw.GetValueLabel()), std::u16string(u"Expert"));
}

}  // namespace switch_tests
