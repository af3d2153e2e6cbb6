// The online manager driving a real session through the match-maker's events: creating and hosting,
// joining as a client with the host's welcome stream, quick match, leaving, the error table and the
// refusal of damaged input; the session search manager's result list; the match descriptions of the
// shipped "Data\Online.xml" and the refusal of damaged ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "genericlib/IObject.h"
#include "net/BitStream.h"
#include "online/BaseMatchToSessionConverter.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineProfileAccess.h"
#include "online/OnlineSessionAccess.h"
#include "online/StatsReadingHelper.h"
#include "net/StatsReadRequest.h"
#include "online/SearchManagerBase.h"
#include "online/SessionTemplate.h"
#include "online/session/MessageListener.h"
#include "online/session/OnlineSessionBase.h"
#include "online/tests/FakeMatchMaker.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace online_manager_tests {

using ONLINE::OnlineManagerBase;
using ONLINE::SessionPlayerEntry;
using Error = OnlineManagerBase::Error;

using onlinetest::FakeMatchMaker;
using onlinetest::kClientId;
using onlinetest::kHostId;

class TestSession : public ONLINE::OnlineSessionBase {
 public:
  static const ClassID s_ClassID;
  using OnlineSessionBase::OnlineSessionBase;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Counts before passing the step on, so a test can tell that the manager's frame step reached
  // the session.
  void Update(float seconds) override {
    ++m_updates;
    OnlineSessionBase::Update(seconds);
  }
  // Counts through a pointer into the template, because the session itself is gone when the test
  // reads the number. The pointer is null until TestTemplate sets it, so sessions of this class
  // have to be built there.
  void OnBeforeDrop() override { ++*m_drops; }
  int m_updates = 0;
  int* m_drops = nullptr;
};
const ClassID TestSession::s_ClassID("ManagerTestSession", nullptr);

class TestTemplate : public ONLINE::SessionTemplate {
 public:
  ONLINE::OnlineSessionBase* BuildSession(OnlineManagerBase& manager) override {
    // Answers null like a manager without a template would, so the manager's handling of a missing
    // session can be tested with a template in place.
    if (m_refuse) return nullptr;
    auto* session = new TestSession(&manager);
    session->m_drops = &m_drops;
    return session;
  }
  // Keeps the laps of the match data each session was configured from. The tests read from it
  // whether the defaults (3) or the host's data (5) were used, and how many times a session was
  // configured.
  void ConfigureFromMatch(ONLINE::OnlineSessionBase&, const ONLINE::MatchData& match) override {
    m_configuredLaps.push_back(match.GetIntValue("Laps"));
  }
  bool m_refuse = false;
  int m_drops = 0;
  std::vector<KIV::int32> m_configuredLaps;
};

// A converter by the match data's own rules, for the keys "GameMode" and "Laps".
class TestConverter : public ONLINE::BaseMatchToSessionConverter {
 public:
  void Init(const DB::OnlineSessionValues*) override {}
  void MatchToCreateFormat(ONLINE::IOnlineMatchMakerAccess*, const ONLINE::MatchData&, ONLINE::SessionFormat&) override {}
  void MatchToQueryFormat(ONLINE::IOnlineMatchMakerAccess*, const ONLINE::MatchData& match,
                          ONLINE::SessionFormat& format) override {
    // Copies just these two keys, and skips one that the description lacks. A text such as "Name"
    // therefore does not reach the query.
    for (const char* key : {"GameMode", "Laps"}) {
      if (const KVElement* element = match.FindElement(key)) ONLINE::MatchData::ApplyElementValue(key, *element, format);
    }
  }
  // Stops at the first attribute that has no element or does not fit its element. Attributes
  // before it are already written to the match by then, so a caller that must keep the old values
  // on a refusal has to convert into a copy.
  bool FoundSessionToMatch(const ONLINE::FoundSession& session, ONLINE::MatchData& match) override {
    for (const auto& [key, attribute] : session.m_Attributes.m_Attributes) {
      KVElement* element = match.FindElement(key.c_str());
      if (element == nullptr || !ONLINE::MatchData::ReadElementValue(*element, attribute)) return false;
    }
    return true;
  }
  bool ElementToProperty(ONLINE::IOnlineMatchMakerAccess*, const KVElement&) override { return false; }
};

class TestSearchManager : public ONLINE::SearchManagerBase {
 public:
  explicit TestSearchManager(ONLINE::IOnlineMatchMakerAccess* matchMaker) : SearchManagerBase(matchMaker) {
    // Hands over the address of a member. The converter is already constructed when this body
    // runs, and it lives as long as the search manager.
    SetConverter(&m_converter);
  }
  // Writes into the base's query without emptying it first, and passes no match-maker because this
  // converter does not use one.
  void BuildQuery(const ONLINE::MatchData& request) override { m_converter.MatchToQueryFormat(nullptr, request, m_Query); }
  bool ReadFoundSession(const ONLINE::FoundSession& session, ONLINE::MatchData& match) override {
    return m_converter.FoundSessionToMatch(session, match);
  }
  TestConverter m_converter;
};

class TestProfile : public ONLINE::IOnlineProfileAccess {
 public:
  // A fixed user number, which the login test expects to find again at the match-maker.
  KIV::int32 GetCurrentUser() override { return 7; }
  bool StaysOnline() override { return true; }
};

