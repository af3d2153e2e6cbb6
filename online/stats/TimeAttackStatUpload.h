#pragma once
// TimeAttackStatUpload: after a time-attack run, a new best time of the track and class is kept in
// the profile's local best times at once, written to the online leaderboard, and then the player's
// statistics are saved into the online user storage ("playerstats.dat": the version 3, then the
// statistics). The owner arms it with the run (OnNewTime), starts it and steps it once per frame
// until IsOver. A new time whose upload did not finish is taken out of the local table again when the
// flow goes, so the local table never shows a best the service was not given.
//
// States: 0 idle, 1-2 checking the network, 5-6 writing the leaderboard, 3-4 saving the statistics,
// 7 over, 8 asking "CONFIRM_STAT_UPLOAD" whether to retry.
#include <memory>

#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"
#include "net/TUSResult.h"
#include "online/stats/StatUploadFlowHelper.h"

namespace DB {
struct SimulationLevel;
struct Vehicle;
}  // namespace DB

namespace NET {
class BitStream;
}

namespace ONLINE {
class ILoginModule;
}

class TimeAttackStatUpload : public IObject {
 public:
  enum State : KIV::int32 {
    kIdle = 0,
    kStart = 1,
    kCheckNetwork = 2,
    kWriteBlob = 3,
    kWaitBlob = 4,
    kBeginWrite = 5,
    kWaitWrite = 6,
    kOver = 7,
    kAskRetry = 8,
  };
  static constexpr KIV::uint32 kStatsBlobVersion = 3;
  static constexpr float kMinimumTime = 60.0f;

  TimeAttackStatUpload();
  ~TimeAttackStatUpload() override;
  TimeAttackStatUpload(const TimeAttackStatUpload&) = delete;
  TimeAttackStatUpload& operator=(const TimeAttackStatUpload&) = delete;

  // Keeps the time when it beats the local best of the track and class (runs of a minute or less,
  // other classes and tracks without a record are never uploaded).
  void OnNewTime(const CObjectId& track, const DB::Vehicle* vehicle, const CObjectId& category,
                 const DB::SimulationLevel* level, float seconds);
  void Start() { m_State = m_bPending ? kStart : kOver; }
  void SetLoginModule(ONLINE::ILoginModule* module) { m_pLoginModule = module; }
  void SetExtra(KIV::int32 value) { m_Extra = value; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  void Update();
  // The user-storage write ended; without an error the new time is no longer pending.
  void OnStorageWritten();
  // The storage result's report: failures reach the flow only this way.
  void OnNotify(IObject* source, int code, int value) override;

  // The blob the online storage keeps: version 3 and the statistics; false without statistics.
  static bool WriteStatsBlob(NET::BitStream& stream);

  KIV::int32 GetState() const { return m_State; }
  bool IsOver() const { return m_State == kOver; }
  bool IsPending() const { return m_bPending; }
  KIV::uint64 GetPreviousValue() const { return m_PreviousValue; }
  KIV::uint64 GetNewValue() const { return m_NewValue; }
  StatUploadFlowHelper& GetHelper() { return m_Helper; }
  const TUSFileResult& GetStorageResult() const { return *m_pStorageResult; }

 private:
  void WriteBlob();

  StatUploadFlowHelper m_Helper;
  // Owns its buffer: a write still queued when the flow goes keeps writing into live memory.
  std::shared_ptr<TUSFileResult> m_pStorageResult;
  KIV::uint64 m_PreviousValue = 0;
  KIV::uint64 m_NewValue = 0;
  CObjectId m_Track;
  CObjectId m_Category;
  bool m_bEnabled = true;
  bool m_bPending = false;
  ONLINE::ILoginModule* m_pLoginModule = nullptr;
  KIV::int32 m_Extra = 0;
  KIV::int32 m_State = kIdle;
};
