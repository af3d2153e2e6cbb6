// The online modes' session states over two or three loopback machines: the lobby and race states
// telling the match-maker's session where the match is, the pre-race clock that sends everybody to
// the race, and the sprint season's lobby clock that follows the players coming and going.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "genericlib/events/Publisher.h"
#include "genericlib/events/TimerClockRegistry.h"
#include "online/Stopwatch.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/LobbyPreRaceSessionState.h"
#include "online/session/LobbySessionState.h"
#include "online/session/RaceSessionState.h"
#include "online/session/SprintSeasonLobbySessionState.h"
#include "online/session/TimerClockModule.h"
#include "online/session/VotingModule.h"
#include "online/tests/SessionLoopback.h"

namespace session_states_tests {

using namespace SessionLoopback;
using ONLINE::LobbyPreRaceSessionState;
using ONLINE::SprintSeasonLobbySessionState;
using ONLINE::TimerClockModule;

// The game-mode module as far as the sprint season's lobby hears from it.
class JoinModule : public ONLINE::IGameModeSessionModule {
 public:
  static const ClassID s_ClassID;
  using IGameModeSessionModule::IGameModeSessionModule;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnPlayerDataAdded(const ONLINE::SessionPlayerEntry*) override {}
  void OnPlayerDataUpdated(const ONLINE::SessionPlayerEntry*) override {}
  KIV::uint8 GetAllAgainInLobbyByte() override { return 0; }
  Publisher<ONLINE::IPlayerJoinObserver>* GetPlayerJoinPublisher() override { return &publisher; }
  void Joined(KIV::uint64 id) {
    publisher.Notify([id](ONLINE::IPlayerJoinObserver& o) { o.OnPlayerJoined(id); });
  }
  void Left(KIV::uint64 id) {
    publisher.Notify([id](ONLINE::IPlayerJoinObserver& o) { o.OnPlayerLeft(id); });
  }
  PublisherHelper<ONLINE::IPlayerJoinObserver> publisher;
};
inline const ClassID JoinModule::s_ClassID("StatesTestJoinModule", &ONLINE::IGameModeSessionModule::s_ClassID);

KIV::uint32 Hash(const char* text) { return CObjectId(text).GetHash(); }

class SessionStatesTest : public LoopbackSessionTest {
 protected:
  void SetUp() override {
    Stopwatch::UseManualClock(true);
    LoopbackSessionTest::SetUp();
    AddClocks(*host);
    AddClocks(*client);
  }
  void TearDown() override {
    third.reset();
    client.reset();
    host.reset();
    Stopwatch::UseManualClock(false);
  }
  void AddClocks(Peer& peer) {
    TimerClockModule* clocks = peer.Embed<TimerClockModule>(true);
    clocks->SetClockList(&lists[peer.Id()]);
    clocks->SetSynchronize(peer.Id() == kHostId ? 1 : 0);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      for (Peer* peer : m_joined) lists[peer->Id()].Advance(static_cast<float>(KIV::CFrameClock::kFixedStep));
    }
  }
  void RunMs(KIV::uint32 ms) { Run(static_cast<int>(ms / 16) + 2); }

  // The state registered on the peer's session and entered at its next update.
  template <class State, class... Args>
  State& Enter(Peer& peer, Args&&... args) {
    auto& owned = states[peer.Id()];
    owned.push_back(std::make_unique<State>(std::forward<Args>(args)...));
    State& state = static_cast<State&>(*owned.back());
    peer.session->RegisterState(&state);
    peer.session->RequestState(state.GetId());
    Run(1);
    EXPECT_EQ(peer.session->GetCurrentState(), &state);
    return state;
  }
  void Request(Peer& peer, const char* id) {
    peer.session->RequestState(CObjectId(id));
    Run(1);
  }
  // A match-data element of the peer's session, as the shipped online settings make it.
  static void AddMatchElement(Peer& peer, const char* name) {
    KVElement element;
    element.name = name;
    element.value.SetUInt(0xffffffffu);
    peer.session->GetMatchData().GetRoot().children.PushBack(element);
  }
  static KIV::uint32 MatchValue(Peer& peer, const char* name) {
    const KVElement* element = peer.session->GetMatchData().FindElement(name);
    return element != nullptr ? element->value.GetUInt() : 0;
  }

