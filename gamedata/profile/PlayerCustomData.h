#pragma once
// Small records the main-menu configuration and the online data save beside the profile: the lists
// of the player's last uploaded records, rider tuples and dates.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

// The ids are kept as plain 64-bit values; a record whose two ids are both 0 is free.
struct LastUploadRecord {
  static constexpr float kNoTime = 3600.0f;

  KIV::uint64 TrackID = 0;
  KIV::uint64 CategoryID = 0;
  float Time = kNoTime;

  bool IsFree() const { return TrackID == 0 && CategoryID == 0; }

  static KIV::Metadata::Class* GetMetadata();
};

struct PlayerUploadedRecords {
  static constexpr int kRecordCount = 32;

  PlayerUploadedRecords();

  // A copy of the first record of the track and category; {track, category, 3600 s} when none.
  LastUploadRecord FindRecord(const CObjectId& track, const CObjectId& category) const;
  // The first record of the pair takes the time; when a free record comes first it becomes the
  // pair's record. Nothing when no record matches and none is free.
  void SetRecordTime(const CObjectId& track, const CObjectId& category, float time);

  KIV::CGrowableArray<LastUploadRecord> Records;

  static KIV::Metadata::Class* GetMetadata();
};

struct PlayerCustomData {
  PlayerUploadedRecords UploadedRecords;
  PlayerUploadedRecords TrackRecords;

  static KIV::Metadata::Class* GetMetadata();
};

// A category and the rider chosen for it.
struct PilotTuple {
  CObjectId Category;
  CObjectId Pilot;

  static KIV::Metadata::Class* GetMetadata();
};

struct DynamicDate {
  KIV::uint8 Day = 0;
  KIV::uint8 Month = 0;
  KIV::int16 Year = 0;

  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace GameData
