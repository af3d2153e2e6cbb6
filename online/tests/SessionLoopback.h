#pragma once
// Online sessions of two or three machines in one test process, talking through a loopback
// match-maker: each machine has its own message table, match-maker and session; what one sends is
// queued and delivered into the addressee's table by Pump. The fixture joins players as the
// manager would and runs frames of the engine's fixed clock, which the match time and the
// stopwatches follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "genericlib/IObject.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/FrameClock.h"
#include "net/BitStream.h"
#include "online/Stopwatch.h"
#include "online/session/ISessionModule.h"
#include "online/session/MessageListener.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionOwnerAccess.h"

namespace SessionLoopback {

using ONLINE::SessionPlayerEntry;
using Bytes = std::vector<KIV::uint8>;

constexpr KIV::uint64 kHostId = 0x1000000000000001ull;
constexpr KIV::uint64 kClientId = 0x2000000000000002ull;
constexpr KIV::uint64 kThirdId = 0x3000000000000003ull;

class Loopback;

// One peer's match-maker: its own copy of the player list, delivering what it sends through the
// loopback into the addressee's message table.
class LoopMatchMaker : public ONLINE::ISessionMatchMakerAccess {
 public:
  LoopMatchMaker(Loopback* loop, KIV::uint64 localId) : m_loop(loop), m_localId(localId) {}

  KIV::uint32 GetState() const override { return m_state; }
  void GetPlayers(std::vector<SessionPlayerEntry*>& out) override {
    for (auto& entry : m_players) out.push_back(entry.get());
  }
  SessionPlayerEntry* GetHostEntry() override { return GetEntry(m_hostId); }
  SessionPlayerEntry* GetLocalEntry() override { return GetEntry(m_localId); }
  SessionPlayerEntry* GetEntry(KIV::uint64 id) override {
    for (auto& entry : m_players) {
      if (entry->m_Id == id) return entry.get();
    }
    return nullptr;
  }
  bool IsHost() const override { return m_hostId == m_localId; }
  bool GetSessionFlag() const override { return true; }
  KIV::uint32 GetMatchTime() const override { return m_matchTime; }
  int GetPlayerCount() const override { return static_cast<int>(m_players.size()); }
  int GetActivePlayerCount() const override { return GetPlayerCount(); }
  bool SendToPlayer(const SessionPlayerEntry& entry, NET::BitStream& stream, int, int, int) override;
  bool SendToAll(NET::BitStream& stream, int, int, int) override;
  const NET::BitStream* GetWelcomeStream() override { return m_welcome.get(); }
  void ReleaseWelcomeStream() override {
    m_welcome.reset();
    m_welcomeBytes.clear();
  }
  void StartGame() override { ++m_startRequests; }
  void EndGame() override { ++m_endRequests; }
  void ReturnToLobby() override { m_state = ONLINE::kMMInSession; }
  // Kept for the test to see; the player leaves when the test says so.
  bool Kick(KIV::uint64 id, KIV::uint32 reason) override {
    if (!IsHost()) return false;
    m_kicks.push_back({id, reason});
    return true;
  }

  void RestartClockSync() override {
    ++m_clockSyncRestarts;
    m_clockSynced = !m_holdClockSync;
  }
  bool IsClockSyncComplete() const override { return m_clockSynced; }
  KIV::uint32 GetHostRoundTrip() const override {
    for (const auto& entry : m_players) {
      if (entry->m_Id == m_hostId) return entry->m_RoundTripMs;
    }
    return 0;
  }
  void RequestStop() override { ++m_stopRequests; }

  void AddPlayer(KIV::uint64 id, const std::u16string& name, bool spectator = false) {
    auto entry = std::make_unique<SessionPlayerEntry>();
    entry->m_Id = id;
    entry->m_Name = name;
    entry->m_Spectator = spectator;
    m_players.push_back(std::move(entry));
  }
  void RemovePlayer(KIV::uint64 id) {
    for (auto at = m_players.begin(); at != m_players.end(); ++at) {
      if ((*at)->m_Id == id) {
        m_players.erase(at);
        return;
      }
    }
  }
  // What the match-maker receives as the host's lobby data: its own message byte first.
  void SetWelcome(const Bytes& bytes) {
    m_welcomeBytes = bytes;
    m_welcomeBytes.insert(m_welcomeBytes.begin(), 3);
    m_welcome = std::make_unique<NET::BitStream>();
    m_welcome->SetBuffer(m_welcomeBytes.data(), static_cast<KIV::uint32>(m_welcomeBytes.size()));
  }

