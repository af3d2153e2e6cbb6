/*
 * Prepares the showroom page for the rider and team held in the player's selections. OnEnter fills
 * the single menu rider of the 3D resources, starts the showroom module and writes the bike's
 * texts and pictures to the data view. PrepareRider and FillView each read the selections
 * themselves, so either can work when the other finds nothing. After that Update drives the module
 * each frame and OnExit clears its inputs.
 */
#include "screens/frontend/ShowroomController.h"

#include "db/CrossLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "genericlib/math/GColor.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/SmallHelpers.h"

namespace {

const KIV::LogContext& ShowroomLog() {
  static const KIV::LogContext log("/UI/SCREENS/SHOWROOM");
  return log;
}

// A named value of the selections as an identifier; the empty-name identifier when absent.
CObjectId ShownValue(IUIPlayerSelectionsModule* selections, const char* name) {
  KIV::GVariant value;
  if (selections == nullptr || !selections->GetValue(CObjectId(name), value)) return CObjectId("");
  return value.GetId();
}

// Both forms of an empty identifier count as no selection: the one made from an empty name, which
// ShownValue returns, and the default one.
bool IsNoSelection(const CObjectId& id) { return id == CObjectId("") || id == CObjectId(); }

}  // namespace

const ClassID& ShowroomController::StaticClassId() {
  static const Screens::PageClassId id("ShowroomController");
  return id;
}

void ShowroomController::OnEnter() {
  // Each missing part only skips its own step: the page still opens.
  auto* resources = Screens::FindPageModule<IResources3dModule>(m_pMacroController);
  if (resources != nullptr) {
    MenuSelectionData& riders = resources->GetMenuRiders();
    // The page shows one rider, so index 0 and the size of 1 belong together. The resize must come
    // before PrepareRider, which is given a reference to that element.
    riders.SelectionIndex = 0;
    riders.RiderData.Resize(1);
    PrepareRider(riders.RiderData[0]);
  }

  m_pShowRoom = Screens::FindPageModule<IShowRoomModule>(m_pMacroController);
  if (m_pShowRoom != nullptr) {
    // The scene's camera, when the 3D resources offer one; without it the module runs on its inputs only.
    m_pShowRoom->SetTarget(dynamic_cast<IShowRoomViewTarget*>(resources));
    // The view target and the cockpit state are set before the module is activated, so it starts
    // with both in place.
    m_pShowRoom->SetCockpit(false);
    m_pShowRoom->Activate();
  }
  FillView();
}