class TestManager : public OnlineManagerBase {
 public:
  explicit TestManager(FakeMatchMaker* matchMaker)
      : OnlineManagerBase(matchMaker, 1, 2), m_search(matchMaker), m_matchMaker(matchMaker) {
    // The search manager and the template are members of this class; the base only gets pointers
    // to them, and it is set up here after both exist.
    SetSearchManager(&m_search);
    SetTemplate(&m_template);
  }
  void PostUpdate(float) override { ++m_postUpdates; }
  // Leaves the building to the template and answers null when there is none or when it refuses.
  // The manager has to cope with both.
  ONLINE::OnlineSessionBase* BuildSession() override {
    return GetTemplate() != nullptr ? GetTemplate()->BuildSession(*this) : nullptr;
  }
  void PrepareCreateFormat() override { ++m_prepared; }
  // The cast holds because TestTemplate builds nothing but TestSession. It gives null while the
  // manager has no session.
  TestSession* Session() const { return static_cast<TestSession*>(GetSession()); }

  TestTemplate m_template;
  TestSearchManager m_search;
  FakeMatchMaker* m_matchMaker;
  int m_postUpdates = 0;
  int m_prepared = 0;
};

class NoteRecorder : public IObject {
 public:
  // Records notes that come as a code and a value, whoever sent them. One recorder therefore
  // belongs to one source if the order is to mean something.
  void OnNotify(IObject*, int code, int value) override { notes.push_back({code, value}); }
  std::vector<std::pair<int, int>> notes;
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const auto& note : notes) codes.push_back(note.first);
    return codes;
  }
};

// GameMode's default has all 32 bits set, so reading it as a signed number gives -1, the sign of
// an untouched description. The create record changes GameMode to 1 and does not name Laps, so a
// created match keeps 3 laps.
constexpr const char* kShape = R"(<?xml version="1.0"?>
<root>
  <element key="MatchData" type="struct">
    <element key="GameMode" type="uint" value="4294967295"/>
    <element key="Laps" type="uint" value="3"/>
    <element key="Name" type="string" value="Open"/>
  </element>
  <element key="CreateMatchData" type="struct">
    <element key="GameMode" type="uint" value="1"/>
  </element>
</root>
)";

class OnlineFolderTest : public xmltest::XmlFolderTest {
 public:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The registry is shared by the process and keeps what it has read. Without clearing it, a
    // test could be served the file of the test before.
    NamedXmlDataRegistry::GetInstance().Clear();
  }
  void TearDown() override {
    NamedXmlDataRegistry::GetInstance().Clear();
    xmltest::XmlFolderTest::TearDown();
  }
};

// One machine's manager over its match-maker, with its own message table.
class ManagerTest : public OnlineFolderTest {
 public:
  void SetUp() override {
    OnlineFolderTest::SetUp();
    // The file has to exist before the first manager is made, since a manager reads the match
    // descriptions when it is constructed. That is one reason why Host() and Client() make theirs
    // on first use.
    ASSERT_TRUE(MakeImage("Data/Online.xml", kShape));
    NET::SetMessageListenerTableForTests(&m_table);
  }
  void TearDown() override {
    // Both managers go before their message table is uninstalled, so anything they still take out
    // of the table meets the one they registered with.
    m_client.reset();
    m_host.reset();
    NET::SetMessageListenerTableForTests(nullptr);
    OnlineFolderTest::TearDown();
  }
  TestManager& Host() {
    // Made on first use, so a test has just the machines it asks for. The order of the first calls
    // matters: the manager made last answers IsLocalMachineHost().
    if (!m_host) {
      m_host = std::make_unique<TestManager>(new FakeMatchMaker(kHostId));
      m_host->AddObserver(&m_hostNotes);
    }
    return *m_host;
  }
  TestManager& Client() {
    // Has its own match-maker with the client's identifier, so both machines can live in one test
    // without sharing state other than the message table.
    if (!m_client) {
      m_client = std::make_unique<TestManager>(new FakeMatchMaker(kClientId));
      m_client->AddObserver(&m_clientNotes);
    }
    return *m_client;
  }
  // The manager reaching state 6 from the given one, as the match-maker reports it.
  static void Reach(TestManager& manager, std::initializer_list<KIV::uint32> states) {
    for (KIV::uint32 state : states) {
      // The match-maker's own state is set before the callback, because the manager may ask for it
      // while handling the change, and the two have to agree.
      manager.m_matchMaker->m_state = state;
      manager.OnStateChange(state);
    }
  }

  NET::MessageListenerTable m_table;
  std::unique_ptr<TestManager> m_host;
  std::unique_ptr<TestManager> m_client;
  // These recorders are declared after the managers and would be destroyed before them. TearDown
  // resets the managers first, so no manager can notify a recorder that is gone.
  NoteRecorder m_hostNotes;
  NoteRecorder m_clientNotes;
};

// A leaderboard read queued with the manager's statistics helper runs in the manager's frame step
// (this folder names no statistics host, so its first step fails it) and the manager hears of it.
class FailingReader : public ONLINE::StatsReadingHelper {
 public:
  void PrepareRequest(NET::StatsReadRequest& query) override { query.AddTableId(3); }
  void OnResults(const NET::StatsReadResults*, KIV::int32) override {}
  void OnFailure() override { ++failures; }
  void ClearResults() override {}
  int failures = 0;
};

