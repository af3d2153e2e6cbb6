// The game-mode module's base: the session finds it as the game mode's module, its lobby is pending
// from the join until the init end, and its observers hear of players joining and leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/events/Subscriber.h"
#include "online/session/BaseGameModeSessionModule.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::BaseGameModeSessionModule;

class TestGameMode : public BaseGameModeSessionModule {
 public:
  static const ClassID s_ClassID;
  using BaseGameModeSessionModule::BaseGameModeSessionModule;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Event 1 reaches the observers as OnPlayerJoined, which the second test below relies on.
  void OnPlayerDataAdded(const SessionPlayerEntry* entry) override { PublishEvent1(entry); }
  void OnPlayerDataUpdated(const SessionPlayerEntry*) override {}
  KIV::uint8 GetAllAgainInLobbyByte() override { return 0; }
  // Event 2 is heard as leaving and event 3 as left. Swapping the two calls would break the order
  // the log is compared with.
  void OnPlayerLeft(const SessionPlayerEntry* entry) override {
    PublishEvent2(entry);
    PublishEvent3(entry);
  }
  void AddLocalPlayer() override {}
  void WriteState(const SessionPlayerEntry*, NET::BitStream&) override {}
  bool HasState() const override { return true; }
  bool ReadState(const NET::BitStream&) override { return true; }
  void SendRaceResults() override {}
  bool OnRaceResults(const NET::BitStream&, KIV::uint64) override { return true; }
  void BuildGrid() override {}
  void SendRaceSetup() override {}
  const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const override { return nullptr; }
  bool OnRaceSetup(const NET::BitStream&, KIV::uint64) override { return true; }
};
const ClassID TestGameMode::s_ClassID("TestGameMode", &BaseGameModeSessionModule::s_ClassID);

// Keeps one text for each call in the order heard, so a single comparison checks kind, id and
// order together.
class JoinLog : public ONLINE::IPlayerJoinObserver {
 public:
  void OnPlayerJoined(KIV::uint64 id) override { events.push_back("joined " + std::to_string(id)); }
  void OnPlayerLeaving(KIV::uint64 id) override { events.push_back("leaving " + std::to_string(id)); }
  void OnPlayerLeft(KIV::uint64 id) override { events.push_back("left " + std::to_string(id)); }
  std::vector<std::string> events;
};

TEST_F(LoopbackSessionTest, TheGameModeModulesLobbyIsPendingFromTheJoinToTheInitEnd) {
  // Embedded before the join, so that the module is there to see it and the state before it can be
  // checked.
  TestGameMode* mode = client->Embed<TestGameMode>();
  EXPECT_EQ(client->session->Find<ONLINE::IGameModeSessionModule>(), mode);
  EXPECT_FALSE(mode->IsPending()) << "not joined yet";
  Join(*client);
  EXPECT_TRUE(mode->IsPending());
  mode->OnInitEnd();
  EXPECT_FALSE(mode->IsPending());
}

TEST(GameModeModule, ObserversHearOfPlayersJoiningAndLeaving) {
  TestGameMode mode;
  JoinLog log;
  // Declared after the log it points to, so it is destroyed before the log is.
  SubscriberHelper<ONLINE::IPlayerJoinObserver> subscription(&log);
  mode.AddSubscriber(&subscription);
  // A null subscriber has to be ignored: the events published below must neither crash nor add to
  // the log.
  mode.AddSubscriber(nullptr);
  SessionPlayerEntry entry;
  entry.m_Id = 42;
  mode.OnPlayerDataAdded(&entry);
  mode.OnPlayerLeft(&entry);
  // A null entry has no id to report. The log must still hold just the three events of player 42.
  mode.PublishEvent1(nullptr);
  EXPECT_EQ(log.events, (std::vector<std::string>{"joined 42", "leaving 42", "left 42"}));
}

}  // namespace
