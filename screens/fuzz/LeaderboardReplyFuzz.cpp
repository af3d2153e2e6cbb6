// Fuzz target: any bytes as the statistics service's replies to a leaderboard page, over a real
// loopback connection. The medal table page enters and reads its first page and the player's own
// row; every request of the read gets the input as its whole reply (status line, header and body),
// and the server closes the connection after it. Checks: the page stops waiting, shows at most its
// page size of rows, none past the total it shows, and every name within the bound of a shown online
// name.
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

#include "flow/layers/LayerManager.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/text/TextEntry.h"
#include "net/CRN_System.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "online/OnlineManagerBase.h"
#include "raknet/TCPInterface.h"
#include "screens/online/OL_SS_LeaderboardMainController.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

// A failed check aborts the process, which libFuzzer reports together with the input; unlike
// assert it also works with NDEBUG defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Answers every connection with the reply until stopped.
class ReplyServer {
 public:
  // The port is left at zero in the bind, so the system picks a free one and getsockname reads it
  // back. The socket already listens when the constructor returns, so a client that connects
  // before Serve runs waits in the backlog.
  ReplyServer() {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Check(bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    Check(listen(m_listen, 8) == 0);
    socklen_t length = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~ReplyServer() { close(m_listen); }
  unsigned short Port() const { return m_port; }

  // Runs on its own thread and takes one connection at a time. The stop flag is looked at between
  // connections, and the 5 ms poll bounds how long an idle server takes to notice it.
  void Serve(const std::string& reply, const std::atomic<bool>& stop) {
    while (!stop) {
      pollfd p{m_listen, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      const int client = accept(m_listen, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buffer[4096];
      // The whole request, body too: a socket closed on unread bytes resets, and the reply is lost.
      size_t wanted = std::string::npos;
      // The total is unknown until the header's end arrives, so the loop starts with the largest
      // size as its goal. A client silent for a second ends the reading, but the reply is still
      // sent.
      while (request.size() < wanted) {
        pollfd r{client, POLLIN, 0};
        if (poll(&r, 1, 1000) <= 0) break;
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos && wanted == std::string::npos) {
          const size_t length = request.find("Content-Length:");
          // The field counts only if it lies before the header's end, so the same text in a body
          // is ignored. The 15 skips "Content-Length:" itself: with the header ending at 100 and a
          // length of 20, the goal is 100 + 4 + 20 = 124 bytes.
          wanted = end + 4 + (length != std::string::npos && length < end ? std::stoul(request.substr(length + 15)) : 0);
        }
      }
      for (size_t done = 0; done < reply.size();) {
        // MSG_NOSIGNAL turns a write to a connection the client has closed into an error return;
        // otherwise SIGPIPE would end the fuzzer. A partial send continues from where it stopped.
        const ssize_t n = send(client, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(client);
    }
  }

 private:
  int m_listen = -1;
  unsigned short m_port = 0;
};

// A manager without sessions: the target needs it only for its statistics helper, which sends the
// page's reads.
class FuzzManager : public ONLINE::OnlineManagerBase {
 public:
  FuzzManager() : OnlineManagerBase(nullptr, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

// Gives the pages the manager alone; session and search manager are null, so only pages that do
// without them can run here.
class ManagerAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return nullptr; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineManagerBase* GetOnlineManager() override { return manager; }
  ONLINE::OnlineManagerBase* manager = nullptr;
};

// The two row shapes differ in "Num": a text entry in the player's own row, an integer in the
// list's rows.
Widgets::DataView::IModel* MedalRow(bool own) {
  using namespace Widgets::DataView;
  auto* row = new GenericDataView();
  row->AddChildByName("State", new WrappedProperty<KIV::TString<char>>());
  if (own) {
    row->AddChildByName("Num", new WrappedProperty<TextLib::TextEntry>());
  } else {
    row->AddChildByName("Num", new WrappedProperty<int>());
  }
  row->AddChildByName("Player", new WrappedProperty<TextLib::TextEntry>());
  for (const char* medal : {"Bronzes", "Silvers", "Golds", "Champs"}) row->AddChildByName(medal, new WrappedProperty<unsigned>());
  return row;
}

// The medal page's data view and the waiting indicator, as the page's view binds them.
class Views : public Layers::IDataViewSource {
 public:
  // Any descriptor other than the waiting indicator's gets the medal page's view, so a further
  // page view would need its own branch.
  Widgets::DataView::IModel* CreateDataView(const CObjectId& descriptor) override {
    using namespace Widgets::DataView;
    auto* view = new GenericDataView();
    if (descriptor == CObjectId("OL_LeaderBoardWaitingDV")) {
      view->AddChildByName("Visible", new WrappedProperty<bool>());
      return view;
    }
    for (const char* name : {"FocusIndex", "GlobalDataStartIndex", "CurrentIndex", "GlobalDataIndex"}) {
      view->AddChildByName(name, new WrappedProperty<int>());
    }
    view->AddChildByName("GlobalDataSize", new WrappedProperty<unsigned>());
    view->AddChildByName("Title", new WrappedProperty<TextLib::TextEntry>());
    view->AddChildByName("Source", new GenericDataViewArray(MedalRow(false)));
    view->AddChildByName("MyRowVisible", new WrappedProperty<bool>());
    view->AddChildByName("MyRow", MedalRow(true));
    return view;
  }
};

// Lives from initialization to the end of the process, so all inputs share one port, one manager
// and one set of views.
struct Setting {
  ReplyServer server;
  Views views;
  FuzzManager* manager = nullptr;
  ManagerAccess access;
  Widgets::DataView::IModel* page = nullptr;
};

Setting* g_setting = nullptr;

// Counts UTF-16 units up to the terminator, so a character outside the basic plane counts as two;
// a null text has length 0.
size_t ShownLength(const TextLib::TextEntry& entry) {
  size_t length = 0;
  for (const char16_t* c = entry.GetText(nullptr); c != nullptr && *c != 0; ++c) ++length;
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  g_setting = new Setting;
  if (!RakNet::CRN_System::Create("Trelmo", "key")) std::abort();
  if (!RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET)) std::abort();
  auto* profiles = static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0));
  profiles->GetPCProfile()->SetAccountData("me", "", "pw");
  profiles->GetPCProfile()->SetOnline();
  profiles->GetPCProfile()->Refresh();
  profiles->SetActiveUser(0);
  g_setting->manager = new FuzzManager();
  // The manager is put in place before the access object is published, so a page never sees it
  // without one.
  g_setting->access.manager = g_setting->manager;
  Screens::SetOnlinePagesAccess(&g_setting->access);
  Widgets::DataView::RegisterDataViewConverters();
  Layers::LayerManager* layers = Layers::LayerManager::GetInstance();
  // The source must be set before the two views are acquired below, as it is what builds them.
  layers->SetDataViewSource(&g_setting->views);
  g_setting->page = layers->AcquireSharedDataView(CObjectId("OL_SS_LeaderboardDV"), CObjectId("Fuzz"));
  layers->AcquireSharedDataView(CObjectId("OL_LeaderBoardWaitingDV"), CObjectId("Fuzz"));
  Check(g_setting->page != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  // The service's settings are read by relative path while the reads are sent.
  fuzzsupport::TempFolderScope folder("zeph_leaderboard_fuzz");
  std::filesystem::create_directories("Data");
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the page sends its first read. It is written for each input because the folder lasts
  // only for that input.
  std::ofstream("Data/BackEnd.ini") << "[BACKEND]\nSTATS_HOST = 127.0.0.1:" << g_setting->server.Port() << "\n";
  std::atomic<bool> stop{false};
  // The thread holds references to the reply and the flag, so it must be joined before either goes
  // out of scope.
  std::thread serve([&reply, &stop] { g_setting->server.Serve(reply, stop); });
  {
    ViewControllerCreationArgs args;
    // The inner scope destroys the page before the server is told to stop, so requests are still
    // answered for as long as the page exists.
    OL_SS_LeaderboardMainController page(args);
    page.OnEnter();
    ONLINE::OnlineStatsHelper& helper = g_setting->manager->GetStatsHelper();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Replies advance only through these calls: the statistics manager is updated first, then the
    // page can take up what arrived. Waiting for the queue as well keeps requests of this input
    // from running into the next one.
    while ((page.IsBusy() || helper.GetQueuedCount() > 0) && std::chrono::steady_clock::now() < limit) {
      helper.GetStatsManager().Update();
      page.Update(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Also catches a run that reached the 20 second limit, where the loop ended with the page
    // still waiting.
    Check(!page.IsBusy());
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(g_setting->page, "Source");
    Check(rows != nullptr);
    const unsigned shown = rows->GetCount();
    Check(shown <= OL_SS_LeaderboardMainController::kPageRows);
    Check(shown <= page.GetTotal());
    for (unsigned i = 0; i < shown; ++i) {
      TextLib::TextEntry name;
      Screens::ReadValueAt(rows->GetItem(i), "Player", name);
      Check(ShownLength(name) <= kMaxShownNameLength * 2);  // a character may be a surrogate pair
    }
    // The view outlives the page, so its rows are emptied; otherwise the next input could be
    // judged on rows left from this one.
    rows->Resize(0);
  }
  stop = true;
  // The wait is short when the server is idle, as its poll returns within 5 ms and then sees the
  // flag.
  serve.join();
  return 0;
}
