/*
 * Fills the spectator page's header by reusing two levels of lobby headers and adding the race
 * flag and the current lap. CopySettings and FillSettings name the base version they want, which
 * bypasses the virtual call. The lap is read from the spectator tracker and written again every
 * frame, since it changes while the rest of the header stands still.
 */
#include "screens/online/OL_SpectatorHeaderController.h"

#include <algorithm>

#include "online/session/OnlineSessionBase.h"
#include "online/session/SpectatorDataTrackerSessionModule.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "widgets/dataview/IModel.h"

const ClassID& OL_SpectatorHeaderController::StaticClassId() {
  static const Screens::PageClassId id("OL_SpectatorHeaderController", OL_LobbyHeaderController::StaticClassId());
  return id;
}

OL_SpectatorHeaderController::~OL_SpectatorHeaderController() = default;

void OL_SpectatorHeaderController::CopySettings() {
  OL_LobbyHeaderController::CopySettings();
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  Widgets::DataView::IModel* view = FindView();
  // Without a configuration, session or view, what the base's CopySettings did is all that
  // happens.
  if (config == nullptr || GetOnlineSession() == nullptr || view == nullptr) return;
  // The host's name and "IsLobby" as the lobby's header writes them.
  OL_LobbyHeaderController::FillSettings();
  // True only while the lobby's weekend session is the race itself; any other session id gives
  // false.
  Screens::SetValue(view, "IsRaceSession", config->m_WeekendSessionId == CObjectId("Online_Race"));
  view->Commit();
}

void OL_SpectatorHeaderController::FillSettings() {
  // Goes past the direct parent to the class above it; the parent's own FillSettings is called
  // from CopySettings.
  OL_BaseLobbyHeaderController::FillSettings();
  WriteCurrentLap();
}

void OL_SpectatorHeaderController::Update(float frameTime) {
  (void)frameTime;
  WriteCurrentLap();
}

KIV::uint32 OL_SpectatorHeaderController::GetCurrentLap() const {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  const auto* tracker = session != nullptr ? session->Find<ONLINE::ISpectatorDataTrackerSessionModule>() : nullptr;
  if (tracker == nullptr) return 1;
  // The tracker counts laps from 0 and the header from 1. In a race of 5 laps a tracker lap of 4
  // shows 5, and a lap of 7 would give 8 but is held at 5. A lap count of 0 sets no limit.
  KIV::uint32 lap = static_cast<KIV::uint32>(tracker->GetPlayback().GetLap()) + 1;
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  // The host's lap byte past the race's end shows the last lap.
  if (config != nullptr && config->m_Laps > 0) lap = std::min(lap, config->m_Laps);
  return lap;
}

void OL_SpectatorHeaderController::WriteCurrentLap() {
  Widgets::DataView::IModel* view = FindView();
  if (view == nullptr) return;
  Screens::SetValue(view, "CurrentLap", static_cast<unsigned>(GetCurrentLap()));
  view->Commit();
}
