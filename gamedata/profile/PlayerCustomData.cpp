/*
 * Stores one time per pair of track and category in a table of fixed size, and describes the
 * player's record types for reflection. The constructor creates all the slots up front;
 * SetRecordTime then claims free ones from the front, and FindRecord searches by the same pair of
 * 64-bit ids.
 */
#include "gamedata/profile/PlayerCustomData.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

namespace GameData {

PlayerUploadedRecords::PlayerUploadedRecords() { Records.Resize(kRecordCount); }

// Returns a copy, so changing the result does not alter the table. A pair that is not stored
// yields a record with the requested ids and kNoTime, which spares callers a null check.
LastUploadRecord PlayerUploadedRecords::FindRecord(const CObjectId& track, const CObjectId& category) const {
  const KIV::uint64 trackId = track.ToUInt64();
  const KIV::uint64 categoryId = category.ToUInt64();
  for (const LastUploadRecord& record : Records) {
    if (record.TrackID == trackId && record.CategoryID == categoryId) return record;
  }
  return LastUploadRecord{trackId, categoryId, LastUploadRecord::kNoTime};
}

void PlayerUploadedRecords::SetRecordTime(const CObjectId& track, const CObjectId& category, float time) {
  const KIV::uint64 trackId = track.ToUInt64();
  const KIV::uint64 categoryId = category.ToUInt64();
  // One pass both updates and inserts. Slots are claimed in order, so a stored pair lies before
  // the first free slot: with two pairs stored, a third goes to index 2. When no slot matches or
  // is free, the table stays unchanged.
  for (LastUploadRecord& record : Records) {
    if (record.TrackID == trackId && record.CategoryID == categoryId) {
      // The new time replaces the old one whether it is faster or slower; any comparison is up to
      // the caller.
      record.Time = time;
      return;
    }
    if (record.IsFree()) {
      record = LastUploadRecord{trackId, categoryId, time};
      return;
    }
  }
}

KIV::Metadata::Class* LastUploadRecord::GetMetadata() {
  using T = LastUploadRecord;
  return DescribeClass<T, 3>({"GameData::LastUploadRecord"}, [](ClassProperties& p) {
    p.Add<GUInt64>("TrackID", offsetof(T, TrackID), sizeof(GUInt64));
    p.Add<GUInt64>("CategoryID", offsetof(T, CategoryID), sizeof(GUInt64));
    p.Add<GReal>("Time", offsetof(T, Time), sizeof(GReal));
  });
}

KIV::Metadata::Class* PlayerUploadedRecords::GetMetadata() {
  using T = PlayerUploadedRecords;
  return DescribeClass<T, 1>({"GameData::PlayerUploadedRecords"}, [](ClassProperties& p) {
    p.AddArray<LastUploadRecord>("Records", offsetof(T, Records), sizeof(T::Records));
  });
}

KIV::Metadata::Class* PlayerCustomData::GetMetadata() {
  using T = PlayerCustomData;
  return DescribeClass<T, 2>({"GameData::PlayerCustomData"}, [](ClassProperties& p) {
    // Both members share one type but are separate tables, so a time set in one does not appear in
    // the other.
    p.Add<PlayerUploadedRecords>("UploadedRecords", offsetof(T, UploadedRecords), sizeof(PlayerUploadedRecords));
    p.Add<PlayerUploadedRecords>("TrackRecords", offsetof(T, TrackRecords), sizeof(PlayerUploadedRecords));
  });
}

KIV::Metadata::Class* PilotTuple::GetMetadata() {
  using T = PilotTuple;
  return DescribeClass<T, 2>({"GameData::PilotTuple"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Category", offsetof(T, Category), sizeof(CObjectId));
    p.Add<CObjectId>("Pilot", offsetof(T, Pilot), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* DynamicDate::GetMetadata() {
  using T = DynamicDate;
  return DescribeClass<T, 3>({"DynamicDate"}, [](ClassProperties& p) {
    p.Add<GUInt8>("Day", offsetof(T, Day), sizeof(GUInt8));
    p.Add<GUInt8>("Month", offsetof(T, Month), sizeof(GUInt8));
    p.Add<GInt16>("Year", offsetof(T, Year), sizeof(GInt16));
  });
}

// Declared extern first so that the const array has external linkage.
extern const KIV::Metadata::Class* const g_PlayerRecordClasses[];
const KIV::Metadata::Class* const g_PlayerRecordClasses[] = {
    LastUploadRecord::GetMetadata(), PlayerUploadedRecords::GetMetadata(), PlayerCustomData::GetMetadata(),
    PilotTuple::GetMetadata(), DynamicDate::GetMetadata()};

}  // namespace GameData
