/*
 * Fills the championship standings view for one category. Fill settles the category and the last
 * finished event, loads the table after that event and, where there is one, the table after the
 * event before, then calls FillRow for each entry. FillRow reads both tables from the members, so
 * they must be loaded first, and m_bNoPrevious tells it whether the older one may be used.
 */
#include "screens/career/CareerChampRidersResultsController.h"

#include <algorithm>
#include <cstdio>

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/profile/DynamicPilot.h"
#include "gamedata/results/ItemResults.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"

namespace {

// The standings keep every rider of a category's field.
constexpr int kStandingsEntries = 100;

// Linear search by participant that returns the zero-based place, or -1 when the participant is
// not in the table. Null items are passed over.
int IndexOf(const GameData::EventResult& standings, const ParticipantId& participant) {
  for (int i = 0; i < standings.GetUsedCount(); ++i) {
    const GameData::ItemResults* item = standings.GetItem(i);
    if (item != nullptr && item->GetParticipant() == participant) return i;
  }
  return -1;
}

}  // namespace

const ClassID& CareerChampRidersResultsController::StaticClassId() {
  static const Screens::PageClassId id("CareerChampRidersResultsController");
  return id;
}

bool CareerChampRidersResultsController::Fill() {
  CMacroController* macro = GetMacroController();
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (season == nullptr || view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "NumOfPlayers", 1);

  CObjectId category = season->GetCurrentCategoryId();
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(macro);
  KIV::GVariant chosen;
  if (selections != nullptr && selections->GetValue(CObjectId("CareerTVResultsCategory"), chosen) &&
      chosen.GetType() == KIV::kVariantObjectId) {
    // Replaces the season's category only when the selection holds an object id.
    category = chosen.GetId();
  }
  Screens::SetValue(view, "CategoryId", category);

  KIV::int32 event = season->GetCurrentEventIndex();
  // The season's current event may not have been run yet, so the last ended event is preferred
  // when the queries module is present.
  if (auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(macro)) event = queries->GetLastEndedEventIndex();
  m_Standings.InitForChampionship(kStandingsEntries);
  season->GetChampionshipResult(category, m_Standings, event);
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  if (sources != nullptr) sources->Resize(static_cast<unsigned>(m_Standings.GetUsedCount()));
  // Event indexes start at zero, so 0 is the first event and has no table before it. For event 3
  // the rows compare the standings after index 3 with those after index 2.
  m_bNoPrevious = event < 1;
  if (!m_bNoPrevious) {
    m_PreviousStandings.InitForChampionship(kStandingsEntries);
    season->GetChampionshipResult(category, m_PreviousStandings, event - 1);
  }
  for (int i = 0; i < m_Standings.GetUsedCount(); ++i) {
    // The row is null when the view has no "Sources" or the array is shorter than the table.
    // FillRow is still called, so the log covers every entry.
    Widgets::DataView::IModel* row =
        sources != nullptr && static_cast<unsigned>(i) < sources->GetCount() ? sources->GetItem(static_cast<unsigned>(i))
                                                                            : nullptr;
    FillRow(row, i, category);
  }
  const DB::Category* record = DB::FindCategory(category);
  CareerPages::Log().Info("career standings: %s, %d row(s) after event %d, %s",
                          record != nullptr ? CareerPages::ForLog(record->m_Name).c_str() : "?",
                          m_Standings.GetUsedCount(), static_cast<int>(event) + 1,
                          m_bNoPrevious ? "no earlier standings" : "moves since the event before");
  return true;
}

