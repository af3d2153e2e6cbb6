#pragma once
// DynamicMenuBar: a menu bar whose buttons are the rows of a table clip of the page's movie ("MOV_table"
// by default), filled from a list model. Without "Scrolling" the rows are a fixed table and the bar moves
// the focus row by row; with it an embedded scrolled table pages the data and the bar hands it focus,
// input, labels and placed objects. The data comes from the bar's view (SetData) or from a
// DynamicModelContainer plug-in of the same view named by "ModelContainer".
//
// Observers hear kind 0 (value 0) when the focus moved, kind 1 (-1 or +1) after it moved, and kind 2
// (the input code) when a direction is released.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/IObject.h"
#include "kiv/core/TString.h"
#include "widgets/ObjectSetTransform.h"
#include "widgets/bars/MenuBar.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/tables/DynamicMetadataModel.h"
#include "widgets/tables/ScrolledTable.h"
#include "widgets/tables/ZTK_Table.h"
#include "widgets/views/View.h"

class BrowsingWindow;
namespace UI {
class TextureManager;
class TextureManagerBrowser;
}  // namespace UI

class CZL_ZFlashFile;

namespace Widgets {

class DynamicModelContainer;

class DynamicMenuBar : public MenuBar, public IObject {
 public:
  static constexpr int kFocusMoved = 0;
  static constexpr int kFocusStep = 1;
  static constexpr int kDirectionReleased = 2;
  static constexpr KIV::uint8 kOkCode = 22;
  static constexpr const char* kDefaultTableName = "MOV_table";
  static constexpr const char* kDefaultRowPrefix = "BTN_icon_";
  // The row variants the table is made with: disabled and locked twins.
  static constexpr KIV::uint32 kRowVariants = 10;

  using Column = std::pair<KIV::uint32, std::string>;
  using Columns = std::vector<Column>;

  DynamicMenuBar(const char* name, View* ownerView);
  ~DynamicMenuBar() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The rows' data: kept (not owned), given to the table, then the rows are rebuilt.
  void SetData(ZTK_ListModel* data);
  ZTK_ListModel* GetData() const { return m_pData; }
  virtual void Rebuild();
  virtual void SetVerticalNavigation(bool on);

  KIV::uint32 GetFocusedIndex() const override;
  void SetFocusedButton(KIV::uint32 index) override;
  void SetCircularNavigation(bool on) override;
  void CollectVisibleButtons() override;
  // Scrolling pages through the data, so any stored index may be restored.
  KIV::uint32 GetFocusableCount() const override { return m_scrolling ? kNoStoredIndex : GetNumOfButtons(); }

  void Refresh() override;
  void RestoreState(ViewStateStore* store) override;
  void RequestData(void* request) override;
  bool OnFrameLabel(const char* label) override;
  bool OnInputPressed(const InputRecord& input) override;
  bool OnInputReleased(const InputRecord& input) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  void RegisterBindableProperties() override;
  void OnNotify(IObject* source, int a, int b) override;

  // An object-set transform for the table's rows: each row is recoloured by its item's index when
  // the rows are filled (not owned; none leaves their colours alone).
  void SetTableTransform(IObjectSetTransform* transform);
  IObjectSetTransform* GetTableTransform() const { return m_pTableTransform; }
  // The page data's "Transform": the bar keeps its own copy (the page data may go first).
  void SetTableTransformCopy(const DefaultObjectSetTransform& transform);
  bool IsWindowedImageLoading() const { return m_windowedImageLoading; }
  KIV::uint32 GetNumTableSubRenderers() const { return m_numSubRenderers; }
  // The ".dds" names of each row, gathered from an images model or a query result.
  const std::vector<std::vector<std::string>>& GetRowImages() const { return m_rowImages; }
  // With windowed image loading: the rows' pictures are the values of the image query names that
  // name ".dds" files; the window over them is loaded around the focus. An empty result changes nothing.
  void LoadImagesFromQuery(const KIV::MetadataQueryResult& result);
  void LoadImagesFromModel(DataView::IArrayModel* images);
  // The model container's image queries, read for the pictures.
  const std::vector<std::string>& GetImageQueryNames() const { return m_imageQueryNames; }
  void SetImageQueryNames(std::vector<std::string> names) { m_imageQueryNames = std::move(names); }
  // Where the pictures load; by default the texture manager of the owner view's movie.
  void SetImageTextureManager(UI::TextureManager* manager) { m_pImageTextures = manager; }
  // Made at the refresh with windowed image loading; null before or without it.
  const BrowsingWindow* GetImageWindow() const { return m_imageWindow.get(); }

