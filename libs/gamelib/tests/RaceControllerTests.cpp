// The race controller: its life (instance, registry entry, observing the race, the step controller
// chosen for the race), the race's notifications, the players' action
// bindings, the pause and camera actions, and the logic and presentation steps it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/RaceStepController.h"
#include "gamelib/input/InputActionTable.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelib/raceelements/RaceControllerAccess.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/modules/IModule.h"
#include "modules/replay/ReplayModules.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/terrain/Terrain.h"

namespace race_controller_tests {

using elementtest::kAI;
using elementtest::kHuman;

// The neighbours' side: what the controller asked for, and what it gets back.
class Neighbours : public IRaceControllerAccess {
 public:
  // Registers itself as the access the controller goes through and withdraws on destruction. It
  // has to be made before the controller and outlive it, which the order of declaration provides
  // in the fixture and in the fixed-step test.
  Neighbours() { SetRaceControllerAccess(this); }
  ~Neighbours() override { SetRaceControllerAccess(nullptr); }
  // to_string writes six decimals, so a frame time of 0.5 is recorded as "cheats 0.500000".
  void UpdateCheats(float frameTime) override { calls.push_back("cheats " + std::to_string(frameTime)); }
  bool SelectNextGameCamera(CAbsRace&, int viewport, CObjectId& camera, bool& inPit) override {
    // Recorded before the answer is decided, so calls also counts the requests that found no
    // camera. In that case camera and inPit are left as they were.
    calls.push_back("camera " + std::to_string(viewport));
    if (!hasCamera) return false;
    camera = CObjectId("ChaseCam");
    inPit = true;
    return true;
  }
  std::vector<std::string> calls;
  bool hasCamera = true;
};

// The controller's own listeners: the pause requests.
class Listener : public IObject {
 public:
  // Keeps the code and the argument in order of arrival and ignores the sender. For a pause
  // request the pair is 215 and the player.
  void OnNotify(IObject*, int code, int argument) override { heard.push_back({code, argument}); }
  std::vector<std::pair<int, int>> heard;
};

// The smallest terrain that can be created. The tests need only the suspended state of the base
// class, so the overrides do nothing.
class Suspendable : public CollisionLib::Terrain {
 public:
  Suspendable() : Terrain(CObjectId("Test")) {}
  CollisionLib::TerrainFollower* CreateFollower() override { return nullptr; }
  CollisionLib::TerrainFollower* CreateFollowerAt(float, float) override { return nullptr; }
  bool Reload() override { return false; }
};

class RaceControllerTest : public elementtest::ElementRaceTest {
 protected:
  // The controller observes the race, so it has to go before the base fixture takes the race down.
  void TearDown() override {
    m_controller.reset();
    ElementRaceTest::TearDown();
  }
  // The constructor is given no race and finds the current one itself, so a test calls Make first.
  // The listener is declared before the controller in the fixture and so outlives it.
  RaceController& MakeController() {
    m_controller = std::make_unique<RaceController>();
    m_controller->AddObserver(&m_listener);
    return *m_controller;
  }
  Neighbours m_neighbours;
  Listener m_listener;
  std::unique_ptr<RaceController> m_controller;
};

TEST_F(RaceControllerTest, ItIsTheInstanceWhileItLivesRegisteredAndObservingTheRace) {
  Make({{kHuman, 0}});
  EXPECT_EQ(RaceController::GetInstance(), nullptr);
  RaceController& controller = MakeController();
  EXPECT_EQ(RaceController::GetInstance(), &controller);
  const auto* entry = KIV::MetadataRegistry::GetInstance()->GetEntry("UI.RaceController");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, &controller);
  EXPECT_EQ(entry->m_pClass, RaceController::GetMetadata());
  EXPECT_FALSE(controller.IsRaceOver());
  // Sent through the race and not to the controller directly, which proves that the constructor
  // registered it as an observer.
  m_race->Notify(200, 0);
  EXPECT_TRUE(controller.IsRaceOver());
  // An offline race with settings: the recording controller and its three modules.
  EXPECT_NE(dynamic_cast<VCRStepController*>(controller.GetStepController()), nullptr);
  EXPECT_NE(controller.GetReplayModule(), nullptr);
  EXPECT_NE(controller.GetRewindModule(), nullptr);
  EXPECT_NE(controller.GetHighlightsModule(), nullptr);
  m_controller.reset();
  EXPECT_EQ(RaceController::GetInstance(), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetInstance()->GetEntry("UI.RaceController"), nullptr);
  // If the destructor had left the registration in place, this would call into a deleted
  // controller.
  m_race->Notify(200, 0);  // no observer left behind
}

