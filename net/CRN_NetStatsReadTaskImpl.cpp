/*
 * Holds what both kinds of read share: building a search, sending it as JSON, sorting out the
 * reply and parsing its rows into m_result. A subclass calls Transmit, then PollReply until it
 * stops waiting, then ParseRows on a page's document. The offset and page size used to ask for a
 * page also serve to check and rank its rows, so they must not change between sending and parsing.
 * CopyResult hands the outcome out at the end.
 */
#include "net/CRN_NetStatsReadTaskImpl.h"

#include <jansson.h>
#include <strings.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "net/CRN_System.h"

namespace NET {

namespace {

const KIV::LogContext& ReadLog() {
  static const KIV::LogContext log("/LIBS/NETWORK/STATS");
  return log;
}

}  // namespace

// The request's values are copied, so the read does not depend on the request object after
// construction.
CRN_NetStatsReadTaskImpl::CRN_NetStatsReadTaskImpl(const StatsReadRequest& request)
    : m_customTableId(request.m_customTableId),
      m_offset(request.m_offset),
      m_keyColumn(request.m_keyColumn),
      m_pageSize(request.m_pageSize),
      m_descending(request.m_descending),
      m_variant(request.m_variant),
      m_columnDefaults(request.m_columnDefaults) {
  // Columns beyond kMaxColumns are dropped, which keeps the loop within the request's limit; a
  // negative count gives no columns.
  const int count = request.m_columnCount < StatsReadRequest::kMaxColumns ? request.m_columnCount
                                                                          : StatsReadRequest::kMaxColumns;
  for (int i = 0; i < count; ++i) m_columnNames.PushBack(request.m_columns[i]);
  // Set now so that a read that fails or times out before any reply still carries its table id.
  m_result.m_customTableId = m_customTableId;
}

CRN_NetStatsReadTaskImpl::~CRN_NetStatsReadTaskImpl() = default;

// Copies are needed because the manager destroys the task before its listener sees the results.
void CRN_NetStatsReadTaskImpl::CopyResult(StatsReadResults& out) const {
  out.m_customTableId = m_result.m_customTableId;
  out.m_totalCount = m_result.m_totalCount;
  out.m_columns = m_result.m_columns;
  out.m_rows = m_result.m_rows;
}

// Offset 20, key column 1 and page size 10 give "_offset(20)", "KEY1" and "_limit(10)". Ordering
// by nick as well settles the order of rows with equal keys. The aggregator has to be included, as
// ParseRow refuses a row without it.
std::string CRN_NetStatsReadTaskImpl::PageExpression(uint64_t offset) const {
  char text[320];
  std::snprintf(text, sizeof text,
                "_origin(0),_offset(%llu),_orderBy(KEY%u,%s),_orderBy(STAT_NICK,%s),_includeAggregator(KEY%u,count),"
                "_limit(%lu)",
                static_cast<unsigned long long>(offset), static_cast<unsigned>(m_keyColumn), FirstOrder(),
                SecondOrder(), static_cast<unsigned>(m_keyColumn),
                static_cast<unsigned long>(static_cast<uint32_t>(m_pageSize)));
  return text;
}

std::string CRN_NetStatsReadTaskImpl::PageLimitFields() const {
  // The nick is always requested because ParseRow refuses a row without one; columns A and B give
  // "STAT_NICK,A,B".
  std::string fields = "STAT_NICK";
  for (const StatsReadRequest::Column& column : m_columnNames) {
    fields += ',';
    fields += column.m_name;
  }
  return fields;
}

bool CRN_NetStatsReadTaskImpl::Transmit(const std::string& searchExpression, const std::string& limitFields) {
  char host[RakNet::CRN_System::kMaxHost + 1] = "";
  if (!RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kStatistics, host, sizeof host)) {
    ReadLog().Error("statistics read of table %d not sent: Data\\BackEnd.ini names no statistics host (STATS_HOST)",
                    m_customTableId);
    return false;
  }
  json_t* body = json_object();
  if (body == nullptr) return false;
  OnlineServiceRequest::AddIdentity(body);
  // From here each step runs only if the previous ones succeeded, and the first failure skips to
  // the release of the body. json_object_set_new takes over the new integer even when it fails, so
  // nothing is left to release.
  bool ok = json_object_set_new(body, "__customTableId", json_integer(m_customTableId)) == 0;
  ok = ok && OnlineServiceRequest::SetText(body, "__searchExpression", searchExpression.c_str());
  ok = ok && OnlineServiceRequest::SetText(body, "__limitFields", limitFields.c_str());
  std::string text;
  ok = ok && OnlineServiceRequest::Serialize(body, text);
  json_decref(body);
  if (!ok) {
    ReadLog().Error("statistics read of table %d not sent: its search is not valid UTF-8 text", m_customTableId);
    return false;
  }
  // In microseconds. Each search gets the limit of the whole read; the clock in
  // CRN_NetStatsReadTask bounds the searches together.
  const uint64_t timeout = static_cast<uint64_t>(GetTimeoutMs()) * 1000;
  return m_request.Transmit(host, "customTable/search", text, timeout);
}

