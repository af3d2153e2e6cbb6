// The pause menu's page controller over a small race and its race macro controller: the pause and
// the pause camera it takes, its three events, each action of the menu and the pad vibration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/VEKSettings.h"
#include "career/CareerDynamicQueriesModule.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/RacePhaseAccess.h"
#include "flow/menu/MenuInterfaces.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "hud/OverprintManager.h"
#include "modules/ModuleInterfaces.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/services/MusicGame.h"
#include "screens/race/PauseDialogController.h"
#include "screens/tests/PageTestSupport.h"
#include "sound/game/ZL_SoundManager.h"

namespace pause_dialog_tests {

using Labels = std::vector<std::string>;

// The prefix tells the three ways of sending apart. A bare "BACK" in an expected list therefore
// also requires that it went through ProcessLabel, not PostLabel or SendAction.
class Sink : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { sent.push_back("post " + std::string(label)); }
  void ProcessLabel(const char* label) override { sent.push_back(label); }
  void SendAction(const char* action) override { sent.push_back("action " + std::string(action)); }
  Labels sent;
};

class Profiles : public IPlayerProfileModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("PauseDialogTestProfiles", &IPlayerProfileModule::s_ClassID);
    return id;
  }
  int GetFirstPad() override { return 0; }
  // The pad number is kept, so {0} in the expectations means one reset, for pad 0, and an empty
  // list means no reset.
  void ResetPads(int pad) override { resets.push_back(pad); }
  std::vector<int> resets;
};

// SetUp does not add this module, so the tests start without any way to skip sessions; the weekend
// test adds it halfway.
class Skipper : public ISkipSessionsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("PauseDialogTestSkip", &ISkipSessionsModule::s_ClassID);
    return id;
  }
  void SkipSessions(const CObjectId&) override {}
  void SkipRemaining() override { ++skipped; }
  int skipped = 0;
};

class Music : public IMusicGame {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("PauseDialogTestMusic", &IMusicGame::s_ClassID);
    return id;
  }
  // Play leaves no trace, so the expected lists hold just the stops and resumes.
  void Play(int) override {}
  void Stop() override { calls.push_back("stop"); }
  void Resume() override { calls.push_back("resume"); }
  Labels calls;
};

// Stands in for the race's camera sets. The constructor makes this object the global access and
// the destructor clears it, so two of them at once would displace each other.
class Cameras : public IRacePhaseAccess {
 public:
  Cameras() { SetRacePhaseAccess(this); }
  ~Cameras() override { SetRacePhaseAccess(nullptr); }
  bool IsCameraSetCurrent(CAbsRace&, const CObjectId& set) override { return current == set; }
  // One set is remembered. Entering "Pause Camera" from "GameCameras" and leaving again restores
  // "GameCameras"; entering it twice would overwrite the memory with "Pause Camera", and the test
  // of the page's end would see the wrong set.
  bool EnterCameraSet(CAbsRace&, const CObjectId& set) override {
    previous = current;
    current = set;
    return true;
  }
  void LeaveCameraSet(CAbsRace&) override { current = previous; }
  CObjectId current{"GameCameras"};
  CObjectId previous;
};

// The three events of the page, in the order heard.
class PauseEvents {
 public:
  // The handlers are bound to this object's address, so it must stay where it was built. Each is
  // bound before it subscribes, so an event finds its method in place.
  PauseEvents() {
    m_handlers[0].Bind(this, &PauseEvents::Enter);
    m_handlers[1].Bind(this, &PauseEvents::Exit);
    m_handlers[2].Bind(this, &PauseEvents::Resume);
    m_handlers[0].Subscribe("UI/Race/Pause/Enter");
    m_handlers[1].Subscribe("UI/Race/Pause/Exit");
    m_handlers[2].Subscribe("UI/Race/Pause/Resume");
  }
  // Unsubscribing here keeps later events from reaching an object that is being destroyed.
  ~PauseEvents() {
    for (auto& handler : m_handlers) handler.Leave();
  }
  void Enter() { heard.push_back("enter"); }
  void Exit() { heard.push_back("exit"); }
  void Resume() { heard.push_back("resume"); }
  Labels heard;

 private:
  RegistryMethodHandler<PauseEvents, void> m_handlers[3];
};

