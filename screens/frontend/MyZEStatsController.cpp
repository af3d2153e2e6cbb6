/*
 * Builds the player's statistics page as a flat list of headings and label-value rows, then copies
 * that list into the page's data view. Entry finds the modules, BuildRows fills m_aRows with the
 * global part followed by the career part, and WriteRows publishes the result, so the build has to
 * come first. The order in which rows are added is the order on screen. All data rows share
 * m_uiRowParity, which alternates their two styles.
 */
#include "screens/frontend/MyZEStatsController.h"

#include "career/stats/ZEPHStats.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"

namespace {

const KIV::LogContext& StatsPageLog() {
  static const KIV::LogContext log("/UI/SCREENS/MY_STATS");
  return log;
}

// What a per-track row counts.
enum StatsTrackValue { kStatsGPWon = 0, kStatsGPPodiums = 1, kStatsPoles = 2, kStatsRaced = 3 };

// Podiums are the sum of the three places: 2 wins, 1 second and 3 thirds give 6. Any kind not
// listed falls to the default and counts the times raced.
KIV::int32 StatsTrackCount(const ZEPHStats::TrackStats& track, int kind) {
  switch (kind) {
    case kStatsGPWon:
      return track.m_uiGPWon;
    case kStatsGPPodiums:
      return track.m_uiGPWon + track.m_uiGPSecond + track.m_uiGPThird;
    case kStatsPoles:
      return track.m_uiPolePositions;
    default:
      return track.m_uiRacedTimes;
  }
}

TextLib::TextEntry StatsNumberText(KIV::int32 value) {
  TextLib::TextEntry text;
  text.SetInt(value, 0);
  return text;
}

}  // namespace

const ClassID& MyZEStatsController::StaticClassId() {
  static const Screens::PageClassId id("MyZEStatsController");
  return id;
}

void MyZEStatsController::OnEnter() {
  auto* module = Screens::FindPageModule<IGameStatsModule>(m_pMacroController);
  auto* options = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
  // Without the options the distance shows in miles.
  const bool metric = options != nullptr && options->GetMeterUnit();
  // A missing module or container gives an empty list rather than an early return, so the write
  // below still runs and removes rows left in the view.
  BuildRows(module != nullptr ? module->GetStatsContainer() : nullptr, metric);
  const bool written = WriteRows();
  StatsPageLog().Info("%u statistics row(s) built%s", static_cast<unsigned>(m_aRows.size()),
                      written ? "" : ", no \"MyZEStatsDV\" to show them");
}

void MyZEStatsController::BuildRows(ZEPHStats::StatsContainer* stats, bool metric) {
  // Clearing before the null test keeps rows of an earlier build from surviving when there are no
  // statistics.
  m_aRows.clear();
  m_uiRowParity = 0;
  if (stats == nullptr) return;
  BuildGlobal(*stats, metric);
  BuildCareer(*stats);
}

// Adds a row without touching the parity, so headings take no part in the alternation. The second
// text is set by key as well, since the view receives both texts for every row.
void MyZEStatsController::AddHeading(const char* style, const char* key) {
  StatsRow row;
  row.State.Assign(style);
  row.Text1 = TextLib::TextEntry::FromKey(key, 0);
  row.Text2 = TextLib::TextEntry::FromKey("EMPTY_STRING", 0);
  m_aRows.push_back(row);
}

// Restarts the alternation, so the first data row under a band is "State_White" whatever came
// before it.
void MyZEStatsController::AddBand(const char* key) {
  m_uiRowParity = 0;
  AddHeading("State_Band", key);
}

void MyZEStatsController::AddDataRow(const TextLib::TextEntry& label, const TextLib::TextEntry& value) {
  StatsRow row;
  // Even parity is white and odd is black: three rows after a band come out white, black, white.
  // The step follows the push, so the row uses the value it found.
  row.State.Assign((m_uiRowParity % 2u) == 0 ? "State_White" : "State_Black");
  row.Text1 = label;
  row.Text2 = value;
  m_aRows.push_back(row);
  ++m_uiRowParity;
}

