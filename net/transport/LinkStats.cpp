/*
 * Counts a link's traffic, estimates its round trip and loss, and limits how much may be sent per
 * 50 ms interval. The counting methods add to the totals and to the front sample, which stands for
 * the current second only if Roll runs regularly. A caller passes round trip and loss on to
 * RateController::Update, which sets the byte rate. Tick opens the intervals and OnSent charges
 * them, so Tick has to run before a budget is read.
 */
#include "net/transport/LinkStats.h"

#include <algorithm>
#include <cmath>

namespace NET {

LinkStats::LinkStats() { Reset(); }

void LinkStats::Reset() {
  m_history.clear();
  // Front() needs a sample to refer to, so the history is never left empty.
  m_history.emplace_front();
  m_totals = LinkStatsSample();
  m_average = m_averageCopy = 1;
  m_spread = 1.0f;
  m_deviationMs = 0;
  m_lossCopy = 0.0f;
  m_minimum = 16777215;
  m_ringIndex = 0;
  std::fill(std::begin(m_ring), std::end(m_ring), -1);
  m_smoothed = 0.5f;
  m_deviation = 0.5f;
  m_lastPingMs = 0;
  m_lastReportMs = 0;
  m_clock.Start();
  m_lastRolled = 0;
  m_lastReceipt = 0;
  m_pingMark = 0;
  m_peerSent = 0;
  m_lostCounted = 0;
  m_loss = 0.0f;
  m_reports = 0;
}

// Seconds without traffic get a sample too, so a place in the history is an age in seconds. A new
// sample starts from the defaults, not from the last round trip or loss.
void LinkStats::Roll() {
  const KIV::uint64 now = NowSeconds();
  for (; m_lastRolled < now; ++m_lastRolled) {
    if (m_history.size() > kMaxHistory - 1) m_history.pop_back();
    m_history.emplace_front();
  }
}

const LinkStatsSample& LinkStats::LastCompleteSample() const {
  return m_history.size() > 1 ? m_history[1] : m_history.front();
}

void LinkStats::OnDatagramReceived(KIV::uint32 count) {
  m_totals.datagramsReceived += count;
  Front().datagramsReceived += count;
  m_lastReceipt = NowSeconds();
}

void LinkStats::OnBytesReceived(KIV::uint32 bytes) {
  m_totals.bytesReceived += bytes;
  Front().bytesReceived += bytes;
}

void LinkStats::OnDataReceived(KIV::uint32 count) {
  m_totals.packetsReceived += count;
  Front().packetsReceived += count;
}

void LinkStats::OnDatagramSent(KIV::uint32 bytes, KIV::uint32 datagrams) {
  m_totals.datagramsSent += datagrams;
  m_totals.bytesSent += bytes;
  Front().datagramsSent += datagrams;
  Front().bytesSent += bytes;
}

// Slots holding -1 are unused and skipped. Trips of 40, 60 and 80 ms give an average of 60 and a
// spread of 40 / 60 = 0.67.
void LinkStats::AddRoundTrip(KIV::int32 milliseconds) {
  m_ring[m_ringIndex] = milliseconds;
  m_ringIndex = (m_ringIndex + 1) % 10;
  m_minimum = std::min(m_minimum, milliseconds);
  KIV::int64 sum = 0;
  KIV::int32 count = 0;
  KIV::int32 largest = 0;
  KIV::int32 smallest = 0;
  for (KIV::int32 value : m_ring) {
    if (value < 0) continue;
    if (count == 0 || value > largest) largest = value;
    if (count == 0 || value < smallest) smallest = value;
    sum += value;
    ++count;
  }
  m_average = count > 0 ? static_cast<KIV::int32>(sum / count) : 1;
  m_averageCopy = m_average;
  m_spread = m_average != 0 ? static_cast<float>(largest - smallest) / static_cast<float>(m_average) : 1.0f;
}

// The deviation is measured from the already updated mean. From the initial 0.5 s, a trip of 100
// ms gives 0.34 s, which the samples show as 200 because only the reported value is clamped.
void LinkStats::UpdateSmoothedRoundTrip(KIV::int32 milliseconds) {
  const float m = static_cast<float>(milliseconds) / 1000.0f;
  m_smoothed = 0.6f * m_smoothed + 0.4f * m;
  m_deviation = 0.75f * std::fabs(m - m_smoothed) + 0.25f * m_deviation;
  const float clamped = std::clamp(m_smoothed * 1000.0f, 25.0f, 200.0f);
  m_totals.roundTrip = static_cast<KIV::uint32>(clamped);
  Front().roundTrip = static_cast<KIV::uint32>(clamped);
  m_deviationMs = static_cast<KIV::int32>(m_deviation * 1000.0f);
}

void LinkStats::OnPing(KIV::uint32 peerSent, KIV::uint32 peerTime) {
  if (peerTime <= m_pingMark) return;
  const KIV::int64 received = m_totals.datagramsReceived;
  // Takes only losses not counted before: with 100 sent, 90 received and 4 counted, 6 are new.
  // Late arrivals can make this negative, and the estimate then stays as it was.
  const KIV::int64 lost = KIV::int64(peerSent) - received - m_lostCounted;
  if (lost < 0) return;
  m_lostCounted = KIV::int64(peerSent) - received;
  const float rate = static_cast<float>(lost) * 1000.0f / static_cast<float>(peerTime - m_pingMark);
  m_loss = 0.55f * rate + 0.45f * m_loss;
  m_lossCopy = m_loss;
  Front().loss = m_loss;
  m_pingMark = static_cast<KIV::uint32>(NowMs());
  m_peerSent = peerSent;
}

// The more the recent round trips scatter, the shorter the wait between pings.
bool LinkStats::PingDue() const {
  const KIV::uint64 since = NowMs() - m_lastPingMs;
  if (m_spread <= 1.25f) return since > 999;
  if (m_spread <= 1.5f) return since > 666;
  return since > 333;
}

// Each true result uses up one of the six quick reports, and the answer stays true until
// MarkReportQueued is called.
bool LinkStats::ReportDue() {
  const KIV::uint64 since = NowMs() - m_lastReportMs;
  const bool due = m_reports < 6 ? since > 1000 : since > 3000;
  if (due) ++m_reports;
  return due;
}

KIV::int64 LinkStats::SecondsSinceReceipt() const {
  return static_cast<KIV::int64>(NowSeconds()) - static_cast<KIV::int64>(m_lastReceipt);
}

RateController::RateController() { Reset(); }

void RateController::Reset() {
  m_byteRate = kStartRate;
  m_datagramsPerSecond = 512;
  m_cycleMs = 0;
  m_clock.Start();
  m_lastTickMs = 0;
  m_overshoot = 0;
  m_intervalMs = 50;
  m_intervalIndex = 0;
  m_intervalBytes = 0;
  m_intervalDatagrams = 0;
}

// Excess bytes are charged to the next interval: with a limit of 3200, sending 4000 leaves 2400
// for the next one.
void RateController::BeginInterval() {
  m_intervalBytes = m_overshoot;
  m_intervalDatagrams = 0;
  m_overshoot = 0;
}

void RateController::Tick() {
  const KIV::uint64 now = m_clock.ElapsedMilliseconds();
  m_cycleMs += now - m_lastTickMs;
  m_lastTickMs = now;
  // The index drops when the second wraps, which the test for a larger index below would miss.
  // From 980, 45 ms more leads to 25 and interval 0.
  if (m_cycleMs >= 1000) {
    m_cycleMs %= 1000;
    m_intervalIndex = m_cycleMs / m_intervalMs;
    BeginInterval();
  } else if (m_cycleMs / m_intervalMs > m_intervalIndex) {
    m_intervalIndex = m_cycleMs / m_intervalMs;
    BeginInterval();
  }
}

KIV::int32 RateController::DatagramBudget() const {
  if (m_hold > 0) return 0;
  return static_cast<KIV::int32>(m_intervalMs / 1000.0 * m_datagramsPerSecond) - m_intervalDatagrams;
}

KIV::int32 RateController::ByteBudget() const {
  if (m_hold > 0) return 0;
  return IntervalLimit() - m_intervalBytes;
}

void RateController::OnSent(KIV::uint32 bytes, KIV::uint32 datagrams) {
  m_intervalBytes += static_cast<KIV::int32>(bytes);
  m_intervalDatagrams += static_cast<KIV::int32>(datagrams);
  const KIV::int32 limit = IntervalLimit();
  if (m_intervalBytes > limit) m_overshoot = m_intervalBytes - limit;
}

// At 100 ms without loss the target is 32000, so a rate of 64000 moves a quarter of the way, to
// 56000. A loss of 1 halves the target; a rise covers only a fifth of the gap.
void RateController::Update(KIV::int32 roundTripMs, float loss) {
  const double r = std::max(roundTripMs, 1);
  const double target = 50.0 / ((std::round(loss) + 1.0) * r) * 64000.0;
  const double step = target > m_byteRate ? 0.2 : 0.25;
  const double rate = m_byteRate + (target - m_byteRate) * step;
  m_byteRate = std::max(static_cast<KIV::int32>(rate), kMinimumRate);
}

}  // namespace NET
