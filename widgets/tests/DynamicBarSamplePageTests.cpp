// The dynamic bar sample page built by the page factory over its movie in the real movie player: the
// bar's seven row buttons show the five rows it is given, the pad moves its focus along them and
// wraps at the ends. Two runs alike.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flow/browsing/BrowsingWindow.h"
#include "flow/menu/MenuTransitionBehaviour.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "ui/textures/TextureManager.h"
#include "widgets/bars/DynamicMenuBar.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/tables/ScrolledTable.h"
#include "widgets/controls/Label.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/tables/ZTK_ListModel.h"
#include "widgets/views/DynamicMenuBarView.h"
#include "widgets/tests/SamplePageSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace dynamic_bar_sample_page_tests {

using Widgets::Descriptors::CPageFactory;
using Widgets::ScrolledTable;

// The five tracks the page's controller would give the bar.
class SampleTracks : public ZTK_ListModel {
 public:
  // The range is inclusive at both ends, 0 to 4, so the model holds five items. The two step
  // methods below do not clamp or wrap: GetNextIndex(4) gives 5 and GetPrevIndex(0) gives -1, and
  // GetText turns such an index away.
  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return 4; }
  int GetNextIndex(int i) const override { return i + 1; }
  int GetPrevIndex(int i) const override { return i - 1; }
  int GetItemState(int) override { return 0; }
  bool GetWidgetColumn(int, int) override { return false; }
  bool GetImageColumn(int, int, CObjectId*) override { return false; }
  bool GetText(int item, int column, TextLib::TextEntry* out) override {
    static const char16_t* const kNames[] = {u"Dunes", u"Quarry", u"Forest", u"Harbour", u"Canyon"};
    // The range check guards the array read below. On false, out is left untouched, and column 0
    // is the only one with text.
    if (column != 0 || item < 0 || item > 4) return false;
    out->SetLiteral(kNames[item]);
    return true;
  }
};

// What one run records, so that two runs can be compared field by field. focus gains an entry per
// pad step, the other two an entry per row button; a run that ends early leaves them short or
// empty.
struct DynamicBarSampleRun {
  std::vector<KIV::uint32> focus;
  std::vector<std::string> rowTexts;
  std::vector<int> rowStates;
};

