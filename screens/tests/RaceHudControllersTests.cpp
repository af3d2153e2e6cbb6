// The race HUD's controllers over a small race and its race macro controller: the overprint
// controller's data view (options, gauge switch, autodrive, rewind alpha, split-screen binding), the
// race pages' actions (pause requests, the finish, the box, the time skip, the wreck page), the
// internal-camera switch announced one player per frame, the replay behaviours' event map and the
// page behaviours (the kept random view, the device swap, the music, the voice-over lines).
#include <gtest/gtest.h>

#include "gamelib/raceelements/RaceController.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PageTestSupport.h"
#include "app/VEKSettings.h"
#include "db/tests/DbTestSupport.h"
#include "modules/replay/ReplayModules.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/LayerRecord.h"
#include "flow/layers/ViewLayer.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "db/RaceLookups.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "hud/OverprintManager.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/ModuleInterfaces.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "screens/common/PageBehaviours.h"
#include "screens/race/RaceHudCameraAccess.h"
#include "screens/race/RaceMainControllers.h"
#include "screens/race/RaceOverprintController.h"
#include "screens/race/ReplayBehaviours.h"
#include "kiv/input/InputManager.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "widgets/dataview/IModel.h"

namespace race_hud_controllers_tests {

using pagetest::LabelSink;
using pagetest::Labels;
using pagetest::ValueAt;

// Field list of the HUD's record, written as name:type pairs. The tests read a field back by the
// same name and with the C++ type that fits it: GVector4 for a color, TextLib::TextEntry for a
// text, unsigned int for a uint. Renaming or retyping an entry here means changing the matching
// ValueAt calls.
constexpr const char* kHudFields =
    "IsInOnline:bool,HudHalpha:color,IsKmh:bool,MapEnabled:bool,PositionEnabled:bool,NotInOnlineSession:bool,"
    "TimingEnabled:bool,GaugeEnabled:bool,GaugeCockpitEnabled:bool,LapEnabled:bool,RiderNameEnabled:bool,"
    "InfoBoxEnabled:bool,RewindHudEnabled:bool,NumRewind:uint,IsInAutodrive:bool,RewindAlpha:color,"
    "AutoDriveText:text,ShowWrongWay:bool,TCSValue:text";

// The HUD's data view of a player, as the HUD page's view would register it.
class HudViews : public Layers::IDataViewSource {
 public:
  // The source is installed when the object is built, so it has to exist before a controller looks
  // for its view. As a fixture member it is ready before SetUp runs.
  HudViews() {
    Widgets::DataView::RegisterDataViewConverters();
    Layers::LayerManager::GetInstance()->SetDataViewSource(this);
  }
  // Releases one shared view per recorded key while the source is still installed, then takes the
  // source away. A view left behind here would still be found by the HUD of the next test.
  ~HudViews() override {
    for (const CObjectId& key : m_keys) {
      Layers::LayerManager::GetInstance()->ReleaseSharedDataView(CObjectId("RaceOverprintDataView"), key);
    }
    Layers::LayerManager::GetInstance()->SetDataViewSource(nullptr);
  }
  // Ignores the requested id: whichever view is asked for gets the same HUD fields, empty until a
  // controller writes them.
  Widgets::DataView::IModel* CreateDataView(const CObjectId&) override { return pagetest::MakeRecord(kHudFields); }
  // The key is noted together with the acquire, so two calls for one player are matched by two
  // releases. A test that wants the HUD to find nothing adds another player's name or calls this
  // not at all.
  Widgets::DataView::IModel* Add(const char* player) {
    m_keys.push_back(CObjectId(player));
    return Layers::LayerManager::GetInstance()->AcquireSharedDataView(CObjectId("RaceOverprintDataView"),
                                                                       CObjectId(player));
  }

 private:
  std::vector<CObjectId> m_keys;
};

class Cameras : public RaceHud::IRaceHudCameraAccess {
 public:
  Cameras() { RaceHud::SetRaceHudCameraAccess(this); }
  ~Cameras() override { RaceHud::SetRaceHudCameraAccess(nullptr); }
  int GetLocalCameraSetCount(const CAbsRace&) override { return sets; }
  // Players are numbered from 0: with sets at 2, players 0 and 1 have a set and player 2 has none.
  // With the initial 0 nobody has one, and a test must raise the number before it makes a
  // controller that looks at the cameras while being built.
  bool HasCameraSet(const CAbsRace&, int player) override { return player < sets; }
  bool IsPendingLeafCamera(const CAbsRace&, int player, const CObjectId& camera) override {
    return pending[player] == camera;
  }
  // The path is stored whole as an id and IsPendingLeafCamera compares against that same id, so no
  // leaf name is cut out of a longer path. The array holds two entries and is not range checked:
  // player must be 0 or 1.
  void SetPendingCamera(const CAbsRace&, int player, const char* path) override { pending[player] = CObjectId(path); }
  void UseHighlightsCameras() override { calls.push_back("highlights"); }
  void UseReplayCameras() override { calls.push_back("replay"); }
  void ClearSpecialCameraMode() override { calls.push_back("clear"); }
  void SetCameraManagerEnabled(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
  int sets = 0;
  CObjectId pending[2] = {CObjectId("ChaseCamera"), CObjectId("ChaseCamera")};
  Labels calls;
};

// Who heard "UI/Overprint/3D/UpdateGauge3D", with the record.
class GaugeEvents {
 public:
  // The handler is bound to its method before it subscribes, so the method is in place for the
  // first event. An object made before a controller also hears what that controller raises in its
  // constructor.
  GaugeEvents() {
    m_handler.Bind(this, &GaugeEvents::On);
    m_handler.Subscribe("UI/Overprint/3D/UpdateGauge3D", Gauge3DUpdateParams::GetMetadata());
  }
  // Leaves the event explicitly, because the registry outlives this object and a later raise would
  // otherwise call into a dead one.
  ~GaugeEvents() { m_handler.Leave(); }
  void On(Gauge3DUpdateParams& params) {
    // Turns the record into a short label, such as "1 on" for player index 1 with the 3D gauge
    // enabled, so that order, player and state are compared in one go.
    heard.push_back(std::to_string(GameData::GetPlayerIndex(params.m_oPlayerId)) +
                    (params.m_bEnableGauge3D ? " on" : " off"));
  }
  Labels heard;

 private:
  RegistryMethodHandler<GaugeEvents, Gauge3DUpdateParams> m_handler;
};

// Fixture with a started two-rider race, a macro controller carrying the options module, and a
// sink that collects the labels sent by the pages. Vehicle 0 is the human and vehicle 1 the
// computer rider; the tests rely on these indices. No RaceController exists unless a test makes
// one.
class RaceHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The HUD's draw counter is the program's: start each test from its initial grant, whatever the
    // tests before left.
    while (GetOverprintDrawCounter() < 1) EnableOverprintDraw(true);
    while (GetOverprintDrawCounter() > 1) EnableOverprintDraw(false);
    m_settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagAI, -1}});
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->Start("TRK_Test", true);
    // The options work on m_vek, so it is attached before the module is built over them and before
    // a test sets an option through that module.
    m_gameOptions.SetControllerConfig(&m_vek);
    m_options = std::make_unique<DefaultOptionsModule>(&m_gameOptions);
    m_macro.AddModule(m_options.get());
  }
  // The order follows who uses whom. The pages go first, since they were given the macro
  // controller and the sink and read the race. The options module is taken off the macro
  // controller before the fixture frees it, and the settings are deleted after the race that was
  // initialised with them.
  void TearDown() override {
    m_pages.clear();
    m_macro.RemoveModule(m_options.get());
    m_race.reset();
    racetest::DeleteSettings(m_settings);
  }
  // Builds a page wired to the fixture's sink and macro controller and hands it its parameters,
  // null when there are none. It does not enter the page: the test calls OnEnter or
  // EnterSubControllers itself, so it can prepare state or look at the page in between.
  template <class T>
  T& Make(const ViewParams* params = nullptr) {
    ViewControllerCreationArgs args;
    args.actionSink = &m_sink;
    args.macroController = &m_macro;
    T* page = MemNew<T>(args);
    page->SetParams(params);
    // The list owns the page. The returned reference stays good while more pages are added,
    // because the list moves its pointers and not the pages, and it ends with m_pages.clear().
    m_pages.emplace_back(page);
    return *page;
  }
  // Sends the action through ProcessAction, the full route into a page, with an empty argument and
  // an empty id. Tests that call OnAction directly skip that route.
  void Act(ViewController& page, const char* name) {
    page.ProcessAction(ViewController::ActionName(name), KIV::GVariant(), CObjectId());
  }
  // The payload is the address of a char pointer, not the text itself, and no metadata goes with
  // it. The pointer is a local, so it is valid just for the duration of the raise; the tests look
  // at the result right after the call.
  static void Converted(const char* name) {
    const char* text = name;
    EventRegistry::GetInstance()->RaiseEvent("UI/EventConverted", nullptr, &text);
  }
  static KIV::GVariant Bool(bool value) {
    KIV::GVariant out;
    out.SetBool(value);
    return out;
  }
  // Physics of vehicle 0, the human here, or null when the entry, its vehicle or the component is
  // missing. Callers assert on the result before they touch m_uiFlags, the word in which the
  // finished and autodrive bits are set.
  CZL_PhysicsComponent* PlayerPhysics() {
    CAbsVehicleData* data = m_race->GetVehicleData(0);
    return data != nullptr && data->Vehicle != nullptr ? data->Vehicle->GetPhysicsComponent() : nullptr;
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  CVEKSettings m_vek;
  GameData::Options m_gameOptions;
  std::unique_ptr<DefaultOptionsModule> m_options;
  OfflineRaceMacroController m_macro{nullptr};
  LabelSink m_sink;
  HudViews m_views;
  Cameras m_cameras;
  std::vector<pagetest::PagePtr> m_pages;
};

