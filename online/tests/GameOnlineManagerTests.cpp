// The game's online manager: its error policy (errors held back while the online dialogs are up, the
// fatal error's reset, the errors ignored while leaving a match), the watchdog on a session the online
// service no longer lists, the order of found sessions, and what it registers while it lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cheats/Cheats.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "genericlib/IObject.h"
#include "net/NetMemoryPool.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/errors/ErrorModule.h"
#include "online/CZL_OnlineManager.h"
#include "online/OnlineStatsHelper.h"
#include "online/CZL_OnlineSearchManager.h"
#include "online/OnlineNetMatchMaker.h"
#include "online/OnlineSessionAccess.h"
#include "online/SessionTemplate.h"
#include "online/Stopwatch.h"
#include "online/session/MessageListener.h"
#include "online/session/OnlineSessionBase.h"
#include "online/tests/FakeMatchMaker.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace game_online_manager_tests {

using ONLINE::CZL_OnlineManager;
using ONLINE::FoundSession;
using onlinetest::FakeMatchMaker;
using onlinetest::kHostId;

// Counts the game-ended calls outside itself, because the manager's reset drops the session while
// the test still needs the count.
class EndingSession : public ONLINE::OnlineSessionBase {
 public:
  static const ClassID s_ClassID;
  using OnlineSessionBase::OnlineSessionBase;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void RaiseGameEnded() override { ++*m_gameEnded; }
  // Null until EndingTemplate::BuildSession sets it, and RaiseGameEnded dereferences it unchecked,
  // so these sessions have to be built through the template.
  int* m_gameEnded = nullptr;
};
const ClassID EndingSession::s_ClassID("GameManagerTestSession", nullptr);

class EndingTemplate : public ONLINE::SessionTemplate {
 public:
  // Each session built here gets the same counter, so m_gameEnded adds up over all sessions of one
  // test.
  ONLINE::OnlineSessionBase* BuildSession(ONLINE::OnlineManagerBase& manager) override {
    auto* session = new EndingSession(&manager);
    session->m_gameEnded = &m_gameEnded;
    return session;
  }
  void ConfigureFromMatch(ONLINE::OnlineSessionBase&, const ONLINE::MatchData&) override {}
  int m_gameEnded = 0;
};

// Keeps only the codes, in order of arrival; sender and value are dropped. Tests that care about
// an error's value read it from the manager's GetError.
class NoteRecorder : public IObject {
 public:
  void OnNotify(IObject*, int code, int) override { codes.push_back(code); }
  int Count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
  std::vector<int> codes;
};

class GameManagerTest : public xmltest::XmlFolderTest {
 public:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The registry is one for the whole process, so it is emptied here and in TearDown to keep one
    // test's data from reaching the next.
    NamedXmlDataRegistry::GetInstance().Clear();
    std::ifstream file(std::string(ZEPH_SAMPLE_DATA) + "/Online.xml");
    std::stringstream text;
    text << file.rdbuf();
    ASSERT_TRUE(MakeImage("Data/Online.xml", text.str()));
    NET::SetMessageListenerTableForTests(&m_table);
    // The fixture keeps a bare pointer for setting states and reading counters, and never deletes
    // the fake itself.
    m_matchMaker = new FakeMatchMaker(kHostId);
    m_manager = std::make_unique<CZL_OnlineManager>(m_matchMaker);
    m_manager->SetTemplate(&m_template);
    // Added after construction, so m_notes hears nothing the constructor may raise.
    m_manager->AddObserver(&m_notes);
  }
  void TearDown() override {
    // The manager goes first, while the listener table, template and observer it was given still
    // exist. Left to the members' own destruction, m_notes would die before it, being declared
    // later.
    m_manager.reset();
    // The manual clock is a global switch that some tests turn on; left on, it would stand still
    // for later tests.
    Stopwatch::UseManualClock(false);
    NET::SetMessageListenerTableForTests(nullptr);
    NamedXmlDataRegistry::GetInstance().Clear();
    xmltest::XmlFolderTest::TearDown();
  }
  // Hosting a match: the match-maker creates the session and reaches it.
  void Host() {
    // A fatal assertion here only returns from Host, not from the test that called it.
    ASSERT_TRUE(m_manager->CreateSession());
    for (KIV::uint32 state : {ONLINE::kMMCreating, ONLINE::kMMInSession}) {
      // The fake's state is set before the manager is told, so that GetState and the reported
      // state agree during OnStateChange. CreateSession alone moves neither.
      m_matchMaker->m_state = state;
      m_manager->OnStateChange(state);
    }
    ASSERT_NE(m_manager->GetSession(), nullptr);
    // Drops the notes made while hosting, so the tests count from zero.
    m_notes.codes.clear();
  }

  NET::MessageListenerTable m_table;
  FakeMatchMaker* m_matchMaker = nullptr;
  EndingTemplate m_template;
  std::unique_ptr<CZL_OnlineManager> m_manager;
  NoteRecorder m_notes;
};

