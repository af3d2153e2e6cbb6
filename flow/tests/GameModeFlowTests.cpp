// The offline game modes on the sample database: the quick race's weekend from its first session to
// its end (next sessions, skipped sessions, single races, forced exits), split screen and the second
// pad, the saved headers, the instant-action race; the time attack's and real events' labels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/dialogs/DialogManager.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/PackageRecords.h"
#include "flow/macro/RacePhaseAccess.h"
#include "flow/modes/ChampionshipMacroController.h"
#include "flow/modes/QuickRaceMacroController.h"
#include "flow/modes/RealEventsMacroController.h"
#include "flow/modes/TimeAttackMacroController.h"
#include "career/stats/GameStats.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/results/EventResult.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "kiv/meta/GVariant.h"
#include "gamedata/profile/VoiceOverData.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/ModuleInterfaces.h"
#include "modules/audio/VoiceOverModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/results/GameStatsModule.h"
#include "modules/saves/SaveHeaders.h"
#include "savesystem/module/BaseSaveHeader.h"
#include "vehicle/VehicleCfg.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "flow/states/VideoState.h"
#include "kiv/tests/LogCapture.h"
#include "modules/game/RealEventsModule.h"

namespace game_mode_flow_tests {

using Labels = std::vector<std::string>;

using flowtest::FakeMenu;

using flowtest::FakeResources;

class FakeHeaders : public ISaveHeaderModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetHeader(SaveGame::BaseSaveHeader* value) override {
    header = value;
    loadable = false;
  }
  void SetLoadable(bool value) override { loadable = value; }
  bool IsLoadable() override { return loadable; }
  SaveGame::BaseSaveHeader* GetHeader() override { return header; }
  SaveGame::BaseSaveHeader* header = nullptr;
  bool loadable = false;
};
const ClassID FakeHeaders::s_ClassID("GameModeFlowTestHeaders", &ISaveHeaderModule::s_ClassID);

// What the race sounds were told: each mode's number, each race's end.
class RecordingSounds : public ISoundProviderConfig {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetMode(KIV::int32 mode) override { modes.push_back(mode); }
  void SetRaceProgress(bool over, KIV::int32 index, KIV::int32 place) override {
    raceOver = over;
    eventIndex = index;
    position = place;
  }
  void Apply() override { ++applied; }
  std::vector<KIV::int32> modes;
  bool raceOver = false;
  KIV::int32 eventIndex = -7, position = 0;
  int applied = 0;
};
const ClassID RecordingSounds::s_ClassID("GameModeFlowTestSounds", &ISoundProviderConfig::s_ClassID);

class GameModeFlowTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // The main menu's side of the chain: the modules every game mode finds behind it.
    m_menu.AddModule(&m_resources);
    m_menu.AddModule(&m_headers);
  }
  void TearDown() override {
    m_menu.RemoveModule(&m_resources);
    m_menu.RemoveModule(&m_headers);
    if (KIV::TSingleton<DialogManager>::HasInstance()) DialogManager::GetInstance()->CloseAllMessages();
    gdtest::SampleDbTest::TearDown();
  }
  // A weekend on the sample track of Aldoria with the session set.
  static void Choose(GameData::QuickRaceConfig& config, const char* sessionSet, int players = 1) {
    GameData::PlayerChoice& choice = config.m_PlayerChoice;
    choice.SetCategoryId(CObjectId("MX1"));
    choice.RosterId = CObjectId("ROSTER_MX1");
    choice.NumPlayers = players;
    choice.SetPilotId(0, CObjectId("PIL_01"));
    if (players > 1) choice.SetPilotId(1, CObjectId("PIL_02"));
    choice.SetWeekendId(CObjectId("WE_ALDORIA"));
    config.m_oRaceOptions.SetWeekendSession(CObjectId(sessionSet));
  }
  static std::string Session(const GameData::QuickRaceConfig& config) {
    const CObjectId id = config.m_PlayerChoice.CurrentWeekendSessionId;
    for (const char* name : {"FreePractice", "Qualifying", "Race1", "Race2"}) {
      if (id == CObjectId(name)) return name;
    }
    return "?";
  }

  CMacroController m_menu{nullptr};
  FakeResources m_resources;
  FakeHeaders m_headers;
  FakeMenu m_fsm;
};