TEST_F(ManagerTest, TheStatisticsHelpersReadsStepWithTheManager) {
  TestManager& manager = Host();
  NoteRecorder helperNotes;
  manager.GetStatsHelper().AddObserver(&helperNotes);
  EXPECT_EQ(manager.GetStatsHelper().GetObserverCount(), 2) << "the manager observes its helper";
  auto reader = std::make_shared<FailingReader>();
  // Adding only queues the read: the failure count is still zero on the next line and changes with
  // the manager's update.
  manager.GetStatsHelper().AddRequest(reader, 0);
  EXPECT_EQ(reader->failures, 0);
  // A single step is enough to start the read, fail it and remove it from the queue, since the
  // helper is stepped from the manager's own update.
  manager.Update(1.0f / 60);
  EXPECT_EQ(reader->failures, 1);
  EXPECT_EQ(helperNotes.Codes(), (std::vector<int>{2, 3}));
  EXPECT_EQ(manager.GetStatsHelper().GetQueuedCount(), 0u);
  // The recorder is local and dies before the manager, so it has to leave the helper's observers
  // here.
  manager.GetStatsHelper().RemoveObserver(&helperNotes);
}

TEST_F(ManagerTest, CreatingBuildsAndHostsASessionAndLeavingDropsIt) {
  TestManager& host = Host();
  EXPECT_EQ(host.m_matchMaker->m_callback, &host) << "registered as the match-maker's callback";
  // Without a session the answer is no, even for the machine that will host in a moment.
  EXPECT_FALSE(ONLINE::IsLocalMachineHost());
  ASSERT_TRUE(host.CreateSession());
  EXPECT_TRUE(host.m_matchMaker->m_createFlag);
  // The match-maker reports that it is creating, but the session is not built before the state
  // that says the match is reached.
  Reach(host, {ONLINE::kMMCreating});
  EXPECT_EQ(host.GetActivity(), OnlineManagerBase::kCreating);
  EXPECT_EQ(host.GetSession(), nullptr);

  Reach(host, {ONLINE::kMMInSession});
  ASSERT_NE(host.Session(), nullptr);
  EXPECT_EQ(host.GetActivity(), OnlineManagerBase::kIdle);
  // The order counts: observers hear that the session is built before they hear that this machine
  // hosts it, so they can use the session in the second note.
  EXPECT_EQ(m_hostNotes.Codes(), (std::vector<int>{OnlineManagerBase::kNoteSessionBuilt, OnlineManagerBase::kNoteHosting}));
  // The create record leaves Laps alone, so the template is given the default of 3, and exactly
  // once.
  EXPECT_EQ(host.m_template.m_configuredLaps, std::vector<KIV::int32>{3});
  EXPECT_EQ(host.m_matchMaker->m_acks, 0) << "the host acknowledges nobody";
  EXPECT_TRUE(ONLINE::IsLocalMachineHost()) << "the game data's host question reaches the session";

  // The session hears the match-maker's events through the manager.
  NET::BitStream welcome;
  // The request is answered by the session, which fills the stream with its match data for the
  // joining player. The client test below feeds such a stream to a second manager.
  EXPECT_TRUE(host.OnJoinRequest(host.m_matchMaker->GetEntry(kClientId), welcome));
  EXPECT_GT(welcome.GetByteLength(), 0u);
  NoteRecorder sessionNotes;
  host.Session()->AddObserver(&sessionNotes);
  host.OnPlayerAdded(host.m_matchMaker->GetEntry(kClientId));
  // Passed straight on to the session's observers as a note with a code; the player added just
  // before reaches them by another call that this recorder does not record.
  host.OnSessionNotice13();
  EXPECT_EQ(sessionNotes.Codes(), (std::vector<int>{ONLINE::kNoteSession13})) << "player notes go by pointer";
  // One update of the manager steps the match-maker, the session and the manager's own PostUpdate
  // once each.
  host.Update(1.0f / 60);
  EXPECT_EQ(host.m_matchMaker->m_updates, 1);
  EXPECT_EQ(host.Session()->m_updates, 1);
  EXPECT_EQ(host.m_postUpdates, 1);

  m_hostNotes.notes.clear();
  host.Session()->RemoveObserver(&sessionNotes);
  // Who waits for the session's close hears it while the session is still the manager's.
  struct CloseListener : IObject {
    void OnNotify(IObject* source, int code, int) override {
      // Other notes of the session are ignored, so the count stands for closes alone.
      if (code != ONLINE::kNoteClosed) return;
      ++closes;
      // Compared at the moment of the note, since the manager's pointer is cleared by the time the
      // test could look.
      whileCurrent = source != nullptr && source == static_cast<IObject*>(manager->GetSession());
      // The listener takes itself out while the session is notifying, so the session's
      // notification has to allow its observer list to change during the walk.
      static_cast<ONLINE::OnlineSessionBase*>(source)->RemoveObserver(this);
    }
    OnlineManagerBase* manager = nullptr;
    int closes = 0;
    bool whileCurrent = false;
  } closing;
  closing.manager = &host;
  host.Session()->AddObserver(&closing);
  // Leaving has two halves. This call sends both notes and asks the match-maker to leave; the
  // session stays until the match-maker reports that it is idle.
  host.Leave();
  EXPECT_EQ(m_hostNotes.Codes(), (std::vector<int>{OnlineManagerBase::kNoteLeavingBusy, OnlineManagerBase::kNoteLeft}));
  EXPECT_EQ(host.m_matchMaker->m_leaves, 1);
  Reach(host, {ONLINE::kMMLeaving});
  EXPECT_EQ(host.GetActivity(), OnlineManagerBase::kLeaving);
  EXPECT_EQ(closing.closes, 0) << "asked to leave, not closed yet";
  // Only now is the session closed and dropped. The checks below cover the close note, the
  // template's drop count and the match-maker's own count.
  Reach(host, {ONLINE::kMMIdle});
  EXPECT_EQ(host.GetSession(), nullptr);
  EXPECT_EQ(closing.closes, 1) << "the session's close";
  EXPECT_TRUE(closing.whileCurrent);
  EXPECT_EQ(host.m_template.m_drops, 1);
  EXPECT_EQ(host.m_matchMaker->m_dropped, 1);
  EXPECT_FALSE(ONLINE::IsLocalMachineHost());
}

