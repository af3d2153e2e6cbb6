// The navigation-bar view: button records reach the buttons below its bar's button clip.
// Built on its own: the menu records share the name OldButton with the widget, which other test
// files' namespace imports would make ambiguous in a combined build.
#include <gtest/gtest.h>

#include <string>

#include "widgets/bars/NavBar.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/views/NavBarView.h"


namespace nav_bar_view_tests {

using namespace Widgets;
using Widgets::OldButton;
using Widgets::DataView::NavBarDataView;

// Two records: "PCBTN_back" shown with "TXT_BACK", "PCBTN_extra1" hidden.
void FillRecords(NavBarDataView& model) {
  auto& records = model.buttons.Record().buttons;
  records.Resize(2);
  records.Item(0)->Record().name.value = "PCBTN_back";
  records.Item(0)->Record().visible.value = true;
  records.Item(0)->Record().text.value.SetKeyName("TXT_BACK", 0);
  records.Item(1)->Record().name.value = "PCBTN_extra1";
  records.Item(1)->Record().visible.value = false;
}

TEST(NavBarView, RecordsShowTheButtonsBelowTheBarsButtonClipOnly) {
  struct Case {
    bool withBar, withHolder;
  } cases[] = {{false, false}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.withBar) + std::to_string(c.withHolder));
    NavBarView view(nullptr, "NavBarView", nullptr);
    EXPECT_TRUE(view.IsNavigationBar());
    auto* back = new OldButton("PCBTN_back", &view);
    auto* extra = new OldButton("PCBTN_extra1", &view);
    if (c.withBar) {
      auto* bar = new NavBar("NavBar", &view);
      ASSERT_TRUE(view.AddChild(bar));
      Widget* parent = nullptr;
      if (c.withHolder) {
        parent = new Widget("MOV_BTN_NAV", &view);
        ASSERT_TRUE(bar->AddChild(parent));
      } else {
        parent = new Widget("OTHER", &view);
        ASSERT_TRUE(bar->AddChild(parent));
      }
      ASSERT_TRUE(parent->AddChild(back));
      ASSERT_TRUE(parent->AddChild(extra));
      bar->Refresh();
    } else {
      ASSERT_TRUE(view.AddChild(back));
      ASSERT_TRUE(view.AddChild(extra));
    }
    NavBarDataView model;
    FillRecords(model);
    EXPECT_TRUE(view.OnButtonsChanged(model.FindByPath("Buttons")));
    // The bar's PC buttons are hidden first; only the holder's records show them again.
    EXPECT_EQ(back->IsVisible(), !c.withBar || c.withHolder);
    EXPECT_EQ(back->GetLabel().GetText().GetKey() == CObjectId("TXT_BACK"), c.withHolder);
    EXPECT_EQ(extra->IsVisible(), !c.withBar);
  }
}

}  // namespace nav_bar_view_tests
