// The window hooks and the window bridge: requests recorded by the hooks, latched at the engine's
// synchronisation point and acted on by the main-thread step.
#include "AppTestSupport.h"
#include "app/director/GDController.h"
#include "flow/tests/DialogTestSupport.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelibs/resources/ResourceGlobals.h"
#include "widgets/dialogs/DialogViewBase.h"

namespace {

using apptest::ScriptedGame;
using apptest::ShellTest;
using KIV::CAppBehaviour;

class WindowBridge : public ShellTest {
 protected:
  // A focus loss pauses the loading for the whole program: the next test starts with it running.
  void TearDown() override {
    SetGlobalStateCode(1, 50);
    ShellTest::TearDown();
  }
  // Frames until the bridge exists (the first logic step, frame 4).
  static void StartGame(ScriptedGame& game) {
    ASSERT_TRUE(game.IsReady());
    game.Frames(4);
    ASSERT_NE(FindWindowAppBridge(), nullptr);
    // The headless game's own dialog views go: a close finds no quit dialog to ask unless the test
    // installed its views.
    Widgets::UninstallDialogViewAccess();
  }

  static bool Hook(ScriptedGame& game, KIV::uint32 message, KIV::WindowParam wParam = 0,
                   KIV::WindowLParam lParam = 0) {
    bool handled = false;
    WindowMessageHook(game.Window().GetHandle(), message, wParam, lParam, &handled, &game.Behaviour());
    return handled;
  }

  static bool WindowSawClose(ScriptedGame& game) {
    for (const KIV::SWindowMessage& m : game.Window().GetDefaultProcessedHistory()) {
      if (m.m_message == KIV::WM_CLOSE) return true;
    }
    return false;
  }
};

TEST_F(WindowBridge, HooksWaitForTheBridge) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  bool handled = true;
  EXPECT_EQ(WindowMessageHook(game.Window().GetHandle(), KIV::WM_CLOSE, 0, 0, &handled, &game.Behaviour()), 0);
  EXPECT_TRUE(handled) << "left as the engine passed it";
  game.Behaviour().SetEnabled(false);
  ActivationHook(1, 0, &game.Behaviour());
  EXPECT_FALSE(game.Behaviour().IsEnabled());
}

TEST_F(WindowBridge, BackgroundDelay) {
  struct Case {
    KIV::int32 base;
    KIV::uint32 delay;
  };
  for (const Case& c : {Case{20, 60}, Case{10, 50}, Case{-1, 50}, Case{0, 50}, Case{17, 51}}) {
    EXPECT_EQ(BackgroundFrameDelay(c.base), c.delay) << c.base;
  }
}

TEST_F(WindowBridge, TwoClosesBetweenLatchesGiveOneRequest) {
  ScriptedGame game;
  StartGame(game);
  CZL_WindowAppBridge* bridge = FindWindowAppBridge();
  EXPECT_TRUE(Hook(game, KIV::WM_CLOSE)) << "the close is swallowed and becomes a request";
  EXPECT_TRUE(Hook(game, KIV::WM_CLOSE));
  EXPECT_EQ(bridge->GetPendingRequest(), CZL_WindowAppBridge::kRequestClose);
  bridge->Latch();
  EXPECT_EQ(bridge->GetLatchedRequest(), CZL_WindowAppBridge::kRequestClose);
  EXPECT_EQ(bridge->GetPendingRequest(), CZL_WindowAppBridge::kRequestNone);
  bridge->Latch();
  EXPECT_EQ(bridge->GetLatchedRequest(), CZL_WindowAppBridge::kRequestNone) << "one request only";
}

TEST_F(WindowBridge, FocusChangeDoesNotReplaceAPendingClose) {
  ScriptedGame game;
  StartGame(game);
  CZL_WindowAppBridge* bridge = FindWindowAppBridge();
  Hook(game, KIV::WM_CLOSE);
  Hook(game, KIV::WM_ACTIVATE, KIV::MakeWindowParam(KIV::WA_INACTIVE, 1));
  EXPECT_EQ(bridge->GetPendingRequest(), CZL_WindowAppBridge::kRequestClose);
}