  std::map<KIV::uint64, TimerClockRegistry> lists;
  // Outlive the sessions, which TearDown destroys first (a current state leaves then).
  std::map<KIV::uint64, std::vector<std::unique_ptr<ONLINE::OnlineSessionBase::SessionState>>> states;
};

// The lobby and race states tell the match-maker's session where the match is; the host's value
// reaches the players with the match data. A client's entry sets nothing.
TEST_F(SessionStatesTest, TheLobbyAndRaceStatesPublishWhereTheMatchIs) {
  Join(*client);
  for (Peer* peer : {host.get(), client.get()}) AddMatchElement(*peer, "raceinfo");
  Enter<ONLINE::LobbySessionState>(*client);
  Run(1);
  EXPECT_EQ(MatchValue(*client, "raceinfo"), 0xffffffffu) << "a client publishes nothing";
  EXPECT_EQ(MatchValue(*host, "raceinfo"), 0xffffffffu);

  Enter<ONLINE::LobbySessionState>(*host);
  Run(1);
  EXPECT_EQ(MatchValue(*host, "raceinfo"), Hash("OnlineSessionLobby"));
  EXPECT_EQ(MatchValue(*client, "raceinfo"), Hash("OnlineSessionLobby")) << "broadcast with the match data";
  EXPECT_TRUE(client->recorder.Saw(ONLINE::kNoteMatchData, 0));

  Enter<ONLINE::RaceSessionState>(*host);
  Run(1);
  EXPECT_EQ(MatchValue(*host, "raceinfo"), Hash("OnlineSessionRace"));
  EXPECT_EQ(MatchValue(*client, "raceinfo"), Hash("OnlineSessionRace"));
  EXPECT_EQ(loop.refused, 0);
}

// Back in the lobby, the host stops a vote still running: no result is drawn and the client is
// left with no open vote either once the host's messages stop.
TEST_F(SessionStatesTest, TheHostsLobbyStopsARunningVote) {
  Join(*client);
  ONLINE::VotingModule& votes = *host->session->GetVotingModule();
  votes.CreateStage(1000);
  votes.SetStageOptions(1000, {1, 2, 3}, 100, 60000);
  votes.AnnounceStage(1000);
  RunMs(200);
  ASSERT_TRUE(votes.HasStage(1000));
  Enter<ONLINE::LobbySessionState>(*host);
  EXPECT_FALSE(votes.HasStage(1000));
  RunMs(1000);
  EXPECT_FALSE(votes.HasResult(1000));
}

// The rider-selection clock is shared: the host's expiry sends everybody to the race once; a
// client's clock runs out too but sends nobody. Entering again restarts it from zero.
TEST_F(SessionStatesTest, ThePreRaceClockSendsEverybodyToTheRaceOnceOnTheHost) {
  Join(*client);
  constexpr KIV::uint32 kSelectionMs = 1000;
  auto& hostState = Enter<LobbyPreRaceSessionState>(*host, kSelectionMs);
  auto& clientState = Enter<LobbyPreRaceSessionState>(*client, kSelectionMs);
  EXPECT_TRUE(hostState.GetClock().IsRunning());
  EXPECT_TRUE(clientState.GetClock().IsRunning());
  EXPECT_GT(hostState.GetClock().GetRemaining(), 0u);
  RunMs(kSelectionMs / 2);
  EXPECT_EQ(host->matchMaker.m_startRequests, 0);

  RunMs(kSelectionMs);
  EXPECT_EQ(clientState.GetClock().GetRemaining(), 0u);
  EXPECT_EQ(host->matchMaker.m_startRequests, 1);
  EXPECT_TRUE(host->recorder.Saw(ONLINE::kNoteGoingToRace, 0));
  EXPECT_EQ(client->matchMaker.m_startRequests, 0) << "a client's expiry sends nobody";
  RunMs(500);
  EXPECT_EQ(host->matchMaker.m_startRequests, 1) << "once per entry";

  // Out and in again: the clock starts over and leaves the clock list while the state is left.
  Request(*host, ONLINE::DefaultSessionState::kId);
  EXPECT_EQ(lists[kHostId].Find(hostState.GetClock().GetId()), nullptr);
  EXPECT_FALSE(hostState.IsHandled());
  host->session->RequestState(CObjectId(LobbyPreRaceSessionState::kId));
  Run(1);
  EXPECT_GT(hostState.GetClock().GetRemaining(), kSelectionMs - 50);
  RunMs(kSelectionMs + 100);
  EXPECT_EQ(host->matchMaker.m_startRequests, 2);
}

