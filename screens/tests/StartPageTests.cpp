// The title page: the pad that presses start becomes the player's pad and the flow goes on once, the
// attract mode after two idle minutes (never once a pad was chosen), the statistics counter of start
// presses, and the back button closing the game window.
#include <gtest/gtest.h>

#include <vector>

#include "app/ZL_App.h"
#include "career/stats/GameStats.h"
#include "db/statistics/StatisticsRegistry.h"
#include "kiv/engine/Engine.h"
#include "screens/frontend/StartPageController.h"
#include "screens/frontend/StartPageView.h"
#include "widgets/controls/Button.h"
#include "screens/tests/PageTestSupport.h"

namespace {

using pagetest::Labels;

// Notes the chosen pads in call order and counts the flow steps apart from them, so a test can
// tell which pad was taken and whether the flow moved on exactly once.
class RecordingPadAccess : public IStartPagePadAccess {
 public:
  void SetActivePad(int pad) override { pads.push_back(pad); }
  void OnStartPadChosen() override { ++steps; }
  std::vector<int> pads;
  int steps = 0;
};

class StartPageTest : public ::testing::Test {
 protected:
  // The recording access is installed before the page exists, so everything the page does goes
  // through it. If the page can't be made, the fatal assertion keeps the test body from running,
  // while TearDown still does.
  void SetUp() override {
    SetStartPagePadAccess(&access);
    page = pagetest::MakePage("StartPageController", nullptr, &sink);
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    // The page goes first, while the access it uses is still installed. The global pointer is then
    // cleared because it refers to a member of this fixture.
    page.reset();
    SetStartPagePadAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  // The unchecked cast relies on SetUp having made the page by the name "StartPageController".
  StartPageController& Start() { return static_cast<StartPageController&>(*page); }
  // Frames of a second's sixtieth until the idle time reaches seconds.
  void IdleFor(float seconds) {
    // The half is added so that the cast rounds instead of cutting off: 119 seconds become 7140
    // updates and one second becomes 60.
    for (int frames = static_cast<int>(seconds * 60.0f + 0.5f); frames > 0; --frames) page->Update(1.0f / 60.0f);
  }

  RecordingPadAccess access;
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
};

TEST_F(StartPageTest, APressOnPadTwoMakesItThePlayersPadAndProceedsOnce) {
  pagetest::Act(*page, "SELECT_PAD", 2);
  EXPECT_EQ(access.pads, std::vector<int>{2});
  EXPECT_EQ(access.steps, 1);
  EXPECT_EQ(sink.labels, Labels{"PROCEED"});
  EXPECT_FALSE(Start().IsAttractAllowed());
  // A second pad before the state is left is chosen too and goes on again.
  pagetest::Act(*page, "SELECT_PAD", 1);
  EXPECT_EQ(access.pads, (std::vector<int>{2, 1}));
  EXPECT_EQ(sink.labels, (Labels{"PROCEED", "PROCEED"}));
}

TEST_F(StartPageTest, TwoIdleMinutesRaiseTheAttractModeOnce) {
  // These 7140 frames stay just under the limit. The next 60 bring the total to 7200, which is two
  // minutes.
  IdleFor(119.0f);
  EXPECT_TRUE(sink.labels.empty());
  IdleFor(1.0f);
  // The idle time is a sum of rounded float steps, so it is compared with "at least" and not for
  // equality.
  EXPECT_GE(Start().GetIdleTime(), StartPageController::kAttractDelay);
  EXPECT_EQ(sink.labels, Labels{"ATTRACT_MODE"});
  // A further 200 seconds is longer than the whole delay, so a timer that started over would send
  // a second label here.
  IdleFor(200.0f);
  EXPECT_EQ(sink.labels, Labels{"ATTRACT_MODE"}) << "once per page";
}

TEST_F(StartPageTest, APadChosenAt119SecondsKeepsTheAttractModeAway) {
  IdleFor(119.0f);
  pagetest::Act(*page, "SELECT_PAD", 0);
  // The total is now 129 seconds, past the delay, so only the chosen pad can have held the attract
  // mode back.
  IdleFor(10.0f);
  EXPECT_EQ(sink.labels, Labels{"PROCEED"});
  EXPECT_FALSE(Start().IsAttractSent());
}

TEST_F(StartPageTest, TheDialogsProceedTouchesNeitherPadNorCounter) {
  GameStats::StatsContainer stats;
  // The registry is given the address of a local object, so the object has to be unregistered
  // before this test returns.
  dblib::GetStatisticsRegistry().Register("StatsContainer", &stats, GameStats::StatsContainer::GetMetadata());
  pagetest::Act(*page, "DLG_PROCEED");
  EXPECT_EQ(sink.labels, Labels{"PROCEED"});
  EXPECT_TRUE(access.pads.empty());
  EXPECT_EQ(static_cast<int>(stats.m_oAchievementStats.m_uiTotalStartPressed), 0);
  // The page's own "PROCEED" counts the press.
  pagetest::Act(*page, "SELECT_PAD", 3);
  EXPECT_EQ(static_cast<int>(stats.m_oAchievementStats.m_uiTotalStartPressed), 1);
  dblib::GetStatisticsRegistry().Unregister(&stats);
  // Without the statistics the flow goes on all the same.
  pagetest::Act(*page, "PROCEED");
  EXPECT_EQ(sink.labels, (Labels{"PROCEED", "PROCEED", "PROCEED"}));
}

TEST_F(StartPageTest, QuitRequestClosesTheGameWindowAndTheRunEndsAsQuit) {
  KIV::CEngine engine;
  KIV::SEngineParams params;
  params.m_uWidth = 1280;
  params.m_uHeight = 720;
  params.m_uColourBits = 32;
  params.m_uDepthBits = 24;
  params.m_szProductName = "ZEPH";
  ASSERT_EQ(engine.Initialize(params), 1);
  engine.SetClockMode(KIV::EClockMode::FixedStep);
  // The limit is a backstop: if the window stayed open, the run would end as FrameLimit after 30
  // frames instead of hanging the test.
  engine.SetFrameLimit(30);
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  pagetest::Act(*page, "QUIT_REQUEST");
  EXPECT_TRUE(sink.labels.empty());
  engine.Run();
  EXPECT_FALSE(engine.GetWindow()->IsOpen());
  EXPECT_EQ(engine.GetRunEnd(), KIV::CEngine::ERunEnd::Quit);
  EXPECT_LT(engine.GetFrameId(), 30u);
  // The global app pointer is cleared before the local app and engine go out of scope.
  CZL_App::SetApp(nullptr);
  engine.Terminate();
  // No game to close: nothing happens.
  pagetest::Act(*page, "QUIT_REQUEST");
}

}  // namespace

namespace {

// The title page's view: the pads' buttons become the page's actions.
class StartPageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = new StartPageView(nullptr, "StartPage", nullptr);
    page = pagetest::MakePage("StartPageController", nullptr, &sink);
    view->SetController(page.get());
  }
  void TearDown() override {
    // The view is detached from the page before either is destroyed, so neither is left connected
    // to a dead partner.
    view->SetController(nullptr);
    delete view;
    page.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  // Packs the pad into the low byte and the button code above it, as the view expects: pad 0 with
  // code 5 gives 1280. The pad must stay below 256 or it would spill into the code.
  void Press(int pad, int code) { view->OnInputPressed(pad | (code << 8)); }

  pagetest::LabelSink sink;
  pagetest::PagePtr page;
  StartPageView* view = nullptr;
};

TEST_F(StartPageViewTest, StartOnAPadChoosesItOnlyWithTheStartButtonOnThePage) {
  Press(2, StartPageView::kButtonStart);
  EXPECT_TRUE(sink.labels.empty()) << "no \"BTN_start\" in the movie";
  ASSERT_TRUE(view->AddChild(new Widgets::Button("BTN_start", view)));
  Press(2, StartPageView::kButtonStart);
  Press(3, StartPageView::kButtonOk);
  EXPECT_EQ(sink.labels, (Labels{"PROCEED", "PROCEED"}));
  EXPECT_FALSE(static_cast<StartPageController&>(*page).IsAttractAllowed());
  Press(0, 5);
  EXPECT_EQ(sink.labels.size(), 2u) << "other codes are the view's own";
}

TEST_F(StartPageViewTest, BackClosesTheGameWindowAndWithoutAControllerNothingHappens) {
  KIV::CEngine engine;
  KIV::SEngineParams params;
  params.m_uWidth = 1280;
  params.m_uHeight = 720;
  params.m_szProductName = "ZEPH";
  ASSERT_EQ(engine.Initialize(params), 1);
  engine.SetClockMode(KIV::EClockMode::FixedStep);
  engine.SetFrameLimit(10);
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  // With the controller taken off, the back press has no page to reach, and the first run lasts
  // until its frame limit.
  view->SetController(nullptr);
  Press(0, StartPageView::kButtonBack);
  view->SetController(page.get());
  engine.Run();
  EXPECT_EQ(engine.GetRunEnd(), KIV::CEngine::ERunEnd::FrameLimit) << "no controller: the window stays";
  Press(0, StartPageView::kButtonBack);
  // The limit is set again for the second run, so a window that failed to close would show up as
  // FrameLimit and not as Quit.
  engine.SetFrameLimit(10);
  engine.Run();
  EXPECT_EQ(engine.GetRunEnd(), KIV::CEngine::ERunEnd::Quit);
  EXPECT_TRUE(sink.labels.empty());
  CZL_App::SetApp(nullptr);
  engine.Terminate();
}

}  // namespace