TEST_F(WindowBridge, CloseEndsTheGameOnceItCanAsk) {
  ScriptedGame game;
  StartGame(game);
  game.Engine().m_bGameReady = 1;  // the first screen is ready
  ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
  ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
  game.Frames(50);
  // Frame 5 records the request, frame 6 acts on it, frame 7 starts the closing and ends the loop.
  EXPECT_EQ(game.Engine().GetFrameId(), 7u);
  EXPECT_TRUE(game.App().IsExitRequested());
  ASSERT_NE(game.App().GetDirector(), nullptr);
  EXPECT_TRUE(game.App().IsDirectorQuitting()) << "the confirmed close sets the director's quit flag";
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateClosing);
  EXPECT_FALSE(WindowSawClose(game)) << "the player's close was turned into a request";
  EXPECT_TRUE(game.Window().IsOpen());

  // Once the game is closing the window's close reaches the engine.
  ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
  game.Frame();
  EXPECT_FALSE(game.Window().IsOpen());
}

// With dialog views to ask the player, a close opens the quit dialog: "NO" keeps the game running
// and the next close asks again; "YES" ends it.
TEST_F(WindowBridge, CloseAsksThePlayerThroughTheQuitDialog) {
  KIV::TSingleton<DialogManager>::DestroyInstance();
  {
    dialogtest::FakeViews views;
    ScriptedGame game;
    StartGame(game);
    game.Engine().m_bGameReady = 1;
    CZL_WindowAppBridge* bridge = FindWindowAppBridge();
    ASSERT_NE(bridge, nullptr);

    ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
    game.Frames(3);
    ASSERT_NE(bridge->GetQuitDialogRequest(), CZL_WindowAppBridge::kNoDialogRequest);
    EXPECT_EQ(g_bQuitDialogOpen, 1);
    ASSERT_EQ(views.views.size(), 1u) << "the dialog is on screen";
    EXPECT_FALSE(game.App().IsExitRequested());
    ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
    game.Frames(2);
    EXPECT_EQ(views.views.size(), 1u) << "a quit dialog is never opened twice";

    views.Last()->Answer(CObjectId("NO"));
    game.Frames(2);
    EXPECT_EQ(bridge->GetQuitDialogRequest(), CZL_WindowAppBridge::kNoDialogRequest);
    EXPECT_EQ(g_bQuitDialogOpen, 0);
    EXPECT_FALSE(game.App().IsExitRequested()) << "NO keeps the game running";

    ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
    game.Frames(3);
    ASSERT_EQ(views.views.size(), 2u) << "the next close asks again";
    views.Last()->Answer(CObjectId("YES"));
    game.Frames(3);
    EXPECT_TRUE(game.App().IsExitRequested());
    EXPECT_TRUE(game.App().IsDirectorQuitting());
    EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateClosing);
  }
  KIV::TSingleton<DialogManager>::DestroyInstance();
}

// The system's close (a termination signal) ends the game even where a quit dialog could ask.
TEST_F(WindowBridge, TheSystemsCloseIsNotAskedAbout) {
  KIV::TSingleton<DialogManager>::DestroyInstance();
  {
    dialogtest::FakeViews views;
    ScriptedGame game;
    StartGame(game);
    game.Engine().m_bGameReady = 1;
    ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, KIV::kCloseBySystem, 0));
    game.Frames(5);
    EXPECT_TRUE(views.views.empty()) << "no quit dialog";
    EXPECT_TRUE(game.App().IsExitRequested());
    EXPECT_TRUE(game.App().IsDirectorQuitting());
  }
  KIV::TSingleton<DialogManager>::DestroyInstance();
}

TEST_F(WindowBridge, TheQuitDialogHoldsARunningRace) {
  KIV::TSingleton<DialogManager>::DestroyInstance();
  {
    dialogtest::FakeViews views;
    ScriptedGame game;
    StartGame(game);
    game.Engine().m_bGameReady = 1;
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
    game.Frames(3);
    ASSERT_EQ(views.views.size(), 1u);
    EXPECT_TRUE(race.IsPaused());
    views.Last()->Answer(CObjectId("NO"));
    game.Frames(2);
    EXPECT_FALSE(race.IsPaused());

    // A race that was paused already stays paused.
    race.SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
    ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
    game.Frames(3);
    ASSERT_EQ(views.views.size(), 2u);
    views.Last()->Answer(CObjectId("NO"));
    game.Frames(2);
    EXPECT_TRUE(race.IsPaused());
  }
  KIV::TSingleton<DialogManager>::DestroyInstance();
}