// Run drives one whole life of the page, from creating the view to closing it, on a player and
// factory that SetUp has joined. The player holds a pointer to m_pad, so TearDown has to take it
// back before the fixture goes.
class DynamicBarSamplePageTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/DynamicBarSample.kzf", sample_page::ReadTestData("DynamicBarSample.kzf.txt")));
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadDescriptorList opens it. Both files go to the working directory, since
    // list.xml names the descriptor without a path.
    std::ofstream("DynamicBarSample.xml") << sample_page::ReadTestData("DynamicBarSample.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"DynamicBarSample.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    m_factory->SetPlayer(m_player);
    m_player->SetNavigationInput(&m_pad);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  // The view is closed first, while the player still has its input and the factory still has its
  // player. The base class goes last because the steps before it still use m_player.
  void TearDown() override {
    CloseView();
    m_player->SetNavigationInput(nullptr);
    m_factory->SetPlayer(nullptr);
    PlayTest::TearDown();
  }
  // Can be called twice: Run calls it at its end and TearDown calls it again, and the second time
  // m_view is null, so just the three frames run. Clearing m_view is what keeps the movie from
  // being closed again.
  void CloseView() {
    if (m_view != nullptr && m_view->GetFlashFile() != nullptr)
      m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    m_view = nullptr;
    Frames(3);
  }
  // The step is a fixed sixtieth of a second, not clock time, so two runs see the same sequence of
  // updates; 30 frames are half a second for the player.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 60.0f);
  }
  // Sends one half of a button press and runs one frame with it. A full press takes two calls, one
  // with released false (value 127) and one with it true (value 0). The message is cleared
  // afterwards so that later frames do not find it still there.
  void Pad(int code, bool released) {
    SInputMessage message;
    message.pad = 0;
    message.code = static_cast<KIV::uint8>(code);
    message.value = released ? 0 : 127;
    message.released = released ? 1 : 0;
    m_pad.messages = {message};
    Frames(1);
    m_pad.messages.clear();
  }
  // A null label and a null text both give an empty string. Each char16_t is narrowed to one char,
  // which keeps plain ASCII such as the track names intact.
  static std::string Shown(Widgets::Label* label) {
    const char16_t* text = label != nullptr ? label->GetText().GetText(nullptr) : nullptr;
    return text != nullptr ? std::string(text, text + std::char_traits<char16_t>::length(text)) : std::string();
  }

  // 300 fixed frames: the rows arrive at frame 30; pad right six times and left once, one every 30
  // frames from frame 60.
  DynamicBarSampleRun Run() {
    DynamicBarSampleRun run;
    m_view = m_factory->CreateViewByName("DynamicBarSamplePage");
    EXPECT_NE(m_view, nullptr);
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // run. The check is made by hand, and the empty run then stops the test at its size check.
    if (m_view == nullptr) return run;
    auto* view = dynamic_cast<Widgets::DynamicMenuBarView*>(m_view);
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return run;
    // Declared outside the loop because the bar is handed its address at frame 30; it has to live
    // until CloseView has closed the movie.
    SampleTracks tracks;
    const int presses[] = {ZL_POV_RIGHT, ZL_POV_RIGHT, ZL_POV_RIGHT, ZL_POV_RIGHT,
                           ZL_POV_RIGHT, ZL_POV_RIGHT, ZL_POV_LEFT};
    int next = 0;
    Widgets::DynamicMenuBar* bar = nullptr;
    for (int frame = 0; frame < 300; ++frame) {
      // Thirty updates have passed by now, and the bar is looked up once and kept. The rows are
      // read straight after SetData with no frame between, so the recorded states and texts are
      // what SetData itself left in the table.
      if (frame == 30) {
        bar = view->GetMenuBar();
        EXPECT_NE(bar, nullptr) << "the view found its bar \"Tracks\"";
        if (bar == nullptr) break;
        bar->SetData(&tracks);
        for (int row = 0; row < 7; ++row) {
          ZTK_TableObjectSet* set = bar->GetTable().GetRow(row)->GetSet(ZTK_TableRow::kNormal);
          run.rowStates.push_back(bar->GetTable().GetRow(row)->GetState());
          // "?" marks a row without a normal set, which keeps it apart from a set whose label is
          // empty.
          run.rowTexts.push_back(set != nullptr ? Shown(set->GetLabel(0)) : "?");
        }
      }
      // Presses fall on frames 60, 90 and so on to 240, seven in all. Without the limit on next,
      // frame 270 would read past the end of presses.
      if (bar != nullptr && frame >= 60 && frame % 30 == 0 && next < 7) {
        Pad(presses[next], false);
        // next moves on with the release, so both halves of a press carry the same code. Such a
        // turn of the loop runs two updates where the others run one.
        Pad(presses[next++], true);
        run.focus.push_back(bar->GetFocusedIndex());
      } else {
        Frames(1);
      }
    }
    // Must come before the return, while tracks is still alive.
    CloseView();
    return run;
  }

  CPageFactory* m_factory = nullptr;
  sample_page::ScriptedPad m_pad;
  Widgets::View* m_view = nullptr;
};

// From focus 0, four rights reach 4, the fifth wraps to 0, the sixth gives 1 and the left goes
// back to 0.
TEST_F(DynamicBarSamplePageTest, TheBarShowsItsRowsAndThePadWalksThemRound) {
  const DynamicBarSampleRun run = Run();
  // Fatal, because the lines below index rowTexts and an early exit from Run leaves it empty.
  ASSERT_EQ(run.rowStates.size(), 7u);
  // The model answers state 0 for every item, so the 6 on the last two buttons comes from the
  // table's side, for rows that have no item.
  EXPECT_EQ(run.rowStates, (std::vector<int>{0, 0, 0, 0, 0, 6, 6})) << "five rows shown, two buttons empty";
  EXPECT_EQ(run.rowTexts[0], "Dunes");
  EXPECT_EQ(run.rowTexts[4], "Canyon");
  EXPECT_EQ(run.focus, (std::vector<KIV::uint32>{1, 2, 3, 4, 0, 1, 0})) << "right wraps after the fifth row";

  // Uses the same player and factory as the first run, so this also shows that closing the page
  // leaves nothing behind that changes the next one.
  const DynamicBarSampleRun again = Run();
  EXPECT_EQ(again.focus, run.focus) << "two runs alike";
  EXPECT_EQ(again.rowTexts, run.rowTexts);
}

