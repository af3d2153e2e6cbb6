/*
 * Turns the championship's results into standings rows and writes them to the page's data view
 * when the page is entered. OnEnter reads the parameters and finds the modules first, because the
 * header and the rows depend on both. It then fetches the current standings and, where a
 * comparison is wanted, generates an earlier set. BuildRows works out places, gaps and moves from
 * the two without touching the page, and FillRows copies its rows to the view and the log. The
 * counted weekend and the no-previous flag carry the outcome of the fetch over to FillRows.
 */
#include "screens/results/ChampRaceResultController.h"

#include <cstdio>
#include <string>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"
#include "screens/common/SmallHelpers.h"

namespace {

const KIV::LogContext& StandingsLog() {
  static const KIV::LogContext log("/UI/RESULTS");
  return log;
}

// A parameter that is absent or not a bool leaves the flag as it was, be that the member's initial
// value or one read on an earlier entry.
void ReadViewBoolParam(const ViewController& controller, const char* name, bool& flag) {
  KIV::GVariant value;
  if (controller.GetParam(name, value) && value.GetType() == KIV::kVariantBool) flag = value.GetBool();
}

TextLib::TextEntry KeyEntry(const char* key) {
  TextLib::TextEntry entry;
  entry.SetKeyName(key, 0);
  return entry;
}

const ClassID& Champ() { return GameData::ContainerClass::ChampionshipContainer; }

}  // namespace

namespace ChampStandings {

// The current results must already be in standing order, as nothing is sorted here. A null
// previous means that no row gets a move.
void BuildRows(const GameData::EventResult& current, const GameData::EventResult* previous, const PlayerTest& isPlayer,
               Rows& out) {
  out.Clear();
  KIV::uint32 leaderPoints = 0;
  for (int i = 0; i < current.GetUsedCount() && i < kMaxRows; ++i) {
    const GameData::ChampItemResults* item = current.GetChampItem(i);
    // A null item leaves no hole: the next one takes its place, which is why places below come
    // from out.Count() and not from i.
    if (item == nullptr) continue;
    Row row;
    row.participant = item->GetParticipant();
    // Calling an empty std::function throws, so a missing test is taken as "not the player".
    row.player = isPlayer && isPlayer(row.participant);
    const bool first = out.Count() == 0;
    // Four cases from two questions: a leading player gets "P_First_", another player's row
    // "Player_", another leader "First_", and the rest an empty string. These are literals, so the
    // row can keep a bare pointer to them.
    row.state = row.player ? (first ? "P_First_" : "Player_") : (first ? "First_" : "");
    row.points = item->ChampPoints;
    if (first) {
      leaderPoints = row.points;
    } else {
      row.hasGap = true;
      // Both values become signed before the subtraction: 180 points against the leader's 200
      // gives -20, where unsigned arithmetic would wrap to a huge number.
      row.gap = static_cast<KIV::int32>(row.points) - static_cast<KIV::int32>(leaderPoints);
    }
    if (previous != nullptr) {
      const int before = previous->IndexOfParticipant(row.participant);
      const int now = out.Count();
      // A negative index means the rider was not in the earlier standings, so the row shows no
      // move instead of a false "held".
      if (before >= 0) {
        row.hasMove = true;
        // A smaller index is a better place: from index 4 to index 2 gives 1, from 2 to 4 gives
        // -1. The direction is kept, not the distance.
        row.move = before == now ? 0 : (now < before ? 1 : -1);
      }
    }
    out.PushBack(row);
  }
}

}  // namespace ChampStandings

const ClassID& ChampRaceResultController::StaticClassId() {
  static const Screens::PageClassId id("ChampRaceResultController");
  return id;
}

int ChampRaceResultController::LastCountedEvent(IResultsModule& results) {
  int index = results.GetCurrentEventIndex(Champ());
  // With index 3 and a weekend that has not ended the answer is 2; once it has ended it is 3.
  // During the first weekend 0 becomes -1, meaning none counted, and an index that is already
  // negative is not lowered further.
  if (index >= 0 && results.GetSessionState(GameData::ContainerClass::WeekendContainer) != GameData::FSM_END) --index;
  return index;
}

