/*
 * Reads the qualifying results into m_Result, sorts pointers to them and writes one row per rider
 * to the page's data view. OnEnter settles the session id and the frame state, then calls
 * FillPage, which writes the page-wide values, sets up the container and ends in UpdateRows.
 * UpdateRows relies on that set-up, but can then be repeated, since it resets the container and
 * rebuilds m_Shown and the rows from it. The row order comes from ComesBefore alone, and m_Shown
 * keeps the same order as the rows.
 */
#include "screens/online/OL_QualifyResultController.h"

#include <algorithm>
#include <vector>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {
// -1 marks a rider without a lap. It is a stored marker and not a computed value, so the exact
// float comparison holds.
bool HasTime(const GameData::UniqueQualifyingItemResults& item) { return item.BestLapTime != -1.0f; }
}  // namespace

const ClassID& OL_QualifyResultController::StaticClassId() {
  static const Screens::PageClassId id("OL_QualifyResultController", OL_BaseResultController::StaticClassId());
  return id;
}

OL_QualifyResultController::OL_QualifyResultController(const ViewControllerCreationArgs& args)
    : OL_BaseResultController(args) {}

// Connected riders come first, then riders with a time, then the faster lap. For example,
// connected riders with 92.5, no time and 91.0 and a disconnected one with 90.0 are listed as
// 91.0, 92.5, no time, 90.0. Two equal laps put neither rider first, so the stable sort leaves
// them as the container had them.
bool OL_QualifyResultController::ComesBefore(const GameData::UniqueQualifyingItemResults& a,
                                             const GameData::UniqueQualifyingItemResults& b) {
  if (a.m_Disconnected != b.m_Disconnected) return !a.m_Disconnected;
  // Must come before the laps are compared: the marker -1 is below any real lap and would
  // otherwise sort as the fastest.
  if (HasTime(a) != HasTime(b)) return HasTime(a);
  if (HasTime(a)) return a.BestLapTime < b.BestLapTime;
  const GameData::Participant* pa = m_pParticipants != nullptr ? m_pParticipants->FindParticipant(a.GetParticipant()) : nullptr;
  const GameData::Participant* pb = m_pParticipants != nullptr ? m_pParticipants->FindParticipant(b.GetParticipant()) : nullptr;
  // Reached only when both riders lack a time. The flag decides if both participants are found and
  // differ in it; otherwise the lower key comes first.
  if (pa != nullptr && pb != nullptr && pa->HasAllFlagBits(2) != pb->HasAllFlagBits(2)) return !pa->HasAllFlagBits(2);
  return a.GetParticipant().GetKey() < b.GetParticipant().GetKey();
}

void OL_QualifyResultController::OnEnter() {
  ReadLocalGuid();
  m_SessionId = m_pChoices != nullptr ? m_pChoices->GetCurrentWeekendSessionId() : CObjectId();
  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(GetMacroController())) {
    KIV::GVariant value;
    // An object id left in the player selections replaces the weekend's current session. It is
    // removed once read, so a later entry does not pick it up again.
    if (selections->GetValue(CObjectId("SESSION_RESULTS_INFO"), value) && value.GetType() == KIV::kVariantObjectId) {
      m_SessionId = value.GetId();
      selections->RemoveValue(CObjectId("SESSION_RESULTS_INFO"));
    }
  }
  KIV::GVariant frame;
  // A missing parameter or one of another type leaves m_bFrameState at its default, true.
  if (GetParam("UseFrameState", frame) && frame.GetType() == KIV::kVariantBool) m_bFrameState = frame.GetBool();
  FillPage();
}