// The race is not handed to the page: the creation arguments carry just the sink and the macro
// controller. So the race must be started before a page is opened.
class PauseDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Vehicle 0 is the human one, which the retirement test relies on when it reads
    // GetVehicleData(0).
    m_settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagAI, -1}});
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->Start("TRK_Test", true);
    m_macro.AddModule(&m_profiles);
    m_macro.AddModule(&m_music);
  }
  // The order matters. The page goes first because its end still raises the exit event and leaves
  // the camera set, and the race goes before the settings it was initialised with.
  void TearDown() override {
    m_page.reset();
    m_macro.RemoveModule(&m_profiles);
    m_macro.RemoveModule(&m_music);
    // Most tests never added this module, and one has already removed the music, so removing a
    // module that is not registered must do no harm.
    m_macro.RemoveModule(&m_skip);
    m_race.reset();
    racetest::DeleteSettings(m_settings);
  }
  // Construction alone takes the pause, enters the camera set and raises the enter event; OnEnter
  // is not called here. Reset m_page before opening again: the assignment destroys the old page
  // after the new one is built, so its exit would come after the new enter.
  PauseDialogController& Open() {
    ViewControllerCreationArgs args;
    args.actionSink = &m_sink;
    args.macroController = &m_macro;
    m_page = std::make_unique<PauseDialogController>(args);
    return *m_page;
  }
  void Act(const char* name) { m_page->OnAction(ViewController::ActionName(name), KIV::GVariant()); }

  // Freed with DeleteSettings in TearDown, not by a smart pointer.
  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  Cameras m_cameras;
  PauseEvents m_events;
  OfflineRaceMacroController m_macro{nullptr};
  Profiles m_profiles;
  Music m_music;
  Skipper m_skip;
  Sink m_sink;
  std::unique_ptr<PauseDialogController> m_page;
};

TEST_F(PauseDialogTest, ThePagePausesTheRaceOnThePauseCameraAndItsEndResumesNothing) {
  PauseDialogController& page = Open();
  EXPECT_EQ(page.GetRaceMacroController(), &m_macro);
  EXPECT_TRUE(m_race->IsPaused());
  EXPECT_EQ(m_race->m_PauseType, CAbsRace::ePAUSETYPE_INRACE);
  EXPECT_EQ(m_cameras.current, CObjectId("Pause Camera"));
  EXPECT_EQ(m_events.heard, Labels{"enter"});
  // The page is destroyed within the test so that the effects of its destructor can be checked;
  // the reset in TearDown then finds nothing to do.
  m_page.reset();
  EXPECT_EQ(m_events.heard, (Labels{"enter", "exit"}));
  EXPECT_TRUE(m_race->IsPaused()) << "the race stays paused until resumed or left";
  EXPECT_EQ(m_cameras.current, CObjectId("GameCameras")) << "the pause camera set is left";
}

// The race state pauses first on the player's request, then opens the page: one resume gives the
// HUD back.
TEST_F(PauseDialogTest, APauseAlreadyTakenIsNotTakenTwiceSoTheHudComesBackOnResume) {
  // The counter is global, so it is compared with its value at the start and not with a fixed
  // number. Any hiding of the HUD left without its matching show would keep the two apart.
  const KIV::int32 before = GetOverprintDrawCounter();
  ASSERT_TRUE(PauseGame(1));
  Open();
  Act("BACK");
  EXPECT_FALSE(m_race->IsPaused());
  EXPECT_EQ(GetOverprintDrawCounter(), before);
  m_page.reset();
  // Opened on a running race, the page takes the pause itself.
  Open();
  EXPECT_TRUE(m_race->IsPaused());
  Act("BACK");
  EXPECT_EQ(GetOverprintDrawCounter(), before);
}

TEST_F(PauseDialogTest, LeavingWhileThePauseCameraIsNotCurrentKeepsTheCamera) {
  Open();
  // The set is changed without the page's doing. At its end the page must see that "Pause Camera"
  // is not current and skip LeaveCameraSet, which would put the remembered "GameCameras" back over
  // the replay.
  m_cameras.current = CObjectId("ReplayCameras");
  m_page.reset();
  EXPECT_EQ(m_cameras.current, CObjectId("ReplayCameras"));
}