void ChampRaceResultController::OnEnter() {
  ReadViewBoolParam(*this, "ShowOnFirstChampionshipRace", m_showOnFirstRace);
  ReadViewBoolParam(*this, "ShowCurrentChampResults", m_showCurrent);
  ReadViewBoolParam(*this, "IsOnline", m_online);
  ReadViewBoolParam(*this, "IsInPause", m_inPause);
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(GetMacroController());
  m_pResults = Screens::FindPageModule<IResultsModule>(GetMacroController());
  m_pParticipants = Screens::FindPageModule<IParticipantsModule>(GetMacroController());
  WriteHeader();
  // The state of an earlier entry is cleared before the fetch, so the early return below cannot
  // show old moves or an old weekend number.
  m_noPrevious = true;
  m_counted = -1;
  m_current.InitForChampionship(ChampStandings::kMaxRows);
  m_previous.InitForChampionship(ChampStandings::kMaxRows);
  // Without the season's results the page still shows its header, over an empty list.
  if (m_pResults == nullptr || !m_pResults->IsEventRunningOrCompleted(Champ()) ||
      !m_pResults->GetEventResult(Champ(), &m_current)) {
    // Initialised again so that nothing a failed fetch may have written turns into rows.
    m_current.InitForChampionship(ChampStandings::kMaxRows);
    FillRows();
    return;
  }
  m_counted = LastCountedEvent(*m_pResults);
  // Index 0 is the first weekend, which has no standings before it; a comparison is then made only
  // if the page's parameter asks for it.
  if (m_counted > 0 || m_showOnFirstRace) {
    if (Widgets::DataView::IModel* view = Screens::FindDataView("ResultsDataView")) {
      // The index counts from 0 and the page from 1: index 4 is shown as 5.
      const int shown = m_counted + 1;
      Screens::SetValue(view, "NumCurrentEvent", shown);
    }
    // With index 4 counted, the comparison normally uses the standings up to index 3;
    // "ShowCurrentChampResults" makes it use index 4 itself.
    const int before = m_showCurrent ? m_counted : m_counted - 1;
    m_pResults->GenerateEventResults(Champ(), &m_previous, before);
    m_noPrevious = false;
  }
  FillRows();
}

void ChampRaceResultController::WriteHeader() {
  Widgets::DataView::IModel* view = Screens::FindDataView("ResultsDataView");
  if (view == nullptr) return;
  // The guard lives until the function returns, so it covers the early return below too.
  Widgets::DataView::ModelCommitGuard commit(view);
  view->SetBoolAt("IsOnline", m_online);
  Screens::SetValue(view, "Title", KeyEntry("RIDERS_CHAMPIONSHIP_RESULTS"));
  // The online flag and the title need no module and are written before this; what follows depends
  // on the players' choices.
  if (m_pChoices == nullptr) return;
  if (const DB::Weekend* weekend = DB::FindWeekend(m_pChoices->GetWeekendId())) {
    Screens::SetValue(view, "TrackName", weekend->m_Name);
  }
  const CObjectId* categoryId = m_pChoices->GetCategoryId();
  // The id comes as a pointer that may be null, so it is tested before it is dereferenced. The
  // championship is then reached through the category.
  if (const DB::Category* category = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr) {
    view->SetStringAt("CategoryLogo", category->m_Logo);
    if (const DB::Championship* championship = DB::FindChampionship(category->m_Championship)) {
      Screens::SetValue(view, "ChampTitle", championship->m_Name);
    }
  }
  const unsigned players = static_cast<unsigned>(m_pChoices->GetNumPlayers());
  Screens::SetValue(view, "NumOfPlayers", players);
}

