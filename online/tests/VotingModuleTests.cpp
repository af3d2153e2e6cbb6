// The session's vote on the next track over two or three loopback machines: votes counted on every
// peer, ties and empty votes drawn, late joiners brought up to date, the host leaving, and the
// refusals of messages no peer should have sent.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "genericlib/events/TimerClockRegistry.h"
#include "online/Stopwatch.h"
#include "online/session/SessionMessages.h"
#include "online/session/TimerClockModule.h"
#include "online/session/VotingModule.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::TimerClockModule;
using ONLINE::VotingModule;
using ONLINE::VotingStage;

constexpr KIV::uint32 kVote = VotingModule::kTrackVoting;
constexpr KIV::uint32 kAnnounceMs = 500;
constexpr KIV::uint32 kVotingMs = 2000;
const std::vector<KIV::uint32> kTracks = {0xA1, 0xB2, 0xC3};

// Each machine's session with its shared clocks in a list the test advances, as the application's
// clock registry does.
class VotingTest : public LoopbackSessionTest {
 protected:
  void SetUp() override {
    Stopwatch::UseManualClock(true);
    SessionLoopback::LoopbackSessionTest::SetUp();
    AddClocks(*host);
    AddClocks(*client);
    Join(*client);
  }
  // The sessions' clock modules leave their lists as they go, so the sessions go before the lists.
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
  Peer& JoinThird() {
    Peer& peer = AddThird();
    AddClocks(peer);
    Join(peer);
    return peer;
  }
  static VotingModule& Votes(Peer& peer) { return *peer.session->GetVotingModule(); }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      for (Peer* peer : m_joined) lists[peer->Id()].Advance(static_cast<float>(KIV::CFrameClock::kFixedStep));
    }
  }
  // The clocks step whole milliseconds (16 a frame); one frame more lets the sessions see the end.
  void RunMs(KIV::uint32 ms) { Run(static_cast<int>(ms / 16) + 2); }

  // The host sets up the track vote, announces it and runs until it opens.
  void Open(const std::vector<KIV::uint32>& options = kTracks, KIV::uint32 id = kVote) {
    VotingModule& votes = Votes(*host);
    votes.CreateStage(id);
    votes.SetStageOptions(id, options, kAnnounceMs, kVotingMs);
    votes.AnnounceStage(id);
    RunMs(kAnnounceMs);
    ASSERT_EQ(votes.FindStage(id)->GetState(), VotingStage::kVoting);
  }
  // Until the voting clock ran out and the result was archived everywhere.
  void Close() { RunMs(kVotingMs + 100); }

  static bool SawVotingNote(const Peer& peer, int kind) { return peer.recorder.Saw(ONLINE::kNoteVoting, kind); }

  template <class Record>
  bool Deliver(Peer& to, const Record& record, KIV::uint64 sender) {
    NET::BitStream stream;
    EXPECT_TRUE(ONLINE::WriteMessage(record, stream));
    const Bytes bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
    return to.table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), sender);
  }
  static ONLINE::MsgVotingCast Cast(KIV::uint64 voter, KIV::uint32 index, KIV::uint32 id = kVote) {
    ONLINE::MsgVotingCast cast;
    cast.m_VoterId = voter;
    cast.m_VotingId = id;
    cast.m_OptionIndex = index;
    return cast;
  }

  std::map<KIV::uint64, TimerClockRegistry> lists;
};

