// The pan and navigation bars, the static menu-bar view's controller actions and the scrolled table.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "genericlib/modules/ModuleInterfaces.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/bars/NavBar.h"
#include "widgets/bars/PanBar.h"
#include "widgets/bars/StaticMenuBar.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/tables/ScrolledTable.h"
#include "widgets/tables/ZTK_Table.h"
#include "widgets/views/StaticMenuBarView.h"

namespace bar_view_tests {

using namespace Widgets;
using Widgets::OldButton;

// ---- pan bar

KIV::uint64 Id(const char* name) { return CObjectId(name).ToUInt64(); }

// The bar is built with the address of the page, so the page is declared first and is destroyed
// after the bar. The pictures are made with new and handed to the bar through AddChild; the vector
// only keeps pointers for reading them back, and nothing here deletes them.
struct PanPage {
  View page{nullptr, "Page", nullptr};
  PanBar bar{"Pan", &page};
  std::vector<Bitmap*> pictures;
  explicit PanPage(std::initializer_list<const char*> names) {
    for (const char* name : {"IMG_pan1", "IMG_pan2", "IMG_pan3", "IMG_pan4"}) {
      pictures.push_back(new Bitmap(name, &page));
      bar.AddChild(pictures.back());
    }
    // The names go in before Refresh, so a page built with names is already filled when the
    // constructor ends. A page built with an empty list, as in the twenty-name test, refreshes
    // with nothing to show and gets its pictures through AssignPictures later.
    for (const char* name : names) bar.AddPanImage(name);
    bar.Refresh();  // finds the pictures
  }
  // Returns the texture ids in picture order, IMG_pan1 first. Comparing the vectors therefore
  // compares arrangements, while turning one into a set compares just which pictures appear.
  std::vector<KIV::uint64> Shown() const {
    std::vector<KIV::uint64> ids;
    for (Bitmap* picture : pictures) ids.push_back(picture->GetTextureId().ToUInt64());
    return ids;
  }
};

TEST(PanBar, FourNamesAreAllShownInARandomOrder) {
  PanPage pan({"pan_a", "pan_b", "pan_c", "pan_d"});
  const std::set<KIV::uint64> all = {Id("pan_a"), Id("pan_b"), Id("pan_c"), Id("pan_d")};
  std::set<std::vector<KIV::uint64>> orders;
  // The seeds are fixed so that a failure can be repeated. They range from 1 to 4000000000, which
  // is above the largest signed 32-bit value, 2147483647, so a seed handled as signed would turn
  // negative here.
  for (KIV::uint32 seed : {1u, 77u, 123459876u, 4000000000u, 99999u, 31337u}) {
    SCOPED_TRACE(seed);
    pan.bar.AssignPictures(seed);
    const std::vector<KIV::uint64> shown = pan.Shown();
    // Four pictures whose set equals a set of four ids must each show a different one: a repeated
    // name would leave at most three members.
    EXPECT_EQ(std::set<KIV::uint64>(shown.begin(), shown.end()), all);
    orders.insert(shown);
  }
  // Two seeds may well give the same arrangement, so the test asks for more than one distinct
  // order among the six rather than for six.
  EXPECT_GT(orders.size(), 1u) << "the order depends on the seed";
  pan.bar.Refresh();  // the counter's seed: still all four
  const std::vector<KIV::uint64> shown = pan.Shown();
  EXPECT_EQ(std::set<KIV::uint64>(shown.begin(), shown.end()), all);
}

TEST(PanBar, TooFewNamesShowInOrderAndMoreThanTwentyKeepTheFirstTwenty) {
  PanPage few({"pan_a", "pan_b"});
  few.bar.AssignPictures(5);  // finishes: fewer than four can never be four different ones
  EXPECT_EQ(few.Shown()[0], Id("pan_a"));
  EXPECT_EQ(few.Shown()[1], Id("pan_b"));
  // With two names for four pictures, the third keeps the id of a default CObjectId, meaning that
  // no texture was assigned to it. The first two take the names in the order they were added,
  // without shuffling.
  EXPECT_EQ(few.Shown()[2], CObjectId().ToUInt64());

  PanPage many({});
  // Offers pan_0 to pan_24. The count stops at kMaxImages, so pan_20 to pan_24 are dropped instead
  // of pushing out earlier names.
  for (int i = 0; i < 25; ++i) many.bar.AddPanImage(("pan_" + std::to_string(i)).c_str());
  EXPECT_EQ(many.bar.GetPanImageCount(), PanBar::kMaxImages);
  std::set<KIV::uint64> kept;
  for (int i = 0; i < 20; ++i) kept.insert(Id(("pan_" + std::to_string(i)).c_str()));
  for (KIV::uint32 seed : {3u, 8u, 1000u}) {
    many.bar.AssignPictures(seed);
    const std::vector<KIV::uint64> shown = many.Shown();
    // Size 4 shows that no name is used twice, and the membership check below shows that none of
    // the five refused names turns up.
    EXPECT_EQ(std::set<KIV::uint64>(shown.begin(), shown.end()).size(), 4u);
    for (KIV::uint64 id : shown) EXPECT_TRUE(kept.count(id) == 1);
  }
}

// ---- navigation bar

const char* const kButtonMovie = R"(movie 0 0 1280 720 fps 30
shape 1 0 0 100 40
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 100 0
  edge 0 40
  edge -100 0
  edge 0 -40
end
button 2 menu
  record up,over,down,hit 1 1
end
sprite 3
show
show
show
endsprite
place 1 2 name "PCBTN_back" at 100 600
place 2 2 name "PCBTN_confirm" at 300 600
place 3 2 name "BTN_prev" at 100 100
place 4 2 name "BTN_next" at 300 100
place 5 3 name "MOV_table" at 0 200
show
do stop
show
)";

