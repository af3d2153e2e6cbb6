// The dynamic navigation bar and its view: layouts chosen by count or by name, one prompt per slot,
// clicked prompts offered to the layers before the controller.
// Built on its own: the menu records share the name OldButton with the widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movieplayer/characters/ZL_ZButton.h"
#include "widgets/bars/DynamicNavBar.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/views/DynamicNavBarActionAccess.h"
#include "widgets/views/DynamicNavBarView.h"

namespace dynamic_nav_bar_tests {

using namespace Widgets;
using Widgets::OldButton;
using Widgets::DataView::DynamicNavBarDataView;

// A navigation view with the layouts "NAV_buttons_01" (one slot) and "NAV_buttons_03" (three
// slots), each slot holding "PCBTN_back" and "PCBTN_confirm", a custom layout "NAV_custom" of two
// slots, and the bar "DynamicNavBar".
struct NavPage {
  // Declared before bar, so the view is already built when bar's initialiser passes its address.
  DynamicNavBarView view{nullptr, "DynamicNavBarView", nullptr};
  DynamicNavBar* bar = new DynamicNavBar("DynamicNavBar", &view);
  Widget* layouts[2] = {};
  Widget* custom = nullptr;
  // [layout 01, layout 03 slots 1..3, custom slots 1..2][back, confirm]
  std::vector<std::vector<OldButton*>> slots;