TEST_F(RaceControllerTest, TheStepControllerFollowsTheRaceKind) {
  Make({{kHuman, 0}});
  RaceController& controller = MakeController();
  // The settings are changed after the controller was built, so the choice has to be made again by
  // an explicit call. The online flag is added to the existing type and does not replace it.
  m_settings->RaceType = static_cast<ERaceType>(m_settings->RaceType | EOnlineRace);
  controller.CreateStepController(m_race.get());
  EXPECT_NE(dynamic_cast<OnlineStepController*>(controller.GetStepController()), nullptr);
  // Choosing again also drops the modules that came with the recording controller, so callers must
  // expect null here and should not keep an old module pointer.
  EXPECT_EQ(controller.GetRewindModule(), nullptr);
  racetest::TestRace bare;  // no settings
  controller.CreateStepController(&bare);
  // Compares the exact type, since a dynamic_cast would also accept a class derived from
  // FixedStepController.
  EXPECT_EQ(typeid(*controller.GetStepController()), typeid(FixedStepController));
  EXPECT_EQ(controller.GetReplayModule(), nullptr);
}

TEST_F(RaceControllerTest, NotificationsOfOtherObjectsChangeNothingAndTheStartStatesClearRaceOver) {
  Make({{kHuman, 0}});
  RaceController& controller = MakeController();
  IObject other;
  // Code 200 from the race itself would end the race, as the previous checks rely on. Here only
  // the sender differs, so the controller has to compare it.
  controller.OnRaceNotification(&other, 200, 0);
  EXPECT_FALSE(controller.IsRaceOver());
  struct Case {
    int code;
    int argument;
    bool over;
  };
  // The rows depend on their order, because the state carries over from one to the next. Each
  // start state follows a row that left the flag true, so its false is a real change. The last row
  // shows that 203 does not set the flag.
  const Case cases[] = {{202, 0, true},  {228, ERaceState_RaceFinished, true}, {228, ERaceState_RaceStarted, false},
                        {200, 0, true},  {228, ERaceState_BeforeSemaphore, false}, {200, 0, true},
                        {228, ERaceState_SemaphoreCounting, false}, {203, 0, false}};
  for (const Case& c : cases) {
    // Only a label for failures: code 202 with argument 0 reads as 2020.
    SCOPED_TRACE(c.code * 10 + c.argument);
    controller.OnRaceNotification(m_race.get(), c.code, c.argument);
    EXPECT_EQ(controller.IsRaceOver(), c.over);
  }
}

TEST(RaceControllerBindingTest, AMapWithoutAnActionGivesMinusOneInThatBindingOnly) {
  KIV::CEngine engine;
  ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  KIV::CInputManager& input = *engine.GetInputManager();
  // Only the first player gets a map, and only action 19 is added to it. That gives three cases to
  // tell apart: an action that is present, an action missing from a map, and a missing map.
  const int map = input.CreateActionMap("GameActionMap", 0);
  ASSERT_GE(map, 0);
  const std::string pause = std::string("MODE0_") + InputActionTable::GetActionName(19);
  ASSERT_TRUE(input.AddAction(map, pause.c_str(), {"PAD_A"}));
  {
    // The bindings are looked up in the constructor, so the map and its action have to exist by
    // now. The inner scope ends the controller before the application is withdrawn and the engine
    // goes.
    RaceController controller;
    const RaceController::PlayerInput& first = controller.GetPlayerInput(0);
    EXPECT_EQ(first.m_iActionMap, map);
    EXPECT_EQ(first.m_Bindings[0].m_ActionId, GetTableCell(17, 0));
    // Minus one stands for an action that the map lacks, while 0 below is a real reading of a
    // button at rest. Code that uses the value must keep the two apart.
    EXPECT_EQ(first.m_Bindings[0].m_iCode, -1);
    EXPECT_EQ(first.m_Bindings[1].m_ActionId, GetTableCell(19, 0));
    EXPECT_EQ(first.m_Bindings[1].m_iCode, 0);  // the action is there, at rest
    // The second player has no map at all.
    EXPECT_EQ(controller.GetPlayerInput(1).m_iActionMap, -1);
    EXPECT_EQ(controller.GetPlayerInput(1).m_Bindings[1].m_iCode, -1);
  }
  // The application is a local object, so the global pointer must not outlive this test.
  CZL_App::SetApp(nullptr);
}

