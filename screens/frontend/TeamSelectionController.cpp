/*
 * Fills the two team views from one roster and turns list events into changes of the player's
 * profile and selections. The roster order is the shared key: row i of either view stands for team
 * i, and m_iCurrentIndex refers to that row. OnEnter fills both views and settles the starting
 * row; after that OnItemChanged follows the focus, OnItemSelected stores a confirmed team, and
 * OnAction handles leaving the page or going to the showroom. MarkSeen clears a row's new mark on
 * the way.
 */
#include "screens/frontend/TeamSelectionController.h"

#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "screens/frontend/RiderRows.h"

namespace {

const CObjectId& TeamPageShowroomTeam() {
  static const CObjectId id("ShowroomTeam");
  return id;
}

const CObjectId& TeamPageShowroomPilot() {
  static const CObjectId id("ShowroomPilot");
  return id;
}

const CObjectId& TeamPageCustomPilot() {
  static const CObjectId id("CUSTOM_PILOT");
  return id;
}

constexpr const char* kTeamListView = "TeamSelectionDV";
constexpr const char* kTeamContentView = "TeamSelectionContentDV";

// The category and game mode that decide which teams the roster holds. Both OnEnter and FillView
// build it from the same module, so their team lists have the same order.
struct TeamPageContext {
  CObjectId category{""};
  CObjectId gameMode;
};

TeamPageContext TeamPageChoice(IPlayerChoices* choices) {
  TeamPageContext context;
  // Without the choices module the caller gets the default ids instead of a failure.
  if (choices == nullptr) return context;
  if (const CObjectId* category = choices->GetCategoryId()) context.category = *category;
  choices->GetGameModeId(context.gameMode);
  return context;
}

}  // namespace

const ClassID& TeamSelectionController::StaticClassId() {
  static const Screens::PageClassId id("TeamSelectionController");
  return id;
}

TeamSelectionController::TeamSelectionController(const ViewControllerCreationArgs& args) : ViewController(args) {
  Screens::SubscribeListEvent(m_ItemSelected, this, Screens::kListItemSelected, &TeamSelectionController::OnItemSelected);
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &TeamSelectionController::OnItemChanged);
}

TeamSelectionController::~TeamSelectionController() = default;

// The views are filled first because FillView works out m_iCurrentIndex, which
// ComputeStartingIndex then needs.
void TeamSelectionController::OnEnter() {
  FillView(kTeamListView, true);
  FillView(kTeamContentView, false);
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  const TeamPageContext context = TeamPageChoice(choices);
  KIV::CGrowableArray<CObjectId> teams;
  GameData::CollectRosterTeams(context.gameMode, context.category, teams);
  Widgets::DataView::IModel* list = Screens::FindDataView(kTeamListView);
  int start = 0;
  int focus = 0;
  // The value read into focus is not used. The read only tests whether the list offers
  // "FocusIndex"; if not, the start stays at row 0.
  if (Screens::ReadIntChild(list, "FocusIndex", focus)) start = Screens::ComputeStartingIndex(list, m_iCurrentIndex, teams.Count());
  if (list != nullptr) {
    Widgets::DataView::ModelCommitGuard commit(list);
    Screens::SetValue(list, "StartingIndex", start);
  }
  m_iCurrentIndex = start;
}