// ---- the overprint controller

TEST_F(RaceHudTest, AHudWithoutItsPlayersDataViewWritesNothing) {
  // The HUD belongs to Player0 until told otherwise, so a view registered for Player1 is not its
  // own. NotInOnlineSession makes a good probe: it starts false in a new record and an offline HUD
  // sets it to true when it enters with its view.
  Widgets::DataView::IModel* other = m_views.Add("Player1");
  auto& hud = Make<RaceOverprintController>();
  hud.OnEnter();
  hud.Update(1.0f / 60.0f);
  EXPECT_EQ(hud.GetDataView(), nullptr);
  EXPECT_FALSE(ValueAt<bool>(other, "NotInOnlineSession")) << "another player's view is left alone";
}

// The option is a percentage and the colour runs to 255, hence the factor 2.55: 100 gives 255 and
// 0 gives 0. The x component stays at 255 in both rounds, so the option changes the opacity and
// leaves that channel alone.
TEST_F(RaceHudTest, TheHudAlphaOptionBecomesTheColoursAlpha) {
  Widgets::DataView::IModel* view = m_views.Add("Player0");
  for (int percent : {100, 0}) {
    // Set before the page enters, since the HUD takes the options over in OnEnter. A new HUD is
    // made for each percentage for that reason.
    m_options->SetHudAlpha(percent);
    auto& hud = Make<RaceOverprintController>();
    hud.OnEnter();
    const KIV::GVector4 colour = ValueAt<KIV::GVector4>(view, "HudHalpha");
    EXPECT_FLOAT_EQ(colour.x, 255.0f);
    EXPECT_FLOAT_EQ(colour.w, percent * 2.55f) << percent;
    EXPECT_TRUE(ValueAt<bool>(view, "NotInOnlineSession"));
  }
}

// Two inputs decide two flags. With the option off neither gauge shows. With it on, GaugeEnabled
// shows while the 3D gauge is off and GaugeCockpitEnabled while it is on, so at most one of them
// is true.
TEST_F(RaceHudTest, TheGaugeOptionShowsOneGaugeAndOnlyThisPlayersEventSwitchesIt) {
  Widgets::DataView::IModel* view = m_views.Add("Player0");
  auto& hud = Make<RaceOverprintController>();
  m_options->SetGauge(false);
  hud.OnEnter();
  EXPECT_FALSE(ValueAt<bool>(view, "GaugeEnabled"));
  EXPECT_FALSE(ValueAt<bool>(view, "GaugeCockpitEnabled"));

  m_options->SetGauge(true);
  // Changing the option does not reach the view by itself; ApplyOptions reads it again and writes
  // the flags.
  hud.ApplyOptions();
  EXPECT_TRUE(ValueAt<bool>(view, "GaugeEnabled"));
  EXPECT_FALSE(ValueAt<bool>(view, "GaugeCockpitEnabled"));

  // The event reaches the HUD whoever it is meant for, so the HUD has to compare the player id in
  // the record with its own. Here it must drop the record for index 1 and later take the one for
  // index 0.
  Gauge3DUpdateParams other{GameData::GetPlayerId(1), true, CObjectId()};
  EventRegistry::GetInstance()->RaiseEvent("UI/Overprint/3D/UpdateGauge3D", Gauge3DUpdateParams::GetMetadata(), &other);
  EXPECT_FALSE(hud.IsGauge3D()) << "another player's camera switch";
  EXPECT_TRUE(ValueAt<bool>(view, "GaugeEnabled"));

  Gauge3DUpdateParams mine{GameData::GetPlayerId(0), true, CObjectId()};
  EventRegistry::GetInstance()->RaiseEvent("UI/Overprint/3D/UpdateGauge3D", Gauge3DUpdateParams::GetMetadata(), &mine);
  EXPECT_FALSE(ValueAt<bool>(view, "GaugeEnabled"));
  EXPECT_TRUE(ValueAt<bool>(view, "GaugeCockpitEnabled"));

  m_options->SetGauge(false);
  // The 3D state is still on from the last event, so this is the option winning over the camera
  // state: the cockpit gauge goes out and the flat one does not come back in its place.
  hud.UpdateGaugeFlags();
  EXPECT_FALSE(ValueAt<bool>(view, "GaugeEnabled"));
  EXPECT_FALSE(ValueAt<bool>(view, "GaugeCockpitEnabled")) << "the option off hides both";
}

// The autodrive bit stays set in the physics flags for the whole test. What changes the shown
// value is the race's Replay flag alone, which the HUD checks again on each Update.
TEST_F(RaceHudTest, AReplayTurnsTheAutodriveOffAndTheWrongWayFollowsAnyVehicle) {
  Widgets::DataView::IModel* view = m_views.Add("Player0");
  CZL_PhysicsComponent* physics = PlayerPhysics();
  ASSERT_NE(physics, nullptr);
  auto& hud = Make<RaceOverprintController>();
  hud.OnEnter();
  physics->m_uiFlags |= kRaceHudAutoDriveBit;
  hud.Update(0.016f);
  EXPECT_TRUE(ValueAt<bool>(view, "IsInAutodrive"));
  m_race->Replay = true;
  hud.Update(0.016f);
  EXPECT_FALSE(ValueAt<bool>(view, "IsInAutodrive"));

  // The event carries no record, so the HUD cannot tell whose flag it is and shows the warning
  // regardless of the vehicle. The race is still marked as a replay at this point, which does not
  // suppress it.
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/Flags/WrongWayFlagRaised", nullptr, nullptr);
  EXPECT_TRUE(ValueAt<bool>(view, "ShowWrongWay"));
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/Flags/WrongWayFlagLowered", nullptr, nullptr);
  EXPECT_FALSE(ValueAt<bool>(view, "ShowWrongWay"));
}

// Alpha 100 is the dimmed counter and 255 the bright one. No Update is called here, so the value
// must come from OnEnter.
TEST_F(RaceHudTest, TheRewindAlphaIsWrittenAtStartAsUnavailable) {
  Widgets::DataView::IModel* view = m_views.Add("Player0");
  auto& hud = Make<RaceOverprintController>();
  hud.OnEnter();
  EXPECT_FLOAT_EQ(ValueAt<KIV::GVector4>(view, "RewindAlpha").w, 100.0f);
  EXPECT_FALSE(hud.IsRewindAvailable()) << "no rewind service outside a race controller";
}

// The action name is split at the colons. The first piece must be CFG_SPLITSCREEN, the second
// names the player, and a further piece is ignored. The player's name is then appended to
// EnableRaceOverprintSplitScreen, so Player1 gives EnableRaceOverprintSplitScreenPlayer1.
TEST_F(RaceHudTest, TheSplitScreenActionBindsAPlayerAndItsConfiguration) {
  auto& hud = Make<RaceOverprintController>();
  EXPECT_STREQ(hud.GetConfigurationName(), "EnableRaceOverprint");
  struct Case {
    const char* action;
    const char* player;
    const char* configuration;
  };
  const Case cases[] = {
      {"CFG_SPLITSCREEN", "Player0", "EnableRaceOverprint"},  // no second piece
      {"SOMETHING:Player1", "Player0", "EnableRaceOverprint"},  // not the split-screen action
      {"CFG_SPLITSCREEN:Player1", "Player1", "EnableRaceOverprintSplitScreenPlayer1"},
      {"CFG_SPLITSCREEN:Player0:extra", "Player0", "EnableRaceOverprintSplitScreenPlayer0"},
  };
  // One HUD goes through the cases in order. The first two show that a refused action leaves the
  // initial binding as it was, and the last one that a HUD bound to Player1 can be bound again to
  // Player0.
  for (const Case& c : cases) {
    hud.OnAction(ViewController::ActionName(c.action), KIV::GVariant());
    EXPECT_EQ(hud.GetPlayerId(), CObjectId(c.player)) << c.action;
    EXPECT_STREQ(hud.GetConfigurationName(), c.configuration) << c.action;
  }
}

