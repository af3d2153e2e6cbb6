/*
 * Runs the online championship on top of the shared online mode, for which it owns the
 * configuration and the session template. Start hands the configuration the online options and
 * activates it before the base links the modules to its lists. Match settings set the
 * configuration up, Update keeps the online module on its current tree, and ExitToRace picks the
 * label by the session that is running.
 */
#include "online/OnlineChampionshipMacroController.h"

#include <cstring>

#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLRaceGameModeConf.h"
#include "modules/ModuleInterfaces.h"
#include "online/SessionTemplateOwnerAccess.h"

const ClassID OnlineChampionshipMacroController::s_ClassID("OnlineChampionshipMacroController",
                                                           &OnlineGameModeMacroController::s_ClassID);

OnlineChampionshipMacroController::OnlineChampionshipMacroController(DynamicMetadataClass* descriptor)
    : OnlineGameModeMacroController(descriptor),
      m_pConfiguration(std::make_unique<GameData::OLChampionshipGameModeConf>()) {
  // Called from this constructor's body because the base asks the virtual GetSessionTemplate,
  // which answers with m_Template only from here on.
  AdoptTemplate(m_Template, GameDataIds::kOnlineChampionship);
  AddLobbyModules();
}

void OnlineChampionshipMacroController::Start() {
  if (m_pConfiguration != nullptr) {
    // The options go in before Activate, which runs once however often the mode is started.
    HandOptionsTo(*m_pConfiguration);
    if (!m_bActivated) m_pConfiguration->Activate();
    m_bActivated = true;
  }
  OnlineGameModeMacroController::Start();
  PublishSessionEntry(*this);
}

void OnlineChampionshipMacroController::Stop() {
  // The tree dies with the configuration: the online module, which outlives this mode, lets go.
  auto* online = FindModuleOf<IOnlineModule>(this);
  // Only this championship's own tree is withdrawn; a container set by someone else stays.
  if (online != nullptr && m_pConfiguration != nullptr &&
      online->GetCurrentEventContainer() == m_pConfiguration->GetEventContainer()) {
    online->SetCurrentEventContainer(nullptr);
  }
  OnlineGameModeMacroController::Stop();
}

void OnlineChampionshipMacroController::Update(float elapsed) {
  OnlineGameModeMacroController::Update(elapsed);
  // The configuration makes its tree anew at a new championship: the module follows it.
  auto* online = m_pConfiguration != nullptr ? FindModuleOf<IOnlineModule>(this) : nullptr;
  if (online != nullptr && online->GetCurrentEventContainer() != m_pConfiguration->GetEventContainer()) {
    online->SetCurrentEventContainer(m_pConfiguration->GetEventContainer());
  }
}

void OnlineChampionshipMacroController::SetParameterHandler(IFSMParameterHandler* handler) {
  OnlineGameModeMacroController::SetParameterHandler(handler);
  if (handler != nullptr) PublishSessionEntry(*this);
}

void OnlineChampionshipMacroController::ApplyMatchSettings(const ONLINE::RaceMatchSettings& settings) {
  if (m_pConfiguration == nullptr) return;
  constexpr KIV::uint32 kNotStored = 0xffffffffu;
  const KIV::uint32 races = settings.m_NumRaces == kNotStored ? 1 : settings.m_NumRaces;
  const KIV::int32 current = settings.m_ChampionshipStatus == kNotStored ? 0 : static_cast<KIV::int32>(settings.m_ChampionshipStatus);
  m_pConfiguration->Setup(settings.m_Category, settings.m_Track, settings.m_WeekendSession, races,
                          static_cast<KIV::int32>(settings.m_RaceLength), current, settings.m_AiDifficulty,
                          settings.m_SimulationLevel, settings.m_Qualifying, settings.m_Collisions,
                          settings.m_StageSelectionPolicy, false);
}

bool OnlineChampionshipMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  // DecideAfterLobbyLoad sends its own menu label, so its answer is dropped and the base still
  // gets to handle this one.
  if (label != nullptr && std::strcmp(label, "DECIDE_TRANS_AFT_L_LOAD") == 0) DecideAfterLobbyLoad();
  return OnlineGameModeMacroController::HandleMenuLabel(label, out);
}

void OnlineChampionshipMacroController::ExitToRace(FSMText64& out) {
  OnlineGameModeMacroController::ExitToRace(out);
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  const char* label = nullptr;
  if (configuration != nullptr && configuration->IsUniqueQualifyingRunning()) {
    label = "EXIT_TO_RACE_ONLINE_CH_QUAL";
  } else if (configuration != nullptr && configuration->IsQuickRaceRunning()) {
    label = "EXIT_TO_RACE_ONLINE_CH_RACE";
  }
  // With neither session running the label stays null: out is left as it came, yet the lobby still
  // moves to its race state.
  RaceExitLabel(out, label);
}

void OnlineChampionshipMacroController::RefreshLobbyChoices() {
  // The order counts: RefreshTrackChoice keeps or drops the track by the weekend session that
  // PublishCurrentSession has just set.
  PublishCurrentSession();
  RefreshTrackChoice();
}