TEST_F(ManagerTest, AClientTakesTheHostsMatchDataFromTheWelcomeStream) {
  TestManager& host = Host();
  Reach(host, {ONLINE::kMMCreating, ONLINE::kMMInSession});
  // Changed in the session after it was built, so the client can get 5 only from the stream; its
  // own file would give 3.
  host.Session()->GetMatchData().FindElement("Laps")->value.SetUInt(5);
  // This value lies outside the element tree, so it shows that the stream carries more than the
  // elements.
  host.Session()->GetMatchData().m_ValueB = 9;
  NET::BitStream welcome;
  ASSERT_TRUE(host.OnJoinRequest(host.m_matchMaker->GetEntry(kClientId), welcome));

  TestManager& client = Client();
  // The client gets its own copy of the bytes, which makes it independent of the host's stream.
  client.m_matchMaker->SetWelcome(
      std::vector<KIV::uint8>(welcome.GetData(), welcome.GetData() + welcome.GetByteLength()));
  Reach(client, {ONLINE::kMMJoining});
  EXPECT_EQ(client.GetActivity(), OnlineManagerBase::kJoining);
  Reach(client, {ONLINE::kMMInSession});
  ASSERT_NE(client.Session(), nullptr);
  EXPECT_EQ(client.Session()->GetMatchData().GetIntValue("Laps"), 5);
  EXPECT_EQ(client.Session()->GetMatchData().m_ValueB, 9);
  // The value 5 appears here once, so the welcome was read before the template configured the
  // session and not applied afterwards.
  EXPECT_EQ(client.m_template.m_configuredLaps, std::vector<KIV::int32>{5});
  EXPECT_EQ(m_clientNotes.Codes(),
            (std::vector<int>{OnlineManagerBase::kNoteSessionBuilt, OnlineManagerBase::kNoteJoinedAsClient}));
  // The client acknowledges the match once it is in; the host in the test above sends no
  // acknowledgement.
  EXPECT_EQ(client.m_matchMaker->m_acks, 1);
  EXPECT_EQ(client.m_matchMaker->m_welcome, nullptr) << "the session read the snapshot after the manager";
  EXPECT_EQ(client.GetMatchData().GetIntValue("Laps"), 3) << "the manager's description is back to the defaults";
  EXPECT_FALSE(ONLINE::IsLocalMachineHost()) << "the last manager made answers: a client";
}

TEST_F(ManagerTest, ADamagedWelcomeStreamIsRefusedAndTheClientLeaves) {
  TestManager& client = Client();
  client.m_matchMaker->SetWelcome({64, 0xff, 0xff});
  // The damaged stream is noticed when the session state is reached. No session is built, the
  // match is left once, and the activity returns to idle.
  Reach(client, {ONLINE::kMMJoining, ONLINE::kMMInSession});
  EXPECT_EQ(client.GetSession(), nullptr);
  EXPECT_EQ(client.m_matchMaker->m_leaves, 1);
  EXPECT_EQ(client.GetError(), (Error{ONLINE::kSessionErrorConnection, 16}));
  EXPECT_EQ(client.GetActivity(), OnlineManagerBase::kIdle);
  // The value -1 is the file's 4294967295 read as a signed number. It shows that the manager went
  // back to the defaults after the failed read.
  EXPECT_EQ(client.GetMatchData().GetIntValue("GameMode"), -1) << "the defaults, not half a record";
}

TEST_F(ManagerTest, WithoutATemplateNoSessionIsBuiltAndTheMatchIsLeft) {
  TestManager& host = Host();
  // The match is already joined at the match-maker when the building fails, so the manager has to
  // leave it and record an error instead of staying in a match without a session.
  host.m_template.m_refuse = true;
  Reach(host, {ONLINE::kMMCreating, ONLINE::kMMInSession});
  EXPECT_EQ(host.GetSession(), nullptr);
  EXPECT_EQ(host.m_matchMaker->m_leaves, 1);
  EXPECT_TRUE(host.HasFirstError());
}

TEST_F(ManagerTest, QuickMatchFindsASessionBeforeBuildingIt) {
  TestManager& client = Client();
  ONLINE::MatchData wanted;
  // Differs from both the default and the create record's 1, so a 2 in the query can come only
  // from this description.
  wanted.FindElement("GameMode")->value.SetUInt(2);
  ASSERT_TRUE(client.QuickMatch(0, nullptr, wanted));
  EXPECT_EQ(client.m_prepared, 1) << "setting the match data prepares the create format";
  EXPECT_EQ(client.m_matchMaker->m_peerOption, 0);
  ASSERT_NE(client.m_matchMaker->m_lastQuery.Find("GameMode"), nullptr);
  // The value has gone from the description through the search manager's converter into the format
  // handed to the match-maker.
  EXPECT_EQ(client.m_matchMaker->m_lastQuery.Find("GameMode")->GetInt32Value(), 2);

  Reach(client, {ONLINE::kMMQuickJoining});
  EXPECT_EQ(client.GetActivity(), OnlineManagerBase::kJoining);
  Reach(client, {ONLINE::kMMInSession});
  ASSERT_NE(client.GetSession(), nullptr);
  // The found note comes first, before the session is built. That order tells observers that quick
  // match joined an existing match.
  EXPECT_EQ(m_clientNotes.Codes(), (std::vector<int>{OnlineManagerBase::kNoteQuickMatchFound,
                                                      OnlineManagerBase::kNoteSessionBuilt,
                                                      OnlineManagerBase::kNoteJoinedAsClient}));
}