// The view configurator: what the HUD asks it to apply, and who listens.
class Configurator : public IViewConfiguratorModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("RaceHudTestConfigurator", &IViewConfiguratorModule::s_ClassID);
    return id;
  }
  void ApplyInline(const char*) override {}
  void ApplyFromDB(const CObjectId& configuration) override {
    applied.push_back(configuration);
    // As the module does with a configuration the database leaves empty.
    if (echoes) Notify();
  }
  bool BindEventPath(const char*, const CObjectId&) override { return true; }
  bool MapEvent(const CObjectId&, const CObjectId&) override { return true; }
  void UnmapEvents(const KIV::CGrowableArray<CObjectId>&) override {}
  void AddListener(IViewConfigurationListener* listener) override { listeners.push_back(listener); }
  // Removes the listener wherever it stands in the list and does nothing when it is not there, so
  // leaving twice does no harm.
  void RemoveListener(IViewConfigurationListener* listener) override {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
  }
  // Walks over a copy, because a listener may add or remove itself while it is being told, which
  // would invalidate an iteration over the live list.
  void Notify() {
    const std::vector<IViewConfigurationListener*> copy = listeners;
    for (IViewConfigurationListener* listener : copy) listener->OnViewConfigurationChanged(CObjectId("AnyConfiguration"));
  }
  std::vector<CObjectId> applied;
  std::vector<IViewConfigurationListener*> listeners;
  // When set, ApplyFromDB notifies before it returns, so the HUD is called back from inside its
  // own call. Without a guard in the HUD the two would call each other without end.
  bool echoes = false;
};

// A configuration the database leaves empty takes the HUD's options again and applies the player's
// own configuration for his vehicle, unless he has finished; the HUD stops listening when it goes.
TEST_F(RaceHudTest, AnEmptyViewConfigurationAppliesThePlayersOwnWhileHeRides) {
  Widgets::DataView::IModel* view = m_views.Add("PIL_0");
  Configurator configurator;
  m_macro.AddModule(&configurator);
  {
    auto& hud = Make<RaceOverprintController>();
    // The first rider of the race is bound to this HUD (and the data view found at start is his).
    hud.OnAction(ViewController::ActionName("CFG_SPLITSCREEN:PIL_0"), KIV::GVariant());
    // Entering comes after the binding: a HUD still bound to Player0 would look for that player's
    // view and not find the one registered for PIL_0.
    hud.OnEnter();
    ASSERT_EQ(configurator.listeners.size(), 1u);
    KIV::GVector4 mark{};
    // A marker that the options cannot produce: alpha is a whole percentage times 2.55, and 7
    // would need about 2.75 percent. Any other value after the notification therefore proves that
    // the HUD wrote the field again.
    mark.w = 7.0f;
    view->SetValueAt<KIV::GVector4>("HudHalpha", &mark);
    configurator.Notify();
    EXPECT_EQ(configurator.applied, std::vector<CObjectId>{CObjectId("EnableRaceOverprintSplitScreenPIL_0")});
    EXPECT_NE(ValueAt<KIV::GVector4>(view, "HudHalpha").w, 7.0f) << "the options taken again";
    CZL_PhysicsComponent* physics = PlayerPhysics();
    ASSERT_NE(physics, nullptr);
    // The applied list keeps its one entry from the notification before, so a size still at 1
    // means that the finished rider got no new configuration.
    physics->m_uiFlags |= kRaceHudFinishedBit;
    configurator.Notify();
    EXPECT_EQ(configurator.applied.size(), 1u) << "not once he has finished";
    physics->m_uiFlags &= ~kRaceHudFinishedBit;
    // The player's own configuration is empty too: the module tells the HUD again, which applies
    // nothing more.
    configurator.echoes = true;
    view->SetValueAt<KIV::GVector4>("HudHalpha", &mark);
    configurator.Notify();
    // One entry from the first notification plus one from this one. The nested notification raised
    // by the echo adds none.
    EXPECT_EQ(configurator.applied.size(), 2u) << "applied once, not again from its own answer";
    EXPECT_NE(ValueAt<KIV::GVector4>(view, "HudHalpha").w, 7.0f);
    // Destroys the HUD while the configurator is still alive and on the macro controller, so that
    // it can take itself off the listener list, which is checked next.
    m_pages.clear();
  }
  EXPECT_TRUE(configurator.listeners.empty());
  m_macro.RemoveModule(&configurator);
}

// ---- the race pages

TEST_F(RaceHudTest, APauseRequestIsRefusedAfterTheRaceEndsAndForAFinishedRider) {
  // Each block puts one obstacle in place, raises the same request, and takes the obstacle away
  // again. That way the accepted request at the end shows that nothing but the obstacles had held
  // the earlier ones back.
  auto& game = Make<GameMainController>();
  game.EnterSubControllers();
  CZL_PhysicsComponent* physics = PlayerPhysics();
  ASSERT_NE(physics, nullptr);

  physics->m_uiFlags |= kRaceHudFinishedBit;
  Converted("RACE_REQUEST_PAUSE_0");
  EXPECT_TRUE(m_sink.labels.empty()) << "the rider has finished";
  physics->m_uiFlags &= ~kRaceHudFinishedBit;

  m_race->EndRace = true;
  Converted("RACE_REQUEST_PAUSE_0");
  EXPECT_TRUE(m_sink.labels.empty()) << "the race is over";
  m_race->EndRace = false;

  {
    // The race controller hears the race tell it is over (a rider's retirement does it before the
    // race's own end flag is set) and blocks pauses until the race is set up again.
    RaceController controller;
    // A RaceController makes itself the global instance when built. The inner scope ends it again,
    // so the check after the brace runs with no controller at all.
    ASSERT_EQ(RaceController::GetInstance(), &controller);
    m_race->Notify(200, 0);
    Converted("RACE_REQUEST_PAUSE_0");
    EXPECT_TRUE(m_sink.labels.empty()) << "the race controller blocks the pause";
    EXPECT_FALSE(m_race->IsPaused());
    m_race->Notify(228, 1);  // set up again for a restart
    EXPECT_FALSE(RaceController::IsPauseBlockedNow());
  }
  EXPECT_FALSE(RaceController::IsPauseBlockedNow()) << "no race controller, nothing blocks";

  // Two requests, one label. The race has two riders, so index 5 names nobody and is dropped, and
  // the pause comes from index 1.
  Converted("RACE_REQUEST_PAUSE_5");
  Converted("RACE_REQUEST_PAUSE_1");
  EXPECT_EQ(m_sink.labels, Labels{"GOTO_PAUSE"}) << "player 1 has a participant (the computer rider) here";
  EXPECT_TRUE(m_race->IsPaused());
}

TEST_F(RaceHudTest, TheFinishOfAnOfflineRaceSendsFinished) {
  auto& game = Make<GameMainController>();
  game.EnterSubControllers();
  // An error is put in place as exit reason beforehand, and the finish must still send FINISHED.
  m_macro.SetExitReason(BaseRaceMacroController::kExitError);
  Converted("RACE_FINISHED");
  Converted("RACE_END_SEQUENCE");
  EXPECT_EQ(m_sink.labels, (Labels{"FINISHED", "FREEZE"}));
  EXPECT_EQ(m_cameras.pending[0], CObjectId("TrackPreview"));
}

TEST_F(RaceHudTest, TheWreckPageWithoutItsParameterSendsNothingAndLeavingItEndsTheProblem) {
  // The HUD is entered although the test is about another page: its view is where the text left
  // behind by the problem is read at the end.
  Widgets::DataView::IModel* view = m_views.Add("Player0");
  auto& hud = Make<RaceOverprintController>();
  hud.OnEnter();
  // The parameter has three states for this page. Missing, it neither sends a label nor pauses the
  // race. Present and false, as further down, it stands for damage: the race is paused and the
  // damage label goes out.
  auto& silent = Make<WreckMainController>();
  silent.EnterSubControllers();
  EXPECT_TRUE(m_sink.labels.empty());
  EXPECT_FALSE(m_race->IsPaused());

  ViewParams params;
  SetViewParam(params, "IsTechnicalProblem", Bool(false));
  auto& damage = Make<WreckMainController>(&params);
  damage.EnterSubControllers();
  EXPECT_EQ(m_sink.labels, Labels{"DAMAGE_PROBLEM_NO_REWIND"});
  EXPECT_TRUE(m_race->IsPaused());
  damage.OnExit();
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "AutoDriveText").GetKey(), CObjectId("AUTODRIVE"));
}

