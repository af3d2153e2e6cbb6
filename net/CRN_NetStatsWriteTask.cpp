/*
 * Turns the collected column values of one table into a signed JSON body and carries it through
 * one HTTP request. Fields are added first; Start then builds the body, looks up the statistics
 * host and transmits, and Poll maps the request's state to the task's status. Start finishes every
 * check before it sends, so a refused update puts nothing on the wire. The base class's clock is
 * not started here: the time limit goes with the request.
 */
#include "net/CRN_NetStatsWriteTask.h"

#include <jansson.h>

#include <cstdio>

#include "kiv/core/LogContext.h"
#include "net/CRN_System.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_ProfileMng.h"

namespace NET {

namespace {

const KIV::LogContext& StatsTaskLog() {
  static const KIV::LogContext log("/LIBS/NETWORK/STATS");
  return log;
}

// The nick as UTF-8, the body's encoding; an unpaired surrogate ends it (false).
bool NickText(const char16_t* nick, int length, std::string& out) {
  // Reads at most length units and stops at the first zero. On false, out holds the part converted
  // so far, so the caller must not use it.
  out.clear();
  for (int i = 0; i < length && nick[i] != 0; ++i) {
    uint32_t c = nick[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= length || nick[i + 1] < 0xDC00 || nick[i + 1] > 0xDFFF) return false;
      // Joins a surrogate pair and steps over its second unit. D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600, written below as the four bytes F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (nick[++i] - 0xDC00u);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

// The field's value as the service takes it; null for a type that cannot be sent.
json_t* FieldValue(const CWriteStatField& field) {
  // The 32-bit value goes out as unsigned: -1 is sent as 4294967295. Null also comes back when
  // jansson refuses a value, such as text that is not UTF-8 or a float that is not finite.
  switch (field.GetType()) {
    case NetAttribute::kInt32: return json_integer(static_cast<json_int_t>(static_cast<uint32_t>(field.GetInt32Value())));
    case NetAttribute::kInt64: return json_integer(static_cast<json_int_t>(field.GetInt64Value()));
    case NetAttribute::kFloat: return json_real(field.GetFloatValue());
    case NetAttribute::kBytes: return field.GetText() != nullptr ? json_string(field.GetText()) : nullptr;
    case NetAttribute::kInt8: return json_integer(field.GetInt8Value());
    default: return nullptr;
  }
}

}  // namespace

CRN_NetStatsWriteTask::CRN_NetStatsWriteTask(int32_t tableId, const StatsRowDescriptor& row)
    : m_tableId(tableId), m_row(row) {
  // Ends the copied nick whatever the caller passed. A surrogate pair cut by this zero makes
  // NickText fail, and with it the update.
  m_row.m_nick[StatsRowDescriptor::kNickLength - 1] = 0;
}

bool CRN_NetStatsWriteTask::BuildBody(std::string& out) const {
  out.clear();
  std::string nick;
  if (!NickText(m_row.m_nick, StatsRowDescriptor::kNickLength, nick)) {
    StatsTaskLog().Error("statistics update of table %d not sent: the nick is not valid UTF-16", m_tableId);
    return false;
  }
  if (m_fields.Count() > kMaxFields) {
    StatsTaskLog().Error("statistics update of table %d not sent: %d fields, at most %d", m_tableId, m_fields.Count(),
                     kMaxFields);
    return false;
  }
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  // The cast gives null for a profile of another kind, so one test covers a missing manager, a
  // missing profile and an unsuitable one.
  const auto* profile = profiles != nullptr ? dynamic_cast<const CZL_PCProfile*>(profiles->GetProfile(0)) : nullptr;
  if (profile == nullptr) {
    StatsTaskLog().Error("statistics update of table %d not sent: no profile signs it in", m_tableId);
    return false;
  }
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  json_t* body = json_object();
  if (body == nullptr || system == nullptr) {
    if (body != nullptr) json_decref(body);
    return false;
  }
  OnlineServiceRequest::AddIdentity(body);
  // From here ok chains the steps: after the first failure the rest are skipped and control falls
  // through to the single release of body.
  bool ok = json_object_set_new(body, "__customTableId", json_integer(m_tableId)) == 0;
  ok = ok && OnlineServiceRequest::SetText(body, "__userId", profile->GetUserId());
  ok = ok && OnlineServiceRequest::SetText(body, "__userPw", profile->GetPassword());
  ok = ok && json_object_set_new(body, "__timeToLiveSec", json_integer(0)) == 0;
  ok = ok && json_object_set_new(body, "__timeToIdleSec", json_integer(kTimeToIdleSeconds)) == 0;
  ok = ok && OnlineServiceRequest::SetText(body, "__key", nick.c_str());
  ok = ok && OnlineServiceRequest::SetText(body, "STAT_NICK", nick.c_str());
  ok = ok && OnlineServiceRequest::SetText(body, "__mergeMode", "MERGE_ADD_IF_NOT_EXISTING");
  ok = ok && json_object_set_new(body, "__protocol", json_integer(0)) == 0;
  std::string metadata;
  for (const CWriteStatField& field : m_fields) {
    if (!ok) break;
    char name[32];
    std::snprintf(name, sizeof name, "KEY%d", field.GetColumn());
    json_t* value = FieldValue(field);
    if (value == nullptr) {
      StatsTaskLog().Error("statistics update of table %d not sent: column %d has a value of type %d", m_tableId,
                       field.GetColumn(), static_cast<int>(field.GetType()));
      ok = false;
      break;
    }
    // The set call takes over the value's reference even when it fails, so value must not be
    // released here.
    ok = json_object_set_new(body, name, value) == 0;
    // Entries follow each other without a separator: a maximum in column 3 and a text in column 5
    // give "KEY3(_putMax)KEY5(_putLast)". Text ignores the field's own merge setting.
    metadata += name;
    metadata += '(';
    metadata += field.GetType() == NetAttribute::kBytes ? "_putLast" : field.GetMergeOperationName();
    metadata += ')';
  }
  ok = ok && OnlineServiceRequest::SetText(body, "__fieldMetadata", metadata.c_str());
  // Signing comes last, once all members including the metadata are in the body.
  ok = ok && OnlineServiceRequest::SignAndSerialize(body, system->GetSigningKey(), out);
  json_decref(body);
  // A caller that gets false finds an empty text, never a partial body.
  if (!ok) out.clear();
  return ok;
}

int CRN_NetStatsWriteTask::Start() {
  std::string body;
  if (!BuildBody(body)) return kFailed;
  // Room for the longest host LoadServiceHost lets through, plus the terminator.
  char host[RakNet::CRN_System::kMaxHost + 1] = "";
  if (!RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kStatistics, host, sizeof host)) {
    StatsTaskLog().Error("statistics update of table %d not sent: Data\\BackEnd.ini names no statistics host (STATS_HOST)",
                     m_tableId);
    return kFailed;
  }
  if (!m_request.Transmit(host, "customTable/update", body, OnlineServiceRequest::kStatsUpdateTimeout)) {
    return kFailed;
  }
  return kRunning;
}

int CRN_NetStatsWriteTask::Poll() {
  switch (m_request.Poll()) {
    case OnlineServiceRequest::kRunning: return kRunning;
    case OnlineServiceRequest::kSucceeded: return kFinished;
    // Any state other than running or succeeded ends the task as failed; nothing is sent again
    // from here.
    default:
      StatsTaskLog().Error("statistics update of table %d failed", m_tableId);
      return kFailed;
  }
}

}  // namespace NET
