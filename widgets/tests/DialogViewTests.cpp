// Dialog views: when an answered dialog may close, the one answer it keeps and delivers, its placement,
// its layout in the shipped dialog movie, the auto-size choices, and the dialog manager's requests
// opened, answered and withdrawn through the views.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/tests/MovieTestSupport.h"
#include "widgets/dialogs/AutoSizeDialogView.h"
#include "widgets/dialogs/DialogView.h"
#include "xmllib/ZL_XmlDoc.h"

namespace dialog_view_tests {

using namespace Widgets;

// The close clock of the tests, in microseconds.
std::int64_t g_now = 0;
// The dialogs take their clock as a plain function pointer, which cannot carry state, so the time
// lives in g_now and the tests set it directly.
std::int64_t TestClock() { return g_now; }

// Fixture that puts dialog views on the test clock. The time goes back to 0 before each test, and
// the clock is uninstalled afterwards so that later tests do not run on a frozen time.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 0;
    SetDialogClock(&TestClock);
  }
  void TearDown() override { SetDialogClock(nullptr); }
  // Sets the absolute time and does not advance it. The argument is in milliseconds, the clock in
  // microseconds.
  static void AtMs(std::int64_t ms) { g_now = ms * 1000; }
};

// Builds a "generic" request with the given close times and number of choices. Choice 0 answers
// "YES" and choice 1 "NO"; all from the third on answer "OTHER", so the answer's id does not tell
// those apart.
DialogTemplate Request(std::initializer_list<KIV::uint64> closeTimes, int choices = 2) {
  DialogTemplate request;
  request.family.Assign("generic");
  for (KIV::uint64 time : closeTimes) {
    DialogTimeRestriction restriction;
    restriction.deltaTime = time;
    request.timeRestrictions.PushBack(restriction);
  }
  for (int i = 0; i < choices; ++i) {
    DialogButton button;
    button.response = CObjectId(i == 0 ? "YES" : i == 1 ? "NO" : "OTHER");
    request.buttons.PushBack(button);
  }
  return request;
}

using CloseTimingTest = ClockTest;