// The scrolling bar sample in the real movie player, with texture loading on its loader as the game
// has it: the bar shows three of the five rows, the pad pages one row a step through the table clip's
// swap with the counter following, and the pictures asked of the movie's texture manager follow the
// focus through the bar's content window.
class ScrollBarSamplePageTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    // The flag is static and outlives the test, so its value is kept here and put back at the end
    // of TearDown. It is switched on before the base SetUp so that it already holds while the
    // player is being set up.
    m_async = CZL_ZPlayer::IsAsyncTextureLoading();
    CZL_ZPlayer::SetAsyncTextureLoading(true);
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/ScrollBarSample.kzf", sample_page::ReadTestData("ScrollBarSample.kzf.txt")));
    std::ofstream("ScrollBarSample.xml") << sample_page::ReadTestData("ScrollBarSample.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"ScrollBarSample.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    m_factory->SetPlayer(m_player);
    m_player->SetNavigationInput(&m_pad);
    // As the menus' machine does, a button release that no transition takes is refused.
    m_player->SetTransitionBehaviour(&m_transitions);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  void TearDown() override {
    // The test body closes the movie and clears m_view itself when it gets to its end; this covers
    // a body that a failed ASSERT cut short.
    if (m_view != nullptr && m_view->GetFlashFile() != nullptr) m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    Frames(3);
    m_player->SetTransitionBehaviour(nullptr);
    m_player->SetNavigationInput(nullptr);
    m_factory->SetPlayer(nullptr);
    PlayTest::TearDown();
    CZL_ZPlayer::SetAsyncTextureLoading(m_async);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 60.0f);
  }
  // One full press: a frame with the button down, a frame with its release, then 30 frames without
  // input so that the table clip's swap has time to play before the caller reads the bar.
  void Right() {
    SInputMessage message;
    message.pad = 0;
    message.code = static_cast<KIV::uint8>(ZL_POV_RIGHT);
    message.value = 127;
    m_pad.messages = {message};
    Frames(1);
    message.value = 0;
    message.released = 1;
    m_pad.messages = {message};
    Frames(1);
    m_pad.messages.clear();
    Frames(30);
  }
  // Which of the five pictures the movie's texture manager was asked for and still holds.
  std::string Asked() const {
    UI::TextureManager* textures = m_view->GetFlashFile()->GetTextureManager();
    std::string out;
    for (int i = 0; i < 5; ++i) {
      // The path has to match, character for character, the one the test gives the bar, since the
      // lookup goes by the id made from it.
      const CObjectId id(("Tracks/T" + std::to_string(i) + ".dds").c_str());
      // A picture still loading counts as much as one already held, so the answer does not hang on
      // how far the loader has got. Character i stands for picture i; without a texture manager
      // the result is all zeros.
      out += textures != nullptr && (textures->IsPending(id) || textures->GetCount(id) > 0) ? '1' : '0';
    }
    return out;
  }

  bool m_async = false;
  CZL_ZDefaultTransitionBehaviour m_transitions;
  CPageFactory* m_factory = nullptr;
  sample_page::ScriptedPad m_pad;
  Widgets::View* m_view = nullptr;
};

TEST_F(ScrollBarSamplePageTest, ThePadPagesTheRowsAndThePicturesFollowTheFocus) {
  m_view = m_factory->CreateViewByName("ScrollBarSamplePage");
  ASSERT_NE(m_view, nullptr);
  auto* view = dynamic_cast<Widgets::DynamicMenuBarView*>(m_view);
  ASSERT_NE(view, nullptr);
  // Waits for the page to accept navigation, for at most 120 frames. Running out of frames raises
  // no failure here; the pad steps below would show it.
  for (int frame = 0; frame < 120 && m_view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++frame) Frames(1);
  Frames(3);
  Widgets::DynamicMenuBar* bar = view->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetImageWindow(), nullptr) << "the content window over the movie's texture manager";
  ASSERT_NE(m_view->GetFlashFile()->GetTextureManager(), nullptr);
  SampleTracks tracks;
  bar->SetData(&tracks);
  Widgets::DataView::DynamicMenuBarImages pictures;
  // The list needs its five entries before Item can fill them.
  pictures.images.Resize(5);
  for (unsigned i = 0; i < 5; ++i) pictures.images.Item(i)->SetFromString(("Tracks/T" + std::to_string(i) + ".dds").c_str());
  bar->LoadImagesFromModel(&pictures.images);
  Frames(2);
  ScrolledTable& scroll = bar->GetScrolledTable();
  // Holds the scroll table by reference and reads the labels afresh at each call, so the same
  // lambda serves before and after every step.
  const auto counter = [&scroll]() {
    const char16_t* item = scroll.GetItemLabel().GetText().GetText(nullptr);
    const char16_t* of = scroll.GetItemOfLabel().GetText().GetText(nullptr);
    const auto utf8 = [](const char16_t* t) { return t != nullptr ? std::string(t, t + std::char_traits<char16_t>::length(t)) : std::string("?"); };
    return utf8(item) + "/" + utf8(of);
  };
  EXPECT_EQ(bar->GetFocusedIndex(), 0u);
  EXPECT_EQ(counter(), "1/5");
  EXPECT_EQ(Asked(), "11100") << "the window {0, 1} around the row after the focus, and one row after it";
  // The three lists run in parallel, with entry n taken after press n + 1. After the second press
  // the focus is 2, the window is {2, 3} with 1 and 4 around it, and picture 0 is dropped:
  // "01111".
  std::vector<KIV::uint32> focus;
  std::vector<std::string> asked, counters;
  for (int step = 0; step < 3; ++step) {
    Right();
    focus.push_back(bar->GetFocusedIndex());
    asked.push_back(Asked());
    counters.push_back(counter());
  }
  EXPECT_EQ(focus, (std::vector<KIV::uint32>{1, 2, 3})) << "one row a step through the table's swap";
  EXPECT_EQ(counters, (std::vector<std::string>{"2/5", "3/5", "4/5"}));
  // The window follows the row after the focus: {1, 2} with 0 and 3 around it, then {2, 3}, then {3, 4}
  // with 2 before it; what leaves the three lists is let go.
  EXPECT_EQ(asked, (std::vector<std::string>{"11110", "01111", "00111"}));
  // Closed here, while tracks and pictures, whose addresses the bar was given, are still alive.
  // Clearing m_view then keeps TearDown from closing the movie a second time.
  m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
  m_view = nullptr;
  Frames(3);
}

