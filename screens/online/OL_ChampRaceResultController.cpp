/*
 * Fills the standings page once on entry and then reacts to list and PROCEED events. OnEnter reads
 * the page's parameters, finds the modules, writes the header, loads the current standings, and,
 * if there is something to compare with, generates the earlier ones. WriteRows then joins both
 * tables with participant and rider data, row by row. The order in OnEnter is binding: the rows
 * need the modules, the filled tables and a Sources list already resized to the number of riders.
 */
#include "screens/online/OL_ChampRaceResultController.h"

#include <cstring>

#include "career/CareerModuleInterfaces.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/PlayerData.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {

const ClassID& Champ() { return GameData::ContainerClass::ChampionshipContainer; }

// Builds a text that is looked up by key, so the page shows it in the form the text tables give.
TextLib::TextEntry KeyEntry(const char* key, KIV::uint16 row = 0) {
  TextLib::TextEntry entry;
  entry.SetKeyName(key, row);
  return entry;
}

// Leaves the flag untouched when the parameter is missing or is not a bool, so the member's
// initial value serves as the default.
void ReadBool(const ViewController& page, const char* name, bool& flag) {
  KIV::GVariant value;
  if (page.GetParam(name, value) && value.GetType() == KIV::kVariantBool) flag = value.GetBool();
}

}  // namespace

const ClassID& OL_ChampRaceResultController::StaticClassId() {
  static const Screens::PageClassId id("OL_ChampRaceResultController");
  return id;
}

OL_ChampRaceResultController::OL_ChampRaceResultController(const ViewControllerCreationArgs& args)
    : ViewController(args) {
  // Both tables are prepared before anything fills them, since OnEnter hands their addresses to
  // the results module.
  m_Current.InitForChampionship(kMaxRows);
  m_Previous.InitForChampionship(kMaxRows);
}

OL_ChampRaceResultController::~OL_ChampRaceResultController() { m_ListHandler.Leave(); }

void OL_ChampRaceResultController::OnEnter() {
  ReadBool(*this, "ShowOnFirstChampionshipRace", m_bShowOnFirstRace);
  ReadBool(*this, "ShowCurrentChampResults", m_bShowCurrent);
  CMacroController* macro = GetMacroController();
  // Any of these may come back null. The methods that use them test for that, and the page then
  // stays partly or wholly unfilled.
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(macro);
  m_pResults = Screens::FindPageModule<IInRaceResults>(macro);
  m_pParticipants = Screens::FindPageModule<IParticipantsModule>(macro);
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemChanged, &OL_ChampRaceResultController::OnListEvent);
  WriteHeader();
  // Assumes no comparison until the earlier standings have been requested below; WriteRows writes
  // DeltaPos only once this is false.
  m_bNoPrevious = true;
  if (m_pResults != nullptr && m_pResults->GetEventResult(Champ(), &m_Current, true)) {
    if (Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(Screens::FindDataView(kDataView), "Sources")) {
      // WriteRows fills existing items and adds none, so the list must get its size here.
      sources->Resize(static_cast<unsigned>(m_Current.GetUsedCount()));
    }
    const int completed = m_pResults->GetCompletedSessions(Champ());
    // After the first race there is nothing earlier to compare with, so the comparison is left out
    // unless the page asks for it.
    if (completed != 0 || m_bShowOnFirstRace) {
      Screens::SetValue(Screens::FindDataView(kDataView), "NumCurrentEvent", completed + 1);
      // With 3 completed sessions the header shows event 4, and the generator gets 3 if the
      // current results are wanted, otherwise 2.
      m_pResults->RunResultGenerator(Champ(), &m_Previous, m_bShowCurrent ? completed : completed - 1);
      m_bNoPrevious = false;
    }
  }
  WriteRows();
}

// Each database lookup is tested on its own, so a missing weekend, category or championship leaves
// just its own fields unwritten. The championship is reached through the category, so without a
// category its title is skipped too.
void OL_ChampRaceResultController::WriteHeader() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr || m_pChoices == nullptr || m_pResults == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  if (const DB::Weekend* weekend = DB::FindWeekend(m_pChoices->GetWeekendId())) {
    Screens::SetValue(view, "TrackName", weekend->m_Name);
  }
  Screens::SetValue(view, "Title", KeyEntry("RIDERS_CHAMPIONSHIP_RESULTS"));
  const CObjectId* categoryId = m_pChoices->GetCategoryId();
  if (const DB::Category* category = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr) {
    view->SetStringAt("CategoryLogo", category->m_Logo);
    if (const DB::Championship* championship = DB::FindChampionship(category->m_Championship)) {
      Screens::SetValue(view, "ChampTitle", championship->m_Name);
    }
  }
  Screens::SetValue(view, "NumOfPlayers", static_cast<unsigned>(m_pChoices->GetNumPlayers()));
}