void MyZEStatsController::AddCount(const char* key, KIV::int32 value) {
  AddDataRow(TextLib::TextEntry::FromKey(key, 0), StatsNumberText(value));
}

// Adds a band and one row per known track, with the count picked by kind. The band appears even
// when no row follows, and a track with a count of 0 still gets its row.
void MyZEStatsController::AddTrackSection(const char* key, KIV::CGrowableArray<ZEPHStats::TrackStats>& tracks,
                                          int kind) {
  AddBand(key);
  for (const ZEPHStats::TrackStats& stat : tracks) {
    const DB::Track* track = DB::FindTrack(stat.m_oTrackId);
    // Skipping before AddDataRow leaves the parity alone, so the rows around an unknown track
    // still alternate.
    if (track == nullptr) continue;
    TextLib::TextEntry label = TextLib::TextEntry::FromKey("STATS_PARAM_TRACK", 0);
    label.SetParamEntry(TextLib::TextEntry::ParamName(u"track"), track->m_Name);
    AddDataRow(label, StatsNumberText(StatsTrackCount(stat, kind)));
  }
}

// Mixes two sources: falls, places, poles and races come from the category that covers all game
// modes, while distance, times and holeshots come from the overall race statistics.
void MyZEStatsController::BuildGlobal(ZEPHStats::StatsContainer& stats, bool metric) {
  ZEPHStats::CategoryStats* any = stats.m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(ZEPHStats::AnyCategoryId());
  // Without that category the whole global part is left out, title included; BuildRows still goes
  // on to the career part.
  if (any == nullptr) return;
  const ZEPHStats::RaceStats& race = stats.m_oRaceStats;
  AddHeading("State_Title", "MYRQ_STATS_GLOBAL");

  // The format's form and the number are both chosen by the same flag and must change together, or
  // the figure would stand beside the wrong unit. The stored distance is in kilometres, so only
  // miles need converting.
  TextLib::TextEntry distance = TextLib::TextEntry::FromKey("FORMAT_KILOMETERS_MILES", metric ? 1 : 0);
  const float kilometres = race.m_fOverallTotalRacedKMs;
  distance.SetParamReal1(TextLib::TextEntry::ParamName(u"distance"), metric ? kilometres : kilometres * kMilesPerKilometre);
  AddDataRow(TextLib::TextEntry::FromKey("MYRQ_STATS_COVERED_DISTANCE", 0), distance);

  TextLib::TextEntry air;
  TextLib::TextEntry::SetTimeSeconds(air, race.m_fOverallJumpTime, 2, "TIME_FORMAT", 0);
  AddDataRow(TextLib::TextEntry::FromKey("MYRQ_STATS_TIME_IN_AIR", 0), air);
  TextLib::TextEntry total;
  TextLib::TextEntry::SetTimeSeconds(total, race.m_fOverallRaceTime, 2, "TIME_FORMAT", 0);
  AddDataRow(TextLib::TextEntry::FromKey("MYRQ_TOTAL_TIME", 0), total);

  AddCount("MYRQ_STATS_FALLS", any->m_uiFalls);
  AddCount("MYRQ_STATS_HOLESHOT", race.m_uiOverallHoleshots);
  AddCount("MYRQ_STATS_RACE_VICTORIES", any->m_uiRaceWon);
  AddCount("MYRQ_STATS_2ND_POSITIONS", any->m_uiRaceSecond);
  AddCount("MYRQ_STATS_3RD_POSITIONS", any->m_uiRaceThird);
  AddCount("MYRQ_STATS_GP_RACE_VICTORIES", any->m_uiGPWon);
  AddCount("MYRQ_STATS_GP_2ND_POSITIONS", any->m_uiGPSecond);
  AddCount("MYRQ_STATS_GP_3RD_POSITIONS", any->m_uiGPThird);
  AddCount("MYRQ_STATS_COMPLETED_RACES", any->m_uiRacedTimes);
  AddCount("MYRQ_STATS_POLE_POSITIONS", any->m_uiPolePositions);

  // The same track list is walked four times, once for each kind of count.
  AddTrackSection("MYRQ_STATS_TRACKS_GP_VICTORIES", any->m_aoTrackStats, kStatsGPWon);
  AddTrackSection("MYRQ_STATS_TRACKS_GP_PODIUMS", any->m_aoTrackStats, kStatsGPPodiums);
  AddTrackSection("MYRQ_STATS_TRACKS_GP_POLES", any->m_aoTrackStats, kStatsPoles);
  AddTrackSection("MYRQ_STATS_COMPLETED_RACES", any->m_aoTrackStats, kStatsRaced);
}

