/*
 * Shows a window of a list model's items in a fixed number of row clips. Setup gives the row count
 * and Create then builds, per row, one object set for each look the row can take, with its
 * widgets, labels, images and nested sets. The table owns them in its unique_ptr vectors, while
 * rows and sets hold plain pointers. Refresh maps each row to an item with ItemOfRow, sets the
 * row's state, which picks the set to show, and fills just that set from the model. The table
 * observes its model, so a change notice refreshes it and a destroyed model is forgotten.
 */
#include "widgets/tables/ZTK_Table.h"

#include "widgets/ObjectSetTransform.h"

#include <cstdio>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"

namespace {

const KIV::LogContext& TableLog() {
  static const KIV::LogContext s_log("/UI/WIDGETS/TABLE");
  return s_log;
}

}  // namespace

// ---- object sets

ZTK_TableObjectSet::ZTK_TableObjectSet(const char* name, Widgets::View* ownerView) : Widgets::Widget(name, ownerView) {}

// Create keeps the elements in the table's own vectors; these lists only point to them.
ZTK_TableObjectSet::~ZTK_TableObjectSet() {
  m_widgets.Free();
  m_labels.Free();
  m_images.Free();
  m_imageIds.Free();
  m_nested.Free();
}

void ZTK_TableObjectSet::AddWidget(Widgets::Widget* widget) {
  // The order of adding sets the column number: the Fill methods use the column as an index into
  // these lists.
  m_widgets.PushBack(widget);
  AddSubInterface(widget);
}

void ZTK_TableObjectSet::AddLabel(Widgets::Label* label) {
  m_labels.PushBack(label);
  AddSubInterface(label);
}

void ZTK_TableObjectSet::AddImage(Widgets::Bitmap* image) {
  m_images.PushBack(image);
  // One id per image, so that m_imageIds[column] in FillImage belongs to m_images[column]; without
  // this line the two lists would drift apart.
  m_imageIds.PushBack(CObjectId());
  AddSubInterface(image);
}

void ZTK_TableObjectSet::AddNested(ZTK_TableObjectSet* nested) {
  m_nested.PushBack(nested);
  AddSubInterface(nested);
}

void ZTK_TableObjectSet::FillWidget(ZTK_ListModel* model, int item, int column) {
  Widgets::Widget* widget = GetWidget(column);
  if (widget != nullptr && model->AnswersWidgetColumn(item, column))
    widget->SetVisible(model->GetWidgetColumn(item, column));
}

void ZTK_TableObjectSet::FillLabel(ZTK_ListModel* model, int item, int column, ZTK_TablePostProcess* hook) {
  Widgets::Label* label = GetLabel(column);
  if (label == nullptr) return;
  if (!model->AnswersText(item, column)) return;
  TextLib::TextEntry text;
  if (!model->GetText(item, column, &text)) {
    // Hidden, not emptied: the clip keeps what it showed for when it comes back.
    label->SetVisible(false);
    return;
  }
  label->SetTextEntry(text);
  label->SetVisible(true);
  if (hook != nullptr) hook->OnLabelFilled(item, column, label);
}

void ZTK_TableObjectSet::FillImage(ZTK_ListModel* model, int item, int column, ZTK_TablePostProcess* hook) {
  Widgets::Bitmap* image = GetImage(column);
  if (image == nullptr) return;
  // Starts from the id of the last fill, so a model that leaves the id unwritten keeps the former
  // image.
  CObjectId id = m_imageIds[column];
  const bool shown = model->GetImageColumn(item, column, &id);
  m_imageIds[column] = id;
  image->SetImageById(id);
  image->SetVisible(shown);
  if (shown && hook != nullptr) hook->OnImageFilled(item, column, image);
}

void ZTK_TableObjectSet::FillNested(ZTK_ListModel* model, int item, int index, ZTK_TablePostProcess* hook) {
  ZTK_TableObjectSet* nested = GetNested(index);
  if (nested == nullptr) return;
  ZTK_ListModel* inner = model->GetNestedModel(item, index);
  nested->SetVisible(inner != nullptr);
  // The inner model is asked for the outer item's number, not for an index of its own; it has to
  // answer for that number.
  if (inner != nullptr) nested->Fill(inner, item, hook);
}