// The data is gathered in a local record and copied to the target only at the end. Each early
// return therefore leaves the target unchanged instead of half filled.
void ShowroomController::PrepareRider(OfficialPilotMetadata& target) {
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController);
  const CObjectId riderId = ShownValue(selections, "ShowroomPilot");
  const CObjectId teamId = ShownValue(selections, "ShowroomTeam");
  if (IsNoSelection(riderId)) return;

  OfficialPilotMetadata record;
  // The identifiers start as the empty-name one, so a part whose record is not found ends up as
  // that value and not as a default identifier.
  record.CategoryId = CObjectId("");
  record.RiderId = CObjectId("");
  record.BikeId = CObjectId("");
  record.TeamId = CObjectId("");
  record.Font = CObjectId("");
  record.SuitId = CObjectId("");
  record.HelmetId = CObjectId("");
  // Shared by both kinds of rider. A team without an official category still gets its team entity,
  // and only the category stays empty.
  const auto fillTeam = [&record](const CObjectId& team) {
    if (const DB::Category* category = GameData::FindOfficialChampionshipCategoryRecordOfTeam(team)) {
      record.CategoryId = category->m_Key;
    }
    record.TeamId = DB::GetTeamGameEntity(team);
  };

  // The custom rider takes his team from the selections and his looks from the profile. An
  // official rider takes the team from his own record, and the selected team is ignored.
  if (riderId == GameDataIds::kCustomPilot) {
    auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
    if (profile == nullptr) return;
    fillTeam(teamId);
    record.RiderId = DB::GetPilotGameEntity(riderId);
    if (const DB::Vehicle* vehicle = GameData::FindPilotVehicle(riderId)) {
      record.BikeId = DB::GetVehicleGameEntity(vehicle->m_Key);
    }
    record.IsCustom = true;
    KIV::uint8 bytes[4] = {0, 0, 0, 255};
    DB::GetColorBytes(bytes, profile->GetRiderColor());
    // One profile colour serves for the number, boots and gloves. Its alpha is not used: the
    // colour is made fully opaque with 255.
    const KIV::GColor colour(bytes[0], bytes[1], bytes[2], 255);
    record.NumberColor = colour;
    record.BootsColor = colour;
    record.GlovesColor = colour;
    record.HelmetId = profile->GetRiderHelmet();
    record.Font = profile->GetRiderFont();
    record.Nickname = KIV::GWString(profile->GetRiderNickname());
    record.Number = profile->GetRiderNumber();
  } else {
    const DB::IPilot* rider = GameData::FindPilot(riderId);
    // An unknown rider ends the work here, before the target is written.
    if (rider == nullptr) return;
    fillTeam(rider->GetTeamId());
    record.RiderId = DB::GetPilotGameEntity(riderId);
    // The vehicle record is checked first, so a rider whose vehicle is not in the database keeps
    // the empty bike identifier.
    if (DB::FindVehicle(rider->GetVehicleId()) != nullptr) record.BikeId = DB::GetVehicleGameEntity(rider->GetVehicleId());
    record.IsCustom = false;
  }
  target = record;
  // Identifiers are logged as 16 hexadecimal digits, the full width of 64 bits. The team shown is
  // the database identifier, not the game entity stored in the record.
  ShowroomLog().Info("showroom rider %016llx (%s) on team %016llx",
                     static_cast<unsigned long long>(riderId.ToUInt64()), record.IsCustom ? "custom" : "official",
                     static_cast<unsigned long long>(
                         (record.IsCustom ? teamId : GameData::GetPilotTeamId(riderId)).ToUInt64()));
}

void ShowroomController::FillView() {
  Widgets::DataView::IModel* view = Screens::FindDataView("ShowroomDV");
  if (view == nullptr) return;
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController);
  const CObjectId riderId = ShownValue(selections, "ShowroomPilot");
  CObjectId teamId = ShownValue(selections, "ShowroomTeam");
  // An official rider always shows his own team's bike.
  if (riderId != GameDataIds::kCustomPilot) {
    // When the rider is not found the selected team stays, so the page can show a team's bike even
    // with no rider chosen.
    if (const DB::IPilot* rider = GameData::FindPilot(riderId)) teamId = rider->GetTeamId();
  }
  Widgets::DataView::ModelCommitGuard commit(view);
  const DB::Vehicle* vehicle = GameData::FindTeamVehicle(teamId);
  const DB::Team* team = DB::FindTeam(teamId);
  // Both records are needed, since the name comes from the vehicle and the picture from the team.
  // If either is missing no field is written, not even the one that could be.
  if (vehicle == nullptr || team == nullptr) return;
  Screens::SetValue(view, "BikeName", vehicle->m_Name);
  view->SetStringAt("BikeImage", team->m_TeamBike);
  const DB::VehiclesConstructor* maker = DB::FindVehiclesConstructor(vehicle->m_VehiclesConstructor);
  if (maker != nullptr) view->SetStringAt("ConstructorLogo", maker->m_Manufacturer);
  ShowroomLog().Info("showroom bike \"%s\", picture \"%s\", maker logo \"%s\"", Screens::ShownTextUtf8(vehicle->m_Name).c_str(),
                     team->m_TeamBike.c_str(), maker != nullptr ? maker->m_Manufacturer.c_str() : "");
}

void ShowroomController::Update(float frameTime) {
  // The pointer is the one OnEnter looked up; when no module was found the page simply runs
  // without the showroom.
  if (m_pShowRoom != nullptr) m_pShowRoom->Update(frameTime);
}

void ShowroomController::OnExit() {
  if (m_pShowRoom != nullptr) m_pShowRoom->ClearInputs();
}
