// The online flow's state behaviours over the game's modules: the labels each answers on entry,
// the login behaviour's wait for the login's end, and the invitation hold around a state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "gamelib/AbsRace/Race.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/descriptors/Descriptor.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/TimerClock.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/online/InvitationAccess.h"
#include "modules/online/InviteModule.h"
#include "modules/online/OnlineBoxModule.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineRaceMacroController.h"
#include "online/OnlineManagerBase.h"
#include "online/behaviours/CheckTimerEndStateBehaviour.h"
#include "online/behaviours/HACK_CustomPilotSelectionBh.h"
#include "online/behaviours/HACK_PostponeInviteBh.h"
#include "online/behaviours/HACK_RemoteCustomPilotsInfosResetBh.h"
#include "online/behaviours/InviteChooserBh.h"
#include "online/behaviours/OL_ChallengesStateBehaviour.h"
#include "online/behaviours/OL_CheckInviteBehaviour.h"
#include "gamedata/events/ChallengeList.h"
#include "modules/game/ChallengesModule.h"
#include "net/BitStream.h"
#include "net/PC_TitleStorage.h"
#include "online/behaviours/OL_CheckProfileStateBehaviour.h"
#include "online/behaviours/OL_CheckSessionExistance.h"
#include "online/behaviours/OL_EndRaceForceToResultsBh.h"
#include "online/behaviours/OL_LoginRestrictionCheckStateBehaviour.h"
#include "online/behaviours/OL_LoginStateBehaviour.h"
#include "online/behaviours/OL_PreRaceBoxTimerStartStateBehaviour.h"
#include "online/behaviours/OL_QuickJoinStateBehaviour.h"
#include "online/behaviours/OL_SSCheckRacePenalty.h"
#include "modules/online/OnlineSprintSeasonModule.h"
#include "online/behaviours/OL_SSErrorContextStateBehaviour.h"
#include "online/behaviours/OL_TimerStateBehaviour.h"
#include "online/session/OnlineSessionBase.h"
#include "online/tests/FakeMatchMaker.h"

namespace online_flow_behaviour_tests {

// Drives the online flow's state behaviours by hand through OnEnter, Update and OnExit and checks
// the labels they post and the modules they touch. Held wires one behaviour to a descriptor, a
// controller and a Labels recorder, and EnterAndUpdate runs a single such pass and returns what
// was recorded. Behaviours reach modules through the controller they are given, but the online
// manager, profile manager, application and invitation access are process-wide, so a test installs
// them before entering a state and clears them before the installed object dies. The fakes for
// login, match-maker and invitations finish nothing by themselves: the test decides when and how
// each step ends.
class Labels : public IFSMTransitionHandler {
 public:
  // The text is copied, so labels stay readable after the behaviour is gone. Order and repeats are
  // kept, which is why comparing with a one-element vector also proves that a label was posted
  // only once.
  void PostLabel(const char* label) override { posted.push_back(label); }
  // Labels sent this way, and actions sent through SendAction, are dropped; a behaviour that
  // answered by either would look as if it had posted nothing.
  void ProcessLabel(const char*) override {}
  void SendAction(const char*) override {}
  std::vector<std::string> posted;
};

// A behaviour as its state holds it: descriptor properties, the controller, a label listener.
class Held {
 public:
  // Takes over the behaviour, which must come from a Create() call because the destructor hands it
  // to StateBehaviour::Destroy. Descriptor, context and listener are all in place before a test
  // can call OnEnter.
  Held(StateBehaviour* behaviour, CMacroController* context,
       const std::vector<std::pair<const char*, const char*>>& params = {})
      : m_behaviour(behaviour) {
    for (const auto& [name, value] : params) m_descriptor.AddProperty(name, value, "", MergeAction::None);
    m_behaviour->SetDescriptor(&m_descriptor);
    m_behaviour->SetContext(context);
    m_behaviour->SetListener(&labels);
  }
  // The destructor's body runs before the members go, so the descriptor and the label listener
  // still exist while the behaviour is destroyed. No OnExit is called here; a test that needs the
  // exit must call it.
  ~Held() { StateBehaviour::Destroy(m_behaviour); }
  StateBehaviour* operator->() const { return m_behaviour; }
  Labels labels;

