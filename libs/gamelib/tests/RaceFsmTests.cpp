// The race elements' manager, the race configurations and the race state machine: the order of
// every fan-out, settings matched by name, records chosen by "ClassID", and the changes of state as
// listeners, the event and the application see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppBehaviour.h"
#include "app/director/DirectorTables.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/RaceElementManager.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/states/RaceStates.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Runs the element manager, the state machine and the configuration loader, and compares their
// calls with exact logs. Logged elements and states write to this shared list, as do the machine
// tests' listener and event subscriber, so one sequence shows the order between them. SetUp
// empties it, and TakeLog hands over the lines and leaves it empty, so a check sees what happened
// since the last one. The file tests load XML into a configuration set, look configurations up by
// mode and run machines built from them.
std::vector<std::string> g_fsmLog;

// An element that writes each call into the log under its configuration's label.
class LoggedElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    // The label is both the log text and the Name that lookups and settings go by. The second
    // argument is what Update returns, so a test can tell whose result the manager passes on.
    Config(const char* label, int updateResult = 0) : label(label), result(updateResult) { Name = CObjectId(label); }
    RaceElement* CreateElement() const override { return MemNew<LoggedElement>(); }
    std::string label;
    int result;
  };

  ~LoggedElement() override { Log("free"); }
  void Setup(CAbsRace*) override { Log("setup"); }
  int Release(CAbsRace* race) override {
    // Logged before the base call, which takes the configuration away, so the label is still read
    // from it here.
    Log("release");
    return RaceElement::Release(race);
  }
  void Activate(void*) override { Log("activate"); }
  int Update(const StepInfo*) override {
    Log("update");
    return m_pConfig != nullptr ? static_cast<Config*>(m_pConfig)->result : 0;
  }
  void FrameUpdate(float) override { Log("frame"); }
  int Deactivate(void*) override {
    Log("deactivate");
    return 0;
  }
  void Reset() override { Log("reset"); }
  void ReadState(NET::BitStream&) override { Log("read"); }
  void WriteState(NET::BitStream&) override { Log("write"); }

 private:
  void Log(const char* what) {
    // Keeps a copy of the label while there is a configuration. After a release the pointer is
    // null, and the "free" line of the destructor uses the copy; an element that never had a
    // configuration would log an empty label.
    m_label = m_pConfig != nullptr ? static_cast<Config*>(m_pConfig)->label : m_label;
    g_fsmLog.push_back(std::string(what) + " " + m_label);
  }
  std::string m_label;
};

// A configuration that makes nothing (as a base record or an allocation failure would).
class BarrenConfig : public RaceElement::Config {
 public:
  RaceElement* CreateElement() const override { return nullptr; }
};

// A state that logs its entry and exit and may ask for another state from inside them.
class LoggedState : public RaceState {
 public:
  class Config : public RaceState::Config {
   public:
    // The old state defaults to ERaceState_NotValid, so a test that does not care about it, such
    // as the one with twins, gives a label alone.
    Config(const char* label, EOldRaceState old = ERaceState_NotValid) : label(label) {
      Name = CObjectId(label);
      m_oldState = old;
    }
    RaceElement* CreateElement() const override { return MemNew<LoggedState>(); }
    std::string label;
    const char* onActivate = nullptr;    // a state to switch to when entered
    const char* onDeactivate = nullptr;  // a state to switch to when left
    // Has to be set when onActivate or onDeactivate is, because entry and exit use it without a
    // check. The machine fixture fills it in for its three states.
    RaceFsm* fsm = nullptr;
  };

  ~LoggedState() override { g_fsmLog.push_back("free " + m_label); }
  void Activate(void* context) override {
    RaceState::Activate(context);
    g_fsmLog.push_back("enter " + Cfg().label);
    // The request comes after the "enter" line, so this state's entry stands in the log before
    // anything the request leads to.
    if (Cfg().onActivate != nullptr) Cfg().fsm->SetStateByName(CObjectId(Cfg().onActivate));
  }
  int Deactivate(void* context) override {
    RaceState::Deactivate(context);
    g_fsmLog.push_back("leave " + Cfg().label);
    if (Cfg().onDeactivate != nullptr) Cfg().fsm->SetStateByName(CObjectId(Cfg().onDeactivate));
    return 0;
  }
  int Release(CAbsRace* race) override {
    // Saved before the base release drops the configuration, because the destructor logs from
    // m_label and can no longer call Cfg.
    m_label = Cfg().label;
    g_fsmLog.push_back("release " + m_label);
    return RaceState::Release(race);
  }

 private:
  // Valid from Init until Release, as it follows m_pConfig without a null check.
  const Config& Cfg() const { return *static_cast<const Config*>(m_pConfig); }
  std::string m_label;
};

// Hands the race a settings record directly, without Init or Start. That is enough here, since
// creating elements looks up their settings by name in the race's record.
class SettingsRace : public racetest::TestRace {
 public:
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }
};

class RaceFsmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fsmLog.clear();
    // The entries that tests add are locals of the test body, so the record borrows them and does
    // not own them.
    m_settings.BorrowEntries();
    m_race.UseSettings(&m_settings);
  }
  void TearDown() override {
    // The entries a test pushed are gone by now, so the list is dropped before m_settings itself
    // is destroyed.
    m_settings.ForgetRaceElements();
    // The flag belongs to the whole program and not to the machine under test. A test that failed
    // or ended in the game state would otherwise leave it on for the next one.
    if (IsInRaceFlag()) FrameThrottle(false);
  }
  KIV::CGrowableArray<RaceElement::Config*> List(std::initializer_list<RaceElement::Config*> configs) {
    KIV::CGrowableArray<RaceElement::Config*> list;
    // Null pointers are kept as given, which the test of skipped entries relies on.
    for (RaceElement::Config* c : configs) list.PushBack(c);
    return list;
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> log;
    log.swap(g_fsmLog);
    return log;
  }

  CAbsRaceSettings m_settings;
  SettingsRace m_race;
};

using Log = std::vector<std::string>;

TEST_F(RaceFsmTest, TheManagerRunsItsFanOutsInTheirOrders) {
  // The results are 0, 7 and 9, so the 9 expected from UpdateAll can be told from the first
  // result, 0, and from the sum, 16.
  LoggedElement::Config a("A"), b("B", 7), c("C", 9);
  RaceElementManager manager;
  manager.CreateElements(List({&a, &b, &c}), &m_race);
  ASSERT_EQ(manager.GetCount(), 3);
  RaceElement::StepInfo step;
  NET::BitStream stream;
  manager.SetupAll(&m_race);
  manager.ActivateAll(nullptr);
  EXPECT_EQ(manager.UpdateAll(&step), 9) << "the last element's result";
  manager.FrameUpdateAll(0.02f);
  manager.ReadStateAll(stream);
  manager.WriteStateAll(stream);
  manager.DeactivateAll(nullptr);
  manager.ResetAll();
  manager.ReleaseAll(&m_race);
  EXPECT_EQ(manager.GetCount(), 0);
  // Setup, activation, updates and both stream passes go from first to last; deactivation, reset
  // and release go from last to first. Reading and writing share one order, which a stream without
  // names needs. Each element is freed right after its own release, before the next one is
  // released.
  const Log expected = {"setup A",      "setup B",      "setup C",      "activate A", "activate B",   "activate C",
                        "update A",     "update B",     "update C",     "frame A",    "frame B",      "frame C",
                        "read A",       "read B",       "read C",       "write A",    "write B",      "write C",
                        "deactivate C", "deactivate B", "deactivate A", "reset C",    "reset B",      "reset A",
                        "release C",    "free C",       "release B",    "free B",     "release A",    "free A"};
  EXPECT_EQ(TakeLog(), expected);
}

TEST_F(RaceFsmTest, TheManagerFindsTheFirstMatchAndSkipsConfigurationsThatMakeNothing) {
  LoggedElement::Config first("Twin"), second("Twin"), other("Other");
  SessionRaceElement::Config session;
  session.Name = CObjectId("RaceSession");
  BarrenConfig barren;
  RaceElementManager manager;
  // Of six entries two make nothing, and the rest close up without gaps: the twins get 0 and 1,
  // Other gets 2 and the session gets 3.
  manager.CreateElements(List({&first, &barren, nullptr, &second, &other, &session}), &m_race);
  ASSERT_EQ(manager.GetCount(), 4) << "the barren and the null entries are skipped";
  EXPECT_EQ(manager.FindElement(CObjectId("Twin")), manager.GetElement(0));
  EXPECT_EQ(manager.FindElement(CObjectId("Other")), manager.GetElement(2));
  EXPECT_EQ(manager.FindElement(CObjectId("Nobody")), nullptr);
  // The id is that of the configuration's class, not of the element's.
  EXPECT_EQ(manager.FindByClassId(SessionRaceElement::Config::StaticClassID()), manager.GetElement(3));
  EXPECT_NE(dynamic_cast<SessionRaceElement*>(manager.GetElement(3)), nullptr);
  EXPECT_EQ(manager.FindByClassId(RankingRaceElement::Config::StaticClassID()), nullptr);
  manager.ReleaseAll(&m_race);

  // An empty manager gives 0 from an update and finds nothing, even for the empty name and the id
  // 0, so neither acts as a wildcard.
  RaceElementManager empty;
  RaceElement::StepInfo step;
  EXPECT_EQ(empty.UpdateAll(&step), 0);
  EXPECT_EQ(empty.FindElement(CObjectId()), nullptr);
  EXPECT_EQ(empty.FindByClassId(0), nullptr);
  empty.ReleaseAll(&m_race);
  // Three logged elements write two lines each, which makes 6; the session element and the empty
  // manager write none.
  EXPECT_EQ(TakeLog().size(), 6u) << "the release and free of each logged element, nothing else";
}