// The shipped results page (its descriptor in Data\UI\MenuPages.xml, its movie Menu\RaceResults.kzf)
// in the real movie player: the list's eight rows show the first eight riders of 22 with the
// counter at the first; the pad's down and up scroll it a rider a step through the table clip's
// swap, and it stops at the last rider.
class ResultsRows : public ZTK_ListModel {
 public:
  // Inclusive again: 0 to 21 makes 22 riders. The step methods do not stop at the ends, so GetText
  // has to refuse an index outside the range.
  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return 21; }
  int GetNextIndex(int i) const override { return i + 1; }
  int GetPrevIndex(int i) const override { return i - 1; }
  int GetItemState(int) override { return 0; }
  bool GetWidgetColumn(int, int) override { return false; }
  bool GetImageColumn(int, int, CObjectId*) override { return false; }
  bool GetText(int item, int column, TextLib::TextEntry* out) override {
    if (item < 0 || item > 21 || column < 0 || column > 3) return false;
    // The four columns are place, name, number and time. Item 0 gives "1", "Rider 1", "100" and
    // "+0.000"; item 21 gives "22", "Rider 22", "121" and "+21.000".
    const std::string text = column == 0 ? std::to_string(item + 1) : column == 1 ? "Rider " + std::to_string(item + 1)
                             : column == 2                          ? std::to_string(100 + item)
                                                                    : "+" + std::to_string(item) + ".000";
    // Widens char by char, which is right for the ASCII text built above.
    const std::u16string wide(text.begin(), text.end());
    out->SetLiteral(wide.c_str());
    return true;
  }
};