 private:
  Descriptor m_descriptor;
  StateBehaviour* m_behaviour;
};

// Ends the behaviour's life: it is destroyed on return, and the labels are copied out first.
// Labels from entry, update and exit land in the same list, so a caller that must tell them apart
// has to use Held directly.
std::vector<std::string> EnterAndUpdate(StateBehaviour* behaviour, CMacroController* context) {
  Held held(behaviour, context);
  held->OnEnter();
  held->Update();
  held->OnExit();
  return held.labels.posted;
}

// An online manager with no match-maker and no session to build, enough for login levels and for
// the "no session" answers.
class Manager : public ONLINE::OnlineManagerBase {
 public:
  Manager() : OnlineManagerBase(nullptr, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

class FakeLogin : public ONLINE::ILoginModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Keeps one record; a later one replaces it. The two links written into the record are cleared
  // again by RemoveListener, so they are set only while the record is listed.
  void AddListener(ONLINE::LoginListenerRecord* value) override {
    listener = value;
    value->m_pOwner = this;
    value->m_pListedIn = this;
  }
  // Only counts the call and returns the preset result; it never tells the listener anything. The
  // login therefore stays under way until the test calls Succeed or Fail.
  int Login(bool quiet, KIV::uint8, int, bool) override {
    ++starts;
    lastQuiet = quiet;
    return startResult;
  }
  const char* GetErrorName(int) const override { return ""; }
  bool IsSignedIn() override { return false; }
  // The kind decides the level a success gives: in the login cases 0 leads to the full level, 1 to
  // the one without chat and 2 to silver.
  int QueryProfile() override { return kind; }
  // The listener is dropped only if it is this very record, but the record's own links are cleared
  // in either case.
  void RemoveListener(ONLINE::LoginListenerRecord* value) override {
    if (listener == value) listener = nullptr;
    value->m_pListedIn = nullptr;
    value->m_pOwner = nullptr;
  }
  // Without a listed record this does nothing, so any effect it has on the manager proves that a
  // behaviour had registered.
  void Succeed() {
    if (listener != nullptr) (*listener->m_pOnSuccess)(0);
  }
  void Fail(int code) {
    if (listener != nullptr) (*listener->m_pOnError)(code);
  }
  ONLINE::LoginListenerRecord* listener = nullptr;
  int startResult = 1;
  int starts = 0;
  bool lastQuiet = false;
  int kind = 0;
};
// The interface's id is given as the parent. The behaviour is not told of the fake's type, yet it
// must find the fake in the controller as the login module.
const ClassID FakeLogin::s_ClassID("OnlineFlowTestLogin", &ONLINE::ILoginModule::s_ClassID);

class OnlineFlowBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager is installed as a process-wide pointer to a fixture member, so TearDown has to
    // clear it before the fixture is destroyed.
    ONLINE::SetLoginOnlineManager(&m_manager);
    ASSERT_TRUE(m_controller.AddModule(&m_login));
  }
  void TearDown() override {
    m_controller.RemoveModule(&m_login);
    ONLINE::SetLoginOnlineManager(nullptr);
  }
  Manager m_manager;
  FakeLogin m_login;
  CMacroController m_controller{nullptr};
  // A controller without modules, for what a behaviour answers when the module it looks for is not
  // there.
  CMacroController m_empty{nullptr};
};