void CareerChampRidersResultsController::FillRow(Widgets::DataView::IModel* row, int index,
                                                 const CObjectId& categoryId) {
  CMacroController* macro = GetMacroController();
  auto* participants = Screens::FindPageModule<IParticipantsModule>(macro);
  auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(macro);
  const GameData::ChampItemResults* item = m_Standings.GetChampItem(index);
  const GameData::ChampItemResults* leader = m_Standings.GetChampItem(0);
  if (item == nullptr) return;
  const ParticipantId& participant = item->GetParticipant();
  const DB::Category* category = DB::FindCategory(categoryId);
  Screens::SetValue(row, "IsTextNumber", category == nullptr || !category->m_PreferPicNumber);
  const bool player = participants != nullptr && participants->IsHuman(participant);
  // The player and the first place each change the prefix: a leading player gives "P_First_", a
  // player in fifth "Player_", another leader "First_", and anyone else an empty string.
  const char* state = player ? (index == 0 ? "P_First_" : "Player_") : (index == 0 ? "First_" : "");
  if (row != nullptr) row->SetStringAt("State", KIV::TString<char>(state));
  Screens::SetValue(row, "ParticipantId", participant.GetId());
  const bool versus = queries != nullptr && queries->IsSpecialOpponent(participant);
  Screens::SetValue(row, "IsVersus", versus);
  const unsigned points = item->ChampPoints;
  Screens::SetValue(row, "Points", points);
  int gap = 0;
  if (index == 0) {
    Screens::SetValue(row, "DeltaPoints", TextLib::TextEntry::FromKey("EMPTY_STRING", 0));
  } else {
    // Signed: the leader's points are never below a follower's, but a bad table must not wrap.
    gap = static_cast<int>(points) - static_cast<int>(leader != nullptr ? leader->ChampPoints : 0u);
    Screens::SetValue(row, "DeltaPoints", gap);
  }
  Screens::SetValue(row, "Position", static_cast<unsigned>(index + 1));
  int move = 0;
  // The older table is filled only when there was an earlier event. Otherwise it may still hold
  // the data of a previous fill, so it must not be read.
  if (!m_bNoPrevious) {
    // Reduces the change to a direction. From index 4 to index 2 the difference is 2, clamped to 1
    // for a climb; a drop gives -1 and an unchanged place 0.
    move = std::clamp(IndexOf(m_PreviousStandings, participant) - index, -1, 1);
    Screens::SetValue(row, "DeltaPos", move);
  }
  // Without the participants module the id is a default one. The points and position above are
  // already written by then, and the rider's fields are set only if a pilot is found.
  const CObjectId riderId = participants != nullptr ? participants->GetRiderId(participant) : CObjectId();
  const DB::IPilot* rider = GameData::FindPilot(riderId);
  if (rider != nullptr) {
    Screens::SetValue(row, "Name", rider->GetCompleteName());
    Screens::SetValue(row, "DriverNum", static_cast<int>(rider->GetNumber()));
    // Only a DynamicPilot carries a colour of its own here; for other pilots the cast gives null
    // and DriverColor is not written.
    if (const auto* custom = dynamic_cast<const GameData::DynamicPilot*>(rider)) {
      if (const DB::Color* color = DB::FindColor(custom->Color)) {
        KIV::GVector4 value;
        // The components are converted to float as stored, with no scaling, and the fourth is
        // fixed at 255.
        value.Set(static_cast<float>(color->m_R), static_cast<float>(color->m_G), static_cast<float>(color->m_B),
                  255.0f);
        Screens::SetValue(row, "DriverColor", value);
      }
    }
    if (const DB::Nation* nation = DB::FindNation(rider->GetNationId())) Screens::SetValue(row, "Nation", nation->m_Name);
    if (const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(riderId)) {
      Screens::SetValue(row, "Manufacturer", maker->m_Name);
    }
  }
  char moveText[16] = "";
  // Each optional part starts with its own comma and is empty when it does not apply, so the log
  // line needs no separate cases. A full tail reads ", -20, move +1, the player".
  if (!m_bNoPrevious) std::snprintf(moveText, sizeof moveText, ", move %+d", move);
  char gapText[16] = "";
  if (index > 0) std::snprintf(gapText, sizeof gapText, ", %+d", gap);
  CareerPages::Log().Info("career standings row %d: %s, %u point(s)%s%s%s%s", index + 1,
                          rider != nullptr ? CareerPages::ForLog(rider->GetCompleteName()).c_str() : "?", points,
                          gapText, moveText, player ? ", the player" : "", versus ? ", the special opponent" : "");
}
