/*
 * Runs the category page, the current-category page and the rider-mode page of the menus. The
 * pages hold no module or view pointers: every handler looks them up by type or name when it runs,
 * and a step whose module or view is missing is skipped. On the category page, entering builds a
 * key array parallel to the view's rows, change events move one index through it, and a confirm
 * event reads the key at that index. View writes are made while a commit guard on the view is
 * alive.
 */
#include "screens/frontend/CategorySelectionControllers.h"

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "modules/profile/MyZEProfileModule.h"

namespace {

using Text = KIV::TString<char>;

const KIV::LogContext& CategoryPagesLog() {
  static const KIV::LogContext log("/UI/SCREENS/CATEGORY");
  return log;
}

// Built on the first call, so it does not depend on the order in which other files' statics are
// initialised.
const CObjectId& CustomPilotId() {
  static const CObjectId id("CUSTOM_PILOT");
  return id;
}

// A bool view parameter that is present and true.
bool CategoryPageFlag(const ViewController& page, const char* name) {
  // The type is tested before the bool is read, so a missing parameter or one of another type
  // counts as false.
  KIV::GVariant value;
  return page.GetParam(name, value) && value.GetType() == KIV::kVariantBool && value.GetBool();
}

}  // namespace

// ---- CategorySelectionMainController

const ClassID& CategorySelectionMainController::StaticClassId() {
  static const Screens::PageClassId id("CategorySelectionMainController");
  return id;
}

CategorySelectionMainController::CategorySelectionMainController(const ViewControllerCreationArgs& args)
    : ViewController(args) {}

CategorySelectionMainController::~CategorySelectionMainController() { m_Categories.Free(); }

// Order matters: the keys must be filled before the remembered category can be looked up among
// them, and the index is written last, when the rows it points to exist.
void CategorySelectionMainController::OnEnter() {
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged,
                              &CategorySelectionMainController::OnItemChanged);
  Screens::SubscribeListEvent(m_ItemSelected, this, Screens::kListItemSelected,
                              &CategorySelectionMainController::OnItemSelected);
  // Fill can return before it touches the array. Clearing first means that such an entry leaves no
  // keys of an earlier visit that list events could still choose.
  m_Categories.Clear();
  Fill();
  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController)) {
    const CObjectId remembered = selections->GetCategoryId();
    // With keys A, B, C and C remembered, the index becomes 2. Without a match it keeps the value
    // it had, which is 0 on a new page.
    for (int i = 0; i < m_Categories.Count(); ++i) {
      if (m_Categories[i] == remembered) {
        m_iCurrentIndex = i;
        break;
      }
    }
  }
  WriteCurrentIndex();
}

// The key array, the buttons and the contents share one row number: row i of each belongs to
// roster i. Anything that sorts or filters one must do the same to the others, since the events
// carry only a row number.
void CategorySelectionMainController::Fill() {
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  Widgets::DataView::IModel* list = Screens::FindDataView("CategoryListDataView");
  Widgets::DataView::IModel* content = Screens::FindDataView("CategorySelectionContentDataView");
  if (choices == nullptr || list == nullptr || content == nullptr) return;
  Widgets::DataView::ModelCommitGuard commitList(list);
  Widgets::DataView::ModelCommitGuard commitContent(content);

  CObjectId gameMode;
  choices->GetGameModeId(gameMode);
  KIV::CGrowableArray<DB::CategoryRoster> rosters;
  DB::GetCategoryRostersOfGameMode(gameMode, rosters);
  const int count = rosters.Count();
  m_Categories.Resize(count);
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(list, "CategoriesButtons");
  Widgets::DataView::IArrayModel* contents = Screens::FindArrayChild(content, "CategoriesContents");
  if (buttons != nullptr) buttons->Resize(static_cast<unsigned>(count));
  if (contents != nullptr) contents->Resize(static_cast<unsigned>(count));
  for (int i = 0; i < count; ++i) {
    const DB::Category* category = DB::FindCategory(rosters[i].m_Category);
    // An unknown category leaves its row in place instead of closing the gap, so the rows after it
    // still match: if the second of three is unknown, the third stays at row 2.
    if (category == nullptr) continue;
    const unsigned row = static_cast<unsigned>(i);
    m_Categories[i] = category->m_Key;
    Screens::SetRowValue(buttons, row, "Name", category->m_Name);
    Screens::SetRowValue(buttons, row, "IsLocked", !category->m_Available);
    Screens::SetRowValue(contents, row, "Image", category->m_Logo);
    Screens::SetRowValue(contents, row, "Description", category->m_Description);
    Screens::SetRowValue(contents, row, "Title", category->m_Name);
    const int teams = GameData::CountOfficialRosterTeams(category->m_Key);
    const int riders = GameData::GetOfficialChampionshipRosterSize(category->m_Key);
    // Negative counts are shown as 0; cast directly, -1 would become 4294967295 with a 32-bit
    // unsigned.
    Screens::SetRowValue(contents, row, "TeamsCount", static_cast<unsigned>(teams > 0 ? teams : 0));
    Screens::SetRowValue(contents, row, "RidersCount", static_cast<unsigned>(riders > 0 ? riders : 0));
  }
  CategoryPagesLog().Info("%d categories listed", count);
}