// Offers every placed object to the page's plug-ins, as the page's view does.
class OfferingView : public CZL_ZView {
 public:
  // The plug-ins are held as plain pointers and are not deleted by the view, so they have to
  // outlive each call that places an object.
  OfferingView(CZL_ZFlashFile* file, std::vector<Plugin*> plugins) : CZL_ZView(file), m_plugins(std::move(plugins)) {}
  // Plug-ins are asked in list order and the first to answer true takes the object, so later ones
  // do not see it. An object that nobody takes goes to the base class.
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    for (Plugin* plugin : m_plugins) {
      if (plugin->BindPlacedObj(object)) return true;
    }
    return CZL_ZView::BindPlacedObj(object);
  }

 private:
  std::vector<Plugin*> m_plugins;
};

class NavBarMovieTest : public movietest::PlayTest {};

// The movie is updated once so that its placed objects are offered to the bar, then the bar looks
// up its buttons, and after that events are fed to it by hand. Page and bar are locals, so they
// are gone before the fixture's TearDown runs.
TEST_F(NavBarMovieTest, PcButtonClicksPostTheirResponseAndOtherEventsGoToTheChildren) {
  m_withView = false;
  CZL_ZFlashFile* file = Open(kButtonMovie, "Menu/Nav.kzf");
  ASSERT_NE(file, nullptr);
  View page(file, "Page", nullptr);
  NavBar bar("NavBar", &page);
  auto* back = new OldButton("PCBTN_back", &page);
  back->SetResponse("GO_BACK");
  ASSERT_TRUE(bar.AddChild(back));
  // The view has to be in place before the first Update, because that is when the objects of the
  // first frame are placed and offered to the bar.
  file->SetView(new OfferingView(file, {&bar}));
  ASSERT_TRUE(file->Update(0.0f));
  bar.Refresh();
  ASSERT_EQ(bar.GetButton(0), back);
  // The movie does place a PCBTN_confirm, but the page has no OldButton of that name, so the slot
  // stays null. Callers of GetButton must expect null.
  EXPECT_EQ(bar.GetButton(1), nullptr) << "a missing button is skipped";
  EXPECT_FALSE(back->GetCanHaveFocus());

  CZL_ZTransitionMng* transitions = file->GetTransitionManager();
  ASSERT_EQ(transitions->GetPendingCount(), 0);
  // The result 0 means that the bar took the event, and -1 further down means that it did not. The
  // pending count is checked before and after, so the new entry can only come from this call.
  EXPECT_EQ(bar.OnMovieEvent(CObjectId("PCBTN_back")), 0);
  ASSERT_EQ(transitions->GetPendingCount(), 1);
  // One char more than kNameSize leaves room for a terminator after a name of full length.
  char name[ZTransitionEntry::kNameSize + 1];
  transitions->GetEntry(0).GetName(name);
  EXPECT_STREQ(name, "GO_BACK");
  EXPECT_EQ(transitions->GetEntry(0).key, 60);
  EXPECT_EQ(bar.OnMovieEvent(CObjectId("PCBTN_extra9")), -1) << "no such button: the child plug-ins decide";
  bar.HidePCButtons();
  EXPECT_FALSE(back->IsVisible());
}