// When an answer arms the close, and at which time (ms) the exit is played.
TEST_F(CloseTimingTest, TheExitWaitsForTheNextCloseTimeCountedFromNavigation) {
  struct Case {
    const char* what;
    // The braced list initialises this member directly, so its backing array lives as long as the
    // table. Assigning another list to it later would leave it pointing at a destroyed array.
    std::initializer_list<KIV::uint64> times;
    std::int64_t navigationAt;  // -1: the movie reaches "FRM_NAV_EN" only after the answer
    std::int64_t answerAt;
    // The time at which "FRM_NAV_EN" arrives after the answer, or -1 if it does not arrive later.
    std::int64_t laterNavigationAt;
    std::int64_t exitAt;  // the first millisecond at which the exit is played
  };
  // The answer picks the first close time beyond the time elapsed so far, whatever the list's
  // order, and the exit follows once the clock is past it. Answered at 3000 with {5000, 2000}, the
  // dialog waits for 5000 and leaves at 5001. In the fourth row, 3000 ms since construction also
  // pick 5000, but the wait runs from navigation at 4000: 4000 + 5000 = 9000, so 9001.
  const Case cases[] = {
      {"no close times, answered after navigation", {}, 100, 400, -1, 400},
      {"no close times, answered before navigation", {}, -1, 50, 300, 301},
      {"answered 3 s after navigation", {5000, 2000}, 0, 3000, -1, 5001},
      {"answered 3 s after construction, before navigation", {2000, 5000}, -1, 3000, 4000, 9001},
      {"answered past every close time", {2000}, 0, 2500, -1, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtMs(0);
    DialogViewBase view(nullptr);
    // The view is built and given its request at time 0. Until the navigation label arrives,
    // elapsed time is counted from there.
    view.SetUpRequest(Request(c.times), TextLib::TextEntry(), nullptr, nullptr);
    if (c.navigationAt >= 0) {
      AtMs(c.navigationAt);
      // The label is in small letters here and in capitals below; both must be recognised.
      view.OnFrameLabel("frm_nav_en");
    }
    AtMs(c.answerAt);
    view.SelectChoice(1);
    EXPECT_TRUE(view.IsAnswered());
    // With no close time left to wait for and navigation already reached, SelectChoice plays the
    // exit itself, without an Update. The answer's own time is then the result and the loop does
    // not run.
    std::int64_t exitAt = view.IsExitPlayed() ? c.answerAt : -1;
    // Goes on millisecond by millisecond, so exitAt is the first one at which the exit is played.
    // The limit of 20000 ends the search for an exit that never comes and leaves -1, which fails
    // the check.
    for (std::int64_t ms = c.answerAt + 1; exitAt < 0 && ms <= 20000; ++ms) {
      AtMs(ms);
      // The label comes before the Update of the same millisecond. In the second row it arrives at
      // 300, but the time must be past the start of navigation, so the exit is seen at 301.
      if (ms == c.laterNavigationAt) view.OnFrameLabel("FRM_NAV_EN");
      view.Update(0.0f);
      if (view.IsExitPlayed()) exitAt = ms;
    }
    EXPECT_EQ(exitAt, c.exitAt);
  }
}

TEST_F(ClockTest, OneAnswerIsKeptAndDeliveredWhenTheViewCloses) {
  AsyncMessageResponse requester;
  AsyncMessageResponse record;
  {
    // The view lives only in this block, so the responses are read after both its Close and its
    // destructor have run.
    DialogViewBase view(nullptr);
    view.SetUpRequest(Request({}), TextLib::TextEntry(), &requester, nullptr);
    EXPECT_EQ(requester.GetAttachedDialog(), &view);
    view.OnFrameLabel("FRM_NAV_EN");
    AtMs(10);
    // Choice 1 is "NO". The request has two choices, so the 7 below lies outside the list and must
    // be ignored, not used as an index.
    view.SelectChoice(1);
    view.SelectChoice(0);  // a second press changes nothing
    view.SelectChoice(7);  // nor one past the choices
    EXPECT_EQ(view.GetPendingAnswer(), CObjectId("NO"));
    view.ArmClose(&record);  // the manager's withdrawal after the answer
    EXPECT_EQ(requester.GetResponseId(), CObjectId());  // nothing before the movie closes
    view.Close();
    EXPECT_TRUE(view.IsClosed());
  }
  EXPECT_EQ(requester.GetResponseId(), CObjectId("NO"));
  // The two responses end differently: the requester gets the player's answer, while the one given
  // to ArmClose only learns that the dialog has closed.
  EXPECT_EQ(record.GetResponseId(), DialogResponses::kClosed);
  // Both responses must have let go of the view, which no longer exists at this point.
  EXPECT_EQ(requester.GetAttachedDialog(), nullptr);
  EXPECT_EQ(record.GetAttachedDialog(), nullptr);
}

TEST_F(ClockTest, ClosedWithoutAnAnswerOrAfterDetachingTellsWhatIsLeft) {
  AsyncMessageResponse requester;
  {
    DialogViewBase view(nullptr);
    view.SetUpRequest(Request({}), TextLib::TextEntry(), &requester, nullptr);
    // No choice was made, so the requester is told kClosed and is not left without a result.
    view.Close();
  }
  EXPECT_EQ(requester.GetResponseId(), DialogResponses::kClosed);

  AsyncMessageResponse detached;
  // The response is set to kWaiting beforehand, so the check after Close can show that nothing was
  // written to it.
  detached.SetResponse(DialogResponses::kWaiting, KIV::GVariant());
  auto* view = new DialogViewBase(nullptr);
  view->SetUpRequest(Request({}), TextLib::TextEntry(), &detached, nullptr);
  view->SelectChoice(0);
  // Detaching cuts the views off from their responses. Choice 0 has already been taken, yet Close
  // then has nobody to deliver it to.
  DetachAllDialogViews();
  view->Close();
  EXPECT_EQ(detached.GetResponseId(), DialogResponses::kWaiting);
  // A response that goes first is forgotten by the view.
  auto* early = new AsyncMessageResponse();
  view->SetUpRequest(Request({}), TextLib::TextEntry(), early, nullptr);
  // The response is deleted while the view still refers to it. The view must have dropped the
  // pointer by the next line, or deleting the view would reach freed memory.
  delete early;
  EXPECT_EQ(view->GetRequester(), nullptr);
  delete view;
}

TEST(DialogViewHandles, OutliveTheirViews) {
  // The count covers the whole process, so the test compares with the number it found and does not
  // expect 0.
  const int before = DialogViewBase::GetOpenCount();
  auto* view = new DialogViewBase(nullptr);
  const DialogViewHandle handle = view->GetHandle();
  EXPECT_EQ(DialogViewBase::Find(handle), view);
  EXPECT_EQ(DialogViewBase::GetOpenCount(), before + 1);
  delete view;
  EXPECT_EQ(DialogViewBase::Find(handle), nullptr);
  // 0 is no view's handle, which lets OpenDialogView return it when nothing was opened.
  EXPECT_EQ(DialogViewBase::Find(0), nullptr);
  // The allocator may place this view at the address just freed. A handle must tell the two apart
  // all the same, so that an old one does not find the new view.
  auto* next = new DialogViewBase(nullptr);
  EXPECT_NE(next->GetHandle(), handle);  // never reused
  delete next;
}

TEST(DialogViewCreator, MovieNamesPickTheirViewClass) {
  // A movie name and the kind of view it must get. Case does not matter, as "MENU\\DIALOGSAVE.kzf"
  // shows, but the name must match as a whole: "dialogsaveX" gets no view.
  struct Case {
    const char* name;
    const char* kind;  // "auto", "dialog", "base" or "" for none
  } cases[] = {
      {"Menu\\dialogdynamic.kzf", "auto"},   {"MENU\\DIALOGSAVE.kzf", "dialog"}, {"Menu\\dialogload.kzf", "dialog"},
      {"Menu\\dialogloadgame.kzf", "dialog"}, {"Menu\\dialogsaveX.kzf", ""},     {"Menu\\bkg_dark.kzf", "base"},
      {"Menu\\MainMenu.kzf", ""},            {"menu\\VirtualKeyboard.KZF", "keyboard"}, {"", ""},
      {"MENU\\pleasewait.kzf", "disconnection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The creator returns the view as a CZL_ZView, or null for a name it does not know. The caller
    // owns it, and the delete at the end of the loop does nothing for a null.
    CZL_ZView* view = CreateDialogView(nullptr, c.name);
    auto* dialog = dynamic_cast<DialogViewBase*>(view);
    // Either there is no view at all or it is a dialog view; a view of some other class would fail
    // here.
    EXPECT_EQ(dialog != nullptr, view != nullptr);
    // The view's class identity tells the kind, as views found by class are told apart.
    const CObjectId id = dialog != nullptr ? dialog->GetClassID().GetId() : CObjectId("");
    // The ids are compared exactly, so a derived view is not taken for its base. "?" stands for a
    // dialog view whose id is not listed and matches no row of the table.
    const std::string kind = dialog == nullptr                             ? ""
                             : id == CObjectId("AutoSizeDialogView")         ? "auto"
                             : id == CObjectId("DialogView")                 ? "dialog"
                             : id == CObjectId("InputDialogKeyboard")        ? "keyboard"
                             : id == CObjectId("PlayerDisconnectionDialog")  ? "disconnection"
                             : id == DialogViewBase::StaticClassId().GetId() ? "base"
                                                                             : "?";
    EXPECT_EQ(kind, c.kind);
    if (dialog != nullptr) {
      // IsA also accepts the classes a view derives from, so every kind in the table must answer
      // to the common base.
      EXPECT_TRUE(dialog->GetClassID().IsA(CObjectId("DialogViewBase")));
    }
    delete view;
  }
  EXPECT_FALSE(DialogInfo::StaticClassId().IsA(DialogViewBase::StaticClassId()));
  // IsA looks upwards only: a base class is not one of its derived classes.
  EXPECT_FALSE(DialogViewBase::StaticClassId().IsA(DialogView::StaticClassId()));
}

TEST(AutoSizeDialogChoices, ButtonListsAndScalesByTheirLimits) {
  // The number in the list's name is one less than the count, from 1 with "LIST_Button00" to 7
  // with "LIST_Button06". A count outside 1 to 7 falls back to "LIST_Button05".
  const std::pair<int, const char*> lists[] = {{1, "LIST_Button00"}, {2, "LIST_Button01"}, {7, "LIST_Button06"},
                                               {8, "LIST_Button05"}, {0, "LIST_Button05"}};
  for (const auto& [count, name] : lists) EXPECT_STREQ(AutoSizeDialogView::ButtonListName(count), name) << count;
  // Each limit belongs to the scale above it: 9169.1 is still scale 1 and 9169.2 is already 2.
  // From 49639.2 on the text fits no scale, and the result is 0.
  const std::pair<float, int> scales[] = {{0.0f, 1}, {9169.1f, 1}, {9169.2f, 2}, {31153.8f, 3}, {49639.1f, 3}, {49639.2f, 0}};
  for (const auto& [area, scale] : scales) EXPECT_EQ(AutoSizeDialogView::ScaleForArea(area), scale) << area;
}

TEST(AutoSizeDialogLayout, TheScaleBoxNamesItsPartsAndAWarningShowsItsClip) {
  for (const char* type : {"WARNING", "generic"}) {
    SCOPED_TRACE(type);
    AutoSizeDialogView view(nullptr);
    view.BindNames();
    // The tree is built by hand in place of a movie: the scale box under the root and the warning
    // clip inside the box. Both must be there before SetUpRequest, which fills in the box's
    // properties and shows or hides the clip.
    auto* box = new Widget("SCALEBOX_Dialog", nullptr);
    ASSERT_TRUE(view.GetRoot().AddChild(box));
    auto* warning = new Widget("MOV_Warning", nullptr);
    ASSERT_TRUE(box->AddChild(warning));
    // The box tells the view which clip is the warning one, through this property holding the
    // clip's name.
    SetWidgetStringProperty(box, "ShortcutMovWarning", "MOV_Warning");
    // Seven choices lead to "LIST_Button06", the last list that is named by its count.
    DialogTemplate request = Request({}, 7);
    request.family.Assign(type);
    DialogInfo info;
    info.right = 100.0f;
    info.bottom = 91.692f;  // an area of 9169.2: the second scale
    view.SetUpRequest(request, TextLib::TextEntry(), nullptr, &info);
    KIV::TString<char> text;
    ASSERT_TRUE(GetWidgetStringProperty(box, "ButtonNumberName", text));
    EXPECT_STREQ(text.c_str(), "LIST_Button06");
    ASSERT_TRUE(GetWidgetStringProperty(box, "TextNumberName", text));
    EXPECT_STREQ(text.c_str(), "MOV_MessageScale2");
    ASSERT_TRUE(GetWidgetStringProperty(box, "ScaleBoxSelected", text));
    EXPECT_STREQ(text.c_str(), "BB_Scale2");
    // The family alone decides whether this is a warning. The conversion to std::string compares
    // the characters; comparing the two const char* would compare addresses.
    EXPECT_EQ(view.IsWarning(), std::string(type) == "WARNING");
    EXPECT_EQ(warning->IsVisible(), view.IsWarning());
  }
}

// ---- the shipped dialog movie in a player

std::string ReadSampleMovie(const char* name) {
  // The samples are found relative to the test data directory given by the build. A file that
  // cannot be opened gives an empty text here, and the failure shows only where the movie is made
  // from it.
  std::ifstream in(std::string(ZEPH_WIDGETS_TEST_DATA) + "/../../../data/Menu/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixture that runs dialogs in a real player: it writes the movie and an options file that maps
// dialog families to movies, then makes the player create its views with CreateDialogView. The
// test clock is installed too and moves with the frames.
class DialogMovieTest : public movietest::MovieFolderTest {
 protected:
  void SetUp() override {
    MovieFolderTest::SetUp();
    g_now = 0;
    SetDialogClock(&TestClock);
    ASSERT_TRUE(MakeMovie("Menu/dialogsave.kzf", ReadSampleMovie("dialogsave.kzf.txt")));
    std::ofstream options("Options.xml");
    // "generic" leads to the movie made above, which offers 16 buttons. "nomovie" names a file
    // that is not created, for the test of a dialog that cannot open.
    options << "<FlinxConfig><Dialog><Family Name=\"generic\"><Model Name=\"Menu\\dialogsave.kzf\" NButtons=\"16\"/>"
               "</Family><Family Name=\"nomovie\"><Model Name=\"Menu\\missing.kzf\"/></Family></Dialog></FlinxConfig>";
    // Closing writes the buffered text to disk. LoadOptions below reads the file by name and could
    // otherwise find it incomplete.
    options.close();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // The configuration is static, so families loaded by an earlier test have to be dropped first.
    CZL_ZPlayerCfg::Reset();
    CZL_ZPlayerCfg::LoadOptions("Options.xml");
    ASSERT_NE(CZL_ZPlayerCfg::FindDialogFamily("generic"), nullptr);
    m_player->AttachCBView(&CreateDialogView);
    SetDialogPlayer(m_player);
  }
  void TearDown() override {
    // The dialogs must let go of m_player before the base fixture's TearDown runs, so this comes
    // first.
    SetDialogPlayer(nullptr);
    SetDialogClock(nullptr);
    CZL_ZPlayerCfg::Reset();
    MovieFolderTest::TearDown();
  }
  // One player frame of 1/30 s; the clock follows.
  void Frame() {
    // 33334 µs is just above 1/30 s, so the clock does not fall behind the player's time. It moves
    // first, so the views already see the new time during this Update.
    g_now += 33334;
    m_player->Update(1.0f / 30.0f);
  }
  static TextLib::TextEntry Params(std::initializer_list<std::pair<const char16_t*, const char16_t*>> params) {
    TextLib::TextEntry entry;
    for (const auto& [name, value] : params) {
      entry.SetParam(TextLib::TextEntry::ParamName(name), TextLib::TextEntry::ParamValue(value));
    }
    return entry;
  }
};

TEST_F(DialogMovieTest, ChoicesLayOutInTheMovieAndAPressedButtonAnswersAfterTheExit) {
  AsyncMessageResponse response;
  DialogTemplate request = Request({}, 3);
  request.title = TextLib::TextEntry::FromKey("DLG_QUIT_TITLE", 0);
  request.mainText = TextLib::TextEntry::FromKey("DLG_QUIT_TEXT", 0);
  // Choice 1 is the default one and must hold the focus when the movie opens. Only the third
  // choice gets an icon, so the checks below can tell a button with one from a button without.
  request.defaultButton = 1;
  request.buttons[2].image.Assign("IconCancel");
  const DialogViewHandle handle = OpenDialogView(request, &response, TextLib::TextEntry(), nullptr, nullptr);
  ASSERT_NE(handle, 0u);
  auto* view = dynamic_cast<DialogView*>(DialogViewBase::Find(handle));
  ASSERT_NE(view, nullptr);
  // This pointer and view are valid only while the movie is open. Once it has ended, the test goes
  // by the handle and the response alone.
  CZL_ZFlashFile* file = view->GetFlashFile();
  Frame();  // the first frame places the clips

  EXPECT_NE(view->GetTitle().GetPlacedObject(), nullptr);
  EXPECT_TRUE(view->GetTitle().IsVisible());
  EXPECT_FALSE(view->GetSubtitle().IsVisible());
  EXPECT_EQ(view->GetMainText().GetText().GetKey(), CObjectId("DLG_QUIT_TEXT"));
  // The movie has kChoiceCount buttons and the request three choices. The others must be off both
  // as widgets and as placed objects, or the focus could still move to them.
  for (int i = 0; i < DialogView::kChoiceCount; ++i) {
    SCOPED_TRACE(i);
    OldButton& button = view->GetButton(i);
    ASSERT_NE(button.GetPlacedObject(), nullptr);
    EXPECT_EQ(button.IsDeactivated(), i >= 3);
    EXPECT_EQ(button.GetPlacedObject()->IsOwnEnabled(), i < 3);
  }
  // Each shown choice's face carries its label and icon.
  EXPECT_NE(view->GetButton(0).GetLabel().GetPlacedObject(), nullptr);
  EXPECT_EQ(view->GetButton(1).GetLabel().GetText().GetKey(), request.buttons[1].label.GetKey());
  EXPECT_TRUE(view->GetButton(2).GetIcon().IsVisible());
  EXPECT_EQ(view->GetButton(2).GetIcon().GetTextureId(), CObjectId("IconCancel"));
  EXPECT_FALSE(view->GetButton(0).GetIcon().IsVisible());
  // The focus index took the pad focus.
  CZL_ZNavigationMng* navigation = file->GetNavigationManager();
  ASSERT_NE(navigation, nullptr);
  EXPECT_EQ(navigation->GetFocus(), view->GetButton(1).GetPlacedObject()->AsNavigationObj());

  Frame();  // "FRM_NAV_EN"
  ASSERT_TRUE(view->IsNavigationEnabled());
  // The player releases the third choice: the clip event names the button.
  EXPECT_EQ(view->OnNamedMovieEvent("BTN_CHOICE02"), 0);
  EXPECT_EQ(view->OnNamedMovieEvent("BTN_CHOICE01"), 0);  // too late: the first answer holds
  EXPECT_TRUE(view->IsExitPlayed());
  // Plays on until the exit has ended the movie. The limit of ten frames turns a movie that stays
  // open into a failed check and not an endless loop.
  for (int i = 0; i < 10 && m_player->GetOpenFileCount() > 0; ++i) Frame();
  EXPECT_EQ(m_player->GetOpenFileCount(), 0) << "the exit ends the movie";
  // The view was destroyed with its movie, so its handle no longer finds anything.
  EXPECT_EQ(DialogViewBase::Find(handle), nullptr);
  // The response is checked after the movie has ended, because the answer is delivered only when
  // the view closes.
  EXPECT_EQ(response.GetResponseId(), CObjectId("OTHER"));
}

// A choice pressed on the pad: its button's clip releases it (the press the movie's buttons raise),
// and the release reaches the dialog through the movie although the dialog's view is no widget
// view. The quit dialog's "YES" is answered so.
TEST_F(DialogMovieTest, AChoiceButtonReleasedInTheMovieAnswersTheDialog) {
  AsyncMessageResponse response;
  DialogTemplate request = Request({}, 3);
  request.defaultButton = 1;
  const DialogViewHandle handle = OpenDialogView(request, &response, TextLib::TextEntry(), nullptr, nullptr);
  auto* view = dynamic_cast<DialogView*>(DialogViewBase::Find(handle));
  ASSERT_NE(view, nullptr);
  Frame();
  Frame();  // "FRM_NAV_EN"
  ASSERT_TRUE(view->IsNavigationEnabled());
  // This takes the longer way round: the release starts at the button and not as a named event
  // given to the view, so the path from the clip to the dialog is covered as well.
  view->GetButton(0).OnAction(CZL_ZButton::kReleasedAction);
  EXPECT_EQ(view->GetAnswerIndex(), 0);
  for (int i = 0; i < 10 && m_player->GetOpenFileCount() > 0; ++i) Frame();
  EXPECT_EQ(m_player->GetOpenFileCount(), 0);
  EXPECT_EQ(response.GetResponseId(), CObjectId("YES"));
}

TEST_F(DialogMovieTest, MoreThanSixteenChoicesShowTheFirstSixteen) {
  AsyncMessageResponse response;
  // One choice more than the movie has buttons for. The dialog must still open and use all 16.
  const DialogViewHandle handle = OpenDialogView(Request({}, 17), &response, TextLib::TextEntry(), nullptr, nullptr);
  auto* view = dynamic_cast<DialogView*>(DialogViewBase::Find(handle));
  ASSERT_NE(view, nullptr);
  Frame();
  Frame();
  for (int i = 0; i < DialogView::kChoiceCount; ++i) EXPECT_FALSE(view->GetButton(i).IsDeactivated()) << i;
  // The index counts from 0, so 16 is the seventeenth choice. It is in the request, but it cannot
  // be picked without a button.
  view->SelectChoice(16);  // has no button
  EXPECT_FALSE(view->IsAnswered());
  // The cancel input answers with the focused choice.
  view->OnInputReleased(ZInputRecordPack(0, DialogViewBase::kCancelInput, 0));
  // The request sets no default button, and the first choice is the focused one.
  EXPECT_EQ(view->GetPendingAnswer(), CObjectId("YES"));
}

TEST_F(DialogMovieTest, AlignmentParametersPlaceTheMovie) {
  // A value of "ALIGNMENT_H" and the x it must give between the start 100 and the end 300: 0 takes
  // the start, 1 the end, and 2 the middle, (100 + 300) / 2 = 200. 3 is no known alignment and
  // leaves x at 0.
  struct Case {
    const char16_t* h;
    float x;
  } cases[] = {{u"0", 100.0f}, {u"1", 300.0f}, {u"2", 200.0f}, {u"3", 0.0f}};
  for (const Case& c : cases) {
    // The requester is null, so nobody hears the answer. No frame is played before the position is
    // read: placing the movie is part of opening it.
    const DialogViewHandle handle =
        OpenDialogView(Request({}), nullptr,
                       Params({{u"ALIGNMENT_H", c.h}, {u"ALIGNMENT_V", u"1"}, {u"ABS_POS_X_START", u"100"},
                               {u"ABS_POS_X_END", u"300"}, {u"ABS_POS_Y_START", u"10"}, {u"ABS_POS_Y_END", u"50"}}),
                       nullptr, nullptr);
    DialogViewBase* view = DialogViewBase::Find(handle);
    ASSERT_NE(view, nullptr);
    const KIV::GVector2 root = view->GetFlashFile()->GetDisplayList()->GetRootPosition();
    // The cast prints the character's code, 48 for "0", since a char16_t is not printed as a
    // character by an ordinary stream.
    EXPECT_EQ(root.x, c.x) << static_cast<int>(c.h[0]);
    // The vertical alignment is 1 in all the rows, so y is the end value 50 even where the
    // horizontal one is unknown.
    EXPECT_EQ(root.y, 50.0f);
  }
  // One parameter missing: the movie stays where it was placed.
  const DialogViewHandle handle =
      OpenDialogView(Request({}), nullptr, Params({{u"ALIGNMENT_H", u"2"}, {u"ALIGNMENT_V", u"1"}}), nullptr, nullptr);
  const KIV::GVector2 root = DialogViewBase::Find(handle)->GetFlashFile()->GetDisplayList()->GetRootPosition();
  EXPECT_EQ(root.x, 0.0f);
  EXPECT_EQ(root.y, 0.0f);
}

TEST_F(DialogMovieTest, ATypeWithoutAMovieOpensNothing) {
  DialogTemplate request = Request({});
  request.family.Assign("unknown");
  // Three different reasons give handle 0 in this test: a family that is not configured, a
  // configured one whose movie file does not exist, and no player to open the movie in.
  EXPECT_EQ(OpenDialogView(request, nullptr, TextLib::TextEntry(), nullptr, nullptr), 0u);
  request.family.Assign("nomovie");
  EXPECT_EQ(OpenDialogView(request, nullptr, TextLib::TextEntry(), nullptr, nullptr), 0u);
  // The failed attempts must not leave a half-opened file in the player.
  EXPECT_EQ(m_player->GetOpenFileCount(), 0);
  // "generic" opens in the other tests, so the 0 below can only come from the missing player.
  SetDialogPlayer(nullptr);
  request.family.Assign("generic");
  EXPECT_EQ(OpenDialogView(request, nullptr, TextLib::TextEntry(), nullptr, nullptr), 0u);
}

// The dialog manager's requests reach the views through the installed access.
// Told each answer; reads it back from the response, whose lock is free by then.
class AnswerLog : public IMessageResponseListener {
 public:
  void OnResponse(IMessageDispatcher::IMessageResponse* response) override { told.push_back(response->GetResponseId()); }
  // The ids in the order they were told, including those that are not the player's answer.
  std::vector<CObjectId> told;
};

TEST_F(DialogMovieTest, TheDialogManagerOpensAnswersAndWithdrawsThroughTheViews) {
  // The manager does not know the views itself; this connects the two. It has to come before the
  // Update that opens the first dialog, and it is undone at the end of the test.
  InstallDialogViewAccess();
  DialogManager* manager = DialogManager::GetInstance();
  manager->SetUIPlayer(m_player);
  AsyncMessageResponse answered;
  AnswerLog answers;
  // Declared after answered and answers, so it is destroyed before both of them.
  SubscriberHelper<IMessageResponseListener> subscription(&answers);
  subscription.Subscribe(&answered.GetListeners());
  // The expected responses become the dialog's choices in this order, which makes "NO" choice 1
  // and "BTN_CHOICE01" its button.
  DialogManager::ExpectedResponses expected;
  expected.Add(CObjectId("YES"));
  expected.Add(CObjectId("NO"));
  const DialogRequestId first = manager->ShowMessageWithResponse(CObjectId("UnlistedQuestion"), &answered, &expected, nullptr, nullptr);
  // The request is opened by this Update, so the dialog is looked for only after it.
  manager->Update();
  ASSERT_TRUE(manager->IsShown(first));
  ASSERT_EQ(m_player->GetOpenFileCount(), 1);
  // The test knows only the manager's request id, so it gets to the view through the player's one
  // open file.
  auto* view = dynamic_cast<DialogView*>(m_player->GetOpenFile(0)->GetView());
  ASSERT_NE(view, nullptr);
  Frame();
  Frame();
  view->OnNamedMovieEvent("BTN_CHOICE01");
  manager->Update();
  // The answer has been given but the movie is still playing its exit. The manager's state
  // therefore changes some frames before the response does.
  EXPECT_FALSE(manager->IsShown(first));  // closing: the manager lets it go
  for (int i = 0; i < 10 && m_player->GetOpenFileCount() > 0; ++i) Frame();
  EXPECT_EQ(answered.GetResponseId(), CObjectId("NO"));
  // Calling back() on an empty vector is undefined, so an empty log has to stop the test here.
  ASSERT_FALSE(answers.told.empty());
  EXPECT_EQ(answers.told.back(), CObjectId("NO")) << "the player's answer reached the response's listener";
  // Other ids may be told along the way, so only the player's answer is counted; it must not be
  // repeated when the view closes.
  EXPECT_EQ(std::count(answers.told.begin(), answers.told.end(), CObjectId("NO")), 1);

  // Withdrawn while shown: the view closes and both responses hear "CLOSED_RESPONSE".
  AsyncMessageResponse withdrawnAnswer;
  AsyncMessageResponse closing;
  const DialogRequestId second =
      manager->ShowMessageWithResponse(CObjectId("UnlistedQuestion"), &withdrawnAnswer, &expected, nullptr, nullptr);
  manager->Update();
  Frame();
  Frame();
  // closing follows the withdrawal in two steps: kClosing at once, and kClosed when the movie has
  // ended. The original response takes no part in that and still reads kWaiting afterwards.
  manager->CloseMessage(second, &closing, true);
  EXPECT_EQ(closing.GetResponseId(), DialogResponses::kClosing);
  manager->Update();
  for (int i = 0; i < 10 && m_player->GetOpenFileCount() > 0; ++i) Frame();
  EXPECT_EQ(m_player->GetOpenFileCount(), 0);
  EXPECT_EQ(closing.GetResponseId(), DialogResponses::kClosed);
  EXPECT_EQ(withdrawnAnswer.GetResponseId(), DialogResponses::kWaiting);  // detached by the withdrawal
  // The manager is a single shared instance that outlives the test, so it must give up the
  // fixture's player and the views' access here.
  manager->SetUIPlayer(nullptr);
  SetDialogViewAccess(nullptr);
}

}  // namespace dialog_view_tests

// ---- the on-screen keyboard, over the shipped keyboard movie
#include "flow/dialogs/InputDialogs.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "widgets/input/TextEdit.h"

namespace dialog_view_tests {

// Adds the keyboard movie to the dialog fixture and opens it under the family "keyboard". The
// player, the clock and Frame come from the base.
class KeyboardDialogTest : public DialogMovieTest {
 protected:
  void SetUp() override {
    DialogMovieTest::SetUp();
    ASSERT_TRUE(MakeMovie("Menu/virtualkeyboard.kzf", ReadSampleMovie("virtualkeyboard.kzf.txt")));
    std::ofstream options("Options.xml");
    options << "<FlinxConfig><Dialog><Family Name=\"keyboard\"><Model Name=\"Menu\\virtualkeyboard.kzf\"/>"
               "</Family></Dialog></FlinxConfig>";
    options.close();
    // The base has already loaded an Options.xml with other families. Resetting before the
    // rewritten file is loaded leaves "keyboard" as the configured family.
    CZL_ZPlayerCfg::Reset();
    CZL_ZPlayerCfg::LoadOptions("Options.xml");
  }
  // Opens "VIRTUAL_KEYBOARD" with the parameters; the first frame places the clips.
  InputDialogKeyboard* Open(const TextLib::TextEntry& params, AsyncMessageResponse* response = nullptr) {
    DialogTemplate request;
    request.family.Assign("keyboard");
    // Without a response of its own the dialog answers into m_response, which the fixture keeps
    // for the whole test.
    m_handle = OpenDialogView(request, response != nullptr ? response : &m_response, params, nullptr, nullptr);
    auto* view = dynamic_cast<InputDialogKeyboard*>(DialogViewBase::Find(m_handle));
    // Null means that the dialog did not open or got another view class; then no frame is played
    // and the caller's ASSERT reports it.
    if (view != nullptr) Frame();
    return view;
  }
  void CloseAll() {
    // Only plays frames and answers nothing, so the dialog goes away only if the test has answered
    // it before. Twenty frames are the limit.
    for (int i = 0; i < 20 && m_player->GetOpenFileCount() > 0; ++i) Frame();
  }
  static std::u16string Repeat(char16_t c, int n) { return std::u16string(static_cast<std::size_t>(n), c); }
  AsyncMessageResponse m_response;
  DialogViewHandle m_handle = 0;
};

TEST_F(KeyboardDialogTest, TheKeyboardMovieGetsItsViewWithItsPartsBound) {
  InputDialogKeyboard* view = Open(Params({{u"Title", u"Rider name"}, {u"InputText", u"Kade"}}));
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->GetTextEdit().GetPlacedObject(), nullptr);
  EXPECT_NE(view->GetTextEdit().GetLabel().GetPlacedObject(), nullptr);
  EXPECT_NE(view->GetBack().GetPlacedObject(), nullptr);
  EXPECT_NE(view->GetConfirm().GetPlacedObject(), nullptr);
  EXPECT_TRUE(view->GetTitle().IsVisible());
  // Wrapped in std::u16string so that the characters are compared and not the pointers.
  EXPECT_EQ(std::u16string(view->GetText()), u"Kade");
  // Capitals, small letters, digits and the symbols: the keys the player points at.
  const std::vector<char16_t>& keys = view->GetTextEdit().GetAcceptedCharacters();
  // Stops the test if the list is too short for the indices below. The groups follow one another:
  // capitals from 0, small letters from 26, digits from 52.
  ASSERT_GE(keys.size(), 26u + 26u + 10u);
  EXPECT_EQ(keys[0], u'A');
  EXPECT_EQ(keys[26], u'a');
  EXPECT_EQ(keys[52], u'0');
  EXPECT_FALSE(view->GetConfirm().IsDeactivated()) << "a valid text switches confirm on";
  CloseAll();
}

TEST_F(KeyboardDialogTest, LengthLimitsFromTheRequest) {
  // The limits as the request's texts and as the view must store them. A text that does not start
  // with a digit, such as "abc" or "x9", gives 0, and a maximum above the buffer's 63 is lowered
  // to it, as with 100.
  struct Case {
    const char16_t* maxLength;
    const char16_t* minLength;
    KIV::uint8 storedMax, storedMin;
  } cases[] = {{u"0", u"0", 0, 0}, {u"100", u"2", 63, 2}, {u"7", u"abc", 7, 0}, {u"x9", u"3", 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.maxLength, c.maxLength + std::char_traits<char16_t>::length(c.maxLength)));
    // Declared inside the loop, so it is one response per opened dialog; CloseAll lets that dialog
    // end before the response is destroyed.
    AsyncMessageResponse response;
    InputDialogKeyboard* view = Open(Params({{u"MaxLength", c.maxLength}, {u"MinLength", c.minLength}}), &response);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetMaxLength(), c.storedMax);
    EXPECT_EQ(view->GetMinLength(), c.storedMin);
    // The buffer holds 63 characters whatever the limit.
    const std::u16string longText = Repeat(u'Q', 80);
    view->SetText(longText.c_str());
    EXPECT_EQ(std::u16string(view->GetText()), Repeat(u'Q', 63));
    // The text keeps its 63 characters even when the limit is 7: SetText does not cut to the
    // limit, the text is just not valid. A maximum of 0 means no limit, so the first and last rows
    // are valid.
    EXPECT_EQ(view->IsValid(), c.storedMax == 0 || c.storedMax >= 63);
    // The dialog has to be answered before CloseAll can end it, and back works even when the text
    // is not valid.
    view->OnNamedMovieEvent("PCBTN_BACK");
    CloseAll();
  }
}

TEST_F(KeyboardDialogTest, ConfirmFollowsTheMinimumLengthFrameByFrame) {
  InputDialogKeyboard* view = Open(Params({{u"MinLength", u"3"}}));
  ASSERT_NE(view, nullptr);
  // Two characters are one short of the minimum. The text's state changes at once, but the button
  // is only brought in line during a frame, hence the Frame before the check.
  view->SetText(u"ab");
  Frame();
  EXPECT_TRUE(view->GetConfirm().IsDeactivated());
  view->SetText(u"abc");
  EXPECT_TRUE(view->GetConfirm().IsDeactivated()) << "the button follows at the next frame";
  Frame();
  EXPECT_FALSE(view->GetConfirm().IsDeactivated());
  // The extra button empties the text; confirm goes off again at the next frame.
  EXPECT_EQ(view->OnNamedMovieEvent("pcbtn_extra1"), -1);
  EXPECT_EQ(std::u16string(view->GetText()), u"");
  Frame();
  EXPECT_TRUE(view->GetConfirm().IsDeactivated());
  // Emptying the text is no answer: the dialog stays open until back is pressed below.
  EXPECT_FALSE(view->IsAnswered());
  view->OnNamedMovieEvent("PCBTN_BACK");
  CloseAll();
}

TEST_F(KeyboardDialogTest, ConfirmSendsTheTextAndBackAborts) {
  InputDialogKeyboard* view = Open(Params({{u"InputText", u"Rook"}, {u"IsTextMasked", u""}}));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsMasked());
  Frame();  // "FRM_NAV_EN"
  // An answering event returns 0, whereas the extra button that empties the text returned -1 in
  // the test above.
  EXPECT_EQ(view->OnNamedMovieEvent("PCBTN_CONFIRM"), 0);
  EXPECT_EQ(view->OnNamedMovieEvent("PCBTN_BACK"), 0);  // the first answer holds
  CloseAll();
  EXPECT_EQ(m_response.GetResponseId(), InputDialogBase::TextEnteredId());
  // The text travels as the response's value and not in its id, which only says that a text was
  // entered.
  EXPECT_TRUE(m_response.GetValue().GetWString().Equals(u"Rook"));

  // A separate response, since m_response already holds the first dialog's answer and could hide a
  // missing one.
  AsyncMessageResponse second;
  DialogTemplate request;
  request.family.Assign("keyboard");
  const DialogViewHandle handle = OpenDialogView(request, &second, TextLib::TextEntry(), nullptr, nullptr);
  auto* again = dynamic_cast<InputDialogKeyboard*>(DialogViewBase::Find(handle));
  ASSERT_NE(again, nullptr);
  Frame();
  // The text typed so far does not matter here: back gives the abort id, not the entered one.
  again->SetText(u"Ignored");
  EXPECT_EQ(again->OnNamedMovieEvent("PCBTN_BACK"), 0);
  CloseAll();
  EXPECT_EQ(second.GetResponseId(), InputDialogBase::AbortId());
}