  // The whole widget tree stands before SetNavigationView and Refresh run, because the tests ask
  // the bar for its layouts straight after construction.
  NavPage() {
    view.AddChild(bar);
    // The order of these three calls fixes the rows of slots: row 0 for the single slot, rows 1 to
    // 3 for the three, rows 4 and 5 for the custom ones. Slot03 and Custom count on it, so a new
    // layout belongs after them.
    layouts[0] = AddLayout("NAV_buttons_01", 1);
    layouts[1] = AddLayout("NAV_buttons_03", 3);
    custom = AddLayout("NAV_custom", 2);
    bar->SetNavigationView(&view);
    bar->Refresh();
  }
  Widget* AddLayout(const char* name, int slotCount) {
    auto* layout = new Widget(name, &view);
    view.AddChild(layout);
    // Slot names count from 1 while the bar's slot indices count from 0, so index 2 of the
    // three-slot layout is "Slot_03".
    for (int s = 1; s <= slotCount; ++s) {
      auto* slot = new Widget(("Slot_0" + std::to_string(s)).c_str(), &view);
      layout->AddChild(slot);
      std::vector<OldButton*> buttons;
      for (const char* kind : {"PCBTN_back", "PCBTN_confirm"}) {
        buttons.push_back(new OldButton(kind, &view));
        slot->AddChild(buttons.back());
      }
      slots.push_back(buttons);
    }
    return layout;
  }
  // Skips the one row of "NAV_buttons_01": Slot03(2, 1) is slots[3][1], the confirm prompt of the
  // third slot. Nothing checks the range, so slot must be 0 to 2 and kind 0 (back) or 1 (confirm).
  OldButton* Slot03(int slot, int kind) { return slots[1 + slot][kind]; }
  // Skips the four rows of the standard layouts: Custom(1, 0) is slots[5][0], the back prompt of
  // the second custom slot.
  OldButton* Custom(int slot, int kind) { return slots[4 + slot][kind]; }
};

TEST(DynamicNavBar, FindsTheLayoutsAndShowsTheLargestForEveryCount) {
  NavPage page;
  // A layout's index is its count less one: "NAV_buttons_03" sits at index 2, and index 1 is null
  // because the page has no layout for two.
  EXPECT_EQ(page.bar->GetLayout(0), page.layouts[0]);
  EXPECT_EQ(page.bar->GetLayout(1), nullptr);
  EXPECT_EQ(page.bar->GetLayout(2), page.layouts[1]);
  EXPECT_EQ(page.bar->GetLayoutButton(2, 2, 1), page.Slot03(2, 1));
  EXPECT_FALSE(page.Slot03(0, 0)->GetCanHaveFocus()) << "prompts never take the pad focus";
  EXPECT_EQ(page.bar->GetLargestLayoutIndex(), 2u);

  // Both counts are refused without showing anything, which the next two checks rely on.
  for (KIV::uint32 bad : {0u, 8u}) EXPECT_FALSE(page.bar->ShowLayout(bad)) << bad;
  EXPECT_FALSE(page.bar->IsShown());
  EXPECT_EQ(page.bar->ShowSlotButton(0, "PCBTN_back"), nullptr) << "nothing shown yet";

  // ShowLayout takes a count, not an index. The page has no layout for two, so the three-slot one
  // is shown with only its first two slots enabled.
  ASSERT_TRUE(page.bar->ShowLayout(2));
  EXPECT_TRUE(page.layouts[1]->IsVisible());
  EXPECT_FALSE(page.layouts[0]->IsVisible());
  EXPECT_TRUE(page.Slot03(1, 0)->IsElementEnabled());
  EXPECT_FALSE(page.Slot03(2, 0)->IsElementEnabled()) << "the third slot is beyond the count";
}

TEST(DynamicNavBar, SlotButtonIsTheNamedOneOfAnExistingSlot) {
  NavPage page;
  ASSERT_TRUE(page.bar->ShowLayout(3));
  // ShowSlotButton is given the full widget name, so a name without the "PC" in front finds
  // nothing.
  EXPECT_EQ(page.bar->ShowSlotButton(1, "BTN_back"), nullptr) << "no button prefix";
  EXPECT_EQ(page.bar->ShowSlotButton(3, "PCBTN_back"), nullptr) << "the layout has three slots";
  // Slot index 1 is the second slot. Choosing its confirm prompt also disables its back prompt,
  // which leaves one prompt in that slot.
  EXPECT_EQ(page.bar->ShowSlotButton(1, "PCBTN_confirm"), page.Slot03(1, 1));
  EXPECT_FALSE(page.Slot03(1, 0)->IsElementEnabled()) << "the other prompt of the slot is put out";
  EXPECT_TRUE(page.Slot03(0, 0)->IsElementEnabled()) << "other slots are left";
}

TEST(DynamicNavBar, CustomLayoutByNameReplacesTheStandardOnes) {
  NavPage page;
  ASSERT_TRUE(page.bar->ShowLayout(1));
  // The custom layout has two slots but is asked for one, so that the slot beyond the count can be
  // checked below.
  ASSERT_TRUE(page.bar->UseCustomLayout("NAV_custom", 1));
  EXPECT_EQ(page.bar->GetCustomLayout(), page.custom);
  EXPECT_TRUE(page.custom->IsVisible());
  EXPECT_FALSE(page.layouts[1]->IsVisible());
  // The search starts at the custom layout because each layout has slots of the same names; from
  // the view, "Slot_02" could be that of another layout.
  auto* customSlot2 = static_cast<Widget*>(page.custom->FindChild("Slot_02", true));
  // Stops the test here when the slot is not found, since the next line dereferences it.
  ASSERT_NE(customSlot2, nullptr);
  EXPECT_FALSE(customSlot2->IsVisible()) << "only the first count slots are shown";
  // The same call that served the standard layouts now answers from the custom one.
  EXPECT_EQ(page.bar->ShowSlotButton(0, "PCBTN_back"), page.Custom(0, 0));
  EXPECT_EQ(page.bar->ShowSlotButton(5, "PCBTN_back"), nullptr) << "a slot without buttons";

  // A refused name does not keep the earlier choice: the custom layout set above is dropped, and
  // the check after the loop shows that its widget is hidden too.
  for (const char* missing : {"", "NAV_nothing"}) {
    EXPECT_FALSE(page.bar->UseCustomLayout(missing, 1)) << missing;
    EXPECT_EQ(page.bar->GetCustomLayout(), nullptr);
  }
  EXPECT_FALSE(page.custom->IsVisible());
}

// ---- the view

void FillList(DynamicNavBarDataView& model, std::initializer_list<const char*> names, const char* customBar) {
  // Held by reference, so that the writes below land in the model itself and not in a copy.
  auto& list = model.dynamicButtonList.Record();
  list.customBar.value = customBar;
  // The list gets its size before the loop, since Item(i) needs a record to write to. With no
  // names it ends up with no buttons, which is the empty list case below.
  list.buttons.Resize(static_cast<unsigned>(names.size()));
  unsigned i = 0;
  for (const char* name : names) {
    auto& record = list.buttons.Item(i++)->Record();
    record.name.value = name;
    record.visible.value = true;
    // Each record gets the same text key, so a label with this key shows that the list reached the
    // prompt, not which record it came from.
    record.text.value.SetKeyName("TXT_PROMPT", 0);
  }
}

TEST(DynamicNavBarView, ListLaysTheBarOutByCountOrByCustomName) {
  // The name may come from the list or from the view. One that no layout bears, as in the last
  // case, falls back to the layout chosen by count.
  struct Case {
    const char* listBar;
    const char* viewBar;
    bool custom;
  } cases[] = {{"", "", false}, {"", "NAV_custom", true}, {"NAV_custom", "", true}, {"NAV_nothing", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.listBar) + "|" + c.viewBar);
    // A new page for each case, so that no custom layout is left over from the one before.
    NavPage page;
    page.view.SetCustomNavBar(c.viewBar);
    DynamicNavBarDataView model;
    FillList(model, {"PCBTN_back", "PCBTN_confirm"}, c.listBar);
    // The flag starts true and OnButtonsChanged turns it false, so it has to be read before the
    // call for the last check to mean anything.
    EXPECT_TRUE(model.dynamicButtonList.Record().enableAnimation.value);
    ASSERT_TRUE(page.view.OnButtonsChanged(model.FindByPath("DynamicButtonList")));
    EXPECT_EQ(page.bar->GetCustomLayout() != nullptr, c.custom);
    // Record i goes to slot i: back to the first slot, confirm to the second. Two records in the
    // three-slot layout leave its last slot unused.
    OldButton* back = c.custom ? page.Custom(0, 0) : page.Slot03(0, 0);
    OldButton* confirm = c.custom ? page.Custom(1, 1) : page.Slot03(1, 1);
    EXPECT_EQ(back->GetLabel().GetText().GetKey(), CObjectId("TXT_PROMPT"));
    EXPECT_EQ(confirm->GetLabel().GetText().GetKey(), CObjectId("TXT_PROMPT"));
    EXPECT_TRUE(confirm->IsElementEnabled());
    // The second record names the confirm prompt, so the back prompt of that same slot is out.
    EXPECT_FALSE((c.custom ? page.Custom(1, 0) : page.Slot03(1, 0))->IsElementEnabled());
    EXPECT_FALSE(model.dynamicButtonList.Record().enableAnimation.value) << "the list is marked laid out";
  }
}