  Loopback* m_loop;
  KIV::uint64 m_localId;
  KIV::uint64 m_hostId = kHostId;
  KIV::uint32 m_state = ONLINE::kMMInSession;
  std::vector<std::unique_ptr<SessionPlayerEntry>> m_players;
  std::unique_ptr<NET::BitStream> m_welcome;
  Bytes m_welcomeBytes;
  int m_startRequests = 0;
  int m_endRequests = 0;
  KIV::uint32 m_matchTime = 1000;  // ms
  std::vector<std::pair<KIV::uint64, KIV::uint32>> m_kicks;
  int m_clockSyncRestarts = 0;
  bool m_clockSynced = true;
  // The clock synchronisation never completes after a restart.
  bool m_holdClockSync = false;
  int m_stopRequests = 0;
};

class LoopOwner : public ONLINE::ISessionOwnerAccess {
 public:
  explicit LoopOwner(LoopMatchMaker* matchMaker) : m_matchMaker(matchMaker) {}
  ONLINE::ISessionMatchMakerAccess* GetMatchMaker() override { return m_matchMaker; }
  void SetActivity(KIV::int32 activity) override { m_activity = activity; }
  void SetError(KIV::int32 code, KIV::int32 detail) override {
    m_errorCode = code;
    m_errorDetail = detail;
  }
  bool StaysOnline() override { return m_staysOnline; }
  void OnLateJoinComplete() override { ++m_lateJoins; }

  LoopMatchMaker* m_matchMaker;
  KIV::int32 m_activity = -1;
  KIV::int32 m_errorCode = ONLINE::kSessionErrorNone;
  KIV::int32 m_errorDetail = 0;
  bool m_staysOnline = false;
  int m_lateJoins = 0;
};

// Stands for the game's player game-data module: it makes the local player's record when the
// session knows the local player, and sends it once the match-maker has joined.
class LocalRecordModule : public ONLINE::ISessionModule {
 public:
  static const ClassID s_InterfaceID;
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnLocalPlayerKnown(const SessionPlayerEntry* entry) override {
    if (entry == nullptr || m_pSession->GetPlayerData(entry->m_Id)) return;
    ONLINE::PlayerData record;
    record.Key = entry->m_Id;
    record.BaseValue = entry->m_Spectator ? ONLINE::kStatusSessionDefined : ONLINE::kStatusLobby;
    m_pSession->GetPlayerDataModule()->GetContainer()->Insert(record, entry->m_Id);
  }
  void OnJoined() override { m_pSession->BroadcastLocalPlayerData(); }
  void OnAllBackInLobby() override { ++m_backInLobby; }
  int m_backInLobby = 0;
};
// An interface of its own keeps it in the session's map when other modules are added: each takes
// the map's ISessionModule entry in turn.
inline const ClassID LocalRecordModule::s_InterfaceID("ILocalRecordModule", &ONLINE::ISessionModule::s_ClassID);
inline const ClassID LocalRecordModule::s_ClassID("LocalRecordModule", &LocalRecordModule::s_InterfaceID);

class TestSession : public ONLINE::OnlineSessionBase {
 public:
  static const ClassID s_ClassID;
  using OnlineSessionBase::OnlineSessionBase;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnGameInitEnded() override { ++m_initEnded; }
  void OnReturnToLobby() override { ++m_returned; }
  int m_initEnded = 0;
  int m_returned = 0;
};
inline const ClassID TestSession::s_ClassID("TestSession", nullptr);

struct Note {
  int code;
  KIV::uint64 value;
  bool operator==(const Note&) const = default;
};

class NoteRecorder : public IObject {
 public:
  void OnNotify(IObject*, int code, int value) override { notes.push_back({code, static_cast<KIV::uint64>(value)}); }
  void OnNotifyPointer(IObject*, int code, const void* value) override {
    notes.push_back({code, *static_cast<const KIV::uint64*>(value)});
  }
  bool Saw(int code, KIV::uint64 value) const {
    for (const Note& note : notes) {
      if (note.code == code && note.value == value) return true;
    }
    return false;
  }
  std::vector<Note> notes;
};

// One machine: its message table, match-maker, owner, session and observers.
struct PeerCore {
  PeerCore(Loopback* loop, KIV::uint64 id) : matchMaker(loop, id), owner(&matchMaker) {}
  virtual ~PeerCore() = default;
  NET::MessageListenerTable table;
  LoopMatchMaker matchMaker;
  LoopOwner owner;
  LocalRecordModule records;
  NoteRecorder recorder;
  KIV::uint64 Id() const { return matchMaker.m_localId; }
};

template <class Session>
struct BasicPeer : PeerCore {
  BasicPeer(Loopback* loop, KIV::uint64 id) : PeerCore(loop, id) {
    NET::SetMessageListenerTableForTests(&table);
    session = std::make_unique<Session>(&owner);
    NET::SetMessageListenerTableForTests(nullptr);
    session->AddModule(&records);
    session->AddObserver(&recorder);
  }
  ~BasicPeer() override {
    modules.clear();
    session.reset();
  }
  // A module the game's session would embed, made in this machine's message table.
  template <class Module, class... Args>
  Module* Embed(Args&&... args) {
    NET::SetMessageListenerTableForTests(&table);
    auto module = std::make_unique<Module>(session.get(), std::forward<Args>(args)...);
    NET::SetMessageListenerTableForTests(nullptr);
    Module* raw = module.get();
    session->AddModule(raw);
    modules.push_back(std::move(module));
    return raw;
  }
  std::unique_ptr<Session> session;
  std::vector<std::unique_ptr<ONLINE::ISessionModule>> modules;
};
using Peer = BasicPeer<TestSession>;

class Loopback {
 public:
  struct Datagram {
    KIV::uint64 from;
    KIV::uint64 to;
    Bytes bytes;
    KIV::uint32 due = 0;  // ms of the loop's clock
  };

