// The game-mode and race controller bases: the return from a race, "FSMParams" from one phase to the
// next, the ways of leaving a race, the retired flow and the second-pad dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/GameModeMacroController.h"
#include "flow/macro/PackageRecords.h"
#include "flow/tests/GameModeTestFakes.h"
#include "genericlib/events/EventRegistry.h"
#include "hud/OverprintManager.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/GVariant.h"
#include "gamedata/options/Options.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/options/DefaultVehicleBoxSettingsModule.h"

namespace controller_base_tests {

using Labels = std::vector<std::string>;

using flowtest::FakeMenu;

// Stands in for a concrete game mode: each of the three hooks logs its name in call order, so a
// test can check which hook the base ran and when.
class RecordingGameMode : public GameModeMacroController {
 public:
  using GameModeMacroController::GameModeMacroController;
  void StartGame() override { calls.push_back("StartGame"); }
  void ExitToRace(FSMText64& out) override {
    calls.push_back("ExitToRace");
    // The text differs from the menu's own label, so a test can tell that the transition came from
    // this override and was not the incoming label passed through.
    out.Assign("EXIT_TO_RACE_QUICKRACE");
  }
  void SendReturnLabel() override { calls.push_back("SendReturnLabel"); }
  Labels calls;
};

TEST(GameModeControllerTest, OnlyAReturnFromARaceSendsTheReturnLabel) {
  struct Case {
    const char* entry;
    bool sends;
  };
  // The last two rows are the near misses: "fromrace" shows that the match is case sensitive, and
  // a null entry must be accepted and count as no return from a race.
  const Case cases[] = {{"FromRace", true},        {"FromRace_Forced", true}, {"FromRace_RetiredFromEvent", true},
                        {"FromRace_ForcedToMain", true}, {"START_GAME", false}, {"QUICKRACE", false},
                        {"fromrace", false},       {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry != nullptr ? c.entry : "(null)");
    // A new mode for each case keeps the call log empty, so one case's hook can't satisfy the
    // next.
    RecordingGameMode mode(nullptr);
    FSMText64 out;
    // Gives the mode a stored exit transition first; without it the last check of the loop would
    // have nothing to find unchanged.
    mode.HandleMenuLabel("EXIT_BACK", out);
    // The result is true for every entry, so only the call log tells a return from a race apart
    // from the rest.
    EXPECT_TRUE(mode.ClearExitTransition(c.entry));
    EXPECT_EQ(mode.calls, c.sends ? Labels{"SendReturnLabel"} : Labels{});
    EXPECT_STREQ(mode.GetExitTransition().c_str(), "EXIT_BACK") << "the exit transition is not cleared";
  }
}

TEST(GameModeControllerTest, StartGameStaysAndExitToRaceLeavesWithTheSessionKey) {
  RecordingGameMode mode(nullptr);
  FSMText64 out;
  // False means that the menu stays where it is; a label that leaves returns true and puts its
  // transition in the out parameter.
  EXPECT_FALSE(mode.HandleMenuLabel("START_GAME", out));
  EXPECT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_QUICKRACE");
  EXPECT_TRUE(mode.HandleMenuLabel("EXIT_BACK", out));
  EXPECT_STREQ(out.c_str(), "EXIT_BACK");
  // "EXIT_BACK" adds nothing to the log: it goes through as it came, without a hook.
  EXPECT_EQ(mode.calls, (Labels{"StartGame", "ExitToRace"}));
}

// The parameters a game mode's menu had go into its package and come back into the next controller
// made from that package, then into its menu machine.
TEST(GameModeControllerTest, FSMParamsTravelThroughThePackageAndAreReplayed) {
  FakeMenu first;
  DynamicMetadataClass package("GameModePackage");
  {
    RecordingGameMode mode(nullptr);
    mode.DeclareExitTransitionProperty(&package);
    // Declaring again on the same package must add nothing, so the count stays at 2 and doesn't
    // become 4.
    mode.DeclareExitTransitionProperty(&package);
    EXPECT_EQ(package.GetPropertyCount(), 2) << "\"FSMParams\" and \"ExitTransition\", once";
    // Both properties are declared before the package is allocated, and values are stored only
    // after that.
    ASSERT_TRUE(package.Allocate());
    mode.SetParameterHandler(&first);
    first.SetParameter("IsLastWeekend", true);
    // A false value matters here: it must travel as an entry of its own and not be dropped as if
    // it had never been set.
    first.SetParameter("IsQuickMode", false);
    // The mode is destroyed at the end of this block, so whatever the next one knows must have
    // come through the package.
    mode.StoreExitTransition(&package, nullptr);
  }
  RecordingGameMode next(&package);
  // Checked before a menu is attached: the constructor alone has already read the two entries from
  // the package.
  ASSERT_EQ(next.GetParameters().Parameters.Count(), 2);
  FakeMenu second;
  // Attaching the handler is what replays the restored parameters; the second menu was never given
  // them directly.
  next.SetParameterHandler(&second);
  EXPECT_TRUE(second.Has("IsLastWeekend", true));
  EXPECT_TRUE(second.Has("IsQuickMode", false));
}

// A restore copies exactly the stored entries: a short stored list after a long one leaves no
// entries of the long one behind.
TEST(GameModeControllerTest, RestoringCopiesAtMostTheStoredCount) {
  FSMParameterList stored;
  DynamicMetadataClass package("Package");
  ASSERT_TRUE(DeclarePackageRecord(&package, "FSMParams", FSMParameterList::GetMetadata()));
  ASSERT_TRUE(package.Allocate());
  // The list is still empty at this point. Its single entry is added further down, and the restore
  // is expected to find it, so the package has to reach this list itself and not a snapshot of it.
  ASSERT_TRUE(StorePackageRecord(&package, "FSMParams", &stored));
  FSMParameterList into;
  // Forty old entries against one stored: a restore that only overwrote from the front would leave
  // 39 behind, and the count below would still be 40.
  for (int i = 0; i < 40; ++i) {
    FSMParameter parameter;
    parameter.Name.Assign("Old");
    into.Parameters.PushBack(parameter);
  }
  FSMParameter one;
  one.Name.Assign("Save");
  one.Value = true;
  stored.Parameters.PushBack(one);
  EXPECT_TRUE(RestoreFSMParameters(&package, into));
  ASSERT_EQ(into.Parameters.Count(), 1);
  EXPECT_STREQ(into.Parameters[0].Name.c_str(), "Save");

  DynamicMetadataClass empty("Empty");
  EXPECT_FALSE(RestoreFSMParameters(&empty, into)) << "a package without the list";
  // A failed restore still empties the target: the one entry from the restore before is gone, so a
  // caller never goes on with old parameters.
  EXPECT_EQ(into.Parameters.Count(), 0);
  EXPECT_FALSE(RestoreFSMParameters(nullptr, into));
}

// Runs a started race against a fake menu that takes both its labels and its parameters. The menu
// is declared before the race, so it is destroyed after it and the race's pointer to it stays
// good.
class RaceControllerTest : public ::testing::Test {
 protected:
  class TestRace : public OfflineRaceMacroController {
   public:
    using OfflineRaceMacroController::OfflineRaceMacroController;
    int GetLocalPlayerCount() const override { return players; }
    // Two players by default, because the second-pad dialog doesn't open for one.
    int players = 2;
  };
  RaceControllerTest() {
    m_race.SetLabelHandler(&m_menu);
    m_race.SetParameterHandler(&m_menu);
    m_race.Start();
  }
  ~RaceControllerTest() override {
    m_race.Stop();
    // The dialog manager is shared by the whole process, so a dialog left open here would still be
    // there for the next test.
    DialogManager::GetInstance()->CloseAllMessages();
  }
  // Raises an event by its path, as the game would, and gives the node back afterwards. A failed
  // assertion leaves only this helper, not the calling test.
  static void Fire(const char* path) {
    EventRegistry* registry = EventRegistry::GetInstance();
    ASSERT_NE(registry, nullptr);
    EventRegistry::EventNode* node = registry->AcquireNode(path, 0, false);
    ASSERT_NE(node, nullptr);
    node->Fire(nullptr, nullptr);
    registry->ReleaseNode(node);
  }
  // Fills in the answer to a dialog. The race doesn't react at once: it looks at the response in
  // its next Update.
  static void Answer(AsyncMessageResponse& response, const char* answer) {
    response.SetResponse(CObjectId(answer), KIV::GVariant());
  }

