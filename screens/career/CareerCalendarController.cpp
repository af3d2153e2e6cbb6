/*
 * Fills the calendar view from the season module and the race database. Fill takes the current
 * event index, lets BuildRows collect the weekends and write one row each through FillRow, then
 * has WriteStartingIndex place the list. The steps share m_Events and m_iCurrentEventIndex, so
 * BuildRows must run before WriteStartingIndex: it refreshes the weekend list and moves the index
 * when the season has ended. Indexes are zero-based throughout, and one is added only for
 * displayed or logged numbers.
 */
#include "screens/career/CareerCalendarController.h"

#include <cstdio>

#include "career/CareerPlayerData.h"
#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "screens/career/CareerPageSupport.h"

namespace {

TextLib::TextEntry Key(const char* name) { return TextLib::TextEntry::FromKey(name, 0); }

// The place of a race as the calendar shows it: its ordinal, or "DNF".
void WritePlace(Widgets::DataView::IModel* row, const char* positionName, const char* textName, bool retired,
                KIV::uint32 position) {
  // A retired rider gets only the text; the numeric field is not written, so a view should read
  // the text to tell the two cases apart.
  if (retired) {
    Screens::SetValue(row, textName, Key("DNF"));
    return;
  }
  Screens::SetValue(row, positionName, static_cast<unsigned>(position));
  TextLib::TextEntry text;
  // Positions are stored from zero: 0 is written as the number 0 above but shown as the ordinal of
  // 1.
  TextLib::TextEntry::SetOrdinal("NUMBER_SUFFIX", 0, u"pos", u"suffix", position + 1, text);
  Screens::SetValue(row, textName, text);
}

// Gives the log the same result as WritePlace, in plain text: position 2 prints "3". The callers
// preset "-", which stays when no place is known.
void PlaceForLog(bool retired, KIV::uint32 position, char* buffer, size_t size) {
  if (retired) {
    std::snprintf(buffer, size, "DNF");
  } else {
    std::snprintf(buffer, size, "%u", static_cast<unsigned>(position + 1));
  }
}

}  // namespace

const ClassID& CareerCalendarController::StaticClassId() {
  static const Screens::PageClassId id("CareerCalendarController");
  return id;
}

bool CareerCalendarController::Fill() {
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (season == nullptr || view == nullptr) return false;
  const int current = season->GetCurrentEventIndex();
  // A negative index means no current event, and the last known one is kept.
  if (current >= 0) m_iCurrentEventIndex = current;
  {
    // The inner block ends this guard before WriteStartingIndex opens its own on the same view.
    Widgets::DataView::ModelCommitGuard commit(view);
    BuildRows(view, *season);
  }
  WriteStartingIndex(view);
  return true;
}

void CareerCalendarController::BuildRows(Widgets::DataView::IModel* view, ICareerSeasonInfoModule& season) {
  m_SeasonId = season.GetSeasonId();
  m_Events.Clear();
  DB::CollectCareerSeasonEvents(m_Events, m_SeasonId);
  const int weekends = m_Events.Count();
  const bool ended = season.IsSeasonEnded();
  const int rows = ended ? weekends + 1 : weekends;
  // With the season over, the index moves one past the last weekend. For 3 weekends there are 4
  // rows and the index is 3, so every weekend counts as before the current one and the extra row
  // is the one marked next.
  if (ended) m_iCurrentEventIndex = weekends;
  Widgets::DataView::IArrayModel* events = Screens::FindArrayChild(view, "Events");
  if (events != nullptr) events->Resize(static_cast<unsigned>(rows));
  m_uiRowCounter = 0;
  bool nextMarked = false;
  for (int i = 0; i < weekends; ++i) {
    // FillRow uses the weekend record without a null check, so an unknown weekend has to be
    // skipped here. Its row keeps its slot but is not written.
    if (DB::FindWeekend(m_Events[i]) == nullptr) continue;
    // Without an "Events" array the row is null, but FillRow still runs and logs the weekend.
    Widgets::DataView::IModel* row = events != nullptr ? events->GetItem(static_cast<unsigned>(i)) : nullptr;
    const bool next = !nextMarked && i == m_iCurrentEventIndex;
    FillRow(row, season, i, next);
    if (next) {
      nextMarked = true;
      // Must follow FillRow, which has already written "future" or "past" to the same field.
      Screens::SetValue(row, "EventState", CObjectId("next"));
    }
  }
  if (ended) {
    Widgets::DataView::IModel* row = events != nullptr ? events->GetItem(static_cast<unsigned>(weekends)) : nullptr;
    Screens::SetValue(row, "EventType", CObjectId("END_SEASON"));
    Screens::SetValue(row, "EventNumAndName", Key("GO_TO_NEXT_SEASON"));
    Screens::SetValue(row, "EventState", CObjectId("next"));
    CareerPages::Log().Info("calendar row %d: the season's end, next", weekends + 1);
  }
  CareerPages::Log().Info("calendar: %d weekend(s), next row %d%s", weekends, m_iCurrentEventIndex + 1,
                          ended ? ", the season has ended" : "");
}

