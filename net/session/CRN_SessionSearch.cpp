/*
 * Runs one session search as a small state machine driven by its caller. Search remembers the
 * query and the destination, creates an empty pending list and sends the request; repeated Update
 * calls poll it and turn the reply's rows into hosts on that list. A finished list is handed over
 * one Update after the reply is read. The search owns the pending list and its hosts until the
 * pointer is stored in the caller's destination.
 */
#include "net/session/CRN_SessionSearch.h"

#include <jansson.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "kiv/core/LogContext.h"
#include "net/CRN_System.h"
#include "net/session/CRN_NetHost.h"
#include "net/session/CRN_NetHostList.h"
#include "net/session/CRN_NetSessionQueryFormat.h"
#include "net/transport/PoolAllocator.h"

namespace NET {

namespace {

const KIV::LogContext& SearchLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

}  // namespace

// The count is capped at kMaxRows: the id "Trelmo" with a count of 1000 gives
// "testServer?__gameId=Trelmo&_minResultsHint=256" and then the excluded columns. A null id
// becomes empty text, since %s needs a real string.
KIV::TString<char> CRN_SessionSearch::FormPathAndQuery(const char* gameId, uint32_t wantedCount) {
  char text[600];
  std::snprintf(text, sizeof text,
                "%s?__gameId=%s&_minResultsHint=%i&__excludeCols=__city,__cityLon,__cityLat,__timeoutSec,__geoIP,"
                "__gameId",
                kPath, gameId != nullptr ? gameId : "", static_cast<int>(std::min(wantedCount, kMaxRows)));
  return KIV::TString<char>(text);
}

CRN_SessionSearch::~CRN_SessionSearch() {
  m_state = kIdle;
  m_callerData = nullptr;
  DestroyPending();
}

void CRN_SessionSearch::DestroyPending() {
  CRN_NetHostList::DestroyWithHosts(m_pending);
  // Forgets the destroyed list, so that a later call or the destructor does not destroy it twice.
  m_pending = nullptr;
}

// Leaves m_pending in place; the next Search, an Update while idle or the destructor destroys it.
void CRN_SessionSearch::Reset() {
  m_state = kIdle;
  m_callerData = nullptr;
  m_spare = 0;
  m_answered = false;
  m_request.Abandon();
}

// A kFinished result means the request was sent, and the list follows through Update; only for a
// wanted count of 0 is the list already delivered. Refused while a search is waiting, which leaves
// that search untouched.
int CRN_SessionSearch::Search(void* owner, const CNetSessionQueryFormatBase* queryFormat, uint32_t wantedCount,
                              CNetHostListBase** resultDestination, void* callerData) {
  if (m_state == kWaiting || owner == nullptr || resultDestination == nullptr) return kFailed;
  DestroyPending();
  // Only the pointers are kept: the query is read when the reply arrives and the destination is
  // written in a later Update, so both must outlive the search.
  m_query = queryFormat;
  m_wantedCount = wantedCount;
  m_destination = resultDestination;
  m_callerData = callerData;
  m_answered = false;
  m_state = kWaiting;
  m_pending = CRN_NetHostList::Create();
  if (m_pending == nullptr) {
    m_state = kIdle;
    return kFailed;
  }
  // Nothing wanted: the empty list is handed over at once and no request goes out. The state is
  // idle again, so an Update after this reports kFailed.
  if (wantedCount == 0) {
    *m_destination = m_pending;
    m_pending = nullptr;
    m_state = kIdle;
    return kFinished;
  }
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  char host[RakNet::CRN_System::kMaxHost + 1] = {};
  if (system == nullptr || !RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kMatchMaking,
                                                                host, static_cast<int>(sizeof host))) {
    SearchLog().Error("session search refused: %s", system == nullptr ? "no back-end system" : "no match-making host set");
    DestroyPending();
    m_state = kIdle;
    return kFailed;
  }
  const KIV::TString<char> path = FormPathAndQuery(system->GetGameId(), wantedCount);
  if (!m_request.TransmitGet(host, path.c_str(), kReplyTimeout)) {
    SearchLog().Error("session search refused: the request to %s cannot be sent", host);
    DestroyPending();
    m_state = kIdle;
    return kFailed;
  }
  return kFinished;
}

