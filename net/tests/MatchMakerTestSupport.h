/*
 * Runs several match-makers in one process by giving NetMatchMakerBase replaceable parts:
 * TestMatchMaker overrides the factories for tasks and search, so the core's own state machine
 * drives PlainTask and ScriptedSearch objects that a test can inspect and change. An operation
 * begins a task, and Frame polls the socket, then updates the core, which steps the tasks that
 * belong to its state. The step hooks move the state on and end with Finish, while RecordingOwner
 * keeps what the core reports. Machines meet only through their loopback sockets, so they need
 * frames in turn with the clock moved between rounds, as MatchMakerTest::Frames does.
 */
#pragma once
// Match-makers for the tests: the match-maker core over a stand-in session, on its own loopback
// socket, with an owner that records every report, and plain tasks that play the part of the
// session tasks (create: host at once; join: connect, take the host's answer and lobby data; leave:
// close the connections, then clean up; start and end: walk their states). Each task writes its
// kind into the match-maker's step record whenever it is run.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/lobby/NetLobby.h"
#include "net/matchmaker/CNetMatchMakingCallback.h"
#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/session/CRN_NetHostList.h"
#include "net/session/CRN_NetSessionCreateFormat.h"
#include "net/session/CRN_NetSessionQueryFormat.h"
#include "net/session/INetHost.h"
#include "net/session/NetSessionSearch.h"
#include "net/transport/PoolAllocator.h"
#include "net/tests/LobbyTestSupport.h"
#include "net/transport/UGNetworkManager.h"

namespace NET::test {

// Reports are kept as plain strings in the order they come, so one vector comparison checks
// content, order and the absence of extra reports. State changes go to both lists; `states` lets a
// test check the walk without the member reports between them.
struct RecordingOwner : CNetMatchMakingCallback {
  std::vector<std::string> calls;  // "state 6", "error 8100005/13", "kicked 8100000/13", "added 1012", ...
  std::vector<int32_t> states;
  std::string lobbyData = "grid=22";
  // The code is printed in hexadecimal without a prefix and the detail in decimal: 0x8100005 with
  // 13 gives "error 8100005/13".
  static std::string Code(const char* what, uint32_t code, uint32_t detail) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %x/%u", what, code, detail);
    return text;
  }
  void OnLobbyDataRequested(CNetPlayerBase& p, BitStream& stream) override {
    calls.push_back("lobby data for " + std::to_string(p.GetPlayerId()));
    // Only the bytes are written, with neither a length nor a terminator; the joining side gets
    // the count through OnLobbyData.
    stream.WriteBytes(lobbyData.data(), static_cast<uint32_t>(lobbyData.size()));
  }
  void OnMemberReady(CNetPlayerBase& p) override { calls.push_back("ready " + std::to_string(p.GetPlayerId())); }
  void OnMemberReadyFinal(CNetPlayerBase&) override {}
  void OnMemberAdded(CNetPlayerBase& p) override { calls.push_back("added " + std::to_string(p.GetPlayerId())); }
  void OnMemberRemoved(CNetPlayerBase& p) override { calls.push_back("removed " + std::to_string(p.GetPlayerId())); }
  void OnStateChanged(int32_t state) override {
    states.push_back(state);
    calls.push_back("state " + std::to_string(state));
  }
  void OnError(uint32_t code, uint32_t detail) override { calls.push_back(Code("error", code, detail)); }
  void OnKicked(uint32_t code, uint32_t detail) override { calls.push_back(Code("kicked", code, detail)); }
  void OnStatsResult(bool success) override { calls.push_back(success ? "stats ok" : "stats failed"); }
  bool Called(const std::string& call) const {
    for (const std::string& c : calls) {
      if (c == call) return true;
    }
    return false;
  }
};