TEST_F(RaceFsmTest, ElementsGetTheFirstSettingsOfTheirNameOrNone) {
  RaceElement::Settings firstSettings, secondSettings, otherSettings;
  firstSettings.Id = CObjectId("Shared");
  // Just this record is switched off, so the element's flag shows that the first of the two
  // "Shared" records was applied.
  firstSettings.m_bEnabled = false;
  secondSettings.Id = CObjectId("Shared");
  otherSettings.Id = CObjectId("Other");
  for (RaceElement::Settings* s : {&firstSettings, &secondSettings, &otherSettings}) m_settings.m_RaceElements.PushBack(s);

  LoggedElement::Config shared("Shared"), lonely("Lonely");
  RaceElementManager manager;
  manager.CreateElements(List({&shared, &lonely}), &m_race);
  RaceElement* withSettings = manager.GetElement(0);
  RaceElement* without = manager.GetElement(1);
  EXPECT_EQ(withSettings->GetSettings(), &firstSettings);
  EXPECT_FALSE(withSettings->IsEnabled()) << "the settings' flag is copied";
  EXPECT_EQ(without->GetSettings(), nullptr);
  EXPECT_TRUE(without->IsEnabled());
  EXPECT_EQ(without->GetRace(), &m_race);
  EXPECT_EQ(without->GetName(), CObjectId("Lonely"));
  // LoggedElement's configuration declares no class id of its own and so reports the one of its
  // base.
  EXPECT_EQ(without->GetConfigClassID(), RaceElement::Config::StaticClassID());

  // Released by hand while the manager still holds it, to look at an element between release and
  // free. ReleaseAll at the end releases it again, so a second release has to work without a
  // configuration.
  without->Release(&m_race);
  EXPECT_EQ(without->GetName(), CObjectId()) << "released: no configuration, the empty name";
  EXPECT_EQ(without->GetConfigClassID(), 0u);
  EXPECT_EQ(withSettings->GetSettings(), &firstSettings);
  withSettings->Release(&m_race);
  EXPECT_EQ(withSettings->GetSettings(), &firstSettings) << "a release keeps the settings";
  manager.ReleaseAll(&m_race);
}

// A machine of three logged states and two logged global elements, with a listener and a
// subscriber of the event that write into the log too.
class RaceFsmMachineTest : public RaceFsmTest {
 protected:
  struct Listener {
    void OnChange(RaceFsm::EventParams& p) {
      g_fsmLog.push_back(std::string("listener ") + Label(p.prevState) + ">" + Label(p.newState));
    }
    // Turns a state back into text by comparing its name with the names used here. A null state
    // gives "-" and a name that is not listed gives "?".
    static std::string Label(RaceState* s) {
      if (s == nullptr) return "-";
      for (const char* n : {"Before", "Game", "Finished", "Twin"}) {
        if (s->GetName() == CObjectId(n)) return n;
      }
      return "?";
    }
  };
  struct Subscriber {
    void OnEvent(RaceFsm::RaceFsmEventParams& p) {
      // The event carries names and not states, and no state arrives as the empty name. That is
      // why "" is in the list: it is logged as "event -".
      for (const char* n : {"", "Before", "Game", "Finished"}) {
        if (p.newState == CObjectId(n)) g_fsmLog.push_back(std::string("event ") + (n[0] ? n : "-"));
      }
    }
  };

  void SetUp() override {
    RaceFsmTest::SetUp();
    // The order fixes the indices that the tests use: Before is 0, Game is 1 and Finished is 2.
    for (LoggedState::Config* s : {&m_before, &m_game, &m_finished}) {
      s->fsm = &m_fsm;
      m_config.State.PushBack(s);
    }
    m_config.Element.PushBack(&m_e1);
    m_config.Element.PushBack(&m_e2);
    m_config.InitialState = CObjectId("Before");
    m_listener.Bind(&m_listenerOwner, &Listener::OnChange);
    m_subscriber.Subscribe("Race/FSM/StateChanged", RaceFsm::RaceFsmEventParams::GetMetadata());
    m_subscriber.Bind(&m_subscriberOwner, &Subscriber::OnEvent);
  }
  void TearDown() override {
    // The machine is released while the race, the settings and its configurations are still whole.
    // Some tests have released it already, so a second release has to do no harm.
    m_fsm.Release(&m_race);
    RaceFsmTest::TearDown();
  }
  // Kept out of SetUp so that a test can add states or elements to the configuration first; Init
  // creates the machine's objects from what it finds there.
  void Build() {
    m_fsm.Init(&m_config, &m_race);
    m_fsm.AddListener(&m_listener);
  }

