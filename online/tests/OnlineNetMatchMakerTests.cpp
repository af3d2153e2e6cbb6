// The network layer's match-maker as the online manager sees it: the formats it converts, the
// match-making events it reports, the player entries and welcome stream of a session joined over
// loopback, and the host leaving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <jansson.h>

#include "net/session/CRN_NetHost.h"
#include "net/tests/MatchMakerTestSupport.h"
#include "online/OnlineNetMatchMaker.h"

namespace online_net_match_maker_tests {

using NET::test::TestMatchMaker;
using ONLINE::OnlineNetMatchMaker;
using ONLINE::SessionFormat;
using ONLINE::SessionPlayerEntry;

struct RecordingManager : ONLINE::IMatchMakingCallback {
  std::vector<std::string> calls;
  std::string welcome = "welcome";
  static std::string Who(const SessionPlayerEntry* p) { return p != nullptr ? std::to_string(p->m_Id) : "none"; }
  bool OnJoinRequest(const SessionPlayerEntry* p, NET::BitStream& stream) override {
    calls.push_back("join request " + Who(p));
    stream.WriteBytes(welcome.data(), static_cast<KIV::uint32>(welcome.size()));
    return true;
  }
  void OnPlayerJoined(const SessionPlayerEntry* p) override { calls.push_back("joined " + Who(p)); }
  void OnPlayerRemoved(const SessionPlayerEntry* p) override { calls.push_back("removed " + Who(p)); }
  void OnPlayerLost(const SessionPlayerEntry* p) override { calls.push_back("lost " + Who(p)); }
  void OnPlayerAdded(const SessionPlayerEntry* p) override { calls.push_back("added " + Who(p)); }
  void OnSessionNotice13() override {}
  void OnStateChange(KIV::uint32 state) override { calls.push_back("state " + std::to_string(state)); }
  void OnError(KIV::uint32 code, KIV::uint32 reason) override {
    calls.push_back(NET::test::RecordingOwner::Code("error", code, reason));
  }
  void OnSessionError(KIV::uint32 code, KIV::uint32 reason) override {
    calls.push_back(NET::test::RecordingOwner::Code("session error", code, reason));
  }
  void OnOnlineStatus(bool) override {}
  void OnSessionNotice14Ex(KIV::int32) override {}
  void OnSessionNotice14() override {}
  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// A match-maker of the tests behind the online side, started by the manager's callback.
struct Machine {
  TestMatchMaker* mm;
  OnlineNetMatchMaker online;
  RecordingManager manager;
  Machine(KIV::uint64 id, const char16_t* name)
      : mm(new TestMatchMaker(id, name, true, false)), online(std::unique_ptr<NET::NetMatchMakerBase>(mm)) {
    online.SetCallback(&manager, 8, 0x10000000);
    mm->Wire();
  }
  ~Machine() { online.SetCallback(nullptr, 0, 0); }
};

class OnlineMatchMaker : public NET::test::MatchMakerTest {
 protected:
  static void Frames(std::initializer_list<Machine*> machines, int count) {
    for (int i = 0; i < count; ++i) {
      for (Machine* m : machines) {
        m->mm->rak->PollSocket();
        m->online.Update(0.01f);
      }
      Advance(10);
    }
  }
};

TEST(OnlineMatchMakerFormats, SessionFormatsBecomeTheMatchMakersFormats) {
  SessionFormat format;
  format.m_MatchType = 3;
  format.m_PlayerLimit = 12;
  format.m_GameModeCode = 102;
  format.m_Options[0] = 1;
  format.m_Filter = "track";
  ASSERT_TRUE(format.AddAttribute("TRACK", NET::NetAttribute(7)));
  format.m_Attributes.emplace_back(std::string(40, 'x'), NET::NetAttribute(1));  // longer than a key holds
  NET::CRN_NetSessionCreateFormat create;
  OnlineNetMatchMaker::ToCreateFormat(format, create);
  EXPECT_EQ(create.m_matchType, 3);
  EXPECT_EQ(create.m_totalPublic, 12);
  EXPECT_EQ(create.m_gameMode, 102);
  EXPECT_EQ(create.m_joinInProgress, 1);
  EXPECT_EQ(create.GetCount(), 1) << "the over-long name is left out";
  ASSERT_NE(create.Find("TRACK"), nullptr);
  EXPECT_EQ(create.Find("TRACK")->GetInt32Value(), 7);

  NET::CRN_NetSessionQueryFormat query;
  format.m_PlayerLimit = -4;
  OnlineNetMatchMaker::ToQueryFormat(format, query);
  EXPECT_EQ(query.m_maxPlayers, 0u) << "a negative limit means any";
  EXPECT_EQ(query.m_gameMode, 102);
  EXPECT_EQ(std::string(query.m_filterText.c_str()), "track");
  EXPECT_EQ(query.GetCount(), 1);
}

// A session row found on the service: its published attributes reach the found session, numbers
// that fit 32 bits as 32-bit values (the service keeps no width), wider ones as 64-bit, texts as
// texts; the service's own members stay out.
TEST(OnlineMatchMakerFormats, AFoundRowHandsItsPublishedAttributesOn) {
  json_error_t error;
  json_t* row = json_loads(R"({"__rowId": -5046140696367902919, "__gameId": "Trelmo", "mi_eSessionMatchType": 1,
      "mi_uiGameMode": 0, "TOTALPUBLIC": 12, "FILLEDPUBLIC": 1, "CATEGORY": -1425399942, "TRACK_POLICY": 4043590043,
      "WIDE": 8589934592, "GS_SYS_KEY_MAPNAME": "UNDEFINED STAGE", "m_bStarted": false})",
                           0, &error);
  ASSERT_NE(row, nullptr) << error.text;
  std::string why;
  ASSERT_TRUE(NET::CRN_NetHost::CheckRow(row, why)) << why;
  NET::CRN_NetHost host(row);
  json_decref(row);
  ONLINE::FoundSession found;
  OnlineNetMatchMaker::ToFoundSession(host, found);
  EXPECT_EQ(found.m_Value64, static_cast<KIV::uint64>(-5046140696367902919ll));
  struct Expected {
    const char* name;
    NET::NetAttribute::EType type;
    KIV::int64 value;
  };
  for (const Expected& e : {Expected{"mi_eSessionMatchType", NET::NetAttribute::kInt32, 1},
                            Expected{"mi_uiGameMode", NET::NetAttribute::kInt32, 0},
                            Expected{"CATEGORY", NET::NetAttribute::kInt32, -1425399942},
                            Expected{"TRACK_POLICY", NET::NetAttribute::kInt32, static_cast<KIV::int32>(4043590043u)},
                            Expected{"WIDE", NET::NetAttribute::kInt64, 8589934592ll}}) {
    SCOPED_TRACE(e.name);
    const NET::NetAttribute* attribute = found.m_Attributes.Find(e.name);
    ASSERT_NE(attribute, nullptr);
    ASSERT_EQ(attribute->GetType(), e.type);
    EXPECT_EQ(e.type == NET::NetAttribute::kInt32 ? attribute->GetInt32Value() : attribute->GetInt64Value(), e.value);
  }
  const NET::NetAttribute* map = found.m_Attributes.Find("GS_SYS_KEY_MAPNAME");
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->GetText(), nullptr);
  EXPECT_STREQ(map->GetText(), "UNDEFINED STAGE");
  for (const char* own : {"__rowId", "__gameId"}) EXPECT_EQ(found.m_Attributes.Find(own), nullptr) << own;
}