// ---- static menu-bar view

class RecordingController : public IActionController {
 public:
  struct Action {
    std::string name;
    KIV::GVariant value;
  };
  // The action name is copied into a std::string and the argument into the record, so both can be
  // checked after the call. The target id is ignored.
  bool OnAction(const ActionName& action, const KIV::GVariant& argument, const CObjectId&) override {
    actions.push_back({action.c_str(), argument});
    return true;
  }
  // Behaviour actions are dropped, so the indexes used into the recorded list count OnAction calls
  // alone.
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Action& a : actions) names.push_back(a.name);
    return names;
  }
  std::vector<Action> actions;
};

// The view holds the bar "Menu" over buttons 00, 01_lock (as 01) and 02; no movie.
class StaticMenuBarViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_view.SetMenuBarName("Menu");
    ASSERT_TRUE(m_view.AddChild(m_bar));
    // The buttons are added in numeric order, so the position in m_buttons is also the index given
    // to SetRequestedFocus. Each gets its own description key, for example BTN_icon_00_LONG, which
    // gives the view a description to send when the focus moves.
    for (const char* name : {"BTN_icon_00", "BTN_icon_01", "BTN_icon_02"}) {
      auto* button = new OldButton(name, &m_view);
      button->SetLongDescription(TextLib::TextEntry::FromKey((std::string(name) + "_LONG").c_str(), 0));
      ASSERT_TRUE(m_bar->AddChild(button));
      m_buttons.push_back(button);
    }
    // Refresh comes after the bar and its buttons are attached, since the view finds the bar by
    // the name set at the top.
    m_view.Refresh();
  }
  StaticMenuBarView m_view{nullptr, "MenuView", nullptr};
  // The initialiser takes the address of m_view, so this member must stay declared after it.
  StaticMenuBar* m_bar = new StaticMenuBar("Menu", &m_view);
  std::vector<OldButton*> m_buttons;
  RecordingController m_controller;
};

TEST_F(StaticMenuBarViewTest, FocusActionsAreSentInOrderWithTheSelectableFlag) {
  ASSERT_EQ(m_view.GetMenuBar(), m_bar);
  m_view.AddFocusChangedAction("UPDATE_SELECTED_BUTTON");
  m_view.AddFocusChangedAction("PLAY_FOCUS_SOUND");
  m_view.SetController(&m_controller);
  const struct {
    KIV::uint32 index;
    const char* rename;
    bool selectable;
  } cases[] = {{0, nullptr, true}, {1, "BTN_icon_01_lock", false}, {2, "BTN_icon_02_dis", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    if (c.rename != nullptr) m_buttons[c.index]->Rename(c.rename);
    m_bar->SetRequestedFocus(c.index);
    m_bar->Refresh();  // the requested focus becomes the focused index
    // Moving the focus may itself send something to the controller, such as the description.
    // Clearing here leaves just what OnFocusChanged sends.
    m_controller.actions.clear();
    m_view.OnFocusChanged(nullptr);
    // Two actions were registered but three arrive. The view puts FOCUSED_ITEM_SELECTABLE after
    // UPDATE_SELECTED_BUTTON and before the sound, so the receiver knows the new index before it
    // hears whether that item can be chosen.
    ASSERT_EQ(m_controller.Names(),
              (std::vector<std::string>{"UPDATE_SELECTED_BUTTON", "FOCUSED_ITEM_SELECTABLE", "PLAY_FOCUS_SOUND"}));
    EXPECT_EQ(m_controller.actions[0].value.GetUInt(), c.index);
    EXPECT_EQ(m_controller.actions[1].value.GetBool(), c.selectable);
    // The sound action is given an integer 0 whatever the index; the index travels with
    // UPDATE_SELECTED_BUTTON.
    EXPECT_EQ(m_controller.actions[2].value.GetInt(), 0);
  }
}

TEST_F(StaticMenuBarViewTest, SelectionGoesToTheControllerAndAnEarlyDescriptionWaitsForIt) {
  m_bar->SetRequestedFocus(1);
  m_bar->Refresh();  // the description arrives with no controller yet
  EXPECT_TRUE(m_view.IsDescriptionPending());
  m_view.Update(0.016f);
  // An Update without a controller must keep the description waiting. If it cleared the flag, the
  // request would be lost before a controller is set.
  EXPECT_TRUE(m_view.IsDescriptionPending());
  m_view.SetController(&m_controller);
  m_view.Update(0.016f);
  EXPECT_FALSE(m_view.IsDescriptionPending());
  ASSERT_EQ(m_controller.Names(), std::vector<std::string>{"DESCRIPTION_CHANGED_REQUEST"});
  m_view.Update(0.016f);
  EXPECT_EQ(m_controller.actions.size(), 1u) << "sent once";

  KIV::GVariant response;
  response.SetString("OPEN_CAREER");
  m_view.OnMovieAction(CZL_ZButton::kReleasedAction, response);
  // Entry 0 is the description request from above, so the selection is looked for at entry 1. The
  // fatal check keeps a missing action from turning into a read past the end.
  ASSERT_GE(m_controller.actions.size(), 2u);
  // The button's released action reaches the controller under another name, MenuBarItemSelected,
  // with the response text passed on unchanged.
  EXPECT_EQ(m_controller.actions[1].name, "MenuBarItemSelected");
  EXPECT_STREQ(m_controller.actions[1].value.GetString().c_str(), "OPEN_CAREER");
}

// ---- scrolled table

// Five items (or as many as set), one label column.
class CountedItems : public ZTK_ListModel {
 public:
  // Public so that a test can change the number of items while the table is in use. The table
  // learns of it through OnModelChanged.
  int count = 5;
  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return count - 1; }
  // Next and previous are plain steps without a range check, so stopping at the ends or wrapping
  // round is left to the code that pages.
  int GetNextIndex(int index) const override { return index + 1; }
  int GetPrevIndex(int index) const override { return index - 1; }
  int GetItemState(int) override { return 0; }
  bool GetWidgetColumn(int, int) override { return false; }
  bool GetText(int, int, TextLib::TextEntry*) override { return false; }
  bool GetImageColumn(int, int, CObjectId*) override { return false; }
};

