/*
 * Uploads one leaderboard row with one field as an asynchronous write. Setup builds the request,
 * Start sends it through Run, and Step polls m_Completion until the result is there. Stop, which
 * the destructor also calls, withdraws a pending write.
 */
#include "online/stats/OL_RNTimeStatsWriteTask.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginModule.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineStatsHelper.h"

namespace ONLINE {

namespace {

const KIV::LogContext& TimeStatsTaskLog() {
  static const KIV::LogContext log("/GAME/ONLINE/STATS");
  return log;
}

// Looked up on each use and not stored, so callers must handle null when there is no online
// manager.
NET::CRN_NetStatsManager* BackEndStatsManager() {
  OnlineManagerBase* manager = GetLoginOnlineManager();
  return manager != nullptr ? &manager->GetStatsHelper().GetStatsManager() : nullptr;
}

}  // namespace

OL_RNTimeStatsWriteTask::~OL_RNTimeStatsWriteTask() { Stop(); }

void OL_RNTimeStatsWriteTask::Setup(const CObjectId& track, const CObjectId& category, KIV::uint32 low,
                                    KIV::uint32 high) {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  if (!LoginModule::HasSignedInUser(profiles)) {
    TimeStatsTaskLog().Warning("best-time upload: no user is signed in");
    return;
  }
  // Cleared before the binding lookup, so a track and class without a leaderboard leave no row and
  // Run refuses to send.
  m_Request.Clear();
  const DB::OLLeaderboardBinding* binding = DB::FindOLLeaderboardBinding(track, category);
  if (binding == nullptr) {
    TimeStatsTaskLog().Warning("best-time upload: the database binds no leaderboard to track %016llx, class %016llx",
                        static_cast<unsigned long long>(track.ToUInt64()), static_cast<unsigned long long>(category.ToUInt64()));
    return;
  }
  // The service keys its rows by the nick; the PC profile has no numeric id.
  NET::StatsRowDescriptor row;
  row.m_rowId = static_cast<KIV::int64>(OnlineStatsHelper::GetCurrentProfileId());
  row.m_value = 2;
  const CZL_Profile* profile = profiles->GetProfile(0);
  if (profile != nullptr) {
    const KIV::TString<char16_t> nick = KIV::TString<char16_t>::FromUtf8(profile->GetUserId());
    // Copies at most kNickLength - 1 UTF-16 units and cuts a longer nick; the last element is
    // never written here.
    for (int i = 0; i < nick.Length() && i < NET::StatsRowDescriptor::kNickLength - 1; ++i) row.m_nick[i] = nick.c_str()[i];
  }
  m_Request.AddRow(row);
  NET::CWriteStatField field;
  field.SetValue(NET::NetAttribute(low, high));
  field.SetColumn(0);
  field.SetCustomTableId(binding->m_RakNetId);
  // The field repeats the row's id, so the two must change together.
  field.SetRowId(row.m_rowId);
  m_Request.m_fields.PushBack(field);
}

bool OL_RNTimeStatsWriteTask::Run() {
  NET::CRN_NetStatsManager* manager = BackEndStatsManager();
  if (manager == nullptr) {
    TimeStatsTaskLog().Warning("best-time upload: no online manager sends it");
    return false;
  }
  if (m_Request.m_rows.Count() == 0) {
    // The manager ignores a request without a row, and the write would wait for ever.
    TimeStatsTaskLog().Warning("best-time upload: nothing to write");
    return false;
  }
  // Set before the call: setting it afterwards could overwrite a result already delivered.
  m_Completion = kPending;
  manager->WriteStats(&m_Request, &m_Completion);
  return true;
}

void OL_RNTimeStatsWriteTask::Start() { m_State = Run() ? kRunning : kFailed; }

void OL_RNTimeStatsWriteTask::Step() {
  // The result is judged once: 0 finishes the task, any other value fails it, and later calls
  // return here.
  if (m_State != kRunning || m_Completion == kPending) return;
  m_State = m_Completion == 0 ? kFinished : kFailed;
}

void OL_RNTimeStatsWriteTask::Stop() {
  if (m_Completion != kPending) return;
  // The manager must drop the slot's address before this object goes, or a late answer would write
  // into freed memory.
  if (NET::CRN_NetStatsManager* manager = BackEndStatsManager()) manager->ForgetCompletionSlot(&m_Completion);
  // No longer pending, so a second Stop, such as the destructor's, does nothing.
  m_Completion = -1;
  if (m_State == kRunning) m_State = kFailed;
}

}  // namespace ONLINE
