/*
 * Lists the weekends of the chosen category's championship with their tracks, and shows a preview
 * of the chosen one. In the selection page m_Weekends is the shared order: row i of both views
 * belongs to weekend i, and m_iCurrentIndex points into it. OnEnter fills the views and publishes
 * the current row, OnItemChanged moves it, and OnItemSelected stores the weekend in the player's
 * choices. The preview page reads the weekend back from those choices and writes its session,
 * track and flag.
 */
#include "screens/frontend/TrackSelectionControllers.h"

#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"

namespace {

const KIV::LogContext& TrackPagesLog() {
  static const KIV::LogContext log("/UI/SCREENS/TRACK");
  return log;
}

constexpr const char* kTrackListView = "TrackSelListDataView";
constexpr const char* kTrackContentView = "TrackSelContentDataView";

// "LENGTH_PARAM" with the number and the unit's short name.
TextLib::TextEntry TrackLengthText(float length, bool metres) {
  TextLib::TextEntry text = TextLib::TextEntry::FromKey("LENGTH_PARAM", 0);
  TextLib::TextEntry number;
  if (metres) {
    // Metres lose their fraction, so 4574.9 is shown as 4574, while miles keep theirs as a real
    // number.
    number.SetInt(static_cast<KIV::int32>(static_cast<KIV::uint32>(length)), 0);
  } else {
    number.SetReal(length);
  }
  text.SetParamEntry(TextLib::TextEntry::ParamName(u"Length"), number);
  text.SetParamEntry(TextLib::TextEntry::ParamName(u"LengthUnit"),
                     TextLib::TextEntry::FromKey(metres ? "METERS_SHORT" : "MILES_SHORT", 0));
  return text;
}

}  // namespace

// ---- TrackSelectionController

const ClassID& TrackSelectionController::StaticClassId() {
  static const Screens::PageClassId id("TrackSelectionController");
  return id;
}

TrackSelectionController::TrackSelectionController(const ViewControllerCreationArgs& args) : ViewController(args) {}

TrackSelectionController::~TrackSelectionController() { m_Weekends.Free(); }

void TrackSelectionController::OnEnter() {
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &TrackSelectionController::OnItemChanged);
  Screens::SubscribeListEvent(m_ItemSelected, this, Screens::kListItemSelected, &TrackSelectionController::OnItemSelected);
  // Emptied before the checks below, so an early return leaves no weekends from an earlier visit
  // and the row checks in the handlers work against an empty list.
  m_Weekends.Clear();
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  const CObjectId* category = choices != nullptr ? choices->GetCategoryId() : nullptr;
  // Without a category the one from before is kept.
  if (category != nullptr) m_Category = *category;

  Widgets::DataView::IModel* list = Screens::FindDataView(kTrackListView);
  Widgets::DataView::IModel* content = Screens::FindDataView(kTrackContentView);
  if (DB::FindChampionshipOfCategory(m_Category) == nullptr || list == nullptr || content == nullptr) return;
  Fill(list, content);
  // Fill has to come first: it settles m_iCurrentIndex, which is published here and then used for
  // the starting index.
  WriteCurrentIndex();
  Widgets::DataView::ModelCommitGuard commit(list);
  Screens::SetValue(list, "StartingIndex", Screens::ComputeStartingIndex(list, m_iCurrentIndex, m_Weekends.Count()));
}

