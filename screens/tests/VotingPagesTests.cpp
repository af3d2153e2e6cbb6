// The vote on the next track as the players' pages show it, over two or three loopback sessions on
// the sample database: the offered tracks, the votes as they come, the highlight over the tracks that
// tied and its stop on the winner, a late joiner's page, and the drawn vote's page.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/TimerClockRegistry.h"
#include "online/Stopwatch.h"
#include "online/session/TimerClockModule.h"
#include "online/session/VotingModule.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/OL_TrackVotingRandomController.h"
#include "screens/online/OL_TrackVotingSelectionController.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"
#include "widgets/views/View.h"

namespace voting_pages_tests {

using namespace SessionLoopback;
using ONLINE::TimerClockModule;
using ONLINE::VotingModule;

constexpr KIV::uint32 kVote = VotingModule::kTrackVoting;
constexpr KIV::uint32 kAnnounceMs = 500;
constexpr KIV::uint32 kVotingMs = 2000;
constexpr const char* kView =
    "ClassLogoImageName:string,Winner:uint,VoteEnabled:bool,"
    "ContentData:[State:string,ItemName:text,ItemImage:string,NationFlagImageName:string,Votes:uint,IsVoted:bool,"
    "VotingState:string]";
const char* const kTrackKeys[] = {"TRK_ALDORIA_HILLS", "TRK_BRENNLAND_QUARRY", "TRK_KESTREL_RIDGE"};

KIV::uint32 TrackNumber(const char* key) { return CObjectId(key).GetHash(); }

std::vector<KIV::uint32> SampleTracks() {
  std::vector<KIV::uint32> out;
  for (const char* key : kTrackKeys) out.push_back(TrackNumber(key));
  return out;
}

class FakePagesAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineSessionBase* session = nullptr;
};

class FakeLobbyAccess : public Screens::IOnlineLobbyAccess {
 public:
  const Screens::OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController*) override { return config; }
  const Screens::OnlineLobbyConfiguration* config = nullptr;
};

// The page's movie: the behaviour actions it is sent, in order.
class Movie : public Widgets::IActionProvider {
 public:
  Movie() {
    m_entry.handler = [this](const Parameters& parameters) {
      for (const KIV::GVariant& value : parameters) sent.emplace_back(value.GetString().c_str());
    };
  }
  void RegisterActions() override {}
  const ActionEntry& FindAction(const CObjectId& id) const override {
    return id == CObjectId("SendBehaviourAction") ? m_entry : m_none;
  }
  std::vector<std::string> sent;

 private:
  ActionEntry m_entry;
  ActionEntry m_none;
};

// Whoever follows the page's end of the vote.
class EndedListener {
 public:
  EndedListener() {
    m_handler.Bind(this, &EndedListener::OnEnded);
    m_handler.Subscribe(OL_BaseVotingController::kVotingEndedEvent, VotingEndedParam::GetMetadata());
  }
  ~EndedListener() { m_handler.Leave(); }
  void OnEnded(VotingEndedParam& param) { ids.push_back(param.m_VotingId); }
  std::vector<KIV::int32> ids;

 private:
  RegistryMethodHandler<EndedListener, VotingEndedParam> m_handler;
};

// The sample database, loaded in a folder of its own for the test's life.
struct SampleDb : gdtest::SampleDbTest {
  void TestBody() override {}
  void Up() { SetUp(); }
  void Down() { TearDown(); }
};