  // The configurations are declared ahead of m_fsm and so are destroyed after it, because its
  // states and elements point to them.
  LoggedState::Config m_before{"Before", ERaceState_BeforeSemaphore};
  LoggedState::Config m_game{"Game", ERaceState_RaceStarted};
  LoggedState::Config m_finished{"Finished", ERaceState_RaceFinished};
  LoggedElement::Config m_e1{"E1"}, m_e2{"E2"};
  RaceFsm::Config m_config;
  RaceFsm m_fsm;
  Listener m_listenerOwner;
  MethodEventHandler<Listener, RaceFsm::EventParams> m_listener;
  Subscriber m_subscriberOwner;
  RegistryMethodHandler<Subscriber, RaceFsm::RaceFsmEventParams> m_subscriber;
};

// The old state is read from whatever configuration the state holds now: the one Init gave, edited
// after, one set later (a plain element's gives none) and none once released.
TEST_F(RaceFsmTest, TheOldStateFollowsTheConfigurationTheStateHolds) {
  LoggedState::Config first{"First", ERaceState_BeforeSemaphore};
  LoggedState::Config second{"Second", ERaceState_InBox};
  LoggedElement::Config plain{"Plain"};
  RaceState state;
  EXPECT_EQ(state.GetOldState(), ERaceState_NotValid);
  state.Init(&first, nullptr, &m_race);
  EXPECT_EQ(state.GetOldState(), ERaceState_BeforeSemaphore);
  // Changed after Init, so a copy taken by Init would still say ERaceState_BeforeSemaphore.
  first.m_oldState = ERaceState_RaceStarted;
  EXPECT_EQ(state.GetOldState(), ERaceState_RaceStarted);
  state.SetConfig(&second);
  EXPECT_EQ(state.GetOldState(), ERaceState_InBox);
  state.SetConfig(&plain);
  EXPECT_EQ(state.GetOldState(), ERaceState_NotValid);
  state.Init(&second, nullptr, &m_race);
  state.Release(&m_race);
  EXPECT_EQ(state.GetConfig(), nullptr);
  EXPECT_EQ(state.GetOldState(), ERaceState_NotValid);
}

TEST_F(RaceFsmMachineTest, InitActivatesTheGlobalElementsAndRestartEntersTheInitialState) {
  Build();
  EXPECT_EQ(m_fsm.GetStateCount(), 3);
  EXPECT_EQ(m_fsm.GetCurrentState(), nullptr);
  EXPECT_EQ(m_fsm.GetConfig(), &m_config);
  EXPECT_EQ(m_fsm.GetState(1)->GetOldState(), ERaceState_RaceStarted);
  EXPECT_EQ(m_fsm.GetState(0)->GetSettings(), nullptr) << "states take no settings";
  // Init activates the global elements but neither sets them up nor enters a state; the setup
  // lines come from the machine's own Setup, and the first state from Restart.
  EXPECT_EQ(TakeLog(), (Log{"activate E1", "activate E2"}));

  m_fsm.Restart();
  EXPECT_EQ(m_fsm.GetCurrentState(), m_fsm.GetState(0));
  // "->Before" reads as "-", the null state, then ">" and the new state. Listeners and the event
  // hear of the change before the new state is entered.
  EXPECT_EQ(TakeLog(), (Log{"listener ->Before", "event Before", "enter Before"})) << "null to null is no change";

  m_fsm.SetStateByName(CObjectId("Game"));
  m_fsm.Restart();
  // A restart out of Game is two changes, Game to none and none to Before, each with its own
  // listener and event lines. The change to none has no "enter" line.
  EXPECT_EQ(TakeLog(), (Log{"leave Before", "listener Before>Game", "event Game", "enter Game", "leave Game",
                            "listener Game>-", "event -", "listener ->Before", "event Before", "enter Before"}));

  m_fsm.SetStateByName(CObjectId("Before"));
  m_fsm.SetState(m_fsm.GetCurrentState());
  m_fsm.SetStateByName(CObjectId("Nowhere"));
  EXPECT_TRUE(TakeLog().empty()) << "the current state again, or an unknown name: nothing happens";
}

TEST_F(RaceFsmMachineTest, UpdatesReachTheGlobalElementsThenTheCurrentState) {
  LoggedElement::Config inGame("InGame");
  // Added before Build, so that Init creates it along with the Game state.
  m_game.Element.PushBack(&inGame);
  Build();
  RaceElement::StepInfo step;
  // With no current state yet the update has to manage with the global elements alone. Its lines
  // are thrown away by the TakeLog below.
  m_fsm.Update(&step);
  m_fsm.SetStateByName(CObjectId("Game"));
  TakeLog();
  m_fsm.Update(&step);
  m_fsm.FrameUpdate(0.02f);
  m_fsm.Setup(&m_race);
  // Updates and frame updates reach the global elements before those of the current state. Setup
  // goes the other way round, with the state's element first.
  EXPECT_EQ(TakeLog(), (Log{"update E1", "update E2", "update InGame", "frame E1", "frame E2", "frame InGame",
                            "setup InGame", "setup E1", "setup E2"}));
  m_fsm.Release(&m_race);  // while the state element's configuration lives
  // inGame ends with the test body, while m_game lives on with the fixture, so its list must not
  // keep the pointer.
  m_game.Element.Free();
}