// The restart page over a race paused in its second lap with the player's bike wrecked: a full
// restart takes every rider back to lap 0 with no time and no wreck, the race running again and the
// HUD's draw counter given back; a quick restart only puts the rider back, the race where it was.
TEST_F(RaceHudTest, ARestartTakesThePausedRaceBackToItsGridAndAQuickRestartKeepsItsLaps) {
  struct Case {
    const char* what;
    bool quick;
    int lapAfter;
    bool pausedAfter;
  };
  // Both cases run on the same race, so the laps, times, wreck and pause are set up afresh in each
  // round. The full restart comes first and leaves the race running; the quick one leaves it
  // paused.
  for (const Case& c : {Case{"full restart", false, 0, false}, Case{"quick restart", true, 2, true}}) {
    SCOPED_TRACE(c.what);
    m_sink.labels.clear();
    for (int i = 0; i < m_race->GetParticipantCount(); ++i) {
      CAbsVehicleData* data = m_race->GetVehicleData(i);
      ASSERT_TRUE(data != nullptr && data->Results != nullptr);
      data->Results->iLap = 2;
      data->Results->fRaceTime = 95.0f;
    }
    // Sets the wreck flag read back below: cleared by the full restart, kept by the quick one.
    m_race->GetVehicleData(0)->Results->SetWrecked(0);
    m_race->RaceTime = 95.0f;
    // Read before the pause, since the pause lowers the counter. Comparing with this value shows
    // that the full restart gave back exactly what the pause took, neither less nor more.
    const KIV::int32 drawBefore = GetOverprintDrawCounter();
    ASSERT_TRUE(PauseGame(1));
    ASSERT_TRUE(m_race->IsPaused());

    ViewParams params;
    // Leaving the parameter out means a full restart, so the first case passes an empty set of
    // parameters.
    if (c.quick) SetViewParam(params, "QuickRestart", Bool(true));
    auto& restart = Make<RestartMainController>(&params);
    restart.EnterSubControllers();
    EXPECT_EQ(m_sink.labels, Labels{"PROCEED"});
    EXPECT_EQ(m_race->IsPaused(), c.pausedAfter);
    for (int i = 0; i < m_race->GetParticipantCount(); ++i) {
      EXPECT_EQ(m_race->GetVehicleData(i)->Results->iLap, c.lapAfter) << "rider " << i;
    }
    EXPECT_EQ(m_race->GetVehicleData(0)->Results->bWreck, c.quick);
    if (!c.quick) {
      EXPECT_EQ(m_race->RaceTime, 0.0f);
      EXPECT_EQ(m_race->GetVehicleData(1)->Results->fRaceTime, 0.0f);
      EXPECT_EQ(GetOverprintDrawCounter(), drawBefore) << "the pause's withdrawal is given back";
    } else {
      // The quick restart left the race paused, so the pause taken above is ended here by hand.
      ResumeGame(true);
    }
  }
}

// Out of the box and back on the track the race runs and the HUD is drawn with one grant, whether
// the box was reached from a pause (the grant withdrawn) or from the crash page, which resumes the
// race on its way there: a second grant would keep the HUD on through the rider's next pause.
TEST_F(RaceHudTest, LeavingTheBoxShowsTheHudWithOneGrant) {
  // The counter starts at 1. From a pause it is 0 on reaching the page, which must raise it to 1.
  // From the crash page the resume has already brought it back to 1, and the page must leave it
  // there. At 2, the next pause would drop it to 1 and the HUD would stay visible.
  for (const bool pausedBox : {true, false}) {
    SCOPED_TRACE(pausedBox ? "box reached from a pause" : "box reached from the crash page");
    m_sink.labels.clear();
    ASSERT_TRUE(PauseGame(1));
    if (!pausedBox) ResumeGame(true);
    Make<BoxToGameMainController>().EnterSubControllers();
    EXPECT_EQ(m_sink.labels, Labels{"PROCEED"});
    EXPECT_FALSE(m_race->IsPaused());
    EXPECT_EQ(GetOverprintDrawCounter(), 1);
    // Pauses a second time to check the count by its effect, and resumes so that the next round
    // starts with one grant again.
    ASSERT_TRUE(PauseGame(1));
    EXPECT_FALSE(IsOverprintDrawVisible()) << "the next pause hides the HUD";
    ResumeGame(true);
  }
}

// With the parameter at false the page reports the skip as disabled, and the action ends there
// without a label for the flow.
TEST_F(RaceHudTest, ASkipTimeDisabledByThePageDoesNothing) {
  ViewParams params;
  SetViewParam(params, "EnableSkipTime", Bool(false));
  auto& skip = Make<SkipTimeMainController>(&params);
  skip.OnEnter();
  EXPECT_FALSE(skip.IsSkipEnabled());
  Act(skip, "SKIP_TIME");
  EXPECT_TRUE(m_sink.labels.empty());
}

TEST_F(RaceHudTest, TwoPlayersSwitchingToTheInternalCameraAreAnnouncedOnePerFrame) {
  // Set before the controller is made: it announces the players from its constructor, and with no
  // camera sets there would be nobody to announce.
  m_cameras.sets = 2;
  GaugeEvents events;
  auto& main = Make<RaceOverprintMainController>();
  EXPECT_EQ(events.heard, (Labels{"0 off", "1 off"})) << "each player is announced once at the start";
  events.heard.clear();
  // Both cameras change before the same Update. The controller compares each player with the state
  // last announced and reports one difference per frame: player 0 first, player 1 a frame later.
  // The third Update finds no difference left and stays silent.
  m_cameras.pending[0] = CObjectId("InternalCamera");
  m_cameras.pending[1] = CObjectId("InternalCamera");
  main.Update(0.016f);
  EXPECT_EQ(events.heard, Labels{"0 on"});
  main.Update(0.016f);
  EXPECT_EQ(events.heard, (Labels{"0 on", "1 on"}));
  main.Update(0.016f);
  EXPECT_EQ(events.heard.size(), 2u);
  EXPECT_TRUE(main.GetRecord().m_oTargetViewId.IsEmpty()) << "no page names the players' views";
}

// ---- the replay behaviours

TEST_F(RaceHudTest, EventEntriesWithoutAColonAreIgnoredAndOnePathKeepsOneSubscription) {
  // Each entry reads as event path, colon, action. "Play" has no colon and is dropped. The other
  // two share one path, so the later action, Pause, replaces Play, and the path is subscribed
  // once; two subscriptions would run the action twice for one crash.
  Layers::ControllerParams params;
  KIV::CGrowableArray<KIV::GVariant> entries;
  for (const char* text : {"Play", "Race/Vehicle/Crash:Play", "Race/Vehicle/Crash:Pause"}) {
    KIV::GVariant value;
    value.SetString(text);
    entries.PushBack(value);
  }
  params.Insert(CObjectId("ActionFromEvent"), entries);
  auto& highlights = Make<HighlightsBehaviour>();
  highlights.SetControllerParams(&params);
  highlights.OnEnter();
  EXPECT_EQ(highlights.GetSubscriptionCount(), 1);
  EXPECT_EQ(highlights.GetMappedAction(CObjectId("Race/Vehicle/Crash")), CObjectId("Pause"));
  highlights.EnterSubControllers();
  EXPECT_FLOAT_EQ(highlights.GetSpeedMultiplier(), 1.0f) << "no \"SpeedMultiplier\": speed 1";
}

// ---- the page behaviours

class Selections : public IUIPlayerSelectionsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("RaceHudTestSelections", &IUIPlayerSelectionsModule::s_ClassID);
    return id;
  }
  const CObjectId& SetCurrentContext(const CObjectId& id) override { return id; }
  void SetCategory(const CObjectId&) override {}
  const CObjectId& GetCategory() override { return m_id; }
  void SetPilot(const CObjectId&, const CObjectId&) override {}
  const CObjectId& GetPilot(const CObjectId&) override { return m_id; }
  void SetTeam(const CObjectId&, const CObjectId&) override {}
  const CObjectId& GetTeam(const CObjectId&) override { return m_id; }
  void SetParticipant(const ParticipantId&) override {}
  const ParticipantId& GetParticipant() override { return *m_participant; }
  void SetTrack(const CObjectId&) override {}
  const CObjectId& GetTrack() override { return m_id; }
  int SetChampTracks(const KIV::CGrowableArray<CObjectId>&) override { return 0; }
  void GetChampTracks(KIV::CGrowableArray<CObjectId>&) override {}
  void SetOLGameModeId(const CObjectId&) override {}
  const CObjectId& GetOLGameModeId() override { return m_id; }
  void SetValue(const CObjectId& id, const KIV::GVariant& value) override { m_values[id.ToUInt64()] = value; }
  int RemoveValue(const CObjectId&) override { return 0; }
  // Returns false and leaves the output untouched when the id was not stored, so a caller that
  // reuses a variable must look at the result and not at the value.
  bool GetValue(const CObjectId& id, KIV::GVariant& out) override {
    auto found = m_values.find(id.ToUInt64());
    if (found == m_values.end()) return false;
    out = found->second;
    return true;
  }
  void ClearValues() override { m_values.clear(); }

 private:
  CObjectId m_id;
  const ParticipantId* m_participant = nullptr;
  std::map<KIV::uint64, KIV::GVariant> m_values;
};


