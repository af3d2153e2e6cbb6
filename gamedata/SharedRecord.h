#pragma once
// GameData::SharedRecord: the game-data record that the database creates with its tables. Nothing
// fills it from data: its readers (the loading tips, the skip-time module, the photo after-effect
// presets) find its members at their defaults.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace GameData {

class SharedRecord {
 public:
  // Publishes the record through the global pointer.
  SharedRecord();
  // Clears the global pointer when it names this record.
  ~SharedRecord();
  SharedRecord(const SharedRecord&) = delete;
  SharedRecord& operator=(const SharedRecord&) = delete;

  static SharedRecord* GetInstance();

  KIV::CGrowableArray<CObjectId> m_LoadingTips;
  float m_SkipTimeSeconds = 0.0f;
  KIV::CGrowableArray<CObjectId> m_PhotoAfxPresets;
};

}  // namespace GameData