class VotingPagesTest : public LoopbackSessionTest {
 protected:
  void SetUp() override {
    db.Up();
    Stopwatch::UseManualClock(true);
    LoopbackSessionTest::SetUp();
    AddClocks(*host);
    AddClocks(*client);
    Join(*client);
    Votes(*host).SetRandomSeed(7);
    Screens::SetOnlinePagesAccess(&pages);
    Screens::SetOnlineLobbyAccess(&lobby);
    config.m_CategoryId = CObjectId("MX1");
    lobby.config = &config;
    view = views.Add("TrackVotingContentData", kView);
    // A case run again starts from an empty view.
    Screens::FindArrayChild(view, "ContentData")->Resize(0);
    Screens::SetValue(view, "Winner", 0u);
    Screens::SetValue(view, "VoteEnabled", true);
    movie.sent.clear();
  }
  void TearDown() override {
    page.reset();
    Screens::SetOnlinePagesAccess(nullptr);
    Screens::SetOnlineLobbyAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    third.reset();
    client.reset();
    host.reset();
    Stopwatch::UseManualClock(false);
    db.Down();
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
      if (page) page->Update(static_cast<float>(KIV::CFrameClock::kFixedStep));
    }
  }
  void RunMs(KIV::uint32 ms) { Run(static_cast<int>(ms / 16) + 2); }

  // The host offers the tracks and runs until the vote opens.
  void Open(const std::vector<KIV::uint32>& options = SampleTracks()) {
    VotingModule& votes = Votes(*host);
    votes.CreateStage(kVote);
    votes.SetStageOptions(kVote, options, kAnnounceMs, kVotingMs);
    votes.AnnounceStage(kVote);
    RunMs(kAnnounceMs);
  }
  void Close() { RunMs(kVotingMs); }

  // The page of that class on the peer's machine, with its movie.
  template <class Page>
  Page& Enter(Peer& peer, const char* className) {
    pages.session = peer.session.get();
    page = pagetest::MakePage(className, &macro, &sink);
    page->AddViewProvider(CObjectId("Movie"), &movie);
    page->OnEnter();
    return static_cast<Page&>(*page);
  }
  OL_TrackVotingSelectionController& EnterSelection(Peer& peer) {
    return Enter<OL_TrackVotingSelectionController>(peer, "OL_TrackVotingSelectionController");
  }
  OL_TrackVotingRandomController& EnterRandom(Peer& peer) {
    return Enter<OL_TrackVotingRandomController>(peer, "OL_TrackVotingRandomController");
  }
  void Vote(int position) {
    pagetest::Select(OL_BaseVotingSelectionController::kGridList, position);
    pagetest::Act(*page, "VOTE");
  }

  template <class T>
  T Item(unsigned item, const char* field) const {
    return pagetest::ValueAt<T>(view, ("ContentData/" + std::to_string(item) + "/" + field).c_str());
  }
  std::string ItemText(unsigned item, const char* field) const {
    return Item<KIV::TString<char>>(item, field).c_str();
  }
  // The votes the peer's machine has sent.
  int CastsFrom(KIV::uint64 id) const {
    int casts = 0;
    for (const Loopback::Delivery& d : loop.delivered) casts += d.from == id && d.id == ONLINE::kMsgVotingCast ? 1 : 0;
    return casts;
  }
  std::vector<unsigned> ShownVotes() const {
    std::vector<unsigned> out;
    for (unsigned i = 0; i < pagetest::RowsOf(view, "ContentData"); ++i) out.push_back(Item<unsigned>(i, "Votes"));
    return out;
  }
  std::vector<std::string> VotingStates() const {
    std::vector<std::string> out;
    for (unsigned i = 0; i < pagetest::RowsOf(view, "ContentData"); ++i) out.push_back(ItemText(i, "VotingState"));
    return out;
  }
  // The item the highlight is on after each of the ticks.
  std::vector<int> TickHighlights(int ticks) {
    std::vector<int> out;
    for (int t = 0; t < ticks; ++t) {
      pagetest::Act(*page, "TICK");
      int on = -1;
      for (unsigned i = 0; i < pagetest::RowsOf(view, "ContentData"); ++i) {
        if (ItemText(i, "VotingState") == "State_Highlights") on = static_cast<int>(i);
      }
      out.push_back(on);
    }
    return out;
  }

  SampleDb db;
  std::map<KIV::uint64, TimerClockRegistry> lists;
  FakePagesAccess pages;
  FakeLobbyAccess lobby;
  Screens::OnlineLobbyConfiguration config;
  CMacroController macro{nullptr};
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
  pagetest::LabelSink sink;
  Movie movie;
  pagetest::PagePtr page;
};