TEST_F(RaceControllerTest, ThePauseActionAsksOnceForAFreshPressWhileTheRaceRunsUnpaused) {
  Make({{kHuman, 0}});
  RaceController& controller = MakeController();
  using E = RaceController::InputEvent;
  // The only event here that counts: kind 1, action 24, neither held nor released. Its first field
  // is the player and reaches the listener as the argument, so the result is 215 with 1.
  controller.OnInputAction(1, E{1, 24, 0, 0});
  controller.OnInputAction(1, E{0, 24, 1, 0});  // held
  controller.OnInputAction(1, E{0, 24, 0, 1});  // released
  controller.OnInputAction(0, E{0, 24, 0, 0});  // another kind of event
  controller.OnInputAction(1, E{0, 25, 0, 0});
  EXPECT_EQ(m_listener.heard, (std::vector<std::pair<int, int>>{{215, 1}}));
  // While the race is paused, neither a fresh press nor a lost device may ask again, so the count
  // stays at one. After the pause is lifted, the lost device does ask, for player 0.
  m_race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  controller.OnInputAction(1, E{0, 24, 0, 0});
  controller.OnInputDeviceDisconnected(0);
  EXPECT_EQ(m_listener.heard.size(), 1u);
  m_race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  controller.OnInputDeviceDisconnected(0);
  EXPECT_EQ(m_listener.heard.back(), (std::pair<int, int>{215, 0}));
}

TEST_F(RaceControllerTest, TheCameraActionRaisesTheSelectedCameraOnlyWhenThereIsOne) {
  Make({{kHuman, 0}});
  RaceController& controller = MakeController();
  struct Heard {
    void On(RaceController::CameraChangeParams& p) { params.push_back({p.m_CameraName, p.m_IsInPit}); }
    std::vector<std::pair<CObjectId, bool>> params;
  } heard;
  // Declared after heard, so it is destroyed first and cannot call a receiver that is already
  // gone.
  RegistryMethodHandler<Heard, RaceController::CameraChangeParams> handler;
  handler.Bind(&heard, &Heard::On);
  handler.Subscribe("Race/Camera/GameCameraSelected");
  m_neighbours.hasCamera = false;
  controller.OnInputAction(1, RaceController::InputEvent{1, 32, 0, 0});
  EXPECT_TRUE(heard.params.empty());
  m_neighbours.hasCamera = true;
  controller.OnInputAction(1, RaceController::InputEvent{0, 32, 1, 0});  // a held press cycles too
  ASSERT_EQ(heard.params.size(), 1u);
  EXPECT_EQ(heard.params[0].first, CObjectId("ChaseCam"));
  EXPECT_TRUE(heard.params[0].second);
  // Both requests reached the neighbours with the player's number as the viewport, yet only the
  // second raised the event: the event depends on the answer, not on the press.
  EXPECT_EQ(m_neighbours.calls, (std::vector<std::string>{"camera 1", "camera 0"}));
}