// The names in ViewList are separated by dashes, and LayerNumber picks the layer that receives the
// chosen one. The choice is kept in the selections module, which is why both pages must share one.
TEST_F(RaceHudTest, TheRandomViewIsKeptForTheNextPage) {
  Selections selections;
  m_macro.AddModule(&selections);
  ASSERT_EQ(FindModuleOf<IUIPlayerSelectionsModule>(&m_macro), &selections);
  ViewParams params;
  KIV::GVariant layer;
  layer.SetUInt(2);
  SetViewParam(params, "LayerNumber", layer);
  KIV::GVariant list;
  list.SetString("BackA-BackB-BackC");
  SetViewParam(params, "ViewList", list);

  std::string first;
  // A second page with another seed would be free to draw differently. It must show what the first
  // page drew, so the kept choice has to win over the seed.
  for (KIV::uint32 seed : {7u, 99991u}) {
    std::vector<std::unique_ptr<Layers::ViewLayer>> layers;
    Layers::LayerTable table;
    // The vector owns the layers and the table just points at them, so both are rebuilt for each
    // page. Layer 2 is the one looked at, matching LayerNumber above.
    for (int i = 0; i < 20; ++i) {
      layers.push_back(std::make_unique<Layers::ViewLayer>(Layers::LayerRecord(), CObjectId("RaceHudTest")));
      table.Set(i, layers.back().get());
    }
    auto& random = Make<RandomViewBehaviour>(&params);
    random.SetSeed(seed);
    random.OnLayersPrepared(table);
    const std::string shown = layers[2]->GetRecord().pageName.c_str();
    EXPECT_TRUE(shown == "BackA" || shown == "BackB" || shown == "BackC") << "[" << shown << "] " << random.GetChosenView() << " " << random.GetChosenLayer();
    if (first.empty()) first = shown;
    EXPECT_EQ(shown, first) << "the next page shows the same background";
  }
  m_macro.RemoveModule(&selections);
}

// FocusId is the key the focus is stored under, and DataViewId names a view and one of its
// properties, separated by a slash. Focus is a uint and is stored; Name is a string and is not.
TEST_F(RaceHudTest, TheFocusIsKeptOnlyFromAnIntegerProperty) {
  Selections selections;
  m_macro.AddModule(&selections);
  pagetest::DataViews views;
  Widgets::DataView::IModel* list = views.Add("FocusListView", "Focus:uint,Name:string");
  ViewParams params;
  KIV::GVariant key;
  key.SetId(CObjectId("MENU_FOCUS"));
  SetViewParam(params, "FocusId", key);
  KIV::GVariant path;
  path.SetString("FocusListView/Focus");
  SetViewParam(params, "DataViewId", path);
  auto& keep = Make<KeepFocusBehaviour>(&params);
  keep.OnEnter();
  const unsigned int three = 3;
  // The value is set after the page has entered and is still the one stored, so the behaviour
  // reads the property when the transition is requested and not on entry.
  list->SetValueAt<unsigned int>("Focus", &three);
  const char* transition = "NEXT_PAGE";
  EventRegistry::GetInstance()->RaiseEvent("MenuFSMTransitionRequest", nullptr, &transition);
  KIV::GVariant stored;
  ASSERT_TRUE(selections.GetValue(CObjectId("MENU_FOCUS"), stored));
  EXPECT_EQ(stored.GetUInt(), 3u);

  // The same behaviour over a text property stores nothing.
  selections.ClearValues();
  path.SetString("FocusListView/Name");
  SetViewParam(params, "DataViewId", path);
  keep.SetParams(&params);
  keep.OnEnter();
  EventRegistry::GetInstance()->RaiseEvent("MenuFSMTransitionRequest", nullptr, &transition);
  EXPECT_FALSE(selections.GetValue(CObjectId("MENU_FOCUS"), stored)) << "a text is no focus";
  // The page and the selections module meet at the transition event, so the page is destroyed
  // before the module on this stack frame is removed and goes away.
  m_pages.clear();
  m_macro.RemoveModule(&selections);
}

// Every race page controller and page behaviour is made by the controller factory from its class name.
TEST_F(RaceHudTest, TheFactoryMakesEachControllerByItsClassName) {
  // Names are registered with the factory first, then each page is made from its name as text.
  // Comparing the class id with that name catches an entry registered under another class's name,
  // which a null check alone would let through.
  CFSMFactory* factory = CFSMFactory::GetInstance();
  RegisterRacePageControllers(factory);
  RegisterPageBehaviours(factory);
  for (const char* name :
       {"RaceOverprintController", "GameMainController", "StartRaceMainController", "SemaphoreMainController",
        "BoxMainController", "BoxToGameMainController", "GoToBikeMainController", "RestartMainController",
        "SkipTimeMainController", "WreckMainController", "RealEventsMainController", "MainMenuMainController",
        "RaceOverprintMainController", "HighlightsBehaviour", "ReplayBehaviour", "RewindBehaviour",
        "KeepFocusBehaviour", "RandomViewBehaviour", "SoundBehaviour", "RaiseTransitionBehaviour",
        "SwapInputControllerBehaviour", "VoiceOverBehaviourController"}) {
    pagetest::PagePtr page = pagetest::MakePage(name, &m_macro, &m_sink);
    ASSERT_NE(page, nullptr) << name;
    EXPECT_EQ(page->GetClassID().GetId(), CObjectId(name)) << name;
  }
}

// Menu maps to 0, so 0 is a real usage and the answer for an unknown name has to be negative. A
// caller must test for a value below 0, not for zero.
TEST(PageBehaviourTest, JukeBoxUsagesOutsideTheTableGiveNoMusic) {
  EXPECT_EQ(SoundBehaviour::JukeBoxUsage(CObjectId("Menu")), 0);
  EXPECT_EQ(SoundBehaviour::JukeBoxUsage(CObjectId("Loading")), 12);
  EXPECT_EQ(SoundBehaviour::JukeBoxUsage(CObjectId("Elevator")), -1);
}

class Music : public IMusicGame {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("RaceHudTestMusic", &IMusicGame::s_ClassID);
    return id;
  }
  void Play(int track) override { calls.push_back("play " + std::to_string(track)); }
  void Stop() override { calls.push_back("stop"); }
  void Resume() override { calls.push_back("resume"); }
  Labels calls;
};

// Podium is usage 8, hence "play 8". With both entry flags set the stop must come before the play,
// or the new track would be silenced at once. On exit Elevator gives -1, and nothing is played
// although StartMusicOnExit is set.
TEST_F(RaceHudTest, StoppingAndStartingOnEntryRestartsTheMusicAndAnUnknownUsageStartsNone) {
  Music music;
  m_macro.AddModule(&music);
  ViewParams params;
  SetViewParam(params, "StopMusicOnEnter", Bool(true));
  SetViewParam(params, "StartMusicOnEnter", Bool(true));
  KIV::GVariant usage;
  usage.SetId(CObjectId("Podium"));
  SetViewParam(params, "JukeBoxUsageOnEnter", usage);
  SetViewParam(params, "StartMusicOnExit", Bool(true));
  KIV::GVariant unknown;
  unknown.SetId(CObjectId("Elevator"));
  SetViewParam(params, "JukeBoxUsageOnExit", unknown);
  auto& sound = Make<SoundBehaviour>(&params);
  sound.EnterSubControllers();
  EXPECT_EQ(music.calls, (Labels{"stop", "play 8"}));
  sound.ExitSubControllers();
  EXPECT_EQ(music.calls, (Labels{"stop", "play 8"})) << "\"Elevator\" is no jukebox usage";
  m_macro.RemoveModule(&music);
}

// The device swap over the three maps of two pad slots.
class SwapTest : public RaceHudTest {
 protected:
  // The base fixture comes first, then each of the three maps is created for slots 0 and 1. Slot 1
  // is the partner that the swap needs.
  void SetUp() override {
    RaceHudTest::SetUp();
    for (const char* map : {"FLINX_MENU_SCRIPT", "GameActionMap", "OrbitScript"}) {
      for (int slot : {0, 1}) m_input.CreateActionMap(map, slot);
    }
  }
  // ExpectedTransition is the name of the action the behaviour reacts to, the same name that Ask
  // sends. The input manager is handed over before OnEnter, so the page enters with the maps of
  // this fixture.
  SwapInputControllerBehaviour& Open() {
    ViewParams& params = m_params;
    KIV::GVariant slot;
    slot.SetInt(0);
    SetViewParam(params, "PlayerToBeConfigured", slot);
    KIV::GVariant expected;
    expected.SetString("CHOOSE_DEVICE");
    SetViewParam(params, "ExpectedTransition", expected);
    auto& swap = Make<SwapInputControllerBehaviour>(&params);
    swap.SetInputManager(&m_input);
    swap.OnEnter();
    return swap;
  }
  // Files a request and changes nothing yet; the swap is decided in the next Update, which is
  // where several requests of one frame are noticed.
  void Ask(SwapInputControllerBehaviour& swap, int device) {
    KIV::GVariant value;
    value.SetInt(device);
    swap.OnAction(ViewController::ActionName("CHOOSE_DEVICE"), value);
  }
  int DeviceOfSlot0(const char* map) { return m_input.GetMainPhysicalDevice(m_input.FindActionMap(map, 0)); }

  KIV::CInputManager m_input;
  ViewParams m_params;
};