  bool IsScrolling() const { return m_scrolling; }
  bool IsVertical() const { return m_vertical; }
  bool IsCircular() const { return m_circular; }
  ScrolledTable& GetScrolledTable() { return m_scrolledTable; }
  ZTK_Table& GetTable() { return m_table; }
  // The scrolled table's margins as the last refresh computed them: rows before the focus window and
  // rows in it.
  std::pair<KIV::uint32, KIV::uint32> GetScrollMargins() const { return m_scrollMargins; }
  const Columns& GetTableTexts() const { return m_texts; }
  const Columns& GetTableImages() const { return m_images; }
  const Columns& GetTableWidgets() const { return m_widgets; }
  const std::vector<int>& GetPrevCodes() const { return m_prevCodes; }
  const std::vector<int>& GetNextCodes() const { return m_nextCodes; }

  // ---- descriptor keys
  using Text = KIV::TString<char>;
  template <int N>
  using List = DataView::StringArray<N>;
  void SetScrolling(bool on);
  void SetNumTableWidgets(KIV::uint32 n) { m_numWidgets = n; }
  void SetNumTableImages(KIV::uint32 n) { m_numImages = n; }
  void SetNumTableTexts(KIV::uint32 n) { m_numTexts = n; }
  void SetNumTableSubRenderer(KIV::uint32 n) { m_numSubRenderers = n; }
  void AddTableWidget(const List<32>& entry) { AddColumn(m_widgets, entry, "TableWidget"); }
  void AddTableImage(const List<32>& entry) { AddColumn(m_images, entry, "TableImage"); }
  void AddTableText(const List<32>& entry) { AddColumn(m_texts, entry, "TableText"); }
  void SetRowsAreButtons(bool on) { m_rowsAreButtons = on; }
  void SetRowPrefix(const Text& prefix) { m_rowPrefix = prefix.c_str(); }
  void SetIndexWithFocus(KIV::uint32 index);
  void SetScrollButtonsFocus(bool on) { m_scrollButtonsFocus = on; }
  void SetRowsCanHaveFocus(bool on) { m_rowsCanHaveFocus = on; }
  void SetNumMarginRows(KIV::uint32 n) { m_marginRows = n; }
  void SetWindowedImageLoading(bool on) { m_windowedImageLoading = on; }
  void SetWindowedImageLoadingSize(KIV::uint32 n) { m_windowSize = n; }
  void SetWindowedImageMarginSize(KIV::uint32 n) { m_windowMargin = n; }
  void SetModelContainer(const Text& name) { m_containerName = name.c_str(); }
  void SetTableName(const Text& name) { m_tableName = name.c_str(); }
  void SetScrollPrevName(const Text& name) { m_scrolledTable.SetScrollPrevName(name); }
  void SetScrollNextName(const Text& name) { m_scrolledTable.SetScrollNextName(name); }
  void SetScrollInputEnabled(bool on) { m_scrolledTable.SetScrollInputEnabled(on); }
  void AddActionPrevButton(const Text& name);
  void AddActionNextButton(const Text& name);
  void SetFrameEnableNavigation(const Text& label) { m_enableLabel = label.c_str(); }
  void SetSendIdOnButtonPressed(bool on);
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  static void AddColumn(Columns& columns, const List<32>& entry, const char* key);
  CZL_ZFlashFile* Movie() const;
  void EnsureTable();
  bool NavigationBusy() const;
  DynamicModelContainer* FindContainer() const;
  // Row j's button: the clip set its state shows, else its normal set.
  ZTK_TableObjectSet* RowButton(int row);
  int LastRowIndex() const;
  bool MovePrevious();
  bool MoveNext();
  void FocusRow(KIV::uint32 index);
  void UpdateConfirmPrompt();
  Plugin* FindNavBar() const;
  bool OnFocusedButtonData(DataView::IModel* model);
  void EnsureImageWindow();
  void HandImages(std::vector<std::vector<std::string>> rows);
  // To the scrolled table's focused index + 1 (0 past the last row).
  void MoveImageWindow(bool refresh);
  bool OnNextAnimationData(DataView::IModel* model);

