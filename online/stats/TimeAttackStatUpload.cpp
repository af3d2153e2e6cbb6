/*
 * Steps a new time-attack best through the leaderboard write and then the save of the statistics
 * blob. OnNewTime stores the time locally and keeps the old value, Start arms the state machine,
 * and Update moves it by at most one state per call. A smooth run passes the states 1, 2, 5, 6, 3,
 * 4 and 7; a missing network or a failed leaderboard write leads to 8, from where a retry goes
 * back to 1. m_bPending stays set until the blob is saved, and while it is set the destructor puts
 * the old best back.
 */
#include "online/stats/TimeAttackStatUpload.h"

#include <cstring>

#include "career/stats/ZEPHStats.h"
#include "db/RaceLookups.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "net/TitleStorage.h"
#include "net/ZL_ProfileMng.h"
#include "online/CZL_OnlineManager.h"
#include "online/LoginModule.h"
#include "online/records/OnlineTimeStatsRow.h"

namespace {

const KIV::LogContext& UploadLog() {
  static const KIV::LogContext log("/GAME/ONLINE/STATS");
  return log;
}

TitleStorage* UploadStorage() {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  return profiles != nullptr ? profiles->GetTitleStorage() : nullptr;
}

}  // namespace

TimeAttackStatUpload::TimeAttackStatUpload() : m_pStorageResult(std::make_shared<TUSBufferedFileResult>()) {
  m_pStorageResult->AddObserver(this);
}

TimeAttackStatUpload::~TimeAttackStatUpload() {
  // Removed first, since the shared result can outlive this object while a write is queued.
  m_pStorageResult->RemoveObserver(this);
  if (m_bPending) {
    if (ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer()) {
      // Undoes OnNewTime: if 95 s was stored and an unfinished upload had put 90 s there, 95 s
      // returns.
      ONLINE::WriteLocalBestTime(*stats, m_Track, m_Category, m_PreviousValue);
    }
  }
}

void TimeAttackStatUpload::OnNewTime(const CObjectId& track, const DB::Vehicle* vehicle, const CObjectId& category,
                                     const DB::SimulationLevel* level, float seconds) {
  ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  // The negated comparison also turns away a NaN time, and a run of exactly 60 s.
  if (!m_bEnabled || stats == nullptr || !(seconds > kMinimumTime)) return;
  if (DB::FindTrack(track) == nullptr || ONLINE::ClassSlotOfCategory(category) < 0) return;
  KIV::uint64 previous = 0;
  if (!ONLINE::ReadLocalBestTime(*stats, track, category, previous)) return;
  // Read before the table is overwritten below, as it is the value the destructor restores.
  m_PreviousValue = previous;
  if (!(ONLINE::TimeOfPackedValue(previous) > seconds)) return;
  m_NewValue = ONLINE::PackTimeStatsValue(seconds, vehicle, level);
  ONLINE::WriteLocalBestTime(*stats, track, category, m_NewValue);
  m_bPending = true;
  m_Track = track;
  m_Category = category;
  UploadLog().Info("new best time %.3f s to upload", static_cast<double>(seconds));
}

void TimeAttackStatUpload::Update() {
  // Taken before the switch, so that kAskRetry acts on an answer in the same update.
  m_Helper.HandleDialogAnswer();
  switch (m_State) {
    case kStart: m_State = kCheckNetwork; break;
    case kCheckNetwork: m_State = ONLINE::LoginModule::HasNetworkRoute() ? kBeginWrite : kAskRetry; break;
    case kBeginWrite:
      m_Helper.SetLoginModule(m_pLoginModule);
      m_Helper.BeginWrite(m_Track, m_Category, m_NewValue);
      m_State = kWaitWrite;
      break;
    case kWaitWrite:
      // The route is tested before the helper, so a lost connection leads to the question without
      // waiting for the write's report.
      if (!ONLINE::LoginModule::HasNetworkRoute()) {
        m_State = kAskRetry;
      } else if (m_Helper.IsDone()) {
        if (m_Helper.GetResult() == StatUploadFlowHelper::kWritten) m_State = kWriteBlob;
        // Ended at the service, or refused before it started: nothing more will come, so the
        // player is asked, as for a failed write.
        else if (m_Helper.GetResult() != StatUploadFlowHelper::kWriting) m_State = kAskRetry;
      }
      break;
    case kWriteBlob:
      WriteBlob();
      // WriteBlob may already have ended the flow with kOver, which must not be overwritten by a
      // wait for a report that will not come.
      if (m_State == kWriteBlob) m_State = kWaitBlob;
      break;
    case kAskRetry:
      if (m_Helper.GetRetryMode() == StatUploadFlowHelper::kCancel) {
        // The answer is used up here; if it stayed, the next visit to this state would act on it
        // without asking the player.
        m_Helper.SetRetryMode(StatUploadFlowHelper::kNoAnswer);
        // A cancelled upload is still pending, so the local best goes back to its old value when
        // the flow is destroyed.
        m_State = kOver;
      } else if (m_Helper.GetRetryMode() == StatUploadFlowHelper::kRetry) {
        m_Helper.SetRetryMode(StatUploadFlowHelper::kNoAnswer);
        m_State = kStart;
      } else {
        m_Helper.ShowConfirmDialog();
      }
      break;
    default: break;
  }
}

bool TimeAttackStatUpload::WriteStatsBlob(NET::BitStream& stream) {
  const ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr) return false;
  stream.WriteUInt32(kStatsBlobVersion);
  stats->Serialize(stream);
  return !stream.HasFailed();
}

void TimeAttackStatUpload::WriteBlob() {
  auto* result = static_cast<TUSBufferedFileResult*>(m_pStorageResult.get());
  result->Clear();
  NET::BitStream stream;
  if (!WriteStatsBlob(stream)) UploadLog().Warning("\"playerstats.dat\": no statistics to save");
  // The stream's length is in bits and is rounded up to whole bytes: 32 bits give 4 bytes and 33
  // give 5.
  const KIV::uint32 bytes = (stream.GetLength() + 7) / 8;
  std::memcpy(result->m_data, stream.GetData(), bytes);
  result->m_writeLength = bytes;
  TitleStorage* storage = UploadStorage();
  if (storage == nullptr) {
    UploadLog().Error("\"playerstats.dat\" not saved: there is no profile storage");
    // There is no storage to report the failure, so the error is set by hand and the end handled
    // directly.
    result->m_error = 1;
    OnStorageWritten();
    return;
  }
  storage->WriteUserFile(KIV::Hash64(ONLINE::CZL_OnlineManager::kStatsFile), m_pStorageResult);
  // A file the storage does not know is refused at once, with no report to follow.
  if (result->m_error != 0 && result->m_taskId == 0) {
    UploadLog().Error("\"playerstats.dat\" not saved: the user storage refused it");
    OnStorageWritten();
  }
}

void TimeAttackStatUpload::OnStorageWritten() {
  // The flow is over with or without an error; a failed save is not retried, and its time stays
  // pending.
  m_State = kOver;
  if (m_pStorageResult->m_error == 0) {
    m_bPending = false;
    UploadLog().Info("best time uploaded and \"playerstats.dat\" saved");
  }
}

void TimeAttackStatUpload::OnNotify(IObject* source, int code, int value) {
  (void)code;
  (void)value;
  // A report counts only while the flow waits for the blob, so one that comes in another state
  // changes nothing.
  if (source == m_pStorageResult.get() && m_State == kWaitBlob) OnStorageWritten();
}
