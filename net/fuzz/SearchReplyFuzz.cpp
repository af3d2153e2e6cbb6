// Answers a whole session search with random replies of the match-making host, over a real loopback
// connection: the HTTP connection's reply reading (header, Content-Length, chunks of any size, early
// close), the request's status line and JSON body, and the search's rows.
//
// The input's first byte picks the reply's chunk size (1 to 64 bytes, a new chunk every write); the
// rest is the reply the server writes before it closes. Checks: the search ends (finished or failed)
// or, its reply naming no rows, waits with nothing left in the connection; a finished one holds at
// most the rows a search reads, each host's counts within what its row can hold and its name
// terminated at its length.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/CRN_System.h"
#include "net/session/CRN_NetHostList.h"
#include "net/session/CRN_NetSessionQueryFormat.h"
#include "net/session/CRN_SessionSearch.h"
#include "raknet/HTTPConnection2.h"
#include "raknet/TCPInterface.h"

namespace {

void SearchFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

// One listening socket on 127.0.0.1; each connection's request is read up to its header's end,
// then the reply is written in chunks and the connection closed.
class ReplyServer {
 public:
  ReplyServer() {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SearchFuzzCheck(bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    SearchFuzzCheck(listen(m_listen, 8) == 0);
    socklen_t length = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~ReplyServer() { close(m_listen); }
  unsigned short Port() const { return m_port; }

  // Serves one connection with the reply (on its own thread while the client pumps).
  void ServeOne(const std::string& reply, size_t chunk) {
    pollfd p{m_listen, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) return;
    const int client = accept(m_listen, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd r{client, POLLIN, 0};
      if (poll(&r, 1, 2000) <= 0) break;
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    for (size_t done = 0; done < reply.size();) {
      const ssize_t n = send(client, reply.data() + done, std::min(chunk, reply.size() - done), MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(client);
  }

 private:
  int m_listen = -1;
  unsigned short m_port = 0;
};

struct Setting {
  std::filesystem::path folder;
  ReplyServer server;
};

Setting* g_setting = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_setting = new Setting;
  g_setting->folder = std::filesystem::temp_directory_path() / ("zeph_search_fuzz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(g_setting->folder / "Data");
  std::ofstream(g_setting->folder / "Data" / "BackEnd.ini")
      << "[BACKEND]\nMATCHMAKING_HOST = 127.0.0.1:" << g_setting->server.Port() << "\n";
  std::atexit([] { std::filesystem::remove_all(g_setting->folder); });
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  if (!RakNet::CRN_System::Create("Trelmo", "key")) std::abort();
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (!system->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET)) std::abort();
  // A reply the server ends early must not hold the search for the full half minute.
  system->GetHTTPConnection()->SetExchangeLimitMs(2000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0] % 64;
  const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
  // The settings file is read by relative path, from the fuzz folder only while the search starts.
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(g_setting->folder);
  std::thread serve([&reply, chunk] { g_setting->server.ServeOne(reply, chunk); });
  NET::CRN_NetSessionQueryFormat query;
  query.AddAttribute("GS_SYS_KEY_MAPNAME", NET::NetAttribute("Dunes", 6, false));
  NET::CRN_SessionSearch search;
  NET::CNetHostListBase* list = nullptr;
  int owner = 0;
  const int started = search.Search(&owner, data[0] & 0x80 ? &query : nullptr, 300, &list, nullptr);
  std::filesystem::current_path(home);
  int state = started;
  // The search ends with its reply, or, when its reply names no rows, waits for its caller's time-out:
  // either way once the connection has no exchange and no reply left.
  RakNet::HTTPConnection2* http = RakNet::CRN_System::GetInstance()->GetHTTPConnection();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  if (started == NET::NetSessionSearch::kFinished) {
    state = search.Update();
    int idleUpdates = 0;
    while (state == NET::NetSessionSearch::kRunning && idleUpdates < 3 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      state = search.Update();
      if (!http->IsBusy() && !http->HasResponse()) ++idleUpdates;
    }
  }
  serve.join();
  SearchFuzzCheck(state != NET::NetSessionSearch::kRunning || (!http->IsBusy() && !http->HasResponse()));
  if (state == NET::NetSessionSearch::kFinished && list != nullptr) {
    SearchFuzzCheck(list->GetCount() <= static_cast<int32_t>(NET::CRN_SessionSearch::kMaxRows));
    for (int i = 0; i < list->GetCount(); ++i) {
      NET::INetHost* host = list->GetHost(i);
      SearchFuzzCheck(host != nullptr);
      SearchFuzzCheck(host->GetFreePublic() >= 0 && host->GetFreePrivate() >= 0);
      SearchFuzzCheck(host->GetFilledTotal() == host->GetFilledPublic() + host->GetFilledPrivate());
      int length = -1;
      const char16_t* name = host->GetName(length);
      SearchFuzzCheck(length >= 0 && (name == nullptr ? length == 0 : name[length] == 0));
      host->GetRowId();
      host->GetGameMode();
      host->GetMatchType();
    }
  }
  NET::CRN_NetHostList::DestroyWithHosts(list);
  return 0;
}