  FakeMenu m_menu;
  TestRace m_race{nullptr};
};

TEST_F(RaceControllerTest, LeavingTheRaceTakesTheTransitionOfItsExitReason) {
  // Indexed by the exit reason, so the order is part of the check: reason 3 must give
  // "RETIRED_FROM_EVENT". Reason 9 falls back to the same plain exit as reason 0. The loop bound
  // and this table must change together.
  const char* const expected[] = {"EXIT_LEAVE_RACE",    "FORCED_EXIT", "FORCED_EXIT_TO_MAIN",
                                  "RETIRED_FROM_EVENT", "EXIT_PROFILE", "EXIT_INVITE",
                                  "EXIT_SESSION_ERROR", "EXIT_ERROR",  "EXIT_ERROR_HOST_ALONE",
                                  "EXIT_LEAVE_RACE"};
  for (KIV::int32 reason = 0; reason <= 9; ++reason) {
    SCOPED_TRACE(reason);
    m_race.SetExitReason(reason);
    FSMText64 out;
    EXPECT_TRUE(m_race.HandleMenuLabel("EXIT_LEAVE_RACE", out));
    EXPECT_STREQ(out.c_str(), expected[reason]);
    EXPECT_STREQ(m_race.GetExitTransition().c_str(), expected[reason]);
  }
  // The profile and invitation requests give their reasons.
  m_race.SetExitReason(0);
  // The loop left the reason at 9, hence the reset to 0 just before: the reason read next can only
  // come from this request.
  m_race.OnProfileChangeRequest();
  EXPECT_EQ(m_race.GetExitReason(), BaseRaceMacroController::kExitProfileChange);
  m_race.OnInviteRequest();
  EXPECT_EQ(m_race.GetExitReason(), BaseRaceMacroController::kExitInvite);
  // Both labels carry the fake menu's "post " mark, unlike "GoToRetiredFlow" in the retired test,
  // which is recorded without it.
  EXPECT_EQ(m_menu.labels, (Labels{"post ProfileChangeLabel", "post InviteRequestLabel"}));
}

TEST_F(RaceControllerTest, ARetiredPlayerWithBothParametersAbsentEndsTheRaceForAll) {
  FSMText64 out;
  // False although the reason is set: the retired flow is a step within the menu, not yet an exit
  // from the race.
  EXPECT_FALSE(m_race.HandleMenuLabel("END_RACE_RETIRED", out));
  EXPECT_EQ(m_race.GetExitReason(), BaseRaceMacroController::kExitRetiredFromEvent);
  EXPECT_EQ(m_menu.labels, Labels{"GoToRetiredFlow"});
  EXPECT_TRUE(m_menu.Has("IsPlayerRetired", true));
  EXPECT_TRUE(m_menu.Has("IsLastStage", true)) << "absent parameters count as set";
  EXPECT_TRUE(m_menu.Has("AreAllRetired", true));

  FakeMenu others;
  others.SetParameter("IsLastPlayer", true);
  // One of the two parameters being false is enough: "IsLastPlayer" is true, yet "IsLastStage"
  // must come out false.
  others.SetParameter("AreAllOthersRetired", false);
  m_race.SetParameterHandler(&others);
  m_race.SetLabelHandler(&others);
  EXPECT_FALSE(m_race.HandleMenuLabel("END_RACE_RETIRED", out));
  EXPECT_FALSE(others.Has("IsLastStage", true)) << "others still ride";
  EXPECT_EQ(others.labels, Labels{"GoToRetiredFlow"});
}

TEST_F(RaceControllerTest, TheSecondPadDialogOpensOnlyForTwoPlayersOutsideLoading) {
  m_race.players = 1;
  // Each refusal breaks one condition and keeps the others, so a failure points at the rule that
  // was lost.
  m_race.OnPadDisconnected(1);
  EXPECT_FALSE(m_race.IsPadDialogOpen()) << "one player";
  m_race.players = 2;
  m_race.OnPadDisconnected(0);
  EXPECT_FALSE(m_race.IsPadDialogOpen()) << "the first pad";
  // Loading and unloading are told to the race by events alone; each start needs its end before
  // the dialog can open again.
  Fire("Race/StartLoading");
  EXPECT_TRUE(m_race.IsLoading());
  m_race.OnPadDisconnected(1);
  EXPECT_FALSE(m_race.IsPadDialogOpen()) << "while loading";
  Fire("Race/EndLoading");
  Fire("Race/StartUnloading");
  m_race.OnPadDisconnected(1);
  EXPECT_FALSE(m_race.IsPadDialogOpen()) << "while unloading";
  Fire("Race/EndUnloading");
  // The same call that was refused before now opens the dialog, which shows that the phases had
  // blocked it and nothing else.
  m_race.OnPadDisconnected(1);
  EXPECT_TRUE(m_race.IsPadDialogOpen());
}

TEST_F(RaceControllerTest, GoingBackAsksToLeaveAndNoAsksForThePadAgain) {
  m_race.OnPadDisconnected(1);
  ASSERT_TRUE(m_race.IsPadDialogOpen());
  // An Update without an answer must leave the dialog open; the zero time step shows that no time
  // has to pass.
  m_race.Update(0.0f);
  EXPECT_TRUE(m_race.IsPadDialogOpen()) << "not answered yet";
  Answer(m_race.GetPadResponse(), "GO_BACK");
  m_race.Update(0.0f);
  EXPECT_FALSE(m_race.IsPadDialogOpen());
  ASSERT_TRUE(m_race.IsLeaveDialogOpen());
  Answer(m_race.GetLeaveResponse(), "NO");
  // One Update does both: it closes the leave question and opens the pad dialog again.
  m_race.Update(0.0f);
  EXPECT_FALSE(m_race.IsLeaveDialogOpen());
  EXPECT_TRUE(m_race.IsPadDialogOpen()) << "asked again";
  // The second round needs its own answer: the earlier "GO_BACK" must not still count for the
  // reopened dialog.
  Answer(m_race.GetPadResponse(), "GO_BACK");
  m_race.Update(0.0f);
  Answer(m_race.GetLeaveResponse(), "YES");
  m_race.Update(0.0f);
  // Exactly one label after two rounds: neither going back nor "NO" sends anything, only "YES"
  // does.
  EXPECT_EQ(m_menu.labels, Labels{"LeaveRaceLabel"});
  EXPECT_FALSE(m_race.IsPadDialogOpen());
}

TEST_F(RaceControllerTest, TheRaceIsTheHudsContextAndAsMacroControllerKnowsItsKind) {
  // The fixture has already started the race, and the race made itself the context in doing so.
  EXPECT_EQ(OverprintManager::GetInstance()->GetContext(), &m_race);
  EXPECT_EQ(AsMacroController(&m_race), &m_race);
  EXPECT_TRUE(m_race.GetClassID().IsA(BaseRaceMacroController::s_ClassID));
  EXPECT_EQ(AsMacroController(nullptr), nullptr);
}

TEST(RaceControllerBoxTest, EachRaceHasItsOwnPitBoxSettingsForItsLengthOnly) {
  OfflineRaceMacroController first(nullptr);
  first.Start();
  IVehicleBoxSettingsModule* box = FindModuleOf<IVehicleBoxSettingsModule>(&first);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box, first.GetVehicleBoxSettings());
  EXPECT_EQ(DefaultVehicleBoxSettingsModule::GetGlobal(), box) << "the pit box pages reach it while the race runs";
  EXPECT_EQ(FindModuleOf<ILeaveBoxDispatcher>(&first), &first.GetLeaveBoxDispatcher()) << "and the leave-box requests";
  EXPECT_EQ(FindModuleOf<ISkipTimeModule>(&first), &first.GetSkipTime()) << "and the skipped time's counter";
  EXPECT_FALSE(first.GetSkipTime().IsCounting());
  // From here on the old settings pointer is not used again; the checks ask the lookups instead,
  // which must all come back null.
  first.Stop();
  EXPECT_EQ(FindModuleOf<IVehicleBoxSettingsModule>(&first), nullptr);
  EXPECT_EQ(FindModuleOf<ILeaveBoxDispatcher>(&first), nullptr);
  EXPECT_EQ(DefaultVehicleBoxSettingsModule::GetGlobal(), nullptr);
  // The next race starts with fresh settings; a race destroyed without Stop takes its own along.
  {
    // Left without Stop on purpose: the end of the block makes the destructor withdraw the
    // settings.
    OfflineRaceMacroController second(nullptr);
    second.Start();
    ASSERT_NE(DefaultVehicleBoxSettingsModule::GetGlobal(), nullptr);
    EXPECT_EQ(DefaultVehicleBoxSettingsModule::GetGlobal(), FindModuleOf<IVehicleBoxSettingsModule>(&second));
  }
  EXPECT_EQ(DefaultVehicleBoxSettingsModule::GetGlobal(), nullptr);
}