TEST_F(ManagerTest, QuickMatchThatCreatesAndLeavingWhileQuickJoining) {
  TestManager& host = Host();
  ASSERT_TRUE(host.QuickMatch());
  Reach(host, {ONLINE::kMMQuickJoining});
  // The request is noted, but the match-maker is not called, since there is no session yet. The
  // states that follow still lead to one.
  host.Leave();
  EXPECT_EQ(host.m_matchMaker->m_leaves, 0) << "quick joining without a session: nothing to leave";
  // Quick match found nothing to join and creates a match instead, so the activity changes from
  // joining to creating.
  Reach(host, {ONLINE::kMMQuickJoinCreating});
  EXPECT_EQ(host.GetActivity(), OnlineManagerBase::kCreating);
  Reach(host, {ONLINE::kMMInSession});
  ASSERT_NE(host.GetSession(), nullptr);
  EXPECT_EQ(m_hostNotes.notes.front().first, OnlineManagerBase::kNoteLeavingBusy);
  // Looked for anywhere in the list, because the test fixes only that the leaving note comes first
  // and not the place of this one.
  EXPECT_NE(std::find(m_hostNotes.notes.begin(), m_hostNotes.notes.end(),
                      std::make_pair(static_cast<int>(OnlineManagerBase::kNoteQuickJoining), 0)),
            m_hostNotes.notes.end());
}

TEST_F(ManagerTest, ReachingTheSessionAfterALeaveRequestChangesNothing) {
  TestManager& host = Host();
  Reach(host, {ONLINE::kMMCreating, ONLINE::kMMInSession});
  NoteRecorder sessionNotes;
  host.Session()->AddObserver(&sessionNotes);
  m_hostNotes.notes.clear();
  // The match-maker can report the session once more after it was asked to leave. The manager must
  // not build or announce anything then, so no note is expected.
  Reach(host, {ONLINE::kMMLeaveRequested, ONLINE::kMMInSession});
  EXPECT_TRUE(m_hostNotes.notes.empty());
  // From the race back to the lobby the session hears the join again.
  Reach(host, {ONLINE::kMMEnded, ONLINE::kMMInSession2});
  EXPECT_EQ(sessionNotes.Codes(), (std::vector<int>{ONLINE::kNoteGameEnded}));
  Reach(host, {ONLINE::kMMReset});
  EXPECT_EQ(sessionNotes.Codes().back(), ONLINE::kNoteMatchMakerReset);
}

TEST_F(ManagerTest, EventsWithoutASessionDoNothing) {
  // The manager is idle and has no session, so each call below has to check for one before passing
  // its event on.
  TestManager& host = Host();
  NET::BitStream welcome;
  EXPECT_FALSE(host.OnJoinRequest(host.m_matchMaker->GetEntry(kClientId), welcome));
  host.OnPlayerJoined(host.m_matchMaker->GetEntry(kClientId));
  host.OnPlayerLost(host.m_matchMaker->GetEntry(kClientId));
  // A null player entry is given on purpose; with no session it must not be looked at.
  host.OnPlayerRemoved(nullptr);
  host.OnSessionError(0x8200003u, 25);
  host.OnSessionNotice14Ex(3);
  for (KIV::uint32 state : {ONLINE::kMMReset, ONLINE::kMMStartSent, ONLINE::kMMInGame, ONLINE::kMMEnded}) {
    Reach(host, {state});
  }
  EXPECT_FALSE(host.HasAnyError());
  EXPECT_TRUE(m_hostNotes.notes.empty());
}

TEST_F(ManagerTest, MatchMakerErrorsBecomeTheirCodesAndDetails) {
  struct Case {
    KIV::uint32 code;
    KIV::uint32 reason;
    Error error;
  };
  // One code can lead to several errors, depending on the reason: 0x8200000 gives {51, 13} for
  // reason 2 but {43, 1} for reason 6. A code that has no rule of its own, such as 0x1234, ends as
  // {49, 0}.
  const Case cases[] = {
      {0x8100003u, 16, {49, 3}}, {0x8100003u, 1, {49, 0}},   {0x8100006u, 4, {49, 5}},   {0x8200000u, 2, {51, 13}},
      {0x8200000u, 3, {51, 14}}, {0x8200000u, 6, {43, 1}},   {0x8200000u, 7, {43, 2}},   {0x8200000u, 9, {43, 11}},
      {0x8200000u, 19, {43, 12}}, {0x8200000u, 11, {43, 15}}, {0x8200000u, 5, {43, 0}},   {0x8200001u, 2, {43, 0}},
      {0x8200002u, 0, {49, 7}},  {0x8200003u, 2, {51, 13}},  {0x8200003u, 22, {49, 21}}, {0x8200003u, 23, {49, 20}},
      {0x8200003u, 24, {49, 20}}, {0x8200003u, 1, {51, 16}}, {0x8200004u, 22, {49, 21}}, {0x8200004u, 3, {49, 20}},
      {0x8300001u, 1, {40, 0}},  {0x1234u, 0, {49, 0}},
  };
  TestManager& host = Host();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " reason " << std::dec << c.reason);
    m_hostNotes.notes.clear();
    // Puts the manager into an activity first, so that the idle state checked below is the error's
    // doing.
    host.SetActivity(OnlineManagerBase::kSearching);
    host.OnError(c.code, c.reason);
    // Taking returns the error and clears it in one step, which keeps the rows independent of each
    // other.
    EXPECT_EQ(host.TakeError(), c.error);
    EXPECT_EQ(host.GetActivity(), OnlineManagerBase::kIdle);
    if (c.error.IsSet()) {
      // The observers get the error as a note: the error's code is the note's code, and the detail
      // is its value.
      EXPECT_EQ(m_hostNotes.notes, (std::vector<std::pair<int, int>>{{c.error.code, c.error.detail}}));
    } else {
      EXPECT_TRUE(m_hostNotes.notes.empty());
    }
    EXPECT_FALSE(host.GetError().IsSet()) << "taken";
  }
}

