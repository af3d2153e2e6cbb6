/*
 * Answers the online code without any networking: a call either returns a public field the test
 * has set, or stores its arguments and raises a counter for the test to read. Requests such as
 * CreateSession, QuickJoin and Search report success but leave m_state alone and call nobody back.
 * The test therefore plays the match-maker's part: it sets m_state, then tells the manager or uses
 * the stored callback pointers. The local id given to the constructor decides whether the fake
 * acts as host or client.
 */
#pragma once
// The match-maker as the online manager, its search manager and its sessions see it: a player list,
// a state and a service row the test sets, and a record of every request.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/BitStream.h"
#include "online/OnlineMatchMakerAccess.h"

namespace onlinetest {

constexpr KIV::uint64 kHostId = 0x1000000000000001ull;
constexpr KIV::uint64 kClientId = 0x2000000000000002ull;

class FakeMatchMaker : public ONLINE::IOnlineMatchMakerAccess {
 public:
  // withPlayers: the host's and the client's entries are there from the start (else none).
  explicit FakeMatchMaker(KIV::uint64 localId, bool withPlayers = true) : m_localId(localId) {
    // The host's entry comes first, so m_players[0] is the host and m_players[1] the client.
    // Without players GetHostEntry and GetLocalEntry return null and the count is 0.
    for (KIV::uint64 id : {kHostId, kClientId}) {
      if (!withPlayers) break;
      ONLINE::SessionPlayerEntry entry;
      entry.m_Id = id;
      entry.m_Name = id == kHostId ? u"Host" : u"Client";
      m_players.push_back(entry);
    }
  }
  KIV::uint32 GetState() const override { return m_state; }
  // Appends to the caller's list without clearing it. The pointers lead into m_players, so a test
  // that adds or removes entries afterwards can leave them dangling.
  void GetPlayers(std::vector<ONLINE::SessionPlayerEntry*>& out) override {
    for (ONLINE::SessionPlayerEntry& entry : m_players) out.push_back(&entry);
  }
  ONLINE::SessionPlayerEntry* GetHostEntry() override { return GetEntry(kHostId); }
  ONLINE::SessionPlayerEntry* GetLocalEntry() override { return GetEntry(m_localId); }
  // A linear search that returns the first match, or null for an id not in the list.
  ONLINE::SessionPlayerEntry* GetEntry(KIV::uint64 id) override {
    for (ONLINE::SessionPlayerEntry& entry : m_players) {
      if (entry.m_Id == id) return &entry;
    }
    return nullptr;
  }
  // Compares ids only, so it holds even when the player list is empty.
  bool IsHost() const override { return m_localId == kHostId; }
  bool GetSessionFlag() const override { return true; }
  KIV::uint32 GetMatchTime() const override { return 0; }
  int GetPlayerCount() const override { return static_cast<int>(m_players.size()); }
  int GetActivePlayerCount() const override { return GetPlayerCount(); }
  // The increment comes before the comparison, so the first call already gives 1 > 0, true.
  // SendToAll shares the counter: one send of each kind leaves m_sends at 2.
  bool SendToPlayer(const ONLINE::SessionPlayerEntry&, NET::BitStream&, int, int, int) override { return ++m_sends > 0; }
  bool SendToAll(NET::BitStream&, int, int, int) override { return ++m_sends > 0; }
  // Null until SetWelcome and again after ReleaseWelcomeStream; the fake keeps ownership.
  const NET::BitStream* GetWelcomeStream() override { return m_welcome.get(); }
  void ReleaseWelcomeStream() override { m_welcome.reset(); }
  bool Kick(KIV::uint64, KIV::uint32) override { return false; }
  void RestartClockSync() override {}
  bool IsClockSyncComplete() const override { return true; }
  KIV::uint32 GetHostRoundTrip() const override { return 0; }
  void RequestStop() override {}
  void StartGame() override {}
  void EndGame() override {}
  void ReturnToLobby() override {}