int CRN_SessionSearch::Update() {
  // Delivery gives up ownership: m_pending is cleared so that neither the destructor nor the next
  // Search destroys the caller's list.
  if (m_state == kResultsReady) {
    *m_destination = m_pending;
    m_pending = nullptr;
    m_state = kIdle;
    return kFinished;
  }
  if (m_state != kWaiting) {
    DestroyPending();
    return kFailed;
  }
  if (m_answered) return kRunning;
  switch (m_request.Poll()) {
    case OnlineServiceRequest::kRunning: return kRunning;
    case OnlineServiceRequest::kFailed:
      SearchLog().Error("session search failed: no usable reply");
      m_state = kFailedState;
      return kFailed;
    case OnlineServiceRequest::kSucceeded: break;
  }
  json_t* reply = m_request.ParseReplyBody();
  if (reply == nullptr) {
    m_state = kFailedState;
    return kFailed;
  }
  const bool ended = ReadReply(reply);
  // The rows are borrowed from the reply, so it is released only after ReadReply has finished with
  // them.
  json_decref(reply);
  if (!ended) m_answered = true;
  // A filtered list also reports kRunning here; the next call finds kResultsReady and delivers it.
  return m_state == kFailedState ? kFailed : kRunning;
}

bool CRN_SessionSearch::ReadReply(json_t* reply) {
  const char* key = nullptr;
  json_t* value = nullptr;
  json_object_foreach(reply, key, value) {
    if (strcasecmp(key, "GET") == 0) {
      if (!json_is_array(value)) {
        SearchLog().Error("session search failed: the reply's \"%s\" is not an array of rows", key);
        m_state = kFailedState;
        return true;
      }
      FilterRows(value);
      m_state = kResultsReady;
      return true;
    }
    if (strcasecmp(key, "POST") == 0) break;
  }
  return false;
}

// Every entry of the query must match; a missing member rejects the row, and a null query accepts
// all rows.
bool CRN_SessionSearch::RowMatchesQuery(const json_t* row) const {
  if (m_query == nullptr) return true;
  for (int i = 0; i < m_query->GetCount(); ++i) {
    const auto& entry = m_query->GetEntry(i);
    const json_t* member = json_object_get(row, entry.key.c_str());
    if (member == nullptr) return false;
    const NetAttribute& wanted = entry.attribute;
    switch (wanted.GetType()) {
      case NetAttribute::kInt32: {
        if (!json_is_integer(member)) return false;
        // The row must hold the value as an unsigned 32-bit number: a wanted -1 matches
        // 4294967295, while a JSON -1 has its upper 32 bits set and is rejected.
        const uint64_t bits = static_cast<uint64_t>(json_integer_value(member));
        if ((bits >> 32) != 0 || static_cast<uint32_t>(bits) != static_cast<uint32_t>(wanted.GetInt32Value())) {
          return false;
        }
        break;
      }
      case NetAttribute::kInt64:
        if (!json_is_integer(member) || static_cast<int64_t>(json_integer_value(member)) != wanted.GetInt64Value()) {
          return false;
        }
        break;
      case NetAttribute::kBytes: {
        const char* text = wanted.GetText();
        if (text == nullptr || !json_is_string(member) || std::string(json_string_value(member)) != text) return false;
        break;
      }
      // For other types the member's presence, checked above, is enough.
      default: break;
    }
  }
  return true;
}

void CRN_SessionSearch::FilterRows(const json_t* rows) {
  const size_t count = json_array_size(rows);
  if (count > kMaxRows) {
    SearchLog().Error("session search: the reply has %zu rows, the %zu beyond the first %u are ignored", count,
                      count - kMaxRows, kMaxRows);
  }
  const size_t read = std::min<size_t>(count, kMaxRows);
  for (size_t i = 0; i < read; ++i) {
    json_t* row = json_array_get(rows, i);
    std::string why;
    if (!CRN_NetHost::CheckRow(row, why)) {
      SearchLog().Error("session search: row %zu skipped: %s", i, why.c_str());
      continue;
    }
    if (!RowMatchesQuery(row)) continue;
    CRN_NetHost* host = PoolNew<CRN_NetHost>(row);
    if (host == nullptr) {
      SearchLog().Error("session search: row %zu skipped: no memory for its host", i);
      continue;
    }
    bool pass = true;
    // A negative game mode in the query means any mode.
    if (m_query != nullptr && m_query->m_gameMode >= 0 && host->GetGameMode() != m_query->m_gameMode) pass = false;
    // A limit of 0 means no limit. With a limit of 8, a host of 6 public and 4 private slots is
    // dropped, since 8 < 10. The sum is made in 64 bits so that large counts cannot overflow.
    if (pass && m_query != nullptr && m_query->m_maxPlayers != 0 &&
        static_cast<int64_t>(m_query->m_maxPlayers) <
            static_cast<int64_t>(host->GetTotalPublic()) + host->GetTotalPrivate()) {
      pass = false;
    }
    // A successful Append passes the host to the list; a host that was filtered out or could not
    // be appended is still owned here and goes back to the pool.
    if (pass && m_pending->Append(host)) continue;
    if (pass) SearchLog().Error("session search: row %zu skipped: no memory for the host list", i);
    PoolDelete(host);
  }
}

}  // namespace NET