  bool m_scrolling = false;
  KIV::int32 m_horizontal = 1;
  ScrolledTable m_scrolledTable;
  ZTK_Table m_table;
  ZTK_ListModel* m_pData = nullptr;
  std::string m_containerName;
  std::string m_tableName = kDefaultTableName;
  bool m_rowsAreButtons = true;
  std::string m_rowPrefix = kDefaultRowPrefix;
  KIV::uint32 m_indexWithFocus = 4;
  bool m_scrollButtonsFocus = true;
  bool m_rowsCanHaveFocus = true;
  KIV::uint32 m_marginRows = 1;
  KIV::uint32 m_numImages = 0;
  KIV::uint32 m_numTexts = 0;
  KIV::uint32 m_numWidgets = 0;
  KIV::uint32 m_numSubRenderers = 0;
  Columns m_images;
  Columns m_widgets;
  Columns m_texts;
  bool m_circular = false;
  bool m_vertical = false;
  bool m_windowedImageLoading = false;
  KIV::uint32 m_windowSize = 0;
  KIV::uint32 m_windowMargin = 0;
  bool m_okPressed = false;
  bool m_movedSincePress = false;
  KIV::uint32 m_indexAtPress = 0;
  std::vector<std::vector<std::string>> m_rowImages;
  std::vector<std::string> m_imageQueryNames;
  UI::TextureManager* m_pImageTextures = nullptr;
  // The content first, the window over it after: the window is destroyed (and frees) first.
  std::unique_ptr<UI::TextureManagerBrowser> m_textureBrowser;
  std::unique_ptr<BrowsingWindow> m_imageWindow;
  std::vector<int> m_prevCodes;
  std::vector<int> m_nextCodes;
  bool m_sendId = false;
  CObjectId m_id;
  std::string m_enableLabel = ScrolledTable::kEndLabel;
  std::pair<KIV::uint32, KIV::uint32> m_scrollMargins{0, 0};
  IObjectSetTransform* m_pTableTransform = nullptr;
  std::unique_ptr<DefaultObjectSetTransform> m_ownTransform;
  // Shared with the model container's listener, which stops calling once the bar is gone.
  std::shared_ptr<DynamicMenuBar*> m_self;
  bool m_rowsWatched = false;
};

// DynamicModelContainer: a plug-in holding a dynamic metadata model filled by the query "DataSource",
// with the row queries of its keys; the bar that names it hears each change of the model.
class DynamicModelContainer : public Plugin {
 public:
  using Text = KIV::TString<char>;
  using Listener = std::function<void()>;

  DynamicModelContainer(const char* name, View* ownerView);
  ~DynamicModelContainer() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Runs the data-source query on the request (a metadata registry handle); the model takes the
  // answer when it differs; the first call also applies the row queries.
  void RequestData(void* request) override;
  void RegisterBindableProperties() override;
  void SetListener(Listener listener) { m_listener = std::move(listener); }
  bool HasListener() const { return static_cast<bool>(m_listener); }
  DynamicMetadataModel& GetDynamicModel() { return m_model; }
  const ModelQuerySet& GetQuerySet() const { return m_querySet; }
  bool IsBound() const { return m_bound; }
  // The model takes the rows; true when its content changed. The row queries are applied again and
  // the listener told when it changed.
  bool TakeRows(const KIV::MetadataQueryResult& rows);

  // ---- descriptor keys
  void SetDataSource(const Text& query) { m_dataSource = query.c_str(); }
  const std::string& GetDataSource() const { return m_dataSource; }
  void AddStateQuery(const Text& value);
  void AddImageQuery(const Text& value);
  void AddTextQuery(const Text& value);
  void AddWidgetQuery(const Text& value);
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  bool OnDataSource(DataView::IModel* model);

  ModelQuerySet m_querySet;
  DynamicMetadataModel m_model;
  std::string m_dataSource;
  bool m_bound = false;
  Listener m_listener;
  KIV::MetadataQueryResult m_lastRows;
  bool m_hasRows = false;
};

const ClassID& DynamicMenuBarClassId();
const ClassID& DynamicModelContainerClassId();

}  // namespace Widgets