// The content view takes the index as unsigned, the list view as a signed int. "StartingIndex" is
// written only here, on entry; later focus changes update the content view alone.
void CategorySelectionMainController::WriteCurrentIndex() {
  if (Widgets::DataView::IModel* content = Screens::FindDataView("CategorySelectionContentDataView")) {
    Widgets::DataView::ModelCommitGuard commit(content);
    Screens::SetValue(content, "CurrentCategoryIndex", static_cast<unsigned>(m_iCurrentIndex));
  }
  if (Widgets::DataView::IModel* list = Screens::FindDataView("CategoryListDataView")) {
    Widgets::DataView::ModelCommitGuard commit(list);
    Screens::SetValue(list, "StartingIndex", m_iCurrentIndex);
  }
}

void CategorySelectionMainController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "CategoryList")) return;
  // Out-of-range rows are dropped before the index is stored, because OnItemSelected uses it to
  // read the key array.
  if (!Screens::IsRowOf(param.m_iItem, m_Categories.Count())) return;
  m_iCurrentIndex = param.m_iItem;
  if (Widgets::DataView::IModel* content = Screens::FindDataView("CategorySelectionContentDataView")) {
    Widgets::DataView::ModelCommitGuard commit(content);
    Screens::SetValue(content, "CurrentCategoryIndex", static_cast<unsigned>(m_iCurrentIndex));
  }
}

void CategorySelectionMainController::OnItemSelected(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "CategoryList")) return;
  // The choice is the category the focus rests on (kept by the changes), never an item past the rows.
  if (!Screens::IsRowOf(param.m_iItem, m_Categories.Count()) || !Screens::IsRowOf(m_iCurrentIndex, m_Categories.Count())) {
    return;
  }
  // The event's item was only checked for range. If item 3 is confirmed while the index is 1,
  // category 1 is chosen.
  const CObjectId category = m_Categories[m_iCurrentIndex];
  // The flags are tested in this order, so "IsMyZE" wins when both are set. Either one returns
  // before the race choice and the remembered category are touched.
  if (CategoryPageFlag(*this, "IsMyZE")) {
    // The profile interface has no entry for it: the profile module keeps it.
    auto* profile = dynamic_cast<MyZEProfileModule*>(Screens::FindPageModule<IMyZEProfile>(m_pMacroController));
    // A missing module, or one of another class, gives null from the cast; the choice is then
    // dropped and does not fall through to the race.
    if (profile != nullptr) profile->SetSecondStoredId(category);
    return;
  }
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController);
  if (CategoryPageFlag(*this, "IsTeamInterest")) {
    if (selections != nullptr) {
      KIV::GVariant value;
      value.SetId(category);
      selections->SetValue(CObjectId("TeamInterestCategory"), value);
    }
    return;
  }
  if (auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController)) choices->SetCategoryId(category);
  // This is the value OnEnter reads back to restore the index on the next visit.
  if (selections != nullptr) selections->SetCategoryId(category);
  CategoryPagesLog().Info("category %016llx chosen", static_cast<unsigned long long>(category.ToUInt64()));
}

