#pragma once
// SynchronizableScheduler: decides which destination peers of an online race are served with state
// batches this frame. One SendRequests per participant entry (12); the race's entries are walked in
// the order of their sort values, largest first, at most a few per frame.
//
// Main thread only.
#include <vector>

#include "kiv/core/Types.h"
#include "online/sync/SendRequests.h"

class SynchronizableScheduler {
 public:
  static constexpr int kMaxDestinations = 12;

  SynchronizableScheduler();

  // The requests take their indices; the list walked each frame references the first
  // `entryCount` of them (at most 12), in index order.
  void InitRequests(int entryCount);
  // At network frame now: refreshes every request, sorts the list by sort value (largest first,
  // ties in index order) and puts the cursor back at its start.
  void RefreshRequests(KIV::int32 now);
  // The frame's start at network frame now: the allowance for min(dt, 1/30 s) is added to the
  // budget, the frame's figures start again and the requests are refreshed (RefreshRequests).
  void BeginFrame(float dt, KIV::int32 now);
  // A batch of that many bytes went out: the budget decreases, the frame's consumption grows and
  // one more destination was served this frame.
  void Consume(KIV::int32 bytes);
  bool HasBandwidth() const { return m_iAvailableBandwidth > 0; }

  // The destination at the cursor, which then moves on; -1 (the cursor stays) when the list is
  // exhausted or the request at the cursor has nothing queued.
  int NextDestination();

  SendRequests& GetRequests(int destination) { return m_aoRequests[destination]; }
  int GetListCount() const { return static_cast<int>(m_List.size()); }
  int GetLastDestination() const { return m_iLastDestination; }
  KIV::int32 GetAvailableBandwidth() const { return m_iAvailableBandwidth; }
  KIV::int32 GetFrameAvailableBandwidth() const { return m_iFrameAvailableBandwidth; }
  KIV::int32 GetFrameConsumedBandwidth() const { return m_iFrameConsumedBandwidth; }
  int GetNumSentDestinations() const { return m_iNumSentDestinations; }

  // The longest frame time the allowance is asked for.
  static constexpr float kMaxAllowanceSeconds = 0.033333335f;

 private:
  SendRequests m_aoRequests[kMaxDestinations];  // "m_aoRequests"
  std::vector<SendRequests*> m_List;
  int m_iCursor = 0;
  int m_iLastDestination = -1;
  KIV::int32 m_iAvailableBandwidth = 0;       // "m_iAvailableBandwidth", carried between frames
  KIV::int32 m_iFrameConsumedBandwidth = 0;   // "m_iFrameConsumedBandwidth"
  KIV::int32 m_iFrameAvailableBandwidth = 0;  // "m_iFrameAvailableBandwidth"
  int m_iNumSentDestinations = 0;             // "m_iNumSentDestinations"
};
