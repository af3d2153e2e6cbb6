// The settings page base, the page collection and the controls' own state, without a display: the
// windows keep their state in their objects, which is what the dialogs decide on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/ButtonST.h"
#include "launcher/DialogSK.h"
#include "launcher/GameSettings.h"
#include "launcher/LauncherPageOwner.h"
#include "launcher/SubFormCollection.h"
#include "launcher/TabDialogTemplate.h"
#include "launcher/TransparentCheckBox.h"
#include "launcher/TransparentStatic.h"
#include "launcher/ZL_ComboBoxWithDescription.h"
#include "launcher/ZL_Localizator.h"
#include "launcher/xSkinButton.h"

namespace {

using Vestibule::LauncherKey;
using Vestibule::LauncherKeyMessage;
using Vestibule::LauncherRect;

// Its overrides add their names to a list shared by the pages of a test, so one list shows the
// order of calls across pages. They report success, so InitPage runs to its end unless attaching
// fails.
class RecordingPage : public TabDialogTemplate {
 public:
  RecordingPage(int templateId, CLauncherWnd* parent, std::vector<std::string>& calls)
      : TabDialogTemplate(templateId, parent), m_calls(calls) {}
  bool InitPage() override {
    m_calls.push_back("InitPage");
    // AttachToOwner itself calls LoadFromRecord and ApplyTexts, so those two are logged before
    // LoadFromIni. When it fails, LoadFromIni is not reached.
    if (!AttachToOwner()) return false;
    return LoadFromIni();
  }
  bool SaveToIni() override { return Note("SaveToIni"); }
  bool LoadFromIni() override { return Note("LoadFromIni"); }
  bool SaveToRecord() override { return Note("SaveToRecord"); }
  bool LoadFromRecord() override { return Note("LoadFromRecord"); }
  bool ApplyTexts() override { return Note("ApplyTexts"); }
  void SetDefaults() override { Note("SetDefaults"); }

 protected:
  bool OnInitDialog() override {
    m_box.Create(this, 1200, {10, 40, 200, 60}, Vestibule::kWsVisible, u"Fog");
    return true;
  }

 private:
  bool Note(const char* call) {
    m_calls.push_back(call);
    return true;
  }
  // A reference, so the vector has to outlive the page; the tests declare it before their pages.
  std::vector<std::string>& m_calls;
  CTransparentCheckBox m_box;
};

// Parent window and page owner in one object, like the main dialog. A page receives it as a plain
// CLauncherWnd pointer and has to find the owner interface from there.
class TestOwner : public CDialogSK, public ILauncherPageOwner {
 public:
  TestOwner() { Vestibule::SetGameSettingsDefaults(m_settings); }
  CZL_Localizator* GetPageLocalizator() override { return &m_tables; }
  const EngineDeviceInfo* GetPageDeviceInfo() override { return &m_devices; }
  const std::string& GetPageConfigIniPath() override { return m_ini; }
  const std::string& GetPageVersionText() override { return m_version; }
  GameSettingsStruct& GetPageSettings() override { return m_settings; }
  void SwitchPage(bool previous) override {
    m_pages.ShowPage(Vestibule::NextPageIndex(m_pages.GetCurrentIndex(), m_pages.GetPageCount(), previous));
  }