TEST_F(SwapTest, OneRequestSwapsEveryMapAndTwoInOneFrameSwapNothing) {
  auto& swap = Open();
  const int before = DeviceOfSlot0("GameActionMap");
  // The two requests are the same, so they do not contradict each other; their number alone
  // cancels them. They are also forgotten: the single valid request further down works without a
  // leftover from this frame.
  Ask(swap, 1);
  Ask(swap, 1);
  swap.Update(0.016f);
  EXPECT_EQ(DeviceOfSlot0("GameActionMap"), before) << "two requests in one frame";
  EXPECT_TRUE(m_sink.labels.empty());

  Ask(swap, 3);  // no map has slot 3
  swap.Update(0.016f);
  EXPECT_TRUE(m_sink.labels.empty()) << "an absent device takes nothing";

  // One valid request in one frame. SWAP_DONE is sent once for the swap as a whole, not once per
  // map, and the loop then checks that slot 0 of each map has left its old device.
  Ask(swap, 1);
  swap.Update(0.016f);
  EXPECT_EQ(m_sink.labels, Labels{"SWAP_DONE"});
  for (const char* map : {"FLINX_MENU_SCRIPT", "GameActionMap", "OrbitScript"}) {
    EXPECT_NE(DeviceOfSlot0(map), before) << map;
  }
}

// Voice-over service reduced to a number of lines left and a log of calls. A line is playable
// while lines is above 0, and Advance uses one up. It gives no sign of a line's end, so the page
// has to find that by its own timer.
class VoiceLines : public IVoiceOver {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("RaceHudTestVoiceOver", &IVoiceOver::s_ClassID);
    return id;
  }
  void EnqueueVoiceOvers(const KIV::CGrowableArray<CObjectId>&, bool) override {}
  void EnqueueVoiceOversByTag(const KIV::CGrowableArray<CObjectId>&, bool) override {}
  Entry GetCurrentEntry() const override { return Entry{}; }
  bool IsCurrentSkippable() const override { return true; }
  bool HasReachedCount(const CObjectId&) const override { return false; }
  void Advance() override { --lines; }
  bool HasPlayable() const override { return lines > 0; }
  void ResetCounters() override {}
  bool PlayCurrent() override {
    calls.push_back("play");
    return true;
  }
  void StopVoiceOver() override { calls.push_back("stop"); }
  void EnableHistory() override {}
  void ClearHistory() override {}
  void SetReferenceId(const CObjectId&) override {}
  void AddPlugin(IVoiceOverPlugin*) override {}
  void RemovePlugin(IVoiceOverPlugin*) override {}
  void FillPlugins() override {}
  int lines = 0;
  Labels calls;
};

TEST_F(RaceHudTest, VoiceOverLinesMoveThePageOn) {
  VoiceLines voice;
  m_macro.AddModule(&voice);
  ViewParams params;
  SetViewParam(params, "VoiceOverProceedAtEnd", Bool(true));
  {
    // With lines at 0 there is nothing to wait for, and the page moves on from within OnEnter,
    // before an Update is called.
    auto& nothing = Make<VoiceOverBehaviourController>(&params);
    nothing.OnEnter();
    EXPECT_EQ(m_sink.labels, Labels{"PROCEED"}) << "nothing to play";
    nothing.OnExit();
  }
  m_sink.labels.clear();
  // Added to the same parameters, so the second page has both flags set. It plays a real line to
  // its end, each flag then sends its own PROCEED, and two labels are expected.
  SetViewParam(params, "VoiceOverProceedAtValidEnd", Bool(true));
  voice.lines = 1;
  auto& line = Make<VoiceOverBehaviourController>(&params);
  line.OnEnter();
  EXPECT_EQ(voice.calls, Labels{"play"});
  // Skipped, and the voice never reports its end: the line ends 2 s after the skip.
  Act(line, "VOICE_OVER_SKIP");
  EXPECT_EQ(voice.calls, (Labels{"play", "stop"}));
  // 110 frames of 1/60 s are about 1.83 s, short of the 2 s limit. The 20 that follow make it 130
  // frames, about 2.17 s, which is past it. The margins on both sides keep rounding in the summed
  // times from deciding the result.
  for (int frame = 0; frame < 110; ++frame) line.Update(1.0f / 60.0f);
  EXPECT_TRUE(m_sink.labels.empty()) << "not yet 2 s";
  for (int frame = 0; frame < 20; ++frame) line.Update(1.0f / 60.0f);
  EXPECT_TRUE(line.HaveLinesEnded());
  EXPECT_EQ(m_sink.labels, (Labels{"PROCEED", "PROCEED"})) << "both proceed flags";
  line.OnExit();
  m_macro.RemoveModule(&voice);
}

// Box settings with a single setting, tcs, whose level the tests set by hand before raising the
// event. CopySettingToPreset answers null for ids other than "TCS", while GetSetting returns it
// whatever the id.
class BoxSettingsStub : public IVehicleBoxSettingsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("RaceHudTestBox", &IVehicleBoxSettingsModule::s_ClassID);
    return id;
  }
  void AttachVehicle(CVehicleCfg*, int) override {}
  void ApplySettings(const BoxSettingList*, int) override {}
  BoxSettings::Setting* GetSetting(const CObjectId&, int) override { return &tcs; }
  BoxSettings::Setting* CopySettingToPreset(const CObjectId& id, IPlayerChoices*, int) override {
    return id == CObjectId("TCS") ? &tcs : nullptr;
  }
  BoxSettings::Setting tcs;
};

TEST_F(RaceHudTest, TheTcsLevelShowsItsTextOnlyForThisPlayerAndOnlyInsideTheTable) {
  Widgets::DataView::IModel* view = m_views.Add("Player0");
  DefaultPlayerChoicesModule choices(nullptr, false);
  BoxSettingsStub box;
  m_macro.AddModule(&choices);
  m_macro.AddModule(&box);
  auto& hud = Make<RaceOverprintController>();
  hud.OnEnter();
  // The vehicle index is fixed at 0, so the participant in the record is the one thing that
  // changes between the cases. It decides whether the HUD listens in an offline race.
  auto raise = [](const char* participant) {
    CAbsRace::VehicleEventParams params(0, CObjectId(participant));
    EventRegistry::GetInstance()->RaiseEvent("Race/TCSChanged", CAbsRace::VehicleEventParams::GetMetadata(), &params);
  };
  struct Case {
    KIV::int32 level;
    const char* participant;
    const char* shown;
  };
  // The order matters: a refused case is recognised by the text of the case before it. Levels 0 to
  // 4 have a text. 5 and -1 lie just outside on either side and leave FULL standing, and level 0
  // from Player1 would show OFF if it were wrongly taken.
  const Case cases[] = {
      {2, "Player0", "TCS_LEVEL_MEDIUM"}, {4, "Player0", "TCS_LEVEL_FULL"},
      {5, "Player0", "TCS_LEVEL_FULL"},  // past the table: unchanged
      {-1, "Player0", "TCS_LEVEL_FULL"}, {0, "Player1", "TCS_LEVEL_FULL"},  // another participant
      {0, "Player0", "TCS_LEVEL_OFF"},
  };
  for (const Case& c : cases) {
    box.tcs.m_currentValue = c.level;
    raise(c.participant);
    EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "TCSValue").GetKey(), CObjectId(c.shown)) << c.level << " " << c.participant;
  }
  // Level 3 has a text of its own, HIGH, so the OFF still standing afterwards shows that the event
  // was ignored and not that the level was unknown.
  m_race->Replay = true;
  box.tcs.m_currentValue = 3;
  raise("Player0");
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "TCSValue").GetKey(), CObjectId("TCS_LEVEL_OFF")) << "not in a replay";
  m_pages.clear();
  m_macro.RemoveModule(&box);
  m_macro.RemoveModule(&choices);
}