// Writes one view and, as a side effect, picks the current row. Category, rows and rider
// information go out under one commit guard. If the view or the choices module is absent, nothing
// is written and the current row is kept.
void TeamSelectionController::FillView(const char* viewName, bool shortNames) {
  Widgets::DataView::IModel* view = Screens::FindDataView(viewName);
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  if (view == nullptr || choices == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  const TeamPageContext context = TeamPageChoice(choices);
  Screens::SetValue(view, "CurrentCategory", context.category);
  if (const DB::Category* category = DB::FindCategory(context.category)) {
    Screens::SetValue(view, "PreferPicNumber", category->m_PreferPicNumber);
  }
  KIV::CGrowableArray<CObjectId> teams;
  GameData::CollectRosterTeams(context.gameMode, context.category, teams);

  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController);
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Teams");
  // The rows need the array, the selections and the profile together. When one is absent the rows
  // are left alone, yet the rider information below is still filled.
  if (rows != nullptr && selections != nullptr && profile != nullptr) {
    rows->Resize(static_cast<unsigned>(teams.Count()));
    KIV::GVariant shown;
    // A team left by the showroom takes priority: when this value exists, the remembered team and
    // the rider's team are not consulted.
    const bool fromShowroom = selections->GetValue(TeamPageShowroomTeam(), shown);
    const CObjectId remembered = selections->GetSelectedTeamId(context.category);
    const CObjectId riderTeam = profile->GetRiderTeam();
    bool matched = false;
    int fallback = 0;
    for (int i = 0; i < teams.Count(); ++i) {
      const DB::Team* team = DB::FindTeam(teams[i]);
      // A team without a record leaves its row unwritten, but the row still counts, so later rows
      // keep the same index as their teams.
      if (team == nullptr) continue;
      const bool unlocked = profile->IsItemUnlocked(team->m_Key);
      // The loop does not stop at a match, so a later match replaces an earlier one. Outside the
      // showroom case, the team remembered for the category matches even while locked, whereas the
      // rider's own team must be unlocked.
      if (fromShowroom) {
        if (shown.GetId() == team->m_Key) {
          matched = true;
          m_iCurrentIndex = i;
        } else if (unlocked) {
          // The fallback moves to each unlocked team that is not a match, so the last one stands.
          // With rows 0, 1 and 3 unlocked and no match, it ends at 3.
          fallback = i;
        }
      } else if (team->m_Key == remembered || (team->m_Key == riderTeam && unlocked)) {
        matched = true;
        m_iCurrentIndex = i;
      } else if (unlocked) {
        fallback = i;
      }
      const unsigned row = static_cast<unsigned>(i);
      Screens::SetRowValue(rows, row, "Name", shortNames ? team->m_ShortName : team->m_Name);
      Screens::SetRowValue(rows, row, "ID", team->m_Key);
      // The bike columns and "Performance" are written only for a team with a vehicle, and the
      // logo also needs the vehicle's constructor record.
      if (const DB::Vehicle* vehicle = GameData::FindTeamVehicle(team->m_Key)) {
        Screens::SetRowValue(rows, row, "BikeName", vehicle->m_Name);
        Screens::SetRowValue(rows, row, "BikeImage", team->m_TeamBike);
        Screens::SetRowValue(rows, row, "Performance", static_cast<int>(team->m_Performance));
        if (const DB::VehiclesConstructor* maker = DB::FindVehiclesConstructor(vehicle->m_VehiclesConstructor)) {
          Screens::SetRowValue(rows, row, "ConstructorLogo", maker->m_Manufacturer);
        }
      }
      Screens::SetRowValue(rows, row, "IsNew", profile->IsItemNew(team->m_Key));
      Screens::SetRowValue(rows, row, "LevelToUnlock",
                           static_cast<unsigned>(GameData::GetUnlockableItemConditionValue(team->m_Key)));
      Screens::SetRowValue(rows, row, "IsLockedByLevel", !unlocked);
      Screens::SetRowValue(rows, row, "IsLocked", !unlocked);
    }
    // With no match and no unlocked team the fallback is still 0, so the first row becomes
    // current.
    if (!matched) m_iCurrentIndex = fallback;
  }
  FillRiderInfo(view);
}

// Fills the rider panel in stages: the rider's own fields and lock state need only the pilot
// record, while the unlock level and number colour also need the profile. A null view, or one
// without "RiderInfo", ends it at once.
void TeamSelectionController::FillRiderInfo(Widgets::DataView::IModel* view) {
  Widgets::DataView::IModel* info = view != nullptr ? view->FindByPath("RiderInfo") : nullptr;
  const DB::IPilot* rider = info != nullptr ? GameData::FindPilot(TeamPageCustomPilot()) : nullptr;
  if (rider == nullptr) return;
  Screens::WriteRiderFields(info, *rider);
  Screens::SetValue(info, "IsLocked", !rider->IsAvailable());
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  if (profile == nullptr) return;
  Screens::SetValue(info, "LevelToUnlock", static_cast<unsigned>(GameData::GetUnlockableItemConditionValue(rider->GetId())));
  // Opaque black is the starting value, in case the lookup writes nothing.
  KIV::int32 colour[4] = {0, 0, 0, 255};
  DB::GetColorValue(colour, profile->GetRiderColor());
  KIV::GVector4 value;
  // The components pass through unscaled, so 255, 128, 0 becomes 255.0, 128.0, 0.0. The fourth
  // component is fixed at 255.
  value.Set(static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2]), 255.0f);
  Screens::SetValue(info, "RaceNumberColor", value);
}

