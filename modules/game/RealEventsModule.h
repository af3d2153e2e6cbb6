#pragma once
// RealEventsModule: the real-events table (a count, then 128-byte records), bound by the owner.
#include "modules/ModuleInterfaces.h"

class RealEventsModule : public IRealEventsModule {
 public:
  static const ClassID s_ClassID;  // "RealEventsModule", parent "IRealEventsModule"
  static constexpr int kRecordSize = 128;
  // table: the count (32-bit), then the records; null without a table.
  explicit RealEventsModule(const void* table = nullptr) : m_pTable(static_cast<const unsigned char*>(table)) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetTable(const void* table) { m_pTable = static_cast<const unsigned char*>(table); }

  int GetRealEventCount() const override;
  const void* GetRealEvent(int index) const override;

 private:
  const unsigned char* m_pTable;
};