// ---- CategoryInfoController

const ClassID& CategoryInfoController::StaticClassId() {
  static const Screens::PageClassId id("CategoryInfoController");
  return id;
}

CategoryInfoController::CategoryInfoController(const ViewControllerCreationArgs& args) : ViewController(args) {}

// Both steps are virtual, so a derived page can replace the reading or the publishing and keep
// this order.
void CategoryInfoController::OnEnter() {
  ReadCurrentCategory();
  PublishCategory();
}

void CategoryInfoController::ReadCurrentCategory() {
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  const CObjectId* category = choices != nullptr ? choices->GetCategoryId() : nullptr;
  // The key is copied, so the page does not depend on the module's pointer afterwards. On null the
  // previously kept key stays and is published.
  if (category != nullptr) m_Category = *category;
}

void CategoryInfoController::PublishCategory() {
  Widgets::DataView::IModel* view = Screens::FindDataView("CategoryInfoDataView");
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "CategoryId", m_Category);
}

// ---- RiderModeSelectionController

const ClassID& RiderModeSelectionController::StaticClassId() {
  static const Screens::PageClassId id("RiderModeSelectionController");
  return id;
}

// The base page's id is passed as the second argument. The online page inherits OnEnter, so it
// shows the same logos and follows the same focus events.
const ClassID& OL_RiderModeSelectionController::StaticClassId() {
  static const Screens::PageClassId id("OL_RiderModeSelectionController", RiderModeSelectionController::StaticClassId());
  return id;
}

RiderModeSelectionController::RiderModeSelectionController(const ViewControllerCreationArgs& args)
    : ViewController(args) {}

RiderModeSelectionController::~RiderModeSelectionController() = default;

void RiderModeSelectionController::OnEnter() {
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &RiderModeSelectionController::OnItemChanged);
  Widgets::DataView::IModel* view = Screens::FindDataView("RiderModeSelContentDataView");
  if (view == nullptr) return;
  if (Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "RiderModeContents")) {
    Widgets::DataView::ModelCommitGuard commit(view);
    // Rows 0 and 1 are written below and must exist. A view with more rows keeps them all.
    if (rows->GetCount() < 2) {
      CategoryPagesLog().Warning("DataView RiderModeContents size mismatch. Static data will be cleared");
      rows->Resize(2);
    }
    auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
    const CObjectId* current = choices != nullptr ? choices->GetCategoryId() : nullptr;
    // With no current category, or one the database does not know, the images already in the view
    // are left alone.
    if (const DB::Category* category = current != nullptr ? DB::FindCategory(*current) : nullptr) {
      Screens::SetRowValue(rows, 0, "Image", category->m_LogoOfficial);
      Screens::SetRowValue(rows, 1, "Image", category->m_LogoCustom);
    }
  }
  // The guard of the block above has ended by now, so the two guards on this view never overlap.
  Widgets::DataView::ModelCommitGuard commit(view);
  // Each entry starts on row 0, the official mode; no earlier choice is restored.
  Screens::SetValue(view, "CurrentRiderModeIndex", 0u);
}

void RiderModeSelectionController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "RiderModeList")) return;
  Widgets::DataView::IModel* view = Screens::FindDataView("RiderModeSelContentDataView");
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "RiderModeContents");
  // The modes the page shows: official (0), custom (1) and any further row of the view.
  if (rows == nullptr || !Screens::IsRowOf(param.m_iItem, static_cast<int>(rows->GetCount()))) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "CurrentRiderModeIndex", static_cast<unsigned>(param.m_iItem));
}

// Focusing the custom row only changes what is shown; the pilot is set by this action alone, and
// other action names do nothing.
void RiderModeSelectionController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!name.Equals("CUSTOM_RIDER_SELECTED")) return;
  if (auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController)) choices->SetPilotId(CustomPilotId(), 0);
}