  CZL_Localizator m_tables;
  EngineDeviceInfo m_devices{};
  std::string m_ini = "/tmp/vestibule-page/Config.ini";
  std::string m_version = "v1.0";
  GameSettingsStruct m_settings{};
  CSubFormCollection m_pages;
};

// An owner with three pages, brought up the way the main dialog brings up its own.
struct ThreePages : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(owner.CreateDialogWindow({0, 0, 845, 512}));
    // 586 wide and 330 high. It serves pages added with a negative position; the pages below pass
    // 270 and 105 themselves.
    owner.m_pages.SetPlacementRect({-10, 105, 576, 435});
    owner.m_pages.SetCentring(true);
    for (int i = 0; i < 3; ++i) {
      pages.push_back(std::make_unique<RecordingPage>(130 + i, &owner, calls));
      RecordingPage& page = *pages.back();
      ASSERT_TRUE(page.CreateDialogWindow({0, 0, 300, 200}));
      ASSERT_TRUE(page.InitPage());
      page.EnableClientDrag(false);
      page.SetLayoutStyle(Vestibule::kLayoutResize);
      // The collection gets a plain pointer and the vector keeps the ownership. Afterwards the
      // page is expected to be 576 by 330, not the 300 by 200 it was created with.
      ASSERT_TRUE(owner.m_pages.AddPage(&page, nullptr, 270, 105));
    }
    ASSERT_TRUE(owner.m_pages.ShowPage(0));
  }
  int VisibleCount() const {
    int visible = 0;
    for (const auto& page : pages) visible += page->IsWindowVisible() ? 1 : 0;
    return visible;
  }
  // A key as the window system delivers it: to the focused window first.
  bool Press(bool control, bool shift, bool alt, bool down = true) {
    LauncherKeyMessage message;
    message.down = down;
    message.key = LauncherKey::kTab;
    message.control = control;
    message.shift = shift;
    message.alt = alt;
    // The call names no window, so the focus decides where the key goes first. The result tells
    // whether the key was taken.
    return CLauncherWnd::RouteKeyMessage(message);
  }

  // Members are destroyed in reverse order: the pages go first, then the call list they refer to,
  // then the owner that is their parent window.
  TestOwner owner;
  std::vector<std::string> calls;
  std::vector<std::unique_ptr<RecordingPage>> pages;
};

TEST_F(ThreePages, AttachingCopiesTheOwnersThingsThenLoadsRecordAndTexts) {
  const RecordingPage& page = *pages[0];
  EXPECT_EQ(page.m_pOwner, static_cast<ILauncherPageOwner*>(&owner));
  EXPECT_EQ(page.m_pLocalizator, &owner.m_tables);
  EXPECT_EQ(page.m_pDeviceInfo, &owner.m_devices);
  EXPECT_EQ(page.m_strConfigIniPath, owner.m_ini);
  EXPECT_EQ(page.GetVersionText(), "v1.0");
  // SetUp finishes one page before it starts the next, so the first four entries belong to page 0.
  const std::vector<std::string> first(calls.begin(), calls.begin() + 4);
  EXPECT_EQ(first, (std::vector<std::string>{"InitPage", "LoadFromRecord", "ApplyTexts", "LoadFromIni"}));
}

TEST_F(ThreePages, PagesHaveThePageSizeAndOnlyOneIsVisible) {
  for (const auto& page : pages) {
    EXPECT_EQ(page->GetWindowRect(), (LauncherRect{270, 105, 270 + 576, 105 + 330}));
  }
  EXPECT_EQ(VisibleCount(), 1);
  EXPECT_TRUE(pages[0]->IsWindowVisible());
}

// The key reaches the focused page, which asks its owner through SwitchPage; that works out the
// neighbouring index and shows the page.
TEST_F(ThreePages, CtrlTabWalksThePagesInOrderAndWraps) {
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Press(true, false, false));
    seen.push_back(owner.m_pages.GetCurrentIndex());
    EXPECT_EQ(VisibleCount(), 1);
    EXPECT_TRUE(pages[static_cast<size_t>(seen.back())]->IsWindowVisible());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  seen.clear();
  // Starts from page 1, where the forward walk ended: back to 0, round to 2, then 1.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Press(true, true, false));
    seen.push_back(owner.m_pages.GetCurrentIndex());
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 1}));
}

// A false result leaves the key to its usual handling. The page takes Tab only when it goes down
// with Ctrl held and Alt not held; Shift then merely chooses the direction.
TEST_F(ThreePages, OtherTabsAreNotTakenByThePage) {
  EXPECT_FALSE(Press(true, false, true));        // Ctrl+Alt+Tab
  EXPECT_FALSE(Press(false, false, false));      // Tab moves the focus as usual
  EXPECT_FALSE(Press(false, true, false));       // Shift+Tab
  EXPECT_FALSE(Press(true, false, false, false));  // the key's release
  EXPECT_EQ(owner.m_pages.GetCurrentIndex(), 0);
}