// Works in two steps: it writes the rows and picks the first available track, then may replace
// that pick with the remembered weekend. The inner block ends both commit guards before the second
// step.
void TrackSelectionController::Fill(Widgets::DataView::IModel* list, Widgets::DataView::IModel* content) {
  {
    Widgets::DataView::ModelCommitGuard commitList(list);
    Widgets::DataView::ModelCommitGuard commitContent(content);
    auto* options = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
    // Metres are the default when the options module is absent.
    const bool metres = options != nullptr ? options->GetMeterUnit() : true;
    Screens::SetValue(content, "UseMetersLengthUnit", metres);

    DB::GetChampionshipEntryIds(m_Weekends, DB::GetCategoryChampionshipId(m_Category));
    const int count = m_Weekends.Count();
    Widgets::DataView::IArrayModel* tracks = Screens::FindArrayChild(content, "Tracks");
    Widgets::DataView::IArrayModel* names = Screens::FindArrayChild(list, "TracksName");
    if (tracks != nullptr) tracks->Resize(static_cast<unsigned>(count));
    if (names != nullptr) names->Resize(static_cast<unsigned>(count));
    bool foundAvailable = false;
    for (int i = 0; i < count; ++i) {
      const DB::Weekend* weekend = DB::FindWeekend(m_Weekends[i]);
      const DB::Track* track = weekend != nullptr ? DB::FindTrack(weekend->m_Track) : nullptr;
      // A weekend whose record or track is not found leaves its row unwritten. The row is kept, so
      // the indexes of later weekends do not shift.
      if (track == nullptr) continue;
      const unsigned row = static_cast<unsigned>(i);
      Screens::SetRowValue(names, row, "IsLocked", !track->m_Available);
      Screens::SetRowValue(names, row, "Name", track->m_Name);
      Screens::SetRowValue(tracks, row, "IsLocked", !track->m_Available);
      Screens::SetRowValue(tracks, row, "FullName", track->m_Name);
      Screens::SetRowValue(tracks, row, "Terrain", track->m_Terrain);
      Screens::SetRowValue(tracks, row, "ShortName", track->m_ShortName);
      Screens::SetRowValue(tracks, row, "TrackImage", track->m_Picture);
      Screens::SetRowValue(tracks, row, "Picture", track->m_Icon);
      float length = static_cast<float>(track->m_LengthMt);
      // Only the displayed value is converted; the record stays in metres. A track of 4500 metres
      // comes out at about 2.8 miles.
      if (!metres) length *= kMilesPerMetre;
      Screens::SetRowValue(tracks, row, "TextTrackLength", TrackLengthText(length, metres));
      Screens::SetRowValue(tracks, row, "Length", length);
      if (const DB::Nation* nation = DB::FindNation(track->m_Nation)) {
        Screens::SetRowValue(tracks, row, "Flag", nation->m_BigImage);
      }
      // Only the first available track sets the row. If rows 0 and 1 are locked and rows 2 and 3
      // are available, row 2 is picked. With none available the index is not changed here.
      if (track->m_Available && !foundAvailable) {
        foundAvailable = true;
        m_iCurrentIndex = i;
      }
    }
  }
  TrackPagesLog().Info("%d weekends listed", m_Weekends.Count());
  // The remembered weekend, when the current row's track is available (with no available track the
  // first row stays current).
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController);
  if (selections == nullptr) return;
  const int remembered = m_Weekends.Find(selections->GetTrackId());
  // A negative result means the remembered weekend is not in this championship. The row check also
  // covers an empty list, and it must come before m_Weekends is indexed below.
  if (remembered < 0 || !Screens::IsRowOf(m_iCurrentIndex, m_Weekends.Count())) return;
  const DB::Track* current = DB::FindWeekendTrack(m_Weekends[m_iCurrentIndex]);
  if (current != nullptr && current->m_Available) m_iCurrentIndex = remembered;
}

// Writes the same index to both views so that the list and the detail panel show the same track. A
// view that is missing is skipped and the other is still written.
void TrackSelectionController::WriteCurrentIndex() {
  for (const char* name : {kTrackListView, kTrackContentView}) {
    Widgets::DataView::IModel* view = Screens::FindDataView(name);
    if (view == nullptr) continue;
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "CurrentTrackIndex", m_iCurrentIndex);
  }
}

void TrackSelectionController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "TrackList")) return;
  // Items outside the weekend list are ignored, which keeps m_iCurrentIndex usable as an index.
  if (!Screens::IsRowOf(param.m_iItem, m_Weekends.Count())) return;
  m_iCurrentIndex = param.m_iItem;
  WriteCurrentIndex();
}

void TrackSelectionController::OnItemSelected(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "TrackList")) return;
  if (!Screens::IsRowOf(param.m_iItem, m_Weekends.Count()) || !Screens::IsRowOf(m_iCurrentIndex, m_Weekends.Count())) {
    return;
  }
  // The weekend comes from the current row, not from the event's item, which is why both indexes
  // are checked above.
  const CObjectId weekend = m_Weekends[m_iCurrentIndex];
  if (auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController)) choices->SetWeekendId(weekend);
  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController)) {
    // The value stored is a weekend id, despite the setter's name. Fill depends on this, because
    // it searches m_Weekends for the id it gets back.
    selections->SetTrackId(weekend);
  }
  TrackPagesLog().Info("weekend %016llx chosen", static_cast<unsigned long long>(weekend.ToUInt64()));
}

// ---- TrackPreviewController

const ClassID& TrackPreviewController::StaticClassId() {
  static const Screens::PageClassId id("TrackPreviewController");
  return id;
}

// Needs the view and both modules, or nothing is written.
void TrackPreviewController::OnEnter() {
  Widgets::DataView::IModel* view = Screens::FindDataView("TrackPreviewDataView");
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  auto* raceOptions = Screens::FindPageModule<IRaceOptionsModule>(m_pMacroController);
  if (view == nullptr || choices == nullptr || raceOptions == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // Written before the track is looked up, so the session name appears even when the weekend or
  // its track has no record.
  Screens::SetValue(view, "Session",
                    DB::GetWeekendSessionName(choices->GetCurrentWeekendSessionId(), raceOptions->GetWeekendSession()));
  const DB::Weekend* weekend = DB::FindWeekend(choices->GetWeekendId());
  const DB::Track* track = weekend != nullptr ? DB::FindTrack(weekend->m_Track) : nullptr;
  if (track == nullptr) return;
  Screens::SetValue(view, "TracksName", track->m_Name);
  // A track without a nation record keeps its name, and the flag is left as it was.
  if (const DB::Nation* nation = DB::FindNation(track->m_Nation)) Screens::SetValue(view, "Flag", nation->m_BigImage);
}
