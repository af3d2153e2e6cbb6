/*
 * Keeps one best time per track in a map whose set of tracks is fixed when the module is
 * constructed. Submitting only lowers or fills an existing entry, and reading answers kNoTime both
 * for an unknown track and for one without a time.
 */
#include "modules/results/RecordsModule.h"

#include <cmath>

#include "db/RaceLookups.h"
#include "kiv/core/LogContext.h"
#include "db/records/RaceRecords.h"

const ClassID RecordsModule::s_ClassID("RecordsModule", &IRecordsModule::s_ClassID);

RecordsModule::RecordsModule() {
  const int count = DB::GetTrackCount();
  for (int i = 0; i < count; ++i) {
    if (const DB::Track* track = DB::GetTrackAt(static_cast<KIV::uint32>(i))) m_Times.emplace(track->m_Key, kNoTime);
  }
  static const KIV::LogContext log("/GAME/MODULES/RECORDS");
  log.Info("track records kept for %d track(s)", static_cast<int>(m_Times.size()));
}

void RecordsModule::SubmitTime(const CObjectId& trackId, float time) {
  // A time that is no time, or no number, never becomes a record.
  if (time == kNoTime || !std::isfinite(time) || time < 0.0f) return;
  // The map is not extended here: a time for a track the database did not list at construction is
  // dropped.
  auto it = m_Times.find(trackId);
  if (it == m_Times.end()) return;
  // kNoTime is tested first because -1 is below every real time and would otherwise never be
  // beaten. From -1, submitting 95.2 stores 95.2, 94.8 then replaces it, and 96.0 or another 94.8
  // changes nothing.
  if (it->second == kNoTime || it->second > time) it->second = time;
}

float RecordsModule::GetBestTime(const CObjectId& trackId) const {
  auto it = m_Times.find(trackId);
  return it != m_Times.end() ? it->second : kNoTime;
}
