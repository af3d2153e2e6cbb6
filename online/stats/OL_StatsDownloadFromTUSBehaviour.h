#pragma once
// OL_StatsDownloadFromTUSBehaviour: on an online menu state, fetches the player's statistics blob
// "playerstats.dat" from the online user storage and loads it into the profile's statistics, so the
// leaderboard pages show the player's own results even where the service holds none. Ends when the
// read completes, is refused or fails, after 30 s without an answer, or when its state is left.
//
// A damaged blob (cut short, another version) changes nothing of the local statistics and is said
// in the log with the file and the field.
#include <memory>

#include "flow/states/StateBehaviour.h"
#include "genericlib/IObject.h"
#include "net/TUSResult.h"
#include "online/Stopwatch.h"

class OL_StatsDownloadFromTUSBehaviour : public StateBehaviour, public IObject {
 public:
  static const ClassID s_ClassID;  // "OL_StatsDownloadFromTUSBehaviour", parent StateBehaviour
  static constexpr KIV::uint64 kTimeoutMicroseconds = 30000000;

  OL_StatsDownloadFromTUSBehaviour();
  ~OL_StatsDownloadFromTUSBehaviour() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override { m_bFinished = true; }
  void Update() override;
  bool IsDone() override { return m_bFinished; }

  // The read ended (the storage result tells its observers of successes and failures alike).
  void OnDownloaded();
  void OnNotify(IObject* source, int code, int value) override;

  // Loads a blob into the statistics: false, said in the log, for a blob cut short or of another
  // version, which leave the statistics as they were.
  static bool LoadStatsBlob(const KIV::uint8* bytes, KIV::uint32 size);

  static StateBehaviour* Create();

  bool IsDownloading() const { return m_bDownloading; }

 private:
  // A failed or timed-out read is the login's generic error, through the context's error module.
  void RaiseReadError();

  bool m_bDownloading = false;
  bool m_bFinished = false;
  std::shared_ptr<TUSBufferedFileResult> m_pStorageResult;
  Stopwatch m_Timeout;
};
