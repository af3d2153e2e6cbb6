#include "net/OnlineServiceRequest.h"

#include <jansson.h>

#include <cstdlib>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "net/CRN_System.h"
#include "raknet/HTTPConnection2.h"
#include "raknet/MessageSigning.h"
#include "raknet/RakString.h"
#include "raknet/TCPInterface.h"

namespace NET {

namespace {

const KIV::LogContext& RequestLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

// "name:port" into its parts; port 80 without one.
std::string HostName(const std::string& host, unsigned short* port) {
  const size_t colon = host.find(':');
  *port = OnlineServiceRequest::kDefaultPort;
  if (colon == std::string::npos) return host;
  const long value = std::strtol(host.c_str() + colon + 1, nullptr, 10);
  if (value >= 1 && value <= 65535) *port = static_cast<unsigned short>(value);
  return host.substr(0, colon);
}

}  // namespace

bool OnlineServiceRequest::SetText(json_t* body, const char* name, const char* text) {
  if (body == nullptr || name == nullptr || text == nullptr) return false;
  json_t* value = json_string(text);
  if (value == nullptr) return false;
  return json_object_set_new(body, name, value) == 0;
}

void OnlineServiceRequest::AddIdentity(json_t* body) {
  SetText(body, "__devId", GetBackEndDevId());
  SetText(body, "__appId", GetBackEndAppId());
}

bool OnlineServiceRequest::Serialize(const json_t* body, std::string& out) {
  out.clear();
  if (body == nullptr) return false;
  char* text = json_dumps(body, kSerializeFlags);
  if (text == nullptr) return false;
  out = text;
  std::free(text);
  return true;
}

bool OnlineServiceRequest::SignAndSerialize(json_t* body, const char* signingKey, std::string& out) {
  out.clear();
  if (signingKey == nullptr || signingKey[0] == '\0') {
    RequestLog().Error("a signed request cannot be sent: the back end has no request-signing key");
    return false;
  }
  std::string unsigned_;
  if (!json_is_object(body) || !Serialize(body, unsigned_)) return false;
  unsigned char digest[RakNet::kSha1DigestBytes];
  if (!RakNet::HMAC_SHA1(signingKey, std::strlen(signingKey), unsigned_.data(), unsigned_.size(), digest)) {
    return false;
  }
  const std::string hash = RakNet::Base64Encoding(digest, sizeof digest);
  if (!SetText(body, "__hash", hash.c_str())) return false;
  if (!Serialize(body, out)) {
    json_object_del(body, "__hash");
    return false;
  }
  return true;
}

std::string OnlineServiceRequest::FormRequestText(const char* host, const char* path, const std::string& body) {
  if (host == nullptr || host[0] == '\0' || path == nullptr) return std::string();
  std::string url = host;
  url += '/';
  url += path;
  return RakNet::RakString::FormatForPOST(url.c_str(), kContentType, body.c_str(), "").Text();
}

std::string OnlineServiceRequest::FormGetRequestText(const char* host, const char* pathAndQuery) {
  if (host == nullptr || host[0] == '\0' || pathAndQuery == nullptr) return std::string();
  std::string url = host;
  url += '/';
  url += pathAndQuery;
  return RakNet::RakString::FormatForGET(url.c_str(), "").Text();
}

OnlineServiceRequest::EReplyCode OnlineServiceRequest::ClassifyReply(const std::string& reply) {
  // "HTTP/1.1 ", three digits, then a space or the line's end.
  static const char kVersion[] = "HTTP/1.1 ";
  constexpr size_t kVersionLength = sizeof kVersion - 1;
  if (reply.size() < kVersionLength + 3 || reply.compare(0, kVersionLength, kVersion) != 0) return kReplyOther;
  int code = 0;
  for (size_t i = kVersionLength; i < kVersionLength + 3; ++i) {
    if (reply[i] < '0' || reply[i] > '9') return kReplyOther;
    code = code * 10 + (reply[i] - '0');
  }
  const size_t after = kVersionLength + 3;
  if (after < reply.size() && reply[after] != ' ' && reply[after] != '\r') return kReplyOther;
  switch (code) {
    case 200: return kReplySuccess;
    case 400: return kReplyBadRequest;
    case 404: return kReplyNotFound;
    case 500: return kReplyServerError;
    default: return kReplyOther;
  }
}

bool OnlineServiceRequest::Transmit(const char* host, const char* path, const std::string& body,
                                    uint64_t timeoutMicroseconds) {
  return Send(host, FormRequestText(host, path, body), timeoutMicroseconds);
}

bool OnlineServiceRequest::TransmitGet(const char* host, const char* pathAndQuery, uint64_t timeoutMicroseconds) {
  return Send(host, FormGetRequestText(host, pathAndQuery), timeoutMicroseconds);
}

bool OnlineServiceRequest::Send(const char* host, std::string request, uint64_t timeoutMicroseconds) {
  m_pending = false;
  m_reply.clear();
  m_contentOffset = -1;
  m_code = kReplyOther;
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (system == nullptr || host == nullptr || host[0] == '\0') {
    RequestLog().Error("no request to the online service: %s", system == nullptr ? "no back-end system" : "no host set");
    return false;
  }
  m_request = std::move(request);
  if (m_request.empty()) return false;
  m_host = host;
  unsigned short port = kDefaultPort;
  const std::string name = HostName(m_host, &port);
  {
    std::lock_guard<std::recursive_mutex> hold(system->GetHTTPConnectionLock());
    RakNet::HTTPConnection2* http = system->GetHTTPConnection();
    if (http == nullptr || !http->TransmitRequest(m_request.c_str(), name.c_str(), port, false, 4,
                                                  RakNet::UNASSIGNED_SYSTEM_ADDRESS)) {
      return false;
    }
  }
  m_watch.Start();
  m_timeout = timeoutMicroseconds;
  m_pending = true;
  return true;
}

OnlineServiceRequest::EPoll OnlineServiceRequest::Poll() {
  if (!m_pending) return m_code == kReplySuccess ? kSucceeded : kFailed;
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (m_watch.ElapsedMicroseconds() >= m_timeout) {
    RequestLog().Error("no reply from %s within %llu ms", m_host.c_str(),
                       static_cast<unsigned long long>(m_timeout / 1000));
    m_pending = false;
    m_code = kReplyOther;
    return kFailed;
  }
  if (system == nullptr || system->GetTCPInterface() == nullptr || system->GetHTTPConnection() == nullptr) {
    m_pending = false;
    m_code = kReplyOther;
    return kFailed;
  }
  RakNet::TCPInterface* tcp = system->GetTCPInterface();
  tcp->HasCompletedConnectionAttempt();
  while (RakNet::Packet* packet = tcp->Receive()) tcp->DeallocatePacket(packet);
  tcp->HasFailedConnectionAttempt();
  // A lost connection ends its exchange in the HTTP connection with an empty reply; the loss itself
  // may be another request's, so it fails nothing here.
  tcp->HasLostConnection();
  RakNet::RakString reply;
  int offset = -1;
  // Only the reply to this request's text; the others' stay for their own requests.
  if (!system->GetHTTPConnection()->GetResponseTo(RakNet::RakString(m_request.c_str()), reply, offset)) {
    return kRunning;
  }
  m_pending = false;
  m_reply = reply.Text();
  m_contentOffset = offset;
  m_code = ClassifyReply(m_reply);
  if (m_code == kReplyOther && !m_reply.empty()) {
    const size_t end = m_reply.find_first_of("\r\n");
    const std::string line = m_reply.substr(0, end == std::string::npos ? std::min<size_t>(m_reply.size(), 64)
                                                                         : std::min<size_t>(end, 64));
    RequestLog().Error("reply from %s: unexpected status line \"%s\"", m_host.c_str(), line.c_str());
  }
  return m_code == kReplySuccess ? kSucceeded : kFailed;
}

void OnlineServiceRequest::Abandon() { m_pending = false; }

json_t* OnlineServiceRequest::ParseReplyBody() const {
  if (m_contentOffset < 0 || static_cast<size_t>(m_contentOffset) >= m_reply.size()) {
    RequestLog().Error("reply from %s has no body", m_host.c_str());
    return nullptr;
  }
  json_error_t error;
  json_t* document = json_loadb(m_reply.data() + m_contentOffset, m_reply.size() - static_cast<size_t>(m_contentOffset),
                                JSON_REJECT_DUPLICATES, &error);
  if (document == nullptr) {
    RequestLog().Error("reply from %s is not JSON: line %d: %s", m_host.c_str(), error.line, error.text);
    return nullptr;
  }
  if (!json_is_object(document)) {
    RequestLog().Error("reply from %s is not a JSON object", m_host.c_str());
    json_decref(document);
    return nullptr;
  }
  return document;
}

}  // namespace NET