TEST_F(GameModeFlowTest, AWeekendRunsSessionBySessionToItsEnd) {
  struct Case {
    const char* sessionSet;
    Labels sessions;     // the session raced before each return, with the transition to its race
    Labels returns;      // the label of each return
    bool startedAtEnd;   // the header's started flag after the last session
  };
  const Case cases[] = {
      {"SESSION_SET_RACE",
       {"Race1 EXIT_TO_RACE_SESSION", "Race2 EXIT_TO_RACE_SESSION"},
       {"GoToNextSession", "GoToWeekendEnd"},
       false},
      // A single race is not a weekend to resume: its header keeps the flag for the game progression.
      {"SESSION_SET_SINGLE_RACE", {"Race1 EXIT_TO_RACE_SESSION"}, {"GoToWeekendEndGameProgOnly"}, true},
      {"SESSION_SET_FULL",
       {"FreePractice EXIT_TO_FREE_PRACTICE", "Qualifying EXIT_TO_QUALIF_UNIQUE", "Race1 EXIT_TO_RACE_SESSION",
        "Race2 EXIT_TO_RACE_SESSION"},
       {"GoToNextSession", "GoToNextSession", "GoToNextSession", "GoToWeekendEnd"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sessionSet);
    m_resources.calls.clear();
    QuickRaceMacroController mode(nullptr);
    mode.SetLabelHandler(&m_fsm);
    Choose(mode.GetConfig(), c.sessionSet);
    mode.StartGame();
    EXPECT_TRUE(mode.GetSaveHeader().IsStarted);
    Labels raced;
    Labels returned;
    Labels resources;
    for (size_t race = 0; race < c.sessions.size() + 1 && mode.GetConfig().GetEventStatus() != GameData::kEventFinished; ++race) {
      FSMText64 out;
      ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
      EXPECT_EQ(GetCurrentInRaceResultsSlot(), &mode.GetConfig().m_pInRaceResults);
      raced.push_back(Session(mode.GetConfig()) + " " + out.c_str());
      mode.OnReturnFromRace("FromRace");
      returned.push_back(mode.GetReturnLabel());
      m_fsm.labels.clear();
      EXPECT_TRUE(mode.ClearExitTransition("FromRace"));
      EXPECT_EQ(m_fsm.labels, Labels{mode.GetReturnLabel()}) << "the menus hear the return once";
      EXPECT_EQ(GetCurrentInRaceResultsSlot(), nullptr);
      if (returned.back() == "GoToWeekendEnd" || returned.back() == "GoToWeekendEndGameProgOnly") break;
    }
    EXPECT_EQ(raced, c.sessions);
    EXPECT_EQ(returned, c.returns);
    EXPECT_EQ(mode.GetSaveHeader().IsStarted, c.startedAtEnd);
    // The menu lets its 3D resources go only while the next session follows.
    ASSERT_EQ(m_resources.calls.size(), c.returns.size());
    for (size_t i = 0; i < c.returns.size(); ++i) {
      EXPECT_EQ(m_resources.calls[i], c.returns[i] == "GoToNextSession" ? "release" : "keep");
    }
  }
}

TEST_F(GameModeFlowTest, ASkippedSessionIsPassedOverWithoutReachingTheMenu) {
  QuickRaceMacroController mode(nullptr);
  mode.SetLabelHandler(&m_fsm);
  Choose(mode.GetConfig(), "SESSION_SET_FULL");
  mode.StartGame();
  ASSERT_EQ(Session(mode.GetConfig()), "FreePractice");
  // The player skips to the first race: qualifying is simulated on the way.
  mode.GetConfig().SkipToSession(CObjectId("Race1"));
  mode.OnReturnFromRace("FromRace");
  EXPECT_STREQ(mode.GetReturnLabel(), "GoToNextSession");
  EXPECT_EQ(Session(mode.GetConfig()), "Race1");
  const GameData::EventContainer* weekend = mode.GetConfig().m_pWeekendContainer;
  ASSERT_NE(weekend, nullptr);
  ASSERT_NE(weekend->GetRowResults(1), nullptr);
  EXPECT_GT(weekend->GetRowResults(1)->GetUsedCount(), 0) << "the qualifying has its simulated times";
}

TEST_F(GameModeFlowTest, ARaceLeftByForceAbandonsTheWeekend) {
  struct Case {
    const char* entry;
    const char* label;
  };
  for (const Case& c : {Case{"FromRace_Forced", "Exit_Race"}, Case{"FromRace_ForcedToMain", "ExitRace_ForcedToMain"}}) {
    SCOPED_TRACE(c.entry);
    QuickRaceMacroController mode(nullptr);
    mode.SetLabelHandler(&m_fsm);
    Choose(mode.GetConfig(), "SESSION_SET_RACE");
    mode.StartGame();
    FSMText64 out;
    mode.HandleMenuLabel("EXIT_TO_RACE", out);
    mode.OnReturnFromRace(c.entry);
    EXPECT_STREQ(mode.GetReturnLabel(), c.label);
    EXPECT_EQ(mode.GetConfig().GetEventStatus(), GameData::kEventFinished) << "the weekend is given up";
    m_fsm.labels.clear();
    mode.ClearExitTransition(c.entry);
    EXPECT_EQ(m_fsm.labels, Labels{c.label});
  }
}

TEST_F(GameModeFlowTest, PreStartWeekendStartsItAndChoosesTheSaveBySessionSet) {
  struct Case {
    const char* sessionSet;
    const char* label;
  };
  for (const Case& c : {Case{"SESSION_SET_SINGLE_RACE", "StartWeekendNoSave"}, Case{"SESSION_SET_RACE", "StartWeekendSave"},
                        Case{"SESSION_SET_FULL", "StartWeekendSave"}}) {
    SCOPED_TRACE(c.sessionSet);
    m_fsm.labels.clear();
    QuickRaceMacroController mode(nullptr);
    mode.SetLabelHandler(&m_fsm);
    Choose(mode.GetConfig(), c.sessionSet);
    FSMText64 out;
    EXPECT_FALSE(mode.HandleMenuLabel("PRE_START_WEEKEND", out)) << "the menus stay";
    EXPECT_STREQ(out.c_str(), c.label);
    EXPECT_EQ(m_fsm.labels, Labels{c.label});
    EXPECT_TRUE(mode.GetConfig().IsStarted);
    EXPECT_TRUE(mode.GetSaveHeader().IsStarted);
  }
  // Without menus the weekend goes to its race at once and no label is sent.
  QuickRaceMacroController direct(nullptr);
  Choose(direct.GetConfig(), "SESSION_SET_RACE");
  FSMText64 out;
  direct.HandleMenuLabel("PRE_START_WEEKEND", out);
  EXPECT_EQ(GetCurrentInRaceResultsSlot(), &direct.GetConfig().m_pInRaceResults) << "left for the race";
  SetCurrentInRaceResultsSlot(nullptr);
}

TEST_F(GameModeFlowTest, TwoPlayersLeaveOnceForTheSplitScreenRace) {
  QuickRaceMacroController mode(nullptr);
  mode.SetLabelHandler(&m_fsm);
  Choose(mode.GetConfig(), "SESSION_SET_RACE", 2);
  mode.StartGame();
  // Before the race the second pad going asks the players.
  mode.OnPadDisconnected(0);
  EXPECT_FALSE(mode.IsPadDialogOpen()) << "the first pad";
  mode.OnPadDisconnected(1);
  ASSERT_TRUE(mode.IsPadDialogOpen());
  mode.Update(0.0f);
  EXPECT_TRUE(mode.IsPadDialogOpen()) << "not answered yet";
  mode.GetPadResponse().SetResponse(CObjectId("GO_BACK"), KIV::GVariant());
  m_fsm.labels.clear();
  mode.Update(0.0f);
  EXPECT_FALSE(mode.IsPadDialogOpen());
  EXPECT_EQ(m_fsm.labels, Labels{"ExitRace_ForcedToMain"});

  FSMText64 out;
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_SPLITSCREEN");
  EXPECT_FALSE(mode.IsSplitScreenArmed());
  // The race has its own dialog now: the mode asks no more.
  mode.OnPadDisconnected(1);
  EXPECT_FALSE(mode.IsPadDialogOpen());
}

TEST_F(GameModeFlowTest, TheSavedHeaderChoosesBetweenANewAndALoadedWeekend) {
  struct Case {
    const char* name;
    bool started;
    const char* savedRider;  // the rider the loaded header names
    const char* label;
    bool loadable;
  };
  const Case cases[] = {
      {"no weekend saved or a finished one", false, "PIL_01", "GoToNewWeekend", false},
      {"a weekend in progress", true, "PIL_01", "GoToNewOrLoadSelection", true},
      {"its rider is gone from the database", true, "PIL_GONE", "GoToMissingSavedDLC", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickRaceMacroController mode(nullptr);
    mode.SetLabelHandler(&m_fsm);
    SaveGame::QuickRaceSaveHeader& header = mode.GetSaveHeader();
    ASSERT_EQ(m_headers.header, &header) << "the mode's header is the one the save screens show";
    // What the save system reads into the header from the saved package.
    header.IsStarted = c.started;
    header.PilotHash = CObjectId(c.savedRider);
    header.TeamId = CObjectId("TEAM_VORTA");
    m_fsm.labels.clear();
    FSMText64 out;
    EXPECT_FALSE(mode.HandleMenuLabel("HEADERS_LOADED", out));
    EXPECT_EQ(m_fsm.labels, Labels{c.label});
    EXPECT_EQ(m_headers.loadable, c.loadable);
    m_fsm.labels.clear();
    EXPECT_FALSE(mode.HandleMenuLabel("RESET_HEADERS", out));
    EXPECT_EQ(m_fsm.labels, Labels{"GoToHeadersResetDone"});
    EXPECT_FALSE(header.IsStarted);
  }
  EXPECT_EQ(m_headers.header, nullptr) << "the mode took its header back when it ended";
}

// The race in front of a game mode finds the mode's modules, which work on the mode's own records;
// the race options start from the context the player kept for the mode.
TEST_F(GameModeFlowTest, TheRaceFindsTheModesModulesOnItsRecords) {
  GameData::RaceOptionsContextSettingsSet kept;
  DynamicMetadataClass package("MainMenuPackage");
  ASSERT_TRUE(DeclarePackageRecord(&package, "RaceOptionsContextSettingsSet",
                                   GameData::RaceOptionsContextSettingsSet::GetMetadata()));
  ASSERT_TRUE(package.Allocate());
  ASSERT_TRUE(StorePackageRecord(&package, "RaceOptionsContextSettingsSet", &kept));
  {
    QuickRaceMacroController mode(&package);
    OfflineRaceMacroController race(nullptr);
    EXPECT_EQ(FindModuleOf<IPlayerChoices>(&race), &mode.GetPlayerChoices());
    EXPECT_EQ(FindModuleOf<IRaceOptionsModule>(&race), &mode.GetRaceOptions());
    EXPECT_EQ(FindModuleOf<IInRaceResults>(&race), &mode.GetInRaceResults());
    EXPECT_EQ(FindModuleOf<IResultsModule>(&race), &mode.GetResults());
    EXPECT_EQ(mode.GetPlayerChoices().GetPlayerChoice(), &mode.GetConfig().m_PlayerChoice);
    EXPECT_EQ(mode.GetRaceOptions().GetRaceOptions(), &mode.GetConfig().m_oRaceOptions);
    CObjectId gameMode;
    mode.GetPlayerChoices().GetGameModeId(gameMode);
    EXPECT_EQ(gameMode, CObjectId("Official_QuickRace"));
    EXPECT_EQ(mode.GetRaceOptions().GetContextId(), CObjectId("OfficialQuickRaceContext"));
    EXPECT_NE(kept.FindSettings(CObjectId("OfficialQuickRaceContext")), nullptr) << "the context is kept for next time";
  }
  EXPECT_EQ(FindModuleOf<IPlayerChoices>(&m_menu), nullptr) << "the mode took its modules away";
  {
    TimeAttackMacroController mode(&package);
    OfflineRaceMacroController race(nullptr);
    EXPECT_EQ(FindModuleOf<IPlayerChoices>(&race), &mode.GetPlayerChoices());
    EXPECT_NE(FindModuleOf<ITimeAttackResultsModule>(&race), nullptr);
    CObjectId gameMode;
    mode.GetPlayerChoices().GetGameModeId(gameMode);
    EXPECT_EQ(gameMode, CObjectId("TimeAttack"));
    EXPECT_EQ(mode.GetRaceOptions().GetContextId(), CObjectId("TimeAttackContext"));
  }
  {
    RealEventsMacroController mode(&package);
    CObjectId gameMode;
    mode.GetPlayerChoices().GetGameModeId(gameMode);
    EXPECT_EQ(gameMode, CObjectId("RealEvents"));
    EXPECT_EQ(mode.GetRaceOptions().GetContextId(), CObjectId("RealEventsContext"));
    EXPECT_EQ(FindModuleOf<IInRaceResults>(&mode), &mode.GetInRaceResults());
  }
}

// The statistics hear which mode runs, and each race hands them the mode's choices and results.
TEST_F(GameModeFlowTest, TheStatisticsFollowTheModeAndItsRaces) {
  class RecordingStats : public GameStatsModule {
   public:
    RecordingStats() : GameStatsModule(nullptr, nullptr) {}
    void SetContext(IPlayerChoices* choices, IInRaceResults* results, IParticipantsModule* participants,
                    IRaceOptionsModule* raceOptions) override {
      GameStatsModule::SetContext(choices, results, participants, raceOptions);
      contexts.push_back({choices, results, raceOptions});
    }
    void SetStatsGameMode(const CObjectId& gameMode) override { modes.push_back(gameMode); }
    struct Context {
      IPlayerChoices* choices;
      IInRaceResults* results;
      IRaceOptionsModule* raceOptions;
    };
    std::vector<Context> contexts;
    std::vector<CObjectId> modes;
  };
  RecordingStats stats;
  m_menu.AddModule(&stats);
  {
    QuickRaceMacroController mode(nullptr);
    OfflineRaceMacroController race(nullptr);
    race.Start();
    ASSERT_EQ(stats.contexts.size(), 1u);
    EXPECT_EQ(stats.contexts[0].choices, &mode.GetPlayerChoices());
    EXPECT_EQ(stats.contexts[0].results, &mode.GetInRaceResults());
    EXPECT_EQ(stats.contexts[0].raceOptions, &mode.GetRaceOptions());
    race.Stop();
  }
  { TimeAttackMacroController mode(nullptr); }
  { RealEventsMacroController mode(nullptr); }
  EXPECT_EQ(stats.modes, (std::vector<CObjectId>{CObjectId("QuickRace"), CObjectId("TimeAttack"), CObjectId("RealEvents")}));
  m_menu.RemoveModule(&stats);
}

TEST_F(GameModeFlowTest, TheRaceSoundsLearnEachModesNumber) {
  {
    // Without a sound provider configuration the modes start all the same.
    QuickRaceMacroController mode(nullptr);
  }
  RecordingSounds sounds;
  m_menu.AddModule(&sounds);
  { QuickRaceMacroController mode(nullptr); }
  { ChampionshipMacroController mode(nullptr); }
  { TimeAttackMacroController mode(nullptr); }
  { RealEventsMacroController mode(nullptr); }
  EXPECT_EQ(sounds.modes, (std::vector<KIV::int32>{0, 4, 0})) << "quick race, championship, real events; none for the time attack";
  EXPECT_EQ(sounds.applied, 0) << "a mode's start applies nothing";
  m_menu.RemoveModule(&sounds);
}

TEST_F(GameModeFlowTest, AWeekendWithoutASessionToRaceStaysInTheMenus) {
  QuickRaceMacroController mode(nullptr);
  mode.SetLabelHandler(&m_fsm);
  FSMText64 out("EXIT_TO_RACE");
  EXPECT_FALSE(mode.HandleMenuLabel("EXIT_TO_RACE", out)) << "nothing was started";
  EXPECT_TRUE(out.IsEmpty());
}

// Leaving for a race makes the weekend's in-race record: a copy of the weekend the race writes into,
// apart from the weekend itself. The race takes its settings from the record's session, marks the
// record when it is left, and the game mode lets the record go once it is back.
TEST_F(GameModeFlowTest, TheRaceWritesIntoACopyOfTheWeekendAndIsBuiltFromItsSession) {
  QuickRaceMacroController mode(nullptr);
  mode.SetLabelHandler(&m_fsm);
  // The main menu's options, as its package hands them over.
  GameData::Options options;
  mode.GetConfig().m_pOptions = &options;
  Choose(mode.GetConfig(), "SESSION_SET_RACE");
  mode.StartGame();
  GameData::EventContainer* weekend = mode.GetConfig().m_pWeekendContainer;
  ASSERT_NE(weekend, nullptr);
  ASSERT_NE(weekend->EventInProgress, nullptr);
  FSMText64 out;
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));

  GameData::InRaceResults* record = mode.GetConfig().m_pInRaceResults;
  ASSERT_NE(record, nullptr);
  InRaceResultsModule& results = mode.GetInRaceResults();
  GameData::EventContainer* copy = results.GetWorkingCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy, record->GetResultsContainer());
  EXPECT_EQ(results.GetTargetContainer(), weekend);
  EXPECT_NE(copy, weekend);
  EXPECT_EQ(copy->GetClassKey(), weekend->GetClassKey());
  ASSERT_NE(copy->EventInProgress, nullptr) << "the session being raced is in the copy too";
  EXPECT_NE(copy->EventInProgress, weekend->EventInProgress);
  EXPECT_EQ(copy->EventInProgress->GetClassKey(), CObjectId("Race1Container"));
  // The copy answers for the weekend before anything is committed.
  EXPECT_TRUE(results.HoldsEvent(GameData::ContainerClass::WeekendContainer, true));
  EXPECT_EQ(results.GetCurrentSessionIndex(GameData::ContainerClass::WeekendContainer), weekend->CurrentEvent);
  EXPECT_EQ(results.GetNextSessionIndex(GameData::ContainerClass::WeekendContainer), weekend->NextEvent);
  GameData::EventResult* written = copy->EventInProgress->Results;
  ASSERT_NE(written, nullptr);
  ASSERT_NE(weekend->EventInProgress->Results, nullptr);
  EXPECT_NE(written, weekend->EventInProgress->Results);
  const int weekendUsed = weekend->EventInProgress->Results->GetUsedCount();
  written->AddParticipant(ParticipantId(CObjectId("Player9")));
  EXPECT_EQ(weekend->EventInProgress->Results->GetUsedCount(), weekendUsed) << "the weekend stays as it was";

  {
    OfflineRaceMacroController race(nullptr);
    race.Start();
    EXPECT_EQ(GetInRaceResultsHolder(), record);
    const CAbsRaceSettings& settings = GetRaceSettingsRecord();
    EXPECT_EQ(settings.Track, mode.GetConfig().m_PlayerChoice.TrackId);
    ASSERT_GT(settings.Partecipant.Count(), 1) << "the player and the roster's riders";
    int players = 0;
    for (const CVehicleCfg* rider : settings.Partecipant) {
      players += rider != nullptr && rider->GetDriverId() == CObjectId("PIL_01") ? 1 : 0;
    }
    EXPECT_EQ(players, 1) << "the player's rider races once";
    race.RaceExitStep();
    EXPECT_TRUE(record->IsMarked());
    EXPECT_EQ(copy->EventInProgress, nullptr) << "the copy's session went back to its pool";
    race.Stop();
    EXPECT_EQ(GetRaceSettingsRecord().Partecipant.Count(), 0) << "no rider outlasts the race";
  }
  EXPECT_STREQ(mode.GetReturnLabel(), "GoToNextSession");
  m_fsm.labels.clear();
  mode.ClearExitTransition("FromRace");
  EXPECT_EQ(m_fsm.labels, Labels{"GoToNextSession"});
  EXPECT_EQ(mode.GetConfig().m_pInRaceResults, nullptr);
  EXPECT_EQ(results.GetWorkingCopy(), nullptr);
  EXPECT_FALSE(results.HoldsEvent(GameData::ContainerClass::WeekendContainer, true)) << "the results are the weekend's again";

  // The next session's race gets a record of its own.
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
  ASSERT_NE(mode.GetConfig().m_pInRaceResults, nullptr);
  EXPECT_FALSE(mode.GetConfig().m_pInRaceResults->IsMarked());
  ASSERT_NE(results.GetWorkingCopy(), nullptr);
  ASSERT_NE(results.GetWorkingCopy()->EventInProgress, nullptr);
  EXPECT_EQ(results.GetWorkingCopy()->EventInProgress->GetClassKey(), CObjectId("Race2Container"));
  SetCurrentInRaceResultsSlot(nullptr);
}

