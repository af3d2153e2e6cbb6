// The init-phase controller: the start-game step's wait for the achievements service, the start-up
// work on the resource worker with its loaded and failed states, and the steps around the legal
// screens and the intro.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ZL_App.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/files/RamDrive.h"
#include "kiv/engine/Engine.h"
#include "kiv/threads/ThreadManager.h"
#include "flow/states/InitPhaseStates.h"
#include "modules/InitPhaseMacroController.h"
#include "net/SteamAchievementWrapper.h"

namespace {

// An achievements service whose answers the test chooses: GetState answers the states in turn and
// then keeps the last one.
class InitPhaseFakeAchievements : public IAchievementWrapper {
 public:
  explicit InitPhaseFakeAchievements(std::vector<int> states) : m_states(std::move(states)) {}
  bool UnlockAchievement(int) override { return true; }
  bool StoreStats() override { return true; }
  // Only counts the call. The state does not change by it, so a test moves the service on solely
  // through the list of states and the number of reads.
  bool RequestStart() override {
    ++startRequests;
    return true;
  }
  int GetState() override {
    // With {0, 0, 0, ready}, reads one to four give entries 0 to 3, and a fifth read has
    // stateReads 4, not below the size, so it gives entry 3 again. The list must hold at least one
    // state, because size() - 1 wraps on an empty one.
    const size_t index = stateReads < m_states.size() ? stateReads : m_states.size() - 1;
    ++stateReads;
    return m_states[index];
  }
  // Restarts the read count, so the new list begins at its first entry. startRequests runs on,
  // which lets a loop check that no round asked for a start.
  void SetStates(std::vector<int> states) {
    m_states = std::move(states);
    stateReads = 0;
  }

  int startRequests = 0;
  size_t stateReads = 0;

 private:
  std::vector<int> m_states;
};

// What the steps of the start-up work saw.
struct InitPhaseStepLog {
  // Guards ran and thread, which the worker writes while the test may read. The three flags are
  // atomic and are used without it.
  std::mutex lock;
  std::vector<const char*> ran;
  std::thread::id thread;
  std::atomic<bool> mayFinish{true};
  std::atomic<bool> entered{false};
  std::atomic<bool> finished{false};

