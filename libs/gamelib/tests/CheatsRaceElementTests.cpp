// The race cheats through the program's cheat table, pressed on the keyboard of a scripted input
// source: the pause cheats (win, lose, last lap), the time multiplier and freezing the computer
// riders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/cheats/Cheats.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/raceelements/CheatsRaceElement.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/input/InputManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Binds each cheat action to a key of its own. Press takes key names, so a test that presses
// KEY_F1 triggers WIN_RACE_CHEAT through this text.
constexpr const char* kCheatMap =
    "device keyboard\n"
    "action CHEAT_ENABLE KEY_F12\n"
    "action WIN_RACE_CHEAT KEY_F1\n"
    "action LOSE_RACE_CHEAT KEY_F2\n"
    "action GOTO_LAST_LAP_CHEAT KEY_F3\n"
    "action FAST_TIME_CHEAT KEY_F4\n"
    "action FREEZE_AI_CHEAT KEY_F5\n";

constexpr KIV::uint8 kCheatHuman = CVehicleCfg::kFlagHuman;
constexpr KIV::uint8 kCheatAI = CVehicleCfg::kFlagAI;

// Runs the cheats from a scripted key press to the race results. Vehicle 0 is the human and
// vehicles 1 and 2 are computer riders; m_cheats belongs to the element list and is no longer
// valid after Clear.
class CheatsRaceElementTest : public elementtest::ElementRaceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard));
    // The map has to be loaded before the first Press, since it is what turns a key into a cheat
    // action.
    ASSERT_GT(m_input.LoadActionMapText(CheatActions::kMapName, kCheatMap, std::strlen(kCheatMap), "cheats"), 0);
    GetCheatActions().SetGate(true);
    Make({{kCheatHuman, 0}, {kCheatAI}, {kCheatAI}});
    m_cheats = &Add<CheatsRaceElement>(m_config, nullptr);
    Press({"KEY_F12"});  // cheats on
  }
  void TearDown() override {
    // The element goes first and takes its cheats out of the shared table; then the gate opened in
    // SetUp is closed, so the next test does not inherit it.
    Clear();
    GetCheatActions().SetGate(false);
  }

  // Each key pressed for one frame and released on the next, one after the other.
  void Press(const std::vector<const char*>& keys) {
    std::string script;
    KIV::uint32 frame = m_frame + 1;
    for (const char* key : keys) {
      script += "frame " + std::to_string(frame) + ": press keyboard " + key + "\n";
      script += "frame " + std::to_string(frame + 1) + ": release keyboard " + key + "\n";
      frame += 2;
    }
    std::string error;
    ASSERT_TRUE(m_input.GetScriptedSource().LoadText(script, "script", &error)) << error;
    // Swallows what the cheats print to stderr. Nothing between here and the matching call returns
    // early, so the capture is closed again.
    testing::internal::CaptureStderr();
    for (++m_frame; m_frame < frame; ++m_frame) {
      m_input.BeginFrame(m_frame, 1.0f / 60.0f);
      GetCheatActions().Update(m_input);
    }
    --m_frame;
    testing::internal::GetCapturedStderr();
  }
  // Raises the events that the user interface would send. An activated element has its pause
  // cheats in the table between the two.
  void Pause(bool enter) {
    EventRegistry::GetInstance()->RaiseEvent(enter ? "UI/Race/Pause/Enter" : "UI/Race/Pause/Exit", nullptr, nullptr);
  }
  int RaceEnds() const {
    const std::vector<std::string>& log = m_recorder->log;
    return static_cast<int>(std::count(log.begin(), log.end(), std::string("L:End")));
  }

  KIV::CInputManager m_input;
  KIV::uint32 m_frame = 0;
  CheatsRaceElement::Config m_config;
  CheatsRaceElement* m_cheats = nullptr;
};

// The second press arrives when the race has already ended, and the single L:End entry shows that
// it does not end it again. Position 0 is first place, as positions count from zero.
TEST_F(CheatsRaceElementTest, WinningTwiceInOnePauseEndsTheRaceOnceAsAWin) {
  m_cheats->Activate(nullptr);
  R(0).fRaceTime = 80.0f;
  R(0).iPos = 2;
  R(0).bBlackFlag = true;
  Pause(true);
  EXPECT_TRUE(m_cheats->ArePauseCheatsRegistered());
  Press({"KEY_F1", "KEY_F1"});
  EXPECT_TRUE(m_race->EndRace);
  EXPECT_EQ(RaceEnds(), 1);
  EXPECT_EQ(R(0).iPos, 0);
  EXPECT_FLOAT_EQ(R(0).fRaceTime, 1.0f);
  EXPECT_FLOAT_EQ(R(0).fBestLap, 1.0f);
  EXPECT_EQ(R(0).iLap, 100);  // no lap session
  EXPECT_TRUE(R(0).bFinish);
  EXPECT_FALSE(R(0).bBlackFlag);
  Pause(false);
  EXPECT_EQ(GetCheatActions().Find(CheatsRaceElement::kWinRace), nullptr);
}

