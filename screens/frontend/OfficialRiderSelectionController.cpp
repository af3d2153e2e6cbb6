/*
 * Lists the riders of the current category's roster and keeps one index in step across the data
 * views, the preview data and the list events. m_Riders and the rows of both views share the
 * roster's numbering, so one index serves them all. On entry the category has to be known before
 * Fill, and the rider to preselect is searched for after it, because the search runs over
 * m_Riders. From then on list events move the index, and confirming stores the rider found at it.
 */
#include "screens/frontend/OfficialRiderSelectionController.h"

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/frontend/RiderRows.h"

namespace {

const KIV::LogContext& OfficialRiderPageLog() {
  static const KIV::LogContext log("/UI/SCREENS/OFFICIAL_RIDER");
  return log;
}

const CObjectId& ShowroomPilotKey() {
  static const CObjectId id("ShowroomPilot");
  return id;
}

constexpr const char* kRiderListView = "OfficialRiderSelListDataView";
constexpr const char* kRiderContentView = "OfficialRiderSelContentDataView";

}  // namespace

const ClassID& OfficialRiderSelectionController::StaticClassId() {
  static const Screens::PageClassId id("OfficialRiderSelectionController");
  return id;
}

OfficialRiderSelectionController::OfficialRiderSelectionController(const ViewControllerCreationArgs& args)
    : ViewController(args) {}

OfficialRiderSelectionController::~OfficialRiderSelectionController() { m_Riders.Free(); }

void OfficialRiderSelectionController::OnEnter() {
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged,
                              &OfficialRiderSelectionController::OnItemChanged);
  Screens::SubscribeListEvent(m_ItemSelected, this, Screens::kListItemSelected,
                              &OfficialRiderSelectionController::OnItemSelected);
  m_pResources = Screens::FindPageModule<IResources3dModule>(m_pMacroController);
  // This points into the resources module's own data, so the page writes there without owning it.
  // It is null without the module, and each use tests for that.
  m_pPreview = m_pResources != nullptr ? &m_pResources->GetMenuRiders() : nullptr;
  // Fill returns early without a roster or a view, so the list is emptied first; otherwise the
  // riders of an earlier entry would stay selectable.
  m_Riders.Clear();
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  const CObjectId* category = choices != nullptr ? choices->GetCategoryId() : nullptr;
  if (category != nullptr) m_Category = *category;
  Fill();

  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController)) {
    KIV::GVariant shown;
    // A stored showroom rider takes precedence over the one remembered for the category. If that
    // rider is not in this roster, the index stays as it was, the value is kept, and the
    // remembered rider is not tried either.
    if (selections->GetValue(ShowroomPilotKey(), shown)) {
      // Back from the showroom: the rider shown there, once.
      const int index = m_Riders.Find(shown.GetId());
      if (index >= 0) {
        m_iCurrentIndex = index;
        selections->ClearValues();
      }
    } else {
      const int index = m_Riders.Find(selections->GetSelectedPilotId(m_Category));
      // When the remembered rider is not in the roster, the index keeps its former value, which is
      // 0 on the first entry.
      if (index >= 0) m_iCurrentIndex = index;
    }
  }
  // Runs after the search so that the views and the preview receive the final index; the starting
  // index below is computed from it too.
  WriteCurrentIndex();
  if (Widgets::DataView::IModel* list = Screens::FindDataView(kRiderListView)) {
    Widgets::DataView::ModelCommitGuard commit(list);
    Screens::SetValue(list, "StartingIndex", Screens::ComputeStartingIndex(list, m_iCurrentIndex, m_Riders.Count()));
  }
}

void OfficialRiderSelectionController::Fill() {
  DB::IRoster* roster = DB::FindDefaultModeCategoryRoster(m_Category);
  Widgets::DataView::IModel* list = Screens::FindDataView(kRiderListView);
  Widgets::DataView::IModel* content = Screens::FindDataView(kRiderContentView);
  if (roster == nullptr || list == nullptr || content == nullptr) return;
  Widgets::DataView::ModelCommitGuard commitList(list);
  Widgets::DataView::ModelCommitGuard commitContent(content);
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);

  const int count = static_cast<int>(roster->GetCount());
  m_Riders.Resize(count);
  Widgets::DataView::IArrayModel* names = Screens::FindArrayChild(list, "RidersName");
  Widgets::DataView::IArrayModel* riders = Screens::FindArrayChild(content, "Riders");
  if (names != nullptr) names->Resize(static_cast<unsigned>(count));
  if (riders != nullptr) riders->Resize(static_cast<unsigned>(count));
  // Records are appended in the loop below, so without this a second entry would double them: 20
  // riders would leave 40 records.
  if (m_pPreview != nullptr) m_pPreview->RiderData.Clear();

  for (int i = 0; i < count; ++i) {
    const DB::IRosterItem* member = roster->GetAt(static_cast<KIV::uint32>(i));
    const DB::IPilot* rider = member != nullptr ? GameData::FindPilot(member->GetId()) : nullptr;
    // A roster entry without a pilot record is skipped but keeps its number, so the riders after
    // it do not move up: with entry 3 missing, the next rider is still at index 4 in m_Riders and
    // in the views.
    if (rider == nullptr) continue;
    const unsigned row = static_cast<unsigned>(i);
    m_Riders[i] = rider->GetId();
    Screens::SetRowValue(names, row, "Name", rider->GetCompleteName());
    Screens::WriteRiderFields(riders != nullptr ? riders->GetItem(row) : nullptr, *rider);
    bool levelLocked = false;
    // Without a profile levelLocked stays false, so availability alone decides the lock, and the
    // unlock level and the new mark are not written.
    if (profile != nullptr) {
      levelLocked = !profile->IsItemUnlocked(rider->GetId());
      Screens::SetRowValue(riders, row, "LevelToUnlock",
                           static_cast<unsigned>(GameData::GetUnlockableItemConditionValue(rider->GetId())));
      Screens::SetRowValue(names, row, "IsNew", profile->IsItemNew(rider->GetId()));
    }
    // Either reason is enough: a rider whose level is reached but who is not available gives false
    // || true, so the row is locked. Both views get the same flag.
    const bool locked = levelLocked || !rider->IsAvailable();
    Screens::SetRowValue(riders, row, "IsLocked", locked);
    Screens::SetRowValue(names, row, "IsLocked", locked);
    if (m_pPreview != nullptr) {
      OfficialPilotMetadata preview;
      preview.CategoryId = m_Category;
      preview.RiderId = DB::GetPilotGameEntity(rider->GetId());
      preview.TeamId = DB::GetTeamGameEntity(rider->GetTeamId());
      // A rider without a vehicle record still gets a preview record; its BikeId just keeps the
      // default.
      if (DB::FindVehicle(rider->GetVehicleId()) != nullptr) preview.BikeId = DB::GetVehicleGameEntity(rider->GetVehicleId());
      m_pPreview->RiderData.PushBack(preview);
    }
  }
  OfficialRiderPageLog().Info("%d riders of category %016llx listed", count, static_cast<unsigned long long>(m_Category.ToUInt64()));
}

