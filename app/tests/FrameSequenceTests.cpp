// The behaviour's frame states and the application's frame, driven by the headless engine one frame
// at a time.
#include <utility>

#include "AppTestSupport.h"
#include "db/ContentHandlers.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "gamelibs/resources/ResourceGlobals.h"
#include "genericlib/events/TimerClock.h"
#include "kiv/threads/Thread.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"

namespace {

using apptest::ScriptedGame;
using apptest::ShellTest;
using KIV::CAppBehaviour;

class FrameSequence : public ShellTest {};

TEST_F(FrameSequence, FirstFrameOnlyResetsTheEngineFlag) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateConstructed);
  game.Engine().m_bGameReady = 1;
  game.Frame();
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateStart);
  EXPECT_EQ(game.Engine().m_bGameReady, 0);
  EXPECT_EQ(CZL_App::GetApp(), nullptr);
  EXPECT_FALSE(game.App().IsInitialised());
}

// A fixed-step start makes the schedulers started afterwards run their tasks on the pushing thread
// without workers; a real-time one leaves them to a worker, and the application's end sets them back.
TEST_F(FrameSequence, OnlyAFixedStepStartRunsSchedulerTasksOnThePushingThread) {
  for (const bool fixed : {true, false}) {
    {
      ScriptedGame game;
      ASSERT_TRUE(game.IsReady());
      if (!fixed) game.Engine().SetClockMode(KIV::EClockMode::RealTime);
      game.Frames(2);
      ASSERT_TRUE(game.App().IsInitialised());
      // A scheduler started as the worlds start theirs.
      KIV::CScheduler scheduler;
      ASSERT_TRUE(scheduler.Initialize("FrameSequenceScheduler", 2, nullptr, KIV::CThread::kPriorityNormal, -1));
      EXPECT_EQ(scheduler.GetWorkerCount(), fixed ? 0u : 2u);
      KIV::uint32 taskThread = 0;
      const auto noteThread = [](void* thread) { *static_cast<KIV::uint32*>(thread) = KIV::CThread::GetCurrentId(); };
      ASSERT_TRUE(scheduler.PushTask(noteThread, &taskThread));
      scheduler.WaitForEndOfAllTasks();
      EXPECT_EQ(taskThread == KIV::CThread::GetCurrentId(), fixed) << (fixed ? "fixed-step" : "real-time");
    }
    EXPECT_FALSE(KIV::CScheduler::GetImmediateSchedulers());
  }
}

TEST_F(FrameSequence, StartOnSecondFrameIdleThirdWorkFromFourth) {
  TimerClock clock(CObjectId("FrameSequenceClock"));
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  clock.SetDuration(1000);
  clock.Start();
  game.App().GetClocks().AddClock(&clock);

  game.Frames(2);
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateStarted);
  ASSERT_EQ(CZL_App::GetApp(), &game.App());
  EXPECT_TRUE(game.App().IsInitialised());
  EXPECT_FLOAT_EQ(game.App().GetFrameTimeStep(), 0.04f);
  EXPECT_TRUE(game.App().GetSkipTimeOnce());
  EXPECT_EQ(game.App().GetWnd(), game.Window().GetHandle());
  EXPECT_EQ(GetMainThreadId(), KIV::CThread::GetCurrentId());
  EXPECT_EQ(GetInitThreadId(), GetStartupThreadId());
  EXPECT_LT(game.Window().GetCursorDisplayCount(), 0) << "the start hides the cursor once";
  EXPECT_EQ(FindWindowAppBridge(), nullptr);

  game.Frame();  // frame 3: nothing but the state change
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateRunning);
  EXPECT_EQ(FindWindowAppBridge(), nullptr);
  EXPECT_EQ(clock.GetRemaining(), 1000u);

  game.Frame();  // frame 4: the first application frame, its time skipped
  ASSERT_NE(FindWindowAppBridge(), nullptr) << "the first logic step creates the window bridge";
  EXPECT_TRUE(game.Engine().GetThreadManager()->Contains(FindWindowAppBridge()));
  EXPECT_EQ(FindWindowAppBridge()->GetSyncId(), CZL_WindowAppBridge::kSyncOrder);
  EXPECT_FALSE(game.App().GetSkipTimeOnce());
  EXPECT_EQ(clock.GetRemaining(), 1000u);

  game.Frame();  // frame 5: a whole fixed step, in whole milliseconds
  EXPECT_EQ(clock.GetRemaining(), 1000u - 16u);
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateRunning);
  game.App().GetClocks().Remove(&clock);
}