TEST_F(CheatsRaceElementTest, LosingAddsAnHourLessASecondAndTakesTheSessionsLaps) {
  LapSessionRaceElement::Config sessionConfig;
  LapSessionRaceElement::Settings sessionSettings;
  sessionSettings.Laps = 5;
  auto& session = Add<LapSessionRaceElement>(sessionConfig, &sessionSettings);
  // The lose cheat takes its lap count from this session, 5 here; without one the win test above
  // gets 100.
  m_race->SetSessionElement(&session);
  m_cheats->Activate(nullptr);
  R(0).fRaceTime = 80.0f;
  Pause(true);
  Press({"KEY_F2"});
  EXPECT_TRUE(m_race->EndRace);
  // An hour less a second is 3599 s. It is added to the race time, giving 3679, but replaces the
  // best lap.
  EXPECT_FLOAT_EQ(R(0).fRaceTime, 80.0f + 3599.0f);
  EXPECT_FLOAT_EQ(R(0).fBestLap, 3599.0f);
  EXPECT_EQ(R(0).iLap, 5);
  Pause(false);
  // The session element is destroyed in TearDown, so the race must let go of it before that.
  m_race->SetSessionElement(nullptr);
}

TEST_F(CheatsRaceElementTest, AnInactiveElementRegistersNothingAtThePause) {
  Pause(true);
  EXPECT_FALSE(m_cheats->ArePauseCheatsRegistered());
  EXPECT_EQ(GetCheatActions().Find(CheatsRaceElement::kWinRace), nullptr);
  Press({"KEY_F1"});
  EXPECT_FALSE(m_race->EndRace);
  Pause(false);
  // The lifetime cheats are there from construction, whatever the activation.
  EXPECT_NE(GetCheatActions().Find(CheatsRaceElement::kFreezeAI), nullptr);
}

TEST_F(CheatsRaceElementTest, TheLastLapCheatInATimedSessionSetsLapMinusOne) {
  struct Case {
    int laps;  // 0: no lap session
    // Laps count from zero, so the last of 5 laps is 4. Without a lap session there is no last lap
    // to go to, and the result is -1.
    int expected;
  } cases[] = {{0, -1}, {5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.laps);
    // Static because the element added in the loop lives on until TearDown, longer than a local of
    // this pass would.
    static LapSessionRaceElement::Config sessionConfig;
    static LapSessionRaceElement::Settings sessionSettings;
    sessionSettings.Laps = c.laps;
    if (c.laps > 0) m_race->SetSessionElement(&Add<LapSessionRaceElement>(sessionConfig, &sessionSettings));
    m_cheats->Activate(nullptr);
    Pause(true);
    Press({"KEY_F3"});
    Pause(false);
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(R(v).iLap, c.expected) << v;
      EXPECT_FLOAT_EQ(R(v).fRaceTime, 3.0f);
      EXPECT_EQ(m_play.Highest(v), c.expected);
    }
    m_race->SetSessionElement(nullptr);
  }
}

TEST_F(CheatsRaceElementTest, TheTimeCheatDoesNothingWithoutTheCheatConfiguration) {
  // The test rests on there being no cheat configuration, so it stops here if another test left
  // one behind.
  ASSERT_FALSE(GlobalCheats::HasInstance() && GlobalCheats::GetInstance()->GetConfig() != nullptr);
  Press({"KEY_F4"});
  EXPECT_EQ(m_race->GetFastForwardSteps(), 0);
  Press({"KEY_F4"});
  EXPECT_EQ(m_race->GetFastForwardSteps(), 0);
  // The race's own setter: multiplier - 1 extra steps, left alone in stand-by.
  m_race->SetFastForward(3);
  EXPECT_EQ(m_race->GetFastForwardSteps(), 2);
  m_race->StandBy = true;
  // Outside stand-by a multiplier of 1 would give 0 extra steps; the 2 that remain show that the
  // call was ignored.
  m_race->SetFastForward(1);
  EXPECT_EQ(m_race->GetFastForwardSteps(), 2);
}

// One key both freezes and releases: the first press takes the computer riders out of the physics
// world, the second puts them back. They are added by hand first, so that there is something to
// take out.
TEST_F(CheatsRaceElementTest, FreezingTwicePutsEveryComputerRiderBackAndNeverTouchesTheHuman) {
  for (int v = 0; v < 3; ++v) {
    ASSERT_NE(V(v).GetPhysicsComponent(), nullptr);
    V(v).GetPhysicsComponent()->AddToWorld();
  }
  Press({"KEY_F5"});
  EXPECT_TRUE(V(0).GetPhysicsComponent()->IsInWorld());
  EXPECT_FALSE(V(1).GetPhysicsComponent()->IsInWorld());
  EXPECT_FALSE(V(2).GetPhysicsComponent()->IsInWorld());
  // Taken out between the two presses, so a release that put back all vehicles instead of the
  // computer riders would be caught.
  V(0).GetPhysicsComponent()->RemoveFromWorld();  // the human's own state is left as it is
  Press({"KEY_F5"});
  EXPECT_FALSE(V(0).GetPhysicsComponent()->IsInWorld());
  EXPECT_TRUE(V(1).GetPhysicsComponent()->IsInWorld());
  EXPECT_TRUE(V(2).GetPhysicsComponent()->IsInWorld());
}

TEST_F(CheatsRaceElementTest, TheDestroyedElementLeavesNoCheatInTheTable) {
  m_cheats->Activate(nullptr);
  Pause(true);
  ASSERT_NE(GetCheatActions().Find(CheatsRaceElement::kWinRace), nullptr);
  // Destroys the element in the middle of a pause, without the exit event that would normally
  // remove the pause cheats. TearDown calls Clear once more, on a list that is already empty.
  Clear();
  // Covers the pause cheats and the lifetime ones alike, and relies on the ids being consecutive
  // from kWinRace to kGlobalFastForward.
  for (KIV::int32 id = CheatsRaceElement::kWinRace; id <= CheatsRaceElement::kGlobalFastForward; ++id) {
    EXPECT_EQ(GetCheatActions().Find(id), nullptr) << id;
  }
}

}  // namespace