TEST_F(GameManagerTest, HeldBackErrorsAreReportedOnceNotificationsAreOnAgain) {
  m_manager->SetErrorNotifications(false);
  EXPECT_FALSE(m_manager->AreErrorNotificationsOn());
  m_manager->RecordError(46, 0);
  m_manager->RecordError(43, 2);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 0);
  EXPECT_EQ(m_notes.Count(43), 0) << "the base's own notification is not raised";
  // A held code takes the bit code - 41: 46 gives bit 5 and 43 gives bit 2, together 0x24.
  EXPECT_EQ(m_manager->GetHeldErrors(), (1u << 5) | (1u << 2));
  EXPECT_EQ(m_manager->GetError(), (ONLINE::OnlineManagerBase::Error{43, 2})) << "stored as the base stores it";
  m_manager->Update(0.016f);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 0) << "still held";

  m_manager->SetErrorNotifications(true);
  // The first update reports and empties the mask, the second finds nothing left. The two held
  // errors make one notification, not two.
  m_manager->Update(0.016f);
  m_manager->Update(0.016f);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 1);
  EXPECT_EQ(m_manager->GetHeldErrors(), 0u);

  m_manager->SetErrorNotifications(false);
  m_manager->RecordError(51, 0);
  // Clears the held bits as well as the stored error, so the update after switching on has nothing
  // to report and the count stays at 1 from above.
  m_manager->ClearErrors();
  m_manager->SetErrorNotifications(true);
  m_manager->Update(0.016f);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 1) << "cleared errors are not reported later";
}