  // The log outlives a single test, so the fixture clears it before each one. mayFinish goes back
  // to true, so a blocking step holds the worker only if the test closes the gate itself.
  void Clear() {
    std::lock_guard<std::mutex> guard(lock);
    ran.clear();
    thread = {};
    mayFinish = true;
    entered = false;
    finished = false;
  }
  void Record(const char* name) {
    std::lock_guard<std::mutex> guard(lock);
    ran.push_back(name);
    thread = std::this_thread::get_id();
  }
  // Returns a copy made under the lock, so the caller can walk through it while the worker may
  // still be adding names.
  std::vector<const char*> Ran() {
    std::lock_guard<std::mutex> guard(lock);
    return ran;
  }
};

// The steps are plain functions that receive only the controller, so they reach the log through
// this global.
InitPhaseStepLog g_initPhaseSteps;

bool InitPhaseStepDatabase(CInitPhaseMacroController&) {
  g_initPhaseSteps.Record("database");
  return true;
}
bool InitPhaseStepGameFiles(CInitPhaseMacroController&) {
  g_initPhaseSteps.Record("game files");
  return true;
}
bool InitPhaseStepFails(CInitPhaseMacroController&) {
  g_initPhaseSteps.Record("failing");
  return false;
}
// Holds the worker until the test lets it go.
bool InitPhaseStepBlocks(CInitPhaseMacroController&) {
  g_initPhaseSteps.Record("blocking");
  // Set after Record, so a test that has seen entered also finds "blocking" in the list.
  g_initPhaseSteps.entered = true;
  while (!g_initPhaseSteps.mayFinish.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The last act before returning: as long as this is false, the step is either not begun or still
  // held.
  g_initPhaseSteps.finished = true;
  return true;
}

const CInitPhaseMacroController::StartGameStep kInitPhaseGoodSteps[] = {
    {"database", &InitPhaseStepDatabase},
    {"game files", &InitPhaseStepGameFiles},
};
// The failing step stands in the middle, so "game files" would show up in the log if the run went
// on after a false.
const CInitPhaseMacroController::StartGameStep kInitPhaseFailingSteps[] = {
    {"database", &InitPhaseStepDatabase},
    {"failing", &InitPhaseStepFails},
    {"game files", &InitPhaseStepGameFiles},
};
const CInitPhaseMacroController::StartGameStep kInitPhaseBlockingSteps[] = {
    {"blocking", &InitPhaseStepBlocks},
};

// Polls on the calling thread, up to 10000 times with a sleep of 1 ms, so it gives up after ten
// seconds at the earliest. The result is false on a timeout, which the callers turn into a failed
// assertion.
template <class Condition>
bool InitPhaseWaitFor(Condition condition) {
  for (int i = 0; i < 10000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// The application with an engine, the shared resource worker running, and the test's own
// achievements service installed as the global one.
class InitPhaseControllerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The shared worker lives for the whole process, so its thread manager does too.
    static KIV::CThreadManager* manager = new KIV::CThreadManager();
    // InitPhasePreLegalsTest uses this same fixture under another suite name, so a full run comes
    // here twice. Start must therefore also return true for a worker that already runs, and the
    // static pointer hands it the same manager.
    ASSERT_TRUE(WorkingThread::GetInstance()->Start(manager));
  }

  void SetUp() override {
    g_initPhaseSteps.Clear();
    // The returned previous service is kept, because TearDown has to put it back before the fake
    // is destroyed with the fixture.
    m_previousAchievements = STEAM_AchievementWrapper::SetInstance(&m_achievements);
    m_app.SetEngine(&m_engine);
    CZL_App::SetApp(&m_app);
    m_controller.SetStartGameSteps(kInitPhaseGoodSteps);
    // Far below the default of 2000, so the test with a service that never starts ends quickly.
    m_controller.GetStartGame().SetAchievementsWaitLimit(50);
    // The legal screens come first: the application idles while the start-up loads.
    m_controller.BeforeLegals();
  }
  void TearDown() override {
    // The wait comes first: work still on the worker may use the controller, the application and
    // the engine, which all go away with the fixture.
    ASSERT_TRUE(InitPhaseWaitFor([&] { return !m_controller.IsStartGameWorkPending(); }));
    CZL_App::SetApp(nullptr);
    STEAM_AchievementWrapper::SetInstance(m_previousAchievements);
  }

  // Nothing of the start was done: no work, the loading page still open, the engine not told.
  void ExpectNothingStarted() {
    EXPECT_FALSE(m_controller.IsStartGameWorkPending());
    EXPECT_FALSE(m_controller.IsGameDataLoaded());
    EXPECT_TRUE(g_initPhaseSteps.Ran().empty());
    // BeforeLegals in SetUp switched this on, and a successful start switches it off, so a true
    // here shows the start was not reached.
    EXPECT_TRUE(m_app.IsSleepWhileLoading());
    EXPECT_EQ(m_app.GetLoadingOpen(), 0);
    EXPECT_EQ(m_engine.m_bGameReady, 0);
  }
  // Takes the controller as a parameter since one test makes its own, while the application and
  // engine checked are the fixture's. Loaded and no longer pending are awaited separately, so the
  // helper does not rely on both changing at the same moment.
  void ExpectStartedAndLoaded(CInitPhaseMacroController& controller) {
    ASSERT_TRUE(InitPhaseWaitFor([&] { return controller.IsGameDataLoaded(); }));
    EXPECT_FALSE(controller.HasGameDataLoadFailed());
    EXPECT_FALSE(m_app.IsSleepWhileLoading());
    EXPECT_EQ(m_app.GetLoadingOpen(), 1);
    EXPECT_EQ(m_engine.m_bGameReady, 1);
    ASSERT_TRUE(InitPhaseWaitFor([&] { return !controller.IsStartGameWorkPending(); }));
  }
  void ExpectStartedAndLoaded() { ExpectStartedAndLoaded(m_controller); }

  InitPhaseFakeAchievements m_achievements{{IAchievementWrapper::kStateReady}};
  IAchievementWrapper* m_previousAchievements = nullptr;
  KIV::CEngine m_engine;
  CZL_App m_app;
  // Declared last and so destroyed first, while the engine, the application and the achievements
  // service still exist.
  CInitPhaseMacroController m_controller{nullptr};
};

TEST_F(InitPhaseControllerTest, ABusyAchievementsServiceStopsTheStepAndNothingElseHappens) {
  // None of these is 0, the state that leads to a start request and polling. The single read and
  // the absent request show that the step refuses at once instead of waiting.
  for (int busy : {2, -2, 7}) {
    m_achievements.SetStates({busy});
    EXPECT_FALSE(m_controller.GetStartGame().OnEnter()) << busy;
    EXPECT_EQ(m_achievements.stateReads, 1u) << busy;
    EXPECT_EQ(m_achievements.startRequests, 0) << busy;
    ExpectNothingStarted();
  }
}

TEST_F(InitPhaseControllerTest, AReadyOrUnavailableServiceOrNoServiceLetsTheStartGoOn) {
  struct Case {
    const char* what;
    int state;
    bool installed;
  };
  const Case cases[] = {
      {"ready", IAchievementWrapper::kStateReady, true},
      {"unavailable", IAchievementWrapper::kStateUnavailable, true},
      {"no service (its allocation failed)", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_app.OnLoadingBegin();
    // The rounds share one engine. Without this reset the 1 left by the first round would satisfy
    // the check in the next.
    m_engine.m_bGameReady = 0;
    m_achievements.SetStates({c.state});
    // In the last case the fake is not installed. If it were still asked, its state 0 would raise
    // startRequests, which must stay 0.
    STEAM_AchievementWrapper::SetInstance(c.installed ? &m_achievements : nullptr);
    CInitPhaseMacroController controller(nullptr);
    controller.SetStartGameSteps(kInitPhaseGoodSteps);
    EXPECT_TRUE(controller.GetStartGame().OnEnter());
    EXPECT_EQ(m_achievements.startRequests, 0);
    ExpectStartedAndLoaded(controller);
  }
}

TEST_F(InitPhaseControllerTest, AStartingServiceIsAskedToStartAndPolledUntilReady) {
  // The first 0 causes the one start request, the next two keep the polling going and the fourth
  // read ends it: four reads, one request.
  m_achievements.SetStates({0, 0, 0, IAchievementWrapper::kStateReady});
  EXPECT_TRUE(m_controller.GetStartGame().OnEnter());
  EXPECT_EQ(m_achievements.startRequests, 1);
  EXPECT_EQ(m_achievements.stateReads, 4u);
  ExpectStartedAndLoaded();
}

TEST_F(InitPhaseControllerTest, AServiceThatNeverStartsIsGivenUpUntilTheNextFrame) {
  // The single entry is repeated without end, so only the wait limit can stop the polling.
  m_achievements.SetStates({0});
  EXPECT_FALSE(m_controller.GetStartGame().OnEnter());
  EXPECT_EQ(m_achievements.startRequests, 1);
  EXPECT_GT(m_achievements.stateReads, 2u);  // it did poll before giving up
  ExpectNothingStarted();

  // The next frame's call finds it ready.
  m_achievements.SetStates({IAchievementWrapper::kStateReady});
  // The same step object is entered again, so an attempt that gave up must leave nothing behind
  // that blocks a retry.
  EXPECT_TRUE(m_controller.GetStartGame().OnEnter());
  ExpectStartedAndLoaded();
  // The fixture's shorter limit belongs to its own step object; the default constant is checked
  // here.
  EXPECT_EQ(CGDController::CStartGame::kAchievementsWaitLimitMs, 2000u);
}

TEST_F(InitPhaseControllerTest, TheStartUpWorkRunsItsStepsInOrderOnTheWorkerThread) {
  ASSERT_TRUE(m_controller.GetStartGame().OnEnter());
  ExpectStartedAndLoaded();
  const std::vector<const char*> ran = g_initPhaseSteps.Ran();
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_STREQ(ran[0], "database");
  EXPECT_STREQ(ran[1], "game files");
  // Read without the lock, which holds because ExpectStartedAndLoaded has waited for the work to
  // end. The value is the thread of the last step that recorded itself.
  EXPECT_NE(g_initPhaseSteps.thread, std::this_thread::get_id());
}

TEST_F(InitPhaseControllerTest, AFailingStepLeavesTheDataUnloadedAndReportsTheFailure) {
  m_controller.SetStartGameSteps(kInitPhaseFailingSteps);
  // True although the work is going to fail: the result tells only that the start went ahead, and
  // the outcome of the steps comes later through the loaded and failed states.
  ASSERT_TRUE(m_controller.GetStartGame().OnEnter());
  ASSERT_TRUE(InitPhaseWaitFor([&] { return m_controller.HasGameDataLoadFailed(); }));
  ASSERT_TRUE(InitPhaseWaitFor([&] { return !m_controller.IsStartGameWorkPending(); }));
  EXPECT_FALSE(m_controller.IsGameDataLoaded());
  const std::vector<const char*> ran = g_initPhaseSteps.Ran();
  ASSERT_EQ(ran.size(), 2u);  // the steps after the failing one do not run
  EXPECT_STREQ(ran[1], "failing");

  // A later run that succeeds clears the failure.
  m_controller.SetStartGameSteps(kInitPhaseGoodSteps);
  // Called directly rather than through the worker. The steps are done when it returns, so the
  // states are checked without waiting.
  EXPECT_TRUE(m_controller.StartGameWork());
  EXPECT_TRUE(m_controller.IsGameDataLoaded());
  EXPECT_FALSE(m_controller.HasGameDataLoadFailed());
}

TEST_F(InitPhaseControllerTest, AControllerGoingAwayWaitsForItsRunningWork) {
  auto* controller = new CInitPhaseMacroController(nullptr);
  controller->SetStartGameSteps(kInitPhaseBlockingSteps);
  // The gate must be closed before OnEnter, or the worker could run through the step before the
  // test gets to the delete.
  g_initPhaseSteps.mayFinish = false;
  ASSERT_TRUE(controller->GetStartGame().OnEnter());
  // Makes sure the destructor meets work that is already running, not work that is still queued.
  ASSERT_TRUE(InitPhaseWaitFor([] { return g_initPhaseSteps.entered.load(); }));
  // The delete blocks the test thread, so another thread has to open the gate. The 20 ms give the
  // destructor time to begin its wait.
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    g_initPhaseSteps.mayFinish = true;
  });
  delete controller;  // must not return while the work still uses the controller
  EXPECT_TRUE(g_initPhaseSteps.finished.load());
  release.join();
}

TEST_F(InitPhaseControllerTest, AControllerGoingAwayCancelsItsQueuedWork) {
  // The worker is held by the fixture controller's work, so the second one's work stays queued.
  m_controller.SetStartGameSteps(kInitPhaseBlockingSteps);
  g_initPhaseSteps.mayFinish = false;
  ASSERT_TRUE(m_controller.GetStartGame().OnEnter());
  ASSERT_TRUE(InitPhaseWaitFor([] { return g_initPhaseSteps.entered.load(); }));
  // Lets the worker go in any case, so that a destructor that waits instead of cancelling fails
  // the test rather than hanging it.
  std::atomic<bool> testDone{false};
  // Opens the gate once testDone is set, or after 20000 sleeps of 1 ms, at least twenty seconds.
  std::thread safety([&testDone] {
    for (int i = 0; i < 20000 && !testDone.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_initPhaseSteps.mayFinish = true;
  });

  auto* queued = new CInitPhaseMacroController(nullptr);
  queued->SetStartGameSteps(kInitPhaseGoodSteps);
  ASSERT_TRUE(queued->GetStartGame().OnEnter());
  EXPECT_TRUE(queued->IsStartGameWorkPending());
  delete queued;
  // Still false means that the delete returned while the worker was held in the blocking step.
  EXPECT_FALSE(g_initPhaseSteps.finished.load()) << "the queued work was cancelled, not waited for";

  testDone = true;
  // Joined before testDone goes out of scope, since the thread holds a reference to it.
  safety.join();
  ASSERT_TRUE(InitPhaseWaitFor([&] { return !m_controller.IsStartGameWorkPending(); }));
  // With the queue empty, a leftover item can no longer run after the log has been read.
  ASSERT_TRUE(InitPhaseWaitFor([] { return WorkingThread::GetInstance()->GetQueuedCount() == 0; }));
  const std::vector<const char*> ran = g_initPhaseSteps.Ran();
  ASSERT_EQ(ran.size(), 1u) << "the cancelled work never ran";
  EXPECT_STREQ(ran[0], "blocking");
}

TEST(InitPhaseControllerIdentity, TheControllerIsAMacroControllerAndRegistersItsWork) {
  CInitPhaseMacroController controller(nullptr);
  EXPECT_TRUE(controller.GetClassID().IsA(CMacroController::s_ClassID));
  EXPECT_EQ(controller.GetClassID().GetId(), CObjectId("CInitPhaseMacroController"));
  EXPECT_EQ(CMacroController::GetChainHead(), &controller);

  // The registry builds the item from its class id and ticket alone, so it has no controller when
  // Execute is called below.
  WorkBase* item = KIV::TRegistry<WorkBase>::Instance().Create(556441900u, 77u);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetClassID(), 556441900u);
  EXPECT_EQ(item->GetTicket(), 77u);
  // An item without a controller fails instead of touching one.
  EXPECT_FALSE(item->Execute());
  DestroyWork(item);
}

TEST(InitPhaseControllerSteps, AfterIntroEmptiesTheRamDriveAndSkipsTheNextTimeStep) {
  CZL_App app;
  CZL_App::SetApp(&app);
  CZL_RamDrive* drive = CZL_RamDrive::GetInstance();
  ASSERT_NE(drive, nullptr);
  ASSERT_TRUE(drive->Insert("Data/Intro.bik", CZL_RamDrive::AllocateBlock(4), 4, 9, nullptr));
  ASSERT_TRUE(drive->Load("Data/Intro.bik", 9));  // a second reference: still released
  CInitPhaseMacroController controller(nullptr);
  controller.AfterIntro();
  // Counts the whole drive, so a file kept alive by its second reference would show here.
  EXPECT_EQ(drive->GetFileCount(), 0);
  EXPECT_TRUE(app.TakeSkipTimeOnce());

  EXPECT_FALSE(app.IsSleepWhileLoading());
  controller.BeforeLegals();
  EXPECT_TRUE(app.IsSleepWhileLoading());
  // The application is a local object, so the global pointer is cleared before it goes out of
  // scope.
  CZL_App::SetApp(nullptr);
}

}  // namespace