TEST_F(VotingPagesTest, TheVotingPagesAreMadeByTheFactoryUnderTheirOwnClasses) {
  for (const char* name : {"OL_TrackVotingSelectionController", "OL_TrackVotingRandomController"}) {
    pagetest::PagePtr made = pagetest::MakePage(name, &macro, &sink);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->GetClassID().GetId(), CObjectId(name)) << name;
  }
}

TEST_F(VotingPagesTest, TheSelectionPageShowsTheOfferedTracksAndTheVotesAsTheyCome) {
  Peer& third = JoinThird();
  Open();
  EnterSelection(*client);
  ASSERT_EQ(pagetest::RowsOf(view, "ContentData"), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(kTrackKeys[i]);
    const DB::Track* track = DB::FindTrack(CObjectId(kTrackKeys[i]));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(ItemText(i, "State"), "State_Default");
    EXPECT_EQ(Item<TextLib::TextEntry>(i, "ItemName").GetKey(), track->m_Name.GetKey());
    EXPECT_EQ(ItemText(i, "ItemImage"), track->m_Picture.c_str());
    const DB::Nation* nation = DB::FindNation(track->m_Nation);
    ASSERT_NE(nation, nullptr);
    EXPECT_EQ(ItemText(i, "NationFlagImageName"), nation->m_BigImage.c_str());
  }
  EXPECT_EQ(pagetest::ValueAt<KIV::TString<char>>(view, "ClassLogoImageName"), DB::FindCategory(CObjectId("MX1"))->m_Logo);
  EXPECT_EQ(ShownVotes(), (std::vector<unsigned>{0, 0, 0}));

  // The client picks the last track and votes; the others' votes reach his page as they come.
  Vote(2);
  Votes(*host).CastVote(kVote, 2);
  Votes(third).CastVote(kVote, 0);
  Run(1);
  EXPECT_EQ(ShownVotes(), (std::vector<unsigned>{1, 0, 2}));
  EXPECT_TRUE(Item<bool>(2, "IsVoted"));
  EXPECT_FALSE(Item<bool>(0, "IsVoted"));

  // The third player goes, and his vote with him.
  Leave(third);
  Run(1);
  EXPECT_EQ(ShownVotes(), (std::vector<unsigned>{0, 0, 2}));
  EXPECT_EQ(loop.refused, 0);
}

// A vote the page has no candidate for is never cast: no selection, a selection past the tracks or
// one of another list.
TEST_F(VotingPagesTest, AVoteWithoutAValidSelectionCastsNothing) {
  Open();
  EnterSelection(*client);
  pagetest::Act(*page, "VOTE");
  pagetest::Select(OL_BaseVotingSelectionController::kGridList, 3);
  pagetest::Act(*page, "VOTE");
  pagetest::Select(OL_BaseVotingSelectionController::kGridList, -1);
  pagetest::Act(*page, "VOTE");
  pagetest::Select("OtherList", 1);
  pagetest::Act(*page, "VOTE");
  Run(1);
  EXPECT_EQ(Votes(*host).GetVoteCount(kVote, 0) + Votes(*host).GetVoteCount(kVote, 1) + Votes(*host).GetVoteCount(kVote, 2), 0u);
  EXPECT_EQ(Votes(*client).GetLocalVote(kVote), 255);
  // After the vote has ended nothing is cast either.
  Close();
  Run(1);
  Vote(1);
  Run(1);
  EXPECT_EQ(CastsFrom(kClientId), 0);
}

