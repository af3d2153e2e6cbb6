/*
 * Prepares the description of a match search and the option lists that narrow it. PrepareMatchData
 * works on the configuration's own current match options, so a change made to them here stays in
 * the configuration. RegisterOptionFillers ties option keys to fillers, and all but "LobbyMode"
 * are wrapped in the search decorator, whose "not important" id also serves as the fallback game
 * mode.
 */
#include "screens/online/OL_SearchMatchController.h"

#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "gamedata/online/OLMatchOptions.h"
#include "modules/ModuleInterfaces.h"
#include "online/MatchData.h"
#include "screens/online/OL_MatchParamsDataViewOptionFiller.h"

const ClassID& OL_SearchMatchController::StaticClassId() {
  static const Screens::PageClassId id("OL_SearchMatchController", OL_BaseMatchParamsController::StaticClassId());
  return id;
}

OL_SearchMatchController::~OL_SearchMatchController() = default;

CObjectId OL_SearchMatchController::GetFallbackGameMode() const {
  return CObjectId(OL_MatchParamsSearchFilterFillerDecorator::kNotImportantId);
}

// Without a module nothing happens, and the configuration stays as it is. Without a configuration
// the module is still reset and given the default mode, but its description is null. At the end an
// m_ValueB of 100 or 0 becomes -1, while a specific code such as 101 is kept.
void OL_SearchMatchController::PrepareMatchData() {
  IOnlineMatchParamsModule* module = FindModule();
  if (module == nullptr) return;
  module->Reset();
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  ONLINE::MatchData* search =
      config != nullptr && config->GetMatchOptions() != nullptr ? &config->GetMatchOptions()->Current : nullptr;
  module->SetMatchData(search);
  module->SetGameMode(GetDefaultGameMode());
  // A default that names the generic online modes searches any mode; the lobby-mode switch writes
  // the chosen mode's code over it.
  if (search != nullptr && (search->m_ValueB == 100 || search->m_ValueB == 0)) search->m_ValueB = -1;
}

namespace {
// Returns the base filler type, so a wrapped filler is registered in the same way as a plain one.
OL_MatchParamsDataViewOptionFiller* Decorated(OL_MatchParamsDataViewOptionFiller* filler) {
  return new OL_MatchParamsSearchFilterFillerDecorator(filler);
}
}  // namespace

void OL_SearchMatchController::RegisterOptionFillers() {
  // The lobby mode has no "not important" wrapper. Its rule is built with this page's
  // configuration id, "MatchSearch", and attached before the filler is registered.
  auto* lobbyModes = new OL_MatchParamsLobbyModeFiller();
  lobbyModes->AttachRule(new OL_MatchParamsLobbyModeBasedOnConfigFillerRule(GetConfigId()));
  Register("LobbyMode", lobbyModes);
  Register("Category", Decorated(new OL_MatchParamsCategoryFiller()));
  Register("SimulationLevel", Decorated(new OL_MatchParamsSimulationLevelFiller()));
  Register("MaxRetirementRate", Decorated(new OL_MatchParamsRangeFiller(0, 100, 10)));
  Register("RaceLength", Decorated(new OL_MatchParamsRaceLengthFiller()));
  Register("Qualifying", Decorated(new OL_MatchParamsYesNoFiller()));
  Register("TrackSelectionPolicy", Decorated(new OL_MatchParamsTrackSelectionPolicyFiller()));
  Register("AILevel", Decorated(new OL_MatchParamsAILevelFiller()));
  // A second yes/no filler, separate from the one under "Qualifying": no two keys share an object.
  Register("Collisions", Decorated(new OL_MatchParamsYesNoFiller()));
  Register("Privacy", Decorated(new OL_MatchParamsPrivacyFiller()));
}
