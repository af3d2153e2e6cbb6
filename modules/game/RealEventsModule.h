#pragma once
// RealEventsModule: the real-events table (a count, then 128-byte records), bound by the owner.
#include "kiv/core/ObjectId.h"
#include "modules/ModuleInterfaces.h"

// One record of the table: the event's database key, what it is ridden with and its targets (gold,
// silver, bronze: times in seconds, or places for a position event). Room is left to 128 bytes.
struct RealEventRecord {
  CObjectId m_Key;
  CObjectId m_CategoryId;
  CObjectId m_TrackId;
  CObjectId m_SessionSetId;
  CObjectId m_PilotId;
  CObjectId m_OpponentId;
  CObjectId m_WeatherId;
  CObjectId m_SeriesId;
  KIV::int32 m_iKind = -1;
  float m_fTargets[3] = {0.0f, 0.0f, 0.0f};
  KIV::int32 m_iLaps = 0;
  KIV::int32 m_iAiDifficulty = 0;
  unsigned char m_Reserved[128 - 8 * sizeof(CObjectId) - 6 * sizeof(KIV::int32)] = {};
};
static_assert(sizeof(RealEventRecord) == 128, "a real-event record is 128 bytes");

class RealEventsModule : public IRealEventsModule {
 public:
  static const ClassID s_ClassID;  // "RealEventsModule", parent "IRealEventsModule"
  static constexpr int kRecordSize = 128;
  // The count (32-bit) is padded to the records' alignment, so that they can be read in place.
  static constexpr int kHeaderSize = alignof(RealEventRecord) > 4 ? static_cast<int>(alignof(RealEventRecord)) : 4;
  // table: the count, then the records; null without a table.
  explicit RealEventsModule(const void* table = nullptr) : m_pTable(static_cast<const unsigned char*>(table)) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  // A new table forgets the player's choice of the old one.
  void SetTable(const void* table) {
    m_pTable = static_cast<const unsigned char*>(table);
    m_iSelected = -1;
  }

  int GetRealEventCount() const override;
  const void* GetRealEvent(int index) const override;
  // An index outside the table clears the choice.
  void SelectRealEvent(int index) override;
  int GetSelectedRealEvent() const override { return m_iSelected; }

 private:
  const unsigned char* m_pTable;
  int m_iSelected = -1;
};