TEST_F(RaceFsmMachineTest, TheGameStateSwitchesTheEarlyLogicFlag) {
  Build();
  m_fsm.Restart();
  EXPECT_FALSE(IsInRaceFlag());
  m_fsm.SetStateByName(CObjectId("Game"));
  // The state is a LoggedState and not a GameRaceState, so the switch does not depend on that
  // class.
  EXPECT_TRUE(IsInRaceFlag());
  m_fsm.SetStateByName(CObjectId("Finished"));
  EXPECT_FALSE(IsInRaceFlag());
}

TEST_F(RaceFsmMachineTest, TheListenerAddedLastIsCalledFirst) {
  struct Second {
    void OnChange(RaceFsm::EventParams&) { g_fsmLog.push_back("second"); }
  } second;
  MethodEventHandler<Second, RaceFsm::EventParams> secondHandler;
  secondHandler.Bind(&second, &Second::OnChange);
  Build();
  m_fsm.AddListener(&secondHandler);
  m_fsm.AddListener(&m_listener);  // taken out and put at the head again
  TakeLog();
  m_fsm.Restart();
  // Build had added m_listener before secondHandler. Adding it again moves it to the front and
  // does not enter it twice: it logs one line, ahead of "second".
  EXPECT_EQ(TakeLog(), (Log{"listener ->Before", "second", "event Before", "enter Before"}));
}

TEST_F(RaceFsmMachineTest, ReleaseLeavesTheStateThenReleasesGlobalElementsThenStates) {
  Build();
  m_fsm.Restart();
  TakeLog();
  m_fsm.Release(&m_race);
  // The current state is left first, with the usual listener and event lines, while everything
  // still exists. The global elements are then deactivated, and after that released, from last to
  // first. The states go from first to last, each freed before the next is released.
  EXPECT_EQ(TakeLog(), (Log{"leave Before", "listener Before>-", "event -", "deactivate E2", "deactivate E1",
                            "release E2", "free E2", "release E1", "free E1", "release Before", "free Before",
                            "release Game", "free Game", "release Finished", "free Finished"}));
  EXPECT_EQ(m_fsm.GetStateCount(), 0);
  EXPECT_EQ(m_fsm.GetConfig(), nullptr);
  EXPECT_EQ(m_fsm.GetCurrentState(), nullptr);
}

TEST_F(RaceFsmMachineTest, TwoStatesOfOneNamePickTheFirstAndAMissingInitialStateLeavesNone) {
  LoggedState::Config twin1{"Twin"}, twin2{"Twin"};
  m_config.State.PushBack(&twin1);
  m_config.State.PushBack(&twin2);
  m_config.InitialState = CObjectId("Nowhere");
  Build();
  // The twins follow the fixture's three states, at 3 and 4, and the lookup stops at the first.
  EXPECT_EQ(m_fsm.FindState(CObjectId("Twin")), m_fsm.GetState(3));
  m_fsm.SetStateByName(CObjectId("Twin"));
  EXPECT_EQ(m_fsm.GetCurrentState(), m_fsm.GetState(3));
  // Twin is left as on any restart, but "Nowhere" names no state, so the machine stays without
  // one.
  m_fsm.Restart();
  EXPECT_EQ(m_fsm.GetCurrentState(), nullptr);
  RaceElement::StepInfo step;
  TakeLog();
  m_fsm.Update(&step);
  EXPECT_EQ(TakeLog(), (Log{"update E1", "update E2"})) << "the global elements run on";
  // Released here and not left to TearDown, because the twins' configurations are locals and a
  // logged state reads its label from them when released.
  m_fsm.Release(&m_race);
}

// A state that asks for another while it is being entered or left: the change follows the one in
// progress, so every listener sees each change once, in order, and no left state stays active.
TEST_F(RaceFsmMachineTest, AChangeAskedForDuringAChangeFollowsIt) {
  m_game.onActivate = "Finished";
  m_before.onDeactivate = "Finished";  // asked while Before is left for Game: made after Game's entry
  Build();
  m_fsm.Restart();
  TakeLog();
  // Leaving Before asks for Finished, and so does entering Game. The change to Game is completed
  // first, then the first request takes the machine from Game to Finished. Carried out at once, it
  // would have entered Finished in the middle of the change to Game.
  m_fsm.SetStateByName(CObjectId("Game"));
  EXPECT_EQ(m_fsm.GetCurrentState(), m_fsm.GetState(2));
  EXPECT_EQ(TakeLog(), (Log{"leave Before", "listener Before>Game", "event Game", "enter Game", "leave Game",
                            "listener Game>Finished", "event Finished", "enter Finished"}))
      << "the second request (Finished again) is the current state by then";
}