namespace {

class InitPhaseLabelRecorder : public IFSMTransitionHandler {
 public:
  // The prefix keeps posted labels apart from processed ones, so an expected label without it must
  // have come through ProcessLabel.
  void PostLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  std::vector<std::string> labels;
};

using InitPhasePreLegalsTest = InitPhaseControllerTest;

// The legal screens wait for the whole start-up loading, not only for its launch.
TEST_F(InitPhasePreLegalsTest, PostsOnlyOnceTheStartUpLoadingIsComplete) {
  g_initPhaseSteps.mayFinish = false;
  m_controller.SetStartGameSteps(kInitPhaseBlockingSteps);
  InitPhaseLabelRecorder machine;
  InitPhasePreLegals state(&machine, "PreLegals", &m_controller);
  state.Enter();
  state.Tick();
  ASSERT_TRUE(InitPhaseWaitFor([] { return g_initPhaseSteps.entered.load(); }));
  // Repeated ticks during the loading must neither send the label nor queue the work again; the
  // single log entry at the end confirms the second point.
  for (int i = 0; i < 5; ++i) state.Tick();
  EXPECT_TRUE(machine.labels.empty()) << "the loading still runs";
  g_initPhaseSteps.mayFinish = true;
  ASSERT_TRUE(InitPhaseWaitFor([&] { return m_controller.IsGameDataLoaded(); }));
  state.Tick();
  // One tick more than needed, to show that the label is not sent again.
  state.Tick();
  EXPECT_EQ(machine.labels, std::vector<std::string>{"INIT_PHASE_PRE_LEGALS"}) << "once";
  EXPECT_EQ(g_initPhaseSteps.Ran().size(), 1u) << "the work is queued once";
}

// A failing step ends the game with exit code 1; the legal screens never come.
TEST_F(InitPhasePreLegalsTest, AFailedStartUpLoadingEndsTheGameWithExitCodeOne) {
  m_controller.SetStartGameSteps(kInitPhaseFailingSteps);
  InitPhaseLabelRecorder machine;
  InitPhasePreLegals state(&machine, "PreLegals", &m_controller);
  state.Enter();
  state.Tick();
  ASSERT_TRUE(InitPhaseWaitFor([&] { return m_controller.HasGameDataLoadFailed(); }));
  state.Tick();
  state.Tick();
  EXPECT_TRUE(machine.labels.empty());
  // The exit is only a request stored in the application, so the test runs on and can read the
  // code.
  EXPECT_TRUE(m_app.IsExitRequested());
  EXPECT_EQ(m_app.GetExitCode(), 1);
}

}  // namespace
