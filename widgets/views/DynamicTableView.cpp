/*
 * Builds a table of movie rows once and then keeps it filled from metadata queries. The descriptor
 * setters collect sizes, prefixes and column names; the first successful Refresh turns them into
 * the table and attaches the model. After that RequestData runs the query named by the controller
 * and puts its rows into the model, while RefreshData applies the query set again and redraws. The
 * setters therefore have to run before the table is created, since later values are not passed on
 * to it.
 */
#include "widgets/views/DynamicTableView.h"

#include <cstdlib>

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Property.h"

namespace Widgets {

const ClassID& DynamicTableViewClassId() {
  static const ClassID s_id("DynamicTableView", &DynamicModelViewClassId());
  return s_id;
}
const ClassID& DynamicTableView::StaticClassId() { return DynamicTableViewClassId(); }
const ClassID& DynamicTableView::GetClassID() const { return DynamicTableViewClassId(); }

namespace {

const KIV::LogContext& TableViewLog() {
  static const KIV::LogContext s_log("/UI/WIDGETS/TABLEVIEW");
  return s_log;
}

// The text the provider holds at path; false when it has none.
bool TableViewQueryText(void* provider, const char* path, std::string* out) {
  // The value read below belongs to this holder's result, so it is printed into a local buffer and
  // copied out before the holder goes.
  QueryResultHolder holder;
  const MetadataRegistryHandle source = DataSourceHandle(provider);
  if (!ExecuteMetadataQuery(&source, path, holder)) return false;
  const KIV::Metadata::Property* property = holder.GetResult().GetProperty();
  const void* value = holder.GetResult().GetResult(0);
  char text[256];
  // Any failure leaves the output string untouched. The printed form has to fit the 256-byte
  // buffer.
  if (property == nullptr || value == nullptr || !property->PrintValue(value, text, static_cast<int>(sizeof(text)))) {
    return false;
  }
  out->assign(text);
  return true;
}

}  // namespace

DynamicTableView::DynamicTableView(CZL_ZFlashFile* file, const char* name, View* parent)
    : DynamicModelView(file, name, parent), m_table(this) {}

DynamicTableView::~DynamicTableView() = default;

KIV::uint32 DynamicTableView::GetTableFlags() const {
  // The variant is added to a base of 8 or 12: highlightable and lockable gives 12 + 2 = 14,
  // neither gives 8.
  return (m_highlightable ? 12u : 8u) + (m_lockable ? ZTK_Table::kLockedVariant : 0u);
}

// Shared parser for the three column lists; the key serves only the error message. Accepted
// entries are appended in order, and a repeated index is kept, so the later name is applied last.
void DynamicTableView::AddColumn(Columns& columns, const List<32>& entry, const char* key) {
  char* end = nullptr;
  // The number is parsed only when there are exactly two parts. Otherwise the end pointer stays
  // null, and the count test, which comes first below, stops it from being used.
  const long index = entry.Count() == 2 ? std::strtol(entry[0].c_str(), &end, 10) : -1;
  // The whole first text has to be a number from 0 to 255: "3" passes, while "", "3x", "-1" and
  // "256" are logged and dropped.
  if (entry.Count() != 2 || end == entry[0].c_str() || *end != '\0' || index < 0 || index > 255) {
    TableViewLog().Error("\"%s\" needs a column number and a name", key);
    return;
  }
  columns.emplace_back(static_cast<int>(index), entry[1].c_str());
}

void DynamicTableView::AddTableImage(const List<32>& entry) { AddColumn(m_images, entry, "TableImage"); }
void DynamicTableView::AddTableText(const List<32>& entry) { AddColumn(m_texts, entry, "TableText"); }
void DynamicTableView::AddTableWidget(const List<32>& entry) { AddColumn(m_widgets, entry, "TableWidget"); }

void DynamicTableView::Refresh() {
  DynamicModelView::Refresh();
  // The table is built once; later refreshes stop here after the base class has done its part.
  if (m_table.IsCreated()) return;
  m_table.Setup(m_numRows, kTableClip, m_rowsAreButtons);
  // The counts go in as widgets, texts, images, which is not the order of the fields. A failed
  // creation returns before any name or model is set.
  if (!m_table.Create(m_rowPrefix.c_str(), static_cast<int>(m_numWidgets), static_cast<int>(m_numTexts),
                      static_cast<int>(m_numImages), 0, GetTableFlags(), m_highlightedPrefix.c_str())) {
    return;
  }
  // Column names can be given only to a created table and are set before the model is attached, so
  // the first fill finds its elements by name.
  for (const auto& column : m_images) m_table.SetImageName(column.first, column.second.c_str());
  for (const auto& column : m_widgets) m_table.SetWidgetName(column.first, column.second.c_str());
  for (const auto& column : m_texts) m_table.SetLabelName(column.first, column.second.c_str());
  // The queries reach the model before the table sees it, so the table does not start on a model
  // without them.
  m_querySet.ApplyTo(&m_model);
  m_table.SetModel(&m_model);
}

bool DynamicTableView::BindPlacedObj(CZL_ZPlacedObj* object) {
  // The table has first claim on a placed object; one that it takes is not offered to the base
  // view.
  if (m_table.BindPlacedObj(object)) return true;
  return DynamicModelView::BindPlacedObj(object);
}

void DynamicTableView::RequestData(void* provider) {
  std::string query;
  // Two steps: the provider's "Controller/MenuBarQuery" yields a text, and that text is itself a
  // query run against the same provider. With no provider, no text or an empty one, the current
  // rows stay as they are.
  if (provider != nullptr && TableViewQueryText(provider, "Controller/MenuBarQuery", &query) && !query.empty()) {
    QueryResultHolder rows;
    const MetadataRegistryHandle source = DataSourceHandle(provider);
    ExecuteMetadataQuery(&source, query.c_str(), rows);
    m_model.SetQueryResult(rows.GetResult());
    // The table is refreshed only after the model holds the new result, as it draws from the
    // model.
    m_table.Refresh();
  }
  // The base request runs on every path, whether or not new rows came in.
  DynamicModelView::RequestData(provider);
}

void DynamicTableView::RefreshData(void* provider) {
  // The base refresh comes first, so the query set is applied in its refreshed state before the
  // table is redrawn.
  DynamicModelView::RefreshData(provider);
  m_querySet.ApplyTo(&m_model);
  m_table.Refresh();
}

void DynamicTableView::RegisterProperties(CPropertiesRegister& r) {
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<DynamicTableView, KIV::uint32>("NumRows", &DynamicTableView::SetNumRows, none);
  r.RegisterProperty<DynamicTableView, bool>("RowsAreButtons", &DynamicTableView::SetRowsAreButtons, none);
  r.RegisterProperty<DynamicTableView, bool>("Highlightable", &DynamicTableView::SetHighlightable, none);
  r.RegisterProperty<DynamicTableView, bool>("Lockable", &DynamicTableView::SetLockable, none);
  r.RegisterProperty<DynamicTableView, Text>("RowPrefix", &DynamicTableView::SetRowPrefix, none);
  r.RegisterProperty<DynamicTableView, Text>("HighlightedRowPrefix", &DynamicTableView::SetHighlightedRowPrefix, none);
  r.RegisterProperty<DynamicTableView, KIV::uint32>("NumTableImages", &DynamicTableView::SetNumTableImages, none);
  r.RegisterProperty<DynamicTableView, KIV::uint32>("NumTableTexts", &DynamicTableView::SetNumTableTexts, none);
  r.RegisterProperty<DynamicTableView, KIV::uint32>("NumTableWidgets", &DynamicTableView::SetNumTableWidgets, none);
  // The three column keys lead to methods that append, so each further entry adds a column instead
  // of replacing the last one.
  r.RegisterProperty<DynamicTableView, List<32>>("TableImage", &DynamicTableView::AddTableImage, none);
  r.RegisterProperty<DynamicTableView, List<32>>("TableText", &DynamicTableView::AddTableText, none);
  r.RegisterProperty<DynamicTableView, List<32>>("TableWidget", &DynamicTableView::AddTableWidget, none);
}

namespace {
// Builds the class id during start-up instead of at the first view.
[[maybe_unused]] const bool g_dynamicTableViewIdBuilt = (DynamicTableViewClassId(), true);
}

}  // namespace Widgets