void CareerCalendarController::FillRow(Widgets::DataView::IModel* row, ICareerSeasonInfoModule& season, int index,
                                       bool next) {
  const CObjectId& weekendId = m_Events[index];
  const DB::Weekend* weekend = DB::FindWeekend(weekendId);
  Screens::SetValue(row, "EventState", CObjectId("future"));
  // The texts and flags get neutral values first, so that a weekend with no history entry does not
  // show what the row held before.
  for (const char* name : {"PlayerRace1PosTxt", "PlayerRace2PosTxt", "TeamObjectivePointsTxt", "SpecialOpponentName"}) {
    Screens::SetValue(row, name, Key("EMPTY_STRING"));
  }
  Screens::SetValue(row, "IsTeamObjectiveDone", false);
  Screens::SetValue(row, "IsSpOpponentBeaten", false);

  const char* state = "future";
  char race1[16] = "-";
  char race2[16] = "-";
  // Later weekends are not looked up, so they keep the "future" defaults. The current weekend is
  // included, because it can already have an entry.
  const GameData::CareerSeasonEventInfo* entry =
      index <= m_iCurrentEventIndex ? season.FindEventInfo(weekendId) : nullptr;
  // A weekend before the current one has been run, the player's or not (the other class's weekends
  // have no entry in his history): it is past, with no places of his.
  if (entry == nullptr && index < m_iCurrentEventIndex) {
    state = "past";
    Screens::SetValue(row, "EventState", CObjectId("past"));
  }
  if (entry != nullptr) {
    CObjectId opponentId;
    // A finished weekend shows the opponent recorded in its entry, so a later change of opponent
    // does not alter it. An unfinished one shows the season's present opponent.
    if (entry->m_bIsEventEnded) {
      state = "past";
      Screens::SetValue(row, "EventState", CObjectId("past"));
      WritePlace(row, "PlayerRace1Pos", "PlayerRace1PosTxt", entry->m_bIsPlayerRetiredFromRace1, entry->m_uiPlayerRace1Pos);
      WritePlace(row, "PlayerRace2Pos", "PlayerRace2PosTxt", entry->m_bIsPlayerRetiredFromRace2, entry->m_uiPlayerRace2Pos);
      PlaceForLog(entry->m_bIsPlayerRetiredFromRace1, entry->m_uiPlayerRace1Pos, race1, sizeof race1);
      PlaceForLog(entry->m_bIsPlayerRetiredFromRace2, entry->m_uiPlayerRace2Pos, race2, sizeof race2);
      Screens::SetValue(row, "IsTeamObjectiveDone", entry->IsTeamObjectiveAchieved());
      Screens::SetValue(row, "IsSpOpponentBeaten", entry->IsSpecialOpponentBeaten());
      opponentId = entry->m_oActualSpecialOpponentId;
    } else {
      opponentId = season.GetActualSpecialOpponentId();
    }
    const unsigned objective = entry->m_uiTeamPointsObjective;
    Screens::SetValue(row, "TeamObjectivePoints", objective);
    Screens::SetValue(row, "TeamObjectivePointsTxt", CareerPages::TeamObjective(objective));
    if (const DB::IPilot* opponent = GameData::FindPilot(opponentId)) {
      Screens::SetValue(row, "SpecialOpponentName", opponent->GetCompleteName());
    }
  }

  Screens::SetValue(row, "EventNum", static_cast<unsigned>(index));
  // Counts only the weekends that were found, while EventNum is the raw index. If the weekend at
  // index 1 is unknown, the one at index 2 has EventNum 2 but also the shown number 2, not 3.
  ++m_uiRowCounter;
  TextLib::TextEntry number;
  number.SetIntPadded(static_cast<KIV::int32>(m_uiRowCounter), 2);
  Screens::SetValue(row, "EventNumTxt", number);
  Screens::SetValue(row, "WeekendName", weekend->m_Name);
  if (const DB::Nation* nation = DB::FindWeekendNation(weekendId)) {
    Screens::SetValue(row, "NationName", nation->m_Name);
    Screens::SetValue(row, "NationFlag", nation->m_BigImage);
  }
  const DB::Track* track = DB::FindTrack(weekend->m_Track);
  if (track != nullptr) {
    Screens::SetValue(row, "TrackPicture", track->m_Picture);
    Screens::SetValue(row, "TrackIcon", track->m_Icon);
    // The combined title needs the track's name, so it is written only when the track is found.
    Screens::SetValue(row, "EventNumAndName", CareerPages::TwoParams(number, track->m_Name));
  }
  // The caller writes "next" after this method returns, so the local state cannot show it and the
  // parameter is used instead. A weekend that is both finished and current is logged as "past, the
  // next".
  CareerPages::Log().Info("calendar row %u: %s, %s, races %s and %s", m_uiRowCounter,
                          CareerPages::ForLog(weekend->m_Name).c_str(),
                          next ? (entry != nullptr && entry->m_bIsEventEnded ? "past, the next" : "next") : state, race1,
                          race2);
}

void CareerCalendarController::WriteStartingIndex(Widgets::DataView::IModel* view) {
  int start = m_iCurrentEventIndex;
  bool circular = true;
  int focus = 0;
  const int weekends = m_Events.Count();
  // A missing "Circular" value leaves the default of true; only an explicit false skips the shift.
  // A missing FocusIndex or an empty season skips it too, and the weekend count must be above zero
  // for the loop below to end.
  if (!(Screens::ReadValueAt(view, "Circular", circular) && !circular) && Screens::ReadValueAt(view, "FocusIndex", focus) &&
      weekends > 0) {
    // Moves the start back so that the current weekend lands on the focused slot. With 18
    // weekends, index 1 and focus 2, the start is -1 and wraps to 17; two slots on from there is
    // index 1 again.
    start -= focus;
    while (start < 0) start += weekends;
  }
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "StartingIndex", start);
}