void MyZEStatsController::BuildCareer(ZEPHStats::StatsContainer& stats) {
  ZEPHStats::CareerStats& career = stats.m_oSinglePlayerStats.m_oCareerStats;
  AddHeading("State_Title", "MYRQ_STATS_CAREER");
  // The array's order is the rows' order; a new count only needs an entry here, with no change to
  // the loop.
  const struct {
    const char* key;
    KIV::int32 value;
  } counts[] = {
      {"MYRQ_STATS_RACE_VICTORIES", career.m_uiRaceWon},
      {"MYRQ_STATS_2ND_POSITIONS", career.m_uiRaceSecond},
      {"MYRQ_STATS_3RD_POSITIONS", career.m_uiRaceThird},
      {"MYRQ_STATS_GP_RACE_VICTORIES", career.m_uiGPWon},
      {"MYRQ_STATS_GP_2ND_POSITIONS", career.m_uiGPSecond},
      {"MYRQ_STATS_GP_3RD_POSITIONS", career.m_uiGPThird},
      {"MYRQ_STATS_POLE_POSITIONS", career.m_uiPolePositions},
      {"MYRQ_STATS_FALLS", career.m_uiFalls},
      {"MYRQ_STATS_HOLESHOT", career.m_uiHoleshots},
      {"MYRQ_STATS_ACHIEVED_TEAM_OBJECTIVES", career.m_uiRaceObjectiveWon},
      {"MYRQ_STATS_FAILED_TEAM_OBJECTIVES", career.m_uiRaceObjectiveLost},
      {"MYRQ_STATS_ACHIEVED_PERSONAL_OBJECTIVES", career.m_uiSpecialOpponentWon},
      {"MYRQ_STATS_FAILED_PERSONAL_OBJECTIVES", career.m_uiSpecialOpponentLost},
      {"MYRQ_STATS_TOTAL_SEASONS", career.m_uiSeasonsEnded},
      {"MYRQ_STATS_MX1_WON_CHAMPIONSHIPS", career.m_uiMX1WonChampionships},
      {"MYRQ_STATS_MX2_WON_CHAMPIONSHIPS", career.m_uiMX2WonChampionships},
      {"MYRQ_STATS_TEAM_CHANGES", career.m_uiTeamChanges},
  };
  for (const auto& count : counts) AddCount(count.key, count.value);
  AddTrackSection("MYRQ_STATS_TRACKS_GP_VICTORIES_CAREER", career.m_aoTrackStats, kStatsGPWon);
  AddTrackSection("MYRQ_STATS_TRACKS_GP_PODIUMS_CAREER", career.m_aoTrackStats, kStatsGPPodiums);
  AddTrackSection("MYRQ_STATS_TRACKS_GP_POLES_CAREER", career.m_aoTrackStats, kStatsPoles);
}

bool MyZEStatsController::WriteRows() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, kRowsList);
  // Leaving here changes no view, but the built rows stay in m_aRows, and the caller logs that
  // nothing could show them.
  if (rows == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  // The list gets its final length first, so each index written below exists and a shorter build
  // leaves no old rows at the end.
  rows->Resize(static_cast<unsigned>(m_aRows.size()));
  for (size_t i = 0; i < m_aRows.size(); ++i) {
    const unsigned row = static_cast<unsigned>(i);
    Screens::SetRowValue(rows, row, "State", m_aRows[i].State);
    Screens::SetRowValue(rows, row, "Text1", m_aRows[i].Text1);
    Screens::SetRowValue(rows, row, "Text2", m_aRows[i].Text2);
  }
  return true;
}
