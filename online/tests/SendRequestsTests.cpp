// The queue of replicated objects waiting for one destination: queueing once, leaving, ageing.
#include <gtest/gtest.h>

#include "online/sync/SendRequests.h"

namespace {

SynchronizableKey Key(KIV::uint64 owner, KIV::uint64 serial) { return SynchronizableKey{owner, serial}; }

TEST(SendRequestsTest, TotalsSumTheAgesAndTheSortValues) {
  SendRequests requests;
  requests.Init(3);
  EXPECT_EQ(requests.GetDestination(), 3);
  EXPECT_GE(requests.GetReserved(), static_cast<std::size_t>(SendRequests::kReservedItems));
  ASSERT_TRUE(requests.Enqueue(Key(1, 0), 5, 10));
  ASSERT_TRUE(requests.Enqueue(Key(2, 1), 0, 12));
  requests.Refresh(15);
  EXPECT_EQ(requests.m_iPendingFrames, 8);  // 5 + 3
  EXPECT_EQ(requests.m_iSortValue, 15);     // (5 + 5 + 1) + (0 + 3 + 1)

  // Two objects queued 3 frames outrank three queued 1 frame.
  SendRequests older, newer;
  older.Enqueue(Key(1, 0), 0, 7);
  older.Enqueue(Key(1, 1), 0, 7);
  for (KIV::uint64 s = 0; s < 3; ++s) newer.Enqueue(Key(2, s), 0, 9);
  older.Refresh(10);
  newer.Refresh(10);
  EXPECT_EQ(older.m_iSortValue, 8);
  EXPECT_EQ(newer.m_iSortValue, 6);

  SendRequests empty;
  empty.Refresh(100);
  EXPECT_EQ(empty.m_iSortValue, 0);
  EXPECT_FALSE(empty.HasPending());
}

TEST(SendRequestsTest, AnObjectIsQueuedOnceAndLeavesOnItsOwn) {
  SendRequests requests;
  requests.Init(0);
  ASSERT_TRUE(requests.Enqueue(Key(9, 2), 0, 1));
  ASSERT_TRUE(requests.Enqueue(Key(4, 7), 0, 2));
  ASSERT_TRUE(requests.Enqueue(Key(9, 1), 0, 3));
  EXPECT_FALSE(requests.Enqueue(Key(9, 2), 0, 5));  // already queued: its frame stays 1
  ASSERT_EQ(requests.GetItems().size(), 3u);
  EXPECT_EQ(requests.GetItems()[0].m_iQueuedFrame, 1);

  EXPECT_TRUE(requests.Dequeue(Key(4, 7)));
  EXPECT_FALSE(requests.Dequeue(Key(4, 7)));
  EXPECT_FALSE(requests.IsQueued(Key(4, 7)));
  EXPECT_TRUE(requests.IsQueued(Key(9, 1)));
  ASSERT_EQ(requests.GetItems().size(), 2u);
  EXPECT_TRUE(requests.GetItems()[0].m_Key == Key(9, 2));
  EXPECT_TRUE(requests.GetItems()[1].m_Key == Key(9, 1));

  // The queue grows past its reserved room.
  for (KIV::uint64 s = 100; s < 130; ++s) ASSERT_TRUE(requests.Enqueue(Key(5, s), 0, 4));
  EXPECT_EQ(requests.GetItems().size(), 32u);
  EXPECT_TRUE(requests.Enqueue(Key(4, 7), 0, 6));  // back after leaving
}

}  // namespace

#include <vector>

#include "online/sync/SynchronizableScheduler.h"
#include "online/sync/SyncTransportAccess.h"

