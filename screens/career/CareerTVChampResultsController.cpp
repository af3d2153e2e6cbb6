/*
 * Fill turns the championship result after the last ended event into view rows. It reads the
 * category that the television's list page stored among the player selections, then asks the
 * season module for the standings after that event and, when there is one, after the event before.
 * Rows follow the order of the current standings, and the older standings serve only to find where
 * each rider stood. The header fields are written first, so the page keeps them even when no
 * category can be resolved.
 */
#include "screens/career/CareerTVChampResultsController.h"

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"

namespace {

constexpr int kStandingsEntries = 100;

// Searches by rider id and returns the zero-based place, or -1 when the rider is not listed.
// Participants are translated through the module for both sides of the comparison, so the caller
// has to pass an id obtained from the same module.
int IndexOfRider(const GameData::EventResult& standings, IParticipantsModule& participants, const CObjectId& riderId) {
  for (int i = 0; i < standings.GetUsedCount(); ++i) {
    const GameData::ItemResults* item = standings.GetItem(i);
    if (item != nullptr && participants.GetRiderId(item->GetParticipant()) == riderId) return i;
  }
  return -1;
}

}  // namespace

const ClassID& CareerTVChampResultsController::StaticClassId() {
  static const Screens::PageClassId id("CareerTVChampResultsController");
  return id;
}

bool CareerTVChampResultsController::Fill() {
  CMacroController* macro = GetMacroController();
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(macro);
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro);
  auto* participants = Screens::FindPageModule<IParticipantsModule>(macro);
  auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (selections == nullptr || season == nullptr || participants == nullptr || queries == nullptr || view == nullptr) {
    return false;
  }
  Widgets::DataView::ModelCommitGuard commit(view);
  const KIV::int32 event = queries->GetLastEndedEventIndex();
  Screens::SetValue(view, "TrackName", TextLib::TextEntry::FromKey("RIDER_STANDINGS", 0));
  // Event indices count from zero: index 4 is shown as event 5.
  Screens::SetValue(view, "NumCurrentEvent", static_cast<int>(event + 1));
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  if (sources == nullptr) return true;
  CObjectId categoryId;
  KIV::GVariant chosen;
  // The type is tested before the id is read, because a variant can hold other kinds of value.
  // With nothing usable stored, categoryId keeps its default and the category lookup decides
  // whether the page goes on.
  if (selections->GetValue(CObjectId("RESULTS_INFO_FOCUS"), chosen) && chosen.GetType() == KIV::kVariantObjectId) {
    categoryId = chosen.GetId();
  }
  const DB::Category* category = DB::FindCategory(categoryId);
  // Still counts as success: the track name and event number stand, and the rows are left as they
  // were.
  if (category == nullptr) return true;
  Screens::SetValue(view, "Title", category->m_Name);
  GameData::EventResult standings;
  GameData::EventResult earlier;
  standings.InitForChampionship(kStandingsEntries);
  season->GetChampionshipResult(categoryId, standings, event);
  // The first event, index 0, has no predecessor. earlier then stays without a result, and the
  // same test further down keeps it from being searched.
  if (event > 0) {
    earlier.InitForChampionship(kStandingsEntries);
    season->GetChampionshipResult(categoryId, earlier, event - 1);
  }
  sources->Resize(static_cast<unsigned>(standings.GetUsedCount()));
  const CObjectId opponent = season->GetActualSpecialOpponentId();
  const ParticipantId localPlayer = CareerPages::LocalPlayer();
  for (int i = 0; i < standings.GetUsedCount(); ++i) {
    const GameData::ChampItemResults* item = standings.GetChampItem(i);
    Widgets::DataView::IModel* row =
        static_cast<unsigned>(i) < sources->GetCount() ? sources->GetItem(static_cast<unsigned>(i)) : nullptr;
    // Skipping a row does not shift the others, since the place comes from i and not from the
    // number of rows written.
    if (item == nullptr || row == nullptr) continue;
    const ParticipantId& participant = item->GetParticipant();
    const CObjectId riderId = participants->GetRiderId(participant);
    const DB::IPilot* rider = GameData::FindPilot(riderId);
    if (rider != nullptr) {
      Screens::SetValue(row, "Name", rider->GetCompleteName());
      Screens::SetValue(row, "DriverNum", static_cast<int>(rider->GetNumber()));
      if (const DB::Nation* nation = DB::FindNation(rider->GetNationId())) row->SetStringAt("Flag", nation->m_BigImage);
    }
    Screens::SetValue(row, "Position", static_cast<unsigned>(i + 1));
    Screens::SetValue(row, "Points", static_cast<unsigned>(item->ChampPoints));
    // Two null ids would compare equal, so a participant without a rider would be marked as the
    // rival whenever the career has no special opponent. The first two tests rule that out.
    if (!(riderId == CObjectId()) && !riderId.IsEmpty() && riderId == opponent) Screens::SetValue(row, "IsVersus", true);
    if (const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(riderId)) {
      row->SetStringAt("ManufacturerLogo", maker->m_Manufacturer);
    }
    // A rider new to the standings has no earlier place to move from: his row shows no move.
    if (event > 0) {
      const int before = IndexOfRider(earlier, *participants, riderId);
      // Old index minus new index, so a climb is positive: from index 5 to index 2 gives 3, and
      // from 1 to 3 gives -2.
      if (before >= 0) Screens::SetValue(row, "DeltaPos", before - i);
    }
    const bool player = participants->IsHuman(participant) && participant == localPlayer;
    // Four cases come from two questions: the local player gets "P_First_" in the lead and
    // "Player_" elsewhere, another rider gets "First_" in the lead and an empty state elsewhere.
    const char* state = player ? (i == 0 ? "P_First_" : "Player_") : (i == 0 ? "First_" : "");
    row->SetStringAt("State", KIV::TString<char>(state));
  }
  CareerPages::Log().Info("television standings: %s, %d row(s) after event %d", CareerPages::ForLog(category->m_Name).c_str(),
                          standings.GetUsedCount(), static_cast<int>(event) + 1);
  return true;
}
