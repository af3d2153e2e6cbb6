// The game-mode flow's state behaviours: the error module's pause, resume and context removal
// driven from menu states, the login and device checks' labels, the achievement check's parameters,
// and the typed parameter readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/descriptors/Descriptor.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/behaviours/CheckAchievementStateBehaviour.h"
#include "modules/behaviours/CheckConnectedDeviceStateBehaviour.h"
#include "modules/behaviours/CheckPlayerOnlineStateBehaviour.h"
#include "modules/behaviours/ErrorModulePauseStateBehaviour.h"
#include "modules/behaviours/ErrorModuleRemoveContextStateBehaviour.h"
#include "modules/behaviours/ErrorModuleResumeStateBehaviour.h"
#include "modules/behaviours/StateBehaviourParams.h"
#include "modules/behaviours/TimeAttackResultsStateBehaviour.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/results/TimeAttackResultsModule.h"
#include "modules/errors/ErrorModule.h"
#include "modules/errors/NoUIErrorHandler.h"
#include "online/ILoginModule.h"

namespace flow_behaviour_tests {

// Keeps the posted labels in the order they came. The other two calls are swallowed, so a
// behaviour that answered through ProcessLabel or SendAction would look here as if it had said
// nothing.
class Labels : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { posted.push_back(label); }
  void ProcessLabel(const char*) override {}
  void SendAction(const char*) override {}
  std::vector<std::string> posted;
};

// Runs the behaviour's entry with the descriptor's parameters; answers the labels it signalled.
std::vector<std::string> Enter(StateBehaviour* behaviour, CMacroController* context,
                               const std::vector<std::pair<const char*, const char*>>& params = {}) {
  Descriptor descriptor;
  for (const auto& [name, value] : params) descriptor.AddProperty(name, value, "", MergeAction::None);
  Labels labels;
  // The parameters, context and listener are all in place before OnEnter, because entry is where
  // the behaviour reads the first two and answers through the third. The descriptor and the
  // listener are locals, so nothing may use them after this call returns.
  behaviour->SetDescriptor(&descriptor);
  behaviour->SetContext(context);
  behaviour->SetListener(&labels);
  behaviour->OnEnter();
  behaviour->SetDescriptor(nullptr);
  // Enter consumes the behaviour: the caller passes a fresh Create() result and must not touch it
  // afterwards. Tests that read a behaviour's state after entry therefore build their own on the
  // stack instead.
  StateBehaviour::Destroy(behaviour);
  return labels.posted;
}