  // A datagram from or to a peer of some latency (one way, ms) arrives that much later on the
  // loop's clock, which the test moves on (m_now).
  void Queue(KIV::uint64 from, KIV::uint64 to, const NET::BitStream& stream) {
    const KIV::uint32 due = m_now + LatencyOf(from) + LatencyOf(to);
    m_queue.push_back({from, to, Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength()), due});
  }
  KIV::uint32 LatencyOf(KIV::uint64 id) const {
    for (const auto& [peer, ms] : m_latencyMs) {
      if (peer == id) return ms;
    }
    return 0;
  }
  // Delivers, in sending order, whatever is due until nothing due is in flight; the answer of each
  // dispatch is kept.
  void Pump() {
    for (;;) {
      auto at = std::find_if(m_queue.begin(), m_queue.end(),
                             [this](const Datagram& d) { return static_cast<KIV::int32>(d.due - m_now) <= 0; });
      if (at == m_queue.end()) return;
      Datagram datagram = std::move(*at);
      m_queue.erase(at);
      for (PeerCore* peer : m_peers) {
        if (peer->Id() != datagram.to || datagram.bytes.empty()) continue;
        delivered.push_back({datagram.from, datagram.to, datagram.bytes[0]});
        refused += peer->table.Dispatch(datagram.bytes[0], datagram.bytes.data() + 1,
                                        static_cast<KIV::uint32>(datagram.bytes.size() - 1), datagram.from)
                       ? 0
                       : 1;
      }
    }
  }
  struct Delivery {
    KIV::uint64 from;
    KIV::uint64 to;
    KIV::uint8 id;
    bool operator==(const Delivery&) const = default;
  };
  std::vector<PeerCore*> m_peers;
  std::deque<Datagram> m_queue;
  std::vector<Delivery> delivered;
  int refused = 0;
  KIV::uint32 m_now = 0;
  std::vector<std::pair<KIV::uint64, KIV::uint32>> m_latencyMs;
};

inline bool LoopMatchMaker::SendToPlayer(const SessionPlayerEntry& entry, NET::BitStream& stream, int, int, int) {
  stream.AlignWritePosition();
  m_loop->Queue(m_localId, entry.m_Id, stream);
  return true;
}

inline bool LoopMatchMaker::SendToAll(NET::BitStream& stream, int, int, int) {
  stream.AlignWritePosition();
  for (auto& entry : m_players) {
    if (entry->m_Id != m_localId) m_loop->Queue(m_localId, entry->m_Id, stream);
  }
  return true;
}