namespace {

TEST(SynchronizableSchedulerTest, DestinationsAreServedByAgeThenStopAtAnEmptyOne) {
  SynchronizableScheduler scheduler;
  scheduler.InitRequests(4);
  EXPECT_EQ(scheduler.GetListCount(), 4);
  for (int i = 0; i < SynchronizableScheduler::kMaxDestinations; ++i) {
    EXPECT_EQ(scheduler.GetRequests(i).GetDestination(), i);
    EXPECT_GE(scheduler.GetRequests(i).GetReserved(), 12u);
  }
  // 1: three objects queued 1 frame (6); 2: two queued 3 frames (8); 0 and 3: nothing.
  for (KIV::uint64 s = 0; s < 3; ++s) scheduler.GetRequests(1).Enqueue(SynchronizableKey{1, s}, 0, 9);
  for (KIV::uint64 s = 0; s < 2; ++s) scheduler.GetRequests(2).Enqueue(SynchronizableKey{2, s}, 0, 7);
  // Beyond the race's entries: never walked.
  scheduler.GetRequests(6).Enqueue(SynchronizableKey{6, 0}, 0, 0);
  scheduler.RefreshRequests(10);
  EXPECT_EQ(scheduler.NextDestination(), 2);
  EXPECT_EQ(scheduler.NextDestination(), 1);
  EXPECT_EQ(scheduler.NextDestination(), -1);
  EXPECT_EQ(scheduler.NextDestination(), -1);  // the cursor stays at the empty request
  EXPECT_EQ(scheduler.GetLastDestination(), 1);

  // A new frame starts the walk again; more entries than slots are bounded.
  scheduler.RefreshRequests(11);
  EXPECT_EQ(scheduler.NextDestination(), 2);
  scheduler.InitRequests(40);
  EXPECT_EQ(scheduler.GetListCount(), SynchronizableScheduler::kMaxDestinations);
  scheduler.RefreshRequests(12);
  EXPECT_EQ(scheduler.NextDestination(), 6);  // now walked: one object queued 12 frames (13)
  // 1 and 2 both at 12 (3 x 4 and 2 x 6): a tie keeps the index order.
  EXPECT_EQ(scheduler.NextDestination(), 1);
  EXPECT_EQ(scheduler.NextDestination(), 2);
}

// The allowance asked for the frame time, at most 1/30 s: 30 bytes per millisecond.
class FixedRateTransport : public SyncServices::ISyncTransportAccess {
 public:
  FixedRateTransport() { SyncServices::SetSyncTransportAccess(this); }
  ~FixedRateTransport() override { SyncServices::SetSyncTransportAccess(nullptr); }
  KIV::int32 GetSendAllowance(float seconds) override {
    asked.push_back(seconds);
    return static_cast<KIV::int32>(seconds * 30000.0f + 0.5f);
  }
  std::vector<float> asked;
};

TEST(SynchronizableSchedulerTest, TheBudgetGrowsByTheFramesAllowanceAndCarriesOverOverdrafts) {
  SynchronizableScheduler scheduler;
  scheduler.InitRequests(2);
  // Without a transport nothing may be sent.
  scheduler.BeginFrame(0.016f, 1);
  EXPECT_FALSE(scheduler.HasBandwidth());

  FixedRateTransport transport;
  scheduler.GetRequests(1).Enqueue(SynchronizableKey{1, 0}, 0, 1);
  scheduler.BeginFrame(0.02f, 4);  // 600 bytes; the requests are refreshed and sorted
  EXPECT_EQ(scheduler.GetAvailableBandwidth(), 600);
  EXPECT_EQ(scheduler.GetFrameAvailableBandwidth(), 600);
  EXPECT_EQ(scheduler.GetRequests(1).m_iPendingFrames, 3);
  EXPECT_EQ(scheduler.NextDestination(), 1);
  scheduler.Consume(500 + 36);
  scheduler.Consume(100);
  EXPECT_EQ(scheduler.GetAvailableBandwidth(), -36);
  EXPECT_EQ(scheduler.GetFrameConsumedBandwidth(), 636);
  EXPECT_EQ(scheduler.GetNumSentDestinations(), 2);
  EXPECT_FALSE(scheduler.HasBandwidth());

  // A long frame is asked for 1/30 s only; the overdraft is paid first; the figures start again.
  scheduler.BeginFrame(0.5f, 5);
  ASSERT_EQ(transport.asked.size(), 2u);
  EXPECT_FLOAT_EQ(transport.asked[1], SynchronizableScheduler::kMaxAllowanceSeconds);
  EXPECT_EQ(scheduler.GetAvailableBandwidth(), 1000 - 36);
  EXPECT_EQ(scheduler.GetFrameAvailableBandwidth(), 1000 - 36);
  EXPECT_EQ(scheduler.GetFrameConsumedBandwidth(), 0);
  EXPECT_EQ(scheduler.GetNumSentDestinations(), 0);
  EXPECT_EQ(scheduler.NextDestination(), 1);  // the cursor went back to the start
}

}  // namespace
