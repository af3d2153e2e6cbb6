/*
 * Translates the running online mode's data into what the lobby pages read. Each query starts from
 * the page's macro controller or session, finds the module concerned and gives null as soon as a
 * link is absent. The configuration summary is rebuilt in one member on each request, while the
 * session record and the participants are handed out as pointers to the live objects.
 */
#include "modules/online/OnlineLobbyPagesAccess.h"

#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/online/OLRaceGameModeConf.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "modules/ModuleInterfaces.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionDataSessionModule.h"

namespace {

// The cast is unchecked: it relies on FindModule answering with a module of the class asked for.
template <class Module>
Module* ModuleOf(CMacroController* macroController) {
  return macroController != nullptr ? static_cast<Module*>(macroController->FindModule(Module::s_ClassID)) : nullptr;
}

// The difficulty record of the race options' value; the null id when none has it.
CObjectId AiLevelOf(KIV::int32 value) {
  // A linear search by value, not by index: the first record with the value wins, and empty slots
  // are skipped.
  const int count = DB::GetAiDifficultyCount();
  for (int i = 0; i < count; ++i) {
    const DB::AiDifficulty* difficulty = DB::GetAiDifficultyAt(static_cast<KIV::uint32>(i));
    if (difficulty != nullptr && difficulty->m_Value == value) return difficulty->m_Key;
  }
  return CObjectId();
}

}  // namespace

const Screens::OnlineLobbyConfiguration* OnlineLobbyPagesAccess::GetLobbyConfiguration(CMacroController* macroController) {
  IOnlineLobbyModule* lobby = ModuleOf<IOnlineLobbyModule>(macroController);
  // The cast lets only a race mode's configuration through; another mode's gives null, as does a
  // missing lobby module.
  auto* configuration = dynamic_cast<GameData::OLRaceGameModeConf*>(lobby != nullptr ? lobby->GetConfiguration() : nullptr);
  GameData::OLSessionInfo* info = configuration != nullptr ? configuration->GetSessionInfo() : nullptr;
  if (info == nullptr) return nullptr;
  Screens::OnlineLobbyConfiguration& out = m_Configuration;
  // Reset first, so that fields filled only under a condition below, and the AI rider count, do
  // not carry over from the previous call.
  out = Screens::OnlineLobbyConfiguration();
  out.m_GameModeId = info->GameModeId;
  out.m_CategoryId = info->GetCategoryId();
  out.m_TrackId = info->GetTrackId();
  out.m_WeekendSessionId = info->GetCurrentWeekendSessionId();
  // Zero or less becomes 0 before the conversion: a plain cast would turn -1 into 4294967295.
  out.m_CurrentChampionshipRace = static_cast<KIV::uint32>(info->GetCurrentRace() > 0 ? info->GetCurrentRace() : 0);
  out.m_NumRaces = static_cast<KIV::uint32>(info->GetRaceCount() > 0 ? info->GetRaceCount() : 0);
  // A maximum of 0 counts as not set and leaves the summary's default.
  if (info->GetMaxPlayers() != 0) out.m_MaxPlayers = info->GetMaxPlayers();
  out.m_TrackSelectionId = info->TrackSelectionPolicyId;
  out.m_SimulationLevelId = info->SimulationLevelId;
  out.m_AiEnabled = info->IsAiEnabled();
  out.m_Qualifying = info->IsQualifyingEnabled();
  if (const GameData::RaceOptions* options = configuration->GetRaceOptions()) {
    const KIV::int32 laps = options->GetLapsCount();
    out.m_RaceLength = laps > 0 ? static_cast<KIV::uint32>(laps) : 0;
    out.m_Laps = out.m_RaceLength;
    out.m_Collisions = options->CollisionsEnabled;
    // With the AI off the level keeps its default, even if the options hold a difficulty.
    if (out.m_AiEnabled) out.m_AiLevelId = AiLevelOf(options->AiDifficulty);
  }
  // The list itself, not a copy: later changes to it show through the summary, but the AI count
  // below is fixed at this call.
  out.m_pParticipants = configuration->GetParticipantsList();
  if (const GameData::ParticipantsList* participants = out.m_pParticipants) {
    for (int i = 0; i < participants->GetUsed(); ++i) {
      const GameData::Participant* participant = participants->GetParticipant(i);
      if (participant != nullptr && participant->HasAllFlagBits(GameData::OLGameModeConf::kFlagAI)) ++out.m_NumAIRiders;
    }
  }
  return &out;
}

ONLINE::OLCommonRaceSessionData* OnlineLobbyPagesAccess::GetSessionData(ONLINE::OnlineSessionBase* session) {
  auto* module = session != nullptr ? session->Find<ONLINE::ISessionDataSessionModule>() : nullptr;
  // The module keeps the record as long as the session: the pages only use it on the spot.
  return module != nullptr ? module->GetSessionData().Get() : nullptr;
}

// Reads the race-event module's list, which is set separately from the one in the lobby
// configuration.
GameData::ParticipantsList* OnlineLobbyPagesAccess::GetRaceEventParticipants(CMacroController* macroController) {
  IRaceEventModule* race = ModuleOf<IRaceEventModule>(macroController);
  return race != nullptr ? race->GetParticipants() : nullptr;
}