// The error module hears the manager's errors and its statistics uploads' failures, and its resume
// lets the manager report what it held back.
TEST_F(GameManagerTest, TheErrorModuleRaisesTheManagersErrors) {
  std::vector<CObjectId> raised;
  struct Recorder {
    std::vector<CObjectId>* out;
    void On(EventRegistry::EventNode* node) { out->push_back(node->PathId); }
  } recorder{&raised};
  // Subscribed to "ERROR", it hears the events on the paths below it too, such as
  // ERROR/Online/Join/RoomFull. It is declared after the recorder it is bound to and so goes away
  // first.
  RegistryMethodHandlerMultiple<Recorder> handler;
  handler.Subscribe("ERROR");
  handler.Bind(&recorder, &Recorder::On);
  // The fixture's m_notes is already an observer, so the counts below are compared with this one
  // and not with fixed numbers.
  const int observers = m_manager->GetObserverCount();
  {
    // The inner scope ends the module while the manager still lives, which lets the last line
    // check that its observer is gone.
    ErrorModule errors;
    errors.SubscribeOnline(m_manager.get());
    EXPECT_EQ(m_manager->GetObserverCount(), observers + 1);
    m_manager->RecordError(43, 1);
    m_manager->Update(0.016f);
    // The value picks the event as well as the code: 51 with 16 is raised as Kicked/Timeout, and
    // 43 with 1 above as RoomFull.
    m_manager->RecordError(51, 16);
    m_manager->Update(0.016f);
    m_manager->GetStatsHelper().Notify(ONLINE::OnlineStatsHelper::kNoteFailed, 0);
    m_manager->GetStatsHelper().Notify(ONLINE::OnlineStatsHelper::kNoteFailedBusy, 0);
    // A success raises nothing: five reports go in and four events are expected.
    m_manager->GetStatsHelper().Notify(ONLINE::OnlineStatsHelper::kNoteSucceeded, 0);
    EXPECT_EQ(raised, (std::vector<CObjectId>{CObjectId("ERROR/Online/Join/RoomFull"), CObjectId("ERROR/Online/Kicked/Timeout"),
                                              CObjectId("ERROR/Online/Service/Stats/Generic"),
                                              CObjectId("ERROR/Online/Service/Stats/System")}));

    // Switched off by hand, so that finding it on after Resume shows that the module switched it
    // back.
    m_manager->SetErrorNotifications(false);
    errors.Pause();
    errors.Resume();
    EXPECT_TRUE(m_manager->AreErrorNotificationsOn());
  }
  EXPECT_EQ(m_manager->GetObserverCount(), observers) << "the module leaves the manager with its end";
}

TEST_F(GameManagerTest, CodesOutsideTheMasksAreAlwaysReported) {
  m_manager->SetErrorNotifications(false);
  // The mask covers 41 to 72, so 40 and 73 are the nearest codes outside it. Codes such as 1000
  // and -5 would ask for a shift far outside 32 bits, so they have to be told apart before any bit
  // is formed.
  for (KIV::int32 code : {40, 30, 73, 1000, -5}) m_manager->RecordError(code, 0);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 5);
  EXPECT_EQ(m_manager->GetHeldErrors(), 0u);
  m_manager->RecordError(72, 0);
  // 72 - 41 = 31, the top bit of the 32-bit mask.
  EXPECT_EQ(m_manager->GetHeldErrors(), 1u << 31) << "the last code the masks hold";
}

TEST_F(GameManagerTest, AFatalErrorIsReportedAndResetsTheOnlineState) {
  Host();
  int raisedDuringReset = 0;
  // Runs inside the fake's Reset, that is, while the manager is still handling the fatal error.
  // Were these errors not dropped, the note count below would be more than 1.
  m_matchMaker->m_onReset = [&] {
    // The match-maker's reset reports errors of its own: they are dropped.
    ++raisedDuringReset;
    m_manager->OnError(0x8200002u, 0);
    m_manager->RecordError(45, 0);
  };
  m_manager->SetErrorNotifications(false);
  m_manager->SetErrorNotifications(true);
  // No Update follows: a fatal error is reported and the reset done within RecordError itself.
  m_manager->RecordError(49, 3);
  EXPECT_EQ(raisedDuringReset, 1);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 1);
  EXPECT_EQ(m_matchMaker->m_resets, 1);
  EXPECT_EQ(m_manager->GetSession(), nullptr) << "the reset drops the session";
  EXPECT_FALSE(m_manager->IsFatalLatched());
  EXPECT_TRUE(m_manager->AreErrorNotificationsOn());
  EXPECT_EQ(m_manager->GetHeldErrors(), 0u);
  EXPECT_FALSE(m_manager->GetError().IsSet()) << "the reset clears the errors, those it raised too";

  // The second round needs no nested errors. The hook also captures a local by reference, and the
  // fake outlives this test's body, so it must not stay set.
  m_matchMaker->m_onReset = nullptr;
  m_manager->SetErrorNotifications(false);
  // By its number 49 would fit the mask, as bit 8, but a fatal error is not held back.
  m_manager->RecordError(49, 0);
  EXPECT_EQ(m_matchMaker->m_resets, 2) << "a later fatal error resets again";
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 2)
      << "told even while the others are held back: the reset would drop it unheard";
  EXPECT_TRUE(m_manager->AreErrorNotificationsOn()) << "the reset opens the notifications again";
}