TEST_F(FrameSequence, TheGameAudioStartsWithTheDirectorAndIsUpdatedEachPresentationStep) {
  const CObjectId handler("EventSoundManager");
  {
    ScriptedGame game;
    ASSERT_TRUE(game.IsReady());
    game.Frames(2);
    CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
    ASSERT_NE(sound, nullptr) << "the director's game model made it";
    const std::string* settings = sound->GetEventSoundSettingsFiles().Find(CObjectId("DEFAULT_CONTENT"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(*settings, "Sfx\\EventSoundManagerSettings.xml");
    EXPECT_EQ(ContentHandlers::Find(handler), static_cast<IDataContentList*>(sound));
    // The headless test engine has no audio manager, which disables the library: count the updates
    // as if it played.
    const bool disabled = g_bAudioDisabled;
    g_bAudioDisabled = false;
    const KIV::uint32 before = sound->GetUpdateCount();
    game.Frames(5);
    EXPECT_EQ(sound->GetUpdateCount() - before, 4u) << "frame 3 changes state only; 4 to 7 present";
    g_bAudioDisabled = disabled;
  }
  EXPECT_EQ(CZL_SoundManager::FindInstance(), nullptr);
  EXPECT_EQ(ContentHandlers::Find(handler), nullptr) << "the database forgets the manager with it";
}

TEST_F(FrameSequence, LogicRunsEarlyOnlyWhileTheRaceIsInItsGameState) {
  for (bool inRace : {false, true}) {
    SCOPED_TRACE(inRace ? "in race" : "menus");
    ScriptedGame game;
    ASSERT_TRUE(game.IsReady());
    game.Frames(3);
    FrameThrottle(inRace);
    game.Behaviour().SecondaryUpdate(0.0f, 1.0f / 60.0f);
    EXPECT_EQ(HasLogicRunEarly(), inRace);
    EXPECT_EQ(FindWindowAppBridge() != nullptr, inRace);
    game.Behaviour().Update(0.0f, 1.0f / 60.0f);
    EXPECT_NE(FindWindowAppBridge(), nullptr);
    FrameThrottle(false);
    EXPECT_FALSE(IsInRaceFlag());
    game.Behaviour().SecondaryUpdate(0.0f, 1.0f / 60.0f);
    EXPECT_FALSE(HasLogicRunEarly()) << "the next frame runs its logic from the update again";
  }
}

TEST_F(FrameSequence, LoadingEndCountsDistinctEngineFrames) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  game.App().SetFramesToLoadingEnd(2);
  // Two presentation steps within one engine frame count once.
  game.App().UpdatePresentation(0.0f, 0.0f);
  game.App().UpdatePresentation(0.0f, 0.0f);
  EXPECT_EQ(game.App().GetFramesToLoadingEnd(), 1u);
  game.Frame();
  EXPECT_EQ(game.App().GetFramesToLoadingEnd(), 0u);
  game.Frame();
  EXPECT_EQ(game.App().GetFramesToLoadingEnd(), 0u);
}

TEST_F(FrameSequence, OnlyARealTimeClockPausesTheLoadingPageAndTheRaceExit) {
  // The loading page's frames and leaving the race's "Game" state pause in real time only; a
  // fixed-step run's game time does not depend on them.
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  EXPECT_FALSE(game.App().RunsFixedStep()) << "no engine before the application starts";
  game.Frames(3);
  for (auto [mode, fixed] : {std::pair{KIV::EClockMode::FixedStep, true}, std::pair{KIV::EClockMode::RealTime, false}}) {
    game.Engine().SetClockMode(mode);
    EXPECT_EQ(game.App().RunsFixedStep(), fixed);
  }
  game.Engine().SetClockMode(KIV::EClockMode::FixedStep);
  game.App().OnLoadingBegin();
  game.Frames(3);
  EXPECT_TRUE(game.App().IsSleepWhileLoading()) << "the loading page stays open over fixed-step frames";
  game.App().OnLoadingEnd();
}

TEST_F(FrameSequence, LoadingPageHooks) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.App().OnLoadingBegin();
  EXPECT_TRUE(game.App().IsSleepWhileLoading());
  EXPECT_EQ(game.App().GetLoadingOpen(), 0);
  game.App().OnLoadingEnd();
  EXPECT_FALSE(game.App().IsSleepWhileLoading());
  EXPECT_EQ(game.App().GetLoadingOpen(), 1);
  game.App().OnQuitBlocker(true);
  game.App().OnQuitBlocker(true);
  game.App().OnQuitBlocker(false);
  EXPECT_EQ(g_iQuitBlockers, 1);
}