// The window's quit dialog and the director's over one race share its pause, whose requests take
// no count: whichever closes first leaves the race paused under the other and the last gives it back;
// a race its pause menu paused stays so through both; the window asks nothing while the director's
// dialog is open.
TEST_F(WindowBridge, TwoQuitDialogsOverARaceGiveItBackOnlyWhenTheLastCloses) {
  struct Case {
    const char* name;
    bool windowFirst;        // the window's dialog opens first (else the director's)
    bool windowClosesFirst;  // the window's dialog is answered before the director's closes
    bool pausedBefore;       // the race's pause menu paused it before
  };
  const Case cases[] = {
      {"the window's dialog closes first", true, true, false},
      {"the director's dialog closes first", true, false, false},
      {"under the pause menu", true, true, true},
      {"the director's dialog alone", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog manager keeps the director's dialog's answer until it goes.
    QuitGameDialog director;
    director.SetDialogName("QuitDialog");
    KIV::TSingleton<DialogManager>::DestroyInstance();
    {
      dialogtest::FakeViews views;
      ScriptedGame game;
      StartGame(game);
      game.Engine().m_bGameReady = 1;
      CZL_WindowAppBridge* bridge = FindWindowAppBridge();
      ASSERT_NE(bridge, nullptr);
      CRace race;
      race.MakeCurrent();
      if (c.pausedBefore) race.SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
      const auto closeWindow = [&] {
        ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
        game.Frames(3);
      };
      if (c.windowFirst) {
        closeWindow();
        ASSERT_NE(bridge->GetQuitDialogRequest(), CZL_WindowAppBridge::kNoDialogRequest);
        director.OnEnter(nullptr, nullptr);
      } else {
        director.OnEnter(nullptr, nullptr);
        closeWindow();
        EXPECT_EQ(bridge->GetQuitDialogRequest(), CZL_WindowAppBridge::kNoDialogRequest) << "never asked twice";
      }
      EXPECT_TRUE(race.IsPaused());
      const bool windowAsked = bridge->GetQuitDialogRequest() != CZL_WindowAppBridge::kNoDialogRequest;
      dialogtest::FakeView* windowView = windowAsked ? views.views.begin()->second.get() : nullptr;
      const auto answerWindow = [&] {
        ASSERT_NE(windowView, nullptr);
        windowView->Answer(CObjectId("NO"));
        game.Frames(2);
        ASSERT_EQ(bridge->GetQuitDialogRequest(), CZL_WindowAppBridge::kNoDialogRequest);
      };
      if (windowAsked && c.windowClosesFirst) {
        answerWindow();
        EXPECT_TRUE(race.IsPaused()) << "the director's dialog is still open";
        director.OnExit();
      } else {
        director.OnExit();
        EXPECT_EQ(race.IsPaused(), windowAsked || c.pausedBefore) << "the window's dialog is still open";
        if (windowAsked) answerWindow();
      }
      EXPECT_EQ(race.IsPaused(), c.pausedBefore) << "both dialogs closed";
      EXPECT_EQ(race.PauseLock, 0);
      game.Frames(2);
    }
    KIV::TSingleton<DialogManager>::DestroyInstance();
  }
}

// Nothing but the game's own flow between the start and the close: the start-up flow's first
// screen makes the game ready to take a close.
TEST_F(WindowBridge, ClosePostedToTheRunningGameEndsItWithinAFewFrames) {
  ScriptedGame game;
  StartGame(game);
  EXPECT_EQ(game.Engine().m_bGameReady, 1) << "the start-up flow is on screen";
  ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
  game.Frames(50);
  EXPECT_TRUE(game.App().IsExitRequested());
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateClosing);
  EXPECT_LE(game.Engine().GetFrameId(), 8u) << "the loop ends within a few frames of the close";
  EXPECT_EQ(g_bClosePending, 0);
}