// While the quick race runs, the voice-over lines' conditions read its chosen track and the player's
// place; its records leave with it.
TEST_F(GameModeFlowTest, TheQuickRaceLendsTheVoiceOverItsTrackAndPlace) {
  GameData::VoiceOverData data;
  VoiceOverModule voice(&data);
  m_menu.AddModule(&voice);
  {
    QuickRaceMacroController mode(nullptr);
    EXPECT_EQ(voice.GetPluginCount(), 2);
    const auto* preview = KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.TrackPreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_pObject, &data.m_TrackPreviewVoiceOverData);
    EXPECT_NE(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.CutScene"), nullptr);
    Choose(mode.GetConfig(), "SESSION_SET_RACE");
    mode.GetConfig().m_PlayerChoice.TrackId = CObjectId("TRK_ALDORIA_HILLS");
    voice.FillPlugins();
    EXPECT_EQ(data.m_TrackPreviewVoiceOverData.CurrentTrackId, CObjectId("TRK_ALDORIA_HILLS"));
  }
  EXPECT_EQ(voice.GetPluginCount(), 0);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.TrackPreview"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.CutScene"), nullptr);
  m_menu.RemoveModule(&voice);
}

// Each race's machine learns whether its session opens the player's weekend and whether the riders
// choose their gates first.
TEST_F(GameModeFlowTest, TheRaceMachineKnowsTheFirstSessionAndTheGateSelection) {
  struct Row {
    const char* session;
    bool first;
    bool gates;
  };
  const Row rows[] = {{"FreePractice", true, false}, {"Qualifying", false, false}, {"Race1", false, true},
                      {"Race2", false, true}};
  QuickRaceMacroController mode(nullptr);
  mode.SetLabelHandler(&m_fsm);
  Choose(mode.GetConfig(), "SESSION_SET_FULL");
  mode.StartGame();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.session);
    ASSERT_EQ(Session(mode.GetConfig()), row.session);
    OfflineRaceMacroController race(nullptr);
    FakeMenu fsm;
    race.SetParameterHandler(&fsm);
    ASSERT_NE(fsm.list.Find("IsFirstSession"), nullptr);
    EXPECT_EQ(fsm.list.Find("IsFirstSession")->Value, row.first);
    ASSERT_NE(fsm.list.Find("GoToGateSelection"), nullptr);
    EXPECT_EQ(fsm.list.Find("GoToGateSelection")->Value, row.gates);
    mode.OnReturnFromRace("FromRace");
  }
}