// The stand-in session whose update can report a failure with a status. A join takes the address
// given for its host; `ready` false stands for a service that never confirms.
struct ScriptedSession : FakeSession {
  // Returned by each Update. With -1 the core treats the session as failed and takes `status` as
  // the detail of the error.
  int updateResult = 0;
  uint32_t status = 0;
  bool ready = true;
  int creates = 0;
  int rowRemovals = 0;
  UGNetAddress hostAddress;
  std::vector<std::pair<const INetHost*, UGNetAddress>> endpoints;
  uint32_t GetStatus() const override { return status; }
  int Update() override { return updateResult; }
  bool IsReady() const override { return ready; }
  int Create(const CRN_NetSessionCreateFormat&) override { return ++creates, 0; }
  int Join(const INetHost& host) override {
    // Cleared first, so a host without an entry yields the default address and not the one of an
    // earlier join.
    hostAddress = UGNetAddress();
    // Hosts are matched by pointer, so an entry counts only for that very object. The loop runs to
    // its end, so of two entries for one host the later wins.
    for (const auto& [known, address] : endpoints) {
      if (known == &host) hostAddress = address;
    }
    return 0;
  }
  void RemoveRow() override { ++rowRemovals; }
  const UGNetAddress& GetHostAddress() const override { return hostAddress; }
};

// A found session for the scripted search; the tests tell it apart by its public slots.
struct ScriptedHost : INetHost {
  // The filled count is expected to be at most the total, since the free slots are their
  // difference: 4 in total with 1 filled leaves 3 free.
  ScriptedHost(int32_t total, int32_t filled) : totalPublic(total), filledPublic(filled) {}
  int32_t GetTotalPublic() const override { return totalPublic; }
  int32_t GetTotalPrivate() const override { return 0; }
  int32_t GetFreePublic() const override { return totalPublic - filledPublic; }
  int32_t GetFreePrivate() const override { return 0; }
  int32_t GetFilledPrivate() const override { return 0; }
  int32_t GetFilledPublic() const override { return filledPublic; }
  int32_t GetFilledTotal() const override { return filledPublic; }
  void GetAttribute(NetAttribute&, const char*) const override {}
  const char16_t* GetName(int& length) const override {
    length = 0;
    return u"";
  }
  int32_t GetMatchType() const override { return 2; }
  int32_t GetGameMode() const override { return 7; }
  int32_t GetExtraInfo() const override { return 0; }
  bool IsStarted() const override { return false; }
  int32_t GetAttributeInt32(const char*) const override { return 0; }
  int64_t GetAttributeInt64(const char*) const override { return 0; }
  int32_t GetAttributeFlag(const char*) const override { return 0; }
  uint64_t GetRowId() const override { return 0; }
  int32_t totalPublic;
  int32_t filledPublic;
};

// The service search played by the test: the hosts it finds (slot totals and fills), whether it
// refuses, fails or never answers.
struct SearchScript {
  // Each pair is the total, then the filled public slots: {4, 1} makes a host with three free
  // slots.
  std::vector<std::pair<int32_t, int32_t>> hosts;
  bool refuse = false;
  bool fail = false;
  bool silent = false;
  int searches = 0;
  int cancels = 0;
  // Called with each made host, so that the test can give it an address.
  std::function<void(const ScriptedHost&, size_t)> made;
};

// Holds a reference to the script, so a test can change the outcome while a search is running; the
// script must outlive the search.
struct ScriptedSearch : NetSessionSearch {
  explicit ScriptedSearch(SearchScript& s) : script(s) {}
  int Search(void*, const CNetSessionQueryFormatBase*, uint32_t, CNetHostListBase** destination, void*) override {
    ++script.searches;
    if (script.refuse) return kFailed;
    // Nothing is written yet. Update fills the destination later, so the caller's pointer has to
    // stay valid until the search finishes or Reset drops it.
    out = destination;
    return kRunning;
  }
  int Update() override {
    if (script.fail) return kFailed;
    // A failure is looked at before silence, so with both set the search fails. Without a
    // destination there is nothing to deliver, and the search goes on as running.
    if (script.silent || out == nullptr) return kRunning;
    CRN_NetHostList* list = CRN_NetHostList::Create();
    for (size_t i = 0; i < script.hosts.size(); ++i) {
      ScriptedHost* host = PoolNew<ScriptedHost>(script.hosts[i].first, script.hosts[i].second);
      list->Append(host);
      // The hook gets the same object that the list holds, so its address can be put into
      // ScriptedSession::endpoints, which compares pointers.
      if (script.made) script.made(*host, i);
    }
    *out = list;
    // One search delivers one list: a further Update finds no destination and cannot overwrite the
    // result.
    out = nullptr;
    return kFinished;
  }
  int Cancel() override { return ++script.cancels, kFinished; }
  void Reset() override { out = nullptr; }
  int GetLastError() const override { return 2; }
  SearchScript& script;
  CNetHostListBase** out = nullptr;
};

