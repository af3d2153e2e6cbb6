/*
 * Looks up and stores times in two tables of the same type, each entry keyed by a track and a
 * category. The public getters and setters only choose the table and deal with absent data;
 * FindTime and StoreTime do the work for both. No table grows: when no entry is left the time is
 * dropped and a warning is logged.
 */
#include "modules/choices/PlayerCustomDataModule.h"

#include "gamedata/profile/PlayerCustomData.h"
#include "kiv/core/LogContext.h"

const ClassID PlayerCustomDataModule::s_ClassID("PlayerCustomDataModule", &IPlayerCustomDataModule::s_ClassID);

namespace {
const KIV::LogContext& CustomDataLog() {
  static const KIV::LogContext log("/GAME/MODULES/CHOICES");
  return log;
}
}  // namespace

// Linear search on both ids, which the entries hold as 64-bit numbers. Free entries are skipped
// first, so ids left in them cannot match.
float PlayerCustomDataModule::FindTime(const GameData::PlayerUploadedRecords& table, const CObjectId& trackId,
                                       const CObjectId& categoryId) {
  for (const GameData::LastUploadRecord& entry : table.Records) {
    if (entry.IsFree()) continue;
    if (entry.TrackID == trackId.ToUInt64() && entry.CategoryID == categoryId.ToUInt64()) return entry.Time;
  }
  // One hour lets a caller compare directly: a lap of 95.2 s is below 3600 and so counts as faster
  // than no time.
  return kNoTime;
}

// Stores the time without comparing it with the old one, so a slower time replaces a faster one;
// whoever wants to keep the best must compare before calling.
bool PlayerCustomDataModule::StoreTime(GameData::PlayerUploadedRecords& table, const CObjectId& trackId,
                                       const CObjectId& categoryId, float time) {
  GameData::LastUploadRecord* target = nullptr;
  // The pair's own entry is looked for in the whole table first. Taking a free entry that comes
  // before it would leave two entries for one pair, and FindTime would see only the first.
  for (GameData::LastUploadRecord& entry : table.Records) {
    if (!entry.IsFree() && entry.TrackID == trackId.ToUInt64() && entry.CategoryID == categoryId.ToUInt64()) {
      target = &entry;
      break;
    }
  }
  for (int i = 0; target == nullptr && i < table.Records.Count(); ++i) {
    if (table.Records[i].IsFree()) target = &table.Records[i];
  }
  if (target == nullptr) return false;
  // Both ids are written even for an existing entry, since a free one needs them to be found
  // later.
  target->TrackID = trackId.ToUInt64();
  target->CategoryID = categoryId.ToUInt64();
  target->Time = time;
  return true;
}

// Without data this reads like a time never stored, so callers need no separate test.
float PlayerCustomDataModule::GetUploadedRecord(const CObjectId& trackId, const CObjectId& categoryId) {
  return m_pData != nullptr ? FindTime(m_pData->UploadedRecords, trackId, categoryId) : kNoTime;
}

void PlayerCustomDataModule::SetUploadedRecord(const CObjectId& trackId, const CObjectId& categoryId, float time) {
  if (m_pData == nullptr) return;
  if (!StoreTime(m_pData->UploadedRecords, trackId, categoryId, time)) {
    CustomDataLog().Warning("the uploaded records are full (%d entries): the time %.3f s is not kept",
                            m_pData->UploadedRecords.Records.Count(), static_cast<double>(time));
  }
}

float PlayerCustomDataModule::GetTrackRecord(const CObjectId& trackId, const CObjectId& categoryId) {
  return m_pData != nullptr ? FindTime(m_pData->TrackRecords, trackId, categoryId) : kNoTime;
}

// Same path as SetUploadedRecord but on the other table: a time stored here does not show in the
// uploaded records.
void PlayerCustomDataModule::SetTrackRecord(const CObjectId& trackId, const CObjectId& categoryId, float time) {
  if (m_pData == nullptr) return;
  if (!StoreTime(m_pData->TrackRecords, trackId, categoryId, time)) {
    CustomDataLog().Warning("the track records are full (%d entries): the time %.3f s is not kept",
                            m_pData->TrackRecords.Records.Count(), static_cast<double>(time));
  }
}
