#include "raknet/HTTPConnection2.h"

#include <cstring>

#include "kiv/core/LogContext.h"

namespace RakNet {

namespace {

const KIV::LogContext& HttpLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

// Whether a header line of that name (lower case, with its colon) holds the value (lower case).
bool HeaderHas(const std::string& reply, size_t headerEnd, const char* name, const char* value) {
  const size_t nameLength = std::strlen(name);
  size_t line = reply.find("\r\n");
  while (line != std::string::npos && line + 2 < headerEnd) {
    const size_t start = line + 2;
    const size_t end = reply.find("\r\n", start);
    if (end - start > nameLength && strncasecmp(reply.c_str() + start, name, nameLength) == 0) {
      const std::string rest = reply.substr(start + nameLength, end - start - nameLength);
      for (size_t i = 0; i + std::strlen(value) <= rest.size(); ++i) {
        if (strncasecmp(rest.c_str() + i, value, std::strlen(value)) == 0) return true;
      }
    }
    line = end;
  }
  return false;
}

// The value of the Content-Length header line: -1 when there is none, -2 when it is not a number.
long long ContentLength(const std::string& reply, size_t headerEnd) {
  size_t line = reply.find("\r\n");
  while (line != std::string::npos && line + 2 < headerEnd) {
    const size_t start = line + 2;
    const size_t end = reply.find("\r\n", start);
    static const char kName[] = "content-length:";
    constexpr size_t kNameLength = sizeof kName - 1;
    if (end - start > kNameLength && strncasecmp(reply.c_str() + start, kName, kNameLength) == 0) {
      size_t i = start + kNameLength;
      while (i < end && (reply[i] == ' ' || reply[i] == '\t')) ++i;
      size_t last = end;
      while (last > i && (reply[last - 1] == ' ' || reply[last - 1] == '\t')) --last;
      if (i == last || last - i > 12) return -2;
      long long value = 0;
      for (; i < last; ++i) {
        if (reply[i] < '0' || reply[i] > '9') return -2;
        value = value * 10 + (reply[i] - '0');
      }
      return value;
    }
    line = end;
  }
  return -1;
}

}  // namespace

HTTPConnection2::~HTTPConnection2() {
  if (m_tcp != nullptr) m_tcp->DetachPlugin(this);
}

bool HTTPConnection2::TransmitRequest(const char* stringToTransmit, const char* host, unsigned short port, bool useSSL,
                                      int ipVersion, SystemAddress useAddress) {
  if (stringToTransmit == nullptr || stringToTransmit[0] == '\0' || host == nullptr || host[0] == '\0') return false;
  if (useSSL || ipVersion != 4 || IsAssigned(useAddress)) {
    HttpLog().Error("request to %s refused: only plain IPv4 connections without a preset address are made", host);
    return false;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  Exchange exchange;
  exchange.request = RakString(stringToTransmit);
  exchange.host = RakString(host);
  exchange.port = port;
  m_pending.push_back(std::move(exchange));
  StartNext();
  return true;
}

bool HTTPConnection2::GetResponse(RakString& stringTransmitted, RakString& hostTransmitted,
                                  RakString& responseReceived, SystemAddress& hostReceived, int& contentOffset) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_done.empty()) return false;
  Done& done = m_done.front();
  stringTransmitted = std::move(done.request);
  hostTransmitted = std::move(done.host);
  responseReceived = std::move(done.reply);
  hostReceived = done.address;
  contentOffset = done.contentOffset;
  m_done.pop_front();
  return true;
}

bool HTTPConnection2::GetResponseTo(const RakString& stringTransmitted, RakString& responseReceived,
                                    int& contentOffset) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (auto at = m_done.begin(); at != m_done.end(); ++at) {
    if (at->request != stringTransmitted) continue;
    responseReceived = std::move(at->reply);
    contentOffset = at->contentOffset;
    m_done.erase(at);
    return true;
  }
  return false;
}

bool HTTPConnection2::IsBusy() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_active || !m_pending.empty();
}

bool HTTPConnection2::HasResponse() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return !m_done.empty();
}

void HTTPConnection2::StartNext() {
  while (!m_active && !m_pending.empty() && m_tcp != nullptr) {
    m_current = std::move(m_pending.front());
    m_pending.pop_front();
    m_active = true;
    m_current.started = std::chrono::steady_clock::now();
    m_current.connection = m_tcp->Connect(m_current.host.C_String(), m_current.port);
    if (m_current.connection == 0) Complete(false, "the TCP interface is not started");
  }
}

