#pragma once
// CareerMacroController: the career game mode. It owns the career record and its save header, the
// career engine's modules (season, teams, rewards, queries, save), its content modules (magazine,
// mails, social network) and the generic game modules of a mode, binds each to its part of the
// record and registers them so that they find one another through it; it drives the career's menu
// machine.
//
// Labels of the menu machine:
//   "NEW_LOAD_CHECK"                      "GoToLoadCareer" (a saved career, no reset asked), else
//                                         "GoToStartNewCareer"
//   "CHECK_EVENT_IN_PROGRESS_AFTER_LOAD"  "GoToContinueEventAfterLoad" (inside a running event), else
//                                         "GoTo" + the saved checkpoint's name
//   "START_NEW_CAREER"                    "GoToCareerStarted"
//   "START_NEW_SEASON"                    the next season record, its first event of the player's
//                                         category; "GoToSeasonStarted"
//   "START_CAREER_RACE"                   the player's next session; "GoToCareerRaceStarted"
//   "GO_TO_NEXT_CAREER_SEASON_EVENT"      the next event of the player's category (or the season's
//                                         end); "GoToNextSeasonEvent"
//   "EXIT_TO_RACE"                        to the race of the player's session ("..._CAREER")
// After a race: "GoToNextSession", "GoToEventEnd", "GoToRetiredFromEvent" or "GoToExitCareer".
// Parameters: "IsSeasonEnded", "IsDebutSeason", "IsFirstDebutSeasonEventEnded", "IsLastSeasonEvent",
// "IsPlayerRetired", "IsGPLastRace", "IsFirstSessionLoadInCareer", "GoToMagazine".
#include <vector>

#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerMagazineModule.h"
#include "career/CareerMailsModule.h"
#include "career/CareerRewardsModule.h"
#include "career/CareerSaveHeader.h"
#include "career/CareerSaveModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "career/CareerSocialNetworkModule.h"
#include "career/CareerTeamsModule.h"
#include "career/CareerVoiceOverPlugin.h"
#include "flow/macro/GameModeMacroController.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/modules/DataQueryModule.h"
#include "modules/MenuCheatModule.h"
#include "modules/audio/VoiceOverPlugins.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/game/BikeDamageModule.h"
#include "modules/game/SkipSessionsModule.h"
#include "modules/game/TextNewsManagerModule.h"
#include "modules/game/WeatherConditionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "modules/results/InRaceResultsModule.h"
#include "modules/results/ResultsModule.h"
#include "modules/services/ParticipantsModule.h"

namespace GameData {
class ChampionshipContainer;
class InRaceResults;
}  // namespace GameData

class CareerMacroController : public GameModeMacroController, public IDataQuerySource {
 public:
  // "CareerMacroController", parent GameModeMacroController.
  static const ClassID s_ClassID;
  // The size of the save part "Photo".
  static constexpr KIV::uint32 kPhotoSize = GameData::CareerMagazineData::kPhotoSize;

  explicit CareerMacroController(DynamicMetadataClass* context);
  // Fires "Career/Exit".
  ~CareerMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  // The career's own labels answer false; any other goes to the game mode's.
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  // "CONTEXT_CAREER".
  bool GetMenuContext(CObjectId& out) const override;
  // "RetiredFromWeekend": the rest of the event is decided without the player first.
  int PassAlongChain(const FSMText32Notification& name, bool towardsOlder) override;
  // The player's session's race transition with "_CAREER"; only "_CAREER" for a session without one.
  void ExitToRace(FSMText64& out) override;
  // The race's event link is dropped and the stored exit label sent.
  void SendReturnLabel() override;
  void OnReturnFromRace(const char* label) override;

  // The career answers no data query.
  bool Query(void* /*a*/, void* /*b*/) override { return false; }

