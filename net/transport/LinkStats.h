#pragma once
// Link statistics (counters, one-second samples, round trip, loss) and the send-rate controller of a
// connection.
#include <deque>

#include "kiv/core/Types.h"
#include "online/Stopwatch.h"

namespace NET {

// One second of a link: 19 32-bit fields (76 bytes in a statistics report).
struct LinkStatsSample {
  KIV::uint32 datagramsSent = 0;
  KIV::uint32 bytesSent = 0;
  KIV::uint32 datagramsReceived = 0;
  KIV::uint32 bytesReceived = 0;
  KIV::uint32 unused16 = 0;
  KIV::uint32 roundTrip = 200;  // smoothed, ms, 25-200
  KIV::uint32 packetsWaiting = 0;
  KIV::uint32 packetsWritten = 0;  // other than acknowledgements
  KIV::uint32 acksWritten = 0;
  KIV::uint32 resends = 0;
  KIV::uint32 packetsReceived = 0;  // data packets (connection) / packets processed (manager)
  KIV::uint32 acksReceived = 0;
  KIV::uint32 staleDrops = 0;
  KIV::uint32 unused52[4] = {0, 0, 0, 0};
  KIV::uint32 pendingOrRate = 0;  // packets waiting for acknowledgement, or the byte rate: the last writer wins
  float loss = 0.0f;              // lost datagrams per second
  KIV::uint32 unused72 = 0;

  static constexpr KIV::uint32 kBytes = 76;
};

class LinkStats {
 public:
  static constexpr size_t kMaxHistory = 16;

  LinkStats();
  void Reset();

  // Starts a fresh sample for every whole second since the last roll; keeps at most 16.
  void Roll();
  // The last completed second (the front one while only one exists).
  const LinkStatsSample& LastCompleteSample() const;
  LinkStatsSample& Front() { return m_history.front(); }
  const std::deque<LinkStatsSample>& History() const { return m_history; }
  const LinkStatsSample& Totals() const { return m_totals; }

  void OnDatagramReceived(KIV::uint32 count);
  void OnBytesReceived(KIV::uint32 bytes);
  void OnDataReceived(KIV::uint32 count);
  void OnDatagramSent(KIV::uint32 bytes, KIV::uint32 datagrams);

  void AddRoundTrip(KIV::int32 milliseconds);
  void UpdateSmoothedRoundTrip(KIV::int32 milliseconds);
  // The peer's datagrams-sent total and its clock (ms) from a ping.
  void OnPing(KIV::uint32 peerSent, KIV::uint32 peerTime);

  bool PingDue() const;
  // When due, counts the report.
  bool ReportDue();
  void MarkPingSent() { m_lastPingMs = NowMs(); }
  void MarkReportQueued() { m_lastReportMs = NowMs(); }
  KIV::int64 SecondsSinceReceipt() const;

  KIV::uint64 NowMs() const { return m_clock.ElapsedMilliseconds(); }
  KIV::uint64 NowSeconds() const { return m_clock.ElapsedMicroseconds() / 1000000; }

  float SpreadRatio() const { return m_spread; }
  KIV::int32 AverageRoundTrip() const { return m_average; }
  float SmoothedSeconds() const { return m_smoothed; }
  float DeviationSeconds() const { return m_deviation; }
  float Loss() const { return m_loss; }

 private:
  std::deque<LinkStatsSample> m_history;  // newest first
  LinkStatsSample m_totals;
  KIV::int32 m_average = 1;
  KIV::int32 m_averageCopy = 1;
  float m_spread = 1.0f;
  KIV::int32 m_deviationMs = 0;
  float m_lossCopy = 0.0f;
  KIV::int32 m_minimum = 16777215;
  KIV::uint32 m_ringIndex = 0;
  KIV::int32 m_ring[10];
  float m_smoothed = 0.5f;
  float m_deviation = 0.5f;
  KIV::uint64 m_lastPingMs = 0;
  KIV::uint64 m_lastReportMs = 0;
  Stopwatch m_clock;
  KIV::uint64 m_lastRolled = 0;
  KIV::uint64 m_lastReceipt = 0;
  KIV::uint32 m_pingMark = 0;
  KIV::uint32 m_peerSent = 0;
  KIV::int64 m_lostCounted = 0;
  float m_loss = 0.0f;
  KIV::uint32 m_reports = 0;
};

class RateController {
 public:
  static constexpr KIV::int32 kStartRate = 64000;
  static constexpr KIV::int32 kMinimumRate = 10000;

  RateController();
  void Reset();
  // Advances the interval (each connection update).
  void Tick();
  KIV::int32 DatagramBudget() const;
  KIV::int32 ByteBudget() const;
  void OnSent(KIV::uint32 bytes, KIV::uint32 datagrams);
  // Round trip in ms (25-200) and the loss estimate.
  void Update(KIV::int32 roundTripMs, float loss);
  KIV::int32 ByteRate() const { return m_byteRate; }
  KIV::int32 Overshoot() const { return m_overshoot; }
  KIV::int32 IntervalBytes() const { return m_intervalBytes; }

 private:
  void BeginInterval();
  KIV::int32 IntervalLimit() const { return static_cast<KIV::int32>(m_intervalMs / 1000.0 * m_byteRate); }

  KIV::int32 m_byteRate = kStartRate;
  KIV::int32 m_datagramsPerSecond = 512;
  KIV::uint64 m_cycleMs = 0;
  Stopwatch m_clock;
  KIV::uint64 m_lastTickMs = 0;
  KIV::int32 m_overshoot = 0;
  KIV::uint32 m_intervalMs = 50;
  KIV::uint64 m_intervalIndex = 0;
  KIV::int32 m_intervalBytes = 0;
  KIV::int32 m_intervalDatagrams = 0;
  KIV::uint32 m_hold = 0;
  KIV::uint32 m_holdDefault = 0;
};

}  // namespace NET
