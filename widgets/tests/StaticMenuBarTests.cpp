// The static menu bar: the buttons it finds, the centred row on its size clip, the focus it follows
// and gives, the long description it shows in the navigation bar, the confirm prompt, the balloons,
// the saved focus and its keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/properties/PropertiesRegister.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/bars/StaticMenuBar.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "widgets/views/ViewStateStore.h"

namespace static_menu_bar_tests {

using namespace Widgets;
using Widgets::OldButton;  // not the menu data record of the same name

// A 400-wide size clip at x 0 and the buttons 00, 02 and 04 (01 and 03 are missing), each a
// 100-wide face whose picture is "IMG_icon".
const char* const kBarMovie = R"(movie 0 0 1280 720 fps 30
shape 1 0 0 100 40
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 100 0
  edge 0 40
  edge -100 0
  edge 0 -40
end
shape 2 0 0 400 10
  fill solid 808080FF
  style move 0 0 fill0 1
  edge 400 0
  edge 0 10
  edge -400 0
  edge 0 -10
end
sprite 3
place 1 1 name "IMG_icon"
show
endsprite
button 4 menu
  record up,over,down,hit 3 1
end
place 1 2 name "IMG_size" at 0 600
place 2 4 name "BTN_icon_00" at 500 300
place 3 4 name "BTN_icon_02" at 700 300
place 4 4 name "BTN_icon_04" at 900 300
show
do stop
show
)";

// Offers every placed object to the bar's widgets, as the page's view does for its plug-ins.
class BarView : public CZL_ZView {
 public:
  BarView(CZL_ZFlashFile* file, std::vector<FastWidget*> widgets) : CZL_ZView(file), m_widgets(std::move(widgets)) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    for (FastWidget* widget : m_widgets) {
      if (widget->GetPlacedObject() == nullptr && widget->LinkPlacedObj(object)) return true;
    }
    return CZL_ZView::BindPlacedObj(object);
  }

 private:
  std::vector<FastWidget*> m_widgets;
};

float WorldX(FastWidget* widget) {
  KIV::GMatrix world;
  widget->GetPlacedObject()->GetMatrix(&world);
  return world.m[3][0];
}

class StaticMenuBarMovieTest : public movietest::PlayTest {};

TEST_F(StaticMenuBarMovieTest, TheVisibleButtonsFormOneCentredRowAndFollowTheFocus) {
  m_withView = false;
  CZL_ZFlashFile* file = Open(kBarMovie, "Menu/Bar.kzf");
  ASSERT_NE(file, nullptr);
  View page(file, "Page", nullptr);  // the bar's owner: its movie's navigation
  StaticMenuBar bar("Bar", &page);
  std::vector<FastWidget*> widgets;
  for (const char* name : {"IMG_size", "BTN_icon_00", "BTN_icon_02", "BTN_icon_04"}) {
    FastWidget* widget = name[0] == 'I' ? static_cast<FastWidget*>(new Widget(name, &page)) : new OldButton(name, &page);
    ASSERT_TRUE(bar.AddChild(widget));
    widgets.push_back(widget);
  }
  file->SetView(new BarView(file, widgets));
  ASSERT_TRUE(file->Update(0.0f));
  bar.Refresh();
  // The missing 01 leaves no gap in the bar's indexes.
  ASSERT_EQ(bar.GetButtonCount(), 3u);
  EXPECT_STREQ(bar.GetEnabledButton(1)->GetName(), "BTN_icon_02");
  ASSERT_NE(bar.GetSizeClip(), nullptr);
  ASSERT_NE(bar.GetEnabledButton(0)->GetIcon().GetPlacedObject(), nullptr);

  bar.OnFrameLabel("FRM_init");  // centre 200, less (2 x 10 + 3 x 100) / 2, then steps of 110
  EXPECT_FLOAT_EQ(WorldX(widgets[1]), 40.0f);
  EXPECT_FLOAT_EQ(WorldX(widgets[2]), 150.0f);
  EXPECT_FLOAT_EQ(WorldX(widgets[3]), 260.0f);
  widgets[2]->SetVisible(false);  // the bar watches its buttons: the two left are centred again
  EXPECT_FLOAT_EQ(WorldX(widgets[1]), 95.0f);
  EXPECT_FLOAT_EQ(WorldX(widgets[3]), 205.0f);
  widgets[2]->SetVisible(true);
  EXPECT_FLOAT_EQ(WorldX(widgets[3]), 260.0f);
  bar.SetDynamicAlignment(false);
  widgets[2]->SetVisible(false);
  EXPECT_FLOAT_EQ(WorldX(widgets[3]), 260.0f);
  widgets[2]->SetVisible(true);

  // Giving the focus by index moves the movie's pad focus; the focus change tells the bar its index.
  CZL_ZNavigationMng* navigation = file->GetNavigationManager();
  ASSERT_NE(navigation, nullptr);
  bar.SetFocusedButton(2);
  ASSERT_NE(navigation->GetFocus(), nullptr);
  EXPECT_EQ(navigation->GetFocus()->GetPlacedObject(), widgets[3]->GetPlacedObject());
  ZNavigationFocus focus;
  focus.object = navigation->GetFocus();
  bar.OnFocusChanged(&focus);
  EXPECT_EQ(bar.GetFocusedIndex(), 2u);
  bar.SetFocusedButton(3);  // past the buttons: nothing
  EXPECT_EQ(navigation->GetFocus()->GetPlacedObject(), widgets[3]->GetPlacedObject());
  navigation->SetNavigationDisabled(true);  // only heard while the navigation is on
  bar.SetFocusedButton(0);
  focus.object = navigation->GetFocus();
  bar.OnFocusChanged(&focus);
  EXPECT_EQ(bar.GetFocusedIndex(), 2u);
}