// Works on the tables as OnEnter left them and takes the row index as the rank, with 0 as the
// leader. All writes happen under one commit guard.
void OL_ChampRaceResultController::WriteRows() {
  if (m_pChoices == nullptr || m_pResults == nullptr || m_pParticipants == nullptr) return;
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  if (sources == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(GetMacroController());
  const GameData::ChampItemResults* leader = m_Current.GetChampItem(0);
  // Bounded by both the standings and the list, because the list may be missing rows if its size
  // was not set from this table.
  for (int i = 0; i < m_Current.GetUsedCount() && static_cast<unsigned>(i) < sources->GetCount(); ++i) {
    const GameData::ChampItemResults* row = m_Current.GetChampItem(i);
    Widgets::DataView::IModel* item = sources->GetItem(static_cast<unsigned>(i));
    if (row == nullptr || item == nullptr) continue;
    const ParticipantId& who = row->GetParticipant();
    const GameData::Participant* participant = m_pParticipants->FindParticipant(who);
    const auto* info = participant != nullptr ? participant->FindAddOn<GameData::OLParticipantInfoAddOn>() : nullptr;
    const DB::IPilot* rider = GameData::FindPilot(m_pParticipants->GetRiderId(who));
    // The online display name comes first and the rider's own name is the fallback.
    if (info != nullptr) {
      Screens::SetValue(item, "Name", info->GetDisplayName());
    } else if (rider != nullptr) {
      Screens::SetValue(item, "Name", rider->GetCompleteName());
    }
    // From here on the rider's record is needed, so a row without one keeps at most its name.
    if (rider == nullptr) continue;
    // Both tests are needed: remote players are human too, and must not be marked as the player on
    // this machine.
    const bool local = m_pParticipants->IsHuman(who) && m_pParticipants->IsLocal(who);
    if (local && view != nullptr) {
      // Rows 0 to 2 count as the podium.
      view->SetBoolAt("IsPlayerInPodium", i < 3);
      Screens::SetValue(view, "IndexOfPlayer", static_cast<unsigned>(i));
    }
    if (i == 0 && view != nullptr) {
      Screens::SetValue(view, "PilotNameWonChamp", info != nullptr ? info->GetDisplayName() : rider->GetCompleteName());
    }
    // The value is a prefix for the row's look: a local leader gets P_First_, a local rider
    // further down gets Player_, and another leader gets First_.
    item->SetStringAt("State", KIV::TString<char>(local ? (i != 0 ? "Player_" : "P_First_") : (i != 0 ? "" : "First_")));
    Screens::SetValue(item, "Points", static_cast<unsigned>(row->ChampPoints));
    Screens::SetValue(item, "Time", static_cast<unsigned>(row->ChampPoints));
    if (i == 0 || leader == nullptr) {
      Screens::SetValue(item, "DeltaPoints", KeyEntry("EMPTY_STRING", 0));
    } else {
      // Both sides are made signed before subtracting, so the gap comes out as zero or negative:
      // 180 points against a leader's 200 gives -20.
      Screens::SetValue(item, "DeltaPoints",
                        static_cast<int>(row->ChampPoints) - static_cast<int>(leader->ChampPoints));
    }
    if (!m_bNoPrevious) {
      const int before = m_Previous.IndexOfParticipant(who);
      // Only the direction is written, not the number of places. A rider who was at index 4 and is
      // now at 2 gets 1, one who fell from 2 to 4 gets -1. A rider absent from the earlier table
      // gets no value.
      if (before >= 0) Screens::SetValue(item, "DeltaPos", before == i ? 0 : (before > i ? 1 : -1));
    }
    if (queries != nullptr) item->SetBoolAt("IsVersus", queries->IsSpecialOpponent(who));
    Screens::SetValue(item, "ParticipantId", who.GetId());
    Screens::SetValue(item, "ParticipantIndex", static_cast<unsigned>(i));
    Screens::SetValue(item, "Position", i + 1);
    Screens::SetValue(item, "DriverNum", static_cast<int>(rider->GetNumber()));
    // The blank entry stays for riders without a human player's data, so every row that gets this
    // far has its SimLevel written.
    TextLib::TextEntry level = KeyEntry("EMPTY_STRING", 5);
    if (m_pParticipants->IsHuman(who) && info != nullptr && info->GetPlayerData()) {
      if (const DB::SimulationLevel* sim = DB::FindSimulationLevel(info->GetPlayerData()->SimulationLevelId)) level = sim->m_Text;
    }
    Screens::SetValue(item, "SimLevel", level);
    if (const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(m_pParticipants->GetRiderId(who))) {
      item->SetStringAt("ManufacturerLogo", maker->m_Manufacturer);
    }
  }
}

// Keeps the participant's id instead of the row number. An index outside the table or an unknown
// participant leaves the last highlighted one in place.
void OL_ChampRaceResultController::OnListEvent(Widgets::ListEventParam& event) {
  if (!Screens::IsRowOf(event.m_iItem, m_Current.GetUsedCount()) || m_pParticipants == nullptr) return;
  const GameData::ItemResults* row = m_Current.GetItem(event.m_iItem);
  const GameData::Participant* known = row != nullptr ? m_pParticipants->FindParticipant(row->GetParticipant()) : nullptr;
  if (known != nullptr) m_Highlighted = known->GetId();
}

void OL_ChampRaceResultController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // Any other action is ignored here.
  if (std::strcmp(name.c_str(), "PROCEED") != 0) return;
  const CObjectId* category = m_pChoices != nullptr ? m_pChoices->GetCategoryId() : nullptr;
  // Three category ids lead on to the constructors' page. Without the choices module or a category
  // the page takes the skipping branch, so PROCEED still gets an answer.
  const bool constructor = category != nullptr && (*category == CObjectId("TARVEX") || *category == CObjectId("TARVEX2") ||
                                                   *category == CObjectId("TARVEX3"));
  SendAction(constructor ? "PROCEED_TO_CONSTRUCTOR" : "SKIP_CONSTRUCTOR");
}