// The race hands the game mode behind it the way it was left; only an error leaves the game mode out
// and saves nothing. Leaving to the main menu also saves the game progression.
TEST(RaceExitStepTest, TheGameModeBehindTheRaceHearsHowItWasLeft) {
  class RecordingMode : public GameModeMacroController {
   public:
    using GameModeMacroController::GameModeMacroController;
    void OnReturnFromRace(const char* label) override {
      heard.push_back(label);
      m_szReturnLabel.Assign("GoToNextSession");
    }
    Labels heard;
  };
  struct Case {
    KIV::int32 reason;
    const char* heard;  // null: the game mode is left out
  };
  const Case cases[] = {{BaseRaceMacroController::kExitNone, "FromRace"},
                        {BaseRaceMacroController::kExitForced, "FromRace_Forced"},
                        {BaseRaceMacroController::kExitForcedToMain, "FromRace_ForcedToMain"},
                        {BaseRaceMacroController::kExitRetiredFromEvent, "FromRace_RetiredFromEvent"},
                        {BaseRaceMacroController::kExitSessionError, "FromRace"},
                        {BaseRaceMacroController::kExitProfileChange, "FromRace"},
                        {BaseRaceMacroController::kExitInvite, "FromRace"},
                        {BaseRaceMacroController::kExitError, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    RecordingMode mode(nullptr);
    OfflineRaceMacroController race(nullptr);
    FakeMenu fsm;
    race.SetParameterHandler(&fsm);
    race.SetExitReason(c.reason);
    race.RaceExitStep();
    EXPECT_EQ(mode.heard, c.heard != nullptr ? Labels{c.heard} : Labels{});
    const FSMParameter* saveMode = fsm.list.Find("SaveGameMode");
    ASSERT_NE(saveMode, nullptr);
    EXPECT_FALSE(saveMode->Value) << "these modes keep no save of their own";
    ASSERT_NE(fsm.list.Find("Save"), nullptr);
    EXPECT_EQ(fsm.list.Find("Save")->Value, c.heard != nullptr);
    const FSMParameter* progression = fsm.list.Find("SaveGameProgression");
    EXPECT_EQ(progression != nullptr && progression->Value, c.reason == BaseRaceMacroController::kExitForcedToMain);
  }
}

TEST(InstantActionRandomTest, TheGeneratorIsTheLinearCongruentialOne) {
  QuickRaceMacroController::SeedRandom(0);
  std::vector<unsigned> values;
  for (int i = 0; i < 5; ++i) values.push_back(QuickRaceMacroController::NextRandom());
  EXPECT_EQ(values, (std::vector<unsigned>{38, 7719, 21238, 2437, 8855}));
  QuickRaceMacroController::SeedRandom(0xFFFFFFFFu);
  EXPECT_LE(QuickRaceMacroController::NextRandom(), 0x7FFFu);
}

TEST_F(GameModeFlowTest, TheInstantActionRaceIsDrawnFromTheCategory) {
  // The main menu leaves with the instant action (any case): its package names it.
  DynamicMetadataClass package("MainMenuPackage");
  CMacroController main(nullptr);
  main.DeclareExitTransitionProperty(&package);
  ASSERT_TRUE(package.Allocate());
  FSMText64 out;
  main.HandleMenuLabel("Exit_To_Instant_Action", out);
  main.StoreExitTransition(&package, nullptr);

  QuickRaceMacroController::SeedRandom(0);
  QuickRaceMacroController mode(&package);
  EXPECT_TRUE(mode.IsQuickMode());
  const GameData::PlayerChoice& choice = mode.GetConfig().m_PlayerChoice;
  EXPECT_EQ(choice.CategoryId, CObjectId("MX1"));
  EXPECT_EQ(choice.NumPlayers, 1);
  EXPECT_EQ(choice.RosterId, CObjectId("ROSTER_MX1"));
  // 38 mod 23 starts the walk at the sixteenth rider (PIL_16): the last one walked is the fifteenth.
  EXPECT_EQ(choice.GetPilotId(0), CObjectId("PIL_15"));
  // 7719 mod 2: the championship's second track.
  EXPECT_EQ(choice.TrackId, CObjectId("TRK_BRENNLAND_QUARRY"));
  EXPECT_EQ(mode.GetConfig().m_oRaceOptions.GetLapsCount(), 5);
  EXPECT_TRUE(mode.GetConfig().m_oRaceOptions.IsForcingLaps());
  FakeMenu fsm;
  mode.SetParameterHandler(&fsm);
  ASSERT_NE(fsm.list.Find("IsQuickMode"), nullptr);
  EXPECT_TRUE(fsm.list.Find("IsQuickMode")->Value);

  QuickRaceMacroController normal(nullptr);
  EXPECT_FALSE(normal.IsQuickMode());

  // With the profile, a rider it keeps locked is never drawn: the same walk ends on the rider before it.
  GameData::MyZEProfileData data;
  GameData::UnlockableItem& locked = data.Unlockables[data.Unlockables.Count() - 1];
  ASSERT_TRUE(locked.Id.IsEmpty()) << "a free slot of the sample's unlockables";
  locked.Id = CObjectId("PIL_15");
  locked.IsUnlocked = false;
  MyZEProfileModule profile(&data);
  m_menu.AddModule(&profile);
  QuickRaceMacroController::SeedRandom(0);
  {
    QuickRaceMacroController withProfile(&package);
    EXPECT_EQ(withProfile.GetConfig().m_PlayerChoice.GetPilotId(0), CObjectId("PIL_14"));
  }
  m_menu.RemoveModule(&profile);
}

TEST_F(GameModeFlowTest, TheTimeAttackRunsItsSessionAndRecordsIt) {
  TimeAttackMacroController mode(nullptr);
  mode.SetLabelHandler(&m_fsm);
  GameData::PlayerChoice& choice = mode.GetConfig().m_PlayerChoice;
  choice.SetCategoryId(CObjectId("MX1"));
  choice.RosterId = CObjectId("ROSTER_MX1");
  choice.SetPilotId(0, CObjectId("PIL_01"));
  choice.SetWeekendId(CObjectId("WE_ALDORIA"));
  FSMText64 out;
  EXPECT_FALSE(mode.HandleMenuLabel("START_TIME_ATTACK", out));
  EXPECT_EQ(m_fsm.labels, Labels{"TimeAttackStarted"});
  EXPECT_EQ(choice.CurrentWeekendSessionId, CObjectId("TimeAttack"));
  EXPECT_EQ(mode.GetConfig().ParticipantsList_.GetUsed(), 1) << "the player alone";
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_STREQ(out.c_str(), "EXIT_TO_TIME_ATTACK");
  EXPECT_EQ(GetCurrentInRaceResultsSlot(), &mode.GetConfig().m_pInRaceResults);
  // The session's kind has no creator: its record makes the copy itself.
  ASSERT_NE(mode.GetConfig().m_pInRaceResults, nullptr);
  ASSERT_NE(mode.GetInRaceResults().GetWorkingCopy(), nullptr);
  EXPECT_EQ(mode.GetInRaceResults().GetWorkingCopy()->GetClassKey(), CObjectId("TimeAttackContainer"));
  EXPECT_TRUE(mode.GetInRaceResults().HoldsEvent(GameData::ContainerClass::TimeAttackContainer, true));
  struct Case {
    const char* entry;
    const char* label;
  };
  for (const Case& c : {Case{"FromRace", "GoToTimeAttackEnd"}, Case{"FromRace_Forced", "Exit_Race"},
                        Case{"FromRace_ForcedToMain", "ExitRace_ForcedToMain"}}) {
    SCOPED_TRACE(c.entry);
    m_resources.calls.clear();
    mode.OnReturnFromRace(c.entry);
    EXPECT_STREQ(mode.GetReturnLabel(), c.label);
    EXPECT_EQ(m_resources.calls, Labels{"keep"});
  }
  EXPECT_EQ(mode.GetConfig().m_Container.CurrentState, GameData::FSM_END) << "given up at last";
  mode.ClearExitTransition("FromRace");
  EXPECT_EQ(GetCurrentInRaceResultsSlot(), nullptr);
  EXPECT_EQ(mode.GetConfig().m_pInRaceResults, nullptr);
}

// The laps and bests of a time attack last as long as the time attack: another run (the results
// page's retry) adds to them. The player's best starts from the track's saved records, unless a
// faster lap of this time attack is held.
TEST_F(GameModeFlowTest, ATimeAttacksBestsLastItsRunsAndItsPlayersBestStartsFromTheTracksSavedRecord) {
  GameStats::TracksRecordStats tracks;
  tracks.TrackRecords.Resize(2);
  tracks.TrackRecords[0].Id = CObjectId("TRK_OTHER").ToUInt64();
  tracks.TrackRecords[1].Id = CObjectId("TRK_ALDORIA_HILLS").ToUInt64();
  auto add = [&tracks](int list, float time) {
    GameStats::TrackRecord record;
    record.UsedCar = CObjectId("BIKE_REC").ToUInt64();
    record.RecordTime = time;
    tracks.TrackRecords[list].Records.PushBack(record);
  };
  add(0, 50.0f);  // another track's
  add(1, 63.0f);
  add(1, -1.0f);  // no time
  add(1, 61.5f);
  FSMText64 out;
  struct Lap {
    bool valid;
    float time;
  };
  struct Case {
    const char* name;
    bool records;
    std::vector<Lap> laps;      // ridden in the first run
    float bestAtRetry;          // the player's best when the second run starts
    bool recordsBike;           // the best lap is still the record's, on its bike
  };
  const Case cases[] = {
      {"no saved record", false, {}, TimeAttackLap::kNoTime, false},
      {"the record stands", true, {{true, 62.0f}, {false, 58.0f}}, 61.5f, true},
      {"a faster lap beats it", true, {{true, 62.0f}, {true, 60.0f}}, 60.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.records) dblib::GetStatisticsRegistry().Register("GameStats::TracksRecordStats", &tracks, nullptr);
    {
      TimeAttackMacroController mode(nullptr);
      mode.SetLabelHandler(&m_fsm);
      mode.GetConfig().m_PlayerChoice.SetCategoryId(CObjectId("MX1"));
      TimeAttackResultsModule& results = mode.GetTimeAttackResults();
      mode.HandleMenuLabel("START_TIME_ATTACK", out);
      EXPECT_EQ(results.GetBestLap()->Valid, c.records);
      EXPECT_FLOAT_EQ(results.GetBestLap()->LapTime, c.records ? 61.5f : TimeAttackLap::kNoTime);
      if (c.records) {
        EXPECT_EQ(*results.GetRiderId(), CObjectId("PIL_01"));
        EXPECT_EQ(*results.GetVehicleId(), CObjectId("BIKE_REC"));
      }
      EXPECT_FALSE(results.GetSessionBest()->Valid) << "no lap ridden yet";
      int number = 0;
      float sessionBest = TimeAttackLap::kNoTime;
      for (const Lap& lap : c.laps) {
        results.OnLapEnd(lap.valid, ++number, lap.time);
        if (lap.valid && lap.time < sessionBest) sessionBest = lap.time;
      }
      mode.OnReturnFromRace("FromRace_RetiredFromEvent");
      // The retry starts the next run of the same time attack.
      mode.HandleMenuLabel("START_TIME_ATTACK", out);
      EXPECT_EQ(results.GetLapCount(false), static_cast<int>(c.laps.size()));
      EXPECT_FLOAT_EQ(results.GetSessionBest()->LapTime, sessionBest);
      EXPECT_FLOAT_EQ(results.GetBestLap()->LapTime, c.bestAtRetry);
      EXPECT_EQ(*results.GetVehicleId() == CObjectId("BIKE_REC"), c.recordsBike);
    }
    dblib::GetStatisticsRegistry().Unregister(&tracks);
  }
}

// Until the selection pages choose them, a time attack takes its rider and track from the category.
TEST_F(GameModeFlowTest, ATimeAttackWithNothingChosenRidesTheCategorysFirstRiderAndTrack) {
  TimeAttackMacroController mode(nullptr);
  mode.SetLabelHandler(&m_fsm);
  GameData::PlayerChoice& choice = mode.GetConfig().m_PlayerChoice;
  choice.SetCategoryId(CObjectId("MX1"));
  choice.SetPilotId(0, CObjectId());
  FSMText64 out;
  mode.HandleMenuLabel("START_TIME_ATTACK", out);
  EXPECT_EQ(choice.GetPilotId(0), CObjectId("PIL_01"));
  EXPECT_EQ(choice.TrackId, CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_EQ(choice.WeekendId, CObjectId("WE_ALDORIA"));
  EXPECT_EQ(mode.GetConfig().ParticipantsList_.GetUsed(), 1) << "the player rides";
  // A rider the player chose stays.
  TimeAttackMacroController chosen(nullptr);
  chosen.GetConfig().m_PlayerChoice.SetCategoryId(CObjectId("MX1"));
  chosen.GetConfig().m_PlayerChoice.SetPilotId(0, CObjectId("PIL_03"));
  chosen.StartGame();
  EXPECT_EQ(chosen.GetConfig().m_PlayerChoice.GetPilotId(0), CObjectId("PIL_03"));
}

TEST_F(GameModeFlowTest, TheRealEventsAnswerTheirLabels) {
  struct Case {
    const char* label;
    const char* sent;
    bool leaves;
  };
  const Case cases[] = {
      {"HEADERS_LOADED", "SAVE_GoToNewWeek", false},   {"RESET_HEADERS", "SAVE_HeadersResetDone", false},
      {"LOADED_WEEK", "SAVE_GoToLoadedWeek", false},   {"START_WEEKEND", "WeekendStarted", false},
      {"PRE_START_WEEKEND", "StartWeekendSave", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RealEventsMacroController mode(nullptr);
    mode.SetLabelHandler(&m_fsm);
    m_headers.loadable = true;
    m_fsm.labels.clear();
    FSMText64 out;
    EXPECT_EQ(mode.HandleMenuLabel(c.label, out), c.leaves);
    EXPECT_EQ(m_fsm.labels, Labels{c.sent});
    if (std::string(c.label) == "HEADERS_LOADED") {
      EXPECT_FALSE(m_headers.loadable);
    }
  }
  {
    // An event with no session to race leaves the mode instead of waiting on the way to its race.
    RealEventsMacroController empty(nullptr);
    empty.SetLabelHandler(&m_fsm);
    m_fsm.labels.clear();
    FSMText64 out;
    EXPECT_FALSE(empty.HandleMenuLabel("EXIT_TO_RACE", out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(m_fsm.labels, Labels{"Exit_Race"});
    SetCurrentInRaceResultsSlot(nullptr);
  }
  RealEventsMacroController mode(nullptr);
  Choose(mode.GetConfig(), "SESSION_SET_RACE");
  mode.GetConfig().StartNew();
  FSMText64 out;
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_LOAD_WEEKEND", out));
  EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_SESSION");
  m_resources.calls.clear();
  mode.OnReturnFromRace("FromRace_Forced");
  EXPECT_STREQ(mode.GetReturnLabel(), "Exit_Race");
  EXPECT_NE(mode.GetConfig().GetEventStatus(), GameData::kEventFinished) << "nothing is abandoned";
  EXPECT_TRUE(m_resources.calls.empty());
  mode.OnReturnFromRace("FromRace");
  EXPECT_STREQ(mode.GetReturnLabel(), "GoToWeekendEnd");
  EXPECT_EQ(m_resources.calls, Labels{"keep"});
  SetCurrentInRaceResultsSlot(nullptr);
}

// The real events of the sample database, with more that name what the database lacks or hold no
// valid kind, target, lap count or AI level: those are left out, each said with the file and the field.
class RealEventsFlowTest : public GameModeFlowTest {
 protected:
  void EditDatabase() override {
    InsertBeforeClose("DB_RealEvents.xml", "</RealEvents>",
                      "<RealEvent Key=\"RE_NOWHERE\" Category_Key=\"MX1\" Track_Key=\"TRK_NOWHERE\" "
                      "WeekendSession_Key=\"SESSION_SET_SINGLE_RACE\" Pilot_Key=\"PIL_01\"><Kind_Val>0</Kind_Val>"
                      "<LapsCount_Val>1</LapsCount_Val></RealEvent>"
                      "<RealEvent Key=\"RE_NO_LAPS\" Category_Key=\"MX1\" Track_Key=\"SampleTrack\" "
                      "WeekendSession_Key=\"SESSION_SET_SINGLE_RACE\" Pilot_Key=\"PIL_01\"><Kind_Val>2</Kind_Val>"
                      "<LapsCount_Val>0</LapsCount_Val></RealEvent>"
                      "<RealEvent Key=\"RE_ODD_KIND\" Category_Key=\"MX1\" Track_Key=\"SampleTrack\" "
                      "WeekendSession_Key=\"SESSION_SET_SINGLE_RACE\" Pilot_Key=\"PIL_01\"><Kind_Val>7</Kind_Val>"
                      "<LapsCount_Val>1</LapsCount_Val></RealEvent>"
                      "<RealEvent Key=\"RE_LATE\" Category_Key=\"MX1\" Track_Key=\"SampleTrack\" "
                      "WeekendSession_Key=\"SESSION_SET_SINGLE_RACE\" Pilot_Key=\"PIL_01\"><Kind_Val>0</Kind_Val>"
                      "<GoldTarget_Val>-3</GoldTarget_Val><LapsCount_Val>1</LapsCount_Val></RealEvent>"
                      "<RealEvent Key=\"RE_WILD_FIELD\" Category_Key=\"MX1\" Track_Key=\"SampleTrack\" "
                      "WeekendSession_Key=\"SESSION_SET_SINGLE_RACE\" Pilot_Key=\"PIL_01\"><Kind_Val>0</Kind_Val>"
                      "<LapsCount_Val>1</LapsCount_Val><AiDifficulty_Val>9</AiDifficulty_Val></RealEvent>");
  }
};

TEST_F(RealEventsFlowTest, TheDatabasesEventsAreListedAndTheOnesThatCannotBeRiddenAreLeftOutAndSaid) {
  kivtest::LogCapture capture("/GAME/MODES/REAL_EVENTS");
  RealEventsMacroController mode(nullptr);
  const std::string log = capture.Take();
  IRealEventsModule& events = mode.GetRealEvents();
  ASSERT_EQ(events.GetRealEventCount(), 3) << log;
  const CObjectId keys[3] = {CObjectId("RE_SAMPLE_SPRINT"), CObjectId("RE_SAMPLE_DUEL"), CObjectId("RE_SAMPLE_MUD")};
  for (int i = 0; i < 3; ++i) {
    const auto* record = static_cast<const RealEventRecord*>(events.GetRealEvent(i));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Key, keys[i]) << i;
    EXPECT_EQ(record->m_TrackId, CObjectId("SampleTrack"));
    EXPECT_EQ(record->m_iKind, i);
  }
  const auto* duel = static_cast<const RealEventRecord*>(events.GetRealEvent(1));
  EXPECT_EQ(duel->m_OpponentId, CObjectId("PIL_01"));
  EXPECT_FLOAT_EQ(duel->m_fTargets[0], 150.0f);
  EXPECT_FLOAT_EQ(duel->m_fTargets[2], 165.0f);
  for (const char* said : {"DB_RealEvents.xml: real event 3 ", "Track_Key is not valid", "DB_RealEvents.xml: real event 4 ",
                           "LapsCount_Val is not valid", "DB_RealEvents.xml: real event 5 ", "Kind_Val is not valid",
                           "DB_RealEvents.xml: real event 6 ", "GoldTarget_Val is not valid",
                           "DB_RealEvents.xml: real event 7 ", "AiDifficulty_Val is not valid"}) {
    EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
  }
  EXPECT_NE(log.find("3 real event(s) listed"), std::string::npos) << log;
}

// The event the player takes is the weekend he rides: its rider on its track, its sessions, laps and
// weather; its weekend starts at the first session and leaves for that session's race. Without a
// taken event nothing is changed or started and the way to the race leaves the mode.
TEST_F(RealEventsFlowTest, TheTakenEventIsTheWeekendThatStartsAndGoesToItsRace) {
  {
    RealEventsMacroController mode(nullptr);
    mode.SetLabelHandler(&m_fsm);
    mode.GetRealEvents().SelectRealEvent(1);
    m_fsm.labels.clear();
    FSMText64 out;
    EXPECT_FALSE(mode.HandleMenuLabel("PRE_START_WEEKEND", out));
    EXPECT_EQ(m_fsm.labels, Labels{"StartWeekendNoSave"});
    const GameData::QuickRaceConfig& config = mode.GetConfig();
    const GameData::PlayerChoice& choice = config.m_PlayerChoice;
    EXPECT_EQ(choice.CategoryId, CObjectId("MX1"));
    EXPECT_EQ(choice.NumPlayers, 1);
    EXPECT_EQ(choice.GetPilotId(0), CObjectId("PIL_12"));
    EXPECT_EQ(choice.RosterId, CObjectId("ROSTER_MX1"));
    EXPECT_EQ(choice.TrackId, CObjectId("SampleTrack"));
    EXPECT_EQ(choice.WeekendId, CObjectId("WE_SAMPLETRACK"));
    EXPECT_EQ(config.m_oRaceOptions.WeekendSession, CObjectId("SESSION_SET_SINGLE_RACE"));
    EXPECT_EQ(config.m_oRaceOptions.GetLapsCount(), 2);
    EXPECT_TRUE(config.m_oRaceOptions.IsForcingLaps());
    EXPECT_EQ(config.m_oRaceOptions.WeatherCondition, CObjectId("WC_SUNNY"));
    m_fsm.labels.clear();
    EXPECT_FALSE(mode.HandleMenuLabel("START_WEEKEND", out));
    EXPECT_EQ(m_fsm.labels, Labels{"WeekendStarted"});
    EXPECT_TRUE(config.IsStarted);
    EXPECT_EQ(Session(config), "Race1");
    out.Clear();
    EXPECT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
    EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_SESSION");
    mode.OnReturnFromRace("FromRace");
    EXPECT_STREQ(mode.GetReturnLabel(), "GoToWeekendEnd");
    SetCurrentInRaceResultsSlot(nullptr);
  }
  RealEventsMacroController none(nullptr);
  none.SetLabelHandler(&m_fsm);
  none.GetRealEvents().SelectRealEvent(-1);
  FSMText64 out;
  const CObjectId pilot = none.GetConfig().m_PlayerChoice.GetPilotId(0);
  none.HandleMenuLabel("PRE_START_WEEKEND", out);
  EXPECT_EQ(none.GetConfig().m_PlayerChoice.GetPilotId(0), pilot);
  none.HandleMenuLabel("START_WEEKEND", out);
  EXPECT_FALSE(none.GetConfig().IsStarted);
  m_fsm.labels.clear();
  out.Clear();
  EXPECT_FALSE(none.HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_EQ(m_fsm.labels, Labels{"Exit_Race"});
  SetCurrentInRaceResultsSlot(nullptr);
}

// The race's phase steps on a quick race of the sample weekend: the race is taken up as it loads and
// starts, its results go into the game mode's running session as they change, the player retires from
// the pause menu, the results become final and the race is left the retired way.
TEST_F(GameModeFlowTest, AQuickRaceLoadsStartsCollectsItsResultsAndIsLeftRetired) {
  // The track records behind the race (the main menu keeps them; here the game mode lends them).
  struct Records : IRecordsModule {
    const ClassID& GetClassID() const override {
      static const ClassID id("RacePhaseStepsTestRecords", &IRecordsModule::s_ClassID);
      return id;
    }
    void SubmitTime(const CObjectId& trackId, float time) override { submitted.emplace_back(trackId, time); }
    float GetBestTime(const CObjectId&) const override { return -1.0f; }
    std::vector<std::pair<CObjectId, float>> submitted;
  } records;
  RecordingSounds sounds;
  QuickRaceMacroController mode(nullptr);
  mode.AddModule(&records);
  mode.AddModule(&sounds);
  mode.SetLabelHandler(&m_fsm);
  Choose(mode.GetConfig(), "SESSION_SET_RACE");
  mode.StartGame();
  FSMText64 out;
  ASSERT_TRUE(mode.HandleMenuLabel("EXIT_TO_RACE", out));
  GameData::InRaceResults* record = mode.GetConfig().m_pInRaceResults;
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->GetCurrentRaceEvent(), nullptr);
  GameData::RaceResult* session = record->GetCurrentRaceEvent()->m_Data.Results;
  ASSERT_NE(session, nullptr);
  {
    OfflineRaceMacroController controller(nullptr);
    FakeMenu fsm;
    controller.SetParameterHandler(&fsm);
    controller.Start();
    const int riders = GetRaceSettingsRecord().Partecipant.Count();
    ASSERT_GT(riders, 2);
    // The race of the session's riders, the player first.
    auto race = std::make_unique<racetest::TestRace>();
    race->Init(&GetRaceSettingsRecord(), nullptr);
    ASSERT_EQ(race->GetParticipantCount(), riders);
    controller.FinaliseRace();
    controller.PrepareRace();
    controller.StartRace();
    // The computer riders finish one after the other; the player is still out on the track.
    CAbsVehicleData* player = nullptr;
    int place = 0;
    for (int i = 0; i < riders; ++i) {
      CAbsVehicleData* data = race->GetVehicleData(i);
      ASSERT_NE(data, nullptr);
      ASSERT_NE(data->Results, nullptr);
      if (data->IsFirstHuman || (player == nullptr && data->PilotHash == CObjectId("PIL_01"))) {
        player = data;
        continue;
      }
      CAbsVehicleResults& r = *data->Results;
      r.bFinish = true;
      r.m_bFinishedOnTrack = true;
      r.fRaceTime = 100.0f + 2.5f * static_cast<float>(riders - i);
      r.fBestLap = 50.0f;
      r.iLap = 2;
      r.iPos = riders - 1 - i;
      ++place;
    }
    ASSERT_NE(player, nullptr);
    race->Notify(237, 0);
    // The snapshot is the race's results, rider by rider in race order.
    const BaseRaceMacroController::ResultSnapshot& snapshot = controller.GetResultsSnapshot();
    ASSERT_EQ(snapshot.Count(), riders);
    for (int i = 0; i < riders; ++i) {
      SCOPED_TRACE(i);
      const CAbsVehicleData* data = race->GetVehicleData(i);
      EXPECT_EQ(snapshot[i].m_Participant, data->ParticipantHash);
      EXPECT_EQ(snapshot[i].m_fRaceTime, data->Results->fRaceTime);
      EXPECT_EQ(snapshot[i].m_iPosition, data->Results->iPos);
      EXPECT_EQ(snapshot[i].m_iIndex, data->Index);
      EXPECT_EQ((snapshot[i].m_Flags & BaseRaceMacroController::ResultRow::kValidTime) != 0, data->Results->HasValidTime());
      // ... and the session's results hold the same times.
      const auto* item = dynamic_cast<const GameData::QuickRaceItemResults*>(session->FindParticipant(data->ParticipantHash));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->IsTimeValid, data->Results->HasValidTime());
      if (item->IsTimeValid) {
        EXPECT_EQ(item->TotalTime, data->Results->fRaceTime);
      }
    }
    // A guard: a race that replays leaves the results alone.
    const float kept = race->GetVehicleData(1)->Results->fRaceTime;
    race->GetVehicleData(1)->Results->fRaceTime = 1.0f;
    race->Replay = true;
    race->Notify(237, 0);
    EXPECT_EQ(controller.GetResultsSnapshot()[1].m_fRaceTime, kept);
    race->Replay = false;
    race->GetVehicleData(1)->Results->fRaceTime = kept;

    // The finished race's wait for its results (notification 236) starts the race page's end scene:
    // the controller's event 1 to its observers, nothing on other notifications.
    struct EndScene : IObject {
      void OnNotify(IObject*, int kind, int) override { kinds.push_back(kind); }
      std::vector<int> kinds;
    } scene;
    controller.AddObserver(&scene);
    race->Notify(236, 0);
    race->Notify(241, 0);
    EXPECT_EQ(scene.kinds, (std::vector<int>{BaseRaceMacroController::kEventEndScene}));
    EXPECT_EQ(BaseRaceMacroController::kEventEndScene, 1);
    controller.RemoveObserver(&scene);

    // The player gives up on the pause menu.
    controller.SetPlayerRetired();
    EXPECT_EQ(controller.GetExitReason(), BaseRaceMacroController::kExitRetiredFromEvent);
    ASSERT_NE(fsm.list.Find("IsPlayerRetired"), nullptr);
    EXPECT_TRUE(fsm.list.Find("IsPlayerRetired")->Value);
    EXPECT_FALSE(player->Results->HasValidTime());
    race->EndRaceNow(false);
    // Final: the field in finishing order, the player retired after every rider with a time.
    ASSERT_GE(session->GetUsedCount(), riders);
    float previous = 0.0f;
    for (int i = 0; i < riders - 1; ++i) {
      SCOPED_TRACE(i);
      const auto* item = dynamic_cast<const GameData::QuickRaceItemResults*>(session->GetItem(i));
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(item->IsTimeValid);
      EXPECT_GT(item->TotalTime, previous);
      previous = item->TotalTime;
    }
    const int at = controller.FindPlayerEventIndex();
    ASSERT_GE(at, riders - 1);
    ASSERT_LT(at, 32);
    const auto* retired = dynamic_cast<const GameData::QuickRaceItemResults*>(session->GetItem(at));
    ASSERT_NE(retired, nullptr);
    EXPECT_EQ(retired->GetParticipant(), player->ParticipantHash);
    EXPECT_TRUE(retired->Retired);
    ASSERT_NE(fsm.list.Find("GoToParcFerme"), nullptr);
    EXPECT_FALSE(fsm.list.Find("GoToParcFerme")->Value) << "the player is not on the podium";
    ASSERT_NE(fsm.list.Find("PlayerBlackFlag"), nullptr);
    EXPECT_FALSE(fsm.list.Find("PlayerBlackFlag")->Value);
    // The race sounds heard the end once: over, the weekend's event, the retired player's place.
    EXPECT_EQ(sounds.applied, 1);
    EXPECT_TRUE(sounds.raceOver);
    ASSERT_NE(record->GetEvent(), nullptr);
    EXPECT_EQ(sounds.eventIndex, record->GetEvent()->CurrentEvent);
    EXPECT_EQ(sounds.position, at + 1);

    player->Results->fBestLap = 61.5f;
    controller.RaceExitStep();
    EXPECT_TRUE(record->IsMarked());
    ASSERT_NE(fsm.list.Find("Save"), nullptr);
    EXPECT_TRUE(fsm.list.Find("Save")->Value);
    // The race's end was handed on once: the player's best lap to the track records.
    EXPECT_EQ(records.submitted, (std::vector<std::pair<CObjectId, float>>{{mode.GetConfig().m_PlayerChoice.TrackId, 61.5f}}));
    controller.ExitRace();
    EXPECT_EQ(records.submitted.size(), 1u) << "a race's end is recorded once";
    EXPECT_FALSE(controller.KeepsCommonMenuSet()) << "back in the menus the race's menu set goes";
    EXPECT_TRUE(controller.KeepsModeMenuSets());
    controller.Stop();
    race.reset();
  }
  SetCurrentInRaceResultsSlot(nullptr);
  mode.RemoveModule(&records);
  mode.RemoveModule(&sounds);
}

// Without a race or a running event the steps skip what needs them.
TEST(RacePhaseStepsTest, WithoutARaceOrAnEventTheStepsDoNothingAndThePlayerIsNotFound) {
  OfflineRaceMacroController controller(nullptr);
  FakeMenu fsm;
  controller.SetParameterHandler(&fsm);
  controller.FinaliseRace();
  controller.PrepareRace();
  controller.StartRace();
  controller.UpdateResults(true);
  EXPECT_EQ(controller.GetResultsSnapshot().Count(), 0);
  EXPECT_EQ(controller.FindPlayerEventIndex(), 32);
  controller.OnRaceResultsFinal();
  ASSERT_NE(fsm.list.Find("GoToParcFerme"), nullptr);
  EXPECT_FALSE(fsm.list.Find("GoToParcFerme")->Value);
  controller.SetPlayerRetired();
  EXPECT_EQ(controller.GetExitReason(), BaseRaceMacroController::kExitRetiredFromEvent);
  controller.UsePauseCamera();
  controller.LeavePauseCamera();
  EXPECT_EQ(controller.ExitRace(), 0);
}

// The pause page's camera: the set "Pause Camera" is entered unless current, and left only when it is.
TEST(RacePhaseStepsTest, ThePauseCameraIsEnteredOnceAndLeftOnlyWhenCurrent) {
  struct Cameras : IRacePhaseAccess {
    bool IsCameraSetCurrent(CAbsRace&, const CObjectId& set) override { return current == set; }
    bool EnterCameraSet(CAbsRace&, const CObjectId& set) override {
      calls.push_back("enter");
      previous = current;
      current = set;
      return true;
    }
    void LeaveCameraSet(CAbsRace&) override {
      calls.push_back("leave");
      current = previous;
    }
    CObjectId current{"GameCameras"};
    CObjectId previous;
    Labels calls;
  } cameras;
  SetRacePhaseAccess(&cameras);
  racetest::TestRace race;
  OfflineRaceMacroController controller(nullptr);
  controller.UsePauseCamera();
  controller.UsePauseCamera();
  EXPECT_EQ(cameras.current, CObjectId("Pause Camera"));
  controller.LeavePauseCamera();
  controller.LeavePauseCamera();
  EXPECT_EQ(cameras.current, CObjectId("GameCameras"));
  EXPECT_EQ(cameras.calls, (Labels{"enter", "leave"}));
  SetRacePhaseAccess(nullptr);
}

// The menu preloads around a race: the race's set is kept while racing, the game mode's in the menus.
TEST(RacePhaseStepsTest, TheMenuPreloadsKeepTheRacesSetWhileRacingAndTheModesAfter) {
  struct Preload : IMenuResourcesPreload {
    const ClassID& GetClassID() const override {
      static const ClassID id("RacePhaseStepsTestPreload", &IMenuResourcesPreload::s_ClassID);
      return id;
    }
    bool PreloadSet(const CObjectId& context, bool) override { return Log("load", context); }
    bool PreloadSets(const KIV::CGrowableArray<CObjectId>& contexts, bool asynchronous) override {
      EXPECT_FALSE(asynchronous);
      for (const CObjectId& c : contexts) Log("load", c);
      return true;
    }
    bool UnloadSets(const CObjectId& context) override { return Log("unload", context); }
    bool IsBusy() const override { return false; }
    bool Log(const char* what, const CObjectId& context) {
      calls.push_back(std::string(what) + (context == CObjectId("CONTEXT_RACE") ? " race" : " mode"));
      return true;
    }
    Labels calls;
  } preload;
  class ModeWithMenus : public CMacroController {
   public:
    using CMacroController::CMacroController;
    bool GetMenuContext(CObjectId& out) const override {
      out = CObjectId("CONTEXT_MENU");
      return true;
    }
  };
  ModeWithMenus menus(nullptr);
  menus.AddModule(&preload);
  {
    OfflineRaceMacroController controller(nullptr);
    controller.Start();
    controller.StartRaceLoading();
    controller.RaceLoadingStepOne();
    controller.RaceLoadingStepTwo();
    EXPECT_EQ(preload.calls, (Labels{"unload mode", "load race"}));
    preload.calls.clear();
    controller.ExitRace();
    controller.StartRaceLoading();
    controller.RaceLoadingStepOne();
    controller.RaceLoadingStepTwo();
    EXPECT_EQ(preload.calls, (Labels{"unload race", "load mode"}));
    controller.Stop();
  }
  menus.RemoveModule(&preload);
}

}  // namespace game_mode_flow_tests

namespace game_mode_flow_tests {

// The menu music the videos stop and resume, found through the controller chain.
class VideoTestMusic : public IMusicGame {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Play(int) override { calls.push_back("play"); }
  void Stop() override { calls.push_back("stop"); }
  void Resume() override { calls.push_back("resume"); }
  Labels calls;
};
const ClassID VideoTestMusic::s_ClassID("GameModeFlowTestMusic", &IMusicGame::s_ClassID);

class VideoLabels : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  Labels labels;
};

// Each entry adds the chosen track's intro video; the menu music pauses while the state plays
// (here: its file is missing, so the state leaves at once) and comes back at its exit.
TEST_F(GameModeFlowTest, TheTrackVideoIsTheChosenTracksAndTheMusicPausesAroundIt) {
  QuickRaceMacroController mode(nullptr);
  VideoTestMusic music;
  ASSERT_TRUE(m_menu.AddModule(&music));
  Choose(mode.GetConfig(), "SESSION_SET_RACE");
  ASSERT_FALSE(mode.GetPlayerChoices().GetTrackId().IsEmpty());
  const DB::Track* track = DB::FindTrack(mode.GetPlayerChoices().GetTrackId());
  ASSERT_NE(track, nullptr);
  VideoLabels machine;
  TrackVideoState state(&machine, "TrackVideo", &mode);
  state.SetExitTransition(KIV::TString<char>("VIDEO_DONE"));
  state.SetStopMusic(true);
  for (int entry = 1; entry <= 2; ++entry) {
    SCOPED_TRACE(entry);
    state.Enter();
    ASSERT_EQ(state.GetMovieList().Count(), entry) << "the list only grows";
    EXPECT_STREQ(state.GetMovieList()[entry - 1].c_str(), track->m_IntroVideo.c_str());
    state.Tick();
    state.Tick();
    EXPECT_EQ(machine.labels.back(), "VIDEO_DONE");
    state.Leave();
    state.Tick();
    state.Tick();
  }
  EXPECT_EQ(music.calls, (Labels{"stop", "resume", "stop", "resume"}));
  m_menu.RemoveModule(&music);
}

}  // namespace game_mode_flow_tests

namespace game_mode_flow_tests {

// Every offline mode answers the screens' participant queries on its own configuration's list.
TEST_F(GameModeFlowTest, EachModeServesItsParticipantsList) {
  QuickRaceMacroController quick(nullptr);
  auto* participants = static_cast<ParticipantsModule*>(quick.FindModule(IParticipantsModule::s_ClassID));
  ASSERT_NE(participants, nullptr);
  EXPECT_EQ(participants->GetParticipantsList(), &quick.GetConfig().ParticipantsList_);
  TimeAttackMacroController timeAttack(nullptr);
  participants = static_cast<ParticipantsModule*>(timeAttack.FindModule(IParticipantsModule::s_ClassID));
  ASSERT_NE(participants, nullptr);
  EXPECT_EQ(participants->GetParticipantsList(), &timeAttack.GetConfig().ParticipantsList_)
      << "the newest mode's module hides the older one's";
}

}  // namespace game_mode_flow_tests