TEST_F(VotingTest, VotesAreCountedOnEveryPeerAndTheWinnerIsArchivedEverywhere) {
  Peer& third = JoinThird();
  Open();
  for (Peer* peer : {host.get(), client.get(), &third}) {
    EXPECT_EQ(Votes(*peer).GetOptionCount(kVote), 3u);
    EXPECT_EQ(Votes(*peer).GetOption(kVote, 2), 0xC3u);
    EXPECT_TRUE(SawVotingNote(*peer, VotingModule::kOpened));
  }
  // Before any vote a client shows the first option.
  EXPECT_EQ(Votes(*client).GetWinningOption(kVote), 0xA1u);

  EXPECT_TRUE(Votes(*host).CastVote(kVote, 2));
  EXPECT_TRUE(Votes(*client).CastVote(kVote, 2));
  EXPECT_TRUE(Votes(third).CastVote(kVote, 0));
  Run(1);
  for (Peer* peer : {host.get(), client.get(), &third}) {
    EXPECT_EQ(Votes(*peer).GetVoteCount(kVote, 2), 2u) << std::hex << peer->Id();
    EXPECT_EQ(Votes(*peer).GetVoteCount(kVote, 0), 1u) << std::hex << peer->Id();
    EXPECT_EQ(Votes(*peer).GetVoteCount(kVote, 9), 0u);
  }
  EXPECT_EQ(Votes(*client).GetLocalVote(kVote), 2);
  EXPECT_EQ(Votes(third).GetLocalVote(kVote), 0);
  EXPECT_EQ(Votes(*host).GetWinningOption(kVote), 0xC3u);
  EXPECT_GT(Votes(*client).GetRemainingTime(kVote), 0u);

  Close();
  for (Peer* peer : {host.get(), client.get(), &third}) {
    EXPECT_FALSE(Votes(*peer).HasStage(kVote));
    ASSERT_TRUE(Votes(*peer).HasResult(kVote)) << std::hex << peer->Id();
    EXPECT_EQ(Votes(*peer).GetResultWinner(kVote), 2);
    EXPECT_EQ(Votes(*peer).GetResultOptionCount(kVote), 3u);
    EXPECT_EQ(Votes(*peer).GetResultOption(kVote, 2), 0xC3u);
    EXPECT_EQ(Votes(*peer).GetResultOption(kVote, 3), 0u);
    EXPECT_TRUE(SawVotingNote(*peer, VotingModule::kResults));
  }
  EXPECT_EQ(loop.refused, 0);
  Votes(*client).ClearResults();
  EXPECT_FALSE(Votes(*client).HasResult(kVote));
}

TEST_F(VotingTest, AVoteChangedCountsOnceForTheSecondOption) {
  Open();
  EXPECT_TRUE(Votes(*client).CastVote(kVote, 0));
  Run(1);
  EXPECT_TRUE(Votes(*client).CastVote(kVote, 1));
  Run(1);
  for (Peer* peer : {host.get(), client.get()}) {
    EXPECT_EQ(Votes(*peer).GetVoteCount(kVote, 0), 0u);
    EXPECT_EQ(Votes(*peer).GetVoteCount(kVote, 1), 1u);
  }
  Close();
  EXPECT_EQ(Votes(*host).GetResultWinner(kVote), 1);
  EXPECT_EQ(Votes(*client).GetResultWinner(kVote), 1);
}

TEST_F(VotingTest, WithoutVoteChangesTheVotingEndsOnceEveryoneVoted) {
  Open();
  for (Peer* peer : {host.get(), client.get()}) {
    // The host's list decides when the vote ends; a client keeps its own in step.
    Votes(*peer).FindStage(kVote)->SetVoteChange(false);
  }
  EXPECT_TRUE(Votes(*host).CastVote(kVote, 1));
  EXPECT_FALSE(Votes(*host).CastVote(kVote, 2)) << "a second vote without vote changes";
  EXPECT_TRUE(Votes(*client).CastVote(kVote, 1));
  Run(3);
  ASSERT_TRUE(Votes(*client).HasResult(kVote)) << "the vote ends before its clock";
  EXPECT_EQ(Votes(*client).GetResultWinner(kVote), 1);
  EXPECT_EQ(Votes(*host).GetVoteCount(kVote, 2), 0u);
}

// The draws of ties and empty votes over many seeds: only the tied options ever win, every one of
// them can, and one seed always gives the same winner on every peer.
TEST_F(VotingTest, TiesAndEmptyVotesAreDrawnFromTheSeededGenerator) {
  struct Case {
    const char* name;
    std::vector<std::pair<Peer*, KIV::uint32>> votes;
    std::set<int> possible;
  };
  const std::vector<Case> cases = {
      {"two tied, a third without votes", {{host.get(), 0}, {client.get(), 2}}, {0, 2}},
      {"no votes", {}, {0, 1, 2}},
      {"a single vote", {{client.get(), 1}}, {1}},
  };
  KIV::uint32 id = 2000;
  for (const Case& test : cases) {
    std::set<int> seen;
    std::map<KIV::uint32, int> bySeed;
    for (int round = 0; round < 2; ++round) {
      for (KIV::uint32 seed = 1; seed <= 24; ++seed) {
        Votes(*host).SetRandomSeed(seed * 7919u);
        Open(kTracks, ++id);
        for (const auto& [peer, index] : test.votes) EXPECT_TRUE(Votes(*peer).CastVote(id, index));
        Close();
        ASSERT_TRUE(Votes(*client).HasResult(id)) << test.name;
        const int winner = Votes(*client).GetResultWinner(id);
        EXPECT_EQ(winner, Votes(*host).GetResultWinner(id)) << test.name;
        EXPECT_TRUE(test.possible.count(winner)) << test.name << ": option " << winner;
        if (round == 0) bySeed[seed] = winner;
        else EXPECT_EQ(bySeed[seed], winner) << test.name << ": seed " << seed << " drew differently";
        seen.insert(winner);
      }
    }
    EXPECT_EQ(seen, test.possible) << test.name;
  }
}