// The player leaves the game and closes it from outside, both in one frame, in either order: the
// close is served (the focus loss first when it came first), never lost.
TEST_F(WindowBridge, CloseAndFocusLossInOneFrameNeverLoseTheClose) {
  for (const bool closeFirst : {true, false}) {
    SCOPED_TRACE(closeFirst ? "close, then focus loss" : "focus loss, then close");
    apptest::ResetShellState();
    ScriptedGame game(false);
    StartGame(game);
    CZL_WindowAppBridge* bridge = FindWindowAppBridge();
    if (closeFirst) {
      EXPECT_TRUE(Hook(game, KIV::WM_CLOSE));
    }
    Hook(game, KIV::WM_ACTIVATE, KIV::MakeWindowParam(KIV::WA_INACTIVE, 0));
    if (!closeFirst) {
      EXPECT_TRUE(Hook(game, KIV::WM_CLOSE)) << "swallowed: it must be kept";
    }
    bridge->Latch();
    EXPECT_EQ(bridge->GetLatchedRequest(),
              closeFirst ? CZL_WindowAppBridge::kRequestClose : CZL_WindowAppBridge::kRequestFocusLost);
    bridge->MainThreadStep();
    bridge->Latch();
    bridge->MainThreadStep();
    EXPECT_TRUE(game.App().IsExitRequested());

    // Back in front, the game ends.
    ASSERT_TRUE(game.Window().PostActivation(true, false));
    game.Frames(50);
    EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateClosing);
    EXPECT_FALSE(game.Engine().IsRunning());
  }
}

TEST_F(WindowBridge, CloseDuringLoadingWaitsUntilItCanAsk) {
  ScriptedGame game;
  StartGame(game);
  game.Engine().m_bGameReady = 1;
  g_iQuitBlockers = 1;  // a loading page is up
  ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
  game.Frames(5);
  EXPECT_EQ(g_bClosePending, 1);
  EXPECT_FALSE(game.App().IsExitRequested());
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateRunning);

  g_iQuitBlockers = 0;  // the loading page closed
  game.Frames(50);
  EXPECT_EQ(g_bClosePending, 0);
  EXPECT_TRUE(game.App().IsExitRequested());
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateClosing);
}

TEST_F(WindowBridge, CloseBeforeTheGameIsReadyIsKept) {
  ScriptedGame game;
  StartGame(game);
  game.Engine().m_bGameReady = 0;  // the first screen is not up yet
  ASSERT_TRUE(game.Window().PostMessage(KIV::WM_CLOSE, 0, 0));
  game.Frames(3);
  EXPECT_EQ(g_bClosePending, 1);
  game.Engine().m_bGameReady = 1;
  game.Frames(50);
  EXPECT_TRUE(game.App().IsExitRequested());
}

TEST_F(WindowBridge, WindowedDeactivationKeepsTheGameRunningMinimisingStopsIt) {
  ScriptedGame game(true);
  StartGame(game);
  CZL_WindowAppBridge* bridge = FindWindowAppBridge();
  CAppBehaviour& behaviour = game.Behaviour();

  Hook(game, KIV::WM_ACTIVATE, KIV::MakeWindowParam(KIV::WA_INACTIVE, 0));
  EXPECT_TRUE(behaviour.IsEnabled());
  EXPECT_EQ(bridge->GetPendingRequest(), CZL_WindowAppBridge::kRequestNone);

  Hook(game, KIV::WM_ACTIVATE, KIV::MakeWindowParam(KIV::WA_INACTIVE, 1));
  EXPECT_FALSE(behaviour.IsEnabled());
  EXPECT_EQ(GetGlobalStateCode(), 0u);
  EXPECT_EQ(GetGlobalStateValue(), 50u) << "the record's background base is -1";
  EXPECT_EQ(bridge->GetPendingRequest(), CZL_WindowAppBridge::kRequestFocusLost);

  Hook(game, KIV::WM_ACTIVATE, KIV::MakeWindowParam(KIV::WA_ACTIVE, 0));
  EXPECT_TRUE(behaviour.IsEnabled());
  EXPECT_EQ(GetGlobalStateCode(), 1u);
  EXPECT_EQ(GetGlobalStateValue(), 50u);
}

