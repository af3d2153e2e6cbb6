/*
 * Fills the offers view with one row per team that wants the player and turns the confirmed row
 * into a contract. Entering the page runs Fill, which keeps the module's offer list in m_aOffers
 * and writes the rows through FillOffer. Selecting a row stores its index and opens the
 * confirmation dialog; the contract waits for the TEAM_SEL_CONFIRMED action, which runs Sign. The
 * stored index counts in m_aOffers, so rows and offers must keep the same order.
 */
#include "screens/career/CareerTeamOffersController.h"

#include "db/CareerLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/conditions/Achievements.h"
#include "db/records/CareerRecords.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/events/EventRegistry.h"
#include "screens/career/CareerPageSupport.h"

const ClassID& CareerTeamOffersController::StaticClassId() {
  static const Screens::PageClassId id("CareerTeamOffersController");
  return id;
}

CareerTeamOffersController::CareerTeamOffersController(const ViewControllerCreationArgs& args) : ViewController(args) {}

CareerTeamOffersController::~CareerTeamOffersController() = default;

namespace {

// The records are looked up one by one, so a missing manager, category or vehicle leaves just its
// own fields unwritten. The first block is stricter: it needs both the career team and the team
// record.
void FillOffer(Widgets::DataView::IModel* row, const CObjectId& teamId) {
  const DB::CareerTeam* careerTeam = DB::FindCareerTeam(teamId);
  const DB::Team* team = DB::FindTeam(teamId);
  if (careerTeam != nullptr && team != nullptr) {
    Screens::SetValue(row, "TeamName", team->m_Name);
    Screens::SetValue(row, "ShortTeamName", team->m_ShortName);
    Screens::SetValue(row, "TeamOfferText", careerTeam->m_TeamOfferText);
    Screens::SetValue(row, "TeamPerformance", static_cast<int>(team->m_Performance));
    Screens::SetValue(row, "TeamLogo", team->m_Logo);
    Screens::SetValue(row, "BikeImg", team->m_TeamBike);
  }
  if (const DB::CareerTeamManager* manager = DB::FindCareerTeamManager(teamId)) {
    Screens::SetValue(row, "TeamManager", CareerPages::TwoParams(manager->m_Name, manager->m_Surname));
  }
  if (const DB::Category* category = GameData::FindCategoryRecordOfTeam(teamId)) {
    Screens::SetValue(row, "TeamCategory", category->m_Name);
  }
  if (const DB::Vehicle* vehicle = GameData::FindTeamVehicle(teamId)) Screens::SetValue(row, "VehicleName", vehicle->m_Name);
  if (const DB::VehiclesConstructor* maker = GameData::FindTeamVehicleConstructor(teamId)) {
    Screens::SetValue(row, "ConstructorLogo", maker->m_Manufacturer);
  }
  KIV::CGrowableArray<CObjectId> riders;
  GameData::GetTeamPilotsByPerformance(teamId, &riders, true);
  Widgets::DataView::IArrayModel* pilots = Screens::FindArrayChild(row, "Pilots");
  if (pilots == nullptr) return;
  // The array must be sized before GetItem is called, so that there is an item for each rider.
  pilots->Resize(static_cast<unsigned>(riders.Count()));
  for (int i = 0; i < riders.Count(); ++i) {
    const DB::IPilot* rider = GameData::FindPilot(riders[i]);
    Widgets::DataView::IModel* item = pilots->GetItem(static_cast<unsigned>(i));
    // A rider without a record is skipped but keeps his place: with three riders and the second
    // unknown, items 0 and 2 are filled and item 1 is left alone.
    if (rider == nullptr || item == nullptr) continue;
    Screens::SetValue(item, "Picture", rider->GetPictureImage());
    Screens::SetValue(item, "Number", static_cast<int>(rider->GetNumber()));
    Screens::SetValue(item, "CompleteName", rider->GetCompleteName());
    if (const DB::Nation* nation = DB::FindNation(rider->GetNationId())) Screens::SetValue(item, "NationFlag", nation->m_BigImage);
  }
}

}  // namespace

