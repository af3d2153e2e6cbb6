/*
 * Builds the race classification from the event's results: sort, filter while the race runs, then
 * write the rows. OnEnter reads its parameter and calls FillPage, which writes the page-wide
 * values, sets up m_Result and hands over to UpdateRows. UpdateRows needs that set-up and can be
 * repeated, since it starts by resetting the results. The rows and m_Shown come from the same
 * filtered list and so agree.
 */
#include "screens/online/OL_RaceResultController.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "db/RaceLookups.h"
#include "db/conditions/Achievements.h"
#include "db/records/RaceRecords.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {
// Either mark is enough. The order and the row's state both use this test, so a rider sorted as
// out is also shown as out.
bool IsOut(const GameData::QuickRaceItemResults& item) { return item.m_DidNotFinish || item.Retired; }
}  // namespace

const ClassID& OL_RaceResultController::StaticClassId() {
  static const Screens::PageClassId id("OL_RaceResultController", OL_BaseResultController::StaticClassId());
  return id;
}

OL_RaceResultController::OL_RaceResultController(const ViewControllerCreationArgs& args)
    : OL_BaseResultController(args) {}

// The place counts only between riders of the same standing. A connected finisher with Position 3
// comes before a connected retired rider with 2, and both come before a disconnected one with 1.
bool OL_RaceResultController::ComesBefore(const GameData::QuickRaceItemResults& a,
                                          const GameData::QuickRaceItemResults& b) {
  if (a.m_Disconnected != b.m_Disconnected) return !a.m_Disconnected;
  if (IsOut(a) != IsOut(b)) return !IsOut(a);
  return a.Position < b.Position;
}

void OL_RaceResultController::OnEnter() {
  ReadLocalGuid();
  KIV::GVariant inBox;
  // Presence and type are tested before the value is read, so a missing or mistyped parameter
  // counts as false and the achievement check below runs.
  m_bInBox = GetParam("IsInBox", inBox) && inBox.GetType() == KIV::kVariantBool && inBox.GetBool();
  FillPage();
  if (!m_bInBox) DB::CheckAchievements("RACE_FINISHED", false);
}

void OL_RaceResultController::FillPage() {
  if (m_pChoices == nullptr || m_pResults == nullptr) return;
  Widgets::DataView::IModel* view = Screens::FindDataView(GetDataViewId());
  if (view != nullptr) {
    // The name combines nation and track, so it is written only when both are found; otherwise
    // "TrackName" is left untouched.
    if (const DB::Track* track = DB::FindTrack(m_pChoices->GetTrackId())) {
      if (const DB::Nation* nation = DB::FindNation(track->m_Nation)) {
        TextLib::TextEntry name;
        name.SetKeyName("TWO_PARAMS_STRING", 0);
        name.SetParamEntry(u"par1", nation->m_Name);
        name.SetParamEntry(u"par2", track->m_Name);
        Screens::SetValue(view, "TrackName", name);
      }
    }
    TextLib::TextEntry title;
    KeyText(title, "RACE_RESULTS", 0);
    Screens::SetValue(view, "Title", title);
    Screens::SetValue(view, "NumOfPlayers", static_cast<unsigned>(m_pChoices->GetNumPlayers()));
  }
  m_Result.InitQuickRaceResults(kMaxRows);
  UpdateRows();
}

void OL_RaceResultController::UpdateRows() {
  if (m_pChoices == nullptr || m_pResults == nullptr) return;
  m_Result.ResetResults(true);
  m_pResults->GetEventResult(GameData::ContainerClass::OnlineQuickRaceContainer, &m_Result, true);
  std::vector<const GameData::QuickRaceItemResults*> items;
  for (int i = 0; i < m_Result.GetUsedCount(); ++i) {
    if (const auto* item = m_Result.GetQuickRaceItemResults(i)) items.push_back(item);
  }
  // Riders that compare equal keep the order in which the container delivered them.
  std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) { return ComesBefore(*a, *b); });
  // While the race runs, riders not classified yet or gone are not listed.
  const CAbsRace* race = GetCurrentRace();
  // Either end flag closes the race. Without a current race it also counts as closed, and the full
  // list is shown.
  const bool running = race != nullptr && !race->EndRace && !race->EndRaceInBox;
  // The filter runs before m_Shown and the rows are built, so the remaining riders are numbered
  // without gaps.
  if (running) {
    std::erase_if(items, [](const auto* item) { return item->m_DidNotFinish || item->m_Disconnected; });
  }
  m_Shown.Clear();
  for (const auto* item : items) m_Shown.PushBack(item->GetParticipant());
  Widgets::DataView::IModel* view = Screens::FindDataView(GetDataViewId());
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  if (sources == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  sources->Resize(static_cast<unsigned>(items.size()));
  // The reference for the gaps is the head of the filtered list. It is null only for an empty
  // list, and then the loop below does not run.
  const GameData::QuickRaceItemResults* first = items.empty() ? nullptr : items.front();
  for (unsigned row = 0; row < items.size() && row < sources->GetCount(); ++row) {
    const GameData::QuickRaceItemResults& item = *items[row];
    Widgets::DataView::IModel* out = sources->GetItem(row);
    if (out == nullptr) continue;
    if (!WriteRiderColumns(out, item.GetParticipant(), true, false, false)) continue;
    // The trailing underscore keeps this flag apart from out, the row's model.
    const bool out_ = IsOut(item) || IsDisconnected(item.GetParticipant());
    const bool local = IsLocalRow(item.GetParticipant());
    // Being out outranks the place. Position counts from 0 here: the local rider with Position 0
    // gets "P_First_", but "P_Out_" once out.
    const char* state = local ? (out_ ? "P_Out_" : item.Position != 0 ? "Player_" : "P_First_")
                              : (out_ ? "Out_" : item.Position != 0 ? "" : "First_");
    out->SetStringAt("State", KIV::TString<char>(state));
    TextLib::TextEntry time;
    // Checked first, so even the top row shows "DNF" when its time is not valid.
    if (!item.IsTimeValid) {
      KeyText(time, "DNF", 0);
    } else if (row == 0) {
      TimeText(time, item.TotalTime);
    } else if (item.LapsDone != first->LapsDone) {
      // With 12 laps for the first rider and 10 for this one, laps is 2 and the plural text is
      // used; a difference of 1 takes the singular. The absolute value keeps the number positive
      // when this rider has done more laps than the first.
      const int laps = std::abs(item.LapsDone - first->LapsDone);
      KeyText(time, laps == 1 ? "FORMAT_SIGN_LAP_GAP" : "FORMAT_SIGN_LAPS_GAP", 0);
      time.SetParamText(u"sign", u"+");
      time.SetParamInt(u"laps", laps);
    } else {
      // A gap is computed only from two positive times, such as 1830.5 - 1825.0 = 5.5; otherwise
      // it is 0.
      const bool both = item.TotalTime > 0.0f && first->TotalTime > 0.0f;
      GapText(time, both ? item.TotalTime - first->TotalTime : 0.0f);
    }
    Screens::SetValue(out, "Time", time);
    Screens::SetValue(out, "Position", static_cast<int>(row + 1));
  }
  // Nine riders still fit, the tenth turns scrolling on. The filtered list is counted, so the
  // answer can change when the race closes.
  m_bNeedScroll = items.size() > static_cast<size_t>(kRowsWithoutScroll);
  if (view != nullptr) view->SetBoolAt("NeedScroll", m_bNeedScroll);
}