TEST_F(ManagerTest, ErrorSlotsKeepTheFirstMatchMakingErrorAndTheSessionsOwn) {
  TestManager& host = Host();
  host.RecordError(ONLINE::kSessionErrorEnded, 0);
  EXPECT_FALSE(host.HasAnyError()) << "a session error without a session is dropped";
  // The errors go to different slots. The first {49, 3} is kept against the later {49, 7}, while
  // {43, 2} goes to the general slot, which GetError() reads only when the first one is empty.
  host.RecordError(49, 3);
  host.RecordError(49, 7);
  host.RecordError(43, 2);
  EXPECT_EQ(host.GetError(), (Error{49, 3})) << "the first of code 49 stays, ahead of the general error";
  host.ClearErrors();

  Reach(host, {ONLINE::kMMCreating, ONLINE::kMMInSession});
  // The session's own records reach the manager's slots: a client that lost the host...
  host.OnSessionError(0x8200000u, 25);
  EXPECT_FALSE(host.HasAnyError()) << "the host ignores the session's match-maker errors";
  // Changing the local identifier makes this machine a client of the same session. The same event,
  // ignored a moment ago, now counts as the lost connection to the host.
  host.m_matchMaker->m_localId = kClientId;
  host.OnSessionError(0x8200000u, 25);
  EXPECT_EQ(host.GetGeneralError(), (Error{ONLINE::kSessionErrorConnection, 22}));
  KIV::int32 code = 0, detail = 0;
  // The session holds the error as well as the manager, so both have to be cleared together;
  // ClearErrors() below does that.
  EXPECT_TRUE(host.GetSession()->GetError(code, detail));
  EXPECT_EQ(code, ONLINE::kSessionErrorConnection);
  host.ClearErrors();
  EXPECT_FALSE(host.GetSession()->GetError(code, detail));
  // ... and the end of the session asked by a peer.
  host.m_matchMaker->m_state = ONLINE::kMMInGame;
  host.GetSession()->OnSessionEndRequest(kHostId);
  // The session's error shows up through GetError() though it is not in the general slot, so that
  // call also covers the session's own slot.
  EXPECT_EQ(host.GetError(), (Error{ONLINE::kSessionErrorEnded, 0}));
  EXPECT_EQ(host.GetGeneralError(), Error{}) << "code 46 is the session's only";
}

TEST_F(ManagerTest, LoginOnlineStatusAndReset) {
  TestManager& host = Host();
  TestProfile profile;
  host.SetProfileAccess(&profile);
  // An empty error means success. The user number 7 then comes from the profile access set above,
  // so that has to be set before the login.
  EXPECT_EQ(host.SetLoginUser(OnlineManagerBase::kLoggedIn), Error{});
  EXPECT_EQ(host.GetLoginLevel(), OnlineManagerBase::kLoggedIn);
  EXPECT_EQ(host.m_matchMaker->m_user, 7);
  EXPECT_TRUE(host.StaysOnline());
  host.OnOnlineStatus(false);
  EXPECT_EQ(host.GetOnlineStatus(), 2);
  host.OnOnlineStatus(true);
  EXPECT_EQ(host.GetOnlineStatus(), 1);
  // Each change of the online status sends note 34 with the new state as its value, 0 or 1, while
  // the getter answers 2 for offline and 1 for online.
  EXPECT_EQ(m_hostNotes.notes, (std::vector<std::pair<int, int>>{{34, 0}, {34, 1}}));

  Reach(host, {ONLINE::kMMCreating, ONLINE::kMMInSession});
  // Session, entry kind, login level and an error are all set before the reset, so the checks
  // below cannot pass merely because nothing was there.
  host.SetEntryKind(OnlineManagerBase::kEntryCreated);
  host.RecordError(43, 1);
  host.Reset();
  EXPECT_EQ(host.m_matchMaker->m_resets, 1);
  EXPECT_EQ(host.GetSession(), nullptr);
  EXPECT_EQ(host.GetLoginLevel(), OnlineManagerBase::kNotLoggedIn);
  EXPECT_EQ(host.GetEntryKind(), OnlineManagerBase::kEntryNone);
  EXPECT_FALSE(host.HasAnyError());
}

// ---------------------------------------------------------------------------------------------------
// Search manager

ONLINE::FoundSession Found(const char16_t* name, bool started, const NET::NetAttribute& laps) {
  ONLINE::FoundSession session;
  session.m_Name = name;
  session.m_Value = 3;
  session.m_Value64 = 0x55;
  session.m_Started = started;
  // The attribute is passed in whole, so a test can also give one whose size does not fit the
  // description.
  session.m_Attributes.Set("Laps", laps);
  return session;
}