void ChampRaceResultController::FillRows() {
  IParticipantsModule* participants = m_pParticipants;
  // A player's row is one that is both local and human, so remote people and local computer riders
  // do not count. Without the participants module no row is the player's.
  const auto isPlayer = [participants](const ParticipantId& who) {
    return participants != nullptr && participants->IsLocal(who) && participants->IsHuman(who);
  };
  ChampStandings::BuildRows(m_current, m_noPrevious ? nullptr : &m_previous, isPlayer, m_Rows);

  Widgets::DataView::IModel* view = Screens::FindDataView("ResultsDataView");
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  Widgets::DataView::ModelCommitGuard commit(view);
  // Sized to the rows before they are written, also when there are none, so a shorter list does
  // not keep elements of a longer one.
  if (sources != nullptr) sources->Resize(static_cast<unsigned>(m_Rows.Count()));
  std::string leader;
  for (int i = 0; i < m_Rows.Count(); ++i) {
    const ChampStandings::Row& row = m_Rows[i];
    const DB::IPilot* rider =
        participants != nullptr ? GameData::FindPilot(participants->GetRiderId(row.participant)) : nullptr;
    const std::string name = rider != nullptr ? Screens::ShownTextUtf8(rider->GetCompleteName()) : std::string();
    if (i == 0) leader = name;
    char gap[16] = "";
    // The sign is always printed, and the longest 32-bit value with its comma and space takes 13
    // characters, which fits the buffer.
    if (row.hasGap) std::snprintf(gap, sizeof gap, ", %+d", static_cast<int>(row.gap));
    const char* move = !row.hasMove ? "" : row.move > 0 ? ", up" : row.move < 0 ? ", down" : ", held";
    StandingsLog().Info("standings %d: %s, %u point(s)%s%s%s", i + 1, name.empty() ? "?" : name.c_str(),
                        static_cast<unsigned>(row.points), gap, move, row.player ? ", the player" : "");
    // The count is checked again after the resize; a row without an element is still logged and
    // can still set the page-wide values below.
    Widgets::DataView::IModel* item =
        sources != nullptr && static_cast<unsigned>(i) < sources->GetCount() ? sources->GetItem(static_cast<unsigned>(i))
                                                                            : nullptr;
    // A row whose rider the game does not know stays as the page made it.
    if (rider == nullptr) continue;
    // With several local players the last one in the standings decides both values, since each
    // such row overwrites them.
    if (row.player && view != nullptr) {
      view->SetBoolAt("IsPlayerInPodium", i < 3);
      const unsigned index = static_cast<unsigned>(i);
      Screens::SetValue(view, "IndexOfPlayer", index);
    }
    // Comes before the element test, so the leader is named even when the list has no element for
    // him.
    if (i == 0 && view != nullptr) Screens::SetValue(view, "PilotNameWonChamp", rider->GetCompleteName());
    if (item == nullptr) continue;
    Screens::SetValue(item, "Name", rider->GetCompleteName());
    item->SetStringAt("State", KIV::TString<char>(row.state));
    Screens::SetValue(item, "Points", static_cast<unsigned>(row.points));
    if (row.hasGap) {
      Screens::SetValue(item, "DeltaPoints", static_cast<int>(row.gap));
    } else {
      // The leader gets an empty text in place of a gap, where a 0 would read as level on points.
      Screens::SetValue(item, "DeltaPoints", KeyEntry("EMPTY_STRING"));
    }
    if (row.hasMove) Screens::SetValue(item, "DeltaPos", static_cast<int>(row.move));
    Screens::SetValue(item, "ParticipantId", row.participant.GetId());
    // The index counts from 0 and the position from 1, so the leader has 0 and 1.
    Screens::SetValue(item, "ParticipantIndex", static_cast<unsigned>(i));
    Screens::SetValue(item, "Position", static_cast<unsigned>(i + 1));
    Screens::SetValue(item, "DriverNum", static_cast<int>(rider->GetNumber()));
    if (const DB::Nation* nation = DB::FindNation(rider->GetNationId())) {
      Screens::SetValue(item, "Nation", nation->m_Name);
      item->SetStringAt("Flag", nation->m_BigImage);
    } else {
      Screens::SetValue(item, "SimLevel", KeyEntry("EMPTY_STRING"));
    }
    if (const DB::Vehicle* vehicle = DB::FindVehicle(rider->GetVehicleId())) {
      // The logo is two lookups away, from vehicle to constructor to manufacturer; if either
      // record is missing it is not written.
      if (const DB::VehiclesConstructor* maker = DB::FindVehiclesConstructor(vehicle->m_VehiclesConstructor)) {
        item->SetStringAt("ManufacturerLogo", maker->m_Manufacturer);
      }
    }
  }
  const DB::Weekend* weekend = m_pChoices != nullptr ? DB::FindWeekend(m_pChoices->GetWeekendId()) : nullptr;
  const std::string weekendName = weekend != nullptr ? Screens::ShownTextUtf8(weekend->m_Name) : std::string();
  char counted[48] = "none";
  // Printed from 1 like the page's number, while -1 leaves the word "none".
  if (m_counted >= 0) std::snprintf(counted, sizeof counted, "%d", m_counted + 1);
  StandingsLog().Info("championship standings: %d row(s) after weekend %s, %s; leader %s; %u row(s) on the page; "
                      "the season's weekend \"%s\"",
                      m_Rows.Count(), counted, m_noPrevious ? "no earlier standings" : "moves since the weekend before",
                      leader.empty() ? "none" : leader.c_str(), sources != nullptr ? sources->GetCount() : 0u,
                      weekendName.c_str());
}
