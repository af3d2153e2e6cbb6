#pragma once
// OnlineTimeStatUpload: the best time of an online race (quick race, championship) on its track and
// class, kept at once in the profile's local best times and sent to the leaderboard in one step by
// Flush, without the time-attack flow's dialog and retries. The pending mark is cleared before the
// write goes, so a value is sent at most once whatever the outcome.
#include "genericlib/CObjectId.h"
#include "net/StatsWriteSet.h"

namespace DB {
struct OLLeaderboardBinding;
}

class OnlineTimeStatUpload {
 public:
  static constexpr double kMinimumTime = 60.0;

  OnlineTimeStatUpload() = default;
  OnlineTimeStatUpload(const OnlineTimeStatUpload&) = delete;
  OnlineTimeStatUpload& operator=(const OnlineTimeStatUpload&) = delete;

  // Keeps the time when it beats the stored best of the track and class (MX1, MX2) strictly; runs
  // of a minute or less and unknown tracks change nothing.
  void OfferTime(const CObjectId& track, const CObjectId& vehicle, const CObjectId& category,
                 const CObjectId& simulationLevel, float seconds);
  // Sends the pending value through the online manager (nothing when not pending).
  void Flush();

  bool IsPending() const { return m_bPending != 0; }
  KIV::uint64 GetValue() const { return m_Value; }
  const CObjectId& GetTrack() const { return m_Track; }
  const CObjectId& GetCategory() const { return m_Category; }
  const NET::StatsWriteSet& GetRequest() const { return m_Request; }

 private:
  NET::StatsWriteSet m_Request;
  KIV::uint64 m_Value = 0;
  CObjectId m_Track;
  CObjectId m_Category;
  KIV::uint8 m_bPending = 0;
};

namespace ONLINE {
// The one-row, one-field request of the local player for a leaderboard table: false, with the
// request as it was, without an active user; cleared and left empty without a binding.
bool BuildStatWriteRequest(NET::StatsWriteSet& request, const DB::OLLeaderboardBinding* binding, KIV::uint64 value);
}  // namespace ONLINE
