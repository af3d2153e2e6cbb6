#pragma once
// One update of the player's row in one online statistics table: the fields of that table, signed,
// POSTed to "customTable/update" of the statistics host; 6.5 s for the reply.
#include <cstdint>
#include <string>

#include "kiv/core/GrowableArray.h"
#include "net/CRN_NetStatsTask.h"
#include "net/CWriteStatField.h"
#include "net/OnlineServiceRequest.h"
#include "net/StatsWriteSet.h"

namespace NET {

class CRN_NetStatsWriteTask : public CRN_NetStatsTask {
 public:
  static constexpr int kMaxFields = 32;
  static constexpr int kTimeToIdleSeconds = 2419200;  // 28 days

  CRN_NetStatsWriteTask(int32_t tableId, const StatsRowDescriptor& row);
  bool IsWrite() const override { return true; }
  int Start() override;
  int Poll() override;

  void AddField(const CWriteStatField& field) { m_fields.PushBack(field); }
  int32_t GetTableId() const { return m_tableId; }
  const KIV::CGrowableArray<CWriteStatField>& GetFields() const { return m_fields; }
  // The signed body; false (logged) with more than 32 fields, a field of no sendable type, or texts
  // that cannot be sent.
  bool BuildBody(std::string& out) const;
  const std::string& GetRequestText() const { return m_request.GetRequestText(); }

 private:
  int32_t m_tableId;
  StatsRowDescriptor m_row;
  KIV::CGrowableArray<CWriteStatField> m_fields;
  OnlineServiceRequest m_request;
};

}  // namespace NET