void OfficialRiderSelectionController::WriteCurrentIndex() {
  for (const char* name : {kRiderListView, kRiderContentView}) {
    Widgets::DataView::IModel* view = Screens::FindDataView(name);
    // A missing view is passed over rather than ending the method, so the other view and the
    // preview still get the index.
    if (view == nullptr) continue;
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "CurrentRiderIndex", m_iCurrentIndex);
  }
  if (m_pPreview != nullptr) m_pPreview->SelectionIndex = m_iCurrentIndex;
}

// Clears the new mark in the content row and in the profile. The rider is identified by the row's
// "ID" field, so the profile is only updated when that can be read. Negative indices are turned
// away before the cast, where -1 would become 4294967295.
void OfficialRiderSelectionController::MarkSeen(int index) {
  Widgets::DataView::IModel* content = Screens::FindDataView(kRiderContentView);
  Widgets::DataView::IArrayModel* riders = Screens::FindArrayChild(content, "Riders");
  if (riders == nullptr || index < 0) return;
  Widgets::DataView::IModel* row = riders->GetItem(static_cast<unsigned>(index));
  if (row == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(content);
  Screens::SetValue(row, "IsNew", false);
  CObjectId id;
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  if (profile != nullptr && Screens::ReadValueAt(row, "ID", id)) profile->SetItemNew(id, false);
}

void OfficialRiderSelectionController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // Moving the focus marks the rider being left, so the rider still in focus when the page is
  // confirmed or left has to be marked here.
  if (name.Equals("RIDER_SELECTED") || name.Equals("BACK")) {
    MarkSeen(m_iCurrentIndex);
    return;
  }
  if (!name.Equals("GOTO_SHOWROOM")) return;
  if (!Screens::IsRowOf(m_iCurrentIndex, m_Riders.Count())) return;
  const CObjectId rider = m_Riders[m_iCurrentIndex];
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  // A locked rider ends the action before anything is stored or sent. Without a profile this test
  // does not apply.
  if (profile != nullptr && !profile->IsItemUnlocked(rider)) return;
  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController)) {
    KIV::GVariant value;
    value.SetId(rider);
    // Stored before "SHOWROOM" is sent; OnEnter looks under the same key when the page opens
    // again.
    selections->SetValue(ShowroomPilotKey(), value);
  }
  MarkSeen(m_iCurrentIndex);
  SendAction("SHOWROOM");
}

void OfficialRiderSelectionController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "RiderList")) return;
  if (!Screens::IsRowOf(param.m_iItem, m_Riders.Count())) return;
  // Kept because the rider being left is the one to mark as seen, after the new index is written.
  // An event for the row already in focus, 4 to 4, marks nothing.
  const int old = m_iCurrentIndex;
  m_iCurrentIndex = param.m_iItem;
  WriteCurrentIndex();
  if (m_iCurrentIndex != old) MarkSeen(old);
}

void OfficialRiderSelectionController::OnItemSelected(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "RiderList")) return;
  if (!Screens::IsRowOf(param.m_iItem, m_Riders.Count()) || !Screens::IsRowOf(m_iCurrentIndex, m_Riders.Count())) return;
  // The event's row is only checked for range; the rider taken is the one at m_iCurrentIndex, as
  // set by the last focus change or by OnEnter.
  const CObjectId rider = m_Riders[m_iCurrentIndex];
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  // The current player is the first of the held pads: local player 0.
  if (choices != nullptr && Screens::FindPageModule<IPlayerProfileModule>(m_pMacroController) != nullptr) {
    choices->SetPilotId(rider, 0);
  }
  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController)) {
    // Remembered under the category, which is where OnEnter looks when no showroom rider is
    // waiting.
    selections->SetSelectedPilotId(rider, m_Category);
  }
  OfficialRiderPageLog().Info("rider %016llx chosen", static_cast<unsigned long long>(rider.ToUInt64()));
}
