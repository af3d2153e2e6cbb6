/*
 * Keeps a faster online race time in the local table and later sends it to the leaderboard.
 * OfferTime filters the run, packs time, vehicle and simulation level into one value and remembers
 * it with its track and class; Flush looks up the leaderboard from those two and writes the value.
 * BuildStatWriteRequest, which the sprint-season upload uses too, turns such a value into a
 * request for the active user.
 */
#include "online/stats/OnlineTimeStatUpload.h"

#include "career/stats/ZEPHStats.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineStatsHelper.h"
#include "online/records/OnlineTimeStatsRow.h"

namespace {

const KIV::LogContext& OnlineUploadLog() {
  static const KIV::LogContext log("/GAME/ONLINE/STATS");
  return log;
}

}  // namespace

namespace ONLINE {

bool BuildStatWriteRequest(NET::StatsWriteSet& request, const DB::OLLeaderboardBinding* binding, KIV::uint64 value) {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  if (profiles == nullptr || profiles->GetActiveUser() == CZL_ProfileMng::kNoUser ||
      profiles->GetUserState(profiles->GetActiveUser()) == -1) {
    OnlineUploadLog().Warning("online statistics write: the profile manager has no active user");
    return false;
  }
  request.Clear();
  if (binding == nullptr) {
    OnlineUploadLog().Warning("online statistics write: the database binds no leaderboard; nothing is sent");
    return true;
  }
  // The service keys its rows by the nick; the PC profile has no numeric id.
  NET::StatsRowDescriptor row;
  row.m_rowId = static_cast<KIV::int64>(OnlineStatsHelper::GetCurrentProfileId());
  row.m_value = 2;
  if (const CZL_Profile* profile = profiles->GetProfile(0)) {
    const KIV::TString<char16_t> nick = KIV::TString<char16_t>::FromUtf8(profile->GetUserId());
    // Stops one short of kNickLength, so a longer nick is cut and the last element is never
    // written here.
    for (int i = 0; i < nick.Length() && i < NET::StatsRowDescriptor::kNickLength - 1; ++i) row.m_nick[i] = nick.c_str()[i];
  }
  request.AddRow(row);
  NET::CWriteStatField field;
  // The value travels as two 32-bit halves, low first: 0x0000000100000002 becomes 2 and 1.
  field.SetValue(NET::NetAttribute(static_cast<KIV::uint32>(value), static_cast<KIV::uint32>(value >> 32)));
  field.SetColumn(0);
  field.SetCustomTableId(binding->m_RakNetId);
  // The field carries the id of the row added above, which ties the value to the player's row.
  field.SetRowId(row.m_rowId);
  request.m_fields.PushBack(field);
  return true;
}

}  // namespace ONLINE

void OnlineTimeStatUpload::OfferTime(const CObjectId& track, const CObjectId& vehicle, const CObjectId& category,
                                     const CObjectId& simulationLevel, float seconds) {
  ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  // Written as a negated comparison so that a NaN time is refused as well; exactly 60.0 s is
  // refused and 60.5 s passes.
  if (stats == nullptr || !(static_cast<double>(seconds) > kMinimumTime)) return;
  if (DB::FindTrack(track) == nullptr || ONLINE::ClassSlotOfCategory(category) < 0) return;
  KIV::uint64 stored = 0;
  if (!ONLINE::ReadLocalBestTime(*stats, track, category, stored)) return;
  // An equal time is not an improvement: with 95.0 s stored, another 95.0 s stops here and 94.9 s
  // goes on.
  if (!(ONLINE::TimeOfPackedValue(stored) > seconds)) return;
  const KIV::uint64 value =
      ONLINE::PackTimeStatsValue(seconds, DB::FindVehicle(vehicle), DB::FindSimulationLevel(simulationLevel));
  ONLINE::WriteLocalBestTime(*stats, track, category, value);
  // There is one pending slot, so a second accepted time before Flush takes the place of the
  // first, whatever its track.
  m_Value = value;
  m_Track = track;
  m_Category = category;
  m_bPending = 1;
  OnlineUploadLog().Info("online best time %.3f s kept for the leaderboard", static_cast<double>(seconds));
}

void OnlineTimeStatUpload::Flush() {
  if (m_bPending == 0) return;
  m_bPending = 0;
  ONLINE::BuildStatWriteRequest(m_Request, DB::FindOLLeaderboardBinding(m_Track, m_Category), m_Value);
  if (ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager()) {
    manager->WriteStats(m_Request);
  } else {
    OnlineUploadLog().Warning("online best time not sent: there is no online manager");
  }
}
