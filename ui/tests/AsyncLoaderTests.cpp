// Texture loads on the resource worker thread and their delivery to texture managers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gamelibs/resources/WorkBase.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/CObjectId.h"
#include "kiv/threads/ThreadManager.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/textures/TextureManager.h"
#include "ui/textures/TextureManagerAsyncLoader.h"
#include "UiTestSupport.h"

using KIV::CObjectId;
using UI::TextureManager;

// The worker stays idle until Deliver starts it, so a test can queue requests and check exact
// counts before anything runs. A request then passes through four stages: LoadTexture queues a
// job, the worker runs it, the sync point hands the result on, and the manager's own Update makes
// the entry. Both managers share one loader, so results have to be told apart by manager serial.
class UiAsyncTest : public UiDataFolderTest {
 protected:
  void SetUp() override {
    UiDataFolderTest::SetUp();
    WriteDds("T/A.dds", 16, 8);
  }
  void TearDown() override {
    manager.UnloadAll();
    other.UnloadAll();
    UiDataFolderTest::TearDown();
  }
  // Starts the worker, waits until it has run everything queued and dispatches at the sync point.
  void Deliver() {
    // A failed ASSERT in this helper leaves Deliver but not the calling test. Deliver may be
    // called twice in one test, so Start has to return true for a worker that is already running.
    ASSERT_TRUE(worker.Start(&threads));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An empty queue is not enough: the last job may have left it and still be running, which
    // IsBusy covers.
    while (worker.GetQueuedCount() > 0 || worker.IsBusy()) {
      // The deadline turns a worker that hangs into a failed test instead of an endless loop.
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    threads.RunSyncPoint();
  }

  KIV::CThreadManager threads;
  WorkingThread worker;
  // The loader takes the worker's address and the managers take the loader's, so this declaration
  // order matters: members are built from top to bottom and destroyed in reverse.
  UI::TextureManagerAsyncLoader loader{nullptr, "ZPlayer Async Texture Loader", &worker};
  TextureManager manager{nullptr, "ZPlayer", &loader};
  TextureManager other{nullptr, "Movie", &loader};
};

TEST(UiAsyncRegistration, WorkTypeCreatesTheTextureLoadWork) {
  WorkBase* work = KIV::TRegistry<WorkBase>::Instance().Create(0x9d189cee144b76aaull, 7);
  // The id alone is enough for the registry to build the work, and the second argument of Create
  // comes back as its ticket.
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->GetClassID(), 0x9d189cee144b76aaull);
  EXPECT_EQ(work->GetTicket(), 7u);
  // This work was never queued, so the test has to destroy it itself.
  DestroyWork(work);
}

TEST_F(UiAsyncTest, TwoRequestsQueueOneJobAndDeliverCountTwo) {
  const CObjectId id("T/A.dds");
  EXPECT_TRUE(manager.LoadTexture("T/A.dds", 4, true));
  EXPECT_TRUE(manager.LoadTexture("T/A.dds", 4, true));
  // The second request joins the first: one job, but two pending requests to be honoured when it
  // arrives.
  EXPECT_EQ(worker.GetQueuedCount(), 1);
  EXPECT_EQ(loader.FindPending(manager.GetSerial(), id), 2);
  EXPECT_TRUE(manager.IsPending(id));
  EXPECT_EQ(manager.FindSprite(id), nullptr);
  Deliver();
  EXPECT_EQ(manager.GetEntryCount(), 0) << "results reach the manager only in its Update";
  // The other manager updates first, to show that it does not pick up a result meant for its
  // neighbour.
  other.Update();
  EXPECT_EQ(other.GetEntryCount(), 0);
  manager.Update();
  EXPECT_EQ(manager.GetCount(id), 2);
  EXPECT_FALSE(manager.IsPending(id));
  EXPECT_EQ(manager.GetPendingIdCount(), 0);
}

TEST_F(UiAsyncTest, CancelWithdrawsOneRequest) {
  const CObjectId id("T/A.dds");
  manager.LoadTexture("T/A.dds", 4, true);
  manager.LoadTexture("T/A.dds", 4, true);
  // Releasing a texture that has not arrived takes back one pending request, so 2 becomes 1 and
  // the entry later starts with a count of 1.
  EXPECT_TRUE(manager.ReleaseTexture(id));
  EXPECT_EQ(loader.FindPending(manager.GetSerial(), id), 1);
  Deliver();
  manager.Update();
  EXPECT_EQ(manager.GetCount(id), 1);

  WriteDds("T/B.dds", 4, 4);
  const CObjectId b("T/B.dds");
  other.LoadTexture("T/B.dds", 4, true);
  EXPECT_TRUE(other.ReleaseTexture(b));
  EXPECT_FALSE(other.IsPending(b));
  // Nothing is pending or loaded under this id any more, so a further release is refused.
  EXPECT_FALSE(other.ReleaseTexture(b));
  Deliver();
  other.Update();
  EXPECT_EQ(other.GetEntryCount(), 0) << "the last request was withdrawn: released on arrival";
}