TEST_F(OnlineMatchMaker, AJoinedSessionListsItsPlayersAndTheHostLeavingIsReported) {
  Machine host(11, u"Host");
  Machine ana(12, u"Ana");
  // A welcome of a full lobby's size: more than a stream's inline buffer holds.
  host.manager.welcome = "welcome" + std::string(3000, 'x');
  ASSERT_TRUE(host.online.IsInitialised());
  SessionFormat create;
  create.m_PlayerLimit = 4;
  ASSERT_TRUE(host.online.CreateSession(create));
  EXPECT_FALSE(host.online.CreateSession(create)) << "only when idle";
  Frames({&host, &ana}, 2);
  EXPECT_EQ(host.online.GetState(), 6u);
  EXPECT_TRUE(host.online.IsHost());
  ana.mm->JoinSession(*host.mm);
  Frames({&host, &ana}, 12);

  EXPECT_EQ(host.manager.calls, (std::vector<std::string>{"state 2", "state 6", "join request 1012", "added 1012"}));
  EXPECT_EQ(ana.manager.calls, (std::vector<std::string>{"state 3", "added 1011", "state 6"}));
  // The host's welcome as the manager and the session read it: the match-maker's message byte
  // first, from its start; a second look finds it where its reader left it.
  const NET::BitStream* welcome = ana.online.GetWelcomeStream();
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(welcome->GetData()), welcome->GetByteLength()),
            "\x03" + host.manager.welcome);
  EXPECT_EQ(welcome->GetPosition(), 0u);
  EXPECT_EQ(welcome->ReadUInt8(), 3u);
  EXPECT_EQ(welcome->ReadUInt8(), static_cast<KIV::uint8>('w'));
  EXPECT_FALSE(welcome->HasFailed());
  EXPECT_EQ(ana.online.GetWelcomeStream(), welcome);
  EXPECT_EQ(welcome->GetPosition(), 16u);
  ana.online.ReleaseWelcomeStream();
  EXPECT_EQ(ana.online.GetWelcomeStream(), nullptr);

  for (Machine* m : {&host, &ana}) {
    SCOPED_TRACE(m->mm->id);
    std::vector<SessionPlayerEntry*> players;
    m->online.GetPlayers(players);
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0]->m_Id, 1011u);
    EXPECT_EQ(players[0]->m_Name, u"Host");
    EXPECT_EQ(players[1]->m_Name, u"Ana");
    EXPECT_EQ(m->online.GetHostEntry(), players[0]);
    EXPECT_EQ(m->online.GetEntry(1012), players[1]);
    EXPECT_EQ(m->online.GetEntry(4242), nullptr);
    EXPECT_EQ(m->online.GetPlayerCount(), 2);
  }
  EXPECT_EQ(ana.online.GetLocalEntry()->m_Id, 1012u);

  // The acknowledgement reaches the host's manager as the player's arrival.
  ana.online.SendJoinAck();
  Frames({&host, &ana}, 4);
  EXPECT_TRUE(host.manager.Called("joined 1012"));
  EXPECT_FALSE(ana.online.Kick(1011, 1)) << "only the host kicks";

  host.online.Leave();
  Frames({&host, &ana}, 80);
  EXPECT_TRUE(ana.manager.Called("session error 8100000/13")) << "the host was lost";
  EXPECT_EQ(ana.online.GetState(), 0u);
  EXPECT_EQ(host.online.GetState(), 0u);
  std::vector<SessionPlayerEntry*> left;
  host.online.GetPlayers(left);
  EXPECT_TRUE(left.empty());
}

