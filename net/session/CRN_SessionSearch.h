#pragma once
// The session search on the online service: one GET of the game's session rows from the
// match-making host, through the request frame, then the rows turned into hosts and filtered on the
// client by the query.
//
// The reply is outside input: a row that cannot be a host (CRN_NetHost::CheckRow) is skipped with a
// log line, a reply that is not a JSON object with an array of rows fails the search, and at most
// kMaxRows rows are read. Only the reply to this search's own request is read: the replies of the
// other owners of the HTTP connection (session rows, statistics) pass it by.
#include <cstdint>

#include "net/OnlineServiceRequest.h"
#include "net/session/NetSessionSearch.h"

typedef struct json_t json_t;

namespace NET {

class CRN_NetHostList;

class CRN_SessionSearch : public NetSessionSearch {
 public:
  enum EState : int32_t { kIdle = 0, kWaiting = 1, kResultsReady = 2, kFailedState = 3 };
  static constexpr const char* kPath = "testServer";
  static constexpr uint32_t kMaxRows = 256;
  // The longest caller's time-out: a reply later than this fails the search.
  static constexpr uint64_t kReplyTimeout = 30000000;

  // The path and query of the request for the game id and the wanted count (at most kMaxRows).
  static KIV::TString<char> FormPathAndQuery(const char* gameId, uint32_t wantedCount);

  CRN_SessionSearch() = default;
  ~CRN_SessionSearch() override;
  CRN_SessionSearch(const CRN_SessionSearch&) = delete;
  CRN_SessionSearch& operator=(const CRN_SessionSearch&) = delete;

  int Update() override;
  int Cancel() override { return kFailed; }
  void Reset() override;
  int GetLastError() const override { return 2; }
  int Search(void* owner, const CNetSessionQueryFormatBase* queryFormat, uint32_t wantedCount,
             CNetHostListBase** resultDestination, void* callerData) override;

  EState GetState() const { return m_state; }
  const OnlineServiceRequest& GetRequest() const { return m_request; }

 private:
  void DestroyPending();
  // Reads the reply; false when it does not end the search.
  bool ReadReply(json_t* reply);
  void FilterRows(const json_t* rows);
  bool RowMatchesQuery(const json_t* row) const;

  EState m_state = kIdle;
  int32_t m_spare = 0;
  uint32_t m_wantedCount = 0;
  const CNetSessionQueryFormatBase* m_query = nullptr;
  CNetHostListBase** m_destination = nullptr;
  void* m_callerData = nullptr;
  CRN_NetHostList* m_pending = nullptr;
  OnlineServiceRequest m_request;
  // The reply to the request came and did not end the search: nothing more is read.
  bool m_answered = false;
};

}  // namespace NET