// Hears the bar's description notifications.
class DescriptionObserver : public IObject {
 public:
  void OnNotifyPointer(IObject*, int kind, const void* text) override {
    kinds.push_back(kind);
    last = static_cast<const TextLib::TextEntry*>(text);
  }
  std::vector<int> kinds;
  const TextLib::TextEntry* last = nullptr;
};

// A page with its navigation view: "NavBarView" holds the plug-in "NavBar" with its scrolling text
// and confirm prompt. The bar's buttons 00 and 01, 01 with a disabled twin, each with a balloon.
class StaticMenuBarPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_page.AddChild(&m_navView));
    auto* navBar = new Plugin("NavBar", &m_navView);
    ASSERT_TRUE(m_navView.AddChild(navBar));
    m_scrolling = new Label("TXT_scrolling", &m_navView);
    m_confirm = new OldButton("PCBTN_confirm", &m_navView);
    ASSERT_TRUE(navBar->AddChild(m_scrolling));
    ASSERT_TRUE(navBar->AddChild(m_confirm));
    for (const char* name : {"BTN_icon_00", "BTN_icon_01", "BTN_icon_01_dis"}) {
      auto* button = new OldButton(name, &m_page);
      button->SetDescription(TextLib::TextEntry::FromKey((std::string(name) + "_TIP").c_str(), 0));
      button->SetLongDescription(TextLib::TextEntry::FromKey((std::string(name) + "_LONG").c_str(), 0));
      button->SetDescriptionAlignment("Right");
      auto* balloon = new Balloon("Balloon", &m_page);
      ASSERT_TRUE(button->AddChild(balloon));
      ASSERT_TRUE(m_bar.AddChild(button));
      m_buttons.push_back(button);
      m_balloons.push_back(balloon);
    }
    m_bar.AddObserver(&m_observer);
  }
  void TearDown() override { m_bar.RemoveObserver(&m_observer); }

  View m_page{nullptr, "Page", nullptr};
  View m_navView{nullptr, "NavBarView", nullptr};
  StaticMenuBar m_bar{"Bar", &m_page};
  Label* m_scrolling = nullptr;
  OldButton* m_confirm = nullptr;
  std::vector<OldButton*> m_buttons;
  std::vector<Balloon*> m_balloons;
  DescriptionObserver m_observer;
};

TEST_F(StaticMenuBarPage, TheRequestedFocusShowsItsDescriptionAndADisabledButtonHidesTheConfirmPrompt) {
  m_bar.Refresh();
  ASSERT_EQ(m_bar.GetButtonCount(), 2u);
  EXPECT_EQ(m_bar.GetDisabledButton(0), m_buttons[2]);  // the twins are read in parallel
  for (Balloon* balloon : m_balloons) {
    EXPECT_FALSE(balloon->IsVisible());
    EXPECT_EQ(balloon->GetSide(), OldButton::kRight);
  }
  EXPECT_EQ(m_balloons[1]->GetText().GetKey(), CObjectId("BTN_icon_01_TIP"));
  EXPECT_TRUE(m_observer.kinds.empty());  // no focus asked for

  m_buttons[1]->SetVisible(false);  // the enabled 01 hidden: its twin stands for it
  EXPECT_EQ(m_bar.GetVisibleButton(1), nullptr);  // read in parallel: 01's twin is the list's index 0
  m_bar.SetRequestedFocus(0);
  m_bar.Refresh();
  EXPECT_EQ(m_bar.GetFocusedIndex(), 0u);
  EXPECT_TRUE(m_buttons[0]->HasFocusRequest());
  EXPECT_EQ(m_scrolling->GetText().GetKey(), CObjectId("BTN_icon_00_LONG"));
  EXPECT_TRUE(m_confirm->IsVisible());
  ASSERT_EQ(m_observer.kinds, std::vector<int>{StaticMenuBar::kDescriptionChanged});
  EXPECT_EQ(m_observer.last, &m_buttons[0]->GetLongDescription());

  m_buttons[0]->SetVisible(false);
  m_buttons[2]->SetVisible(true);
  EXPECT_EQ(m_bar.GetVisibleButton(0), m_buttons[2]);
  m_bar.Refresh();
  EXPECT_EQ(m_scrolling->GetText().GetKey(), CObjectId("BTN_icon_01_dis_LONG"));
  EXPECT_FALSE(m_confirm->IsVisible());  // "_dis" is not selectable
}

