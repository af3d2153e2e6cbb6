#pragma once
// One request to the online service and what every request shares: the JSON body's serialisation
// (compact, members in the order they were added) and its signature (the member "__hash"), the
// HTTP/1.1 request text, the transmission on the back-end system's HTTP connection, and the per-frame
// poll for the reply with the classification of its status line.
//
// The request owners (statistics tasks, profile upload, session rows) build their bodies and keep one
// object per pending request. Nothing here is virtual; the owner calls the steps.
#include <cstdint>
#include <string>

#include "online/Stopwatch.h"

typedef struct json_t json_t;

namespace NET {

class OnlineServiceRequest {
 public:
  static constexpr const char* kContentType = "text/plain; charset=UTF-8";
  // jansson's JSON_COMPACT | JSON_PRESERVE_ORDER.
  static constexpr unsigned kSerializeFlags = 0x120;
  static constexpr unsigned short kDefaultPort = 80;

  // The owners' time limits, in microseconds.
  static constexpr uint64_t kStatsUpdateTimeout = 6500000;
  static constexpr uint64_t kLeaderboardReadTimeout = 15000000;
  static constexpr uint64_t kNeighboursReadTimeout = 25000000;
  static constexpr uint64_t kProfileUploadTimeout = 20000000;

  // The reply as the profile upload reports it to its observers.
  enum EReplyCode : uint32_t {
    kReplySuccess = 0x40000000,
    kReplyBadRequest = 0xC0000000,
    kReplyNotFound = 0xC0000001,
    kReplyServerError = 0xC0000002,
    kReplyOther = 0xC0000003,  // any other reply, no connection, or time-out
  };

  enum EPoll { kRunning = 1, kSucceeded = 0, kFailed = 2 };

  // Adds a text member; a text that is not valid UTF-8 is left out (false).
  static bool SetText(json_t* body, const char* name, const char* text);
  // Adds "__devId" and "__appId", the ids the application set.
  static void AddIdentity(json_t* body);

  // The compact serialisation of the body; false when it cannot be serialised.
  static bool Serialize(const json_t* body, std::string& out);
  // Signs the body with the key: the HMAC-SHA1 of its serialisation, in Base64 with CR LF at the
  // end, becomes its last member "__hash", and out is the serialisation of the signed body. False,
  // with the body unchanged, when there is no key or the body cannot be serialised.
  static bool SignAndSerialize(json_t* body, const char* signingKey, std::string& out);

  // The POST request text for the path on the host ("name" or "name:port").
  static std::string FormRequestText(const char* host, const char* path, const std::string& body);
  // The GET request text for the path, with its query, on the host.
  static std::string FormGetRequestText(const char* host, const char* pathAndQuery);
  // What the reply's status line says. Only the status line counts: a body that quotes one does
  // not change the answer. An empty or malformed reply is kReplyOther.
  static EReplyCode ClassifyReply(const std::string& reply);

  OnlineServiceRequest() = default;
  OnlineServiceRequest(const OnlineServiceRequest&) = delete;
  OnlineServiceRequest& operator=(const OnlineServiceRequest&) = delete;

  // Forms the request and hands it to the back-end system's HTTP connection, taking the start stamp.
  // Only the reply to this request's text is taken, the others left for their requests (the session
  // row, searches, statistics and the profile upload share the connection). False, with nothing sent,
  // without a back-end system, a host or a request text.
  bool Transmit(const char* host, const char* path, const std::string& body, uint64_t timeoutMicroseconds);
  // As Transmit, for a GET of the path with its query.
  bool TransmitGet(const char* host, const char* pathAndQuery, uint64_t timeoutMicroseconds);
  // Once per frame while running: time-out, the TCP interface's events and data, then the reply.
  EPoll Poll();
  // The request is forgotten; a reply that comes later is consumed by whoever polls next.
  void Abandon();

  bool IsPending() const { return m_pending; }
  EReplyCode GetReplyCode() const { return m_code; }
  const std::string& GetRequestText() const { return m_request; }
  const std::string& GetReply() const { return m_reply; }
  // The reply has bytes after its header.
  bool HasReplyBody() const {
    return m_contentOffset >= 0 && static_cast<size_t>(m_contentOffset) < m_reply.size();
  }
  // The reply's JSON document, parsed with duplicate members refused; null (logged, naming the host)
  // when there is no body or it is not a JSON object. The caller releases it with json_decref.
  json_t* ParseReplyBody() const;

 private:
  bool Send(const char* host, std::string request, uint64_t timeoutMicroseconds);

  std::string m_request;
  std::string m_host;
  std::string m_reply;
  int m_contentOffset = -1;
  Stopwatch m_watch;
  uint64_t m_timeout = 0;
  bool m_pending = false;
  EReplyCode m_code = kReplyOther;
};

}  // namespace NET