// The race listens to the menus' options while it runs, and not a moment longer: a change after the
// race reaches nothing of it.
TEST(RaceControllerOptionsTest, TheRaceListensToTheOptionsOnlyWhileItRuns) {
  GameData::Options record;
  DefaultOptionsModule options(&record);
  CMacroController menu(nullptr);
  // The options hang on a controller of their own, and the race is handed no link to it.
  menu.AddModule(&options);
  {
    OfflineRaceMacroController race(nullptr);
    EXPECT_EQ(race.GetVideoOptionsListener(), nullptr);
    race.Start();
    ASSERT_NE(race.GetVideoOptionsListener(), nullptr);
    options.NotifyListeners();
    EXPECT_NE(OverprintManager::GetInstance(), nullptr);
    race.Stop();
    EXPECT_EQ(race.GetVideoOptionsListener(), nullptr);
    // Started again and then destroyed while running, so the notification after the block meets a
    // listener that went away without Stop.
    race.Start();
    EXPECT_NE(race.GetVideoOptionsListener(), nullptr) << "a race started again listens again";
  }
  // The race went without Stop: its listener went with it.
  options.NotifyListeners();
  menu.RemoveModule(&options);
}

// The draw counter is global, so it is first brought to 1. Two pauses take it to -1, one resume to
// 0, which is still hidden, and the second to 1, which is visible. The resume without its flag
// then lowers it to 0.
TEST(PauseGameTest, PauseTwiceResumeOnceStaysHiddenAndAResumeWithoutItsFlagLowers) {
  while (GetOverprintDrawCounter() > 1) EnableOverprintDraw(false);
  while (GetOverprintDrawCounter() < 1) EnableOverprintDraw(true);
  EXPECT_TRUE(PauseGame(1)) << "no race: nothing was paused before";
  PauseGame(1);
  ResumeGame(true);
  EXPECT_FALSE(IsOverprintDrawVisible());
  ResumeGame(true);
  EXPECT_TRUE(IsOverprintDrawVisible());
  ResumeGame(false);
  EXPECT_EQ(GetOverprintDrawCounter(), 0) << "a resume without its flag withdraws";
  // Puts the counter back to 1, so that later tests find drawing enabled.
  EnableOverprintDraw(true);
}

}  // namespace controller_base_tests