// Narrows each UTF-16 unit to a char, which is enough for the digits of the counters but not for
// text beyond ASCII. A label without text gives an empty string.
std::string Shown(Label& label) {
  const char16_t* text = label.GetText().GetText(nullptr);
  return text != nullptr ? std::string(text, text + std::char_traits<char16_t>::length(text)) : std::string();
}

class ScrolledTableTest : public movietest::PlayTest {
 protected:
  // The page and its widgets go before their movie, as a page closes before its movie is freed.
  void TearDown() override {
    // The scrolled table was built with the page and points at the table, so it goes first, and
    // the base class runs last because the others still refer to its movie.
    m_scroll.reset();
    m_page.reset();
    m_tableHolder.reset();
    PlayTest::TearDown();
  }
  void Build() {
    m_withView = false;
    m_file = Open(kButtonMovie, "Menu/Scroll.kzf");
    ASSERT_NE(m_file, nullptr);
    m_page = std::make_unique<View>(m_file, "Page", nullptr);
    m_scroll = std::make_unique<ScrolledTable>("Scroll", m_page.get());
    // The table is set up and created before it gets its model, and the scrolled table receives it
    // complete. MOV_table is the name of the sprite placed by the test movie.
    m_table.Setup(1, "MOV_table", false);
    ASSERT_TRUE(m_table.Create("BTN_row", 0, 0, 0, 0, 0, ""));
    m_table.SetModel(&m_items);
    m_scroll->SetCurrentRow(0);
    m_scroll->SetTable(&m_table);
    m_file->SetView(new OfferingView(m_file, {m_scroll.get()}));
    ASSERT_TRUE(m_file->Update(0.0f));
    // Scrolling waits until Update has placed the previous and next buttons, so that their
    // visibility and the counter labels start out right for item 0.
    m_scroll->ScrollTo(0, false);
  }
  // Plays one whole page turn: press, the label of the swap animation, the label it returns to,
  // and release. The labels are fed by hand, standing for the movie's own playback. Code 1 pages
  // forward with FRM_swap_left, code 0 back with FRM_swap_right.
  void Page(bool forward) {
    InputRecord input;
    input.code = forward ? 1 : 0;
    m_scroll->OnInputPressed(input);
    m_scroll->OnFrameLabel(forward ? "FRM_swap_left" : "FRM_swap_right");
    m_scroll->OnFrameLabel("FRM_start");
    m_scroll->OnInputReleased(input);
  }
  CZL_ZFlashFile* m_file = nullptr;
  std::unique_ptr<View> m_page;
  std::unique_ptr<ScrolledTable> m_scroll;
  CountedItems m_items;
  std::unique_ptr<ZTK_Table> m_tableHolder = std::make_unique<ZTK_Table>();
  // Refers into the holder above, so it must be declared after it and must not be used once
  // TearDown has reset the holder.
  ZTK_Table& m_table = *m_tableHolder;
};