void ZTK_TableObjectSet::Fill(ZTK_ListModel* model, int item, ZTK_TablePostProcess* hook) {
  if (model == nullptr) return;
  for (int i = 0; i < m_widgets.Count(); ++i) FillWidget(model, item, i);
  for (int i = 0; i < m_labels.Count(); ++i) FillLabel(model, item, i, hook);
  for (int i = 0; i < m_images.Count(); ++i) FillImage(model, item, i, hook);
  for (int i = 0; i < m_nested.Count(); ++i) FillNested(model, item, i, hook);
}

void ZTK_TableObjectSet::SetNavigationFlag(bool on) {
  m_navigationFlag = on;
  CZL_ZPlacedObj* clip = GetPlacedObject();
  if (CZL_ZNavigationObj* nav = clip != nullptr ? clip->AsNavigationObj() : nullptr) nav->SetNavFlag(on ? 1 : 0);
}

bool ZTK_TableObjectSet::Holds(const CZL_ZPlacedObj* object) const {
  // Elements without a clip have a null placed object, so a null argument would match them.
  if (object == nullptr) return false;
  if (GetPlacedObject() == object) return true;
  for (Widgets::Widget* widget : m_widgets) {
    if (widget->GetPlacedObject() == object) return true;
  }
  for (Widgets::Label* label : m_labels) {
    if (label->GetPlacedObject() == object) return true;
  }
  for (Widgets::Bitmap* image : m_images) {
    if (image->GetPlacedObject() == object) return true;
  }
  for (ZTK_TableObjectSet* nested : m_nested) {
    if (nested->Holds(object)) return true;
  }
  return false;
}

bool ZTK_TableObjectSet::TakeFocus() {
  CZL_ZPlacedObj* clip = GetPlacedObject();
  CZL_ZNavigationObj* nav = clip != nullptr ? clip->AsNavigationObj() : nullptr;
  CZL_ZNavigationMng* manager = nav != nullptr ? nav->GetNavigationManager() : nullptr;
  if (manager == nullptr) return false;
  manager->SetFocus(nav);
  return true;
}

// ---- rows

int ZTK_TableRow::VariantOfState(int state) {
  switch (state) {
    case DEFAULT: return kNormal;
    case DISABLED: return kDisabled;
    case LOCKED: return kLocked;
    case HIGHLIGHTED: return kAlternative;
    default: return -1;
  }
}

void ZTK_TableRow::SetState(int state) {
  const int shown = VariantOfState(state);
  if (shown < 0 && state != HIDDEN) return;  // the selection states keep the variant shown
  m_state = state;
  // HIDDEN gives -1, which equals no variant, so the loop hides all sets. A state whose set was
  // not created also shows nothing, and GetVisibleSet then returns null.
  for (int v = 0; v < kVariantCount; ++v) {
    if (m_sets[v] != nullptr) m_sets[v]->SetVisible(v == shown);
  }
}

ZTK_TableObjectSet* ZTK_TableRow::GetVisibleSet() const {
  const int variant = VariantOfState(m_state);
  return variant >= 0 ? m_sets[variant] : nullptr;
}

// ---- table

ZTK_Table::ZTK_Table(Widgets::View* ownerView) : m_pOwnerView(ownerView) {}

// The model is not called here: it may already be gone, and the table leaves its observers as an
// IObject on its own.
ZTK_Table::~ZTK_Table() = default;

void ZTK_Table::ForgetModel() {
  // Must run while the old model is alive; the kGone branch of OnNotify therefore clears the
  // pointer itself.
  if (m_pModel != nullptr) m_pModel->RemoveObserver(this);
  m_pModel = nullptr;
}

void ZTK_Table::Setup(KIV::uint32 rowCount, const char* clipName, bool rowSelection) {
  m_rowCount = rowCount;
  m_rowSelection = rowSelection;
  if (clipName != nullptr && std::strlen(clipName) <= kMaxRowNameLength) {
    SetName(clipName);
  } else {
    TableLog().Error("Table clip name \"%s\" is longer than %zu characters", clipName != nullptr ? clipName : "",
                     kMaxRowNameLength);
  }
}