TEST_F(WindowBridge, FullScreenLosingTheFocusStopsTheGameUntilActivated) {
  ScriptedGame game(false);
  StartGame(game);
  ASSERT_TRUE(game.Window().PostActivation(false, false));
  game.Frame();
  EXPECT_FALSE(game.Behaviour().IsEnabled());
  const KIV::uint32 frames = game.Engine().GetFrameId();
  // Activating the window again lets the game run.
  ASSERT_TRUE(game.Window().PostActivation(true, false));
  game.Frame();
  EXPECT_TRUE(game.Behaviour().IsEnabled());
  EXPECT_EQ(game.Engine().GetFrameId(), frames + 1);
  EXPECT_EQ(GetGlobalStateCode(), 1u);
}

TEST_F(WindowBridge, AltEnterNeverSwitchesTheDisplayMode) {
  ScriptedGame game(true);
  ASSERT_TRUE(game.IsReady());
  // Before the bridge exists the engine still switches.
  ASSERT_TRUE(game.Window().PostKey(KIV::VK_RETURN, true, true));
  game.Frame();
  KIV::SEngineParams params;
  game.Engine().GetEngineParameters(params);
  EXPECT_EQ(params.m_bFullScreen, 1);
  ASSERT_TRUE(game.Window().PostKey(KIV::VK_RETURN, true, true));
  game.Frame();
  game.Frames(2);
  ASSERT_NE(FindWindowAppBridge(), nullptr);
  game.Engine().GetEngineParameters(params);
  ASSERT_EQ(params.m_bFullScreen, 0);

  ASSERT_TRUE(game.Window().PostKey(KIV::VK_RETURN, true, true));
  game.Frame();
  game.Engine().GetEngineParameters(params);
  EXPECT_EQ(params.m_bFullScreen, 0);
}

TEST_F(WindowBridge, SystemCommandsAndKeys) {
  ScriptedGame game;
  StartGame(game);
  EXPECT_TRUE(Hook(game, KIV::WM_SYSCOMMAND, KIV::SC_KEYMENU));
  EXPECT_TRUE(Hook(game, KIV::WM_SYSCOMMAND, KIV::SC_SCREENSAVE | 0x2));
  EXPECT_TRUE(Hook(game, KIV::WM_SYSCOMMAND, KIV::SC_MONITORPOWER));
  EXPECT_FALSE(Hook(game, KIV::WM_SYSCOMMAND, 0xF020));  // minimise stays the system's
  EXPECT_TRUE(Hook(game, KIV::WM_SYSKEYUP, KIV::VK_RETURN));
  EXPECT_FALSE(Hook(game, KIV::WM_SYSKEYDOWN, 'A'));
  EXPECT_TRUE(Hook(game, KIV::WM_KEYDOWN, 'A'));
  // A windowed game keeps the window's size and menu loops to itself.
  EXPECT_TRUE(Hook(game, KIV::WM_ENTERSIZEMOVE));
  EXPECT_TRUE(Hook(game, KIV::WM_EXITMENULOOP));
}

TEST_F(WindowBridge, SizeMovesOfAFullScreenGameReachTheEngine) {
  ScriptedGame game(false);
  StartGame(game);
  EXPECT_FALSE(Hook(game, KIV::WM_ENTERSIZEMOVE));
  EXPECT_FALSE(Hook(game, KIV::WM_ENTERMENULOOP));
}

TEST_F(WindowBridge, CursorHiddenOverTheClientAreaOfAWindowedGame) {
  ScriptedGame game(true);
  StartGame(game);
  KIV::CVirtualWindow& window = game.Window();
  while (window.ShowCursor(true) < 0) {
  }
  ASSERT_TRUE(window.MoveCursor(100, 100));
  game.Frame();
  EXPECT_LT(window.GetCursorDisplayCount(), 0);
  EXPECT_EQ(window.GetCursor(), nullptr);

  window.MoveCursor(-20, 5);  // outside: the window hears of it only through its own messages
  Hook(game, KIV::WM_MOUSEMOVE);
  EXPECT_GE(window.GetCursorDisplayCount(), 0);
}

TEST_F(WindowBridge, CursorLeftAloneInFullScreen) {
  ScriptedGame game(false);
  StartGame(game);
  KIV::CVirtualWindow& window = game.Window();
  const int count = window.GetCursorDisplayCount();
  ASSERT_TRUE(window.MoveCursor(100, 100));
  game.Frame();
  EXPECT_EQ(window.GetCursorDisplayCount(), count);
}

}  // namespace