namespace controller_base_tests {

// During a race only the players' game maps steer: slot 0, and slot 1 with two players; the
// disconnection dialog switches them all off until the pad is back; leaving the race gives every
// device its map again.
class PlayersRace : public OfflineRaceMacroController {
 public:
  using OfflineRaceMacroController::OfflineRaceMacroController;
  int GetLocalPlayerCount() const override { return players; }
  int players = 1;
};

TEST(RaceControllerInputTest, OnlyThePlayersMapsAreOnDuringTheRace) {
  KIV::CEngine engine;
  ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  KIV::CInputManager& input = *engine.GetInputManager();
  // Every slot gets a map, so a slot that reads as off was switched off and isn't merely empty.
  for (int slot = 0; slot < KIV::kInputDeviceCount; ++slot) ASSERT_GT(input.CreateActionMap("GameActionMap", slot), 0);
  const KIV::CInputActionMap& maps = app.GetInputActionMap();
  // Writes one digit per slot with slot 0 on the left: "11000" means that slots 0 and 1 steer and
  // the other three don't.
  auto on = [&] {
    std::string slots;
    for (int slot = 0; slot < KIV::kInputDeviceCount; ++slot) slots += maps.IsEnabled(slot) ? '1' : '0';
    return slots;
  };
  struct Case {
    int players;
    const char* during;
  } const cases[] = {{1, "10000"}, {2, "11000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    FakeMenu menu;
    PlayersRace race(nullptr);
    // Set before Start, since the maps are already checked right after it.
    race.players = c.players;
    race.SetLabelHandler(&menu);
    race.SetParameterHandler(&menu);
    race.Start();
    EXPECT_EQ(on(), c.during);
    // Sent in both cases: with two players it turns "11000" into "00000", with one it must leave
    // "10000" alone.
    race.OnPadDisconnected(1);
    if (c.players == 2) {
      EXPECT_EQ(on(), "00000") << "nobody steers while the players are asked";
      race.GetPadResponse().SetResponse(CObjectId("PRESS_START"), KIV::GVariant());
      race.Update(0.0f);
      EXPECT_EQ(on(), c.during) << "the pad is back";
    } else {
      EXPECT_EQ(on(), c.during) << "one player: no dialog";
    }
    race.Stop();
    // All five maps are on again, which is also the state from which the next case starts.
    EXPECT_EQ(on(), "11111");
  }
  DialogManager::GetInstance()->CloseAllMessages();
  // The app is a local object, so the global pointer to it is cleared before it goes out of scope.
  CZL_App::SetApp(nullptr);
}

}  // namespace controller_base_tests