TEST_F(ScrolledTableTest, PagesOneItemAtATimeWithButtonsAndCounter) {
  Build();
  ASSERT_NE(m_scroll->GetNextButton().GetPlacedObject(), nullptr);
  EXPECT_FALSE(m_scroll->GetPrevButton().IsVisible()) << "nothing before the first item";
  EXPECT_TRUE(m_scroll->GetNextButton().IsVisible());
  EXPECT_EQ(Shown(m_scroll->GetItemLabel()), "1");
  EXPECT_EQ(Shown(m_scroll->GetItemOfLabel()), "5");
  // Four turns go from index 0 to 4, the last of five items. Indexes count from 0 but the label
  // counts from 1, so it reads 5.
  for (int i = 0; i < 4; ++i) Page(true);
  EXPECT_EQ(m_scroll->GetCurrentIndex(), 4u);
  EXPECT_EQ(m_table.GetFirstItem(), 4);
  EXPECT_EQ(Shown(m_scroll->GetItemLabel()), "5");
  EXPECT_FALSE(m_scroll->GetNextButton().IsVisible());
  EXPECT_TRUE(m_scroll->GetPrevButton().IsVisible());
  Page(true);  // refused at the last item
  EXPECT_EQ(m_scroll->GetCurrentIndex(), 4u);
  EXPECT_EQ(m_scroll->GetDirection(), ScrolledTable::kNone);

  m_scroll->ScrollTo(0, false);
  m_scroll->SetCircular(true);
  // The wrap is tried in both directions: back from 0 gives 4, and forward from 4 gives 0.
  Page(false);
  EXPECT_EQ(m_scroll->GetCurrentIndex(), 4u) << "circular: back from the first to the last";
  Page(true);
  EXPECT_EQ(m_scroll->GetCurrentIndex(), 0u);
}

TEST_F(ScrolledTableTest, AShrinkingModelMovesTheIndexBack) {
  Build();
  m_items.count = 10;
  m_scroll->OnModelChanged();
  m_scroll->ScrollTo(7, true);
  m_items.count = 3;
  m_scroll->OnModelChanged();
  // Index 7 was valid among ten items. With three left the last index is 2, so the position is
  // pulled back to it.
  EXPECT_EQ(m_scroll->GetCurrentIndex(), 2u);
  EXPECT_EQ(Shown(m_scroll->GetItemOfLabel()), "3");
}

TEST_F(ScrolledTableTest, ConfirmRaisesThePressOnceUnlessThePageChangedOrAMovieTransitionRuns) {
  Build();
  CZL_ZTransitionMng* transitions = m_file->GetTransitionManager();
  InputRecord confirm;
  confirm.code = ScrolledTable::kConfirmCode;
  m_scroll->OnInputPressed(confirm);
  m_scroll->OnInputReleased(confirm);
  ASSERT_EQ(transitions->GetPendingCount(), 1);
  char name[ZTransitionEntry::kNameSize + 1];
  transitions->GetEntry(0).GetName(name);
  EXPECT_STREQ(name, "TRANS_BUTTON_PRESSED");
  EXPECT_EQ(transitions->GetEntry(0).key, 60);

  // While that transition is pending, input is ignored: no paging, no second press.
  InputRecord down;
  down.code = 1;
  m_scroll->OnInputPressed(down);
  // The press is dropped when it arrives rather than stored, so no page turn can start once the
  // transition ends.
  EXPECT_FALSE(m_scroll->IsNextPressed());
  m_scroll->OnInputPressed(confirm);
  m_scroll->OnInputReleased(confirm);
  EXPECT_EQ(transitions->GetPendingCount(), 1);

  // Both steps are needed to accept input again: the pending entry is removed and navigation is
  // enabled.
  transitions->Reset();
  m_file->GetNavigationManager()->SetNavigationDisabled(false);  // the transition is over
  m_scroll->OnInputPressed(confirm);
  // The page turn between press and release moves the index from 0 to 1, so the release no longer
  // belongs to the item that was pressed and posts nothing.
  Page(true);  // the page changes between press and release
  m_scroll->OnInputReleased(confirm);
  EXPECT_EQ(transitions->GetPendingCount(), 0);
  EXPECT_EQ(m_scroll->GetCurrentIndex(), 1u);
}

}  // namespace bar_view_tests