class TestMatchMaker;

// A session task whose behaviour sits in hooks. Begin, Step and the two join events count or store
// first and then call their hook if one is set, so a test can swap a hook or clear it and still
// read the counters.
struct PlainTask : NetSessionOperation {
  using Hook = std::function<void(PlainTask&)>;
  PlainTask(TestMatchMaker& owner, NetMatchMakerBase::ETask kind);
  void Begin() override {
    ++begins;
    if (begin) begin(*this);
  }
  void Step(float) override;
  void Fail() override {
    ++fails;
    NetSessionOperation::Fail();
  }
  void Reset() override {
    ++resets;
    NetSessionOperation::Reset();
  }
  void OnJoinAccepted() override {
    if (accepted) accepted(*this);
  }
  void OnLobbyData(const uint8_t* bytes, uint32_t count) override {
    // Copied with its count, so zero bytes survive and the text is still there when the join's
    // step 14 uses it in a later run.
    data.assign(reinterpret_cast<const char*>(bytes), count);
    if (lobbyData) lobbyData(*this);
  }
  // Only noted: the task keeps its step and goes on running.
  void Cancel() override { cancelled = true; }
  // Done: idle and no longer running.
  void Finish() {
    // Reset is virtual and counted, so each Finish also adds one to `resets`.
    SetRunning(false);
    Reset();
  }

  TestMatchMaker& mm;
  NetMatchMakerBase::ETask kind;
  Hook begin, step, accepted, lobbyData;
  std::string data;
  int begins = 0;
  int steps = 0;
  int fails = 0;
  int resets = 0;
  int frames = 0;
  bool cancelled = false;
};

// The kind is the index, so the names must stand in the order of ETask; the nine entries cover the
// values 0 to 8.
inline const char* TaskName(NetMatchMakerBase::ETask kind) {
  static const char* const names[] = {"clock", "game", "start", "search", "create", "end", "leave", "join", "quick"};
  return names[kind];
}

// Node id n, player id n + 1000.
class TestMatchMaker : public NetMatchMakerBase {
 public:
  // Without `init` the owner's Init comes later; Wire must follow it.
  // With `realTasks` the match-maker's own session tasks run, over the scripted session and search.
  explicit TestMatchMaker(uint64_t ownId, const char16_t* name = u"rider", bool withTasks = true, bool init = true,
                          bool realTasks = false)
      : id(ownId), m_name(name), m_withTasks(withTasks), m_realTasks(realTasks) {
    // The peer is started first, because Endpoint asks it for the port it was bound to.
    EXPECT_EQ(rak->Startup(0, "127.0.0.1", false), RakNet::RAKNET_STARTED);
    SetSession(&session);
    SetAddressResolver(&resolver);
    if (init) {
      // In the constructor's body the object already is a TestMatchMaker with its members built,
      // so virtual calls made by Init reach the overrides below.
      EXPECT_EQ(Init(&owner, 8, 0x10000000), 1);
      Wire();
    }
  }
  // The peer's transport on this machine's own socket, and the local identity.
  void Wire() {
    // ASSERT_NE returns from the function on failure, which GoogleTest allows only in functions
    // returning void, not in a constructor.
    ASSERT_NE(GetPeer(), nullptr);
    GetPeer()->GetTransport()->SetRakPeer(rak.get());
    // The seed is the node id: a machine repeats its own sequence in each run, while machines 11
    // and 12 start from different seeds.
    GetPeer()->GetTransport()->SetRandomSeed(static_cast<KIV::int32>(id));
    GetLobby().SetLocalIdentity(id, id + 1000, m_name);
  }
  ~TestMatchMaker() override {
    // Done here and not left to the base destructor, which runs only after the session, the owner
    // and the transport peer below have been destroyed.
    Shutdown();
    rak->Shutdown();
  }
  UGNetAddress Endpoint() const { return UGNetAddress(0, htonl(0x7F000001), htons(rak->GetBoundPort())); }
  // The cast is unchecked: it holds only for a machine made with tasks and without `realTasks`.
  PlainTask& Task(ETask kind) { return *static_cast<PlainTask*>(GetTask(kind)); }