bool ZTK_Table::Create(const char* rowPrefix, int widgetCount, int labelCount, int imageCount, int nestedCount,
                       KIV::uint32 flags, const char* alternativePrefix) {
  // Works once, and only after Setup has given a row count above zero.
  if (m_created || m_rowCount == 0) return false;
  const char* prefix = rowPrefix != nullptr ? rowPrefix : "";
  const char* alternative = alternativePrefix != nullptr ? alternativePrefix : "";
  m_flags = flags;
  m_counts[kWidgetColumn] = widgetCount > 0 ? widgetCount : 0;
  m_counts[kLabelColumn] = labelCount > 0 ? labelCount : 0;
  m_counts[kImageColumn] = imageCount > 0 ? imageCount : 0;
  m_counts[kNestedColumn] = nestedCount > 0 ? nestedCount : 0;
  // kAllVariants is compared as a whole value, while the others are tested as bits. The normal
  // variant is built whatever the flags say.
  const bool all = flags == kAllVariants;
  const bool present[ZTK_TableRow::kVariantCount] = {true, all || (flags & kDisabledVariant) != 0,
                                                     all || (flags & kLockedVariant) != 0,
                                                     all || (flags & kAlternativeVariant) != 0};
  m_rows.assign(m_rowCount, ZTK_TableRow());
  for (KIV::uint32 r = 0; r < m_rowCount; ++r) {
    for (int v = 0; v < ZTK_TableRow::kVariantCount; ++v) {
      if (!present[v]) continue;
      char name[64];
      const unsigned row = static_cast<unsigned>(r);
      // With prefix "ROW_" row 3 is named ROW_03, ROW_03_dis and ROW_03_lock; the alternative look
      // has its own prefix and no ending. The width of 2 is a minimum, so row 100 gives three
      // digits.
      switch (v) {
        case ZTK_TableRow::kDisabled: std::snprintf(name, sizeof(name), "%s%02u_dis", prefix, row); break;
        case ZTK_TableRow::kLocked: std::snprintf(name, sizeof(name), "%s%02u_lock", prefix, row); break;
        case ZTK_TableRow::kAlternative: std::snprintf(name, sizeof(name), "%s%02u", alternative, row); break;
        default: std::snprintf(name, sizeof(name), "%s%02u", prefix, row); break;
      }
      if (std::strlen(name) > kMaxRowNameLength) {
        TableLog().Error("Row clip name \"%s\" is longer than %zu characters: no row", name, kMaxRowNameLength);
        // Leaves before elements are made, so a skipped set adds nothing to the element vectors
        // and their blocks, on which NameElements counts, stay whole.
        continue;
      }
      auto set = std::make_unique<ZTK_TableObjectSet>(name, m_pOwnerView);
      for (int i = 0; i < m_counts[kWidgetColumn]; ++i) {
        m_widgets.push_back(std::make_unique<Widgets::Widget>(kUnusedName, m_pOwnerView));
        m_widgets.back()->SetVisible(false);
        set->AddWidget(m_widgets.back().get());
      }
      for (int i = 0; i < m_counts[kLabelColumn]; ++i) {
        m_labels.push_back(std::make_unique<Widgets::Label>(kUnusedName, m_pOwnerView));
        m_labels.back()->SetVisible(false);
        set->AddLabel(m_labels.back().get());
      }
      for (int i = 0; i < m_counts[kImageColumn]; ++i) {
        m_images.push_back(std::make_unique<Widgets::Bitmap>(kUnusedName, m_pOwnerView));
        m_images.back()->SetVisible(false);
        set->AddImage(m_images.back().get());
      }
      for (int i = 0; i < m_counts[kNestedColumn]; ++i) {
        m_nestedSets.push_back(std::make_unique<ZTK_TableObjectSet>(kUnusedName, m_pOwnerView));
        m_nestedSets.back()->SetVisible(false);
        set->AddNested(m_nestedSets.back().get());
      }
      AddSubInterface(set.get());
      // The row takes its plain pointer before the move, which leaves set null.
      m_rows[r].SetSet(v, set.get());
      m_sets.push_back(std::move(set));
    }
  }
  m_created = true;
  return true;
}

template <class T>
void ZTK_Table::NameElements(std::vector<std::unique_ptr<T>>& elements, int count, int index, const char* name) {
  // Also stops a count of 0, which would make the loop below step by 0 and never end.
  if (index < 0 || index >= count) return;
  // Create appends one block of count elements per set, so an element recurs every count places:
  // with count 3 and index 1 the name goes to 1, 4, 7 and so on, in each row and variant.
  for (size_t base = 0; base + static_cast<size_t>(count) <= elements.size(); base += static_cast<size_t>(count)) {
    elements[base + static_cast<size_t>(index)]->Rename(name);
  }
}