TEST_F(PauseDialogTest, EachActionResumesSendsItsLabelAndResetsThePadsAsTheMenuAsks) {
  // resumed and resumeEvent are separate because they do not go together: SESSION_MENU,
  // CONFIRM_QUICK_RESTART and CONFIRM_FINISHQUALIFY let the race run on without raising the Resume
  // event.
  struct Case {
    const char* action;
    bool resumed;
    Labels sent;
    std::vector<int> resets;
    KIV::int32 exitReason;
    bool resumeEvent;
  };
  const Case cases[] = {
      // Back: the race runs again and the menu leaves with it.
      {"BACK", true, {"BACK"}, {0}, BaseRaceMacroController::kExitNone, true},
      {"LEAVE_TO_BOX", true, {}, {0}, BaseRaceMacroController::kExitNone, true},
      {"SESSION_MENU", true, {}, {}, BaseRaceMacroController::kExitNone, false},
      {"CONFIRM_RETIRE", false, {"RETIRE_CONFIRMED"}, {}, BaseRaceMacroController::kExitRetiredFromEvent, false},
      {"CONFIRM_QUICK_RESTART", true, {"QUICKRESTART_CONFIRMED"}, {}, BaseRaceMacroController::kExitNone, false},
      {"CONFIRM_RESTART", false, {"RESTART_CONFIRMED"}, {0}, BaseRaceMacroController::kExitNone, false},
      {"CONFIRM_LEAVE_RACE", false, {"LEAVE_RACE_CONFIRMED"}, {0}, BaseRaceMacroController::kExitForced, false},
      {"CONFIRM_LEAVE_RACE_TO_MAIN", false, {"LEAVE_RACE_CONFIRMED"}, {0}, BaseRaceMacroController::kExitForcedToMain, false},
      {"CONFIRM_FINISHQUALIFY", true, {"BACK"}, {}, BaseRaceMacroController::kExitNone, false},
      {"SOMETHING_ELSE", false, {}, {}, BaseRaceMacroController::kExitNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // One race and one macro controller serve all the cases. Retiring or leaving keeps the race
    // paused and sets an exit reason, so both are put back before each page, which then takes the
    // pause itself.
    m_race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
    m_macro.SetExitReason(BaseRaceMacroController::kExitNone);
    m_sink.sent.clear();
    m_profiles.resets.clear();
    Open();
    // Cleared after opening, which drops the new page's "enter" and the previous page's "exit" and
    // leaves what the action itself raises.
    m_events.heard.clear();
    Act(c.action);
    EXPECT_EQ(!m_race->IsPaused(), c.resumed);
    EXPECT_EQ(m_sink.sent, c.sent);
    EXPECT_EQ(m_profiles.resets, c.resets);
    EXPECT_EQ(m_macro.GetExitReason(), c.exitReason);
    EXPECT_EQ(m_events.heard, c.resumeEvent ? Labels{"resume"} : Labels{});
    // Closed before the next pass opens its page, so that the camera set is left before it is
    // entered again.
    m_page.reset();
  }
}

TEST_F(PauseDialogTest, RetiringMarksThePlayerRetiredAndFinishingQualifyingEndsTheSession) {
  Open();
  Act("CONFIRM_RETIRE");
  const CAbsVehicleResults* player = m_race->GetVehicleData(0)->Results;
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->bFinish);
  EXPECT_FALSE(player->HasValidTime()) << "a retired rider has no time";
  m_page.reset();
  Open();
  // The race is still paused here, as neither retiring nor closing the page resumed it; IsRunning
  // speaks of the session, not of the pause. It is checked first so that the false below can be
  // put down to the action.
  EXPECT_TRUE(m_race->IsRunning());
  Act("CONFIRM_FINISHQUALIFY");
  EXPECT_FALSE(m_race->IsRunning());
}

TEST_F(PauseDialogTest, RetiringFromTheWeekendNeedsTheModuleThatSkipsItsSessions) {
  Open();
  // The module is missing, so the action must stop before any effect: retiring with the sessions
  // unskipped would send the label and set the exit reason.
  Act("CONFIRM_RETIRE_GP");
  EXPECT_TRUE(m_sink.sent.empty());
  EXPECT_EQ(m_macro.GetExitReason(), BaseRaceMacroController::kExitNone) << "nothing at all without the module";
  // Added while the page is open. The same page then finds it, so the module is looked up when the
  // action comes and not kept from construction.
  m_macro.AddModule(&m_skip);
  Act("CONFIRM_RETIRE_GP");
  EXPECT_EQ(m_skip.skipped, 1);
  EXPECT_EQ(m_sink.sent, Labels{"RETIRE_CONFIRMED"});
  EXPECT_EQ(m_macro.GetExitReason(), BaseRaceMacroController::kExitRetiredFromEvent);
}

TEST_F(PauseDialogTest, TheMusicStopsAndComesBack) {
  Open();
  Act("TURN_MUSIC_OFF");
  Act("TURN_MUSIC_ON");
  // The order counts: the two calls are recorded in one list.
  EXPECT_EQ(m_music.calls, (Labels{"stop", "resume"}));
  EXPECT_TRUE(m_sink.sent.empty());
}

