#pragma once
// ZTK_Table: the items of a list model shown in a fixed number of movie-clip rows. Row j is the clip
// named by the row prefix and j in two digits ("BTN_row03"), with optional twins for disabled
// ("_dis"), locked ("_lock") and alternative (another prefix) rows. Inside a row, numbered widgets,
// labels, images and nested sets show the columns of one item; the table asks the model for the
// row's state and each column's content, and refreshes when the model reports a change.
#include <memory>
#include <string>
#include <vector>

#include "genericlib/IObject.h"
#include "kiv/core/GrowableArray.h"
#include "movieplayer/views/ZL_ZMovieInterface.h"
#include "widgets/controls/MultiStateTextButton.h"
#include "widgets/core/Widget.h"
#include "widgets/tables/ZTK_ListModel.h"

namespace Widgets {
class Bitmap;
class IObjectSetTransform;
class Balloon;
class Label;
class View;
}  // namespace Widgets

// Told after a row's label or image was filled (to recolour or reformat it).
class ZTK_TablePostProcess {
 public:
  virtual ~ZTK_TablePostProcess() = default;
  virtual void OnLabelFilled(int item, int column, Widgets::Label* label) = 0;
  virtual void OnImageFilled(int item, int column, Widgets::Bitmap* image) = 0;
};

// The elements of one row clip: widgets, labels, images (with the image each shows) and nested sets.
class ZTK_TableObjectSet : public Widgets::Widget {
 public:
  ZTK_TableObjectSet(const char* name, Widgets::View* ownerView);
  ~ZTK_TableObjectSet() override;

  void AddWidget(Widgets::Widget* widget);
  void AddLabel(Widgets::Label* label);
  void AddImage(Widgets::Bitmap* image);
  void AddNested(ZTK_TableObjectSet* nested);

  int GetWidgetCount() const { return m_widgets.Count(); }
  int GetLabelCount() const { return m_labels.Count(); }
  int GetImageCount() const { return m_images.Count(); }
  int GetNestedCount() const { return m_nested.Count(); }
  Widgets::Widget* GetWidget(int i) const { return i >= 0 && i < m_widgets.Count() ? m_widgets[i] : nullptr; }
  Widgets::Label* GetLabel(int i) const { return i >= 0 && i < m_labels.Count() ? m_labels[i] : nullptr; }
  Widgets::Bitmap* GetImage(int i) const { return i >= 0 && i < m_images.Count() ? m_images[i] : nullptr; }
  ZTK_TableObjectSet* GetNested(int i) const { return i >= 0 && i < m_nested.Count() ? m_nested[i] : nullptr; }
  const CObjectId& GetImageId(int i) const { return m_imageIds[i]; }

  // Fills every column from the model's item.
  void Fill(ZTK_ListModel* model, int item, ZTK_TablePostProcess* hook);
  void FillWidget(ZTK_ListModel* model, int item, int column);
  void FillLabel(ZTK_ListModel* model, int item, int column, ZTK_TablePostProcess* hook);
  void FillImage(ZTK_ListModel* model, int item, int column, ZTK_TablePostProcess* hook);
  void FillNested(ZTK_ListModel* model, int item, int index, ZTK_TablePostProcess* hook);

  // Whether the row's clip takes part in the pad navigation.
  void SetNavigationFlag(bool on);
  // The set's clip or one of its elements' clips is object.
  bool Holds(const CZL_ZPlacedObj* object) const;
  // Moves the movie's navigation focus to the set's clip; false when it cannot take it.
  bool TakeFocus();

 private:
  KIV::CGrowableArray<Widgets::Widget*> m_widgets;
  KIV::CGrowableArray<Widgets::Label*> m_labels;
  KIV::CGrowableArray<Widgets::Bitmap*> m_images;
  KIV::CGrowableArray<CObjectId> m_imageIds;
  KIV::CGrowableArray<ZTK_TableObjectSet*> m_nested;
  bool m_navigationFlag = true;
};

// One row: four sets, one per variant clip, of which the state shows one.
class ZTK_TableRow : public CZL_ZOMultiStateObject {
 public:
  enum Variant { kNormal = 0, kDisabled = 1, kLocked = 2, kAlternative = 3, kVariantCount = 4 };

  // 0 normal, 1 disabled, 4 locked, 5 alternative; 6 hides all four; other states change nothing.
  void SetState(int state) override;
  int GetState() const override { return m_state; }

  ZTK_TableObjectSet* GetSet(int variant) const { return variant >= 0 && variant < kVariantCount ? m_sets[variant] : nullptr; }
  void SetSet(int variant, ZTK_TableObjectSet* set) { m_sets[variant] = set; }
  // The set the state shows; null for the empty row.
  ZTK_TableObjectSet* GetVisibleSet() const;
  static int VariantOfState(int state);
  // The named state of the row's item (its clips' frame-state prefix); empty when it has none.
  const std::string& GetStateName() const { return m_stateName; }
  void SetStateName(const std::string& name) { m_stateName = name; }

 private:
  ZTK_TableObjectSet* m_sets[kVariantCount] = {nullptr, nullptr, nullptr, nullptr};
  int m_state = DEFAULT;
  std::string m_stateName;
};