// The document is set only for kBody, and the caller then owns it and must call json_decref. For
// the other answers it stays null.
CRN_NetStatsReadTaskImpl::EReply CRN_NetStatsReadTaskImpl::PollReply(json_t** document) {
  *document = nullptr;
  const OnlineServiceRequest::EPoll state = m_request.Poll();
  if (state == OnlineServiceRequest::kRunning) return EReply::kWaiting;
  // Once the request has stopped running, the outcome is judged by what arrived, not by the poll
  // state.
  if (m_request.GetReply().empty()) {
    ReadLog().Error("statistics read of table %d failed: the connection was lost or no reply came", m_customTableId);
    return EReply::kFailed;
  }
  if (!m_request.HasReplyBody()) {
    // An error status with nothing else is still an error, not an empty table.
    if (m_request.GetReplyCode() == OnlineServiceRequest::kReplySuccess) return EReply::kNoBody;
    ReadLog().Error("statistics read of table %d failed: the reply has an error status and no body", m_customTableId);
    return EReply::kFailed;
  }
  *document = m_request.ParseReplyBody();
  return *document != nullptr ? EReply::kBody : EReply::kFailed;
}

// Accepts digits alone: no sign, space or empty text. On failure value may hold a partial number,
// so callers use it only after true.
bool CRN_NetStatsReadTaskImpl::ReadDecimal(const char* text, uint64_t& value) {
  value = 0;
  if (text == nullptr || *text == '\0') return false;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*at - '0');
    // Tests for overflow before multiplying. After 1844674407370955161 a digit 5 is accepted and
    // gives exactly UINT64_MAX, while a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool CRN_NetStatsReadTaskImpl::ParseRows(const json_t* document) {
  const json_t* rows = json_object_get(document, "CustomTableRows");
  // json_object_get gives null when the document is not an object, so that case ends here too.
  if (rows == nullptr || !json_is_array(rows)) {
    ReadLog().Error("statistics read of table %d failed: the reply has no \"CustomTableRows\" array", m_customTableId);
    return false;
  }
  const size_t count = json_array_size(rows);
  // The columns are filled in before the rows are checked, so a failed page still names them. Both
  // lists are cleared first, so parsing replaces an earlier result.
  m_result.m_columns.Clear();
  for (int i = 0; i < m_columnNames.Count(); ++i) {
    StatsReadResults::ColumnEntry entry;
    entry.m_index = i;
    std::memcpy(entry.m_name, m_columnNames[i].m_name, sizeof entry.m_name);
    m_result.m_columns.PushBack(entry);
  }
  m_result.m_rows.Clear();
  // A larger page than asked for is refused whole, not cut. A negative page size counts as 0, so
  // even one row is too many.
  if (count > static_cast<size_t>(m_pageSize < 0 ? 0 : m_pageSize)) {
    ReadLog().Error("statistics read of table %d failed: %zu rows for a page of %d", m_customTableId, count,
                    m_pageSize);
    return false;
  }
  // All rows are added before any is filled, so no reference passed to ParseRow is upset by the
  // list growing. If one row fails, the rows after it stay in the result as default-made ones.
  for (size_t i = 0; i < count; ++i) m_result.m_rows.PushBack(StatsReadResults::Row());
  for (size_t i = 0; i < count; ++i) {
    if (!ParseRow(json_array_get(rows, i), static_cast<int>(i), m_result.m_rows[static_cast<int>(i)])) return false;
  }
  return true;
}

