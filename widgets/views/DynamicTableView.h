#pragma once
// DynamicTableView: a table of movie rows ("MOV_table") over a dynamic metadata model whose items
// come from the controller's "MenuBarQuery".
#include <string>
#include <utility>
#include <vector>

#include "widgets/tables/ZTK_Table.h"
#include "widgets/views/DynamicModelView.h"

namespace Widgets {

class DynamicTableView : public DynamicModelView {
 public:
  static constexpr const char* kTableClip = "MOV_table";

  DynamicTableView(CZL_ZFlashFile* file, const char* name, View* parent);
  ~DynamicTableView() override;

  const ClassID& GetClassID() const override;
  static const ClassID& StaticClassId();

  void Refresh() override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  void RequestData(void* provider) override;
  // The view's data refresh, then the query set reaches the model and the table is filled.
  void RefreshData(void* provider) override;

  ZTK_Table& GetTable() { return m_table; }
  DynamicMetadataModel& GetModel() { return m_model; }
  // 12 when highlightable, else 8; plus 2 when lockable.
  KIV::uint32 GetTableFlags() const;

  // ---- descriptor keys
  void SetNumRows(KIV::uint32 n) { m_numRows = n; }
  void SetRowsAreButtons(bool on) { m_rowsAreButtons = on; }
  void SetHighlightable(bool on) { m_highlightable = on; }
  void SetLockable(bool on) { m_lockable = on; }
  void SetRowPrefix(const Text& prefix) { m_rowPrefix = prefix.c_str(); }
  void SetHighlightedRowPrefix(const Text& prefix) { m_highlightedPrefix = prefix.c_str(); }
  void SetNumTableImages(KIV::uint32 n) { m_numImages = n; }
  void SetNumTableTexts(KIV::uint32 n) { m_numTexts = n; }
  void SetNumTableWidgets(KIV::uint32 n) { m_numWidgets = n; }
  // Each a list of two texts: the column index and the element's name.
  void AddTableImage(const List<32>& entry);
  void AddTableText(const List<32>& entry);
  void AddTableWidget(const List<32>& entry);
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  using Columns = std::vector<std::pair<int, std::string>>;
  static void AddColumn(Columns& columns, const List<32>& entry, const char* key);

  ZTK_Table m_table;
  DynamicMetadataModel m_model;
  KIV::uint32 m_numRows = 0;
  bool m_rowsAreButtons = true;
  bool m_highlightable = false;
  bool m_lockable = false;
  std::string m_rowPrefix = "BTN_row";
  std::string m_highlightedPrefix = "UNUSED_INTERFACE";
  KIV::uint32 m_numImages = 0;
  KIV::uint32 m_numTexts = 0;
  KIV::uint32 m_numWidgets = 0;
  Columns m_images;
  Columns m_texts;
  Columns m_widgets;
};

const ClassID& DynamicTableViewClassId();

}  // namespace Widgets
