#pragma once
// A local HTTP server for the tests of the online service's requests.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace NetTests {

// A one-thread HTTP server on 127.0.0.1 at a port the system picks. Each connection's request is
// read whole (header and Content-Length body) and kept; the answer function then writes to the
// socket what the case wants and the connection is closed, unless the answer says to hold it open.
class LoopbackServer {
 public:
  using Answer = std::function<bool(int socket, const std::string& request)>;  // true: close now

  explicit LoopbackServer(Answer answer) : m_answer(std::move(answer)) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(m_listen, 8), 0);
    socklen_t length = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~LoopbackServer() {
    m_stop = true;
    m_thread.join();
    for (int s : m_held) close(s);
    close(m_listen);
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
  }

  static void Write(int socket, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

 private:
  void Run() {
    while (!m_stop) {
      pollfd p{m_listen, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept(m_listen, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buffer[4096];
      for (;;) {
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
          const size_t at = request.find("Content-Length: ");
          const size_t body = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
          if (request.size() >= end + 4 + body) break;
        }
        pollfd r{client, POLLIN, 0};
        if (poll(&r, 1, 2000) <= 0) break;
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_requests.push_back(request);
      }
      if (m_answer(client, request)) {
        close(client);
      } else {
        m_held.push_back(client);
      }
    }
  }

  Answer m_answer;
  int m_listen = -1;
  unsigned short m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_lock;
  std::vector<std::string> m_requests;
  std::vector<int> m_held;
};

// Writes the text and closes.
inline LoopbackServer::Answer Reply(std::string text) {
  return [text](int s, const std::string&) {
    LoopbackServer::Write(s, text);
    return true;
  };
}

}  // namespace NetTests