TEST_F(ManagerTest, SearchResultsAreKeptFilledFromAndJoined) {
  TestManager& client = Client();
  TestSearchManager& search = client.m_search;
  EXPECT_EQ(search.FindResultIndex(u"Any"), -1) << "no search yet";
  // Joining without a search is refused instead of reading an empty result list.
  EXPECT_FALSE(search.JoinSelected());
  NoteRecorder searchNotes;
  search.AddObserver(&searchNotes);

  ASSERT_TRUE(client.SearchMatches(0, nullptr));
  EXPECT_EQ(client.m_matchMaker->m_searchCallback, &search);
  auto list = std::make_unique<ONLINE::FoundSessionList>();
  list->push_back(Found(u"Alpha", false, NET::NetAttribute(6)));
  list->push_back(Found(u"Beta", true, NET::NetAttribute(8)));
  list->push_back(Found(u"Broken", false, NET::NetAttribute(8u, 0u)));  // 64 bits for a 32-bit value
  // The list is handed over, so the search manager owns the results from here on and the test's
  // pointer is empty.
  search.OnSearchComplete(0, 0, std::move(list));
  EXPECT_TRUE(search.IsComplete());
  EXPECT_EQ(search.GetResultCount(), 3);
  EXPECT_EQ(search.FindResultIndex(u"Beta"), 1);
  EXPECT_EQ(search.FindResultIndex(u"Gamma"), -1);

  ONLINE::MatchData match;
  ASSERT_TRUE(search.FillMatchData(1, match));
  EXPECT_EQ(match.GetIntValue("Laps"), 8);
  EXPECT_EQ(match.m_InProgress, 1) << "a found session's started flag";
  // The third result has a 64-bit value for the 32-bit Laps and is refused as a whole. The match
  // keeps the 8 from the result before, so nothing of the refused one gets through.
  EXPECT_FALSE(search.FillMatchData(2, match)) << "a damaged reply is refused";
  EXPECT_EQ(match.GetIntValue("Laps"), 8);
  // With three results the valid indexes are 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(search.FillMatchData(3, match));
  ONLINE::SearchManagerBase::ResultSummary summary;
  ASSERT_TRUE(search.GetResultSummary(0, summary));
  EXPECT_EQ(summary.m_Name, u"Alpha");
  EXPECT_EQ(summary.m_Value64, 0x55u);
  EXPECT_FALSE(search.GetResultSummary(-1, summary));

  // Setting the index does not check it; the check is made when joining, against the results that
  // are there at that time.
  search.SetSelectedIndex(5);
  EXPECT_FALSE(search.JoinSelected()) << "past the end";
  search.SetSelectedIndex(0);
  EXPECT_TRUE(search.JoinSelected());
  EXPECT_EQ(client.m_matchMaker->m_joined, u"Alpha");
  EXPECT_EQ(search.GetJoinedIndex(), 0);

  // The three replies differ. A found reply without a list and one with the code 5 are dropped and
  // keep the old results, while the failure code 1 clears them.
  search.OnSearchComplete(0, 0, nullptr);
  EXPECT_EQ(search.GetResultCount(), 3) << "a found reply without a list is refused";
  search.OnSearchComplete(5, 0, nullptr);
  EXPECT_EQ(search.GetResultCount(), 3);
  search.OnSearchComplete(1, 0, nullptr);
  EXPECT_FALSE(search.HasResult()) << "a failed search drops the earlier results";
  EXPECT_FALSE(search.IsComplete());
  // The first reply gives {7, 0} and the failed one {7, 1}. The two refused replies in between
  // send nothing, so observers do not reread results that have not changed.
  EXPECT_EQ(searchNotes.notes, (std::vector<std::pair<int, int>>{{7, 0}, {7, 1}}));
}

TEST_F(ManagerTest, NewSearchBuildsTheQueryAndReachingAMatchDropsResults) {
  TestManager& client = Client();
  TestSearchManager& search = client.m_search;
  ONLINE::MatchData request;
  request.FindElement("Laps")->value.SetUInt(4);
  // Stores the parameter and builds the query, but sends nothing; the search goes out with
  // StartSearch().
  search.NewSearch(request, 9);
  EXPECT_EQ(search.GetSearchParameter(), 9);
  ASSERT_NE(search.GetQuery().Find("Laps"), nullptr);
  EXPECT_EQ(search.GetQuery().Find("Laps")->GetInt32Value(), 4);
  EXPECT_EQ(search.GetQuery().Find("Name"), nullptr) << "a text has no session attribute";
  ASSERT_TRUE(search.StartSearch(true, nullptr));
  auto list = std::make_unique<ONLINE::FoundSessionList>();
  list->push_back(Found(u"Alpha", false, NET::NetAttribute(6)));
  search.OnSearchComplete(0, 0, std::move(list));
  client.m_matchMaker->SetWelcome({});
  // Takes away even the empty welcome, so the client has no stream at all. This is a different
  // case from a damaged one: the session is built and starts from the create record.
  client.m_matchMaker->m_welcome.reset();
  Reach(client, {ONLINE::kMMJoining, ONLINE::kMMInSession});
  // The results belong to the time before the match, and reaching the session drops them along
  // with any index a menu still holds.
  EXPECT_FALSE(search.HasResult());
  EXPECT_EQ(client.GetSession()->GetMatchData().GetIntValue("GameMode"), 1)
      << "without a welcome the client starts from the create record";

  client.m_matchMaker->m_quickFound = std::make_unique<ONLINE::FoundSession>(Found(u"Q", false, NET::NetAttribute(2)));
  ONLINE::MatchData pending;
  ASSERT_TRUE(client.GetPendingSessionMatch(pending));
  EXPECT_EQ(pending.GetIntValue("Laps"), 2);
  // The converter finds no element named "Unknown" and refuses the whole session, so the
  // description filled before keeps its 2 laps.
  client.m_matchMaker->m_quickFound->m_Attributes.Set("Unknown", NET::NetAttribute(1));
  EXPECT_FALSE(client.GetPendingSessionMatch(pending));
  EXPECT_EQ(pending.GetIntValue("Laps"), 2);
}