// Counts the rows in the list view rather than collecting the roster again. A missing view or
// array counts as 0 rows.
int TeamSelectionController::TeamRowCount() const {
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(Screens::FindDataView(kTeamListView), "Teams");
  return rows != nullptr ? static_cast<int>(rows->GetCount()) : 0;
}

// Clears the new mark twice: in the list's row, so the page shows it now, and in the profile, so
// the next FillView reads it as seen. The content view's own "IsNew" value is not touched here.
void TeamSelectionController::MarkSeen(int index) {
  Widgets::DataView::IModel* list = Screens::FindDataView(kTeamListView);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(list, "Teams");
  // The negative test must come before the cast below, since -1 as an unsigned value would be a
  // huge row number.
  if (rows == nullptr || index < 0) return;
  Widgets::DataView::IModel* row = rows->GetItem(static_cast<unsigned>(index));
  if (row == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(list);
  Screens::SetValue(row, "IsNew", false);
  CObjectId id;
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  if (profile != nullptr && Screens::ReadValueAt(row, "ID", id)) profile->SetItemNew(id, false);
}

void TeamSelectionController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // Both ways of leaving the page only mark the current row as seen; no action is sent on from
  // here.
  if (name.Equals("TEAM_SELECTED") || name.Equals("BACK")) {
    MarkSeen(m_iCurrentIndex);
    return;
  }
  if (!name.Equals("GOTO_SHOWROOM")) return;
  CObjectId team;
  Widgets::DataView::IModel* list = Screens::FindDataView(kTeamListView);
  unsigned current = 0;
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(list, "Teams");
  // The team is taken from the list's own "CurrentIndex", not from m_iCurrentIndex.
  if (rows != nullptr && Screens::ReadValueAt(list, "CurrentIndex", current)) {
    Screens::ReadValueAt(rows->GetItem(current), "ID", team);
  }
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  // A locked team stops here, before the showroom values are written, the row is marked or the
  // action is sent.
  if (profile != nullptr && !profile->IsItemUnlocked(team)) return;
  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController)) {
    KIV::GVariant pilot;
    pilot.SetId(TeamPageCustomPilot());
    // Both values are stored before "SHOWROOM" is sent. FillView later reads the team value back
    // to find the row to show.
    selections->SetValue(TeamPageShowroomPilot(), pilot);
    KIV::GVariant shown;
    shown.SetId(team);
    selections->SetValue(TeamPageShowroomTeam(), shown);
  }
  MarkSeen(m_iCurrentIndex);
  SendAction("SHOWROOM");
}

void TeamSelectionController::OnItemSelected(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "TeamList")) return;
  if (!Screens::IsRowOf(param.m_iItem, TeamRowCount())) return;
  // The row becomes current even if its team turns out to be locked; only the profile and the
  // selections are protected by the lock test below.
  m_iCurrentIndex = param.m_iItem;
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(Screens::FindDataView(kTeamListView), "Teams");
  Widgets::DataView::IModel* row = rows != nullptr ? rows->GetItem(static_cast<unsigned>(m_iCurrentIndex)) : nullptr;
  CObjectId team;
  bool locked = false;
  if (profile == nullptr || row == nullptr || !Screens::ReadValueAt(row, "ID", team)) return;
  Screens::ReadValueAt(row, "IsLocked", locked);
  if (locked) return;
  // The profile changes first. If the selections or choices module is missing, the rider has the
  // new team but the category's remembered team stays as it was.
  profile->SetRiderTeam(team);
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController);
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  if (selections == nullptr || choices == nullptr) return;
  selections->SetSelectedTeamId(team, TeamPageChoice(choices).category);
  selections->ClearValues();
}

void TeamSelectionController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "TeamList")) return;
  if (!Screens::IsRowOf(param.m_iItem, TeamRowCount())) return;
  // The row being left is marked as seen, so this must run before the index is overwritten. An
  // event for the row already current marks nothing.
  if (param.m_iItem != m_iCurrentIndex) MarkSeen(m_iCurrentIndex);
  m_iCurrentIndex = param.m_iItem;
  Widgets::DataView::IModel* content = Screens::FindDataView(kTeamContentView);
  if (Screens::FindArrayChild(content, "Teams") == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(content);
  // Keeps the content panel on the same team as the list, which works because both views were
  // filled in the same roster order.
  Screens::SetValue(content, "CurrentIndex", static_cast<unsigned>(m_iCurrentIndex));
}
