#pragma once
// DynamicMetadataModel: the list model of the data-driven tables and menu bars. Its items are the
// results of a metadata query or the elements of a bound array model; what a row shows of an item
// is given by named queries, a query text and a registered query function per widget, text and
// image column and one for the row state. ModelQuerySet holds such a configuration as the
// descriptor properties give it and applies it to a model.
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "widgets/tables/ZTK_ListModel.h"

namespace Widgets::DataView {
class IArrayModel;
}

struct ModelQueryEntry {
  static constexpr size_t kMaxQueryLength = 127;
  KIV::uint32 column = 0;
  KIV::TString<char, KIV::FixedArray<char, kMaxQueryLength + 1>> query;
  CObjectId function;
};

// What a query function reads: a query result set or an array model (exactly one of them).
struct ModelQuerySource {
  const KIV::MetadataQueryResult* result = nullptr;
  Widgets::DataView::IArrayModel* array = nullptr;
};

// The registries of query functions, one per kind and source, by the identifier of their names.
namespace ModelQueryFunctions {
enum Kind { kWidget = 0, kText = 1, kImage = 2, kState = 3 };
enum Source { kQueryResult = 0, kArrayModel = 1 };
using WidgetFunction = bool (*)(const ModelQuerySource& source, const char* query, int item);
using TextFunction = bool (*)(const ModelQuerySource& source, const char* query, int item, TextLib::TextEntry* out);
using ImageFunction = bool (*)(const ModelQuerySource& source, const char* query, int item, CObjectId* out);
using StateFunction = int (*)(const ModelQuerySource& source, const char* query, int item);

void RegisterWidget(Source source, const char* name, WidgetFunction function);
void RegisterText(Source source, const char* name, TextFunction function);
void RegisterImage(Source source, const char* name, ImageFunction function);
void RegisterState(Source source, const char* name, StateFunction function);
WidgetFunction FindWidget(Source source, const CObjectId& id);
TextFunction FindText(Source source, const CObjectId& id);
ImageFunction FindImage(Source source, const CObjectId& id);
StateFunction FindState(Source source, const CObjectId& id);
// The query kinds of the eight registries ("Widget", "TextEntry", "ImageQuery", "Default", ...);
// run by the widget set-up at start-up, and again harmlessly.
void RegisterQueryKinds();
// False when a kind that reads a value of a result row ("Widget", "WidgetNegated", "Number",
// "Time") finds none there: the slot is left as it is.
bool ResultRowHasValue(const ModelQuerySource& source, const CObjectId& kind, const char* query, int item);
// The item's value at the query path as text (a result row's field, an array item's text value).
bool ReadQueryText(const ModelQuerySource& source, const char* query, int item, std::string* out);
}  // namespace ModelQueryFunctions

class DynamicMetadataModel : public ZTK_ListModel {
 public:
  DynamicMetadataModel();
  ~DynamicMetadataModel() override;

  // Leaves model mode and keeps a copy of the results; true when the old and the new results were
  // both non-empty and their sizes differ.
  bool SetQueryResult(const KIV::MetadataQueryResult& result);
  // Enters model mode; true when the model has elements.
  bool SetSourceModel(Widgets::DataView::IArrayModel* model);
  bool IsModelMode() const { return m_modelMode; }
  void SetCircular(bool on) override { m_circular = on; }

  int GetCount() const;
  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return GetCount() - 1; }
  int GetNextIndex(int index) const override;
  int GetPrevIndex(int index) const override;

  int GetItemState(int item) override;
  // "State" over a text that is no number: the text is the row's state name.
  bool GetItemStateName(int item, std::string* name) override;
  bool GetWidgetColumn(int item, int column) override;
  bool GetText(int item, int column, TextLib::TextEntry* out) override;
  bool GetImageColumn(int item, int column, CObjectId* image) override;
  bool AnswersWidgetColumn(int item, int column) override;
  bool AnswersText(int item, int column) override;
  ZTK_ListModel* GetNestedModel(int item, int index) override;

  void AddWidgetQuery(const ModelQueryEntry& entry);
  void AddTextQuery(const ModelQueryEntry& entry);
  // This model only: the nested model keeps its own images.
  void AddImageQuery(const ModelQueryEntry& entry);
  void ClearWidgetQueries() { m_widgetQueries.clear(); }
  void ClearTextQueries() { m_textQueries.clear(); }
  void ClearImageQueries() { m_imageQueries.clear(); }
  void SetStateQuery(const char* query, const CObjectId& function);
  void ResetStateQuery();
  int GetWidgetQueryCount() const { return static_cast<int>(m_widgetQueries.size()); }
  int GetTextQueryCount() const { return static_cast<int>(m_textQueries.size()); }
  int GetImageQueryCount() const { return static_cast<int>(m_imageQueries.size()); }

  void SetNestedSourceModel(Widgets::DataView::IArrayModel* model);
  void SetNestedQueryResult(const KIV::MetadataQueryResult& result);
  DynamicMetadataModel* GetNested() const { return m_nested.get(); }

 private:
  using Queries = std::vector<ModelQueryEntry>;
  static void InsertSorted(Queries& queries, const ModelQueryEntry& entry);
  // The entry of that column when the item and column are in range.
  const ModelQueryEntry* EntryFor(const Queries& queries, int item, int column) const;
  ModelQuerySource Source() const;
  ModelQueryFunctions::Source SourceKind() const {
    return m_modelMode ? ModelQueryFunctions::kArrayModel : ModelQueryFunctions::kQueryResult;
  }
  DynamicMetadataModel* MakeNested();

  bool m_circular = false;
  KIV::MetadataQueryResult m_result;
  Queries m_widgetQueries;
  Queries m_textQueries;
  Queries m_imageQueries;
  ModelQueryEntry m_stateQuery;
  Widgets::DataView::IArrayModel* m_pSourceModel = nullptr;
  bool m_modelMode = false;
  std::unique_ptr<DynamicMetadataModel> m_nested;
};

// The query configuration of a view or plug-in, from its "WidgetQuery", "ImageQuery", "TextQuery"
// and "StateQuery" values ("query text, column, function name"; the function may be left out).
class ModelQuerySet {
 public:
  ModelQuerySet();
  // False (nothing kept) when the value has no query text or no column.
  bool AddWidgetQuery(const char* value);
  bool AddImageQuery(const char* value);
  bool AddTextQuery(const char* value);
  // "query text, function name".
  bool SetStateQuery(const char* value);
  void ApplyTo(DynamicMetadataModel* model) const;

  int GetWidgetCount() const { return static_cast<int>(m_widgets.size()); }
  const ModelQueryEntry& GetWidget(int i) const { return m_widgets[static_cast<size_t>(i)]; }
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  const ModelQueryEntry& GetImage(int i) const { return m_images[static_cast<size_t>(i)]; }

 private:
  static bool Parse(const char* value, bool withColumn, const char* defaultFunction, ModelQueryEntry* out);
  static void Put(std::vector<ModelQueryEntry>& list, const ModelQueryEntry& entry);

  std::vector<ModelQueryEntry> m_widgets;
  std::vector<ModelQueryEntry> m_images;
  std::vector<ModelQueryEntry> m_texts;
  ModelQueryEntry m_state;
};