TEST_F(ThreePages, ShowPageChecksItsIndex) {
  // Three pages have the indices 0 to 2 and -1 has a meaning of its own, so 3 and -2 are the
  // nearest values outside. A refused index leaves the current page alone.
  EXPECT_FALSE(owner.m_pages.ShowPage(3));
  EXPECT_FALSE(owner.m_pages.ShowPage(-2));
  EXPECT_EQ(owner.m_pages.GetCurrentIndex(), 0);
  EXPECT_TRUE(owner.m_pages.ShowPage(2));
  EXPECT_TRUE(owner.m_pages.ShowPage(2));  // hidden and shown again
  EXPECT_TRUE(pages[2]->IsWindowVisible());
  // -1 keeps the page that is visible now, so the index stays 2.
  EXPECT_TRUE(owner.m_pages.ShowPage(-1));
  EXPECT_EQ(owner.m_pages.GetCurrentIndex(), 2);
  EXPECT_EQ(VisibleCount(), 1);
  // A page whose window is gone cannot be shown.
  pages[1]->DestroyWindow();
  EXPECT_FALSE(owner.m_pages.ShowPage(1));
}

TEST_F(ThreePages, SetCheckReachesOnlyTheControlsThePageHas) {
  auto* box = dynamic_cast<CTransparentCheckBox*>(pages[0]->GetDlgItem(1200));
  ASSERT_NE(box, nullptr);
  pages[0]->SetCheck(1200, true);
  EXPECT_TRUE(box->GetCheck());
  pages[0]->SetCheck(1201, false);  // no such control: nothing happens
  pages[0]->SetCheck(1200, false);
  EXPECT_FALSE(box->GetCheck());
}

TEST(SubFormCollectionTest, ShowPageMinusOneWithoutAVisiblePageShowsTheFirst) {
  CDialogSK owner;
  ASSERT_TRUE(owner.CreateDialogWindow({0, 0, 845, 512}));
  CDialogSK first(130, &owner);
  CDialogSK second(131, &owner);
  ASSERT_TRUE(first.CreateDialogWindow({0, 0, 10, 10}));
  ASSERT_TRUE(second.CreateDialogWindow({0, 0, 10, 10}));
  CSubFormCollection collection;
  EXPECT_FALSE(collection.ShowPage(-1));  // no pages at all
  EXPECT_FALSE(collection.AddPage(nullptr, nullptr, 0, 0));
  ASSERT_TRUE(collection.AddPage(&first, nullptr, -1, -1));
  ASSERT_TRUE(collection.AddPage(&second, nullptr, 5, 7));
  EXPECT_FALSE(first.IsWindowVisible());
  EXPECT_TRUE(collection.ShowPage(-1));
  EXPECT_EQ(collection.GetCurrentIndex(), 0);
  EXPECT_TRUE(first.IsWindowVisible());
  EXPECT_FALSE(second.IsWindowVisible());
  // Showing a page also gives it the focus, which sends the next keys to it.
  EXPECT_TRUE(first.HasFocus());
  // The size goes from 10 by 10 to 576 by 330 although neither a background nor a layout style was
  // set.
  EXPECT_EQ(second.GetWindowRect(), (LauncherRect{5, 7, 5 + 576, 7 + 330}));
}

TEST(SubFormCollectionTest, NegativePositionsComeFromThePlacementRectangle) {
  struct Case {
    bool centre;
    LauncherRect page;
    int x, y;
  };
  const LauncherRect placement{-10, 105, 576, 435};
  // The page is 576 wide in a rectangle 586 wide, so centring moves it by half of the spare 10:
  // -10 + 5 = -5. With the page's left edge at 100 this becomes -5 - 100 = -105. The heights are
  // equal, so y is 105, or 105 - 50 = 55 for the page that starts at 50.
  const Case cases[] = {
      {false, {0, 0, 576, 330}, -10, 105},
      {true, {0, 0, 576, 330}, -5, 105},
      {true, {100, 50, 676, 380}, -105, 55},  // less the page's screen position
      {false, {100, 50, 676, 380}, -110, 55},
  };
  for (const Case& c : cases) {
    int x = 0;
    int y = 0;
    Vestibule::PagePlacement(-1, -1, placement, c.centre, c.page, x, y);
    EXPECT_EQ(x, c.x) << c.centre;
    EXPECT_EQ(y, c.y) << c.centre;
  }
  int x = 0;
  int y = 0;
  // Each axis is decided by itself: 270 is taken as given, while y = -1 comes from the rectangle.
  Vestibule::PagePlacement(270, -1, placement, false, {0, 0, 576, 330}, x, y);
  EXPECT_EQ(x, 270);
  EXPECT_EQ(y, 105);
}

