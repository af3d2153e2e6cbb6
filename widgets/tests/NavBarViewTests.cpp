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

// Records that name no button change nothing; an empty "Image" keeps the button's picture and its
// response; a record with a picture takes its "Response" only when that is not empty.
TEST(NavBarView, RecordsKeepPicturesAndResponsesTheyDoNotName) {
  NavBarView view(nullptr, "NavBarView", nullptr);
  auto* bar = new NavBar("NavBar", &view);
  ASSERT_TRUE(view.AddChild(bar));
  auto* holder = new Widget("MOV_BTN_NAV", &view);
  ASSERT_TRUE(bar->AddChild(holder));
  const char* names[] = {"PCBTN_back", "PCBTN_extra1", "PCBTN_extra2"};
  OldButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new OldButton(names[i], &view);
    ASSERT_TRUE(holder->AddChild(buttons[i]));
    buttons[i]->SetImage("IMG_old");
    buttons[i]->SetResponse("OLD");
  }
  bar->Refresh();
  NavBarDataView model;
  auto& records = model.buttons.Record().buttons;
  const struct {
    const char* name;
    const char* image;
    const char* response;
  } rows[] = {{"NO_SUCH_BUTTON", "IMG_new", "NEW"},
              {"PCBTN_back", "", "NEW"},
              {"PCBTN_extra1", "IMG_new", ""},
              {"PCBTN_extra2", "IMG_new", "NEW"}};
  records.Resize(4);
  for (unsigned i = 0; i < 4; ++i) {
    records.Item(i)->Record().name.value = rows[i].name;
    records.Item(i)->Record().visible.value = true;
    records.Item(i)->Record().image.value = rows[i].image;
    records.Item(i)->Record().response.value = rows[i].response;
  }
  EXPECT_TRUE(view.OnButtonsChanged(model.FindByPath("Buttons")));
  const struct {
    const char* image;
    const char* response;
  } expected[] = {{"IMG_old", "OLD"}, {"IMG_new", "OLD"}, {"IMG_new", "NEW"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(buttons[i]->IsVisible());
    EXPECT_EQ(buttons[i]->GetIcon().GetTextureId(), DataView::IModel::KeyOf(expected[i].image));
    EXPECT_STREQ(buttons[i]->GetResponse(), expected[i].response);
  }
}

}  // namespace nav_bar_view_tests