void ZTK_Table::SetWidgetName(int index, const char* name) { NameElements(m_widgets, m_counts[kWidgetColumn], index, name); }
void ZTK_Table::SetLabelName(int index, const char* name) { NameElements(m_labels, m_counts[kLabelColumn], index, name); }
void ZTK_Table::SetImageName(int index, const char* name) { NameElements(m_images, m_counts[kImageColumn], index, name); }
void ZTK_Table::SetNestedName(int index, const char* name) {
  NameElements(m_nestedSets, m_counts[kNestedColumn], index, name);
}

void ZTK_Table::SetModel(ZTK_ListModel* model) {
  // The same model is not observed twice, but its rows are still refreshed.
  if (model != m_pModel) {
    ForgetModel();
    m_pModel = model;
    if (m_pModel != nullptr) m_pModel->AddObserver(this);
  }
  Refresh();
}

void ZTK_Table::SetFirstItem(int index) {
  // May be negative: ScrolledTable uses this to put item 0 on a later row.
  m_firstItem = index;
  Refresh();
}

void ZTK_Table::SetHook(ZTK_TablePostProcess* hook) {
  m_pHook = hook;
  Refresh();
}

int ZTK_Table::ItemOfRow(int row) const {
  int item = m_firstItem + row - m_rowOffset;
  if (m_circular && m_pModel != nullptr) {
    const int first = m_pModel->GetFirstIndex();
    const int count = m_pModel->GetLastIndex() - first + 1;
    // C++ keeps the sign of the left operand in %, hence the added count. With items 0 to 4, item
    // -1 gives (-1 + 5) % 5 = 4 and item 6 gives (1 + 5) % 5 = 1. An empty list would divide by 0,
    // hence the test.
    if (count > 0) item = first + ((item - first) % count + count) % count;
  }
  return item;
}

void ZTK_Table::Refresh() {
  for (int j = 0; j < GetRowCount(); ++j) {
    ZTK_TableRow& row = m_rows[static_cast<size_t>(j)];
    const int item = ItemOfRow(j);
    // Checked before the model is asked, so it gets no index below 0 or past its last. An empty
    // list has last index -1, which hides each row.
    if (m_pModel == nullptr || item < 0 || item > m_pModel->GetLastIndex()) {
      row.SetState(CZL_ZOMultiStateObject::HIDDEN);
      continue;
    }
    // The state goes first, because FillRow fills the set that this state makes visible.
    row.SetState(m_pModel->GetItemState(item));
    FillRow(row, item);
  }
  LogShownRows();
}

void ZTK_Table::LogShownRows() {
  if (!TableLog().IsEnabled()) return;
  m_shownRows.resize(m_rows.size());
  for (size_t j = 0; j < m_rows.size(); ++j) {
    // What the row's clip shows: its item and its labels' texts, or nothing.
    std::string line;
    if (ZTK_TableObjectSet* set = m_rows[j].GetVisibleSet()) {
      line = "item " + std::to_string(ItemOfRow(static_cast<int>(j)));
      for (int c = 0; c < set->GetLabelCount(); ++c) {
        Widgets::Label* label = set->GetLabel(c);
        line += (c == 0 ? ": " : " | ") + (label != nullptr ? label->GetShownText() : std::string());
      }
      if (!m_rows[j].GetStateName().empty()) line += " [" + m_rows[j].GetStateName() + "]";
    } else {
      line = "empty";
    }
    // Only a changed line is logged, so repeated refreshes stay quiet. A line reads like "item 4:
    // A | B [Out_]".
    if (line == m_shownRows[j]) continue;
    m_shownRows[j] = line;
    TableLog().Info("table \"%s\" row %zu shows %s", GetName() != nullptr ? GetName() : "", j, line.c_str());
  }
}

void ZTK_Table::RefreshItem(int item) {
  // The row of an item counts from the first item: nothing for an item no row shows.
  ZTK_TableRow* row = m_pModel != nullptr && item >= 0 ? GetRow(item - m_firstItem) : nullptr;
  if (row == nullptr) return;
  if (item > m_pModel->GetLastIndex()) {
    row->SetState(CZL_ZOMultiStateObject::DISABLED);
    return;
  }
  row->SetState(m_pModel->GetItemState(item));
  FillRow(*row, item);
}

void ZTK_Table::FillRow(ZTK_TableRow& row, int item) {
  ZTK_TableObjectSet* set = row.GetVisibleSet();
  if (set == nullptr) return;
  std::string name;
  // The second test covers a row that had a name for its former item: when the model leaves name
  // empty, the prefix is reset. A row that never had one is left alone.
  if (m_pModel->GetItemStateName(item, &name) || !row.GetStateName().empty()) {
    // The row's clip shows another rider now: a name it no longer has is taken back.
    set->SetFrameStatePrefix(name.c_str());
    row.SetStateName(name);
  }
  set->Fill(m_pModel, item, m_pHook);
  if (m_pTransform != nullptr) m_pTransform->ApplyByIndex(0, item, set);
}