TEST(PageSwitcherTest, NextAndPreviousWrapAround) {
  struct Case {
    int current, count;
    bool previous;
    int next;
  };
  // A current index of -1 means no page is shown yet, and both directions then lead to page 0. A
  // single page leads to itself. With no pages the result is -1, for which ShowPage on an empty
  // collection returns false.
  const Case cases[] = {{0, 5, false, 1}, {4, 5, false, 0}, {0, 5, true, 4}, {3, 5, true, 2},
                        {-1, 5, false, 0}, {-1, 5, true, 0}, {0, 1, false, 0}, {0, 1, true, 0}, {0, 0, false, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Vestibule::NextPageIndex(c.current, c.count, c.previous), c.next)
        << c.current << " of " << c.count << (c.previous ? " back" : "");
  }
}

TEST(PageBaseTest, APageWithoutAnOwnerDoesNotAttach) {
  CDialogSK plain;
  ASSERT_TRUE(plain.CreateDialogWindow({0, 0, 845, 512}));
  std::vector<std::string> calls;
  RecordingPage orphan(130, nullptr, calls);
  EXPECT_FALSE(orphan.AttachToOwner());
  RecordingPage unowned(130, &plain, calls);  // a parent that is no page owner
  ASSERT_TRUE(unowned.CreateDialogWindow({0, 0, 10, 10}));
  EXPECT_FALSE(unowned.InitPage());
  // A failed attach copies nothing from the parent, and the list below shows that no loading call
  // followed.
  EXPECT_EQ(unowned.m_pLocalizator, nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"InitPage"});
}

TEST(SkinnedDialogTest, LayoutStylesAndBackgrounds) {
  CDialogSK dialog;
  ASSERT_TRUE(dialog.CreateDialogWindow({20, 30, 576 + 20, 330 + 30}));
  // The style has to be remembered: the size changes later, when SetBackgroundBitmap supplies a
  // bitmap to take it from.
  dialog.SetLayoutStyle(Vestibule::kLayoutResize);
  EXPECT_EQ(dialog.GetWindowRect(), (LauncherRect{20, 30, 596, 360}));  // no bitmap: the size stays
  dialog.SetBackgroundBitmap(162);
  ASSERT_NE(dialog.GetBackgroundBitmap(), nullptr);
  // The corner stays and the bitmap's 845 by 512 sets the rest: 20 + 845 = 865 and 30 + 512 = 542.
  EXPECT_EQ(dialog.GetWindowRect(), (LauncherRect{20, 30, 20 + 845, 30 + 512}));  // sized, not moved
  dialog.SetBackgroundBitmap(99);  // cannot be loaded
  // A failed load also drops the earlier bitmap instead of keeping it.
  EXPECT_EQ(dialog.GetBackgroundBitmap(), nullptr);
  CDialogSK stretched;
  ASSERT_TRUE(stretched.CreateDialogWindow({0, 0, 300, 200}));
  stretched.SetLayoutStyle(Vestibule::kLayoutStretch);
  stretched.SetBackgroundBitmap(162);
  // With this style the window keeps its 300 by 200 and does not follow the bitmap.
  EXPECT_EQ(stretched.GetWindowRect(), (LauncherRect{0, 0, 300, 200}));
  // Without a window system nothing can be shaped: the call says so.
  EXPECT_FALSE(dialog.SetColorKey(Vestibule::LauncherRgb(0, 255, 0), true));
  EXPECT_TRUE(dialog.IsClientDragEnabled());
}

