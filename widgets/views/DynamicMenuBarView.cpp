/*
 * Connects a menu bar inside a movie page to its data and to its controller. Refresh finds the
 * bar, observes it and lends it balloons, and the later steps reach the bar through the pointer it
 * stores. Rows arrive either through RequestData and Fill, from a provider's query, or through
 * OnModelChanged and FillFromModel, from a page model; both routes feed one row model that the bar
 * reads unless it has its own. In the other direction, OnNotify, OnMovieEvent and
 * OnMovieFrameLabel turn bar and movie events into controller actions. One flag, shared by Refresh
 * and Update, lets the view take navigation a single time.
 */
#include "widgets/views/DynamicMenuBarView.h"

#include <strings.h>

#include <cstdlib>
#include <string>

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/meta/Property.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/bars/DynamicMenuBar.h"
#include "widgets/controls/Box.h"

namespace Widgets {

const ClassID& DynamicMenuBarViewClassId() {
  static const ClassID s_id("DynamicMenuBarView", &DynamicModelViewClassId());
  return s_id;
}
const ClassID& DynamicMenuBarView::StaticClassId() { return DynamicMenuBarViewClassId(); }
const ClassID& DynamicMenuBarView::GetClassID() const { return DynamicMenuBarViewClassId(); }

namespace {

// The text the provider holds at path; false when it has none.
bool MenuBarViewQueryText(void* provider, const char* path, std::string* out) {
  // Only the first result, index 0, is printed, through the type's own property. On a failed
  // query, a missing value or a failed print, out keeps what it held before.
  QueryResultHolder holder;
  const MetadataRegistryHandle source = DataSourceHandle(provider);
  if (!ExecuteMetadataQuery(&source, path, holder)) return false;
  const KIV::Metadata::Property* property = holder.GetResult().GetProperty();
  const void* value = holder.GetResult().GetResult(0);
  char text[256];
  if (property == nullptr || value == nullptr || !property->PrintValue(value, text, static_cast<int>(sizeof(text)))) {
    return false;
  }
  out->assign(text);
  return true;
}

// Compares the row pointers and the property, not what the rows contain. A row edited in place at
// the same address therefore counts as unchanged, while the same rows in another order count as
// different.
bool MenuBarViewSameRows(const KIV::MetadataQueryResult& a, const KIV::MetadataQueryResult& b) {
  if (a.Count() != b.Count() || a.GetProperty() != b.GetProperty()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    if (a.GetResult(i) != b.GetResult(i)) return false;
  }
  return true;
}

}  // namespace

DynamicMenuBarView::DynamicMenuBarView(CZL_ZFlashFile* file, const char* name, View* parent)
    : DynamicModelView(file, name, parent) {}

// The bar is not called here: whichever of the two goes first leaves the other's observer lists.
DynamicMenuBarView::~DynamicMenuBarView() {
  // The balloons go before the bar (a child of the view): the table must not keep them.
  if (m_pMenuBar != nullptr) m_pMenuBar->GetTable().SetBalloons({});
}

void DynamicMenuBarView::Refresh() {
  // The class filter is what makes the downcast on the next line valid.
  UIElement* found = FindChildOfClass(m_menuBarName.c_str(), DynamicMenuBarClassId(), true);
  DynamicMenuBar* bar = found != nullptr ? static_cast<DynamicMenuBar*>(found) : nullptr;
  if (bar != m_pMenuBar) {
    // The old bar is left before the pointer changes, so the view observes one bar at a time.
    if (m_pMenuBar != nullptr) m_pMenuBar->RemoveObserver(this);
    m_pMenuBar = bar;
    if (m_pMenuBar != nullptr) m_pMenuBar->AddObserver(this);
    if (m_pMenuBar != nullptr) {
      // The balloons are made once; a bar found later is lent the same ones.
      if (m_balloons.empty()) {
        for (int i = 0; i < kBalloonCount; ++i) m_balloons.push_back(std::make_unique<Balloon>("MOV_baloon", this));
      }
      // Raw pointers only: m_balloons keeps ownership, so the table must not free them.
      std::vector<Balloon*> lent;
      for (const auto& balloon : m_balloons) lent.push_back(balloon.get());
      m_pMenuBar->GetTable().SetBalloons(std::move(lent));
    }
  }
  m_querySet.ApplyTo(&m_model);
  View::Refresh();
  // With RequestFocusOnInit the view takes navigation here at once, without the idle test that
  // Update makes. Setting the flag afterwards stops Update from taking it again.
  if (m_requestFocusOnInit && !m_focusRequested) {
    TakeNavigation();
    m_focusRequested = true;
  }
}

void DynamicMenuBarView::Update(float dt) {
  View::Update(dt);
  // Once the page can be used, the view takes the pad.
  CZL_ZFlashFile* movie = GetFlashFile();
  CZL_ZNavigationMng* navigation = movie != nullptr ? movie->GetNavigationManager() : nullptr;
  CZL_ZTransitionMng* transitions = movie != nullptr ? movie->GetTransitionManager() : nullptr;
  // A movie without a transition manager counts as idle, but one without a navigation manager does
  // not. With a manager present, no transition may be pending and the running exit must be
  // negative.
  const bool idle = navigation != nullptr && !navigation->IsNavigationDisabled() &&
                    (transitions == nullptr || (!transitions->IsPending() && transitions->GetRunningExit() < 0));
  if (!m_focusRequested && idle) {
    TakeNavigation();
    m_focusRequested = true;
  }
}

bool DynamicMenuBarView::Fill(const KIV::MetadataQueryResult& rows) {
  // The m_filled test makes the first call count as a change even when the answer is empty and so
  // equals the initial m_rows.
  const bool changed = !m_filled || !MenuBarViewSameRows(m_rows, rows);
  if (changed) {
    // Must be worked out before m_rows is overwritten. Going from 5 rows to 3 sets it, and with
    // ResetOnDataSizeChange the focus returns to button 0; replacing one of 5 rows with another
    // does not.
    const bool resized = m_rows.Count() != rows.Count();
    m_rows = rows;
    m_model.SetQueryResult(rows);
    m_querySet.ApplyTo(&m_model);
    if (resized && m_resetOnSizeChange && m_pMenuBar != nullptr) m_pMenuBar->SetFocusedButton(0);
  }
  if (m_pMenuBar != nullptr) {
    // A bar that loads its rows' pictures gets them before it shows the rows.
    if (m_pMenuBar->IsWindowedImageLoading() && (!m_filled || changed)) m_pMenuBar->LoadImagesFromQuery(m_rows);
    if (!m_filled) {
      // A bar that reads its own model container keeps it.
      if (m_pMenuBar->GetData() == nullptr) m_pMenuBar->SetData(&m_model);
    } else if (changed) {
      // The first fill only hands over the model; later fills rebuild the bar, and only when the
      // rows differ.
      m_pMenuBar->Rebuild();
    }
  }
  m_filled = true;
  // Observers of the model are told last, once the bar and m_filled are up to date.
  if (changed) m_model.NotifyChanged();
  return changed;
}

// Unlike Fill, this makes no comparison with the earlier rows: any non-null array is applied and
// reported as a change, and a null one leaves everything as it was.
bool DynamicMenuBarView::FillFromModel(DataView::IArrayModel* items) {
  if (items == nullptr) return false;
  const bool resized = m_model.SetSourceModel(items);
  m_querySet.ApplyTo(&m_model);
  if (resized && m_resetOnSizeChange && m_pMenuBar != nullptr) m_pMenuBar->SetFocusedButton(0);
  if (m_pMenuBar != nullptr) {
    if (!m_filled) {
      if (m_pMenuBar->GetData() == nullptr) m_pMenuBar->SetData(&m_model);
    } else {
      m_pMenuBar->Rebuild();
    }
  }
  m_filled = true;
  m_model.NotifyChanged();
  return true;
}

bool DynamicMenuBarView::OnModelChanged(DataView::IModel* model) {
  bool applied = false;
  if (model != nullptr && m_pMenuBar != nullptr) {
    // The pictures first: the bar loads them before it shows the rows.
    auto* images = dynamic_cast<DataView::IArrayModel*>(model->FindByPath("Images"));
    if (images != nullptr && m_pMenuBar->IsWindowedImageLoading()) {
      m_pMenuBar->LoadImagesFromModel(images);
      applied = true;
    }
    auto* items = dynamic_cast<DataView::IArrayModel*>(model->FindByPath(m_itemsSource.c_str()));
    // The call stands left of the || so that it still runs when the pictures have already set
    // applied.
    if (items != nullptr) applied = FillFromModel(items) || applied;
    const DefaultObjectSetTransform* transform = nullptr;
    if (DataView::IModel* colours = model->FindByPath("Transform");
        colours != nullptr && DataView::PeekAs<DefaultObjectSetTransform>(colours, &transform) && transform != nullptr) {
      m_pMenuBar->SetTableTransformCopy(*transform);
      applied = true;
    }
    DataView::IModel* focus = model->FindByPath("InitialFocus");
    const int* index = nullptr;
    // The focus comes after the rows because FillFromModel may reset it to button 0. A negative
    // index is ignored.
    if (focus != nullptr && DataView::PeekAs<int>(focus, &index) && *index >= 0) {
      m_pMenuBar->SetFocusedButton(static_cast<KIV::uint32>(*index));
      applied = true;
    }
  }
  // The base goes first in the expression, so it runs whatever was applied here.
  return DynamicModelView::OnModelChanged(model) || applied;
}

// The rows go in before the focus, since Fill may move the focus back to 0. Each controller path
// is optional: one that yields no text skips its own step and the others still run.
void DynamicMenuBarView::RequestData(void* provider) {
  std::string query;
  if (provider != nullptr && MenuBarViewQueryText(provider, "Controller/MenuBarQuery", &query) && !query.empty()) {
    QueryResultHolder rows;
    const MetadataRegistryHandle source = DataSourceHandle(provider);
    if (ExecuteMetadataQuery(&source, query.c_str(), rows)) {
      Fill(rows.GetResult());
    }
  }
  std::string focus;
  if (provider != nullptr && m_pMenuBar != nullptr && MenuBarViewQueryText(provider, "Controller/InitialFocus", &focus)) {
    char* end = nullptr;
    const long index = std::strtol(focus.c_str(), &end, 10);
    // When no digits are read, end stays at the start of the text and the focus is left alone. So
    // "3" focuses button 3, "4x" focuses 4, and "abc" or "-1" does nothing.
    if (end != focus.c_str() && index >= 0) m_pMenuBar->SetFocusedButton(static_cast<KIV::uint32>(index));
  }
  // The texture library and library set of the rows' pictures, when the controller names them:
  // loaded into the view's movie once each, and let go with the view.
  std::string library;
  if (provider != nullptr && MenuBarViewQueryText(provider, "Controller/DynMenuBarLibrary", &library) && !library.empty()) {
    SetTextureLibrary(library.c_str());
  }
  std::string set;
  if (provider != nullptr && MenuBarViewQueryText(provider, "Controller/DynMenuBarLibrarySet", &set) && !set.empty()) {
    SetTextureLibrarySet(set.c_str());
  }
  DynamicModelView::RequestData(provider);
}

void DynamicMenuBarView::OnNotify(IObject* source, int a, int b) {
  IObject::OnNotify(source, a, b);
  // The null test matters when source is null too, as the two pointers would then compare equal.
  if (source != m_pMenuBar || m_pMenuBar == nullptr) return;
  IActionController* controller = GetController();
  if (controller == nullptr) return;
  // A scrolling bar passes its scrolled table's swap on (the same code is a step of a fixed bar).
  if (a == ScrolledTable::kSwapEvent && m_pMenuBar->IsScrolling()) {
    KIV::GVariant index;
    index.SetInt(b);
    controller->OnAction(ActionName("EVENT_SWAP"), index, CObjectId());
    return;
  }
  if (a != DynamicMenuBar::kFocusMoved) return;
  // Actions go out in the order they were added. With the focus on button 2,
  // "UPDATE_SELECTED_BUTTON" carries 2 and any other name carries 0.
  for (const std::string& action : m_focusActions) {
    KIV::GVariant value;
    if (action == "UPDATE_SELECTED_BUTTON") {
      value.SetUInt(m_pMenuBar->GetFocusedIndex());
    } else {
      value.SetInt(0);
    }
    controller->OnAction(ActionName(action.c_str()), value, CObjectId());
  }
}

int DynamicMenuBarView::OnMovieEvent(const KIV::CObjectId& event) {
  static const CObjectId kPressed("TRANS_BUTTON_PRESSED");
  if (event == kPressed && GetController() != nullptr && m_pMenuBar != nullptr) {
    KIV::GVariant index;
    index.SetUInt(m_pMenuBar->GetFocusedIndex());
    GetController()->OnAction(ActionName("MenuBarItemSelected"), index, CObjectId());
    // A press handled here is not passed to the base; without a controller or a bar it falls
    // through to it.
    return 0;
  }
  return DynamicModelView::OnMovieEvent(event);
}

void DynamicMenuBarView::OnMovieFrameLabel(const char* label) {
  // The label is matched without regard to case, and the base receives it whether or not it
  // matched.
  if (label != nullptr && strcasecmp(label, "FRM_NAV_EN") == 0 && GetController() != nullptr) {
    KIV::GVariant empty;
    GetController()->OnAction(ActionName("REFRESH"), empty, CObjectId());
  }
  DynamicModelView::OnMovieFrameLabel(label);
}

void DynamicMenuBarView::RegisterProperties(CPropertiesRegister& r) {
  using V = DynamicMenuBarView;
  const char* none = CPropertiesRegister::kNullValue;
  // This key is bound to an adder, so each value set appends another action; the other keys here
  // replace their value.
  r.RegisterProperty<V, Text>("OnFocusChangedAction", &V::AddFocusChangedAction, none);
  r.RegisterProperty<V, Text>("MenuBarName", &V::SetMenuBarName, none);
  r.RegisterProperty<V, bool>("ResetOnDataSizeChange", &V::SetResetOnDataSizeChange, none);
  r.RegisterProperty<V, bool>("RequestFocusOnInit", &V::SetRequestFocusOnInit, none);
  r.RegisterProperty<V, Text>("ItemsSource", &V::SetItemsSource, none);
}

namespace {
// The comma expression builds the class id during static initialization, even if nothing else has
// asked for it by then.
[[maybe_unused]] const bool g_dynamicMenuBarViewIdBuilt = (DynamicMenuBarViewClassId(), true);
}

}  // namespace Widgets