TEST_F(VotingTest, APlayerJoiningDuringTheVoteGetsItsStateAndTheResult) {
  Open();
  EXPECT_TRUE(Votes(*host).CastVote(kVote, 1));
  EXPECT_TRUE(Votes(*client).CastVote(kVote, 1));
  RunMs(600);
  const KIV::uint32 hostLeft = Votes(*host).GetRemainingTime(kVote);
  Peer& third = JoinThird();
  ASSERT_TRUE(Votes(third).HasStage(kVote));
  EXPECT_EQ(Votes(third).FindStage(kVote)->GetState(), VotingStage::kJoinedLate);
  EXPECT_TRUE(SawVotingNote(third, VotingModule::kLateJoinState));
  EXPECT_EQ(Votes(third).GetOptionCount(kVote), 3u);
  EXPECT_EQ(Votes(third).GetVoteCount(kVote, 1), 2u);
  EXPECT_EQ(Votes(third).FindStage(kVote)->GetVotes().size(), 2u);
  EXPECT_NEAR(static_cast<double>(Votes(third).GetRemainingTime(kVote)), hostLeft, 100.0);
  // Joined late, he watches: his vote is not taken.
  EXPECT_FALSE(Votes(third).CastVote(kVote, 0));
  Close();
  ASSERT_TRUE(Votes(third).HasResult(kVote));
  EXPECT_EQ(Votes(third).GetResultWinner(kVote), 1);
}

TEST_F(VotingTest, APlayerJoiningDuringTheAnnouncementVotesWithTheOthers) {
  VotingModule& votes = Votes(*host);
  votes.CreateStage(kVote);
  votes.SetStageOptions(kVote, kTracks, kAnnounceMs, kVotingMs);
  votes.AnnounceStage(kVote);
  Run(6);
  Peer& third = JoinThird();
  ASSERT_TRUE(Votes(third).HasStage(kVote));
  EXPECT_EQ(Votes(third).FindStage(kVote)->GetState(), VotingStage::kAnnounced);
  EXPECT_GT(Votes(third).GetRemainingTime(kVote), 0u);
  RunMs(kAnnounceMs);
  EXPECT_TRUE(Votes(third).CastVote(kVote, 2));
  Close();
  EXPECT_EQ(Votes(*client).GetResultWinner(kVote), 2);
  EXPECT_EQ(Votes(third).GetResultWinner(kVote), 2);
}

TEST_F(VotingTest, ThePlayersVoteGoesWhenHeLeavesAndTheHostsWhenTheHostGoes) {
  Peer& third = JoinThird();
  Open();
  EXPECT_TRUE(Votes(*host).CastVote(kVote, 0));
  EXPECT_TRUE(Votes(*client).CastVote(kVote, 1));
  EXPECT_TRUE(Votes(third).CastVote(kVote, 1));
  Run(1);
  Leave(third);
  EXPECT_EQ(Votes(*host).GetVoteCount(kVote, 1), 1u);
  EXPECT_EQ(Votes(*client).GetVoteCount(kVote, 1), 1u);

  // The host goes mid-vote: its vote no longer counts, and no client makes up a result alone.
  Leave(*host);
  EXPECT_EQ(Votes(*client).GetVoteCount(kVote, 0), 0u);
  EXPECT_EQ(Votes(*client).GetLocalVote(kVote), 1);
  Close();
  EXPECT_TRUE(Votes(*client).HasStage(kVote));
  EXPECT_FALSE(Votes(*client).HasResult(kVote));
  EXPECT_EQ(Votes(*client).GetRemainingTime(kVote), 0u);
}