  GameData::CareerConfig& GetConfig() { return m_Config; }
  SaveGame::CareerSaveHeader& GetSaveHeader() { return m_SaveHeader; }
  CareerDynamicQueriesModule& GetQueries() { return m_DynamicQueries; }
  CareerSeasonInfoModule& GetSeasonInfo() { return m_SeasonInfo; }
  CareerSaveModule& GetSave() { return m_Save; }
  ResultsModule& GetResults() { return m_Results; }
  DefaultPlayerChoicesModule& GetPlayerChoices() { return m_PlayerChoices; }
  bool IsRetired() const { return m_bRetired; }

 private:
  // Feeds the in-race results module its working copy: an in-race record of the championship of the
  // player's current category, kept in the controller's slot the race finds.
  class InRaceCreator : public InRaceResultsModule::ICreator {
   public:
    explicit InRaceCreator(CareerMacroController& owner) : m_owner(owner) {}
    GameData::EventContainer* CreateCopy() override;
    void DestroyCopy(GameData::EventContainer* copy) override;

   private:
    CareerMacroController& m_owner;
  };
  // The cut-scene voice-over asks whether the race objective was reached: the career's team
  // objective of the event.
  class TeamObjective : public IRaceObjectiveProvider {
   public:
    explicit TeamObjective(ICareerRewardsModule& rewards) : m_rewards(rewards) {}
    bool IsObjectiveReached() override { return m_rewards.IsTeamObjectiveAchieved(); }

   private:
    ICareerRewardsModule& m_rewards;
  };

  void BindContextObjects(DynamicMetadataClass* context);
  // True when the label is none of the load checks.
  bool HandleLoadLabels(const char* label);
  void StartPlayerSession();
  void AdvanceToNextEvent();
  void StartEvent();
  void EndSeason();
  void StartNewSeason();
  void UpdateDebutParameters();
  void EndEvent();
  void RetireFromEvent();
  void UpdateLastSeasonEvent();
  void AttachSaveSystem();
  void DetachSaveSystem();
  void AttachVoiceOver();
  void DetachVoiceOver();
  void OnPlayerCategoryChanged();
  // The championship container of the player's current category; null without one.
  GameData::ChampionshipContainer* PlayerChampionship();
  void DestroyInRaceRecord();

  SaveGame::CareerSaveHeader m_SaveHeader;
  GameData::CareerConfig m_Config;
  CareerDynamicQueriesModule m_DynamicQueries;
  CareerMagazineModule m_Magazine;
  CareerMailsModule m_Mails;
  CareerRewardsModule m_Rewards;
  CareerSaveModule m_Save;
  CareerSeasonInfoModule m_SeasonInfo;
  CareerSocialNetworkModule m_SocialNetwork;
  CareerTeamsModule m_Teams;
  BikeDamageModule m_BikeDamage;
  DefaultPlayerChoicesModule m_PlayerChoices;
  DefaultRaceOptionsModule m_RaceOptions;
  DefaultTextNewsManagerModule m_TextNews;
  InRaceResultsModule m_InRaceResults;
  ParticipantsModule m_Participants;
  ResultsModule m_Results;
  SkipSessionsModule m_SkipSessions{&m_Config.m_SkipToSessionCallback, &m_Config.m_SkipAllSessionsCallback};
  WeatherConditionsModule m_Weather;
  MenuCheatModule m_MenuCheats;
  VoiceOverPlugin::TrackPreviewVoiceOverPlugin m_TrackPreviewPlugin;
  VoiceOverPlugin::CutSceneVoiceOverPlugin m_CutScenePlugin;
  VoiceOverPlugin::CareerVoiceOverPlugin m_CareerPlugin;
  TeamObjective m_TeamObjective{m_Rewards};
  bool m_bRetired = false;
  RegistryMethodHandler<CareerMacroController, void> m_CategoryChangedHandler;
  // The race's in-race record of the player's championship, while a race runs.
  GameData::InRaceResults* m_pInRaceRecord = nullptr;
  // The save part "Photo".
  std::vector<KIV::uint8> m_Photo;
  KIV::uint64 m_uiPhotoSize = 0;
};