TEST_F(GameManagerTest, SessionErrorsEndTheGameUnlessThePlayerIsLeaving) {
  Host();
  m_manager->SetLeaving(true);
  // 45 and 46 are what losing the session looks like, which is expected while leaving, so neither
  // ends the game, is notified or is stored.
  m_manager->RecordError(45, 0);
  m_manager->RecordError(46, 0);
  EXPECT_EQ(m_template.m_gameEnded, 0);
  EXPECT_TRUE(m_notes.codes.empty());
  EXPECT_FALSE(m_manager->GetError().IsSet()) << "not even the session's error";

  m_manager->RecordError(51, 7);
  EXPECT_EQ(m_template.m_gameEnded, 1) << "a rejection still ends the game while leaving";
  m_manager->SetLeaving(false);
  m_manager->RecordError(45, 1);
  EXPECT_EQ(m_template.m_gameEnded, 2);
  // One for the 51 and one for the second 45; the two ignored while leaving add none.
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 2);
  EXPECT_EQ(m_manager->GetError(), (ONLINE::OnlineManagerBase::Error{45, 1}));
}

TEST_F(GameManagerTest, TheWatchdogEndsAMatchWhoseSessionTheServiceNoLongerLists) {
  // The manual clock counts in microseconds and moves only when advanced, so the test crosses the
  // limit without waiting.
  Stopwatch::UseManualClock(true);
  Host();
  m_matchMaker->m_state = ONLINE::kMMInGame;
  m_matchMaker->m_rowRegistered = false;
  // The time runs from the update that first sees the row gone, so an update has to come before
  // the clock is advanced.
  m_manager->Update(0.016f);
  EXPECT_TRUE(m_manager->IsWatchdogArmed());
  // 6 s, below the 10 s limit. If disarming did not start the count over, these 6 s and the 9.9 s
  // below would make 15.9 s and end the match too early.
  Stopwatch::AdvanceManualClock(6000000);
  m_manager->Update(0.016f);
  // The row is back: the watchdog disarms and starts over when it is gone again.
  m_matchMaker->m_rowRegistered = true;
  m_manager->Update(0.016f);
  EXPECT_FALSE(m_manager->IsWatchdogArmed());
  m_matchMaker->m_rowRegistered = false;
  m_manager->Update(0.016f);
  Stopwatch::AdvanceManualClock(9900000);
  m_manager->Update(0.016f);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 0) << "9.9 s after the first frame that saw it";
  EXPECT_EQ(m_matchMaker->m_resets, 0);

  // 9.9 s + 0.1 s = 10 s: reaching the limit is enough, it need not be passed.
  Stopwatch::AdvanceManualClock(100000);
  m_manager->Update(0.016f);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 1);
  EXPECT_EQ(m_matchMaker->m_resets, 1) << "the fatal error's reset";
  EXPECT_EQ(m_manager->GetSession(), nullptr);
  // Another 30 s with the row still gone: the reset dropped the session, and without one the
  // watchdog does not arm again.
  Stopwatch::AdvanceManualClock(30000000);
  for (int i = 0; i < 3; ++i) m_manager->Update(0.016f);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 1) << "once";
}