// The keys on screen: one per character the text takes, in its order, each bound to its clip and
// showing its character; the keys past the last one are off. The pad's focus starts on the first
// key; a pressed key types its character as the PC keyboard would, the second extra button takes
// one back, and the pad's A presses the focused key while start enters the text.
TEST_F(KeyboardDialogTest, TheKeysShowTheCharactersTheTextTakesAndTypeThem) {
  struct Case {
    const char* name;
    TextLib::TextEntry params;
    // The number of keys that must be shown. The first set has 26 + 26 + 10 + 35 = 97 characters,
    // and the accented letters bring the second to 120.
    int keys;
  } cases[] = {{"letters, digits and symbols", Params({}), 26 + 26 + 10 + 35},
               {"and the accented letters", Params({{u"LangSpecific", u""}, {u"CaseSensitive", u""}}), 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputDialogKeyboard* view = Open(c.params);
    ASSERT_NE(view, nullptr);
    Frame();  // "FRM_NAV_EN"
    EXPECT_EQ(view->GetShownKeyCount(), c.keys);
    const std::vector<char16_t>& characters = view->GetTextEdit().GetAcceptedCharacters();
    // Goes over all the keys of the movie and not just the shown ones: those from c.keys on must
    // have their clip as well, but be switched off.
    for (int i = 0; i < InputDialogKeyboard::kKeyCount; ++i) {
      SCOPED_TRACE(i);
      Widgets::OldButton& key = view->GetKey(i);
      ASSERT_NE(key.GetPlacedObject(), nullptr);
      EXPECT_EQ(key.IsDeactivated(), i >= c.keys);
      if (i < c.keys) {
        // The key's label must show the character at the same index in the accepted list, so the
        // order of that list is also the order of the keys on screen.
        EXPECT_EQ(std::u16string(key.GetLabel().GetText().GetText(nullptr)),
                  std::u16string(1, characters[static_cast<size_t>(i)]));
      }
    }
    CZL_ZNavigationMng* navigation = view->GetFlashFile()->GetNavigationManager();
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(navigation->GetFocus(), nullptr);
    EXPECT_EQ(navigation->GetFocus()->GetPlacedObject(), view->GetKey(0).GetPlacedObject()) << "the focus on the first key";
    EXPECT_EQ(navigation->FindShortcut(22), nullptr) << "A presses the focused key only";
    ASSERT_NE(navigation->FindShortcut(24), nullptr);
    EXPECT_EQ(*navigation->FindShortcut(24), "PCBTN_CONFIRM");
    ASSERT_NE(navigation->FindShortcut(28), nullptr);
    EXPECT_EQ(*navigation->FindShortcut(28), "PCBTN_EXTRA2");

    // Keys 17 ('R'), 40 ('o' or 'O'), 52 ('0'); the last shown key; one past it types nothing.
    for (const char* key : {"KEY_017", "KEY_040", "KEY_052"}) EXPECT_EQ(view->OnNamedMovieEvent(key), 0);
    // The number in a key's name is its index in the accepted list: 17 is 'R', 40 is 26 + 14 and
    // so 'o', 52 is '0'. The key count tells the two rows apart; only the second is case sensitive
    // and keeps the small 'o'.
    const std::u16string typed = std::u16string(1, u'R') + (c.keys == 120 ? u'o' : u'O') + u'0';
    EXPECT_EQ(std::u16string(view->GetText()), typed) << "letters upper-cased unless the text is case sensitive";
    char last[16];
    // Key names have three digits, so the last of 97 keys is "KEY_096" and the last of 120 is
    // "KEY_119".
    std::snprintf(last, sizeof last, "KEY_%03d", c.keys - 1);
    view->OnNamedMovieEvent(last);
    EXPECT_EQ(std::u16string(view->GetText()), typed + characters[static_cast<size_t>(c.keys - 1)]);
    // If the last key of the movie is in use there is no key past it to press. With 97 shown,
    // "KEY_097" is the first that is off, and the length must stay at the four characters typed so
    // far.
    if (c.keys < InputDialogKeyboard::kKeyCount) {
      std::snprintf(last, sizeof last, "KEY_%03d", c.keys);
      view->OnNamedMovieEvent(last);
      EXPECT_EQ(view->GetTextEdit().GetLength(), 4) << "a key that is off types nothing";
    }
    view->OnNamedMovieEvent("PCBTN_EXTRA2");
    view->OnNamedMovieEvent("pcbtn_extra2");
    // Four characters were typed and two are taken back, so the first two are left. The event's
    // name works in capitals and in small letters.
    EXPECT_EQ(std::u16string(view->GetText()), typed.substr(0, 2));
    EXPECT_FALSE(view->IsAnswered());
    view->OnNamedMovieEvent("PCBTN_BACK");
    CloseAll();
  }
}

// The keyboard's listed choices (the pad's back answers the default one): entering the text gives
// the text, never an empty answer, and only while the text is valid.
TEST_F(KeyboardDialogTest, TheChoiceThatEntersTheTextGivesTheTextAndOnlyAValidOne) {
  struct Case {
    const char* name;
    int choice;
    const char16_t* text;
    // Whether SelectChoice alone answers the dialog. If not, the test presses back, and expected
    // then holds the id that back gives.
    bool answers;
    CObjectId expected;
    // The text expected as the response's value; null means that the value is not checked.
    const char16_t* value;
  } cases[] = {{"enter", 0, u"Rook", true, InputDialogBase::TextEnteredId(), u"Rook"},
               // Nothing is answered: the back button then gives the dialog up.
               {"enter too short", 0, u"ab", false, InputDialogBase::AbortId(), nullptr},
               {"give up", 1, u"Rook", true, InputDialogBase::AbortId(), nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogTemplate request;
    request.family.Assign("keyboard");
    // Choice 0 enters the text and choice 1 gives up, matching the choice column of the table.
    for (const char* response : {"Text_Entered", "Abort"}) {
      DialogButton button;
      button.response = CObjectId(response);
      request.buttons.PushBack(button);
    }
    request.defaultButton = 1;
    AsyncMessageResponse response;
    // The minimum of 3 makes "Rook" valid and "ab" too short. The text is set by SetText below and
    // not by a parameter.
    const DialogViewHandle handle = OpenDialogView(request, &response, Params({{u"MinLength", u"3"}}), nullptr, nullptr);
    auto* view = dynamic_cast<InputDialogKeyboard*>(DialogViewBase::Find(handle));
    ASSERT_NE(view, nullptr);
    Frame();
    view->SetText(c.text);
    view->SelectChoice(c.choice);
    EXPECT_EQ(view->IsAnswered(), c.answers);
    // The refused choice leaves the dialog open, so it has to be ended another way. That back
    // still works shows that the refusal has not used up the one answer.
    if (!view->IsAnswered()) view->OnNamedMovieEvent("PCBTN_BACK");
    CloseAll();
    EXPECT_EQ(response.GetResponseId(), c.expected);
    if (c.value != nullptr) {
      EXPECT_TRUE(response.GetValue().GetWString().Equals(c.value));
    }
  }
}

}  // namespace dialog_view_tests
