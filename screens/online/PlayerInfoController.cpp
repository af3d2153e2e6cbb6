/*
 * Fills the comparison page once per entry: the row names first, then one column of values for
 * each of the two players, and a single commit at the end. Column 0 is the local human and column
 * 1 the participant selected in the lobby. Each player's numbers come from the record attached to
 * the participant as an add-on, turned into texts and written to the data view by path. Row order
 * ties the name table, the value array and the view rows together.
 */
#include "screens/online/PlayerInfoController.h"

#include <string>

#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {

// The order is shared with FillValues: entry 0 is the time, entry 1 the distance, and entries 2 to
// 12 the counters in the order of its array. A row added or moved here must be added or moved
// there too.
constexpr const char* kRowKeys[PlayerInfoController::kRows] = {
    "MYRQ_STATS_TIME_SPENT",         "MYRQ_STATS_COVERED_DISTANCE",      "MYRQ_STATS_FALLS",
    "ONLINE_STATS_POLES_INFO",       "ONLINE_STATS_RACE_COMPLETED_INFO", "ONLINE_STATS_RACE_WON_INFO",
    "STATS_OL_CHAMP_RACED",          "STATS_OL_CHAMP_WON",               "STATS_OL_SPRINT_RACED",
    "STATS_OL_SPRINT_WON",           "STATS_OL_SPRINT_PROMOTION",        "STATS_OL_SPRINT_RELEGATION",
    "STATS_OL_SPRINT_CHAMP_WON"};

// Null at any missing step, whether participant, add-on or record, so callers need a single test.
const ONLINE::PlayerData* RecordOf(const GameData::Participant* participant) {
  const auto* addOn = participant != nullptr ? participant->FindAddOn<ONLINE::OLPlayerDataAddOn>() : nullptr;
  return addOn != nullptr && addOn->GetPlayerData() ? addOn->GetPlayerData().Get() : nullptr;
}

std::string ValuePath(int row, int column) {
  return "Comparisons/" + std::to_string(row) + "/Values/" + std::to_string(column) + "/Value";
}

std::string PlayerPath(int column, const char* field) { return "Players/" + std::to_string(column) + "/" + field; }

}  // namespace

const ClassID& PlayerInfoController::StaticClassId() {
  static const Screens::PageClassId id("PlayerInfoController", ViewControllerClassId());
  return id;
}

PlayerInfoController::PlayerInfoController(const ViewControllerCreationArgs& args) : ViewController(args) {}

PlayerInfoController::~PlayerInfoController() = default;

// m_iNameCount serves as both the loop start and the write index, so a second call starts at kRows
// and does nothing.
void PlayerInfoController::FillNames() {
  // Filled once: a page entered again keeps its names.
  for (int i = m_iNameCount; i < kRows; ++i) m_Names[m_iNameCount++] = TextLib::TextEntry::FromKey(kRowKeys[i], 0);
}

// Without a record the array is left untouched, so the caller's default entries stay.
void PlayerInfoController::FillValues(const GameData::Participant& participant, bool kilometres,
                                      TextLib::TextEntry (&values)[kRows]) {
  const ONLINE::PlayerData* record = RecordOf(&participant);
  if (record == nullptr) return;
  // Leftover seconds are dropped: 93784 seconds are 1563 minutes, shown as 26 hours and 3 minutes.
  const KIV::uint32 minutes = record->SecondsPlayed / 60;
  // Hours over the days too: a player's time adds up past a day.
  TextLib::TextEntry::SetTime(values[0], minutes / 60, minutes % 60, 0, 0, false, 0, "TIME_FORMAT_3", 0);
  const float km = static_cast<float>(record->CoveredMeters) * 0.001f;
  values[1] = TextLib::TextEntry::FromKey("FORMAT_KILOMETERS_MILES", kilometres ? 1 : 0);
  // The cast cuts the fraction after the conversion: 12500 metres are 12.5 km and show as 12, or
  // as 7 in miles (7.77).
  values[1].SetParamUInt(TextLib::TextEntry::ParamName(u"distance"),
                         static_cast<KIV::uint32>(kilometres ? km : km * kMilesPerKilometre));
  const KIV::uint16 counters[] = {record->Falls,           record->PolePositions,      record->EndedRaces,
                                  record->RaceVictories,   record->EndedChamp,         record->ChampVictories,
                                  record->SSRaces,         record->SSRaceWins,         record->SSClimbedDivisions,
                                  record->SSRetroDivisions, record->SSCompletedChamps};
  // The 11 counters fill rows 2 to 12, the rest of kRows.
  for (int i = 0; i < 11; ++i) values[2 + i].SetInt(counters[i], 0);
}

