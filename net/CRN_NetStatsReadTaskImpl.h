#pragma once
// What the two kinds of statistics read share: the request's copy, the "customTable/search" bodies
// (no signature), the wait for a reply on the statistics host and the reading of its rows.
//
// Replies come from outside: a body that is not the expected JSON, more rows than the page holds, a
// member of the wrong type or an over-long value fails the read with a log line naming what was
// wrong; the rows read before it stay in the result.
#include <cstdint>
#include <string>

#include "kiv/core/GrowableArray.h"
#include "net/OnlineServiceRequest.h"
#include "net/StatsReadRequest.h"
#include "net/StatsReadResults.h"

typedef struct json_t json_t;

namespace NET {

class CRN_NetStatsReadTaskImpl {
 public:
  // Longest text a column value may have (bytes, without the terminator).
  static constexpr size_t kMaxTextBytes = 255;

  explicit CRN_NetStatsReadTaskImpl(const StatsReadRequest& request);
  virtual ~CRN_NetStatsReadTaskImpl();
  CRN_NetStatsReadTaskImpl(const CRN_NetStatsReadTaskImpl&) = delete;
  CRN_NetStatsReadTaskImpl& operator=(const CRN_NetStatsReadTaskImpl&) = delete;

  // 0 finished, 1 running, 2 failed.
  virtual int Start() = 0;
  virtual int Poll() = 0;
  virtual uint32_t GetTimeoutMs() const = 0;
  virtual void CopyResult(StatsReadResults& out) const;

  const std::string& GetRequestText() const { return m_request.GetRequestText(); }
  const StatsReadResults& GetResult() const { return m_result; }
  uint64_t GetOffset() const { return m_offset; }

 protected:
  enum class EReply { kWaiting, kFailed, kNoBody, kBody };

  // Sends a search of the table; false (logged) when it cannot be sent.
  bool Transmit(const std::string& searchExpression, const std::string& limitFields);
  // The page of rows at the offset, ordered by the key column then the nick, with the table's row
  // count on every row.
  std::string PageExpression(uint64_t offset) const;
  // "STAT_NICK" and every requested column.
  std::string PageLimitFields() const;
  const char* FirstOrder() const { return m_descending != 0 ? "descending" : "ascending"; }
  const char* SecondOrder() const { return m_descending != 0 ? "ascending" : "descending"; }
  // The reply, once there: a lost connection or time-out fails; a reply without a body is kNoBody
  // (only with the status 200; any other fails); otherwise the body, which must be a JSON object
  // (*document, released by the caller).
  EReply PollReply(json_t** document);
  // The rows of "CustomTableRows" into the result, ranked from the offset.
  bool ParseRows(const json_t* document);
  // A decimal text of a 64-bit unsigned value; false for anything else.
  static bool ReadDecimal(const char* text, uint64_t& value);

  int32_t m_customTableId;
  uint64_t m_offset;
  int32_t m_keyColumn;
  int32_t m_pageSize;
  int32_t m_descending;
  int32_t m_variant;
  KIV::CGrowableArray<StatsReadRequest::ColumnDefault> m_columnDefaults;
  KIV::CGrowableArray<StatsReadRequest::Column> m_columnNames;
  OnlineServiceRequest m_request;
  StatsReadResults m_result;

 private:
  bool ParseRow(const json_t* row, int index, StatsReadResults::Row& out);
};

}  // namespace NET