TEST_F(ManagerTest, SearchWithParametersEmptiesTheFormat) {
  TestManager& client = Client();
  // A leftover from an earlier search. It must not narrow the new one, which is meant to go by its
  // parameters alone.
  client.GetSearchFormat().Set("Laps", NET::NetAttribute(3));
  ASSERT_TRUE(client.SearchWithParameters(4, 5, 1, nullptr));
  EXPECT_EQ(client.m_matchMaker->m_lastQuery.m_Attributes.size(), 0u);
  EXPECT_EQ(client.m_matchMaker->m_lastQuery.m_ParameterA, 4);
  EXPECT_EQ(client.m_matchMaker->m_lastQuery.m_ParameterB, 5);
  EXPECT_EQ(client.m_matchMaker->m_lastQuery.m_ParameterByte, 1);
}

// ---------------------------------------------------------------------------------------------------
// The match descriptions' file

TEST_F(OnlineFolderTest, TheShippedFileDescribesMatches) {
  std::ifstream file(std::string(ZEPH_SAMPLE_DATA) + "/Online.xml");
  std::stringstream text;
  text << file.rdbuf();
  ASSERT_TRUE(MakeImage("Data/Online.xml", text.str()));
  ASSERT_TRUE(ONLINE::MatchData::LoadRecords());
  ONLINE::MatchData match;
  // An unset number is told apart from a chosen one by IsSetIntElement(), so a menu can show that
  // no track is picked yet.
  EXPECT_FALSE(match.IsSetIntElement("track")) << "nothing chosen by default";
  EXPECT_FALSE(match.IsSetIntElement("maxplayers"));
  // The create record goes over the defaults: it sets maxplayers to 12 and leaves the track unset,
  // as its own description does not choose one.
  match.ApplyCreateRecord();
  EXPECT_FALSE(match.IsSetIntElement("track"));
  EXPECT_EQ(match.GetIntValue("maxplayers"), 12);
  // Every value of the shipped description travels.
  NET::BitStream stream;
  // Writing succeeds only if each value of the description can be sent, so a change to the shipped
  // file that cannot travel fails here.
  ASSERT_TRUE(match.Write(stream));
  ONLINE::MatchData got;
  const NET::BitStream reader = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
  ASSERT_TRUE(got.Read(reader));
  EXPECT_EQ(got.GetIntValue("maxplayers"), 12);
}

TEST_F(OnlineFolderTest, DamagedFilesAreRefused) {
  // Long enough to be refused as a text for the stream, although the file itself is well formed.
  const std::string longText(130, 'x');
  // The cases fail at different depths: a missing main element, an unknown type in it, a text that
  // cannot be sent, and an unknown type nested inside the create record while the main one is
  // fine.
  const std::pair<const char*, std::string> cases[] = {
      {"no MatchData element", R"(<root><element key="CreateMatchData" type="struct"/></root>)"},
      {"a type no value has", R"(<root><element key="MatchData" type="struct">
           <element key="Laps" type="lots" value="3"/></element></root>)"},
      {"a text that cannot be sent", R"(<root><element key="MatchData" type="struct">
           <element key="Name" type="string" value=")" + longText + R"("/></element></root>)"},
      {"a damaged create record", R"(<root><element key="MatchData" type="struct"/>
           <element key="CreateMatchData" type="struct"><element key="Mode" type="struct">
           <element key="Inner" type="nope"/></element></element></root>)"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    // Without this the second case would get the first case's parsed file, and the rest would
    // prove nothing.
    NamedXmlDataRegistry::GetInstance().Clear();
    ASSERT_TRUE(MakeImage("Data/Online.xml", text));
    EXPECT_FALSE(ONLINE::MatchData::LoadRecords());
  }
  NamedXmlDataRegistry::GetInstance().Clear();
  // Both the built image and its source have to go, since either could still supply the data.
  std::filesystem::remove("Data/Online.bml");
  std::filesystem::remove("Data/Online.xml");
  EXPECT_FALSE(ONLINE::MatchData::LoadRecords()) << "no file";
  // A description made after a failed load has a root without children, so code that looks up
  // elements has to expect to find none.
  ONLINE::MatchData empty;
  EXPECT_EQ(empty.GetRoot().children.Count(), 0) << "a description of nothing, not a crash";
}

TEST_F(OnlineFolderTest, AManagerOverADamagedFileDescribesNoMatch) {
  ASSERT_TRUE(MakeImage("Data/Online.xml", R"(<root><element key="MatchData" type="struct">
      <element key="Laps" type="lots" value="3"/></element></root>)"));
  // The test keeps its own pointer to read the match-maker's counters after the manager's calls.
  auto* matchMaker = new FakeMatchMaker(kHostId);
  TestManager manager(matchMaker);
  EXPECT_FALSE(manager.AreMatchRecordsRead());
  // Each of the three ways into a match checks that the records were read and answers false if
  // they were not.
  EXPECT_FALSE(manager.CreateSession());
  EXPECT_FALSE(manager.QuickMatch());
  EXPECT_FALSE(manager.SearchMatches(0, nullptr));
  // Adding the counters shows in one line that no request reached the match-maker, so the refusal
  // comes before anything is sent.
  EXPECT_EQ(matchMaker->m_creates + matchMaker->m_quickJoins + matchMaker->m_searches, 0);
}

}  // namespace online_manager_tests