void HTTPConnection2::Complete(bool ok, const char* fault) {
  if (!ok) {
    HttpLog().Error("request to %s port %u failed: %s", m_current.host.C_String(), unsigned(m_current.port), fault);
  }
  Done done{std::move(m_current.request), std::move(m_current.host), RakString(), m_current.address, -1};
  if (ok) {
    done.contentOffset = static_cast<int>(m_current.headerEnd);
    done.reply = RakString(std::move(m_current.reply));
  }
  m_done.push_back(std::move(done));
  if (m_tcp != nullptr && m_current.connection != 0) m_tcp->CloseConnectionNumber(m_current.connection);
  m_current = Exchange();
  m_active = false;
}

bool HTTPConnection2::ReplyComplete(const char*& fault) {
  fault = nullptr;
  Exchange& x = m_current;
  if (x.headerEnd == 0) {
    const size_t end = x.reply.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (x.reply.size() > kMaxHeaderBytes) fault = "the reply's header is over-long";
      return false;
    }
    x.headerEnd = end + 4;
    // The service sends whole bodies; a chunked one would read as a body that is not JSON.
    if (HeaderHas(x.reply, end + 2, "transfer-encoding:", "chunked")) {
      fault = "the reply's body is chunked, which is not read";
      return false;
    }
    x.contentLength = ContentLength(x.reply, end + 2);
    if (x.contentLength == -2) {
      fault = "the reply's Content-Length is not a number";
      return false;
    }
    if (x.contentLength > static_cast<long long>(kMaxReplyBytes)) {
      fault = "the reply's Content-Length is over the limit";
      return false;
    }
  }
  if (x.reply.size() > kMaxReplyBytes) {
    fault = "the reply is over-long";
    return false;
  }
  if (x.contentLength < 0) return false;  // ends when the server closes
  const size_t wanted = x.headerEnd + static_cast<size_t>(x.contentLength);
  if (x.reply.size() < wanted) return false;
  x.reply.resize(wanted);  // bytes past the declared body are not part of this reply
  return true;
}

void HTTPConnection2::OnDetach() {
  std::lock_guard<std::mutex> hold(m_lock);
  // The exchange in progress is abandoned with its connection.
  if (m_active) Complete(false, "the connection was detached");
  m_tcp = nullptr;
}

void HTTPConnection2::Update() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_active && std::chrono::steady_clock::now() - m_current.started >= std::chrono::milliseconds(m_exchangeLimitMs)) {
    Complete(false, "no complete reply in time");
  }
  StartNext();
}

PluginReceiveResult HTTPConnection2::OnReceive(Packet* packet) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_active || packet == nullptr || packet->connection != m_current.connection) return RR_CONTINUE_PROCESSING;
  m_current.reply.append(reinterpret_cast<const char*>(packet->data), packet->length);
  const char* fault = nullptr;
  if (ReplyComplete(fault)) {
    Complete(true, nullptr);
  } else if (fault != nullptr) {
    Complete(false, fault);
  }
  StartNext();
  return RR_STOP_PROCESSING_AND_DEALLOCATE;
}

void HTTPConnection2::OnNewConnection(const SystemAddress& address, uint32_t connection, bool isIncoming) {
  (void)isIncoming;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_active || connection != m_current.connection || m_current.connected) return;
  m_current.connected = true;
  m_current.address = address;
  m_tcp->Send(m_current.request.C_String(), static_cast<unsigned>(m_current.request.GetLength()), address);
}

void HTTPConnection2::OnFailedConnectionAttempt(const SystemAddress& address, uint32_t connection) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_active || connection != m_current.connection) return;
  m_current.address = address;
  Complete(false, address.address == 0 ? "the host name did not resolve" : "the connection failed");
  StartNext();
}

void HTTPConnection2::OnClosedConnection(const SystemAddress& address, uint32_t connection) {
  (void)address;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_active || connection != m_current.connection) return;
  const char* fault = nullptr;
  const bool complete = ReplyComplete(fault);
  if (complete || (fault == nullptr && m_current.headerEnd != 0 && m_current.contentLength < 0)) {
    Complete(true, nullptr);
  } else {
    Complete(false, fault != nullptr ? fault
                    : m_current.headerEnd == 0 ? "the connection closed before the reply's header ended"
                                               : "the connection closed before the reply's body was complete");
  }
  StartNext();
}

}  // namespace RakNet
