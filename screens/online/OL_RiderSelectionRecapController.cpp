/*
 * Fills the recap page's data view once, on entry, from two independent sources: the rider comes
 * from the player's choices, the session from the lobby configuration. A record that cannot be
 * found leaves out just the fields that depend on it. The chosen rider and category ids are also
 * kept in members, which the getters hand out after the page has been entered.
 */
#include "screens/online/OL_RiderSelectionRecapController.h"

#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/math/GVector.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "widgets/dataview/IModel.h"

const ClassID& OL_RiderSelectionRecapController::StaticClassId() {
  static const Screens::PageClassId id("OL_RiderSelectionRecapController", OL_BaseController::StaticClassId());
  return id;
}

OL_RiderSelectionRecapController::~OL_RiderSelectionRecapController() = default;

void OL_RiderSelectionRecapController::OnEnter() {
  CMacroController* macro = GetMacroController();
  if (auto* choices = Screens::FindPageModule<IPlayerChoices>(macro)) {
    const CObjectId* category = choices->GetCategoryId();
    // A null category is stored as a default id, so that an id from an earlier entry does not
    // survive.
    m_CategoryId = category != nullptr ? *category : CObjectId();
    m_RiderId = choices->GetPilotId(0);
  }
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  // The ids are already stored at this point, so the getters work even without the view.
  if (view == nullptr) return;
  if (const DB::IPilot* rider = GameData::FindPilot(m_RiderId)) {
    Screens::SetValue(view, "Rider/Name", rider->GetCompleteName());
    if (const DB::Team* team = DB::FindTeam(rider->GetTeamId())) Screens::SetValue(view, "Rider/Team", team->m_Name);
    view->SetStringAt("Rider/Image", rider->GetPictureImage());
    Screens::SetValue(view, "Rider/RaceNumber", static_cast<int>(rider->GetNumber()));
    // Database riders have no colour of their own: their number shows white.
    KIV::GVector4 colour;
    // Channels stay on the 0 to 255 scale of the colour records, converted to float without
    // dividing: a record of 200, 16, 46 becomes (200, 16, 46, 255).
    colour.Set(255.0f, 255.0f, 255.0f, 255.0f);
    auto* profile = Screens::FindPageModule<IMyZEProfile>(macro);
    // Just the custom pilot takes the profile's colour. A missing profile or an unknown colour
    // record leaves the white set above.
    if (m_RiderId == GameDataIds::kCustomPilot && profile != nullptr) {
      if (const DB::Color* own = DB::FindColor(profile->GetRiderColor())) {
        colour.Set(static_cast<float>(own->m_R), static_cast<float>(own->m_G), static_cast<float>(own->m_B), 255.0f);
      }
    }
    Screens::SetValue(view, "Rider/RaceNumberColor", colour);
  }
  if (const Screens::OnlineLobbyConfiguration* lobby = Screens::GetOnlineLobbyConfiguration(macro)) {
    // The category shown comes from the lobby, not from m_CategoryId, so the two may differ.
    if (const DB::Category* category = DB::FindCategory(lobby->m_CategoryId)) {
      view->SetBoolAt("Rider/HasLogo", category->m_PreferPicNumber);
      Screens::SetValue(view, "Session/Category", category->m_Name);
    }
    Screens::SetValue(view, "Session/GameMode", lobby->m_GameModeId);
    Screens::SetValue(view, "Session/Laps", lobby->m_RaceLength);
    if (const DB::WeekendSession* session = DB::FindWeekendSession(lobby->m_WeekendSessionId)) {
      Screens::SetValue(view, "Session/Session", session->m_Name);
    }
    if (const DB::Track* track = DB::FindTrack(lobby->m_TrackId)) {
      Screens::SetValue(view, "Session/TrackText", track->m_Name);
      view->SetStringAt("Session/TrackIcon", track->m_Icon);
    }
    // The stored race index counts from zero and the page from one: index 2 of 6 races is shown as
    // 3 of 6.
    Screens::SetValue(view, "Session/ChampionshipCurrentRace", lobby->m_CurrentChampionshipRace + 1);
    Screens::SetValue(view, "Session/ChampionshipNumRaces", lobby->m_NumRaces);
  }
  // Reached also when the rider or the lobby configuration was missing, so a partly filled recap
  // is committed too.
  view->Commit();
}