// Nobody voted: every track ties, the highlight goes round them twice and stops on the module's
// winner, then the movie is told to stop and play the winner; the end is raised with the voting.
TEST_F(VotingPagesTest, WithNoVotesTheHighlightRunsOverEveryTrackAndStopsOnTheWinner) {
  Open();
  auto& selection = EnterSelection(*client);
  EndedListener ended;
  Close();
  const KIV::uint32 winner = Votes(*client).GetResultWinner(kVote);
  ASSERT_LT(winner, 3u);
  EXPECT_EQ(selection.GetHighlight(), (std::vector<KIV::uint8>{0, 1, 2}));
  EXPECT_EQ(selection.GetHighlightTarget(), winner + 6);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Winner"), winner);
  EXPECT_EQ(movie.sent, (std::vector<std::string>{"START_COUNTER"}));
  EXPECT_EQ(VotingStates(), (std::vector<std::string>{"State_Default", "State_Default", "State_Default"}));

  const int ticks = static_cast<int>(winner) + 7;
  std::vector<int> expected;
  for (int t = 0; t < ticks; ++t) expected.push_back(t % 3);
  EXPECT_EQ(TickHighlights(ticks), expected);
  EXPECT_EQ(expected.back(), static_cast<int>(winner)) << "the last highlight is the winner";
  movie.sent.clear();
  pagetest::Act(*page, "TICK");
  EXPECT_EQ(movie.sent, (std::vector<std::string>{"STOP_COUNTER", "START_ANIMATION"}));
  EXPECT_EQ(Item<KIV::TString<char>>(winner, "VotingState"), KIV::TString<char>("State_Highlights"));

  pagetest::Act(*page, "WINNER_END");
  EXPECT_EQ(ended.ids, (std::vector<KIV::int32>{1000}));
}