class RaceConfigsFileTest : public xmltest::XmlFolderTest {
 protected:
  void TearDown() override {
    // The manager is one shared instance, so it is destroyed after each test to keep a loaded set
    // from reaching the next.
    RaceConfigManager::DestroyInstance();
    xmltest::XmlFolderTest::TearDown();
  }
};

TEST_F(RaceConfigsFileTest, TheFileGivesEachConfigurationItsStatesAndElements) {
  ASSERT_TRUE(MakeImage("Configs.xml", R"(<?xml version="1.0"?>
<RaceConfSet>
  <RaceConfig Mode="QuickRace">
    <FSM InitialState="Before" RaceType_Old="EQuickRace">
      <State ClassID="RaceStateConfig" Name="Before" m_oldState="ERaceState_BeforeSemaphore">
        <Element ClassID="RankingRaceElementConfig" Name="StateRanking"/>
      </State>
      <State Name="Plain"/>
      <Element ClassID="SessionRaceElementConfig" Name="RaceSession"/>
      <Element Name="NoClass"/>
      <Element ClassID="NoSuchClassConfig" Name="Unknown"/>
      <Element ClassID="RankingRaceElementConfig" Name="Ranking"/>
    </FSM>
  </RaceConfig>
  <RaceConfig Mode="QuickRace"><FSM InitialState="Second"/></RaceConfig>
  <RaceConfig Mode="Bare"><FSM/></RaceConfig>
</RaceConfSet>
)"));
  RaceConfigManager* manager = RaceConfigManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->FindRaceConfig(CObjectId("QuickRace")), nullptr) << "nothing before loading";
  ASSERT_TRUE(manager->Load("Configs.xml"));
  // The set holds each configuration of the file, the second QuickRace and Bare included; choosing
  // among them is left to FindRaceConfig.
  ASSERT_EQ(manager->GetSet()->Configs.Count(), 3);
  RaceConfig* quick = manager->FindRaceConfig(CObjectId("QuickRace"));
  ASSERT_EQ(quick, &manager->GetSet()->Configs[0]) << "two of one Mode: the first";
  EXPECT_EQ(quick->FSM.InitialState, CObjectId("Before"));
  EXPECT_EQ(quick->FSM.RaceType_Old, EQuickRace);
  ASSERT_EQ(quick->FSM.State.Count(), 2);
  EXPECT_EQ(quick->FSM.State[0]->m_oldState, ERaceState_BeforeSemaphore);
  // A state's elements are kept apart from the machine's own list, which is counted below.
  EXPECT_EQ(quick->FSM.State[0]->Element.Count(), 1);
  EXPECT_EQ(quick->FSM.State[1]->GetClassID(), RaceState::Config::StaticClassID()) << "the declared class";

  CAbsRaceSettings settings;
  SettingsRace race;
  race.UseSettings(&settings);
  RaceFsm fsm;
  fsm.Init(&quick->FSM, &race);
  EXPECT_EQ(fsm.GetStateCount(), 2);
  // The file gives the machine four elements. "NoClass" names no class and "Unknown" names one
  // that does not exist, so the session and the ranking remain.
  ASSERT_EQ(fsm.GetElements().GetCount(), 2) << "elements without a class of the family make nothing";
  EXPECT_NE(dynamic_cast<SessionRaceElement*>(fsm.GetElements().FindElement(CObjectId("RaceSession"))), nullptr);
  EXPECT_NE(dynamic_cast<RankingRaceElement*>(fsm.GetElements().FindElement(CObjectId("Ranking"))), nullptr);
  EXPECT_NE(fsm.GetState(0)->GetElements().FindElement(CObjectId("StateRanking")), nullptr);
  fsm.Restart();
  EXPECT_EQ(fsm.GetCurrentState(), fsm.GetState(0));
  // Released while the set is alive, because the states and elements point to configurations
  // inside it.
  fsm.Release(&race);

  // Without states its race could never start: the configuration is refused.
  EXPECT_EQ(manager->FindRaceConfig(CObjectId("Bare")), nullptr);
  // A refused configuration stays in the set, at index 2, and is hidden by the lookup.
  EXPECT_TRUE(manager->GetSet()->Configs[2].Refused);

  // The failed load makes the manager let go of its set without freeing it, so the pointer is kept
  // here and the test destroys the set itself.
  RaceConfSet* set = manager->GetSet();
  EXPECT_FALSE(manager->Load("Missing.xml"));
  EXPECT_EQ(manager->GetSet(), nullptr);
  EXPECT_EQ(manager->FindRaceConfig(CObjectId("QuickRace")), nullptr);
  RaceConfSet::Destroy(set);
}