// In online play the level follows the local human's vehicle by its index: a computer rider's and a
// remote player's changes are not this HUD's.
TEST_F(RaceHudTest, OnlineTheTcsLevelFollowsOnlyALocalHumansVehicle) {
  Widgets::DataView::IModel* view = m_views.Add("Player0");
  DefaultPlayerChoicesModule choices(nullptr, false);
  BoxSettingsStub box;
  m_macro.AddModule(&choices);
  m_macro.AddModule(&box);
  ViewParams params;
  SetViewParam(params, "IsInOnline", Bool(true));
  auto& hud = Make<RaceOverprintController>(&params);
  hud.OnEnter();
  CAbsVehicleData* human = m_race->GetVehicleData(0);
  ASSERT_NE(human, nullptr);
  ASSERT_NE(human->Vehicle, nullptr);
  // Takes the configuration from the physics component when there is one and from the vehicle
  // otherwise. The remote flag set further down has to land on the configuration that the HUD
  // consults.
  CVehicleCfg* config = human->Vehicle->GetPhysicsComponent() != nullptr ? human->Vehicle->GetPhysicsComponent()->GetConfig()
                                                                         : human->Vehicle->GetConfig();
  ASSERT_NE(config, nullptr);
  auto raise = [](int vehicle, KIV::int32 level, BoxSettingsStub& stub) {
    stub.tcs.m_currentValue = level;
    // Online the participant of the record is not what decides.
    CAbsRace::VehicleEventParams event(vehicle, CObjectId("Player7"));
    EventRegistry::GetInstance()->RaiseEvent("Race/TCSChanged", CAbsRace::VehicleEventParams::GetMetadata(), &event);
  };
  // Sets LOW as the text to watch. The three refused events that follow carry level 3, which would
  // turn it into HIGH: vehicle 1 is the computer rider, index 9 lies beyond the two riders, and
  // vehicle 0 is then marked as remote.
  raise(0, 1, box);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "TCSValue").GetKey(), CObjectId("TCS_LEVEL_LOW")) << "the local human";
  raise(1, 3, box);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "TCSValue").GetKey(), CObjectId("TCS_LEVEL_LOW")) << "a computer rider";
  raise(9, 3, box);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "TCSValue").GetKey(), CObjectId("TCS_LEVEL_LOW")) << "no such vehicle";
  config->Flags |= CVehicleCfg::kFlagRemote;
  raise(0, 3, box);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "TCSValue").GetKey(), CObjectId("TCS_LEVEL_LOW")) << "a remote player";
  // The same event for the same vehicle is accepted once the flag is gone, so the flag alone was
  // what had held it back.
  config->Flags &= ~CVehicleCfg::kFlagRemote;
  raise(0, 3, box);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "TCSValue").GetKey(), CObjectId("TCS_LEVEL_HIGH"));
  m_pages.clear();
  m_macro.RemoveModule(&box);
  m_macro.RemoveModule(&choices);
}


// ---- the pit box

// A behaviour of the box page: the actions the page hands its behaviours.
class HeardActions : public ViewController {
 public:
  // Keeps a reference to the caller's list, which therefore has to outlive the page this behaviour
  // is added to.
  HeardActions(const ViewControllerCreationArgs& args, Labels& heard) : ViewController(args), m_heard(heard) {}
  const ClassID& GetClassID() const override { return ViewControllerClassId(); }
  // Logs the name and the argument as a number, so an action sent with an empty argument reads
  // "PAUSE:0".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override {
    m_heard.push_back(std::string(name.c_str()) + ":" + std::to_string(argument.GetInt()));
  }
  using ViewController::OnAction;

 private:
  Labels& m_heard;
};

// The pit box with the weekend's sessions read from the database: a race session, free practice.
class PitBoxTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    // The table is written before the database is created and loaded, because its sessions are
    // read at that point. TimeAttack has no row here, so its case does not rest on the table.
    WriteTable("Data/DB/DB_WeekendSessions.xml", R"(<WeekendSession Key="Race1" IsARaceSession_Val="yes"/>
        <WeekendSession Key="FreePractice" IsARaceSession_Val="no"/>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
    m_settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagAI, -1}});
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->Start("TRK_Test", true);
    m_macro.AddModule(&m_choices);
  }
  void TearDown() override {
    m_macro.RemoveModule(&m_choices);
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    dbtest::DbFolderTest::TearDown();
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  GameData::PlayerChoice m_choice;
  // Built over m_choice and declared after it, so that the object it points to exists first. The
  // test changes the session directly in m_choice, and the page sees it through this module.
  DefaultPlayerChoicesModule m_choices{&m_choice};
  OfflineRaceMacroController m_macro{nullptr};
};

// Only a timed session (not a race session, not the time attack) leaves the box for the results,
// once its race is over: the page fades first, then "GO_TO_RESULTS", and only once. The box's pause
// is refused once the race is over.
TEST_F(PitBoxTest, OnlyATimedSessionGoesToTheResultsOnceItsRaceIsOver) {
  struct Case {
    const char* session;
    bool timed;
  };
  for (const Case& c : {Case{"FreePractice", true}, Case{"Race1", false}, Case{"TimeAttack", false}}) {
    SCOPED_TRACE(c.session);
    // Chosen before the page is built and entered, as the page is asked for its kind of session
    // right after OnEnter. Each round makes a new page, so nothing is carried over from the
    // session before.
    m_choice.CurrentWeekendSessionId = CObjectId(c.session);
    m_race->EndRace = false;
    // The sink and the list are declared before the page and so are destroyed after it at the end
    // of each round.
    LabelSink sink;
    Labels heard;
    ViewControllerCreationArgs args;
    args.actionSink = &sink;
    args.macroController = &m_macro;
    pagetest::PagePtr box(MemNew<BoxMainController>(args));
    box->AddSubController(MemNew<HeardActions>(args, heard));
    box->OnEnter();
    EXPECT_EQ(static_cast<BoxMainController&>(*box).IsTimingSession(), c.timed);
    box->Update(0.1f);
    box->ProcessAction(ViewController::ActionName("PAUSE"), KIV::GVariant(), CObjectId());
    EXPECT_EQ(sink.labels, Labels{"GO_TO_BOXPAUSE"}) << "the race still runs";
    sink.labels.clear();
    // The first PAUSE reached the behaviour too, so its entry is dropped before the second half is
    // compared.
    heard.clear();

    m_race->EndRace = true;
    // Updated twice with the race over: a page without a memory of having left would send its
    // label a second time.
    box->Update(0.1f);
    box->Update(0.1f);
    box->ProcessAction(ViewController::ActionName("PAUSE"), KIV::GVariant(), CObjectId());
    EXPECT_EQ(sink.labels, c.timed ? Labels{"GO_TO_RESULTS"} : Labels{});
    // PAUSE is still handed to the behaviours after the race is over. What is refused is the
    // page's own answer, the label GO_TO_BOXPAUSE. An untimed session hears no fade.
    EXPECT_EQ(heard, c.timed ? (Labels{"START_FADE:0", "PAUSE:0"}) : Labels{"PAUSE:0"});
  }
  m_race->EndRace = false;
}


// ---- the rewind and highlights behaviours over a recorded race

// A race recorded with the shipped replay settings, under its race controller (which makes the
// replay, rewind and highlights modules the behaviours use).
class RecordedRaceTest : public xmltest::XmlFolderTest {
 protected:
  // The settings file is copied into place before the controller is made, since the controller
  // builds the modules that depend on it. The paths are relative to the test's own folder.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    std::filesystem::create_directories("data");
    std::filesystem::copy(std::filesystem::path(ZEPH_SAMPLE_DATA) / "ReplaySettings.xml", "data/ReplaySettings.xml");
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    m_settings = racetest::MakeSettings(Field());
    m_settings->NumRewind = 2;
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->Start("TRK_Test", true);
    // Made after the race is set up, so there is a race to attach to, and before StartRace, so
    // that the modules are there from the first moving frame.
    m_controller = std::make_unique<RaceController>();
    m_race->StartRace();
    // 120 steps of 1/60 s give two seconds of riding. The race moves first and the controller
    // follows in each step, so what it handles is the state of that same step.
    for (int f = 0; f < 120; ++f) {
      m_race->Update(1.0f / 60.0f, 1.0f / 60.0f, 0.0f);
      m_controller->LogicUpdate(0.0f, 1.0f / 60.0f);
    }
  }
  // Called from SetUp and not from a constructor, so a derived fixture's version is the one used
  // and can change the starting order.
  virtual std::vector<racetest::Rider> Field() const { return {{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagAI, -1}}; }
  // The pages use the controller's modules, the controller works on the race, and the race was
  // initialised with the settings, so they are taken down in that order.
  void TearDown() override {
    m_pages.clear();
    m_controller.reset();
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    xmltest::XmlFolderTest::TearDown();
  }
  template <class T>
  T& Make() {
    ViewControllerCreationArgs args;
    args.actionSink = &m_sink;
    args.macroController = &m_macro;
    T* page = MemNew<T>(args);
    m_pages.emplace_back(page);
    return *page;
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  std::unique_ptr<RaceController> m_controller;
  OfflineRaceMacroController m_macro{nullptr};
  LabelSink m_sink;
  Cameras m_cameras;
  std::vector<pagetest::PagePtr> m_pages;
};

// "UI/Rewind/StartRewindMode" on the rewind page: on the recorded race with rewinds left the rewind
// starts; once the race is over, or with the race's "NumRewind" used up, nothing starts.
TEST_F(RecordedRaceTest, ARewindIsRefusedOnceTheRaceIsOverOrWithNoneLeft) {
  RewindModule* rewind = m_controller->GetRewindModule();
  ASSERT_NE(rewind, nullptr);
  ASSERT_TRUE(rewind->CanRewind()) << "two seconds recorded";
  auto& page = Make<RewindBehaviour>();
  page.OnEnter();
  // Raises the request, notes whether the rewind started, then switches it off so that the next
  // call starts from an inactive rewind. Starting one this way does not use it up: of the two
  // allowed, one start and one CountRewind still leave another.
  auto ask = [&] {
    EventRegistry::GetInstance()->RaiseEvent("UI/Rewind/StartRewindMode", nullptr, nullptr);
    const bool started = rewind->IsActive();
    rewind->SetRewindActive(false);
    return started;
  };
  // The two end flags are tried one at a time, each cleared before the next step, so either of
  // them must be enough to refuse the rewind.
  m_race->EndRace = true;
  EXPECT_FALSE(ask()) << "the race is over";
  m_race->EndRace = false;
  m_race->EndRaceInBox = true;
  EXPECT_FALSE(ask()) << "the race is over in the box";
  m_race->EndRaceInBox = false;
  EXPECT_TRUE(ask());
  // The race allows 2. After the first count 1 is left and the request is granted; after the
  // second 0 are left and it is refused.
  rewind->CountRewind();
  EXPECT_TRUE(ask()) << "one of two used";
  rewind->CountRewind();
  EXPECT_FALSE(ask()) << "none left";
}