TEST_F(StaticMenuBarPage, TheFocusedIndexIsSavedRestoredAndTakenFromTheDataContext) {
  m_bar.Refresh();
  ViewStateStore store;
  m_bar.DeclareSavedState(&store);
  EXPECT_TRUE(store.IsDeclared(ViewStateStore::KeyOf("MenuBar_LastFocusedObj")));
  m_bar.SaveState(&store);  // not asked to keep it: nothing written
  KIV::uint32 kept = 7;
  EXPECT_FALSE(store.ReadUInt("MenuBar_LastFocusedObj", &kept));

  m_bar.AddSaveDataName("LastFocusedObj");
  m_bar.RegisterBindableProperties();
  ASSERT_NE(m_bar.FindDataRequester("FocusedButton"), nullptr);
  DataView::WrappedProperty<KIV::uint32> one(1);
  m_bar.FindDataRequester("FocusedButton")->OnModelChanged(&one);
  EXPECT_EQ(m_bar.GetFocusedIndex(), 1u);
  EXPECT_EQ(m_bar.GetRequestedFocus(), 1);
  EXPECT_TRUE(m_buttons[1]->HasFocusRequest());
  m_bar.SaveState(&store);
  ASSERT_TRUE(store.ReadUInt("MenuBar_LastFocusedObj", &kept));
  EXPECT_EQ(kept, 1u);

  const struct {
    KIV::uint32 stored;
    KIV::uint32 focused;
  } cases[] = {{999, 1}, {0, 0}, {5, 0}, {2, 0}, {1, 1}};  // two buttons: 5 and 2 keep the index
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(store.WriteUInt("MenuBar_LastFocusedObj", c.stored));
    for (OldButton* button : m_buttons) button->CancelFocusRequest();
    m_bar.RestoreState(&store);
    EXPECT_EQ(m_bar.GetFocusedIndex(), c.focused);
    // Only a button that exists is focused again, the others' requests cleared.
    EXPECT_EQ(m_buttons[0]->HasFocusRequest(), c.focused == 0);
    EXPECT_EQ(m_buttons[1]->HasFocusRequest(), c.focused == 1);
  }
}

TEST(StaticMenuBarClass, ThePageFactoryMakesItAndItsKeysReachIt) {
  RegisterWidgetClasses();
  Descriptors::CPageFactory* factory = Descriptors::CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  Descriptors::CPageFactory::PluginCreator create = factory->FindPluginCreator(StaticMenuBarClassId().GetId());
  ASSERT_NE(create, nullptr);
  Plugin* made = create("MenuBar", nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsA(MenuBarClassId()));
  auto* bar = static_cast<StaticMenuBar*>(made);
  CPropertiesRegister& keys = factory->GetPropertiesRegister();
  const CObjectId c = StaticMenuBarClassId().GetId();
  EXPECT_TRUE(keys.SetProperty(c, made, CObjectId("FocusedButton"), "3"));
  EXPECT_EQ(bar->GetRequestedFocus(), 3);
  // The menu bars' own key and the plug-ins' pass down to it.
  EXPECT_TRUE(keys.SetProperty(c, made, CObjectId("NumOfButtons"), "4"));
  EXPECT_EQ(bar->GetNumOfButtons(), 4u);
  EXPECT_TRUE(keys.SetProperty(c, made, CObjectId("NumOfButtons"), "0"));
  EXPECT_EQ(bar->GetNumOfButtons(), 4u);
  EXPECT_TRUE(keys.SetProperty(c, made, CObjectId("SaveData"), "LastFocusedObj"));
  EXPECT_TRUE(bar->HasSaveDataName("LastFocusedObj"));
  delete made;
}

}  // namespace static_menu_bar_tests