void OL_QualifyResultController::FillPage() {
  if (m_pChoices == nullptr || m_pResults == nullptr || m_pRaceOptions == nullptr) return;
  Widgets::DataView::IModel* view = Screens::FindDataView(GetDataViewId());
  if (view != nullptr) {
    if (const DB::Track* track = DB::FindTrack(m_pChoices->GetTrackId())) Screens::SetValue(view, "TrackName", track->m_Name);
    TextLib::TextEntry title;
    KeyText(title, "SESSION_RESULTS", 0);
    Screens::SetValue(view, "Title", title);
    Screens::SetValue(view, "NumOfPlayers", static_cast<unsigned>(m_pChoices->GetNumPlayers()));
  }
  // Done even without a data view, so that m_Result and m_Shown are filled in that case too.
  m_Result.InitUniqueQualifyingResults(kMaxRows);
  UpdateRows();
}

void OL_QualifyResultController::UpdateRows() {
  if (m_pChoices == nullptr || m_pResults == nullptr || m_pRaceOptions == nullptr) return;
  m_Result.ResetResults(true);
  const ClassID& qualifying = GameData::ContainerClass::OLUniqueQualifyingContainer;
  // Both branches fill the same m_Result, so the code below need not know which of the two calls
  // the times came from.
  if (m_pChoices->GetCurrentWeekendSessionId() == CObjectId("Online_Race")) {
    m_pResults->GetSessionResult(qualifying, &m_Result, 0, false);
  } else {
    m_pResults->GetEventResult(qualifying, &m_Result, true);
  }
  // The sort moves pointers and leaves the container's items in place. They serve this call only,
  // because the next one resets m_Result.
  std::vector<const GameData::UniqueQualifyingItemResults*> items;
  for (int i = 0; i < m_Result.GetUsedCount(); ++i) {
    if (const auto* item = m_Result.GetUniqueQualifyingItemResults(i)) items.push_back(item);
  }
  std::stable_sort(items.begin(), items.end(), [this](const auto* a, const auto* b) { return ComesBefore(*a, *b); });
  // Filled before the check for the row model, so the list of shown riders is current even when
  // there are no rows to write.
  m_Shown.Clear();
  for (const auto* item : items) m_Shown.PushBack(item->GetParticipant());
  Widgets::DataView::IModel* view = Screens::FindDataView(GetDataViewId());
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  if (sources == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  sources->Resize(static_cast<unsigned>(items.size()));
  for (unsigned row = 0; row < items.size() && row < sources->GetCount(); ++row) {
    const GameData::UniqueQualifyingItemResults& item = *items[row];
    Widgets::DataView::IModel* out = sources->GetItem(row);
    // A skipped rider still uses up its row index, so the positions of the riders below do not
    // move up.
    if (out == nullptr || !WriteRiderColumns(out, item.GetParticipant(), false, true, true)) continue;
    const bool local = IsLocalRow(item.GetParticipant());
    const char* state;
    // Being disconnected outranks being local or first. Otherwise m_bFrameState picks the set of
    // names: the local rider in row 0 gets "P_First_" with it and "State_PlayerFirst" without it.
    if (IsDisconnected(item.GetParticipant())) {
      state = "P_Out_";
    } else if (m_bFrameState) {
      state = local ? (row != 0 ? "Player_" : "P_First_") : (row != 0 ? "" : "First_");
    } else {
      state = local ? (row != 0 ? "State_Player" : "State_PlayerFirst") : (row != 0 ? "State_Default" : "State_DefaultFirst");
    }
    out->SetStringAt("State", KIV::TString<char>(state));
    TextLib::TextEntry time;
    // Tested before the row number, so that a first row without a lap does not print the marker as
    // a time. With laps of 91.0 and 92.5, the first row shows 91.0 and the second a gap of 1.5.
    if (!HasTime(item)) {
      KeyText(time, "EMPTY_STRING", 2);
    } else if (row == 0) {
      TimeText(time, item.BestLapTime);
    } else {
      GapText(time, item.BestLapTime - items[0]->BestLapTime);
    }
    Screens::SetValue(out, "Time", time);
    Screens::SetValue(out, "Position", static_cast<int>(row + 1));
  }
}