TEST(DynamicNavBarView, EmptyListOrNoBarAnswersFalseAndChangesNothing) {
  NavPage page;
  DynamicNavBarDataView model;
  FillList(model, {}, "");
  EXPECT_FALSE(page.view.OnButtonsChanged(model.FindByPath("DynamicButtonList")));
  EXPECT_FALSE(page.bar->IsShown());
  EXPECT_TRUE(model.dynamicButtonList.Record().enableAnimation.value);

  // This view never gets a bar, so even a list with a button in it is answered with false.
  DynamicNavBarView bare(nullptr, "DynamicNavBarView", nullptr);
  FillList(model, {"PCBTN_back"}, "");
  EXPECT_FALSE(bare.OnButtonsChanged(model.FindByPath("DynamicButtonList")));
}

class RecordingNavController : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant&, const CObjectId&) override {
    actions.emplace_back(action.c_str());
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::vector<std::string> actions;
};

class TakingLayers : public IDynamicNavBarActionSink {
 public:
  bool ConsumeNavBarAction(const char* action) override {
    // The offer is noted before the answer, so refused actions show up in the list as well. Only
    // "LAYER_BACK" is taken.
    offered.emplace_back(action);
    return offered.back() == "LAYER_BACK";
  }
  std::vector<std::string> offered;
};

TEST(DynamicNavBarView, ClickedPromptGoesToTheLayersFirstThenToTheController) {
  NavPage page;
  RecordingNavController controller;
  page.view.SetController(&controller);
  TakingLayers layers;
  // The sink is set by a free function and not on the view, so it would outlast this test. It is
  // set back to null below, before the local layers object goes out of scope.
  SetDynamicNavBarActionSink(&layers);
  KIV::GVariant back, confirm;
  // The movie action says only that a button was released; the prompt's own action travels as the
  // value.
  back.SetString("LAYER_BACK");
  confirm.SetString("CONFIRM_RACE");
  page.view.OnMovieAction(CZL_ZButton::kReleasedAction, back);
  page.view.OnMovieAction(CZL_ZButton::kReleasedAction, confirm);
  // Another movie action with a valid value reaches neither the layers nor the controller.
  page.view.OnMovieAction(CObjectId("SOME_OTHER_ACTION"), confirm);
  SetDynamicNavBarActionSink(nullptr);
  EXPECT_EQ(layers.offered, (std::vector<std::string>{"LAYER_BACK", "CONFIRM_RACE"}));
  EXPECT_EQ(controller.actions, std::vector<std::string>{"CONFIRM_RACE"});

  // No sink is set any more, so a layer cannot have taken this click: the count stays at 1 because
  // the view is disabled.
  page.view.SetElementEnabled(false);
  page.view.OnMovieAction(CZL_ZButton::kReleasedAction, confirm);
  EXPECT_EQ(controller.actions.size(), 1u) << "a bar whose view is put out sends nothing";
}

}  // namespace dynamic_nav_bar_tests