TEST_F(GameManagerTest, TheWatchdogLooksOnlyAtMatchesUnderWay) {
  Stopwatch::UseManualClock(true);
  m_matchMaker->m_rowRegistered = false;
  m_matchMaker->m_state = ONLINE::kMMInGame;
  m_manager->Update(0.016f);
  EXPECT_FALSE(m_manager->IsWatchdogArmed()) << "no session";
  // Leaves the row unregistered, so in the loop below only the match-maker's state keeps the
  // watchdog off.
  Host();
  for (KIV::uint32 state : {ONLINE::kMMSearching, ONLINE::kMMLeaving, ONLINE::kMMFailed}) {
    m_matchMaker->m_state = state;
    m_manager->Update(0.016f);
    EXPECT_FALSE(m_manager->IsWatchdogArmed()) << state;
  }
  // An ended match still counts as under way for the watchdog, unlike the three states above.
  m_matchMaker->m_state = ONLINE::kMMEnded;
  m_manager->Update(0.016f);
  EXPECT_TRUE(m_manager->IsWatchdogArmed());
  // Stored on the session directly and not through the manager, so it raises no notification that
  // would spoil the count of 0 below.
  m_manager->GetSession()->StoreError(46, 0);
  m_manager->Update(0.016f);
  EXPECT_FALSE(m_manager->IsWatchdogArmed()) << "a session error of its own";
  // 20 s is twice the limit, so a watchdog still running would have fired.
  Stopwatch::AdvanceManualClock(20000000);
  m_manager->Update(0.016f);
  EXPECT_EQ(m_notes.Count(CZL_OnlineManager::kNoteError), 0);
}

TEST(GameSessionOrder, SessionsNotStartedComeFirstThenFullerOnes) {
  // The id plays no part in the order; it only lets the test name the sessions afterwards.
  auto session = [](KIV::uint32 id, bool started, KIV::int32 filledPublic, KIV::int32 filledPrivate) {
    FoundSession found;
    found.m_Value = id;
    found.m_Attributes.Set("m_bStarted", NET::NetAttribute(started ? 1 : 0));
    found.m_Attributes.Set("FILLEDPUBLIC", NET::NetAttribute(filledPublic));
    found.m_Attributes.Set("FILLEDPRIVATE", NET::NetAttribute(filledPrivate));
    return found;
  };
  // Not started wins over fuller: 2 players come before 8 in a started match.
  EXPECT_TRUE(CZL_OnlineManager::CompareSessions(session(1, false, 2, 0), session(2, true, 8, 0)));
  EXPECT_FALSE(CZL_OnlineManager::CompareSessions(session(2, true, 8, 0), session(1, false, 2, 0)));
  EXPECT_FALSE(CZL_OnlineManager::CompareSessions(session(1, false, 0, 0), session(2, false, 1, 0)))
      << "the host counts: 0 players reads 1";
  // Public and private places are added up. Not started: session 3 has 3 + 2 = 5, session 5 has 4,
  // session 2 has 2. Started: session 4 has 9 + 1 = 10, session 1 has 8. That gives 3, 5, 2, 4, 1.
  std::vector<FoundSession> list = {session(1, true, 8, 0), session(2, false, 2, 0), session(3, false, 3, 2),
                                    session(4, true, 9, 1), session(5, false, 4, 0)};
  // The sort needs a strict order, false for equal sessions; those would keep the order they were
  // found in.
  std::stable_sort(list.begin(), list.end(), &CZL_OnlineManager::CompareSessions);
  std::vector<KIV::uint32> order;
  for (const FoundSession& found : list) order.push_back(found.m_Value);
  EXPECT_EQ(order, (std::vector<KIV::uint32>{3, 5, 2, 4, 1}));
}