TEST_F(RaceControllerTest, TheStepsRunTheCheatsTheStepControllerAndTheRewindUnlessTheTerrainIsSuspended) {
  Make({{kHuman, 0}});
  RaceController& controller = MakeController();
  Suspendable terrain;
  m_race->SetTerrain(&terrain);
  // The recorder may have counted frames already, so the checks below compare with this starting
  // value.
  const int frames = m_recorder->frames;
  ASSERT_NE(controller.GetRewindModule(), nullptr);
  // The rewind's speed eases toward its target on each presentation frame.
  controller.GetRewindModule()->SetRewindSpeed(1.0f, 0.5f);
  controller.LogicUpdate(1.0f, 0.5f);
  controller.PresentationUpdate(1.0f, 0.5f);
  // One entry after both updates: the cheats run in the logic step, with the second argument as
  // the frame time, and not again in the presentation step.
  EXPECT_EQ(m_neighbours.calls, (std::vector<std::string>{"cheats 0.500000"}));
  EXPECT_EQ(m_recorder->frames, frames + 1);
  // One presentation frame has brought the speed to 0.75, midway between the two values passed to
  // SetRewindSpeed. The same number after the suspended frame shows that the rewind stood still
  // too.
  EXPECT_FLOAT_EQ(controller.GetRewindModule()->GetCurrentSpeed(), 0.75f);
  terrain.SetSuspended(true);
  controller.LogicUpdate(1.0f, 0.5f);
  controller.PresentationUpdate(1.0f, 0.5f);
  EXPECT_EQ(m_neighbours.calls.size(), 1u);
  EXPECT_EQ(m_recorder->frames, frames + 1);
  EXPECT_FLOAT_EQ(controller.GetRewindModule()->GetCurrentSpeed(), 0.75f);
  // The terrain is local to this test while the race lives on until TearDown, so the pointer is
  // taken back.
  m_race->SetTerrain(nullptr);
}

// Without settings there is no rewind module, so the presentation step has to manage with a null
// one. It still produces its frame and does not run the cheats.
TEST(RaceControllerFixedTest, WithAFixedStepControllerThePresentationOnlyPresents) {
  Neighbours neighbours;
  racetest::TestRace race;  // no settings: the fixed-step controller, no modules
  racetest::RaceRecorder recorder(race);
  RaceController controller;
  ASSERT_EQ(typeid(*controller.GetStepController()), typeid(FixedStepController));
  controller.PresentationUpdate(0.0f, 1.0f / 60.0f);
  EXPECT_EQ(recorder.frames, 1);
  EXPECT_TRUE(neighbours.calls.empty());
}