// The login's outcome, whichever it is, lets the state leave; a success gives the manager the level
// of the account's kind, a failure or a posted login error does not log the player in.
TEST_F(OnlineFlowBehaviourTest, TheLoginBehaviourWaitsForTheLoginsEndWhateverItIs) {
  struct Case {
    const char* what;
    int kind;
    int outcome;  // 0 success, 1 failure, 2 "ERROR_POST/Login"
    int level;
  };
  const Case cases[] = {
      {"full account", 0, 0, ONLINE::OnlineManagerBase::kLoggedIn},
      {"account without chat", 1, 0, ONLINE::OnlineManagerBase::kLoggedInNoChat},
      {"silver account", 2, 0, ONLINE::OnlineManagerBase::kLoggedInSilver},
      {"failed login", 0, 1, ONLINE::OnlineManagerBase::kNotLoggedIn},
      {"posted login error", 0, 2, ONLINE::OnlineManagerBase::kNotLoggedIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Manager and login fake live through all the cases, so level, kind and start count are set
    // afresh; otherwise one case's success would carry over into the next.
    m_manager.Reset();
    // The posted error starts from a logged-in level, so the final kNotLoggedIn shows that the
    // event lowered it. Starting from not logged in, the check would pass even if the behaviour
    // ignored the event.
    if (c.outcome == 2) m_manager.SetLoginUser(ONLINE::OnlineManagerBase::kLoggedIn);
    m_login.kind = c.kind;
    m_login.starts = 0;
    {
      // The inner block destroys the behaviour without an OnExit, so the listener check after it
      // covers a state that is torn down rather than left.
      Held login(OL_LoginStateBehaviour::Create(), &m_controller, {{"RequireLogin", "true"}});
      login->OnEnter();
      EXPECT_EQ(m_login.starts, 1);
      EXPECT_TRUE(m_login.lastQuiet) << "\"RequireLogin\" is passed on";
      login->Update();
      EXPECT_FALSE(login->IsDone()) << "the login runs";
      if (c.outcome == 0) m_login.Succeed();
      if (c.outcome == 1) m_login.Fail(-981);
      // This ending comes through the event registry and not through the listener record, so the
      // behaviour has to hear both routes.
      if (c.outcome == 2) EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Login", nullptr, nullptr);
      EXPECT_TRUE(login->IsDone());
      EXPECT_EQ(m_manager.GetLoginLevel(), c.level);
      EXPECT_TRUE(login.labels.posted.empty()) << "the state waits on the done answer, not on a label";
    }
    EXPECT_EQ(m_login.listener, nullptr) << "the record leaves the module with the behaviour";
  }
}

TEST_F(OnlineFlowBehaviourTest, TheLoginBehaviourOfTheStartMenuStartsNothingAndARefusalEndsTheWait) {
  {
    Held login(OL_LoginStateBehaviour::Create(), &m_controller, {{"StartMenu", "true"}});
    login->OnEnter();
    EXPECT_EQ(m_login.starts, 0);
    EXPECT_TRUE(login->IsDone());
    // It still hears the login of the state it sits in.
    m_manager.Reset();
    // No login was started, and Succeed reaches the behaviour only through its record; the raised
    // level shows that entry registers the listener even with "StartMenu" set.
    m_login.Succeed();
    EXPECT_EQ(m_manager.GetLoginLevel(), ONLINE::OnlineManagerBase::kLoggedIn);
  }
  {
    m_login.startResult = -998;  // refused: the login module has shown its error, nothing follows
    Held login(OL_LoginStateBehaviour::Create(), &m_controller);
    login->OnEnter();
    EXPECT_FALSE(m_login.lastQuiet) << "no \"RequireLogin\"";
    EXPECT_TRUE(login->IsDone());
  }
  {
    // With no module there is no listener to call back, so the behaviour must be done on entry or
    // the state would never be left.
    Held login(OL_LoginStateBehaviour::Create(), &m_empty);
    login->OnEnter();
    EXPECT_TRUE(login->IsDone()) << "without a login module nothing would end the wait";
  }
}

// Login levels, sessions and the unconditional answers.
TEST_F(OnlineFlowBehaviourTest, TheCheckingBehavioursAnswerTheirLabelsOnEntry) {
  // The index is the login level's number, so the order matters: level 2 must answer
  // "LOGGED_IN_NOCHAT".
  const char* levels[] = {"NOT_LOGGED_IN", "LOGGED_IN_SILVER", "LOGGED_IN_NOCHAT", "LOGGED_IN"};
  for (int level = 0; level < 4; ++level) {
    m_manager.SetLoginUser(level);
    EXPECT_EQ(EnterAndUpdate(OL_LoginRestrictionCheckStateBehaviour::Create(), &m_controller),
              std::vector<std::string>{levels[level]});
  }
  // A level outside 0 to 3 posts nothing; there is no fallback label.
  m_manager.SetLoginUser(9);
  EXPECT_TRUE(EnterAndUpdate(OL_LoginRestrictionCheckStateBehaviour::Create(), &m_controller).empty());

  EXPECT_EQ(EnterAndUpdate(OL_CheckSessionExistance::Create(), &m_controller), std::vector<std::string>{"DONT_EXIST"});
  // From here on no manager is installed. The behaviours answer as for a missing session and a
  // player who is not logged in. TearDown clears the pointer again, which changes nothing.
  ONLINE::SetLoginOnlineManager(nullptr);
  EXPECT_EQ(EnterAndUpdate(OL_CheckSessionExistance::Create(), &m_controller), std::vector<std::string>{"DONT_EXIST"});
  EXPECT_EQ(EnterAndUpdate(OL_LoginRestrictionCheckStateBehaviour::Create(), &m_controller),
            std::vector<std::string>{"NOT_LOGGED_IN"});

  // Run on the empty controller: the penalty check proceeds even when there is no sprint season
  // module to ask.
  EXPECT_EQ(EnterAndUpdate(OL_SSCheckRacePenalty::Create(), &m_empty), std::vector<std::string>{"PROCEED"});
  EXPECT_EQ(EnterAndUpdate(OL_CheckInviteBehaviour::Create(), &m_empty), std::vector<std::string>{"NO_INVITE"});
  Held chooser(InviteChooserBh::Create(), &m_empty);
  chooser->OnEnter();
  for (int i = 0; i < 3; ++i) chooser->Update();
  EXPECT_EQ(chooser.labels.posted, std::vector<std::string>{"PROCEED"}) << "once, on entry";

  // This behaviour answers through IsDone and not by a label: false before entry and true right
  // after it, with no Update needed.
  Held season(OL_SSErrorContextStateBehaviour::Create(), &m_empty);
  EXPECT_FALSE(season->IsDone());
  season->OnEnter();
  EXPECT_TRUE(season->IsDone());
}

// A profile counts when the active user's profile is signed in and holds a user identifier.
TEST(OnlineFlowBehaviours, TheProfileCheckAnswersWhetherTheCurrentProfileCanGoOnline) {
  CMacroController controller(nullptr);
  // The profile manager is a singleton that an earlier test may have left behind. It is removed
  // first so that the next check really runs without one.
  CZL_ProfileMng::DestroyInstance();
  const std::vector<std::string> none{"PROCEED_NO_PRFOLE"}, has{"PROCEED_HAS_PROFILE"};
  EXPECT_EQ(EnterAndUpdate(OL_CheckProfileStateBehaviour::Create(), &controller), none) << "no profile manager";
  CZL_ProfileMng* profiles = CZL_ProfileMng::GetInstance(0, 0);
  CZL_Profile* profile = profiles->GetProfile(0);
  ASSERT_NE(profile, nullptr);
  struct Case {
    const char* what;
    bool active;
    const char* userId;
    KIV::uint32 signIn;
    // A reference to one of the two vectors above, which are declared before the table and outlive
    // it.
    const std::vector<std::string>& labels;
  };
  // Each of the first three rows breaks a single condition and keeps the other two, so a check
  // that forgot one of them would fail its own row.
  const Case cases[] = {
      {"no active user", false, "rider", CZL_Profile::kSignedInLocally, none},
      {"no user identifier", true, "", CZL_Profile::kSignedInLocally, none},
      {"signed out", true, "rider", CZL_Profile::kSignedOut, none},
      {"signed in locally", true, "rider", CZL_Profile::kSignedInLocally, has},
      {"signed in online", true, "rider", CZL_Profile::kSignedInOnline, has},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three inputs are written in every pass, because the same profile object is edited in
    // place and would otherwise keep the previous row's values.
    if (c.active) profiles->SetActiveUser(0);
    else profiles->ClearActiveUser();
    std::strcpy(profile->m_szUserId, c.userId);
    profile->m_uSignInState = c.signIn;
    EXPECT_EQ(EnterAndUpdate(OL_CheckProfileStateBehaviour::Create(), &controller), c.labels);
  }
  CZL_ProfileMng::DestroyInstance();
}

// The challenge list comes from the title's storage into the challenges module; the state goes on
// once it is there, and also when the read fails or brings a damaged block (the module keeps what it
// held, or none).
class ChallengesBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting from a new profile manager gives each test an empty task queue and a title storage
    // that knows no file yet.
    CZL_ProfileMng::DestroyInstance();
    m_profiles = CZL_ProfileMng::GetInstance(0, 0);
    ASSERT_TRUE(m_controller.AddModule(&m_challenges));
  }
  void TearDown() override {
    m_controller.RemoveModule(&m_challenges);
    CZL_ProfileMng::DestroyInstance();
  }
  // The storage knows the file: its read is queued, as on a platform with title files.
  void RegisterFile() {
    // Has to run before OnEnter, which asks for the read. The id comes from the behaviour itself,
    // so the registered file is the one it will request; without this call the read is refused at
    // once.
    m_profiles->GetPCTitleStorage()->RegisterFile(OL_ChallengesStateBehaviour::GetFileId(), u"challenges.dat");
  }
  // The read ends with the bytes in the result's buffer.
  static void Deliver(OL_ChallengesStateBehaviour& behaviour, const NET::BitStream& bytes) {
    OL_ChallengesStateBehaviour::ChallengeFileResult* result = behaviour.GetResult();
    // Inside a helper a failed ASSERT returns only from the helper, and the calling test goes on.
    ASSERT_NE(result, nullptr);
    std::memcpy(result->m_data, bytes.GetData(), bytes.GetByteLength());
    result->m_lengthRead = bytes.GetByteLength();
    // Bytes, length and done flag are complete before Notify, because the behaviour takes the
    // block during that call: the tests find the module filled before any further Update.
    result->m_done = 1;
    result->Notify(0, static_cast<int>(result->m_taskId));
  }
  static GameData::ChallengeList ListOf(int count) {
    GameData::ChallengeList list;
    for (int i = 0; i < count; ++i) {
      GameData::ChallengeSettings entry;
      // The value encodes the position, so a lost or reordered entry shows: in a list of three,
      // index 2 holds 102.
      entry.m_FirstValue = 100 + i;
      list.m_Entries.PushBack(entry);
    }
    return list;
  }
  CZL_ProfileMng* m_profiles = nullptr;
  ChallengesModule m_challenges;
  CMacroController m_controller{nullptr};
};

