/*
 * Feeds the lobby header from two places: the game-mode configuration, copied field by field into
 * m_Settings, and the session, which tells who the host is. The host's id leads to his participant
 * in the configuration's list, and that participant's info add-on to his name.
 */
#include "screens/online/OL_LobbyHeaderController.h"

#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "genericlib/text/TextEntry.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePages.h"
#include "widgets/dataview/IModel.h"

const ClassID& OL_LobbyHeaderController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyHeaderController", OL_BaseLobbyHeaderController::StaticClassId());
  return id;
}

OL_LobbyHeaderController::~OL_LobbyHeaderController() = default;

void OL_LobbyHeaderController::CopySettings() {
  // The configuration is looked up anew on each call and its values are copied, so m_Settings
  // holds the state of the last successful copy and does not follow later changes by itself.
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  if (config == nullptr) return;
  m_Settings.m_GameMode = config->m_GameModeId;
  m_Settings.m_Category = config->m_CategoryId;
  m_Settings.m_Session = config->m_WeekendSessionId;
  m_Settings.m_Track = config->m_TrackId;
  m_Settings.m_TrackSelection = config->m_TrackSelectionId;
  m_Settings.m_AiLevel = config->m_AiLevelId;
  m_Settings.m_SimulationLevel = config->m_SimulationLevelId;
  m_Settings.m_Laps = config->m_Laps;
  m_Settings.m_Collisions = config->m_Collisions;
  m_Settings.m_AiEnabled = config->m_AiEnabled;
  m_Settings.m_Qualifying = config->m_Qualifying;
  m_Settings.m_ChampionshipRaces = config->m_NumRaces;
  m_Settings.m_ChampionshipRace = config->m_CurrentChampionshipRace;
}

void OL_LobbyHeaderController::FillSettings() {
  OL_BaseLobbyHeaderController::FillSettings();
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  Widgets::DataView::IModel* view = FindView();
  // The base class has already done its part; only the host's name and the lobby flag depend on
  // these four.
  if (session == nullptr || config == nullptr || config->m_pParticipants == nullptr || view == nullptr) return;
  const GameData::Participant* host = config->m_pParticipants->FindParticipant(ParticipantId(session->GetHostId()));
  const auto* info = host != nullptr ? host->FindAddOn<GameData::BaseParticipantInfoAddOn>() : nullptr;
  // Until the host is in the participant list with an info add-on, neither "Hostname" nor
  // "IsLobby" is written; a later call fills in both.
  if (info == nullptr) return;
  TextLib::TextEntry name;
  // With an add-on of another type the name stays a default TextEntry, and the header is still
  // published.
  if (const auto* named = dynamic_cast<const GameData::OLParticipantInfoAddOn*>(info)) {
    name = named->GetDisplayName();
    // The host's name came from his peer: shown bounded.
    if (const char16_t* literal = name.GetText(nullptr)) name.SetLiteral(BoundOnlineName(literal).c_str());
  }
  Screens::SetValue(view, "Hostname", name);
  Screens::SetValue(view, "IsLobby", true);
  view->Commit();
}