// The race's music is the one its state's tag started, not the module's: turned off and on again
// in the pause menu, it comes back.
TEST_F(PauseDialogTest, TheRacesMusicTurnedOffAndOnInThePauseComesBack) {
  // Declared before the module that is given its address, so it is destroyed after it.
  CZL_SoundManager sounds;
  MusicGame music(&sounds);
  // The recorder makes way for the real module, so that the page's music actions reach the sound
  // manager.
  m_macro.RemoveModule(&m_music);
  m_macro.AddModule(&music);
  // The track is set on the sound manager directly and Play is not called. To bring track 2 back,
  // the module must take it from the sound manager when stopping.
  sounds.SetAmbienceTrack(2);
  Open();
  Act("TURN_MUSIC_OFF");
  EXPECT_EQ(sounds.GetAmbienceTrack(), -1);
  Act("TURN_MUSIC_ON");
  EXPECT_EQ(sounds.GetAmbienceTrack(), 2);
  Act("BACK");
  // Resuming the race must not stop or change the track that is already back.
  EXPECT_EQ(sounds.GetAmbienceTrack(), 2);
  // The module is local to this test while the macro controller belongs to the fixture, so it has
  // to come out before it goes out of scope.
  m_macro.RemoveModule(&music);
}

TEST_F(PauseDialogTest, VibrationOnlyChangesWithItsTwoActions) {
  CVEKSettings settings;
  // The code under test reaches the settings through GetInstance; the assertion makes sure that it
  // is this local object, or the reads below would look at other options.
  ASSERT_EQ(CVEKSettings::GetInstance(), &settings);
  // A new snapshot is taken at each call, so the value is the one after the latest action. 1 means
  // switched off.
  auto vibrationOff = [&]() { return CVEKSettings::GetPadSlot(settings.Snapshot(), 0)->vibrationOff; };
  Open();
  Act("VIBRATION_NO");
  EXPECT_EQ(vibrationOff(), 1);
  Act("BACK");
  EXPECT_EQ(vibrationOff(), 1) << "other actions leave the option";
  Act("CONFIRM_VIBRATION");
  EXPECT_EQ(vibrationOff(), 0);
  SVEKOptions block;
  // Indexes outside the pads' range give null instead of a slot beyond them, so callers with an
  // arbitrary pad number must check the pointer.
  EXPECT_EQ(CVEKSettings::GetPadSlot(block, 4), nullptr);
  EXPECT_EQ(CVEKSettings::GetPadSlot(block, -1), nullptr);
}

TEST_F(PauseDialogTest, WithoutARaceMacroControllerTheLabelsStillGo) {
  ViewControllerCreationArgs args;
  args.actionSink = &m_sink;
  // An ordinary macro controller: GetRaceMacroController must give null for it instead of treating
  // it as a race's.
  CMacroController plain(nullptr);
  args.macroController = &plain;
  m_page = std::make_unique<PauseDialogController>(args);
  EXPECT_EQ(m_page->GetRaceMacroController(), nullptr);
  Act("CONFIRM_RETIRE");
  Act("CONFIRM_LEAVE_RACE");
  Act("CONFIRM_FINISHQUALIFY");
  EXPECT_EQ(m_sink.sent, (Labels{"RETIRE_CONFIRMED", "LEAVE_RACE_CONFIRMED", "BACK"}));
  // With the race macro controller this action ends the session, as the qualifying test shows;
  // without it just the label goes out.
  EXPECT_TRUE(m_race->IsRunning());
  // The page was given the address of the local controller, so it must be destroyed before that
  // goes out of scope; TearDown would be too late.
  m_page.reset();
}

// The pause page offers the standings except in a career's first season.
TEST_F(PauseDialogTest, TheResultsAreOfferedExceptInACareersFirstSeason) {
  // Only the question about the first season is replaced; the rest of the career module stays as
  // it is.
  struct Career : public CareerDynamicQueriesModule {
    bool IsDebutSeason() override { return debut; }
    bool debut = false;
  };
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = views.Add("PauseDataView", "IsInPitLane:bool,ShowResults:bool");
  GameData::PlayerChoice choice;
  choice.NumPlayers = 1;
  DefaultPlayerChoicesModule choices(&choice);
  m_macro.AddModule(&choices);
  const struct {
    const char* what;
    bool career, debut, shown;
  } cases[] = {
      {"outside a career", false, false, true},
      {"a career's first season", true, true, false},
      {"a career's later season", true, false, true},
  };
  for (const auto& c : cases) {
    Career career;
    career.debut = c.debut;
    if (c.career) m_macro.AddModule(&career);
    // The view starts with the opposite of the expected value, so a page that writes nothing fails
    // in each case.
    view->SetBoolAt("ShowResults", !c.shown);
    // Unlike the pause and the camera, this value is checked after OnEnter, so the page is entered
    // explicitly.
    Open().OnEnter();
    EXPECT_EQ(pagetest::ValueAt<bool>(view, "ShowResults"), c.shown) << c.what;
    m_page.reset();
    // The career module lives for one pass, so it is removed before the pass ends, and after the
    // page is gone. In the case outside a career it was not added, and the removal has nothing to
    // take out.
    m_macro.RemoveModule(&career);
  }
  m_macro.RemoveModule(&choices);
}

}  // namespace pause_dialog_tests