// The behaviour driven directly, as the engine would call it, without the engine's loop: the exit
// object waits at the synchronisation point, so the countdown's close request can be seen.
TEST_F(FrameSequence, QuitCountdownPostsOneCloseAfterTenFrames) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  CAppBehaviour& behaviour = game.Behaviour();
  for (int frame = 0; frame < 3; ++frame) behaviour.Update(0.0f, 1.0f / 60.0f);
  ASSERT_EQ(behaviour.GetState(), CAppBehaviour::kStateRunning);
  behaviour.Update(0.0f, 1.0f / 60.0f);
  EXPECT_EQ(behaviour.GetState(), CAppBehaviour::kStateRunning) << "no quit without a request";

  KIV::CThreadManager* threads = game.Engine().GetThreadManager();
  threads->RunSyncPoint();  // the start's one-time objects (the render targets' first clear) finish
  const int before = threads->GetSyncCount();
  ASSERT_TRUE(game.App().RequestExit(0));
  behaviour.Update(0.0f, 1.0f / 60.0f);  // the frame that sees the request
  EXPECT_EQ(behaviour.GetState(), CAppBehaviour::kStateClosing);
  EXPECT_EQ(game.App().m_iQuitCountdown, CAppBehaviour::kQuitCountdownFrames);
  EXPECT_EQ(threads->GetSyncCount(), before + 1) << "the exit object joined the thread manager";

  for (int frame = 1; frame <= 10; ++frame) {
    behaviour.Update(0.0f, 1.0f / 60.0f);
    EXPECT_EQ(game.QueuedCloseMessages(), 0) << "frame " << frame;
  }
  EXPECT_EQ(game.App().m_iQuitCountdown, 0);
  behaviour.Update(0.0f, 1.0f / 60.0f);  // the eleventh frame
  EXPECT_EQ(game.QueuedCloseMessages(), 1);
  EXPECT_EQ(game.App().m_iQuitCountdown, -1);
  for (int frame = 0; frame < 5; ++frame) behaviour.Update(0.0f, 1.0f / 60.0f);
  EXPECT_EQ(game.QueuedCloseMessages(), 1) << "posted once";

  // At the synchronisation point the exit object ends the engine loop and is finished.
  threads->RunSyncPoint();
  EXPECT_EQ(threads->GetSyncCount(), before);
}

TEST_F(FrameSequence, AcceptedExitEndsTheEngineLoopAtTheSynchronisationPoint) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  ASSERT_TRUE(game.App().RequestExit(0));
  game.Frames(100);
  EXPECT_EQ(game.Engine().GetFrameId(), 5u) << "the loop ends in the frame that saw the request";
  EXPECT_EQ(game.Behaviour().GetState(), CAppBehaviour::kStateClosing);
  EXPECT_TRUE(game.Window().IsOpen());
}

TEST_F(FrameSequence, CreateInterfaceCountsReferences) {
  KIV::IBehaviourBase* behaviour = nullptr;
  ASSERT_TRUE(CreateInterface(&behaviour, KIV::IAllocator::Instance()));
  ASSERT_NE(behaviour, nullptr);
  auto* app = static_cast<CAppBehaviour*>(behaviour);
  EXPECT_EQ(app->GetRefCount(), 1);
  EXPECT_EQ(app->GetOwnerAllocator(), KIV::IAllocator::Instance());
  EXPECT_EQ(GetBehaviourAllocator(), KIV::IAllocator::Instance());
  EXPECT_TRUE(behaviour->IsEnabled());
  behaviour->AddRef();
  KIV::IBehaviourBase* holder = behaviour;
  DestroyInterface(&holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(app->GetRefCount(), 1);
  holder = behaviour;
  DestroyInterface(&holder);  // the last reference: the behaviour is gone
  EXPECT_EQ(holder, nullptr);
  DestroyInterface(&holder);  // an empty holder is left alone
  DestroyInterface(nullptr);
}

// An allocator that has no memory.
class EmptyAllocator : public KIV::IAllocator {
 public:
  void* Allocate(size_t, const char*, int, const char*, int) override { return nullptr; }
  void* AllocateZeroed(size_t, size_t, const char*, int, const char*) override { return nullptr; }
  void* Reallocate(void*, size_t, const char*, int, const char*) override { return nullptr; }
  void Free(void*, const char*, int, const char*, int) override {}
  void* AllocateAligned(size_t, size_t, const char*, int, const char*, int) override { return nullptr; }
  void* ReallocateAligned(void*, size_t, size_t, const char*, int, const char*) override { return nullptr; }
  void FreeAligned(void*, const char*, int, const char*, int) override {}
  size_t GetCapacity() override { return 0; }
};

TEST_F(FrameSequence, CreateInterfaceReportsAFailedAllocation) {
  EmptyAllocator empty;
  KIV::IBehaviourBase* behaviour = reinterpret_cast<KIV::IBehaviourBase*>(&empty);
  EXPECT_FALSE(CreateInterface(&behaviour, &empty));
  EXPECT_EQ(behaviour, nullptr);
  EXPECT_FALSE(CreateInterface(nullptr, &empty));
}

}  // namespace