  // The socket is polled before the update, so packets that have arrived count in this frame. The
  // seconds go to Update alone; the test clock is moved separately.
  void Frame(float seconds = 0.01f) {
    rak->PollSocket();
    stepped.clear();
    Update(seconds);
  }
  // The node ids of the active members, in list order.
  std::vector<uint64_t> Order() const {
    std::vector<uint64_t> order;
    for (const CNetClientBase* member : GetLobby().Members().Active()) order.push_back(member->GetNodeId());
    return order;
  }
  void CreateSession(int32_t totalPublic) {
    // The format is a member because the create task reads it through a pointer in a later frame,
    // after this call has returned.
    format.m_totalPublic = totalPublic;
    format.m_gameMode = 7;
    Create(format);
  }
  void JoinSession(const TestMatchMaker& host) {
    // Set before the Join, since the plain join task connects to this address and takes nothing
    // from `hostRecord`.
    joinAddress = host.Endpoint();
    Join(hostRecord);
  }
  using NetMatchMakerBase::RunTasks;

  uint64_t id;
  std::unique_ptr<RakNet::RakPeerInterface> rak = std::make_unique<RakNet::RakPeerInterface>();
  RecordingOwner owner;
  ScriptedSession session;
  NoResolver resolver;
  CRN_NetSessionCreateFormat format;
  UGNetAddress joinAddress;
  std::vector<std::string> stepped;  // the tasks run in the last frame
  int leaveFrames = 10;             // frames the leave waits for the disconnections

 protected:
  std::unique_ptr<NetSessionOperation> CreateTask(ETask kind) override {
    // Without tasks this returns null for each kind, whatever `realTasks` says.
    if (!m_withTasks) return nullptr;
    if (m_realTasks) return NetMatchMakerBase::CreateTask(kind);
    return std::make_unique<PlainTask>(*this, kind);
  }
  std::unique_ptr<NetSessionSearch> CreateSessionSearch() override { return std::make_unique<ScriptedSearch>(search); }

 public:
  SearchScript search;

 protected:

 private:
  struct NoHost : INetHost {
    int32_t GetTotalPublic() const override { return 0; }
    int32_t GetTotalPrivate() const override { return 0; }
    int32_t GetFreePublic() const override { return 0; }
    int32_t GetFreePrivate() const override { return 0; }
    int32_t GetFilledPrivate() const override { return 0; }
    int32_t GetFilledPublic() const override { return 0; }
    int32_t GetFilledTotal() const override { return 0; }
    void GetAttribute(NetAttribute&, const char*) const override {}
    const char16_t* GetName(int& length) const override {
      length = 0;
      return u"";
    }
    int32_t GetMatchType() const override { return 2; }
    int32_t GetGameMode() const override { return 7; }
    int32_t GetExtraInfo() const override { return 0; }
    bool IsStarted() const override { return false; }
    int32_t GetAttributeInt32(const char*) const override { return 0; }
    int64_t GetAttributeInt64(const char*) const override { return 0; }
    int32_t GetAttributeFlag(const char*) const override { return 0; }
    uint64_t GetRowId() const override { return 0; }
  };
  NoHost hostRecord;
  // Only the pointer is kept, so the text must last until Wire has run, which may be long after
  // construction.
  const char16_t* m_name;
  bool m_withTasks;
  bool m_realTasks;
};

