/*
 * Fill lists the game mode's categories as buttons and remembers, row by row, which category each
 * button stands for. OnItemSelected uses that memory to turn a row number into a category id, and
 * stores both id and row among the player selections. On the next entry Fill finds them, sets the
 * list's starting row and clears the selections. Fill therefore has to run before a selection can
 * be understood.
 */
#include "screens/career/CareerTVInfoListController.h"

#include <cstring>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"

namespace {
// The standings page reads the chosen category under this same key, written out there as a
// literal, so the two must change together. The second key holds the row number and is used here
// to reopen the list.
const CObjectId kFocus("RESULTS_INFO_FOCUS");
const CObjectId kIndexFocus("CATEGORY_INDEX_FOCUS");
}  // namespace

const ClassID& CareerTVInfoListController::StaticClassId() {
  static const Screens::PageClassId id("CareerTVInfoListController");
  return id;
}

void CareerTVInfoListController::OnEnter() {
  Screens::SubscribeListEvent(m_selected, this, Screens::kListItemSelected, &CareerTVInfoListController::OnItemSelected);
  Fill();
}

bool CareerTVInfoListController::Fill() {
  CMacroController* macro = GetMacroController();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  // Emptied before the view test, so after a failed Fill the selection handler finds no row and
  // ignores the event.
  m_Categories.Clear();
  if (view == nullptr) return false;
  CObjectId mode;
  if (auto* choices = Screens::FindPageModule<IPlayerChoices>(macro)) choices->GetGameModeId(mode);
  KIV::CGrowableArray<DB::CategoryRoster> pairs;
  DB::GetCategoryRostersOfGameMode(mode, pairs);
  {
    Widgets::DataView::ModelCommitGuard commit(view);
    Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "CategoriesButtons");
    if (buttons != nullptr) buttons->Resize(static_cast<unsigned>(pairs.Count()));
    for (int i = 0; i < pairs.Count(); ++i) {
      const DB::Category* category = DB::FindCategory(pairs[i].m_Category);
      // One entry is added even for an unknown category, before the loop skips it, to keep indices
      // equal to row numbers. With three categories and the second unknown, row 3 still reads
      // index 2.
      m_Categories.PushBack(category != nullptr ? pairs[i].m_Category : CObjectId());
      if (category == nullptr) continue;
      Widgets::DataView::IModel* row =
          buttons != nullptr && static_cast<unsigned>(i) < buttons->GetCount() ? buttons->GetItem(static_cast<unsigned>(i))
                                                                              : nullptr;
      Screens::SetValue(row, "Name", category->m_Name);
      Screens::SetValue(row, "IsLocked", !category->m_Available);
      CareerPages::Log().Info("television category %d: %s%s", i + 1, CareerPages::ForLog(category->m_Name).c_str(),
                              category->m_Available ? "" : ", locked");
    }
  }
  // Without the selections module the list is complete and merely has no row to return to.
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(macro);
  if (selections == nullptr) return true;
  KIV::GVariant focus;
  KIV::GVariant index;
  const bool hasFocus = selections->GetValue(kFocus, focus);
  const bool hasIndex = selections->GetValue(kIndexFocus, index);
  if (hasFocus || hasIndex) {
    // Back from the chosen category's standings: the list reopens on it, once.
    const int start = hasIndex && index.GetType() == KIV::kVariantInt ? index.GetInt() : 0;
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "StartingIndex", start);
    // Without this the stored row would be applied again on each later entry. The index has
    // already been read by now.
    selections->ClearValues();
  }
  return true;
}

void CareerTVInfoListController::OnItemSelected(Widgets::ListEventParam& param) {
  if (param.m_szName == nullptr || std::strcmp(param.m_szName, "TvResultList") != 0) return;
  // The row number comes from the widget, so it is checked against the remembered rows. The null
  // id kept for an unknown category is turned away by the lookup.
  const int index = static_cast<int>(param.m_iItem);
  // The row's own category: the list shows the game mode's categories, not the whole table.
  if (index < 0 || index >= m_Categories.Count() || DB::FindCategory(m_Categories[index]) == nullptr) return;
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(GetMacroController());
  if (selections == nullptr) return;
  KIV::GVariant focus;
  focus.SetId(m_Categories[index]);
  selections->SetValue(kFocus, focus);
  KIV::GVariant at;
  at.SetInt(index);
  selections->SetValue(kIndexFocus, at);
  CareerPages::Log().Info("television category chosen: row %d", index + 1);
}