class ZTK_Table : public CZL_ZMovieInterface, public IObject {
 public:
  // Creation flags: the variants a row has besides its normal clip.
  static constexpr KIV::uint32 kLockedVariant = 2, kAlternativeVariant = 4, kDisabledVariant = 8;
  // Element arrays for every variant.
  static constexpr KIV::uint32 kAllVariants = 99;
  // Longest row clip name (prefix, digits and suffix).
  static constexpr size_t kMaxRowNameLength = 23;
  static constexpr const char* kUnusedName = "UNUSED_INTERFACE";

  explicit ZTK_Table(Widgets::View* ownerView = nullptr);
  ~ZTK_Table() override;
  ZTK_Table(const ZTK_Table&) = delete;
  ZTK_Table& operator=(const ZTK_Table&) = delete;

  // The table's own clip ("MOV_table"), the row count and whether rows take the selection; kept
  // for Create.
  void Setup(KIV::uint32 rowCount, const char* clipName, bool rowSelection);
  // Makes the rows and their elements once; false when already created or without rows. A row
  // clip name longer than kMaxRowNameLength makes no set for that row and variant.
  bool Create(const char* rowPrefix, int widgetCount, int labelCount, int imageCount, int nestedCount, KIV::uint32 flags,
              const char* alternativePrefix);
  bool IsCreated() const { return m_created; }

  // Names element index of that kind in every row and variant.
  void SetWidgetName(int index, const char* name);
  void SetLabelName(int index, const char* name);
  void SetImageName(int index, const char* name);
  void SetNestedName(int index, const char* name);

  void SetModel(ZTK_ListModel* model);
  ZTK_ListModel* GetModel() const { return m_pModel; }
  void SetFirstItem(int index);
  int GetFirstItem() const { return m_firstItem; }
  void SetRowOffset(int offset) { m_rowOffset = offset; }
  int GetRowOffset() const { return m_rowOffset; }
  void SetCircular(bool on) { m_circular = on; }
  bool IsCircular() const { return m_circular; }
  void SetRowSelection(bool on) { m_rowSelection = on; }
  bool IsRowSelection() const { return m_rowSelection; }
  void SetHook(ZTK_TablePostProcess* hook);
  // Recolours each row's object set by its item's index as the rows are filled (not owned; none
  // leaves the rows' colours alone).
  void SetTransform(Widgets::IObjectSetTransform* transform) { m_pTransform = transform; }
  Widgets::IObjectSetTransform* GetTransform() const { return m_pTransform; }
  // The balloons the table's owner lends it for its rows' help texts (not owned).
  void SetBalloons(std::vector<Widgets::Balloon*> balloons) { m_balloons = std::move(balloons); }
  const std::vector<Widgets::Balloon*>& GetBalloons() const { return m_balloons; }

  void Refresh();
  // Only the row showing that item (item - first item), when it exists and the item is not below 0.
  void RefreshItem(int item);
  void RefreshWidgetColumn(int column);
  void RefreshLabelColumn(int column);
  void RefreshImageColumn(int column);
  void RefreshNestedColumn(int index);

  void SelectRow(int row);
  int GetSelectedRow() const { return m_selectedRow; }
  void SetNavigationFlag(bool on);
  bool HitTest(const CZL_ZPlacedObj* object);

  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  ZTK_TableRow* GetRow(int row) { return row >= 0 && row < GetRowCount() ? &m_rows[static_cast<size_t>(row)] : nullptr; }
  // The item row j shows in a full refresh (wrapped when circular); may lie outside the model.
  int ItemOfRow(int row) const;

  // Offered by the owner: the table's clip, its row clips and their elements.
  bool BindPlacedObj(CZL_ZPlacedObj* object);

  void OnNotify(IObject* source, int a, int b) override;

 private:
  enum ColumnKind { kWidgetColumn, kLabelColumn, kImageColumn, kNestedColumn };
  void RefreshColumn(ColumnKind kind, int column);
  // Fills the row's shown set from the item: its state name, its columns, its colours.
  void FillRow(ZTK_TableRow& row, int item);
  // Logs each row whose shown item or texts changed since it was last logged.
  void LogShownRows();
  void ForgetModel();
  template <class T>
  void NameElements(std::vector<std::unique_ptr<T>>& elements, int count, int index, const char* name);

  Widgets::View* m_pOwnerView;
  KIV::uint32 m_rowCount = 0;
  int m_firstItem = 0;
  int m_rowOffset = 0;
  ZTK_TablePostProcess* m_pHook = nullptr;
  Widgets::IObjectSetTransform* m_pTransform = nullptr;
  std::vector<Widgets::Balloon*> m_balloons;
  ZTK_ListModel* m_pModel = nullptr;
  std::vector<ZTK_TableRow> m_rows;
  bool m_created = false;
  KIV::uint32 m_flags = 0;
  bool m_rowSelection = true;
  bool m_circular = false;
  int m_selectedRow = -1;
  int m_counts[4] = {0, 0, 0, 0};
  // Every element, set after set in creation order: per kind, (count) elements for each set.
  std::vector<std::unique_ptr<ZTK_TableObjectSet>> m_sets;
  std::vector<std::unique_ptr<Widgets::Widget>> m_widgets;
  std::vector<std::unique_ptr<Widgets::Label>> m_labels;
  std::vector<std::unique_ptr<Widgets::Bitmap>> m_images;
  std::vector<std::unique_ptr<ZTK_TableObjectSet>> m_nestedSets;
  std::vector<std::string> m_shownRows;
};