void ZTK_Table::RefreshColumn(ColumnKind kind, int column) {
  if (m_pModel == nullptr) return;
  for (int j = 0; j < GetRowCount(); ++j) {
    const int item = m_firstItem + j;
    if (item < 0) continue;
    ZTK_TableRow& row = m_rows[static_cast<size_t>(j)];
    if (item > m_pModel->GetLastIndex()) {
      row.SetState(CZL_ZOMultiStateObject::DISABLED);
      continue;
    }
    // The state is set again even for one column, as it decides which set gets the column; the
    // set's other columns are not refilled.
    row.SetState(m_pModel->GetItemState(item));
    ZTK_TableObjectSet* set = row.GetVisibleSet();
    if (set == nullptr) continue;
    switch (kind) {
      case kWidgetColumn: set->FillWidget(m_pModel, item, column); break;
      case kLabelColumn: set->FillLabel(m_pModel, item, column, m_pHook); break;
      case kImageColumn: set->FillImage(m_pModel, item, column, m_pHook); break;
      case kNestedColumn: set->FillNested(m_pModel, item, column, m_pHook); break;
    }
  }
}

void ZTK_Table::RefreshWidgetColumn(int column) { RefreshColumn(kWidgetColumn, column); }
void ZTK_Table::RefreshLabelColumn(int column) { RefreshColumn(kLabelColumn, column); }
void ZTK_Table::RefreshImageColumn(int column) { RefreshColumn(kImageColumn, column); }
void ZTK_Table::RefreshNestedColumn(int index) { RefreshColumn(kNestedColumn, index); }

void ZTK_Table::SelectRow(int row) {
  ZTK_TableRow* selected = m_rowSelection ? GetRow(row) : nullptr;
  if (selected == nullptr) return;
  // A hidden row has no visible set: it takes no focus, but is still remembered as selected for
  // HitTest.
  if (ZTK_TableObjectSet* set = selected->GetVisibleSet()) set->TakeFocus();
  m_selectedRow = row;
}

void ZTK_Table::SetNavigationFlag(bool on) {
  for (ZTK_TableRow& row : m_rows) {
    // Goes to hidden sets too, so the flag holds when a state change brings another one up.
    for (int v = 0; v < ZTK_TableRow::kVariantCount; ++v) {
      if (ZTK_TableObjectSet* set = row.GetSet(v)) set->SetNavigationFlag(on);
    }
  }
}

bool ZTK_Table::HitTest(const CZL_ZPlacedObj* object) {
  for (int j = 0; j < GetRowCount(); ++j) {
    ZTK_TableRow& row = m_rows[static_cast<size_t>(j)];
    for (int v = 0; v < ZTK_TableRow::kVariantCount; ++v) {
      ZTK_TableObjectSet* set = row.GetSet(v);
      if (set == nullptr || !set->Holds(object)) continue;
      // Any set of the row counts as a hit, but focus goes to the visible one, and only when the
      // row is the selected one.
      if (j == m_selectedRow) {
        if (ZTK_TableObjectSet* visible = row.GetVisibleSet()) visible->TakeFocus();
      }
      return true;
    }
  }
  return false;
}

bool ZTK_Table::BindPlacedObj(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  if (LinkPlacedObj(object)) return true;
  // Row clips placed outside the table's own clip are still the rows'.
  for (auto& set : m_sets) {
    if (set->GetPlacedObject() == nullptr && set->LinkPlacedObj(object)) return true;
  }
  return false;
}

void ZTK_Table::OnNotify(IObject* source, int a, int b) {
  // Compares as IObject, one of the model's several bases, since that is the type source has.
  // Notices from other sources go straight to the base class.
  if (m_pModel != nullptr && source == static_cast<IObject*>(m_pModel)) {
    // Sent from the model's destructor, when the derived part is already gone, so its virtual
    // methods can no longer answer and the pointer is just dropped.
    if (a == ZTK_ListModel::kGone) {
      // Its rows keep what they show; a later refresh shows no items.
      m_pModel = nullptr;
    } else if (a == ZTK_ListModel::kChanged) {
      Refresh();
    }
  }
  IObject::OnNotify(source, a, b);
}