template <class PeerT>
class BasicLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<PeerT>(&loop, kHostId);
    client = std::make_unique<PeerT>(&loop, kClientId);
    loop.m_peers = {host.get(), client.get()};
    host->matchMaker.AddPlayer(kHostId, u"Hosting Harry");
    // The host's session is created with the match; the manager applies its match data and ends
    // the join step, which hands the host's own player to the game mode.
    host->session->ApplyMatchResult(nullptr);
    host->session->OnJoinResult();
    host->session->OnMatchMakerJoined();
    m_joined = {host.get()};
  }

  PeerT& AddThird() {
    third = std::make_unique<PeerT>(&loop, kThirdId);
    loop.m_peers.push_back(third.get());
    return *third;
  }

  // A player joins as the manager would drive it: every machine in the session lists him, the
  // host's match-maker asks for his welcome stream, and his match-maker reaches the session with it
  // and the list of the host's.
  void Join(PeerT& joining, const std::u16string& name = u"Client Carla", bool spectator = false) {
    for (PeerT* peer : m_joined) peer->matchMaker.AddPlayer(joining.Id(), name, spectator);
    NET::BitStream welcome;
    ASSERT_TRUE(host->session->WriteJoinSnapshot(host->matchMaker.GetEntry(joining.Id()), welcome));
    for (PeerT* peer : m_joined) peer->session->OnPlayerAdded(peer->matchMaker.GetEntry(joining.Id()));
    joining.matchMaker.m_players.clear();
    for (const auto& entry : host->matchMaker.m_players) {
      joining.matchMaker.AddPlayer(entry->m_Id, entry->m_Name, entry->m_Spectator);
    }
    joining.matchMaker.m_matchTime = host->matchMaker.m_matchTime;
    joining.matchMaker.SetWelcome(Bytes(welcome.GetData(), welcome.GetData() + welcome.GetByteLength()));
    // The manager applies the match found before the session reads the host's welcome.
    joining.session->ApplyMatchResult(nullptr);
    ASSERT_TRUE(joining.session->OnJoinResult());
    joining.session->OnMatchMakerJoined();
    for (PeerT* peer : m_joined) peer->session->OnPlayerJoined(peer->matchMaker.GetEntry(joining.Id()));
    m_joined.push_back(&joining);
    loop.Pump();
  }

  // A player's machine goes: the others' match-makers drop him and their sessions hear it.
  void Leave(PeerT& leaving) {
    m_joined.erase(std::remove(m_joined.begin(), m_joined.end(), &leaving), m_joined.end());
    SessionPlayerEntry gone;
    gone.m_Id = leaving.Id();
    for (PeerT* peer : m_joined) {
      peer->matchMaker.RemovePlayer(leaving.Id());
      peer->session->OnPlayerLost(&gone);
    }
  }

  void SetState(KIV::uint32 state) {
    for (PeerCore* peer : loop.m_peers) peer->matchMaker.m_state = state;
  }

  // Frames of the engine's fixed clock: every machine's match time and the stopwatches follow it,
  // each session is updated, and what they sent is delivered.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      const float step = clock.Tick();
      const auto now = static_cast<KIV::uint64>(std::llround(static_cast<double>(clock.GetTime()) * 1e6));
      Stopwatch::AdvanceManualClock(now - m_clockMicroseconds);
      m_clockMicroseconds = now;
      for (PeerT* peer : m_joined) peer->matchMaker.m_matchTime = m_matchStart + static_cast<KIV::uint32>(now / 1000);
      loop.m_now = static_cast<KIV::uint32>(now / 1000);
      for (PeerT* peer : m_joined) peer->session->Update(step);
      loop.Pump();
    }
  }
  void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60))); }

  Loopback loop;
  std::unique_ptr<PeerT> host;
  std::unique_ptr<PeerT> client;
  std::unique_ptr<PeerT> third;
  std::vector<PeerT*> m_joined;
  KIV::CFrameClock clock{KIV::EClockMode::FixedStep};
  KIV::uint64 m_clockMicroseconds = 0;
  KIV::uint32 m_matchStart = 1000;  // ms
};

using LoopbackSessionTest = BasicLoopbackTest<Peer>;

// Captures what the session's log prints meanwhile.
class SessionLogCapture {
 public:
  SessionLogCapture() {
    setenv("ZEPH_LOG", "/GAME/ONLINE/SESSION", 1);
    KIV::LogContext::ReloadFilter();
    testing::internal::CaptureStderr();
  }
  std::string Take() {
    const std::string text = testing::internal::GetCapturedStderr();
    unsetenv("ZEPH_LOG");
    KIV::LogContext::ReloadFilter();
    return text;
  }
};

template <class Record>
Bytes FixedBytes(const Record& record) {
  NET::BitStream stream;
  record.Write(stream);
  return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

}  // namespace SessionLoopback