// The sprint season's lobby: a second player starts the 90-second clock, the player leaving again
// stops it, a third joining while it runs does not restart it; a host alone never starts the vote.
TEST_F(SessionStatesTest, TheSprintSeasonLobbyClockFollowsThePlayers) {
  JoinModule* mode = host->Embed<JoinModule>();
  auto& lobby = Enter<SprintSeasonLobbySessionState>(*host);
  EXPECT_FALSE(lobby.IsRunning()) << "a host alone";

  Join(*client);
  mode->Joined(kClientId);
  ASSERT_TRUE(lobby.IsRunning());
  EXPECT_EQ(lobby.GetClock().GetRemaining(), SprintSeasonLobbySessionState::kLobbyTimeMs);
  RunMs(30000);
  const KIV::uint32 left = lobby.GetClock().GetRemaining();
  EXPECT_LT(left, 61000u);

  Peer& third = AddThird();
  AddClocks(third);
  Join(third);
  mode->Joined(kThirdId);
  EXPECT_EQ(lobby.GetClock().GetRemaining(), left) << "a third player does not restart it";

  Leave(third);
  mode->Left(kThirdId);
  EXPECT_TRUE(lobby.IsRunning()) << "two players are still in";
  Leave(*client);
  mode->Left(kClientId);
  EXPECT_FALSE(lobby.IsRunning());
  EXPECT_FALSE(lobby.GetClock().IsRunning());
  RunMs(90000);
  EXPECT_FALSE(lobby.HasExpired()) << "a host alone never starts the vote";
}

// The clock runs out on the host and on the client alike; only the host acts on it.
TEST_F(SessionStatesTest, TheSprintSeasonLobbyClockRunsOutOnTheHostOnly) {
  host->Embed<JoinModule>();
  client->Embed<JoinModule>();
  Join(*client);
  auto& hostLobby = Enter<SprintSeasonLobbySessionState>(*host);
  auto& clientLobby = Enter<SprintSeasonLobbySessionState>(*client);
  ASSERT_TRUE(hostLobby.IsRunning());
  ASSERT_TRUE(clientLobby.IsRunning());
  RunMs(SprintSeasonLobbySessionState::kLobbyTimeMs - 1000);
  EXPECT_FALSE(hostLobby.HasExpired());
  RunMs(1100);
  EXPECT_EQ(clientLobby.GetClock().GetRemaining(), 0u);
  EXPECT_TRUE(hostLobby.HasExpired());
  EXPECT_FALSE(clientLobby.HasExpired());
  EXPECT_TRUE(hostLobby.IsRunning()) << "the run stays set until the lobby is left";
}

// Leaving the lobby stops its clock and its hearing of joins: a player joining during the race does
// not start the next lobby's clock.
TEST_F(SessionStatesTest, LeavingTheSprintSeasonLobbyStopsItsClock) {
  JoinModule* mode = host->Embed<JoinModule>();
  Join(*client);
  auto& lobby = Enter<SprintSeasonLobbySessionState>(*host);
  ASSERT_TRUE(lobby.IsRunning()) << "entered with two players";
  Request(*host, ONLINE::DefaultSessionState::kId);
  EXPECT_FALSE(lobby.IsRunning());
  EXPECT_EQ(lists[kHostId].Find(lobby.GetClock().GetId()), nullptr);
  mode->Joined(kThirdId);
  EXPECT_FALSE(lobby.GetClock().IsRunning());
}

}  // namespace session_states_tests