TEST(SkinButtonTest, TheKeptPressedStateShowsThePressedFace) {
  CxSkinButton button;
  button.SetTextColor(Vestibule::LauncherRgb(1, 1, 1), Vestibule::LauncherRgb(2, 2, 2), Vestibule::LauncherRgb(3, 3, 3));
  // A 0 among the ids does not count as a failed load; the 99 at the end of this test does.
  EXPECT_TRUE(button.SetSkin(138, 139, 140, 0, 0, 153, 0, 0, 0));
  EXPECT_EQ(button.CurrentFace(), CxSkinButton::Face::kNormal);
  EXPECT_EQ(button.CurrentTextColor(), Vestibule::LauncherRgb(1, 1, 1));
  button.OnMouseEnter();
  EXPECT_EQ(button.CurrentFace(), CxSkinButton::Face::kHover);
  EXPECT_EQ(button.CurrentTextColor(), Vestibule::LauncherRgb(2, 2, 2));
  button.OnMouseLeave();
  button.SetState(true);
  EXPECT_EQ(button.CurrentFace(), CxSkinButton::Face::kPressed);
  EXPECT_EQ(button.CurrentTextColor(), Vestibule::LauncherRgb(3, 3, 3));
  button.OnMouseEnter();
  button.OnMouseLeave();
  EXPECT_EQ(button.CurrentFace(), CxSkinButton::Face::kPressed);  // hovering does not undo it
  button.SetState(false);
  EXPECT_EQ(button.CurrentFace(), CxSkinButton::Face::kNormal);
  EXPECT_FALSE(button.SetSkin(99, 0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(SkinButtonTest, AClickIsAPressAndAReleaseInside) {
  CxSkinButton button;
  int clicks = 0;
  button.SetClickHandler([&] { ++clicks; });
  button.OnMouseDown();
  EXPECT_EQ(button.CurrentFace(), CxSkinButton::Face::kPressed);
  button.OnMouseUp(true);
  EXPECT_EQ(clicks, 1);
  button.OnMouseDown();
  // The release outside uses up the press, so the release inside that follows finds none.
  button.OnMouseUp(false);  // released outside: no click
  button.OnMouseUp(true);   // a release without a press: no click
  EXPECT_EQ(clicks, 1);
  button.SetTextOffset(4, 3);
  // On a 270 by 60 button, 4 is added to left and right and 3 is subtracted from top and bottom,
  // since y grows downwards.
  EXPECT_EQ(button.TextRect(270, 60), (LauncherRect{4, -3, 274, 57}));  // right and up
}

TEST(LinkButtonTest, TheAddressIsCutTo259Characters) {
  CButtonST link;
  link.SetURL(std::u16string(300, u'x'));
  EXPECT_EQ(link.GetURL().size(), CButtonST::kUrlMaxLength);
  link.SetURL(u"http://example.invalid/");
  EXPECT_EQ(link.GetURL(), u"http://example.invalid/");
}

TEST(ComboWithDescriptionTest, FocusShowsTheDescriptionInItsTarget) {
  CDialogSK dialog;
  ASSERT_TRUE(dialog.CreateDialogWindow({0, 0, 400, 300}));
  CTransparentStatic label;
  ASSERT_TRUE(label.Create(&dialog, 1, {0, 0, 100, 20}, Vestibule::kWsVisible, u"before"));
  CZL_ComboBoxWithDescription list;
  ASSERT_TRUE(list.Create(&dialog, 2, {0, 30, 100, 50}, Vestibule::kWsVisible));
  list.SetDescription(u"How many sounds play at once");
  list.SetFocus();  // no target: nothing changes
  EXPECT_EQ(label.GetWindowText(), u"before");
  list.SetDescriptionTarget(&label);
  // The list can already hold the focus from the call above; the description still has to reach
  // its new target.
  list.SetFocus();
  EXPECT_EQ(label.GetWindowText(), u"How many sounds play at once");
  EXPECT_EQ(list.AddString(u"16"), 0);
  EXPECT_EQ(list.AddString(u"32"), 1);
  EXPECT_TRUE(list.SetCurSel(1));
  // Two entries end at index 1. The refused call leaves the selection there, as the next check
  // confirms.
  EXPECT_FALSE(list.SetCurSel(2));
  EXPECT_EQ(list.GetLBText(list.GetCurSel()), u"32");
}

}  // namespace