// Defined after TestMatchMaker because the hooks use its members. They capture nothing and get the
// task as an argument, so a test can replace one without touching the others.
inline PlainTask::PlainTask(TestMatchMaker& owner, NetMatchMakerBase::ETask taskKind)
    : NetSessionOperation(owner, TaskName(taskKind)), mm(owner), kind(taskKind) {
  using MM = NetMatchMakerBase;
  switch (kind) {
    case MM::kCreateTask:
      begin = [](PlainTask& t) { t.mm.SetState(MM::kCreating); };
      step = [](PlainTask& t) {
        // SetFailed only marks the task; the core runs its Fail at the next update, and that
        // reports the error.
        if (t.mm.StartPeer() != 0) return t.SetFailed(MM::kErrorCreate, 13);
        t.mm.GetLobby().SetSlotTotals(t.Arguments().createFormat->m_totalPublic, 0);
        t.mm.GetPeer()->SetIsHost(true);
        t.mm.GetLobby().AddLocalMember();
        t.mm.SetState(MM::kLobby);
        t.mm.SetJoinable(true);
        t.Finish();
      };
      break;
    case MM::kJoinTask:
      begin = [](PlainTask& t) { t.mm.SetState(MM::kJoining); };
      step = [](PlainTask& t) {
        // The steps with work are 0 (connect), 8 (accepted: add the local member) and 14 (lobby
        // data in: enter the lobby). In 5 and 11 the task does nothing and waits for a hook to
        // move it on.
        if (t.GetStep() == 0) {
          if (t.mm.StartPeer() != 0) return t.SetFailed(MM::kErrorCreate, 13);
          BitStream request;
          t.mm.GetLobby().WriteJoinRequest(request, false);
          EXPECT_EQ(t.mm.GetPeer()->Connect(t.mm.joinAddress, &request), 2);
          t.SetStep(5);
        } else if (t.GetStep() == 8) {
          t.mm.GetLobby().AddLocalMember();
          t.mm.GetLobby().SendInGameFlag(false);
          t.SetStep(11);
        } else if (t.GetStep() == 14) {
          BitStream& out = t.mm.GetLobbyDataStream();
          // Emptied first, so that the stream holds this host's data alone and nothing of an
          // earlier session.
          out.Reset();
          out.WriteBytes(t.data.data(), static_cast<uint32_t>(t.data.size()));
          t.mm.GetLobby().SendJoined();
          t.mm.SetState(MM::kLobby);
          t.Finish();
        }
      };
      // The events only set the step; the work is done when the core next runs the task.
      accepted = [](PlainTask& t) { t.SetStep(8); };
      lobbyData = [](PlainTask& t) { t.SetStep(14); };
      break;
    case MM::kLeaveTask:
      begin = [](PlainTask& t) {
        // The task object is used again for later leaves, so the count has to start over.
        t.frames = 0;
        t.mm.SetState(MM::kLeaving);
      };
      step = [](PlainTask& t) {
        if (t.frames++ == 0) t.mm.GetPeer()->DisconnectAll(false);
        // With 10 leave frames the first run disconnects, runs one to nine return here, and the
        // tenth cleans up. The frames between let the disconnections go out.
        if (t.frames < t.mm.leaveFrames) return;
        // Cleaned up before the state changes, so the owner hears of state 0 when the session is
        // already gone.
        t.mm.CleanUp();
        t.mm.SetState(MM::kIdle);
        t.Finish();
      };
      break;
    case MM::kStartTask:
      begin = [](PlainTask& t) {
        // The host has one run more, in which it sends the start; a member skips that step.
        t.SetStep(t.mm.IsHost() ? 0 : 1);
        t.mm.SetState(MM::kStarting);
      };
      step = [](PlainTask& t) {
        if (t.GetStep() == 0) {
          t.mm.GetLobby().SendStart();
          t.SetStep(1);
        } else if (t.GetStep() == 1) {
          t.mm.SetState(MM::kStartSent);
          t.SetStep(2);
        } else {
          t.mm.SetState(MM::kInGame);
          t.Finish();
        }
      };
      break;
    case MM::kEndTask:
      begin = [](PlainTask& t) { t.mm.SetState(MM::kEnding); };
      step = [](PlainTask& t) {
        t.mm.SetState(MM::kEnded);
        t.Finish();
      };
      break;
    case MM::kSearchTask:
      // No step hook: the machine stays in this state until the test changes something.
      begin = [](PlainTask& t) { t.mm.SetState(MM::kSearching); };
      break;
    case MM::kQuickJoinTask:
      begin = [](PlainTask& t) { t.mm.SetState(MM::kQuickJoinSearching); };
      break;
    default:
      break;
  }
}

inline void PlainTask::Step(float) {
  // Counted and recorded before the hook runs, so a step that fails or changes the state is still
  // in the record.
  ++steps;
  mm.stepped.push_back(TaskName(kind));
  if (step) step(*this);
}

class MatchMakerTest : public ManualClockTest {
 protected:
  // Each round gives every machine one frame in list order, then moves the clock 10 ms, matching
  // Frame's default 0.01 s. Twelve rounds are 120 ms of test time.
  static void Frames(std::initializer_list<TestMatchMaker*> machines, int count) {
    for (int i = 0; i < count; ++i) {
      for (TestMatchMaker* machine : machines) machine->Frame();
      Advance(10);
    }
  }
};

}  // namespace NET::test