TEST_F(GameManagerTest, TheManagerRegistersItsCheatsAndTakesThemAway) {
  // These point to the registered actions, which the manager takes away when it ends, so the test
  // looks them up again after the reset instead of using these.
  const CheatActions::Action* win = GetCheatActions().Find(CZL_OnlineManager::kCheatWinLotsOfRaces);
  const CheatActions::Action* level = GetCheatActions().Find(CZL_OnlineManager::kCheatGainOneLevel);
  ASSERT_NE(win, nullptr);
  ASSERT_NE(level, nullptr);
  EXPECT_STREQ(win->Name.c_str(), "CHEAT_ONLINE_WIN_LOTS_OF_RACES");
  EXPECT_STREQ(level->Name.c_str(), "ONLINE_GAIN_ONE_LEVEL");
  (*win->First)();
  EXPECT_TRUE(m_manager->IsManyRacesWonCheatOn());
  (*win->Second)();
  EXPECT_FALSE(m_manager->IsManyRacesWonCheatOn());
  (*level->First)();
  (*level->Second)();
  // Both halves of this cheat add a level, so two calls make 2, whereas the second half of the
  // other one switches it off again.
  EXPECT_EQ(m_manager->GetLevelsToGain(), 2);
  EXPECT_EQ(ONLINE::GetShortStatsMessageId(), 93);
  EXPECT_EQ(CZL_OnlineManager::GetInstance(), m_manager.get());
  // TearDown resets the pointer again, which does nothing on an empty unique_ptr.
  m_manager.reset();
  EXPECT_EQ(CZL_OnlineManager::GetInstance(), nullptr);
  EXPECT_EQ(GetCheatActions().Find(CZL_OnlineManager::kCheatWinLotsOfRaces), nullptr);
  EXPECT_EQ(GetCheatActions().Find(CZL_OnlineManager::kCheatGainOneLevel), nullptr);
}

// Create gives the manager the network layer's match-maker. Its session tasks run, but with no
// match-making host named the service search is refused: a search ends idle, a quick join goes on
// to creating, and no session is made.
TEST_F(GameManagerTest, MadeWithTheNetworksMatchMakerItsSearchesAreRefusedWithoutAServiceHost) {
  // The fixture's manager is the current instance while it lives, so it has to go before Create
  // can make one with the network's match-maker.
  m_manager.reset();
  CZL_OnlineManager* made = CZL_OnlineManager::Create();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CZL_OnlineManager::Create(), made) << "once";
  // The cast gives null for any other kind of match-maker, so it also checks what Create chose.
  auto* maker = dynamic_cast<ONLINE::OnlineNetMatchMaker*>(made->GetOnlineMatchMaker());
  ASSERT_NE(maker, nullptr);
  EXPECT_TRUE(maker->IsInitialised()) << "the manager's callback started it";
  EXPECT_EQ(maker->GetTransportOption(), 1);
  ASSERT_NE(made->GetOnlineSearchManager(), nullptr);
  EXPECT_NE(made->GetOnlineSearchManager()->GetConverter(), nullptr) << "the converter comes with a match-maker";
  EXPECT_TRUE(made->SearchMatches(0, nullptr));
  EXPECT_EQ(maker->GetState(), 1u) << "searching";
  // The search runs as tasks that updates move on, so its refusal shows only after some frames.
  for (int i = 0; i < 4; ++i) made->Update(0.016f);
  EXPECT_EQ(maker->GetState(), 0u) << "the refused search ends idle";
  // The quick join finds nothing and, allowed to create, waits for its owner's go-ahead.
  EXPECT_TRUE(made->QuickMatch());
  for (int i = 0; i < 4; ++i) made->Update(0.016f);
  // Nobody calls QuickJoinProceed here, so the quick join stays at this state through all four
  // updates and no session is made.
  EXPECT_EQ(maker->GetState(), 4u);
  EXPECT_TRUE(maker->GetNetMatchMaker().IsQuickJoinAtCreate());
  EXPECT_TRUE(maker->GetNetMatchMaker().IsQuickJoinWaiting());
  EXPECT_EQ(made->GetSession(), nullptr);
  // The fixture's own pointer is empty by now, so TearDown would not end this manager. It has to
  // go before the memory pool below is destroyed.
  CZL_OnlineManager::Destroy();
  EXPECT_EQ(CZL_OnlineManager::GetInstance(), nullptr);
  // The pool Create set up holds nothing now; later tests of this process go without it.
  NET::DestroyMemoryPool();
}

}  // namespace game_online_manager_tests