// Messages no peer should have sent are refused with a log line, and the votes stay as they were.
TEST_F(VotingTest, VotesAndHostMessagesFromTheWrongPeersAreRefused) {
  Open();
  ONLINE::MsgVotingResults result;
  result.m_VotingId = kVote;
  result.m_WinningIndex = 1;
  ONLINE::MsgVotingAnnounce announce;
  announce.m_VotingId = kVote;
  announce.m_AnnounceTime = 100;
  ONLINE::MsgVotingResults badIndex = result;
  badIndex.m_WinningIndex = 7;

  SessionLogCapture log;
  EXPECT_FALSE(Deliver(*host, Cast(kThirdId, 0), kThirdId)) << "a non-member";
  EXPECT_FALSE(Deliver(*host, Cast(kClientId, 3), kClientId)) << "an option past the last";
  EXPECT_FALSE(Deliver(*host, Cast(kClientId, 0, kVote + 1), kClientId)) << "another voting";
  EXPECT_FALSE(Deliver(*host, Cast(kThirdId, 0), kClientId)) << "a vote in another's name";
  EXPECT_FALSE(Deliver(*client, Cast(kThirdId, 0), kThirdId)) << "a vote not relayed by the host";
  EXPECT_FALSE(Deliver(*client, result, kThirdId)) << "a result from a non-host";
  EXPECT_FALSE(Deliver(*client, badIndex, kHostId)) << "a result past the options";
  EXPECT_FALSE(Deliver(*client, announce, kClientId)) << "an announcement from a non-host";
  EXPECT_FALSE(Deliver(*host, result, kClientId)) << "a result sent to the host";
  const std::string text = log.Take();

  for (Peer* peer : {host.get(), client.get()}) {
    for (KIV::uint32 index = 0; index < 3; ++index) EXPECT_EQ(Votes(*peer).GetVoteCount(kVote, index), 0u);
    EXPECT_EQ(Votes(*peer).FindStage(kVote)->GetState(), VotingStage::kVoting);
  }
  EXPECT_NE(text.find("vote of 3000000000000003"), std::string::npos) << text;
  EXPECT_NE(text.find("for option 3 of 3: refused"), std::string::npos) << text;
  EXPECT_NE(text.find("voting result from 3000000000000003, which does not host the session: refused"),
            std::string::npos)
      << text;

  // A vote twice is refused once the voter may no longer change it.
  Votes(*host).FindStage(kVote)->SetVoteChange(false);
  EXPECT_TRUE(Deliver(*host, Cast(kClientId, 0), kClientId));
  EXPECT_FALSE(Deliver(*host, Cast(kClientId, 1), kClientId));
  EXPECT_EQ(Votes(*host).GetVoteCount(kVote, 0), 1u);
  EXPECT_EQ(Votes(*host).GetVoteCount(kVote, 1), 0u);
}

}  // namespace

namespace {

// A host that keeps announcing new votings (or late joiners' states of them) holds only a few live
// on the client, and the client keeps only the latest results.
TEST_F(VotingTest, AHostFloodingVotingsKeepsTheClientsStagesAndResultsBounded) {
  SessionLogCapture log;
  VotingModule& votes = Votes(*client);
  for (KIV::uint32 i = 0; i < 3 * VotingModule::kMaxStages; ++i) {
    ONLINE::MsgVotingAnnounce announce;
    announce.m_VotingId = kVote + i;
    announce.m_AnnounceTime = 100;
    Deliver(*client, announce, kHostId);
    ONLINE::MsgVotingAnnounceSpectator state;
    state.m_VotingId = kVote + 100 + i;
    state.m_Options = kTracks;
    state.m_Counts = {0, 0, 0};
    Deliver(*client, state, kHostId);
  }
  KIV::uint32 live = 0;
  for (KIV::uint32 i = 0; i < 200; ++i) live += votes.HasStage(kVote + i) ? 1 : 0;
  EXPECT_EQ(live, VotingModule::kMaxStages);
  EXPECT_TRUE(votes.HasStage(kVote)) << "the first votings keep running";
  EXPECT_NE(log.Take().find("announcement of voting 1008 refused: 8 votings run already"), std::string::npos);

  // Results: each finished voting is archived; past the bound the oldest go.
  votes.ClearStages();
  for (KIV::uint32 round = 0; round < 3 * VotingModule::kMaxResults; ++round) {
    ONLINE::MsgVotingAnnounce announce;
    announce.m_VotingId = 5000 + round;
    EXPECT_TRUE(Deliver(*client, announce, kHostId));
    ONLINE::MsgVotingResults result;
    result.m_VotingId = 5000 + round;
    EXPECT_TRUE(Deliver(*client, result, kHostId));
    votes.Update(0.016f);
  }
  KIV::uint32 kept = 0;
  for (KIV::uint32 id = 0; id < 6000; ++id) kept += votes.HasResult(id) ? 1 : 0;
  EXPECT_EQ(kept, VotingModule::kMaxResults);
  EXPECT_TRUE(votes.HasResult(5000 + 3 * VotingModule::kMaxResults - 1)) << "the latest result is kept";
  EXPECT_FALSE(votes.HasResult(5000)) << "the oldest went";
}

}  // namespace