bool CareerTeamOffersController::Fill() {
  Screens::SubscribeListEvent(m_ItemSelected, this, Screens::kListItemSelected,
                              &CareerTeamOffersController::OnItemSelected);
  auto* teams = Screens::FindPageModule<ICareerTeamsModule>(GetMacroController());
  if (teams == nullptr) return false;
  // Taken before the view is looked up, so even when the view is missing Sign works on the current
  // offers.
  m_aOffers = teams->GetOffers();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Teams");
  // Sizing to the offer count also removes the rows of an earlier, longer fill; no offers means an
  // empty list.
  if (rows != nullptr) rows->Resize(static_cast<unsigned>(m_aOffers.Count()));
  // The loop runs even without a "Teams" array, so the offers are logged either way and just the
  // row filling is skipped.
  for (int i = 0; i < m_aOffers.Count(); ++i) {
    const DB::Team* team = DB::FindTeam(m_aOffers[i]);
    const DB::CareerTeam* careerTeam = DB::FindCareerTeam(m_aOffers[i]);
    CareerPages::Log().Info("offer %d: %s, \"%s\"", i + 1, team != nullptr ? CareerPages::ForLog(team->m_Name).c_str() : "?",
                            careerTeam != nullptr ? CareerPages::ForLog(careerTeam->m_TeamOfferText).c_str() : "");
    if (Widgets::DataView::IModel* row = rows != nullptr ? rows->GetItem(static_cast<unsigned>(i)) : nullptr) {
      FillOffer(row, m_aOffers[i]);
    }
  }
  CareerPages::Log().Info("team offers: %d offer(s)", m_aOffers.Count());
  return true;
}

void CareerTeamOffersController::OnItemSelected(Widgets::ListEventParam& param) {
  // Events of other lists are dropped here, before they could overwrite the stored index.
  if (!Screens::IsListEventFor(param.m_szName, kOfferList)) return;
  m_iSelectedOffer = param.m_iItem;
  ShowDialog(kConfirmDialog);
}

// Makes the selected offer the career's team and returns false when nothing was signed. The index
// starts at 0, so a confirmation without any selection stands for the first offer.
bool CareerTeamOffersController::Sign() {
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(GetMacroController());
  if (season == nullptr) return false;
  // A row the list no longer holds (or no offer at all) signs nothing: the player keeps his team.
  if (!Screens::IsRowOf(m_iSelectedOffer, m_aOffers.Count())) {
    CareerPages::Log().Warning("team offers: offer %d is not among the %d offer(s); no contract signed",
                               m_iSelectedOffer + 1, m_aOffers.Count());
    return false;
  }
  const CObjectId team = m_aOffers[m_iSelectedOffer];
  season->SetCurrentTeam(team);
  DB::CheckAchievements("CAREER_FIRST_CONTRACT", false);
  const DB::Team* record = DB::FindTeam(team);
  // The category is read after SetCurrentTeam, so the log and the MX1 check below see the season
  // with the new team in place.
  const DB::Category* category = DB::FindCategory(season->GetCurrentCategoryId());
  CareerPages::Log().Info("contract signed: %s, category %s",
                          record != nullptr ? CareerPages::ForLog(record->m_Name).c_str() : "?",
                          category != nullptr ? CareerPages::ForLog(category->m_Name).c_str() : "none");
  if (season->GetCurrentCategoryId() == CObjectId("MX1")) {
    if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(kMX1SignedEvent, nullptr, nullptr);
  }
  return true;
}

void CareerTeamOffersController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!name.Equals("TEAM_SEL_CONFIRMED")) return;
  // The result of Sign is not consulted: the flow goes on with "PROCEED" even when no contract was
  // signed.
  Sign();
  SendAction("PROCEED");
}