TEST(ErrorModuleStateBehaviours, PauseResumeAndRemoveContextReachTheControllersErrorModule) {
  ErrorModule errors;
  CMacroController controller(nullptr);
  controller.AddModule(&errors);
  ErrorContext flow;
  flow.SetId(CObjectId("OnlineSessionErrors"));
  flow.SetModule(&errors);
  // The handler comes from MemNew and the test neither keeps a pointer to it nor frees it, so it
  // is left to the context.
  flow.AddHandler(CObjectId("Error_Online"), MemNew<NoUIErrorHandler>());
  errors.AddContext(&flow);
  // This context never gets an id, which makes it the one that an empty or absent "ContextId"
  // removes further down.
  ErrorContext unnamed;
  unnamed.SetModule(&errors);
  errors.AddContext(&unnamed);

  EXPECT_TRUE(Enter(ErrorModulePauseStateBehaviour::Create(), &controller).empty());
  EXPECT_EQ(errors.GetMode(), ErrorModule::kPaused);
  // The raised id is longer than "Error_Online", the only id the test registers a handler under.
  // The handler tracked after the resume therefore does not come from comparing whole ids.
  errors.RaiseError(CObjectId("Error_Online_Kicked_Kicked"));
  EXPECT_TRUE(errors.GetTrackedHandlers().empty()) << "held back";
  Enter(ErrorModuleResumeStateBehaviour::Create(), &controller);
  EXPECT_EQ(errors.GetMode(), ErrorModule::kNormal);
  EXPECT_EQ(errors.GetTrackedHandlers().size(), 1u) << "shown on resume";

  // "ContextId" names the context; without it (or empty) the context of the empty name goes.
  Enter(ErrorModuleRemoveContextStateBehaviour::Create(), &controller, {{"ContextId", "SomeOtherContext"}});
  // An id that no context carries removes nothing, and the unnamed context is not taken in its
  // place.
  EXPECT_EQ(errors.GetContexts().size(), 2u);
  Enter(ErrorModuleRemoveContextStateBehaviour::Create(), &controller, {{"ContextId", ""}});
  EXPECT_EQ(errors.GetContexts(), std::vector<IErrorContext*>{&flow});
  // The step before took the unnamed context out. It goes back in so that the absent parameter has
  // something to remove; without it the next expectation would hold even if the behaviour did
  // nothing.
  errors.AddContext(&unnamed);
  Enter(ErrorModuleRemoveContextStateBehaviour::Create(), &controller);
  EXPECT_EQ(errors.GetContexts(), std::vector<IErrorContext*>{&flow});
  Enter(ErrorModuleRemoveContextStateBehaviour::Create(), &controller, {{"ContextId", "OnlineSessionErrors"}});
  EXPECT_TRUE(errors.GetContexts().empty());
  // Removal only detaches the context: the object is a local of this test and still lives, with
  // its module pointer cleared.
  EXPECT_EQ(flow.GetModule(), nullptr);
  EXPECT_TRUE(errors.GetTrackedHandlers().empty()) << "the removed context's handler is not updated any more";

  // Without a context or an error module nothing happens.
  controller.RemoveModule(&errors);
  Enter(ErrorModulePauseStateBehaviour::Create(), &controller);
  Enter(ErrorModuleResumeStateBehaviour::Create(), nullptr);
  Enter(ErrorModuleRemoveContextStateBehaviour::Create(), &controller);
  // The mode has been kNormal since the resume above, so a pause that still reached the removed
  // module would show here as kPaused.
  EXPECT_EQ(errors.GetMode(), ErrorModule::kNormal);
}

class StubLogin : public ONLINE::ILoginModule {
 public:
  // The id is tied to ILoginModule's own id. The behaviours under test are never handed the stub
  // itself, only a controller that holds it.
  static inline const ClassID s_ClassID{"FlowTestLoginModule", &ONLINE::ILoginModule::s_ClassID};
  explicit StubLogin(bool signedIn) : m_bSignedIn(signedIn) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  void AddListener(ONLINE::LoginListenerRecord*) override {}
  // A login reports 1 but leaves m_bSignedIn alone: the answer of IsSignedIn is fixed at
  // construction, which is why the tests make one stub for each state.
  int Login(bool, KIV::uint8, int, bool) override { return 1; }
  const char* GetErrorName(int) const override { return ""; }
  bool IsSignedIn() override { return m_bSignedIn; }
  int QueryProfile() override { return 0; }
  void RemoveListener(ONLINE::LoginListenerRecord*) override {}

 private:
  bool m_bSignedIn;
};

TEST(CheckStateBehaviours, TheLoginAndDeviceChecksAnswerTheirLabels) {
  CMacroController empty(nullptr);
  CMacroController out(nullptr);
  StubLogin signedOut(false);
  out.AddModule(&signedOut);
  CMacroController in(nullptr);
  StubLogin signedIn(true);
  in.AddModule(&signedIn);
  struct Case {
    const char* what;
    CMacroController* context;
    const char* label;
  };
  const Case cases[] = {
      {"no context", nullptr, "NOT_LOGGED_IN"},
      {"no login module", &empty, "NOT_LOGGED_IN"},
      {"signed out", &out, "NOT_LOGGED_IN"},
      {"signed in", &in, "LOGGED_IN"},
  };
  for (const Case& c : cases) {
    // The whole list is compared, so a check that posted the right label twice, or a second label
    // after it, fails as well.
    EXPECT_EQ(Enter(CheckPlayerOnlineStateBehaviour::Create(), c.context), std::vector<std::string>{c.label}) << c.what;
  }
  // Locals are destroyed in reverse order, and each stub is declared after its controller, so the
  // stub would go first. Taking the modules out here means neither controller still lists a
  // destroyed one.
  out.RemoveModule(&signedOut);
  in.RemoveModule(&signedIn);

  // Without the game's input manager no pad is a wheel.
  EXPECT_EQ(Enter(CheckConnectedDeviceStateBehaviour::Create(), &empty,
                  {{"PlayerIndex", "0"}, {"ActionMapId", "GameActionMap"}}),
            std::vector<std::string>{"DEFAULT"});
}