// An element's class named where a state is expected makes no state (it would be taken for one).
TEST_F(RaceConfigsFileTest, AnElementClassInTheStateListMakesNoState) {
  ASSERT_TRUE(MakeImage("Configs.xml", R"(<?xml version="1.0"?>
<RaceConfSet>
  <RaceConfig Mode="QuickRace">
    <FSM InitialState="Game">
      <State ClassID="ChangeStateRaceElementConfig" Name="NotAState" NextState="Game"/>
      <State ClassID="GameRaceStateConfig" Name="Game" m_oldState="ERaceState_RaceStarted"/>
    </FSM>
  </RaceConfig>
</RaceConfSet>
)"));
  RaceConfigManager* manager = RaceConfigManager::GetInstance();
  ASSERT_TRUE(manager->Load("Configs.xml"));
  RaceConfig* quick = manager->FindRaceConfig(CObjectId("QuickRace"));
  ASSERT_NE(quick, nullptr);
  ASSERT_EQ(quick->FSM.State.Count(), 2);
  // The entry that made no state stays in the list as null, so the states after it keep their
  // places. The machine skips it and ends up with one state.
  EXPECT_EQ(quick->FSM.State[0], nullptr);
  ASSERT_NE(quick->FSM.State[1], nullptr);
  EXPECT_EQ(quick->FSM.State[1]->GetClassID(), GameRaceState::Config::StaticClassID());
  CAbsRaceSettings settings;
  SettingsRace race;
  race.UseSettings(&settings);
  RaceFsm fsm;
  fsm.Init(&quick->FSM, &race);
  EXPECT_EQ(fsm.GetStateCount(), 1);
  fsm.Release(&race);
  RaceConfSet* set = manager->GetSet();
  // The manager is made to let go first, or it would still point to the set once that is
  // destroyed.
  manager->Adopt(nullptr);
  RaceConfSet::Destroy(set);
}

// Configurations whose state machine could never leave the grid are refused by name; the sound
// one beside them stays; a file of another root is not a set of configurations.
TEST_F(RaceConfigsFileTest, ConfigurationsThatCouldNeverStartAreRefused) {
  ASSERT_TRUE(MakeImage("Configs.xml", R"(<?xml version="1.0"?>
<RaceConfSet>
  <RaceConfig Mode="NoInitial">
    <FSM InitialState="Nowhere"><State ClassID="GameRaceStateConfig" Name="Game"/></FSM>
  </RaceConfig>
  <RaceConfig Mode="GameDropped">
    <FSM InitialState="Lights">
      <State ClassID="RaceStateConfig" Name="Lights">
        <Element ClassID="ChangeStateRaceElementConfig" Name="Go" NextState="Game"/>
      </State>
      <State ClassID="LapSessionRaceElementConfig" Name="Game"/>
    </FSM>
  </RaceConfig>
  <RaceConfig Mode="Sound">
    <FSM InitialState="Lights">
      <State ClassID="RaceStateConfig" Name="Lights">
        <Element ClassID="ChangeStateRaceElementConfig" Name="Go" NextState="Game"/>
      </State>
      <State ClassID="GameRaceStateConfig" Name="Game" NextState="Finished"/>
      <State ClassID="FinishedRaceStateConfig" Name="Finished"/>
    </FSM>
  </RaceConfig>
</RaceConfSet>
)"));
  // The content under this root would be sound on its own, so the root's name is the reason the
  // load fails.
  ASSERT_TRUE(MakeImage("Other.xml", R"(<?xml version="1.0"?>
<VehicleTuning><RaceConfig Mode="Sound"><FSM InitialState="Game"><State ClassID="GameRaceStateConfig" Name="Game"/></FSM></RaceConfig></VehicleTuning>
)"));
  RaceConfigManager* manager = RaceConfigManager::GetInstance();
  ASSERT_TRUE(manager->Load("Configs.xml"));
  // "NoInitial" starts in a state it does not have. In "GameDropped" the Game entry names an
  // element's class and makes no state, so the change asked for by "Go" leads nowhere. In "Sound"
  // both names are found.
  EXPECT_EQ(manager->FindRaceConfig(CObjectId("NoInitial")), nullptr);
  EXPECT_EQ(manager->FindRaceConfig(CObjectId("GameDropped")), nullptr);
  ASSERT_NE(manager->FindRaceConfig(CObjectId("Sound")), nullptr);
  EXPECT_FALSE(manager->FindRaceConfig(CObjectId("Sound"))->Refused);
  RaceConfSet* set = manager->GetSet();
  EXPECT_FALSE(manager->Load("Other.xml"));
  // As with a file that is not there, the set loaded before is given up and not kept, so it is
  // destroyed through the pointer saved above.
  EXPECT_EQ(manager->GetSet(), nullptr);
  RaceConfSet::Destroy(set);
}

// A file read over the set names one element where the state holds two: both stay with the state,
// and the set's release frees them (the reader must not drop an owned object it cannot free).
TEST_F(RaceConfigsFileTest, AFileReadOverTheSetKeepsTheElementsItsStatesHold) {
  const char* twice = R"(<?xml version="1.0"?>
<RaceConfSet><RaceConfig Mode="QuickRace"><FSM InitialState="Lights">
  <State ClassID="SemaphoreRaceStateConfig" Name="Lights" InitialState="0" StartRaceState="1">
    <State key="Wait" Duration="1"/>
    <Element ClassID="ChangeStateRaceElementConfig" Name="Early" NextState="Game"/>
    <Element ClassID="ChangeStateRaceElementConfig" Name="StartTheRace" EventName="Race/Semaphore/End" NextState="Game"/>
  </State>
</FSM></RaceConfig></RaceConfSet>
)";
  // The single element has no ClassID, so nothing asks for a new object in place of the one
  // already there.
  const char* once = R"(<?xml version="1.0"?>
<RaceConfSet><RaceConfig Mode="QuickRace"><FSM InitialState="Lights">
  <State ClassID="SemaphoreRaceStateConfig" Name="Lights"><Element Name="Early" NextState="Finished"/></State>
</FSM></RaceConfig></RaceConfSet>
)";
  ASSERT_TRUE(MakeImage("Twice.xml", twice));
  ASSERT_TRUE(MakeImage("Once.xml", once));
  XmlMetadataReader reader;
  // Read straight through the reader, so the manager's refusal of configurations plays no part.
  RaceConfSet* set = static_cast<RaceConfSet*>(reader.ReadFile("Twice.xml", nullptr, RaceConfSet::GetMetadata()));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Configs.Count(), 1);
  ASSERT_EQ(set->Configs[0].FSM.State.Count(), 1);
  RaceState::Config* lights = set->Configs[0].FSM.State[0];
  ASSERT_NE(lights, nullptr);
  ASSERT_EQ(lights->Element.Count(), 2);
  XmlMetadataReader again;
  // Given an existing set, the reader fills that object and returns the same pointer instead of
  // making a new one.
  EXPECT_EQ(again.ReadFile("Once.xml", set, RaceConfSet::GetMetadata()), set);
  ASSERT_EQ(set->Configs[0].FSM.State.Count(), 1);
  EXPECT_EQ(set->Configs[0].FSM.State[0], lights) << "filled in place";
  // The second file names one element, yet the list is not cut to that length. Cutting it would
  // lose the sole pointer to the other element, which the set has to free.
  ASSERT_EQ(lights->Element.Count(), 2);
  EXPECT_NE(lights->Element[1], nullptr);
  RaceConfSet::Destroy(set);
}

