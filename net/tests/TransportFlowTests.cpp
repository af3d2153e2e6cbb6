// Link statistics and the send-rate controller.
#include <gtest/gtest.h>

#include "TransportTestSupport.h"
#include "net/transport/LinkStats.h"

namespace NET::test {
namespace {

// Checks how a link measures itself and how those measurements set the pace of sending. LinkStats
// gathers round trips and counts per second, from which it derives the ping interval, and
// RateController turns a round trip into a byte rate with a budget for each 50 ms interval. Most
// tests use these two classes alone under the manual clock, while one sends through a connected
// pair to show that the budget holds for real datagrams.
class FlowTest : public ManualClockTest {};

TEST_F(FlowTest, AtTheStartRateAnIntervalTakes25DatagramsAndAbout3200Bytes) {
  RateController rate;
  EXPECT_EQ(rate.DatagramBudget(), 25);
  EXPECT_EQ(rate.ByteBudget(), 3200);
  rate.OnSent(4000, 1);  // a burst
  EXPECT_EQ(rate.Overshoot(), 800);
  EXPECT_LE(rate.ByteBudget(), 0);
  Advance(50);
  rate.Tick();
  EXPECT_EQ(rate.IntervalBytes(), 800) << "the next interval starts with the overshoot";
  // Of the usual 3200 bytes, 800 were spent in advance, which leaves 2400. Only bytes are carried
  // over, and the datagram count starts again at 25.
  EXPECT_EQ(rate.ByteBudget(), 2400);
  EXPECT_EQ(rate.DatagramBudget(), 25);
}

TEST_F(FlowTest, ConnectionKeepsToItsBudgetPerInterval) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  UGNetConnection* link = a.To(b);
  BitStream message;
  Fill(message, std::string(100, 'd'));
  // The 200 payloads of 100 bytes come to 20000, more than four intervals of 3200 can carry, so
  // the queue cannot run dry during the test.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(a.manager->Send(202, message, kChannelUnreliable, 1, kSendKeep, 0));
  // One flush per 50 ms interval: each stops at the interval's budget, carrying what it went over.
  const KIV::uint32 sentBefore = link->GetTotals().datagramsSent;
  const KIV::uint32 bytesBefore = link->GetTotals().bytesSent;
  for (int interval = 0; interval < 4; ++interval) {
    Advance(50);
    const KIV::uint32 datagrams = link->GetTotals().datagramsSent;
    const KIV::uint32 bytes = link->GetTotals().bytesSent;
    a.Step();
    b.Step();
    EXPECT_LE(link->GetTotals().datagramsSent - datagrams, 25u);
    // An overshoot of up to 1196 bytes from the interval before still leaves 2004, so each
    // interval has to send well over 1500.
    EXPECT_GT(link->GetTotals().bytesSent - bytes, 1500u);
    EXPECT_LE(link->GetTotals().bytesSent - bytes, 3200u + 1196u) << "at most one datagram over";
  }
  EXPECT_LE(link->GetTotals().bytesSent - bytesBefore, 4u * 3200u + 1196u) << "overshoots are carried";
  EXPECT_GT(link->GetTotals().datagramsSent - sentBefore, 8u);
  EXPECT_GT(link->QueuedCount(), 0u) << "the rest waits for later intervals";
}

TEST_F(FlowTest, PingIntervalFollowsTheSpreadOfRoundTrips) {
  struct Case {
    std::vector<int> samples;
    float ratio;
    KIV::uint64 interval;  // ms after which a ping is due
  };
  // The ratio is the largest sample less the smallest, divided by the mean: 40 and 200 give 160 /
  // 120. The wider the spread, the sooner the next ping is due.
  const Case cases[] = {{{100, 100, 100}, 0.0f, 1000}, {{40, 200}, 160.0f / 120.0f, 667}, {{10, 200}, 190.0f / 105.0f, 334}};
  for (const Case& c : cases) {
    LinkStats stats;
    for (int ms : c.samples) stats.AddRoundTrip(ms);
    EXPECT_NEAR(stats.SpreadRatio(), c.ratio, 0.01f);
    stats.MarkPingSent();
    Advance(c.interval - 1);
    EXPECT_FALSE(stats.PingDue()) << c.interval;
    Advance(1);
    EXPECT_TRUE(stats.PingDue()) << c.interval;
  }
}

TEST_F(FlowTest, HistoryKeeps16SamplesAndTheLastCompleteOne) {
  LinkStats stats;
  // Before the first Roll there is no complete second, so the sample still being filled is
  // returned instead.
  EXPECT_EQ(&stats.LastCompleteSample(), &stats.History().front());
  for (int second = 0; second < 20; ++second) {
    stats.OnDatagramReceived(static_cast<KIV::uint32>(second + 1));
    Advance(1000);
    stats.Roll();
  }
  EXPECT_EQ(stats.History().size(), 16u);
  EXPECT_EQ(stats.History().front().datagramsReceived, 0u) << "the front collects the current second";
  EXPECT_EQ(stats.LastCompleteSample().datagramsReceived, 20u);
  // The totals also cover the seconds that have left the history: 1 + 2 + ... + 20 = 210.
  EXPECT_EQ(stats.Totals().datagramsReceived, 210u);
}

TEST_F(FlowTest, SmoothedRoundTripIsClampedInTheSamplesAndDrivesTheRate) {
  LinkStats stats;
  for (int i = 0; i < 20; ++i) stats.UpdateSmoothedRoundTrip(10);
  // Samples of 10 ms are reported as 25, the lower limit, while the smoothed value itself goes on
  // below 20 ms.
  EXPECT_EQ(stats.Totals().roundTrip, 25u);
  EXPECT_LT(stats.SmoothedSeconds(), 0.02f);
  RateController rate;
  rate.Update(50, 0.0f);
  // The target is 3200 bytes for each round trip, so 50 ms gives 64000 bytes per second. That
  // equals the start rate, and nothing changes.
  EXPECT_EQ(rate.ByteRate(), 64000);
  rate.Update(25, 0.0f);  // target 128000: a fifth of the way
  EXPECT_EQ(rate.ByteRate(), 76800);
  RateController slow;
  slow.Update(200, 0.0f);  // target 16000: a quarter of the way
  // Falling from 64000 towards 16000 takes a quarter of the 48000 between them, so 12000 come off.
  // Rises take only a fifth, which makes the rate quicker to drop than to grow.
  EXPECT_EQ(slow.ByteRate(), 52000);
  for (int i = 0; i < 100; ++i) slow.Update(200, 20.0f);
  EXPECT_EQ(slow.ByteRate(), RateController::kMinimumRate);
}

}  // namespace
}  // namespace NET::test