TEST_F(ChallengesBehaviourTest, AReadListReachesTheModuleBeforeTheStateGoesOn) {
  RegisterFile();
  // The derived pointer is kept for GetResult and IsLoaded. Held owns the object, so the pointer
  // is good only as long as held is.
  auto* behaviour = static_cast<OL_ChallengesStateBehaviour*>(OL_ChallengesStateBehaviour::Create());
  Held held(behaviour, &m_controller);
  held->OnEnter();
  held->Update();
  held->Update();
  EXPECT_TRUE(held.labels.posted.empty()) << "the read is under way";
  NET::BitStream bytes;
  // The block is written by the list's own Serialize, so the module must read back the same
  // format: three entries in, three entries out.
  ListOf(3).Serialize(bytes);
  Deliver(*behaviour, bytes);
  ASSERT_TRUE(m_challenges.HasChallenges());
  EXPECT_EQ(m_challenges.GetChallengeList()->GetCount(), 3);
  EXPECT_EQ(m_challenges.GetChallengeList()->GetAt(2).m_FirstValue, 102);
  held->Update();
  held->Update();
  EXPECT_EQ(held.labels.posted, std::vector<std::string>{"PROCEED"}) << "once";

  // Entered again with the list held: it goes on without waiting for the new read.
  held->OnEnter();
  held->Update();
  // The recorder keeps the first entry's label, so two means exactly one more. No second read was
  // delivered in between.
  EXPECT_EQ(held.labels.posted.size(), 2u);
}