// The highlight goes over the tied tracks only, the others shown disabled; a single winner needs no
// highlight, only the winner's animation.
TEST_F(VotingPagesTest, TheHighlightRunsOverTheTiedTracksOnly) {
  struct Case {
    std::vector<int> hostClientThird;  // -1: no vote
    std::vector<KIV::uint8> tied;
    std::vector<std::string> sent;
  } cases[] = {
      {{1, 1, 0}, {1}, {"START_ANIMATION"}},
      {{2, 0, -1}, {0, 2}, {"START_COUNTER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tied " << c.tied.size());
    TearDown();
    SetUp();
    Peer& third = JoinThird();
    Open();
    auto& selection = EnterSelection(third);
    Peer* voters[] = {host.get(), client.get(), &third};
    for (int i = 0; i < 3; ++i) {
      if (c.hostClientThird[i] >= 0) Votes(*voters[i]).CastVote(kVote, static_cast<KIV::uint32>(c.hostClientThird[i]));
    }
    Run(1);
    Close();
    EXPECT_EQ(selection.GetHighlight(), c.tied);
    EXPECT_EQ(movie.sent, c.sent);
    const KIV::uint32 winner = Votes(third).GetResultWinner(kVote);
    EXPECT_NE(std::find(c.tied.begin(), c.tied.end(), winner), c.tied.end()) << "the winner is a tied track";
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Winner"), winner);
    for (unsigned i = 0; i < 3; ++i) {
      const bool isTied = std::find(c.tied.begin(), c.tied.end(), i) != c.tied.end();
      EXPECT_EQ(ItemText(i, "VotingState"), isTied ? "State_Default" : "State_Dis") << i;
    }
  }
}

// A player who joins while the vote runs: his page, opened before the vote's state reached him,
// shows the tracks and the votes cast so far once it arrives. He was not in the session when the
// vote opened, so his vote is not taken, and no page counts it.
TEST_F(VotingPagesTest, ALateJoinersPageShowsTheRunningVote) {
  Open();
  Votes(*host).CastVote(kVote, 1);
  Votes(*client).CastVote(kVote, 1);
  Run(1);
  Peer& late = AddThird();
  AddClocks(late);
  pages.session = late.session.get();
  auto& selection = EnterSelection(late);
  EXPECT_TRUE(selection.GetCandidates().empty()) << "nothing to show before the machine is in the session";
  Join(late, u"Late Larry");
  Run(1);
  ASSERT_EQ(selection.GetCandidates(), SampleTracks());
  EXPECT_EQ(ShownVotes(), (std::vector<unsigned>{0, 2, 0}));
  EXPECT_EQ(ItemText(1, "State"), "State_Default");
  Votes(*host).CastVote(kVote, 2);
  Run(1);
  EXPECT_EQ(ShownVotes(), (std::vector<unsigned>{0, 1, 1})) << "the host changed his vote";
  Vote(0);
  Run(1);
  EXPECT_EQ(CastsFrom(kThirdId), 0);
  EXPECT_EQ(ShownVotes(), (std::vector<unsigned>{0, 1, 1}));
  EXPECT_FALSE(Item<bool>(0, "IsVoted"));
}

// Tracks a machine does not know and a winner among no candidates: the unknown track's item stays
// as it was, the winner's place is -1 and the highlight stops on the first entry.
TEST_F(VotingPagesTest, UnknownTracksAndAWinnerOutsideTheCandidatesAreShownSafely) {
  const KIV::uint32 unknown = TrackNumber("TRK_NOT_IN_THIS_DATABASE");
  Open({unknown, SampleTracks()[0]});
  auto& selection = EnterSelection(*client);
  ASSERT_EQ(pagetest::RowsOf(view, "ContentData"), 2u);
  EXPECT_EQ(ItemText(0, "State"), "");
  EXPECT_EQ(ItemText(0, "ItemImage"), "");
  EXPECT_EQ(ItemText(1, "State"), "State_Default");

  // The candidates the page holds no longer match the module's (as after a page built over an
  // older vote): the winner is not among them.
  const_cast<std::vector<KIV::uint32>&>(selection.GetCandidates()).assign({11, 12});
  Close();
  EXPECT_EQ(selection.GetWinnerPosition(), OL_BaseVotingController::kNoPosition);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Winner"), 0xffffffffu);
  EXPECT_EQ(selection.GetHighlightTarget(), 4u) << "entry 0 plus twice the two tied tracks";
}

// Without a session, a voting module's stage or the data view, the page shows and casts nothing.
TEST_F(VotingPagesTest, WithoutASessionOrAStageThePageDoesNothing) {
  pages.session = nullptr;
  page = pagetest::MakePage("OL_TrackVotingSelectionController", &macro, &sink);
  page->OnEnter();
  EXPECT_EQ(pagetest::RowsOf(view, "ContentData"), 0u);
  pagetest::Act(*page, "TICK");
  pagetest::Act(*page, "VOTE");
  page.reset();

  // A session with no vote running.
  auto& selection = EnterSelection(*client);
  EXPECT_TRUE(selection.GetCandidates().empty());
  EXPECT_EQ(pagetest::RowsOf(view, "ContentData"), 0u);
  Vote(0);
  Run(1);
  EXPECT_EQ(CastsFrom(kClientId), 0);
}

// The drawn vote: nobody votes; after its 1.5 s delay the page runs the highlight over every track
// and stops on the drawn one. A result that comes before the delay is left to the stored result,
// drawn once the delay has passed; so is the result a page entered after the vote finds.
TEST_F(VotingPagesTest, TheRandomPageDrawsAfterItsDelay) {
  enum When { kAfterTheDelay, kBeforeTheDelay, kBeforeThePage };
  for (When when : {kAfterTheDelay, kBeforeTheDelay, kBeforeThePage}) {
    SCOPED_TRACE(when);
    TearDown();
    SetUp();
    Open();
    if (when == kBeforeThePage) Close();
    if (when == kBeforeTheDelay) RunMs(kVotingMs - 600);
    auto& random = EnterRandom(*client);
    EXPECT_FALSE(pagetest::ValueAt<bool>(view, "VoteEnabled"));
    ASSERT_EQ(random.GetCandidates(), SampleTracks());
    if (when == kBeforeTheDelay) {
      RunMs(800);
      ASSERT_TRUE(Votes(*client).HasResult(kVote));
      EXPECT_FALSE(random.IsDelayPassed());
      EXPECT_TRUE(movie.sent.empty()) << "a result before the delay is not shown yet";
    }
    Run(100);  // past the delay
    EXPECT_TRUE(random.IsDelayPassed());
    if (when == kAfterTheDelay) {
      EXPECT_TRUE(movie.sent.empty()) << "the vote still runs";
      Close();
    }
    const KIV::uint32 winner = Votes(*client).GetResultWinner(kVote);
    ASSERT_LT(winner, 3u);
    EXPECT_EQ(random.GetHighlight(), (std::vector<KIV::uint8>{0, 1, 2}));
    EXPECT_EQ(random.GetHighlightTarget(), winner + 6);
    EXPECT_EQ(random.GetWinner(), SampleTracks()[winner]);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Winner"), winner);
    EXPECT_EQ(movie.sent, (std::vector<std::string>{"START_COUNTER"}));
  }
}

}  // namespace voting_pages_tests