TEST(CheckStateBehaviours, TheAchievementCheckReadsItsContextAndWhenToRun) {
  struct Case {
    const char* mode;  // null: absent
    const char* expected;
  };
  // An absent mode counts as "OnEnter". Only the "OnExit" row shows that the parameter is read at
  // all, since a behaviour stuck on the default would pass the other two.
  const Case cases[] = {{nullptr, "OnEnter"}, {"OnExit", "OnExit"}, {"OnEnter", "OnEnter"}};
  for (const Case& c : cases) {
    Descriptor descriptor;
    descriptor.AddProperty("AchievementContext", "ON_ENTER_SHOWROOM", "", MergeAction::None);
    if (c.mode != nullptr) descriptor.AddProperty("CheckAchievementMode", c.mode, "", MergeAction::None);
    // The descriptor is declared before the behaviour and so outlives it in each round of the
    // loop.
    CheckAchievementStateBehaviour behaviour;
    behaviour.SetDescriptor(&descriptor);
    // Without a database the check itself does nothing.
    behaviour.OnEnter();
    // Entry and exit both run in every row, whichever of them the mode selects, so neither path
    // may fail when there is no database.
    behaviour.OnExit();
    EXPECT_STREQ(behaviour.GetAchievementContext(), "ON_ENTER_SHOWROOM");
    EXPECT_EQ(behaviour.GetMode(), CObjectId(c.expected)) << (c.mode != nullptr ? c.mode : "absent");
  }
}

TEST(StateBehaviourParamReaders, AbsentOrMalformedParametersLeaveTheOutputAlone) {
  Descriptor descriptor;
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"Number", "-12"}, {"Word", "twelve"}, {"Tail", "12x"}, {"Huge", "99999999999"}, {"Text", "GameActionMap"}}) {
    descriptor.AddProperty(name, value, "", MergeAction::None);
  }
  CheckPlayerOnlineStateBehaviour behaviour;
  behaviour.SetDescriptor(&descriptor);
  struct Case {
    const char* name;
    bool read;
    KIV::int32 value;
  };
  // A number counts only if the whole text is one that fits: "12x" is refused although it starts
  // with 12, and 99999999999 is above the int32 maximum of 2147483647. The refused rows expect the
  // 7 that was there before.
  const Case cases[] = {
      {"Number", true, -12}, {"Word", false, 7}, {"Tail", false, 7}, {"Huge", false, 7}, {"Absent", false, 7},
  };
  for (const Case& c : cases) {
    // The starting 7 matches no number in the table, so a reader that wrote 0 on failure, or the
    // 12 it had parsed from "12x", would be caught even if it returned false.
    KIV::int32 value = 7;
    EXPECT_EQ(StateBehaviourParams::GetParamInt(behaviour, c.name, value), c.read) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  StateBehaviourParams::Text32 text;
  // The text reader follows the same rule as the integer one: with the parameter absent it returns
  // false and the earlier content survives, so callers can load a default first.
  text.Assign("kept");
  EXPECT_FALSE(StateBehaviourParams::GetParamText32(behaviour, "Absent", text));
  EXPECT_STREQ(text.c_str(), "kept");
  EXPECT_TRUE(StateBehaviourParams::GetParamText32(behaviour, "Text", text));
  EXPECT_STREQ(text.c_str(), "GameActionMap");
  // Starting from another id makes the comparison below prove that the reader replaced it.
  CObjectId id("kept");
  EXPECT_TRUE(StateBehaviourParams::GetParamId(behaviour, "Text", id));
  EXPECT_EQ(id, CObjectId("GameActionMap"));
  behaviour.SetDescriptor(nullptr);
}