TEST_F(ChallengesBehaviourTest, AFailedOrDamagedReadStillLetsTheStateGoOn) {
  struct Case {
    const char* what;
    bool registered;     // else the storage refuses the read at once
    int damaged;         // 0 the task fails, 1 an empty block, 2 a count the block cannot hold
    int held;            // challenges the module held before
    int after;
  };
  // An empty block and a damaged one end differently: with no bytes the one challenge held stays,
  // while a count of 5000 with no entries behind it leaves none, so 1 becomes 0.
  const Case cases[] = {
      {"no such file", false, 0, 0, 0},
      {"no such file, a list held", false, 0, 2, 2},
      {"the read fails", true, 0, 2, 2},
      {"an empty block", true, 1, 1, 1},
      {"a damaged block", true, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new manager per case forgets the file registered by the case before. The pointer must be
    // fetched again, since the old object is gone.
    CZL_ProfileMng::DestroyInstance();
    m_profiles = CZL_ProfileMng::GetInstance(0, 0);
    if (c.registered) RegisterFile();
    m_challenges.ClearChallenges();
    // The starting list goes in through the module's own reading path, which also checks that a
    // sound block is accepted before the bad ones are tried.
    if (c.held != 0) {
      NET::BitStream bytes;
      ListOf(c.held).Serialize(bytes);
      ASSERT_TRUE(m_challenges.ReadChallengeList(NET::BitStream::BitStreamOnBuffer(bytes.GetData(), bytes.GetByteLength())));
    }
    auto* behaviour = static_cast<OL_ChallengesStateBehaviour*>(OL_ChallengesStateBehaviour::Create());
    Held held(behaviour, &m_controller);
    held->OnEnter();
    // Rows without a registered file take none of these branches: their read was already refused
    // during OnEnter, so nothing is left to deliver.
    if (c.registered && c.damaged == 0) {
      // The PC's storage task runs with the profile manager and has no title file to give.
      for (int i = 0; i < 3; ++i) m_profiles->Update();
    } else if (c.damaged == 1) {
      NET::BitStream empty;
      Deliver(*behaviour, empty);
    } else if (c.damaged == 2) {
      NET::BitStream bytes;
      // The block holds just this count, four bytes, and none of the 5000 entries it announces.
      bytes.WriteUInt32(5000);
      Deliver(*behaviour, bytes);
    }
    // Loaded means that the read is over, not that it worked; it is true for the failed and
    // refused reads as well, and that is what lets the state go on.
    EXPECT_TRUE(behaviour->IsLoaded());
    held->Update();
    EXPECT_EQ(held.labels.posted, std::vector<std::string>{"PROCEED"});
    EXPECT_EQ(m_challenges.GetChallengeList()->GetCount(), c.after);
  }
}

TEST_F(ChallengesBehaviourTest, AReadLeftUnderWayIsCancelledAndSyncStartWaitsForASession) {
  RegisterFile();
  {
    // Destroyed without OnExit while its read is still queued. If the task stayed, its end would
    // be reported for a behaviour that no longer exists.
    Held held(OL_ChallengesStateBehaviour::Create(), &m_controller);
    held->OnEnter();
    EXPECT_EQ(m_profiles->GetTaskQueue().GetQueuedCount(), 1u);
  }
  EXPECT_EQ(m_profiles->GetTaskQueue().GetQueuedCount(), 0u) << "the read is taken back";

  Manager manager;
  ONLINE::SetLoginOnlineManager(&manager);
  // Never entered and given no controller: accepting a label depends only on the label and on the
  // installed manager's session.
  OL_ChallengesStateBehaviour behaviour;
  EXPECT_TRUE(behaviour.AcceptsLabel("PROCEED"));
  EXPECT_FALSE(behaviour.AcceptsLabel("SYNC_START")) << "no session";
  ONLINE::SetLoginOnlineManager(nullptr);
  EXPECT_FALSE(behaviour.AcceptsLabel("SYNC_START")) << "no manager";
}

// The penalty check reaches the sprint season's module of the controller chain, once per entry.
TEST(OnlineFlowBehaviours, ThePenaltyCheckAsksTheSprintSeasonModuleAndProceeds) {
  // Only the virtual check is replaced and no class id is declared, so the behaviour still finds
  // this object as an ordinary sprint season module.
  struct CountingSeason : OnlineSprintSeasonModule {
    int checks = 0;
    void CheckRacePenalty() override { ++checks; }
  } season;
  CMacroController controller(nullptr);
  ASSERT_TRUE(controller.AddModule(&season));
  EXPECT_EQ(EnterAndUpdate(OL_SSCheckRacePenalty::Create(), &controller), std::vector<std::string>{"PROCEED"});
  EXPECT_EQ(season.checks, 1);
  controller.RemoveModule(&season);
}

TEST(OnlineFlowBehaviours, ThePreRaceBoxTimerStartsWithItsBehaviour) {
  OnlineBoxModule box;
  CMacroController controller(nullptr);
  ASSERT_TRUE(controller.AddModule(&box));
  // Makes sure the clock does not already hold the box time; otherwise the check after the
  // behaviour ran would prove nothing.
  ASSERT_NE(box.GetClock().GetEndTime(), static_cast<KIV::int32>(OnlineBoxModule::kBoxTimeMs));
  // Starting the timer is the whole effect. No label is posted, so this behaviour does not move
  // its state on.
  EXPECT_TRUE(EnterAndUpdate(OL_PreRaceBoxTimerStartStateBehaviour::Create(), &controller).empty());
  EXPECT_EQ(box.GetClock().GetEndTime(), static_cast<KIV::int32>(OnlineBoxModule::kBoxTimeMs));
  controller.RemoveModule(&box);
}

// The timer answers once its clock runs out; without a session its clock is in no clock list, so
// nothing would advance it.
TEST(OnlineFlowBehaviours, TheTimerTimesOutWhenItsClockRunsOut) {
  CMacroController controller(nullptr);
  Held timer(OL_TimerStateBehaviour::Create(), &controller);
  timer->OnEnter();
  auto* behaviour = static_cast<OL_TimerStateBehaviour*>(timer.operator->());
  EXPECT_TRUE(behaviour->GetClock().IsRunning());
  EXPECT_EQ(behaviour->GetClock().GetRemaining(), OL_TimerStateBehaviour::kTimeoutMs);
  EXPECT_FALSE(behaviour->IsClockListed());
  timer->Update();
  EXPECT_TRUE(timer.labels.posted.empty());
  // The label is there right after Expire, with no Update in between: the behaviour answers to the
  // clock's event and does not poll the clock.
  behaviour->GetClock().Expire();
  EXPECT_EQ(timer.labels.posted, std::vector<std::string>{"ONTIMEOUT"});
  timer->OnExit();
}

// The timers of several states share the clocks' event: each times out on its own clock's end only,
// and one whose state was left never does.
TEST(OnlineFlowBehaviours, EachTimerTimesOutOnItsOwnClockOnly) {
  CMacroController controller(nullptr);
  Held first(OL_TimerStateBehaviour::Create(), &controller);
  Held second(OL_TimerStateBehaviour::Create(), &controller);
  Held left(OL_TimerStateBehaviour::Create(), &controller);
  const auto clock = [](Held& held) -> SynchronizableTimerClock& {
    return static_cast<OL_TimerStateBehaviour*>(held.operator->())->GetClock();
  };
  left->OnEnter();
  left->OnExit();
  first->OnEnter();
  // Tick takes seconds, while durations and remaining times are in milliseconds.
  clock(first).Tick(5.0f);  // entered five seconds before the second
  second->OnEnter();
  clock(second).Tick(10.0f);
  EXPECT_TRUE(first.labels.posted.empty()) << "its clock has 5 s to go";
  EXPECT_TRUE(second.labels.posted.empty());
  // The first clock has now run 5 + 10 = 15 s and ends. The second stands at 10 s and must stay
  // silent although the shared event was raised; its last 5 s bring it to 15 s too.
  clock(first).Tick(10.0f);
  EXPECT_EQ(first.labels.posted, std::vector<std::string>{"ONTIMEOUT"});
  EXPECT_TRUE(second.labels.posted.empty()) << "the first timer's end is not the second's";
  EXPECT_TRUE(left.labels.posted.empty()) << "a state that was left does not time out";
  clock(second).Tick(5.0f);
  EXPECT_EQ(second.labels.posted, std::vector<std::string>{"ONTIMEOUT"});
  EXPECT_EQ(first.labels.posted.size(), 1u);
  EXPECT_TRUE(left.labels.posted.empty());
  first->OnExit();
  second->OnExit();
}

// A race that ends while the state runs, or had ended before, goes to the results once.
TEST(OnlineFlowBehaviours, AnEndedRaceGoesToTheResultsOnce) {
  CMacroController controller(nullptr);
  EXPECT_TRUE(EnterAndUpdate(OL_EndRaceForceToResultsBh::Create(), &controller).empty()) << "no race";
  // The two end flags are tried one at a time with a new race each, so either flag alone must be
  // enough.
  for (const int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    CRace race;
    race.MakeCurrent();
    Held force(OL_EndRaceForceToResultsBh::Create(), &controller);
    force->OnEnter();
    force->Update();
    EXPECT_TRUE(force.labels.posted.empty()) << "the race runs";
    (flag == 0 ? race.EndRace : race.EndRaceInBox) = true;
    // The second Update checks that the label is not repeated while the flag stays set.
    force->Update();
    force->Update();
    EXPECT_EQ(force.labels.posted, std::vector<std::string>{"RESULTS"});
    Held late(OL_EndRaceForceToResultsBh::Create(), &controller);
    // A behaviour entered after the end posts from OnEnter itself, without waiting for an Update.
    late->OnEnter();
    EXPECT_EQ(late.labels.posted, std::vector<std::string>{"RESULTS"}) << "ended before the state";
  }
}

TEST(OnlineFlowBehaviours, TheRemoteCustomRidersResetIsRaised) {
  struct Heard {
    void On() { ++count; }
    int count = 0;
  } heard;
  // Declared after the object it calls, so the handler is destroyed first and cannot call into a
  // dead one.
  RegistryMethodHandler<Heard, void> handler;
  handler.Bind(&heard, &Heard::On);
  handler.Subscribe("HACK_RemoteCustomPilotsInfosReseteBh/M_HACK_ERONE");
  CMacroController controller(nullptr);
  EnterAndUpdate(HACK_RemoteCustomPilotsInfosResetBh::Create(), &controller);
  EXPECT_EQ(heard.count, 1);
}

// The timer-end check follows the application's clock by its name; an online error that aborted
// the race holds the transition back even once the clock has run out.
TEST(OnlineFlowBehaviours, TheTimerEndCheckSignalsItsTransitionOnceTheApplicationClockRunsOut) {
  CZL_App app;
  // Process-wide like the online manager. It is cleared at the end of the test, and the behaviours
  // held until then are destroyed after that, with no application installed.
  CZL_App::SetApp(&app);
  // The clock is matched by this name against the "TimerId" property, so the two texts must agree.
  TimerClock clock(CObjectId("PreRaceClock"));
  clock.SetDuration(500);
  ASSERT_TRUE(app.GetClocks().AddClock(&clock));
  CMacroController controller(nullptr);
  const std::vector<std::pair<const char*, const char*>> params = {{"TimerId", "PreRaceClock"},
                                                                   {"Transition", "TIME_OUT"}};

  Held check(CheckTimerEndStateBehaviour::Create(), &controller, params);
  check->OnEnter();
  check->Update();
  EXPECT_TRUE(check.labels.posted.empty()) << "time left";
  EXPECT_FALSE(check->IsDone());
  // One second against a duration of 500 ms: the remaining time stops at 0 and does not wrap below
  // it.
  clock.Tick(1.0f);
  ASSERT_EQ(clock.GetRemaining(), 0u);
  check->Update();
  check->Update();
  EXPECT_EQ(check.labels.posted, std::vector<std::string>{"TIME_OUT"}) << "once";
  EXPECT_TRUE(check->IsDone());

  // A name that matches no clock is not taken for a clock that has ended; the state just keeps
  // waiting.
  Held other(CheckTimerEndStateBehaviour::Create(), &controller, {{"TimerId", "OtherClock"}, {"Transition", "TIME_OUT"}});
  other->OnEnter();
  other->Update();
  EXPECT_TRUE(other.labels.posted.empty()) << "no clock of that name";
  EXPECT_FALSE(other->IsDone());

  {
    OnlineRaceMacroController race(nullptr);
    race.PrepareRaceModules();
    EventRegistry::GetInstance()->RaiseEvent("ERROR/Online/Service", nullptr, nullptr);
    ASSERT_TRUE(OnlineRaceMacroController::IsOnlineRaceAborted());
    // The application's clock is already at zero and the parameters are those that gave "TIME_OUT"
    // above, so only the abort can hold the label back.
    Held aborted(CheckTimerEndStateBehaviour::Create(), &controller, params);
    aborted->OnEnter();
    aborted->Update();
    EXPECT_TRUE(aborted.labels.posted.empty()) << "the race was aborted";
    EXPECT_FALSE(aborted->IsDone());
  }

  // The clock leaves the application's list while the state waits: nothing is reached any more.
  Held removed(CheckTimerEndStateBehaviour::Create(), &controller, params);
  removed->OnEnter();
  // The clock had already run out on entry, so the behaviour has to look it up again on Update;
  // one remembered from OnEnter would still read as ended.
  app.GetClocks().Remove(&clock);
  removed->Update();
  EXPECT_TRUE(removed.labels.posted.empty());
  CZL_App::SetApp(nullptr);
}

// ---- the quick join

class QuickSession : public ONLINE::OnlineSessionBase {
 public:
  static const ClassID s_ClassID;
  using OnlineSessionBase::OnlineSessionBase;
  const ClassID& GetClassID() const override { return s_ClassID; }
};
const ClassID QuickSession::s_ClassID("OnlineFlowTestSession", nullptr);

class QuickManager : public ONLINE::OnlineManagerBase {
 public:
  explicit QuickManager(onlinetest::FakeMatchMaker* matchMaker)
      : OnlineManagerBase(matchMaker, 1, 2), fake(matchMaker) {}
  void PostUpdate(float) override {}
  // Unlike the plain Manager this one does build a session, so entering the session state can
  // leave GetSession non-null.
  ONLINE::OnlineSessionBase* BuildSession() override { return new QuickSession(this); }
  void PrepareCreateFormat() override {}
  // The state is stored in the fake before the manager is told, so code run by the change sees the
  // new value. Writing m_state alone skips the manager's handling, and no session is built.
  void Reach(KIV::uint32 state) {
    fake->m_state = state;
    OnStateChange(state);
  }
  onlinetest::FakeMatchMaker* fake;
};

// The quick join waits while the match-maker works and answers once by where it ended; the second
// flag, cleared on entry, sends the player back to the quick-match page.
TEST(OnlineFlowBehaviours, TheQuickJoinWaitsForTheMatchMakerAndAnswersWhereItEnded) {
  struct Case {
    const char* what;
    bool session;  // the manager built a session on reaching the match-maker's state 6
    KIV::uint32 end;
    bool secondFlag;
    std::vector<std::string> labels;
  };
  // The states are weighed before the flag: in the leaving row the second flag is set and the
  // answer is still the online menu, while the same flag during the search gives
  // "BACK_TO_QUICK_MATCH".
  const std::vector<Case> cases = {
      {"still searching", false, ONLINE::kMMQuickJoining, false, {}},
      {"failed", false, ONLINE::kMMFailed, false, {"BACK_TO_ONLINE_MENU"}},
      {"leaving", false, ONLINE::kMMLeaving, true, {"BACK_TO_ONLINE_MENU"}},
      {"asked back to the quick match", false, ONLINE::kMMQuickJoining, true, {"BACK_TO_QUICK_MATCH"}},
      {"in a session", true, ONLINE::kMMInSession, false, {"GT_DECS_AF_LOBBY_LOAD"}},
      {"in a session, second form", true, ONLINE::kMMInSession2, false, {"GT_DECS_AF_LOBBY_LOAD"}},
      {"in state 6 without a session", false, ONLINE::kMMInSession, false, {"BACK_TO_ONLINE_MENU"}},
  };
  CMacroController controller(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuickManager manager(new onlinetest::FakeMatchMaker(onlinetest::kClientId));
    ONLINE::SetLoginOnlineManager(&manager);
    // Both flags start opposite to what entry must leave, so the two checks below show a real
    // change.
    manager.fake->SetQuickJoinFlags(false, true);
    Held quick(OL_QuickJoinStateBehaviour::Create(), &controller);
    quick->OnEnter();
    EXPECT_TRUE(manager.fake->GetFirstQuickJoinFlag());
    EXPECT_FALSE(manager.fake->GetSecondQuickJoinFlag());
    manager.Reach(ONLINE::kMMQuickJoining);
    quick->Update();
    EXPECT_TRUE(quick.labels.posted.empty()) << "the quick join runs";
    if (c.session) manager.Reach(ONLINE::kMMInSession);
    ASSERT_EQ(manager.GetSession() != nullptr, c.session);
    // Set directly and not through Reach, so that the last row can stand in the session state
    // without a session having been built.
    manager.fake->m_state = c.end;
    manager.fake->SetQuickJoinFlags(true, c.secondFlag);
    for (int i = 0; i < 3; ++i) quick->Update();
    EXPECT_EQ(quick.labels.posted, c.labels);
    ONLINE::SetLoginOnlineManager(nullptr);
  }
  // A quick join that waits for the game (at the session it found, or before making its own) is
  // given its go-ahead once, without an answer yet; waiting again (its candidate refused), again.
  {
    QuickManager manager(new onlinetest::FakeMatchMaker(onlinetest::kClientId));
    ONLINE::SetLoginOnlineManager(&manager);
    Held quick(OL_QuickJoinStateBehaviour::Create(), &controller);
    quick->OnEnter();
    manager.Reach(ONLINE::kMMQuickJoining);
    manager.fake->m_quickWaiting = true;
    // Three updates during one wait give a single go-ahead. The flag is raised again by hand below
    // to play a second wait, which brings the count to 2.
    for (int i = 0; i < 3; ++i) quick->Update();
    EXPECT_EQ(manager.fake->m_quickProceeds, 1);
    manager.fake->m_quickWaiting = true;
    quick->Update();
    EXPECT_EQ(manager.fake->m_quickProceeds, 2);
    EXPECT_TRUE(quick.labels.posted.empty());
    // Failed meanwhile: the answer comes, and no go-ahead.
    manager.fake->m_quickWaiting = true;
    // The wait flag is still up, so this checks the order: the failed state is answered first and
    // the go-ahead count stays at 2.
    manager.fake->m_state = ONLINE::kMMFailed;
    quick->Update();
    EXPECT_EQ(manager.fake->m_quickProceeds, 2);
    EXPECT_EQ(quick.labels.posted, std::vector<std::string>{"BACK_TO_ONLINE_MENU"});
    ONLINE::SetLoginOnlineManager(nullptr);
  }
  Held bare(OL_QuickJoinStateBehaviour::Create(), &controller);
  bare->OnEnter();
  bare->Update();
  EXPECT_TRUE(bare.labels.posted.empty()) << "no online manager";
  // A manager without a match-maker is a different case from no manager: it sends the player back
  // at once, where the missing manager gives no answer at all.
  Manager noMatchMaker;
  ONLINE::SetLoginOnlineManager(&noMatchMaker);
  EXPECT_EQ(EnterAndUpdate(OL_QuickJoinStateBehaviour::Create(), &controller),
            std::vector<std::string>{"BACK_TO_ONLINE_MENU"});
  ONLINE::SetLoginOnlineManager(nullptr);
}

// ---- invitations and the custom rider

class FakeInvitations : public Invitations::IInvitationAccess {
 public:
  bool HasPendingInvitation() override { return available; }
  bool CopyInvitationData(uint8_t (&out)[Invitations::kInvitationBytes]) override {
    // The parameter is a reference to the array, so sizeof covers the whole block and not a
    // pointer. The bytes are filled even when the result is false, so only the result tells
    // whether an invitation exists.
    std::memset(out, 0x5A, sizeof out);
    return available;
  }
  void DropInvitation() override { available = false; }
  uint64_t GetInvitedUserId() override { return 0; }
  bool LeadsToCurrentSession(const uint8_t (&)[Invitations::kInvitationBytes]) override { return false; }
  bool available = false;
};

class InviteTarget : public CMacroController {
 public:
  InviteTarget() : CMacroController(nullptr) {}
  void OnInviteRequest() override { ++requests; }
  int requests = 0;
};

class InvitationBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CZL_ProfileMng::DestroyInstance();
    m_profiles = CZL_ProfileMng::GetInstance(0, 0);
    // The user has an identifier and is made active next; the copy must fit the profile's buffer
    // together with its terminator.
    std::strcpy(m_profiles->GetProfile(0)->m_szUserId, "rider");
    m_profiles->SetActiveUser(0);
    Invitations::SetInvitationAccess(&m_access);
  }
  void TearDown() override {
    Invitations::SetInvitationAccess(nullptr);
    CZL_ProfileMng::DestroyInstance();
  }
  CZL_ProfileMng* m_profiles = nullptr;
  FakeInvitations m_access;
};

