#pragma once
// The session clock: every member estimates the host's clock so that the session's timed events
// share one time base. A member asks the host for its time at an adaptive interval (often while the
// estimate is poor, rarely once it is steady) and filters the answers into an offset; the host
// answers and is its own reference. Times are milliseconds since the task was made, wrapping at 32
// bits.
//
// Replies are outside input: one that answers no outstanding request (late, duplicated, unknown or
// short) or that comes from anyone but the host is dropped.
#include <array>
#include <cstdint>

#include "net/matchmaker/NetSessionOperation.h"
#include "online/Stopwatch.h"

namespace NET {

class NetTimeTask : public NetSessionOperation {
 public:
  static constexpr uint8_t kRequestId = 20;
  static constexpr uint8_t kReplyId = 21;
  static constexpr uint32_t kRequestBytes = 12;
  static constexpr uint32_t kReplyBytes = 16;
  static constexpr uint32_t kSlotCount = 8;
  static constexpr uint32_t kFreeSlot = 0xFAFAFAFA;
  static constexpr float kFastInterval = 0.5f;
  static constexpr float kSlowInterval = 5.0f;
  static constexpr uint32_t kChannel = 2;
  static constexpr uint32_t kPriority = 0;
  static constexpr uint32_t kSendMode = 1;

  explicit NetTimeTask(NetMatchMakerBase& owner);

  // The clock never finishes: its step stays as constructed, and a reset only clears its estimate.
  void Reset() override { FullReset(); }
  void Step(float seconds) override;
  void OnClockMessage(const CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count) override;

  // The host's clock as seen here.
  int64_t GetSyncedTime() const { return static_cast<int64_t>(GetLocalTime()) - m_publishedOffset; }
  uint32_t GetLocalTime() const;
  bool IsSynced() const { return m_synced != 0; }
  // Starts the synchronisation over (a request at the next step); the offsets stay.
  void Restart();
  // A new session: everything measured is forgotten.
  void FullReset();

  void OnTimeRequest(const CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count);
  void OnTimeReply(const CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count);

  float GetInterval() const { return m_interval; }
  int64_t GetMeasuredOffset() const { return m_measuredOffset; }
  int64_t GetPublishedOffset() const { return m_publishedOffset; }
  uint32_t GetSmoothedHalfRoundTrip() const { return m_smoothedHalf; }
  int32_t GetSampleCount() const { return m_sampleCount; }

 private:
  struct Slot {
    uint8_t bytes[4] = {kRequestId, 0, 0, 0};
    uint32_t sequence = kFreeSlot;
    uint32_t sendTime = 0;
  };

  float m_elapsed = 0.0f;
  float m_interval = kFastInterval;
  uint8_t m_synced = 0;
  Stopwatch m_start;
  int64_t m_measuredOffset = 0;
  int64_t m_publishedOffset = 0;
  uint32_t m_seeding = 3;
  int32_t m_sequence = 0;
  int32_t m_nextSlot = 0;
  uint32_t m_smoothedHalf = 0;
  uint32_t m_lastSampleTime = 0;
  uint32_t m_warmUp = 0;
  int32_t m_sampleCount = 0;
  std::array<Slot, kSlotCount> m_slots{};
};

}  // namespace NET