TEST(RaceConfigsTableTest, TheRacePhaseOfEverySessionKey) {
  EXPECT_STREQ(DirectorRaceMenuName("RACE_SESSION"), "QuickRace");
  // An unknown key falls back on the name that RACE_SESSION gives, and not on null.
  EXPECT_STREQ(DirectorRaceMenuName("NO_SUCH_KEY"), "QuickRace");
  EXPECT_STREQ(DirectorRaceMenuName("RACE_SESSION_CAREER"), "CareerChampQuickRace");
}

TEST(RaceConfigsTableTest, TheRecordsAreReflectedUnderTheirNames) {
  struct Row {
    const KIV::Metadata::Class* cls;
    const char* name;
  };
  // The two parameter records share the name "EventParams", so the name alone cannot tell them
  // apart; the check after the loop compares the class objects.
  const Row rows[] = {{RaceConfig::GetMetadata(), "RaceConfig"},
                      {RaceConfSet::GetMetadata(), "RaceConfSet"},
                      {RaceFsm::GetMetadata(), "RaceFsm"},
                      {RaceFsm::Config::GetMetadata(), "RaceFsm::Config"},
                      {RaceFsm::EventParams::GetMetadata(), "EventParams"},
                      {RaceFsm::RaceFsmEventParams::GetMetadata(), "EventParams"},
                      {RaceState::Config::GetMetadata(), "RaceStateConfig"}};
  for (const Row& row : rows) EXPECT_STREQ(row.cls->GetName(), row.name);
  EXPECT_NE(RaceFsm::EventParams::GetMetadata(), RaceFsm::RaceFsmEventParams::GetMetadata());
  EXPECT_EQ(RaceState::Config::GetMetadata()->GetParent(), RaceElement::Config::GetMetadata());
  // The key is the id value of the reflected name, the same text that a file gives as ClassID for
  // a plain state.
  EXPECT_EQ(RaceState::Config::GetMetadata()->GetTypeKey(), CObjectId::ValueOfName("RaceStateConfig"));
}

}  // namespace