TEST_F(InvitationBehaviourTest, APendingInvitationIsAnsweredAndOnlyReachesTheTargetOnceTheHoldingStateIsLeft) {
  InviteModule invites;
  InviteTarget target;
  invites.SetTarget(&target);
  // Lifts any hold at the start, so that the only one left in the test is the one the state's
  // behaviour brings.
  invites.Resume();
  GameData::PlayerChoice choice;
  DefaultPlayerChoicesModule choices(&choice);
  CMacroController controller(nullptr);
  ASSERT_TRUE(controller.AddModule(&invites));
  ASSERT_TRUE(controller.AddModule(&choices));

  EXPECT_EQ(EnterAndUpdate(OL_CheckInviteBehaviour::Create(), &controller), std::vector<std::string>{"NO_INVITE"});
  {
    Held hold(HACK_PostponeInviteBh::Create(), &controller);
    hold->OnEnter();
    // Entering the holding state also selects the custom rider for player 0, besides putting off
    // the invitation.
    EXPECT_EQ(choice.GetPilotId(0), CObjectId("CUSTOM_PILOT"));
    // The invitation is made available before the notice, so whoever looks it up on hearing the
    // notice finds it.
    m_access.available = true;
    m_profiles->Notify(InviteModule::kInvitationAccepted, 0);
    // The hold delays only the request to the target; the check still reports the waiting
    // invitation.
    EXPECT_EQ(EnterAndUpdate(OL_CheckInviteBehaviour::Create(), &controller), std::vector<std::string>{"INVITE"});
    EXPECT_EQ(target.requests, 0) << "held while the state runs";
    hold->OnExit();
    EXPECT_EQ(target.requests, 1) << "released when it is left";
  }

  // The hold had already chosen the custom rider, so another one is set first; otherwise the next
  // check could not tell whether this behaviour did anything.
  choice.SetPilotId(0, CObjectId("SOMEONE"));
  EnterAndUpdate(HACK_CustomPilotSelectionBh::Create(), &controller);
  EXPECT_EQ(choice.GetPilotId(0), CObjectId("CUSTOM_PILOT"));
  controller.RemoveModule(&choices);
  controller.RemoveModule(&invites);
}

}  // namespace online_flow_behaviour_tests