// The player starting behind a computer rider: the rewind asks whether the computer drives the
// player's own bike, not the first entry's.
class RecordedRaceBehindTest : public RecordedRaceTest {
 protected:
  std::vector<racetest::Rider> Field() const override { return {{CVehicleCfg::kFlagAI, -1}, {CVehicleCfg::kFlagHuman, 0}}; }
};

TEST_F(RecordedRaceBehindTest, OnlyTheComputerDrivingThePlayersOwnBikeRefusesARewind) {
  RewindModule* rewind = m_controller->GetRewindModule();
  ASSERT_NE(rewind, nullptr);
  ASSERT_TRUE(rewind->CanRewind());
  auto& page = Make<RewindBehaviour>();
  page.OnEnter();
  auto physicsOf = [&](int entry) {
    CAbsVehicleData* data = m_race->GetVehicleData(entry);
    return data != nullptr && data->Vehicle != nullptr ? data->Vehicle->GetPhysicsComponent() : nullptr;
  };
  CZL_PhysicsComponent* computer = physicsOf(0);
  CZL_PhysicsComponent* player = physicsOf(1);
  ASSERT_NE(computer, nullptr);
  ASSERT_NE(player, nullptr);
  // Entry 0 is the computer rider and entry 1 the player. With the bit on entry 0 alone, a check
  // of the first entry would refuse the rewind here, while the player's own bike says it is
  // allowed.
  computer->m_uiFlags |= kRaceHudAutoDriveBit;
  player->m_uiFlags &= ~kRaceHudAutoDriveBit;
  EXPECT_TRUE(page.CanRewind()) << "the computer rides its own bike ahead of the player";
  player->m_uiFlags |= kRaceHudAutoDriveBit;
  EXPECT_FALSE(page.CanRewind()) << "the computer drives the player's bike";
  player->m_uiFlags &= ~kRaceHudAutoDriveBit;
  EXPECT_TRUE(page.CanRewind());
}

// The rewind counter is bright while a rewind can be taken: written when that changes, not every
// frame; the autodrive and the rewinds used up dim it.
TEST_F(RecordedRaceTest, TheRewindAlphaIsWrittenWhenTheRewindsLeftChange) {
  // This fixture has no HUD views of its own, so the test makes them. They are locals and go
  // before the fixture's pages would, hence the m_pages.clear() at the end of the test.
  HudViews views;
  Widgets::DataView::IModel* view = views.Add("Player0");
  RewindModule* rewind = m_controller->GetRewindModule();
  ASSERT_NE(rewind, nullptr);
  auto& hud = Make<RaceOverprintController>();
  hud.OnEnter();
  auto alpha = [&] { return ValueAt<KIV::GVector4>(view, "RewindAlpha").w; };
  // OnEnter writes the dimmed value even though rewinds are left. The first Update is what finds
  // the rewind available and brightens the counter.
  EXPECT_FLOAT_EQ(alpha(), 100.0f) << "written at start";
  hud.Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(alpha(), 255.0f) << "two rewinds left on a recorded race";
  KIV::GVector4 mark{};
  // A marker, neither 100 nor 255. If it survives the next Update, the HUD did not write the field
  // in that frame.
  mark.w = 7.0f;
  view->SetValueAt<KIV::GVector4>("RewindAlpha", &mark);
  hud.Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(alpha(), 7.0f) << "unchanged: not written again";

  CAbsVehicleData* player = m_race->GetVehicleData(0);
  ASSERT_NE(player, nullptr);
  CZL_PhysicsComponent* physics = player->Vehicle != nullptr ? player->Vehicle->GetPhysicsComponent() : nullptr;
  ASSERT_NE(physics, nullptr);
  physics->m_uiFlags |= kRaceHudAutoDriveBit;
  hud.Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(alpha(), 100.0f) << "no rewind while the computer drives";
  physics->m_uiFlags &= ~kRaceHudAutoDriveBit;
  hud.Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(alpha(), 255.0f);
  // The alpha follows whether a rewind is available, not how many there are: going from 2 to 1
  // keeps 255, and going from 1 to 0 dims it to 100.
  rewind->CountRewind();
  hud.Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(alpha(), 255.0f) << "one left";
  rewind->CountRewind();
  hud.Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(alpha(), 100.0f) << "none left";
  m_pages.clear();
}

// The rewind counter shows what the race allows less the rewinds taken, not the player's options:
// a race that allows none (two players) shows 0 however many the options give.
TEST_F(RecordedRaceTest, TheRewindCounterShowsTheRacesRewindsLeft) {
  CVEKSettings vek;
  GameData::Options gameOptions;
  gameOptions.SetControllerConfig(&vek);
  // Five in the options, a number that no case of the race can show, so a 5 in the view would give
  // away a counter taken from the options.
  gameOptions.SetRewindsCount(5, 0);
  DefaultOptionsModule options(&gameOptions);
  m_macro.AddModule(&options);
  HudViews views;
  Widgets::DataView::IModel* view = views.Add("Player0");
  RewindModule* rewind = m_controller->GetRewindModule();
  ASSERT_NE(rewind, nullptr);
  struct Case {
    int allowed;
    int used;
    unsigned int shown;
  };
  // The shown number is the allowed less the used: 2-0 gives 2, 2-1 gives 1, 2-2 gives 0 and 0-0
  // gives 0.
  for (const Case& c : {Case{2, 0, 2}, Case{2, 1, 1}, Case{2, 2, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.allowed) + " allowed, " + std::to_string(c.used) + " used");
    m_settings->NumRewind = c.allowed;
    // Puts the count of used rewinds back to zero, without which the uses of the case before would
    // add up. It has to come before the loop that counts this case's own.
    rewind->RestartRecording();
    for (int i = 0; i < c.used; ++i) rewind->CountRewind();
    ASSERT_EQ(rewind->GetRewindsUsed(), c.used);
    // The page opens afresh, as after each rewind.
    auto& hud = Make<RaceOverprintController>();
    hud.OnEnter();
    EXPECT_EQ(ValueAt<unsigned int>(view, "NumRewind"), c.shown);
    m_pages.clear();
  }
  m_macro.RemoveModule(&options);
}

// A crash mapped to "Play" on the highlights page asks for the highlights: the highlights cameras
// are taken, and a replay that cannot play yet answers "ACTION_FAIL" to the page's flow.
TEST_F(RecordedRaceTest, ACrashEventPlaysTheHighlights) {
  Layers::ControllerParams params;
  KIV::CGrowableArray<KIV::GVariant> entries;
  KIV::GVariant entry;
  entry.SetString("Race/Vehicle/Crash:Play");
  entries.PushBack(entry);
  params.Insert(CObjectId("ActionFromEvent"), entries);
  auto& highlights = Make<HighlightsBehaviour>();
  highlights.SetControllerParams(&params);
  highlights.OnEnter();
  EXPECT_TRUE(m_cameras.calls.empty());
  // Raised without a record: the mapping goes by the event's path alone. The highlights cameras
  // are taken although the replay turns out not to be ready, so their use does not show that
  // something is playing.
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/Crash", nullptr, nullptr);
  EXPECT_EQ(m_cameras.calls, Labels{"highlights"});
  ASSERT_FALSE(m_controller->GetHighlightsModule()->IsReady()) << "the stream file is not written in a test folder";
  EXPECT_EQ(m_sink.labels, Labels{"ACTION_FAIL"});
}

// The replay page's "Start" on a race whose recording could not be kept (no stream file in a test
// folder): it fails, and the race is held instead of riding on live under the page.
TEST_F(RecordedRaceTest, AReplayStartWithNothingRecordedFailsAndHoldsTheRace) {
  auto& replay = Make<ReplayBehaviour>();
  ASSERT_NE(m_controller->GetReplayModule(), nullptr);
  ASSERT_FALSE(m_controller->GetReplayModule()->IsReady());
  // Makes sure the race was running up to here, so the pause found at the end is the work of the
  // failed start.
  ASSERT_FALSE(m_race->IsPaused());
  replay.RunAction(CObjectId("Start"));
  EXPECT_EQ(m_sink.labels, Labels{"ACTION_FAIL"});
  EXPECT_TRUE(m_race->IsPaused()) << "held in its in-race pause";
}

}  // namespace race_hud_controllers_tests
