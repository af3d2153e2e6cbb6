/*
 * Finds the page around the player with a state machine that Poll advances by one step a call.
 * Start checks the nick and sets the first step; after that, send steps transmit a search and wait
 * steps read its reply. The own row yields m_keyValue for the rank search, and the rank yields
 * m_rankCount, from which the page's offset is computed. A wait step that ends the read only sets
 * kDone or kFail, and the next Poll returns the final status.
 */
#include "net/CRN_NetStatsReadNeighborsImpl.h"

#include <jansson.h>

#include <cstdarg>
#include <cstdio>

#include "kiv/core/LogContext.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileMng.h"

namespace NET {

namespace {

const KIV::LogContext& NeighboursLog() {
  static const KIV::LogContext log("/LIBS/NETWORK/STATS");
  return log;
}

// The PC's one profile carries the online account; its user id is the player's nick in the tables.
std::string CurrentNick() {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  const CZL_Profile* profile = profiles != nullptr ? profiles->GetProfile(0) : nullptr;
  return profile != nullptr ? std::string(profile->GetUserId()) : std::string();
}

// The nick may be 63 characters long: the text is sized to fit.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // This pass only measures. It uses up args, which is why the second pass needs the copy. A
  // negative length, an encoding error, yields an empty text.
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace

CRN_NetStatsReadNeighborsImpl::CRN_NetStatsReadNeighborsImpl(const StatsReadRequest& request)
    : CRN_NetStatsReadTaskImpl(request), m_nick(CurrentNick()) {}

// With a page of 10, half is 5: a rank count of 20 gives offset 14, so the page starts at rank 15
// and the player is its sixth row. Counts up to 5 give 0, which also keeps the unsigned
// subtraction from wrapping. A negative page size counts as 0.
uint64_t CRN_NetStatsReadNeighborsImpl::CentredOffset(uint64_t rankCount, int32_t pageSize) {
  const uint64_t half = static_cast<uint64_t>(pageSize < 0 ? 0 : pageSize) / 2;
  return rankCount > half ? rankCount - half - 1 : 0;
}

int CRN_NetStatsReadNeighborsImpl::Start() {
  // The nick goes into the search expression as it is (the request's JSON quotes it, the expression
  // does not): one holding the expression's own marks or a control character could change what the
  // host searches, so the read is refused before anything is sent.
  const auto unsafe = [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '(' || c == ')' || c == ','; };
  // Bytes are compared as unsigned: those of a non-ASCII UTF-8 nick are 0x80 and up, and as signed
  // chars they would fall below 0x20 and be refused.
  for (const char c : m_nick) {
    if (unsafe(static_cast<unsigned char>(c))) {
      NeighboursLog().Error("statistics read of table %d refused: the player's nick holds a character the search "
                            "expression gives a meaning to",
                            m_customTableId);
      // Start still answers 1 here; the first Poll finds kFail and returns 2.
      m_step = kFail;
      return 1;
    }
  }
  m_step = kSendOwnRow;
  return 1;
}

// The step moves on only once the search is sent. If sending fails, 2 is returned at once and
// kFail makes later calls repeat it.
int CRN_NetStatsReadNeighborsImpl::SendStep(const std::string& expression, const std::string& limitFields, Step next) {
  if (!Transmit(expression, limitFields)) {
    m_step = kFail;
    return 2;
  }
  m_step = next;
  return 1;
}

int CRN_NetStatsReadNeighborsImpl::ReadOwnRow(const json_t* document) {
  const json_t* rows = json_object_get(document, "CustomTableRows");
  if (json_is_array(rows) && json_array_size(rows) == 0) {
    // No row yet: nothing to show around him.
    m_ownRow = false;
    m_result.m_rows.Clear();
    m_step = kDone;
    return 1;
  }
  char key[32];
  std::snprintf(key, sizeof key, "KEY%u", static_cast<unsigned>(m_keyColumn));
  // The row and value are borrowed from the document, so they are not released here. A missing
  // array, several rows or a missing key all leave value null or not an integer and end in the
  // error below.
  const json_t* value = json_is_array(rows) && json_array_size(rows) == 1
                            ? json_object_get(json_array_get(rows, 0), key)
                            : nullptr;
  if (!json_is_integer(value)) {
    NeighboursLog().Error("statistics read of table %d failed: the player's own row is not one row with an integer \"%s\"",
                          m_customTableId, key);
    m_step = kFail;
    return 1;
  }
  m_ownRow = true;
  m_keyValue = static_cast<uint64_t>(json_integer_value(value));
  m_step = kSendRank;
  return 1;
}

int CRN_NetStatsReadNeighborsImpl::ReadRank(const json_t* document) {
  const json_t* rows = json_object_get(document, "CustomTableRows");
  const json_t* count = json_is_array(rows) && json_array_size(rows) == 1
                            ? json_object_get(json_array_get(rows, 0), "__aggregator0")
                            : nullptr;
  // The count is expected as a JSON text of digits, not as a number. The type test comes first
  // because the string is null for other types.
  if (!json_is_string(count) || !ReadDecimal(json_string_value(count), m_rankCount)) {
    NeighboursLog().Error("statistics read of table %d failed: the player's rank is not one row with a decimal "
                          "\"__aggregator0\" text",
                          m_customTableId);
    m_step = kFail;
    return 1;
  }
  m_step = kSendPage;
  return 1;
}

int CRN_NetStatsReadNeighborsImpl::Poll() {
  switch (m_step) {
    case kSendOwnRow: {
      char key[32];
      std::snprintf(key, sizeof key, "KEY%u", static_cast<unsigned>(m_keyColumn));
      return SendStep("STAT_NICK.eq(" + m_nick + ")", key, kWaitOwnRow);
    }
    case kSendRank: {
      // Widened to match %llu, since uint64_t may be a plain unsigned long.
      const auto key = static_cast<unsigned long long>(m_keyValue);
      const std::string expression =
          Format("_origin(0),STAT_NICK.le(%s),KEY0.eq(%llu),KEY0.gt(%llu),_and,_or,_orderBy(KEY%u,%s),"
                 "_orderBy(STAT_NICK,%s),_includeAggregator(KEY%u,count),_limit(1)",
                 m_nick.c_str(), key, key, static_cast<unsigned>(m_keyColumn), FirstOrder(), SecondOrder(),
                 static_cast<unsigned>(m_keyColumn));
      // ReadRank looks only at "__aggregator0", so no table column is needed from this search.
      return SendStep(expression, "InvalidField", kWaitRank);
    }
    case kSendPage:
      // Stored in the member, not a local, because ParseRow computes ranks from m_offset: with 14,
      // the first row gets rank 15.
      m_offset = CentredOffset(m_rankCount, m_pageSize);
      return SendStep(PageExpression(m_offset), PageLimitFields(), kWaitPage);
    case kWaitOwnRow:
    case kWaitRank:
    case kWaitPage: {
      json_t* document = nullptr;
      const EReply reply = PollReply(&document);
      if (reply == EReply::kWaiting) return 1;
      // Unlike the global page, a reply without a body fails here; a player without a row is
      // recognised by an empty array instead.
      if (reply != EReply::kBody) {
        if (reply == EReply::kNoBody) {
          NeighboursLog().Error("statistics read of table %d failed: a reply without a body", m_customTableId);
        }
        m_step = kFail;
        return 1;
      }
      int answer = 1;
      // The three wait steps share the polling above, and m_step tells which search the reply
      // belongs to.
      if (m_step == kWaitOwnRow) {
        answer = ReadOwnRow(document);
      } else if (m_step == kWaitRank) {
        answer = ReadRank(document);
      } else {
        m_step = ParseRows(document) ? kDone : kFail;
      }
      json_decref(document);
      return answer;
    }
    case kFail: return 2;
    case kDone: return 0;
    default: return 2;
  }
}

}  // namespace NET