  void SetCallback(ONLINE::IMatchMakingCallback* callback, KIV::int32, KIV::int32) override { m_callback = callback; }
  void Update(float) override { ++m_updates; }
  bool CreateSession(const ONLINE::SessionFormat& create) override {
    m_createFlag = create.m_Flag;
    m_lastCreate = create;
    return ++m_creates > 0;
  }
  void SetPeerOption(KIV::int32 option) override { m_peerOption = option; }
  // The create format goes to m_lastQuickCreate, so m_lastCreate and m_createFlag tell only of
  // CreateSession.
  bool QuickJoin(const ONLINE::SessionFormat& query, ONLINE::SessionOrder order, const ONLINE::SessionFormat& create) override {
    m_lastQuery = query;
    m_lastOrder = order;
    m_lastQuickCreate = create;
    return ++m_quickJoins > 0;
  }
  // Overwrites the query and order a QuickJoin left, as both share those fields. The search
  // completes only if the test calls m_searchCallback.
  bool Search(const ONLINE::SessionFormat& query, KIV::int32 parameter, ONLINE::ISearchCompleteCallback* callback,
              ONLINE::SessionOrder order) override {
    m_lastQuery = query;
    m_lastParameter = parameter;
    m_searchCallback = callback;
    m_lastOrder = order;
    return ++m_searches > 0;
  }
  bool Join(const ONLINE::FoundSession& session) override {
    m_joined = session.m_Name;
    return true;
  }
  void Leave() override { ++m_leaves; }
  void Reset() override {
    ++m_resets;
    // An empty std::function throws when called, hence the check. The hook sees m_resets already
    // raised.
    if (m_onReset) m_onReset();
  }
  void SetUser(KIV::int32 user) override { m_user = user; }
  const ONLINE::FoundSession* GetQuickJoinSession() const override { return m_quickFound.get(); }
  bool IsQuickJoinWaiting() const override { return m_quickWaiting; }
  // The go-ahead ends the wait, as the match-maker's quick join then joins or creates.
  void QuickJoinProceed() override {
    ++m_quickProceeds;
    m_quickWaiting = false;
  }
  // The test moves the state on, as the match-maker would a few frames later.
  void CancelQuickJoin() override { ++m_quickCancels; }
  void SendJoinAck() override { ++m_acks; }
  void OnSessionDropped() override { ++m_dropped; }
  bool UpdateSessionProperty(const std::string& name, const NET::NetAttribute& value) override {
    m_properties[name] = value;
    return true;
  }
  void SetTransportOption(KIV::int32 option) override { m_transportOption = option; }
  bool IsSessionRowRegistered() const override { return m_rowRegistered; }

  // What the match-maker holds after the host's welcome: its own message byte first.
  void SetWelcome(const std::vector<KIV::uint8>& bytes) {
    m_welcomeBytes = bytes;
    // Has to come before data() is taken below, as an insert can move the storage. Bytes {7, 8}
    // become {3, 7, 8}, size 3.
    m_welcomeBytes.insert(m_welcomeBytes.begin(), 3);
    m_welcome = std::make_unique<NET::BitStream>();
    m_welcome->SetBuffer(m_welcomeBytes.data(), static_cast<KIV::uint32>(m_welcomeBytes.size()));
  }

  KIV::uint64 m_localId;
  KIV::uint32 m_state = ONLINE::kMMIdle;
  // Registered by default, so the manager's watchdog stays quiet unless a test clears it.
  bool m_rowRegistered = true;
  bool m_quickWaiting = false;
  ONLINE::SessionFormat m_lastQuickCreate;
  int m_quickCancels = 0;
  int m_quickProceeds = 0;
  // What the match-maker does while it resets (it may report errors of its own).
  std::function<void()> m_onReset;
  std::vector<ONLINE::SessionPlayerEntry> m_players;
  std::vector<KIV::uint8> m_welcomeBytes;
  std::unique_ptr<NET::BitStream> m_welcome;
  std::unique_ptr<ONLINE::FoundSession> m_quickFound;
  ONLINE::IMatchMakingCallback* m_callback = nullptr;
  ONLINE::ISearchCompleteCallback* m_searchCallback = nullptr;
  ONLINE::SessionFormat m_lastQuery;
  ONLINE::SessionFormat m_lastCreate;
  ONLINE::SessionOrder m_lastOrder = nullptr;
  // Starts at -1 so that a passed 0 can be told from no call.
  KIV::int32 m_lastParameter = -1;
  std::map<std::string, NET::NetAttribute> m_properties;
  std::u16string m_joined;
  bool m_createFlag = false;
  KIV::int32 m_peerOption = -1;
  KIV::int32 m_transportOption = -1;
  KIV::int32 m_user = -1;
  int m_sends = 0, m_updates = 0, m_creates = 0, m_quickJoins = 0, m_searches = 0, m_leaves = 0, m_resets = 0,
      m_acks = 0, m_dropped = 0;
};

}  // namespace onlinetest