bool CRN_NetStatsReadTaskImpl::ParseRow(const json_t* row, int index, StatsReadResults::Row& out) {
  if (!json_is_object(row)) {
    ReadLog().Error("statistics read of table %d failed: row %d is not an object", m_customTableId, index);
    return false;
  }
  // Each requested column gets a field first, holding its default if there is one. Columns that
  // are absent or null in the reply keep it, and m_fields[column] below has an entry for every
  // column index.
  for (int i = 0; i < m_columnNames.Count(); ++i) {
    CStatField field;
    if (i < m_columnDefaults.Count()) {
      NetAttribute value;
      value.SetInt64(m_columnDefaults[i].m_value);
      field.SetValue(value);
      field.SetColumn(m_columnDefaults[i].m_column);
    } else {
      field.SetColumn(i);
    }
    out.m_fields.PushBack(field);
  }

  const json_t* nick = json_object_get(row, "STAT_NICK");
  std::string nickText;
  if (json_is_string(nick)) {
    nickText = json_string_value(nick);
  } else if (json_is_integer(nick)) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRId64, static_cast<int64_t>(json_integer_value(nick)));
    nickText = digits;
  } else {
    ReadLog().Error("statistics read of table %d failed: row %d has no \"STAT_NICK\" text", m_customTableId, index);
    return false;
  }
  const KIV::TString<char16_t> wide = KIV::TString<char16_t>::FromUtf8(nickText.c_str());
  // Equality is refused as well, because one element of m_nick is kept for the terminator written
  // below.
  if (wide.Length() >= StatsReadResults::kNickLength) {
    ReadLog().Error("statistics read of table %d failed: the nick of row %d has %d characters, at most %d",
                    m_customTableId, index, wide.Length(), StatsReadResults::kNickLength - 1);
    return false;
  }
  std::memcpy(out.m_nick, wide.c_str(), sizeof(char16_t) * static_cast<size_t>(wide.Length()));
  out.m_nick[wide.Length()] = 0;
  // The hash is taken from the UTF-8 text, not from the wide copy, so anything compared with it
  // must be hashed from UTF-8 too.
  out.m_nickHash = StatsReadResults::NickHash(nickText.c_str());

  const json_t* aggregator = json_object_get(row, "__aggregator0");
  uint64_t total = 0;
  if (!json_is_string(aggregator) || !ReadDecimal(json_string_value(aggregator), total)) {
    ReadLog().Error("statistics read of table %d failed: row %d has no decimal \"__aggregator0\" text",
                    m_customTableId, index);
    return false;
  }
  // Each row overwrites the total, so the last one parsed decides it; an empty page leaves it
  // unchanged.
  m_result.m_totalCount = static_cast<uint32_t>(total);
  // Ranks count from 1: at offset 20, row 0 has rank 21.
  out.m_rank = static_cast<uint32_t>(m_offset + static_cast<uint64_t>(index) + 1);

  const char* name = nullptr;
  const json_t* value = nullptr;
  // Walks every member of the row, including the nick and the aggregator; names that were not
  // requested are skipped. The cast is there because jansson's macro takes a non-const object.
  json_object_foreach(const_cast<json_t*>(row), name, value) {
    int column = -1;
    for (int i = 0; i < m_columnNames.Count() && column < 0; ++i) {
      // Case is ignored, so the reply may spell a column differently from the request. The first
      // matching column wins.
      if (strcasecmp(name, m_columnNames[i].m_name) == 0) column = i;
    }
    if (column < 0 || json_is_null(value)) continue;
    CStatField& field = out.m_fields[column];
    if (json_is_string(value)) {
      // The limit is in UTF-8 bytes, so a text with non-ASCII letters reaches it with fewer
      // characters.
      if (json_string_length(value) > kMaxTextBytes) {
        ReadLog().Error("statistics read of table %d failed: row %d's \"%s\" has %zu bytes, at most %zu",
                        m_customTableId, index, name, json_string_length(value), kMaxTextBytes);
        return false;
      }
      field.SetText(json_string_value(value));
    } else if (json_is_integer(value)) {
      field.SetInt64(static_cast<int64_t>(json_integer_value(value)));
    } else if (json_is_real(value)) {
      const auto real = static_cast<float>(json_real_value(value));
      // A number such as 1e300 has no finite float, so the row fails instead of storing infinity.
      if (!std::isfinite(real)) {
        ReadLog().Error("statistics read of table %d failed: row %d's \"%s\" is out of a float's range",
                        m_customTableId, index, name);
        return false;
      }
      field.SetValue(NetAttribute(real));
    } else if (json_is_boolean(value)) {
      field.SetInt32(json_is_true(value) ? 1 : 0);
    } else {
      ReadLog().Error("statistics read of table %d failed: row %d's \"%s\" is neither a number nor a text",
                      m_customTableId, index, name);
      return false;
    }
    // Replaces the column number taken from the default with the position in the request's list.
    field.SetColumn(column);
  }
  return true;
}

}  // namespace NET