TEST_F(UiAsyncTest, SynchronousLoadTakesOverPendingRequests) {
  const CObjectId id("T/A.dds");
  for (int i = 0; i < 3; ++i) manager.LoadTexture("T/A.dds", 4, true);
  ASSERT_TRUE(manager.LoadTexture("T/A.dds", 4, false));
  // The entry takes over the three pending requests, and the count stays 3 rather than 4 with the
  // synchronous call included.
  EXPECT_EQ(manager.GetCount(id), 3);
  EXPECT_EQ(loader.FindPending(manager.GetSerial(), id), 0);
  Deliver();
  manager.Update();
  EXPECT_EQ(manager.GetCount(id), 3) << "the later result makes no second entry";
  EXPECT_EQ(manager.GetEntryCount(), 1);
}

TEST_F(UiAsyncTest, FailedJobStaysPending) {
  const CObjectId id("T/Missing.dds");
  // True means only that the request was queued; the missing file is noticed later, when the job
  // runs.
  EXPECT_TRUE(manager.LoadTexture("T/Missing.dds", 4, true));
  Deliver();
  manager.Update();
  EXPECT_EQ(manager.GetEntryCount(), 0);
  EXPECT_EQ(loader.FindPending(manager.GetSerial(), id), 1);
  // Two different counts: the request for the id stays at 1, while the manager has no job
  // outstanding any more.
  EXPECT_EQ(loader.GetOutstandingCount(manager.GetSerial()), 0);
}

TEST_F(UiAsyncTest, RemovedManagerDropsItsQueuedJob) {
  manager.LoadTexture("T/A.dds", 4, true);
  EXPECT_EQ(worker.GetQueuedCount(), 1);
  // The worker was not started in this test, so the job is still in the queue and can be withdrawn
  // from it.
  loader.RemoveManager(manager.GetSerial());
  EXPECT_EQ(worker.GetQueuedCount(), 0);
  EXPECT_FALSE(manager.IsPending(CObjectId("T/A.dds")));
}

TEST_F(UiAsyncTest, WithoutALoaderNothingIsQueued) {
  TextureManager alone(nullptr, nullptr, nullptr);
  EXPECT_STREQ(alone.GetName(), "UNNAMED");
  EXPECT_NE(alone.GetSerial(), manager.GetSerial());
  // An asynchronous request needs a loader, so here it is refused and leaves no pending mark.
  EXPECT_FALSE(alone.LoadTexture("T/A.dds", 4, true));
  EXPECT_FALSE(alone.IsPending(CObjectId("T/A.dds")));
}

TEST_F(UiAsyncTest, LibraryPageArrivingLaterMakesItsSprites) {
  Write("Async/Lib.lib", "TXT1\nNumTex\n1\nNumSpr\n1\nszSprite AsyncSprite\niTexNr 0\naiX 0 4\naiY 0 2\nEndStruct\n");
  WriteDds("Async/Lib/Lib00.dds", 8, 4);
  // The page id is built from the library path without its extension, a backslash and the page
  // name. Pending requests are kept under this id, not under the names of the sprites on the page.
  const CObjectId page("Async/Lib\\Lib00.dds");
  EXPECT_TRUE(manager.LoadSpriteLibrary("Async/Lib.lib", 4, true));
  EXPECT_EQ(manager.FindSprite(CObjectId("AsyncSprite")), nullptr);
  EXPECT_TRUE(manager.IsPending(page));
  EXPECT_FALSE(manager.IsPending(CObjectId("AsyncSprite")));
  Deliver();
  manager.Update();
  UI::SpriteEntry* sprite = manager.FindSprite(CObjectId("AsyncSprite"));
  ASSERT_NE(sprite, nullptr);
  // The sprite covers 4 of the page's 8 texels in x, so its right edge lies at 4 / 8 = 0.5.
  EXPECT_FLOAT_EQ(sprite->TransformUV({1, 1}).x, 0.5f);
  EXPECT_EQ(manager.GetCount(page), 0) << "a page is no sprite of its own";
  EXPECT_TRUE(manager.UnloadSpriteLibrary(CObjectId("Async/Lib.lib")));
}