// The polled buttons of the local players, pressed on a pad of the engine's input manager.
class RaceControllerPollTest : public RaceControllerTest {
 protected:
  // All of this has to be ready before a test makes its controller, since the constructor looks up
  // the maps and bindings. Both players get a pad and a map; SetPlayerCount then decides how many
  // of them are polled.
  void SetUp() override {
    ASSERT_TRUE(m_engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
    m_app.SetEngine(&m_engine);
    CZL_App::SetApp(&m_app);
    m_input = m_engine.GetInputManager();
    for (int player = 0; player < 2; ++player) {
      ASSERT_TRUE(m_input->ConnectPad(player));
      m_maps[player] = m_input->CreateActionMap("GameActionMap", player);
      ASSERT_GE(m_maps[player], 0);
      ASSERT_TRUE(m_input->AddAction(m_maps[player], Action(19).c_str(), {"PAD_A"}));
      ASSERT_TRUE(m_input->AddAction(m_maps[player], Action(17).c_str(), {"PAD_B"}));
    }
  }
  void TearDown() override {
    // The controller goes first, while the application and the engine it reads its input from are
    // still in place.
    RaceControllerTest::TearDown();
    CZL_App::SetApp(nullptr);
  }
  static std::string Action(int index) { return std::string("MODE0_") + InputActionTable::GetActionName(index); }
  // The player's pad holds the button (or lets it go) from the next input update on.
  void Hold(int player, const char* button, bool held) {
    const KIV::SInputData* input = KIV::FindInputDataByName(button, KIV::kInputDeviceTypePad);
    ASSERT_NE(input, nullptr);
    const int device = m_input->GetMainPhysicalDevice(m_maps[player]);
    ASSERT_GE(device, 0);
    ASSERT_TRUE(m_input->SetInputState(device, input->m_iCode, held ? KIV::kInputFullValue : 0));
    // An update of zero length makes the new state visible to the next poll without letting any
    // time pass.
    m_input->Update(0.0f);
  }
  // Frames of the given length, polled.
  void Frames(RaceController& controller, int count, float seconds) {
    // The input manager is not updated here, so a button keeps its last state for all of these
    // frames, as if it were held.
    for (int i = 0; i < count; ++i) controller.PollPlayerInputs(seconds);
  }
  // Counts requests since the start of the test, so a test that needs the effect of one step
  // compares the counts before and after it.
  int CameraCalls(int player) const {
    return static_cast<int>(std::count(m_neighbours.calls.begin(), m_neighbours.calls.end(), "camera " + std::to_string(player)));
  }

  KIV::CEngine m_engine;
  CZL_App m_app;
  KIV::CInputManager* m_input = nullptr;
  int m_maps[2] = {-1, -1};
};

TEST_F(RaceControllerPollTest, AHeldCameraButtonSendsAtOnceAfterAFirstPauseThenAtTheRepeatRate) {
  Make({{kHuman, 0}});
  RaceController& controller = MakeController();
  constexpr float kFrame = 1.0f / 60.0f;
  Hold(0, "PAD_B", true);
  // The times (from the press) of the camera changes over one second of frames.
  std::vector<float> sent;
  for (int frame = 0; frame < 60; ++frame) {
    const int before = CameraCalls(0);
    Frames(controller, 1, kFrame);
    if (CameraCalls(0) > before) sent.push_back(static_cast<float>(frame) * kFrame);
  }
  // The checks below read the second entry and at least one later gap, so a shorter list has to
  // end the test here.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], 0.0f) << "at once";
  // A countdown sends on the first frame after it has run out.
  EXPECT_GE(sent[1], 0.15f - 1e-4f);
  EXPECT_LE(sent[1], 0.15f + 2.0f * kFrame);
  for (size_t i = 2; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(sent[i] - sent[i - 1], 0.075f - 1e-4f);
    EXPECT_LE(sent[i] - sent[i - 1], 0.075f + 2.0f * kFrame);
  }
  // 0.075 s is 4.5 frames, so repeats come 5 or 6 frames apart. Even at 6, with the first repeat
  // on frame 10, frames 10, 16 and so on up to 58 give nine, and the press itself makes ten.
  EXPECT_GE(sent.size(), 10u) << "about every 0.075 s to the end of the second";
  const int held = CameraCalls(0);
  Hold(0, "PAD_B", false);
  Frames(controller, 1, kFrame);
  EXPECT_EQ(CameraCalls(0), held) << "a release selects no camera";
  // The first binding is the camera button. Its flag and countdown are cleared by the release, so
  // the next press starts again with an immediate send.
  EXPECT_FALSE(controller.GetPlayerInput(0).m_Bindings[0].m_bFlag);
  EXPECT_EQ(controller.GetPlayerInput(0).m_Bindings[0].m_fValue, 0.0f);
  // While the race is paused the camera button is not read.
  m_race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  // This is a fresh press, which would select a camera at once if the race were running.
  Hold(0, "PAD_B", true);
  Frames(controller, 3, kFrame);
  EXPECT_EQ(CameraCalls(0), held);
}

TEST_F(RaceControllerPollTest, PauseAndCameraButtonsOfTwoPlayersAndTheHeldPauseAsksOnce) {
  Make({{kHuman, 0}, {kHuman, 1}});
  RaceController& controller = MakeController();
  controller.SetPlayerCount(2);
  Hold(1, "PAD_A", true);
  Hold(0, "PAD_B", true);
  Frames(controller, 20, 1.0f / 60.0f);
  EXPECT_EQ(m_listener.heard, (std::vector<std::pair<int, int>>{{215, 1}})) << "the second player asks, once";
  // Twenty frames cover frames 0 to 19. The sends fall on frame 0, near frame 10 and near frame
  // 15; a fourth would be due near frame 20.
  EXPECT_EQ(CameraCalls(0), 3) << "at once, after 0.15 s, then after 0.075 s, within a third of a second";
  EXPECT_EQ(CameraCalls(1), 0);
  // Still held after a resume: the repeats ask nothing.
  m_race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  Frames(controller, 20, 1.0f / 60.0f);
  EXPECT_EQ(m_listener.heard.size(), 1u);
  // Released and pressed again: a new request.
  Hold(1, "PAD_A", false);
  // The release needs a polled frame of its own. If the button were let go and pressed again
  // between two polls, it would look held throughout and no new request would follow.
  Frames(controller, 1, 1.0f / 60.0f);
  Hold(1, "PAD_A", true);
  Frames(controller, 1, 1.0f / 60.0f);
  EXPECT_EQ(m_listener.heard.back(), (std::pair<int, int>{215, 1}));
  EXPECT_EQ(m_listener.heard.size(), 2u);
  // One polled player: the second one's buttons are not read.
  controller.SetPlayerCount(1);
  // The same release and press that raised a request a moment ago now raises none.
  Hold(1, "PAD_A", false);
  Frames(controller, 1, 1.0f / 60.0f);
  Hold(1, "PAD_A", true);
  Frames(controller, 1, 1.0f / 60.0f);
  EXPECT_EQ(m_listener.heard.size(), 2u);
}

TEST_F(RaceControllerPollTest, AButtonHeldWhenTheRaceBeginsWaitsForItsRelease) {
  Make({{kHuman, 0}});
  // Pressed before the controller exists, so its constructor already finds the button down and
  // records that as the binding's state.
  Hold(0, "PAD_A", true);
  RaceController& controller = MakeController();
  EXPECT_EQ(controller.GetPlayerInput(0).m_Bindings[1].m_iCode, KIV::kInputFullValue);
  // Half a second, well past the first delay of 0.15 s, so the repeats of the held button are
  // shown to ask nothing either.
  Frames(controller, 10, 0.05f);
  EXPECT_TRUE(m_listener.heard.empty()) << "held from before the race";
  Hold(0, "PAD_A", false);
  Frames(controller, 1, 0.05f);
  EXPECT_EQ(controller.GetPlayerInput(0).m_Bindings[1].m_iCode, 0);
  Hold(0, "PAD_A", true);
  Frames(controller, 1, 0.05f);
  EXPECT_EQ(m_listener.heard, (std::vector<std::pair<int, int>>{{215, 0}}));
}

TEST_F(RaceControllerPollTest, AnUnpluggedPadPausesForItsPlayerWhileTheRaceMayPause) {
  Make({{kHuman, 0}, {kHuman, 1}});
  RaceController& controller = MakeController();
  controller.SetPlayerCount(2);
  // With both pads connected the polling asks for nothing, so the request below can come only from
  // the disconnection.
  Frames(controller, 2, 0.05f);
  EXPECT_TRUE(m_listener.heard.empty());
  ASSERT_TRUE(m_input->DisconnectPad(1));
  m_input->Update(0.0f);
  Frames(controller, 1, 0.05f);
  EXPECT_EQ(m_listener.heard, (std::vector<std::pair<int, int>>{{215, 1}}));
  // The controller only asks for a pause, so the test sets it in place of the listener. The pad is
  // still missing during these frames, but a paused race must not be asked again.
  m_race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  Frames(controller, 3, 0.05f);
  EXPECT_EQ(m_listener.heard.size(), 1u) << "not while paused";
}

TEST_F(RaceControllerPollTest, AnEndedControllerAsksForNoPause) {
  Make({{kHuman, 0}});
  RaceController& controller = MakeController();
  // The controller still exists and is still polled after End, so both routes to a pause request,
  // the button and the lost device, have to be closed.
  controller.End();
  Hold(0, "PAD_A", true);
  Frames(controller, 3, 0.05f);
  controller.OnInputDeviceDisconnected(0);
  EXPECT_TRUE(m_listener.heard.empty());
}

}  // namespace race_controller_tests