class ResultsPageTest : public movietest::PlayTest {
 protected:
  // A file that cannot be opened gives an empty string and no error, so callers have to check the
  // result, as SetUp does for the pages.
  static std::string Shipped(const std::string& path) {
    std::ifstream in(std::string(ZEPH_WIDGETS_TEST_DATA) + "/../../../data/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/RaceResults.kzf", Shipped("Menu/RaceResults.kzf.txt")));
    const std::string pages = Shipped("Data/UI/MenuPages.xml");
    ASSERT_FALSE(pages.empty());
    // The descriptor is copied into the working directory so that list.xml can name it without a
    // path.
    std::ofstream("MenuPages.xml") << pages;
    std::ofstream("list.xml") << "<List><Descriptor file=\"MenuPages.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    m_factory->SetPlayer(m_player);
    m_player->SetNavigationInput(&m_pad);
    m_player->SetTransitionBehaviour(&m_transitions);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  // The player was given the addresses of m_transitions and m_pad, both members of this fixture,
  // so both are taken back before the base class finishes.
  void TearDown() override {
    if (m_view != nullptr && m_view->GetFlashFile() != nullptr) m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    Frames(3);
    m_player->SetTransitionBehaviour(nullptr);
    m_player->SetNavigationInput(nullptr);
    m_factory->SetPlayer(nullptr);
    PlayTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 60.0f);
  }
  // Press and release take a frame each, and the 30 idle frames after them let one scroll step
  // play out before the next press or reading.
  void Press(int code) {
    SInputMessage message;
    message.pad = 0;
    message.code = static_cast<KIV::uint8>(code);
    message.value = 127;
    m_pad.messages = {message};
    Frames(1);
    message.value = 0;
    message.released = 1;
    m_pad.messages = {message};
    Frames(1);
    m_pad.messages.clear();
    Frames(30);
  }
  static std::string Shown(Widgets::Label* label) {
    // A hidden label reads as "-" even if it still holds text, so leftovers from an earlier row
    // cannot pass for something on screen.
    const char16_t* text = label != nullptr && label->IsVisible() ? label->GetText().GetText(nullptr) : nullptr;
    return text != nullptr ? std::string(text, text + std::char_traits<char16_t>::length(text)) : std::string("-");
  }
  // Each row's place and rider, "-" for a row that shows nothing; then the counter.
  std::string Screen(Widgets::DynamicMenuBar* bar) {
    std::string out;
    for (int row = 0; row < bar->GetTable().GetRowCount(); ++row) {
      // Takes whichever set the row is showing now. A row with no visible set gives a single "-",
      // while a visible set with two hidden labels would give "-:-", so the two cases can be told
      // apart.
      ZTK_TableObjectSet* set = bar->GetTable().GetRow(row)->GetVisibleSet();
      out += set != nullptr ? Shown(set->GetLabel(0)) + ":" + Shown(set->GetLabel(1)) : std::string("-");
      out += " ";
    }
    ScrolledTable& scroll = bar->GetScrolledTable();
    return out + Shown(&scroll.GetItemLabel()) + "/" + Shown(&scroll.GetItemOfLabel());
  }

  CZL_ZDefaultTransitionBehaviour m_transitions;
  CPageFactory* m_factory = nullptr;
  sample_page::ScriptedPad m_pad;
  Widgets::View* m_view = nullptr;
};

TEST_F(ResultsPageTest, TheListShowsEightRidersAndThePadScrollsItToTheLast) {
  m_view = m_factory->CreateViewByName("RaceResultsPage");
  ASSERT_NE(m_view, nullptr);
  auto* view = dynamic_cast<Widgets::DynamicMenuBarView*>(m_view);
  ASSERT_NE(view, nullptr);
  for (int frame = 0; frame < 120 && m_view->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++frame) Frames(1);
  Frames(3);
  Widgets::DynamicMenuBar* bar = view->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsScrolling());
  // The expected strings below spell out eight rows, so another row count would make them
  // meaningless.
  ASSERT_EQ(bar->GetTable().GetRowCount(), 8);
  ResultsRows rows;
  bar->SetData(&rows);
  Frames(2);
  EXPECT_EQ(Screen(bar), "1:Rider 1 2:Rider 2 3:Rider 3 4:Rider 4 5:Rider 5 6:Rider 6 7:Rider 7 8:Rider 8 1/22");
  // Screen covers columns 0 and 1 only, so the other two are checked here on the top row, before
  // any scrolling, when it shows item 0.
  ZTK_TableObjectSet* first = bar->GetTable().GetRow(0)->GetVisibleSet();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Shown(first->GetLabel(2)), "100") << "the number column";
  EXPECT_EQ(Shown(first->GetLabel(3)), "+0.000") << "the time column";

  // The focused rider sits in the top row: three steps down put item 3 there, shown as place 4,
  // and the eight rows run on to place 11.
  for (int step = 0; step < 3; ++step) Press(ZL_POV_DOWN);
  EXPECT_EQ(bar->GetFocusedIndex(), 3u);
  EXPECT_EQ(Screen(bar), "4:Rider 4 5:Rider 5 6:Rider 6 7:Rider 7 8:Rider 8 9:Rider 9 10:Rider 10 11:Rider 11 4/22");
  Press(ZL_POV_UP);
  EXPECT_EQ(bar->GetFocusedIndex(), 2u);
  EXPECT_EQ(Screen(bar), "3:Rider 3 4:Rider 4 5:Rider 5 6:Rider 6 7:Rider 7 8:Rider 8 9:Rider 9 10:Rider 10 3/22");

  // Down past the last rider leaves it at the top, the rows after it empty.
  for (int step = 0; step < 25; ++step) Press(ZL_POV_DOWN);
  // The focus was at 2, so 19 of the 25 presses reach item 21 and the other six show that the list
  // stops there and does not wrap.
  EXPECT_EQ(bar->GetFocusedIndex(), 21u);
  // Only the top row has an item left; the seven below it have no visible set, hence the single
  // dashes.
  EXPECT_EQ(Screen(bar), "22:Rider 22 - - - - - - - 22/22");
  m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
  m_view = nullptr;
  Frames(3);
}

}  // namespace dynamic_bar_sample_page_tests