// Enters a time-attack results behaviour with the descriptor's parameters and keeps it.
struct EnteredTimeAttack {
  EnteredTimeAttack(CMacroController* context, const char* mode) {
    // A null mode leaves the property out altogether, which differs from an empty text. No
    // listener is set here, so tests judge the behaviour by its own state and not by labels.
    if (mode != nullptr) descriptor.AddProperty("ReadWriteMode", mode, "", MergeAction::None);
    behaviour.SetDescriptor(&descriptor);
    behaviour.SetContext(context);
    behaviour.OnEnter();
  }
  // The destructor's body runs before the members go, so the behaviour lets go of the descriptor
  // while both still exist.
  ~EnteredTimeAttack() { behaviour.SetDescriptor(nullptr); }
  Descriptor descriptor;
  TimeAttackResultsStateBehaviour behaviour;
};

// The state never waits for what it cannot reach: offline, without a mode or without the run's
// results the behaviour is done as it enters, and starts nothing.
TEST(TimeAttackResultsBehaviour, OfflineWithoutAModeOrWithoutTheResultsItIsDoneOnEnter) {
  // The modules are declared before the controllers and so outlive them, which is why this test
  // needs no RemoveModule at its end.
  StubLogin signedOut(false);
  StubLogin signedIn(true);
  DefaultPlayerChoicesModule choices{nullptr, true};
  CMacroController offline(nullptr);
  offline.AddModule(&signedOut);
  offline.AddModule(&choices);
  CMacroController online(nullptr);
  online.AddModule(&signedIn);
  online.AddModule(&choices);
  // The read and write columns follow the mode's text alone: "Read" without a context still
  // reports read mode, although nothing can start. "Both" is not a known mode and sets neither
  // flag.
  const struct {
    const char* what;
    CMacroController* context;
    const char* mode;
    bool read, write;
  } cases[] = {
      {"no mode", &online, nullptr, false, false},
      {"an unknown mode", &online, "Both", false, false},
      {"a read offline", &offline, "Read", true, false},
      {"a write offline", &offline, "Write", false, true},
      {"a write without the time-attack results", &online, "Write", false, true},
      {"no context", nullptr, "Read", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnteredTimeAttack entered(c.context, c.mode);
    // No controller here holds a TimeAttackResultsModule, so even the signed-in write has nothing
    // to send and must finish on entry. A behaviour that stayed undone would hold the flow in its
    // state.
    EXPECT_TRUE(entered.behaviour.IsDone());
    EXPECT_EQ(entered.behaviour.IsReadMode(), c.read);
    EXPECT_EQ(entered.behaviour.IsWriteMode(), c.write);
    EXPECT_FALSE(entered.behaviour.IsReadStarted());
    EXPECT_FALSE(entered.behaviour.IsWriteStarted());
  }
}

// Signed in, the read asks the leaderboard; with no service to answer, no row comes, the state goes
// on at the next frame and the run's results keep their own best.
TEST(TimeAttackResultsBehaviour, AReadThatGetsNoRowEndsAtTheNextFrameAndLeavesTheResults) {
  StubLogin signedIn(true);
  DefaultPlayerChoicesModule choices{nullptr, true};
  TimeAttackResultsModule results;
  TimeAttackLap stored;
  stored.Valid = true;
  stored.LapTime = 61.0f;
  // The seeded best is what the last expectations compare with: a read that gets no row must leave
  // both the 61.0 and the rider "PIL_01" as they are.
  results.SetBest(CObjectId("PIL_01"), CObjectId("VEH_01"), stored);
  CMacroController context(nullptr);
  context.AddModule(&signedIn);
  context.AddModule(&choices);
  context.AddModule(&results);
  EnteredTimeAttack entered(&context, "Read");
  EXPECT_TRUE(entered.behaviour.IsReadStarted());
  EXPECT_FALSE(entered.behaviour.IsDone()) << "a read waits for its update";
  // One update is enough to end the read. The rank of -1 below is what the results report when no
  // row has come.
  entered.behaviour.Update();
  EXPECT_TRUE(entered.behaviour.IsDone());
  EXPECT_EQ(results.GetLeaderboardRank(), -1);
  EXPECT_FLOAT_EQ(results.GetBestLap()->LapTime, 61.0f);
  EXPECT_EQ(*results.GetRiderId(), CObjectId("PIL_01"));
}

}  // namespace flow_behaviour_tests
