/*
 * Supplies the creation page with the match description it edits and with the fillers that list
 * the choices of each option. PrepareMatchData works directly on the configuration's current
 * creation options, so the two preset elements are written into that shared object and not into a
 * copy. RegisterOptionFillers ties each option name to its own filler.
 */
#include "screens/online/OL_CreateMatchController.h"

#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "gamedata/online/OLMatchOptions.h"
#include "modules/ModuleInterfaces.h"
#include "online/MatchData.h"
#include "screens/online/OL_MatchParamsDataViewOptionFiller.h"
#include "screens/online/OL_SkipJoinPageBase.h"

const ClassID& OL_CreateMatchController::StaticClassId() {
  static const Screens::PageClassId id("OL_CreateMatchController", OL_BaseMatchParamsController::StaticClassId());
  return id;
}

OL_CreateMatchController::~OL_CreateMatchController() = default;

CObjectId OL_CreateMatchController::GetFallbackGameMode() const { return CObjectId("Online_QuickRace"); }

void OL_CreateMatchController::PrepareMatchData() {
  IOnlineMatchParamsModule* module = FindModule();
  if (module == nullptr) return;
  module->Reset();
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  ONLINE::MatchData* create =
      config != nullptr && config->GetCreateMatchOptions() != nullptr ? &config->GetCreateMatchOptions()->Current : nullptr;
  // Without a configuration or creation options the module receives a null description, but its
  // game mode is still set. The preset elements go in before the description reaches the module.
  if (create != nullptr) {
    OL_SkipJoinPageBase::SetMatchElement(*create, "game_version", 0x01000001u);
    OL_SkipJoinPageBase::SetMatchElement(*create, "ss_level", 4u);
  }
  module->SetMatchData(create);
  module->SetGameMode(GetDefaultGameMode());
}

void OL_CreateMatchController::RegisterOptionFillers() {
  auto* lobbyModes = new OL_MatchParamsLobbyModeFiller();
  // The lobby modes follow a rule keyed by GetConfigId(), here "MatchCreation", so a subclass that
  // overrides the id also changes the rule's key.
  lobbyModes->AttachRule(new OL_MatchParamsLobbyModeBasedOnConfigFillerRule(GetConfigId()));
  Register("LobbyMode", lobbyModes);
  Register("Category", new OL_MatchParamsCategoryFiller());
  Register("SimulationLevel", new OL_MatchParamsSimulationLevelFiller());
  Register("NumberOfRaces", new OL_MatchParamsRangeFiller(4, 18, 1));
  Register("RaceLength", new OL_MatchParamsRaceLengthFiller());
  Register("Qualifying", new OL_MatchParamsYesNoFiller());
  Register("TrackSelectionPolicy", new OL_MatchParamsTrackSelectionPolicyFiller());
  Register("AILevel", new OL_MatchParamsAILevelFiller());
  Register("Collisions", new OL_MatchParamsYesNoFiller());
  Register("Privacy", new OL_MatchParamsPrivacyFiller());
}