// Past the early return below, the record is known to exist, and with it the participant, which is
// why it can be dereferenced for FillValues.
void PlayerInfoController::FillColumn(Widgets::DataView::IModel* view, int column,
                                      const GameData::Participant* participant, bool kilometres) {
  const ONLINE::PlayerData* record = RecordOf(participant);
  const auto* info = participant != nullptr ? participant->FindAddOn<GameData::BaseParticipantInfoAddOn>() : nullptr;
  // A player who left before his record came keeps the record's placeholder name.
  const bool gone = record == nullptr ||
                    (column == 1 && info != nullptr && info->HasLeft != 0 &&
                     std::u16string(record->Name.c_str()) == u"PLAYER_NAME");
  if (gone) {
    // A local player without a record gets no "disconnected" text; his column stays as the view
    // has it.
    if (column != 1) return;
    Screens::SetValue(view, PlayerPath(1, "Level").c_str(), 0u);
    Screens::SetValue(view, PlayerPath(1, "Name").c_str(), TextLib::TextEntry::FromKey("DISCONNECTED", 0));
    // Each value is overwritten, as the view may still hold the numbers of a player shown before.
    for (int row = 0; row < kRows; ++row) {
      Screens::SetValue(view, ValuePath(row, 1).c_str(), TextLib::TextEntry::FromKey("EMPTY_STRING", 5));
    }
    return;
  }
  Screens::SetValue(view, PlayerPath(column, "Level").c_str(), static_cast<unsigned>(record->Level));
  if (const auto* named = dynamic_cast<const GameData::OLParticipantInfoAddOn*>(info)) {
    // Works on a copy, so bounding the name for display does not change the participant's own.
    TextLib::TextEntry name = named->GetDisplayName();
    // Another peer's name.
    if (const char16_t* literal = name.GetText(nullptr)) name.SetLiteral(BoundOnlineName(literal).c_str());
    Screens::SetValue(view, PlayerPath(column, "Name").c_str(), name);
  }
  TextLib::TextEntry values[kRows];
  FillValues(*participant, kilometres, values);
  for (int row = 0; row < kRows; ++row) Screens::SetValue(view, ValuePath(row, column).c_str(), values[row]);
}

void PlayerInfoController::OnEnter() {
  FillNames();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  if (view == nullptr) return;
  if (Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Comparisons")) {
    // The rows and their two values must exist before FillColumn writes to them by path.
    rows->Resize(kRows);
    for (unsigned i = 0; i < rows->GetCount(); ++i) {
      // A value for each of the two players.
      if (Widgets::DataView::IArrayModel* values = Screens::FindArrayChild(rows->GetItem(i), "Values")) values->Resize(2);
    }
    for (int i = 0; i < m_iNameCount; ++i) Screens::SetRowValue(rows, static_cast<unsigned>(i), "Name", m_Names[i]);
  }
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(GetMacroController());
  auto* participants = Screens::FindPageModule<IParticipantsModule>(GetMacroController());
  if (selections != nullptr && participants != nullptr) {
    auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController());
    // Kilometres are the default when there is no options module.
    const bool kilometres = options == nullptr || options->GetMeterUnit();
    const GameData::Participant* local = nullptr;
    // Stops at the first participant who is both human and local; if there is none, local stays
    // null and column 0 is left alone.
    for (int i = 0; i < participants->GetParticipantCount() && local == nullptr; ++i) {
      const GameData::Participant* candidate = participants->GetParticipant(i);
      if (candidate != nullptr && participants->IsHuman(candidate->GetId()) && participants->IsLocal(candidate->GetId())) {
        local = candidate;
      }
    }
    FillColumn(view, 0, local, kilometres);
    // A selection that no longer matches a participant gives null here, which FillColumn shows as
    // disconnected.
    FillColumn(view, 1, participants->FindParticipant(selections->GetParticipant()), kilometres);
  }
  // Reached without the modules too, so the row names still appear.
  view->Commit();
}