// The lobby's start only closes the session to joins: the other players stay in the lobby (they go
// on to the track vote, not the race); the start for the race, from there, takes everybody in game.
TEST_F(OnlineMatchMaker, TheLobbysStartClosesTheSessionAndTheNextStartTakesEverybodyInGame) {
  Machine host(11, u"Host");
  Machine ana(12, u"Ana");
  SessionFormat create;
  create.m_PlayerLimit = 4;
  ASSERT_TRUE(host.online.CreateSession(create));
  Frames({&host, &ana}, 2);
  ana.mm->JoinSession(*host.mm);
  Frames({&host, &ana}, 12);
  ana.online.SendJoinAck();
  Frames({&host, &ana}, 4);
  ASSERT_EQ(ana.online.GetState(), 6u);

  host.online.StartGame();
  Frames({&host, &ana}, 20);
  EXPECT_EQ(host.online.GetState(), 8u);
  EXPECT_EQ(ana.online.GetState(), 6u) << "nobody leaves the lobby for the game yet";
  EXPECT_FALSE(ana.manager.Called("state 12"));

  host.online.StartGame();
  Frames({&host, &ana}, 60);
  for (Machine* m : {&host, &ana}) {
    SCOPED_TRACE(m->mm->id);
    EXPECT_TRUE(m->manager.Called("state 12")) << "the start was sent";
    EXPECT_EQ(m->online.GetState(), 13u);
  }
}

}  // namespace online_net_match_maker_tests
