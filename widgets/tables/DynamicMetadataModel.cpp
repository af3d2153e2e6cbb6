/*
 * Turns rows of a metadata query result or an array model into the widget flags, texts, pictures
 * and states a list shows. A descriptor string is parsed into a ModelQuerySet, which ApplyTo
 * copies into a DynamicMetadataModel; each getter there finds the entry of its column, looks up
 * the entry's function by source and name, and calls it with the query text. The functions share a
 * few typed readers that hide which source is in use. The registries fill themselves on the first
 * lookup, so no set-up call has to come before a model is used.
 */
#include "widgets/tables/DynamicMetadataModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/Property.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace ModelQueryFunctions {

namespace {

// The function pointer type F selects the set of maps and the source selects one of its two, so
// the four signatures give eight separate registries. A new kind that reused an existing signature
// would share its maps and their names.
template <class F>
std::map<KIV::uint64, F>& QueryRegistry(Source source) {
  static std::map<KIV::uint64, F> s_registries[2];
  return s_registries[source == kArrayModel ? 1 : 0];
}

// Registering a name again replaces its function. The key is the hash of the name, and lookups
// depend on it being equal to ToUInt64 of the CObjectId made from the same name.
template <class F>
void PutFunction(Source source, const char* name, F function) {
  if (name == nullptr || name[0] == '\0' || function == nullptr) return;
  QueryRegistry<F>(source)[KIV::Hash64(name)] = function;
}

template <class F>
F FindFunction(Source source, const CObjectId& id) {
  // Brings in the built-in kinds before the first search. PutFunction must not do the same:
  // RegisterQueryKinds reaches it while its static is still being initialised, and re-entering
  // that initialisation is undefined.
  RegisterQueryKinds();
  auto& registry = QueryRegistry<F>(source);
  auto found = registry.find(id.ToUInt64());
  return found != registry.end() ? found->second : nullptr;
}

// ---- reading one value of an item

// The item's value at the query path as text: the query is run from the item's structure (an
// empty query reads the item itself).
bool ResultText(const KIV::MetadataQueryResult* result, const char* query, int item, std::string* out) {
  if (result == nullptr) return false;
  void* address = result->GetResult(item);
  const KIV::Metadata::Property* property = result->GetProperty();
  if (address == nullptr || property == nullptr) return false;
  const void* value = address;
  if (query != nullptr && query[0] != '\0') {
    KIV::MetadataQueryResult found;
    if (!KIV::MetadataQuery::GetData(result->GetClass(), address, query, found) || found.GetProperty() == nullptr) {
      return false;
    }
    // From here the value is described by the property the query found; printing it with the row's
    // own property would read it as the wrong type.
    property = found.GetProperty();
    value = found.GetResult(0);
    if (value == nullptr) return false;
  }
  char text[256];
  if (!property->PrintValue(value, text, static_cast<int>(sizeof(text)))) return false;
  out->assign(text);
  return true;
}

// Null for an item outside the array or a path that leads nowhere. An empty query gives the
// element itself, as it does for result rows.
Widgets::DataView::IModel* ArrayValue(Widgets::DataView::IArrayModel* array, const char* query, int item) {
  if (array == nullptr || item < 0 || static_cast<unsigned>(item) >= array->GetCount()) return nullptr;
  Widgets::DataView::IModel* model = array->GetItem(static_cast<unsigned>(item));
  if (model == nullptr || query == nullptr || query[0] == '\0') return model;
  return model->FindByPath(query);
}

// Only three spellings of the word count as true; other text is judged as a number, so "1" and
// "0.5" are true while "0", "0.0" and "yes" are false.
bool TextIsTrue(const std::string& text) {
  if (text.empty()) return false;
  if (text == "true" || text == "True" || text == "TRUE") return true;
  return std::strtod(text.c_str(), nullptr) != 0.0;
}

// On failure *out keeps the value the caller put there, which is how callers choose their default.
// An array value must be readable as a bool; there is no second try through its text.
bool ReadBool(const ModelQuerySource& source, const char* query, int item, bool* out) {
  if (source.array != nullptr) {
    Widgets::DataView::IModel* value = ArrayValue(source.array, query, item);
    const bool* read = nullptr;
    if (value == nullptr || !Widgets::DataView::PeekAs<bool>(value, &read)) return false;
    *out = *read;
    return true;
  }
  std::string text;
  if (!ResultText(source.result, query, item, &text)) return false;
  *out = TextIsTrue(text);
  return true;
}

// Array values are read as float, so whole numbers above 16777216 can lose their last units.
// Result rows go through their printed text instead.
bool ReadNumber(const ModelQuerySource& source, const char* query, int item, double* out) {
  if (source.array != nullptr) {
    Widgets::DataView::IModel* value = ArrayValue(source.array, query, item);
    const float* read = nullptr;
    if (value == nullptr || !Widgets::DataView::PeekAs<float>(value, &read)) return false;
    *out = *read;
    return true;
  }
  std::string text;
  if (!ResultText(source.result, query, item, &text)) return false;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // Rejects text without a leading number as well as infinities and NaN. Trailing characters are
  // accepted: "12 m" reads as 12.
  if (end == text.c_str() || !std::isfinite(number)) return false;
  *out = number;
  return true;
}

// Array values have to be readable as a string, whereas a field of a result row is printed to text
// whatever its type.
bool ReadText(const ModelQuerySource& source, const char* query, int item, std::string* out) {
  if (source.array != nullptr) {
    Widgets::DataView::IModel* value = ArrayValue(source.array, query, item);
    const KIV::TString<char>* read = nullptr;
    if (value == nullptr || !Widgets::DataView::PeekAs<KIV::TString<char>>(value, &read)) return false;
    out->assign(read->c_str());
    return true;
  }
  return ResultText(source.result, query, item, out);
}

// ---- the built-in functions

bool WidgetShown(const ModelQuerySource& source, const char* query, int item) {
  bool on = false;
  return ReadBool(source, query, item, &on) && on;
}

// Not the plain opposite of WidgetShown: when no value can be read, both answer false.
bool WidgetNegated(const ModelQuerySource& source, const char* query, int item) {
  bool on = false;
  return ReadBool(source, query, item, &on) && !on;
}

// An array value that already is a text entry is copied whole. Anything else is read as a string
// and used as a text key; an empty key fails and leaves the caller's entry untouched.
bool TextEntryText(const ModelQuerySource& source, const char* query, int item, TextLib::TextEntry* out) {
  if (source.array != nullptr) {
    Widgets::DataView::IModel* value = ArrayValue(source.array, query, item);
    const TextLib::TextEntry* read = nullptr;
    if (value != nullptr && Widgets::DataView::PeekAs<TextLib::TextEntry>(value, &read)) {
      *out = *read;
      return true;
    }
  }
  std::string key;
  if (!ReadText(source, query, item, &key) || key.empty()) return false;
  out->SetKeyName(key.c_str(), 0);
  return true;
}

// The query text is the text key itself, whatever the item.
bool StaticText(const ModelQuerySource&, const char* query, int, TextLib::TextEntry* out) {
  if (query == nullptr || query[0] == '\0') return false;
  out->SetKeyName(query, 0);
  return true;
}

// The first value as a decimal integer (its fraction dropped).
bool NumberText(const ModelQuerySource& source, const char* query, int item, TextLib::TextEntry* out) {
  double number = 0.0;
  if (!ReadNumber(source, query, item, &number)) return false;
  // The clamp comes before the cast because converting a double outside the int32 range is
  // undefined. 3000000000 becomes 2147483647, and -2.7 becomes -2.
  const double whole = std::trunc(std::max(-2147483648.0, std::min(2147483647.0, number)));
  out->SetInt(static_cast<KIV::int32>(whole), 0);
  return true;
}

// Seconds as a time with two fraction digits under "TIME_FORMAT_2".
bool TimeText(const ModelQuerySource& source, const char* query, int item, TextLib::TextEntry* out) {
  double seconds = 0.0;
  // Times beyond ten million seconds, about 115 days, either way are refused, and the text is not
  // set.
  if (!ReadNumber(source, query, item, &seconds) || std::fabs(seconds) > 1.0e7) return false;
  TextLib::TextEntry::SetTimeSeconds(*out, static_cast<float>(seconds), 2, "TIME_FORMAT_2", 0);
  return true;
}

// Row numbers for people: item 0 shows 1. Neither the source nor the query is read.
bool IndexPlusOne(const ModelQuerySource&, const char*, int item, TextLib::TextEntry* out) {
  out->SetInt(item + 1, 0);
  return true;
}

// An array value that is an identifier is taken as it stands, and an empty one is stored but
// answered with false. Other values are read as text that names the picture.
bool ImageQuery(const ModelQuerySource& source, const char* query, int item, CObjectId* out) {
  if (source.array != nullptr) {
    Widgets::DataView::IModel* value = ArrayValue(source.array, query, item);
    const CObjectId* id = nullptr;
    if (value != nullptr && Widgets::DataView::PeekAs<CObjectId>(value, &id)) {
      *out = *id;
      return !id->IsEmpty();
    }
  }
  // An empty text is the empty picture; no text at all changes nothing.
  std::string name;
  if (!ReadText(source, query, item, &name)) return false;
  *out = name.empty() ? CObjectId() : CObjectId(name.c_str());
  return true;
}

int DefaultState(const ModelQuerySource&, const char*, int) { return 0; }

// A false value at the path puts the row in its disabled variant (state 1).
int DisableableState(const ModelQuerySource& source, const char* query, int item) {
  // Starts as enabled, so a row whose value cannot be read stays in state 0.
  bool enabled = true;
  return ReadBool(source, query, item, &enabled) && !enabled ? 1 : 0;
}

// Accepts numbers from 0 to 6 and drops the fraction, so 2.9 gives state 2. Values outside, such
// as 6.5 or -1, and unreadable ones give state 0.
int ValueState(const ModelQuerySource& source, const char* query, int item) {
  double state = 0.0;
  if (!ReadNumber(source, query, item, &state) || state < 0.0 || state > 6.0) return 0;
  return static_cast<int>(state);
}

}  // namespace

bool ResultRowHasValue(const ModelQuerySource& source, const CObjectId& kind, const char* query, int item) {
  // Rows of an array model always count as having a value; only result rows are tested.
  if (source.result == nullptr) return true;
  static const CObjectId kReading[] = {CObjectId("Widget"), CObjectId("WidgetNegated"), CObjectId("Number"),
                                       CObjectId("Time")};
  bool reads = false;
  for (const CObjectId& id : kReading) reads = reads || id == kind;
  if (!reads) return true;
  // Only the presence of the value matters here, and the text is dropped. A "Number" field holding
  // letters therefore passes, although NumberText then fails on it.
  std::string text;
  return ResultText(source.result, query, item, &text);
}

// The type of the function argument picks the registry here. The Find functions below have it only
// in their return type and so must name it.
void RegisterWidget(Source source, const char* name, WidgetFunction function) { PutFunction(source, name, function); }
void RegisterText(Source source, const char* name, TextFunction function) { PutFunction(source, name, function); }
void RegisterImage(Source source, const char* name, ImageFunction function) { PutFunction(source, name, function); }
void RegisterState(Source source, const char* name, StateFunction function) { PutFunction(source, name, function); }
WidgetFunction FindWidget(Source source, const CObjectId& id) { return FindFunction<WidgetFunction>(source, id); }
TextFunction FindText(Source source, const CObjectId& id) { return FindFunction<TextFunction>(source, id); }
ImageFunction FindImage(Source source, const CObjectId& id) { return FindFunction<ImageFunction>(source, id); }
StateFunction FindState(Source source, const CObjectId& id) { return FindFunction<StateFunction>(source, id); }

bool ReadQueryText(const ModelQuerySource& source, const char* query, int item, std::string* out) {
  return ReadText(source, query, item, out);
}

void RegisterQueryKinds() {
  // Once, by the first caller; the others wait for it (models are made on the resource worker too).
  static const bool s_registered = [] {
    // The kinds in this loop work on both sources because their readers branch on the source
    // themselves.
    for (Source source : {kQueryResult, kArrayModel}) {
      RegisterWidget(source, "Widget", &WidgetShown);
      RegisterWidget(source, "WidgetNegated", &WidgetNegated);
      RegisterText(source, "TextEntry", &TextEntryText);
      RegisterText(source, "StaticText", &StaticText);
      RegisterText(source, "Number", &NumberText);
      RegisterText(source, "Time", &TimeText);
      RegisterImage(source, "ImageQuery", &ImageQuery);
      RegisterState(source, "Default", &DefaultState);
      RegisterState(source, "Disableable", &DisableableState);
      RegisterState(source, "State", &ValueState);
    }
    // Registered for query results only, so an array model finds no function under this name and
    // AnswersText gives false for that column.
    RegisterText(kQueryResult, "IndexPlusOne", &IndexPlusOne);
    return true;
  }();
  (void)s_registered;
}

}  // namespace ModelQueryFunctions

// ---- the model

DynamicMetadataModel::DynamicMetadataModel() { ResetStateQuery(); }

DynamicMetadataModel::~DynamicMetadataModel() = default;

bool DynamicMetadataModel::SetQueryResult(const KIV::MetadataQueryResult& result) {
  // Must be worked out before m_result is overwritten. Going from 5 rows to 7 gives true; going
  // from 0 to 7, or from 5 to 0, gives false.
  const bool resized = !m_result.IsEmpty() && !result.IsEmpty() && m_result.Count() != result.Count();
  m_modelMode = false;
  m_result = result;
  return resized;
}

// Only the pointer is kept, so the array model has to stay alive while this model reads from it.
// The stored query results are not cleared.
bool DynamicMetadataModel::SetSourceModel(Widgets::DataView::IArrayModel* model) {
  m_modelMode = true;
  m_pSourceModel = model;
  return model != nullptr && model->GetCount() > 0;
}

int DynamicMetadataModel::GetCount() const {
  if (m_modelMode && m_pSourceModel != nullptr) return static_cast<int>(m_pSourceModel->GetCount());
  return m_result.Count();
}

// With five items, index 4 goes to 0 when circular and stays at 4 otherwise. An index already past
// the end is also returned unchanged when not circular.
int DynamicMetadataModel::GetNextIndex(int index) const {
  if (index >= GetLastIndex()) return m_circular ? GetFirstIndex() : index;
  return index + 1;
}

// With five items, index 0 goes to 4 when circular and stays at 0 otherwise. In an empty circular
// list the last index is -1, and that is what comes back.
int DynamicMetadataModel::GetPrevIndex(int index) const {
  if (index <= GetFirstIndex()) return m_circular ? GetLastIndex() : index;
  return index - 1;
}

// Built afresh for each call, since it points at m_result or at the source model and must follow
// the current mode.
ModelQuerySource DynamicMetadataModel::Source() const {
  ModelQuerySource source;
  if (m_modelMode) {
    source.array = m_pSourceModel;
  } else {
    source.result = &m_result;
  }
  return source;
}

int DynamicMetadataModel::GetItemState(int item) {
  if (m_modelMode && m_pSourceModel == nullptr) return 0;
  ModelQueryFunctions::StateFunction state = ModelQueryFunctions::FindState(SourceKind(), m_stateQuery.function);
  // A function name not registered for this source gives state 0, the same as "Default".
  return state != nullptr ? state(Source(), m_stateQuery.query.c_str(), item) : 0;
}

bool DynamicMetadataModel::GetItemStateName(int item, std::string* name) {
  if (name == nullptr || (m_modelMode && m_pSourceModel == nullptr)) return false;
  // Only the "State" kind can give a name. The item range is checked here because the state query
  // does not pass through EntryFor.
  if (m_stateQuery.function != CObjectId("State") || item < 0 || item >= GetCount()) return false;
  std::string text;
  if (!ModelQueryFunctions::ReadQueryText(Source(), m_stateQuery.query.c_str(), item, &text)) return false;
  // A numeric text is the numbered state GetItemState answers.
  char* end = nullptr;
  (void)std::strtod(text.c_str(), &end);
  // The whole text has to be a number to be refused: "3" is left to GetItemState, while "3b" is a
  // name. An empty text is answered as an empty name.
  if (!text.empty() && end != text.c_str() && *end == '\0') return false;
  *name = text;
  return true;
}

// The returned pointer leads into the query vector, so it holds only until a query is added or
// cleared.
const ModelQueryEntry* DynamicMetadataModel::EntryFor(const Queries& queries, int item, int column) const {
  // Needed before the range check: without a source model GetCount falls back to the stored query
  // results, whose count could let an item through.
  if (m_modelMode && m_pSourceModel == nullptr) return nullptr;
  if (item < 0 || item >= GetCount() || column < 0) return nullptr;
  for (const ModelQueryEntry& entry : queries) {
    if (entry.column == static_cast<KIV::uint32>(column)) return &entry;
  }
  return nullptr;
}

// The path shared with GetText and GetImageColumn: find the column's entry, find its function for
// the current source, run it. A failure at any of these steps answers false.
bool DynamicMetadataModel::GetWidgetColumn(int item, int column) {
  const ModelQueryEntry* entry = EntryFor(m_widgetQueries, item, column);
  if (entry == nullptr) return false;
  ModelQueryFunctions::WidgetFunction function = ModelQueryFunctions::FindWidget(SourceKind(), entry->function);
  return function != nullptr && function(Source(), entry->query.c_str(), item);
}

bool DynamicMetadataModel::GetText(int item, int column, TextLib::TextEntry* out) {
  // The output pointer is tested before the lookup, because the query functions write through it
  // unchecked.
  const ModelQueryEntry* entry = out != nullptr ? EntryFor(m_textQueries, item, column) : nullptr;
  if (entry == nullptr) return false;
  ModelQueryFunctions::TextFunction function = ModelQueryFunctions::FindText(SourceKind(), entry->function);
  return function != nullptr && function(Source(), entry->query.c_str(), item, out);
}

bool DynamicMetadataModel::GetImageColumn(int item, int column, CObjectId* image) {
  const ModelQueryEntry* entry = image != nullptr ? EntryFor(m_imageQueries, item, column) : nullptr;
  if (entry == nullptr) return false;
  ModelQueryFunctions::ImageFunction function = ModelQueryFunctions::FindImage(SourceKind(), entry->function);
  return function != nullptr && function(Source(), entry->query.c_str(), item, image);
}

// A kind without a function for this category and kind of row leaves the slot as it is, and so
// does a result row without the value its kind reads.
bool DynamicMetadataModel::AnswersWidgetColumn(int item, int column) {
  const ModelQueryEntry* entry = EntryFor(m_widgetQueries, item, column);
  // A column without a query, or an item out of range, counts as answered; GetWidgetColumn then
  // gives false for it.
  if (entry == nullptr) return true;
  if (ModelQueryFunctions::FindWidget(SourceKind(), entry->function) == nullptr) return false;
  return ModelQueryFunctions::ResultRowHasValue(Source(), entry->function, entry->query.c_str(), item);
}

bool DynamicMetadataModel::AnswersText(int item, int column) {
  const ModelQueryEntry* entry = EntryFor(m_textQueries, item, column);
  if (entry == nullptr) return true;
  if (ModelQueryFunctions::FindText(SourceKind(), entry->function) == nullptr) return false;
  return ModelQueryFunctions::ResultRowHasValue(Source(), entry->function, entry->query.c_str(), item);
}

// Both arguments are ignored: there is one nested model for all rows, null until a nested source
// or result is first set.
ZTK_ListModel* DynamicMetadataModel::GetNestedModel(int, int) { return m_nested.get(); }

// Keeps the columns ascending and unique, which lower_bound relies on. With columns 1 and 3 held,
// adding 2 puts it between them, and adding 3 again replaces the old entry.
void DynamicMetadataModel::InsertSorted(Queries& queries, const ModelQueryEntry& entry) {
  auto at = std::lower_bound(queries.begin(), queries.end(), entry.column,
                             [](const ModelQueryEntry& e, KIV::uint32 column) { return e.column < column; });
  if (at != queries.end() && at->column == entry.column) {
    *at = entry;
  } else {
    queries.insert(at, entry);
  }
}

// Widget and text queries also go to the nested model, but only if it exists by now; MakeNested
// does not copy earlier ones.
void DynamicMetadataModel::AddWidgetQuery(const ModelQueryEntry& entry) {
  InsertSorted(m_widgetQueries, entry);
  if (m_nested) m_nested->AddWidgetQuery(entry);
}

void DynamicMetadataModel::AddTextQuery(const ModelQueryEntry& entry) {
  InsertSorted(m_textQueries, entry);
  if (m_nested) m_nested->AddTextQuery(entry);
}

void DynamicMetadataModel::AddImageQuery(const ModelQueryEntry& entry) { InsertSorted(m_imageQueries, entry); }

void DynamicMetadataModel::SetStateQuery(const char* query, const CObjectId& function) {
  m_stateQuery.query = query != nullptr ? query : "";
  m_stateQuery.function = function;
}

// "Default" reads nothing and gives state 0 for every row; the constructor starts from this.
void DynamicMetadataModel::ResetStateQuery() { SetStateQuery("", CObjectId("Default")); }

// Made on first use and kept from then on. It starts without column queries and takes the widget
// and text queries added to this model afterwards.
DynamicMetadataModel* DynamicMetadataModel::MakeNested() {
  if (!m_nested) m_nested = std::make_unique<DynamicMetadataModel>();
  return m_nested.get();
}

void DynamicMetadataModel::SetNestedSourceModel(Widgets::DataView::IArrayModel* model) { MakeNested()->SetSourceModel(model); }

void DynamicMetadataModel::SetNestedQueryResult(const KIV::MetadataQueryResult& result) {
  MakeNested()->SetQueryResult(result);
}

// ---- the query set

ModelQuerySet::ModelQuerySet() { m_state.function = CObjectId("Default"); }

// Splits "query, column, function" and writes *out only on success. "hp.max, 2, Number" gives
// query "hp.max", column 2 and function "Number"; without the last field the default function is
// used. The query text itself cannot contain a comma.
bool ModelQuerySet::Parse(const char* value, bool withColumn, const char* defaultFunction, ModelQueryEntry* out) {
  if (value == nullptr) return false;
  // Up to three comma-separated fields of at most 63 characters each, trimmed.
  std::string fields[3];
  int count = 0;
  const char* start = value;
  for (;;) {
    const char* comma = std::strchr(start, ',');
    std::string field(start, comma != nullptr ? static_cast<size_t>(comma - start) : std::strlen(start));
    const size_t first = field.find_first_not_of(" \t");
    const size_t last = field.find_last_not_of(" \t");
    field = first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
    // Cutting at 63 characters also keeps the query well inside the 127 that an entry can hold.
    if (field.size() > 63) field.resize(63);
    // Fields after the third are counted but dropped, and they do not make the value invalid.
    if (count < 3) fields[count] = field;
    ++count;
    if (comma == nullptr) break;
    start = comma + 1;
  }
  const int needed = withColumn ? 2 : 1;
  if (count < needed || fields[0].empty()) return false;
  ModelQueryEntry entry;
  entry.query = fields[0].c_str();
  int next = 1;
  if (withColumn) {
    char* end = nullptr;
    const long column = std::strtol(fields[1].c_str(), &end, 10);
    // The whole field must be a decimal number from 0 to 65535, so "2x" and "-1" fail. Numbers too
    // big for a long come back from strtol at its limit and fail here too.
    if (fields[1].empty() || *end != '\0' || column < 0 || column > 0xFFFF) return false;
    entry.column = static_cast<KIV::uint32>(column);
    next = 2;
  }
  // The reference keeps the temporary string alive to the end of the function. "q, 1" has count 2
  // and next 2, so it takes the empty string and then the default; a trailing comma has the same
  // effect.
  const std::string& function = next < count && next < 3 ? fields[next] : std::string();
  entry.function = CObjectId(function.empty() ? defaultFunction : function.c_str());
  *out = entry;
  return true;
}

// The later of two entries for a column wins and takes the place of the earlier one, so each
// column appears once.
void ModelQuerySet::Put(std::vector<ModelQueryEntry>& list, const ModelQueryEntry& entry) {
  for (ModelQueryEntry& held : list) {
    if (held.column == entry.column) {
      held = entry;
      return;
    }
  }
  list.push_back(entry);
}

bool ModelQuerySet::AddWidgetQuery(const char* value) {
  ModelQueryEntry entry;
  if (!Parse(value, true, "Widget", &entry)) return false;
  Put(m_widgets, entry);
  return true;
}

bool ModelQuerySet::AddImageQuery(const char* value) {
  ModelQueryEntry entry;
  if (!Parse(value, true, "ImageQuery", &entry)) return false;
  Put(m_images, entry);
  return true;
}

bool ModelQuerySet::AddTextQuery(const char* value) {
  ModelQueryEntry entry;
  if (!Parse(value, true, "TextEntry", &entry)) return false;
  Put(m_texts, entry);
  return true;
}

// Without a function name the query text has no effect, because "Default" does not read it:
// "locked" alone leaves every row in state 0, while "locked, Disableable" reads the value.
bool ModelQuerySet::SetStateQuery(const char* value) {
  ModelQueryEntry entry;
  if (!Parse(value, false, "Default", &entry)) return false;
  m_state = entry;
  return true;
}

// The lists are cleared first so that columns missing from this set do not linger in the model. A
// nested model gets the widget and text queries only if it was made before this call; the image
// and state queries stay with the given model.
void ModelQuerySet::ApplyTo(DynamicMetadataModel* model) const {
  if (model == nullptr) return;
  model->ClearWidgetQueries();
  for (const ModelQueryEntry& entry : m_widgets) model->AddWidgetQuery(entry);
  model->ClearImageQueries();
  for (const ModelQueryEntry& entry : m_images) model->AddImageQuery(entry);
  model->ClearTextQueries();
  for (const ModelQueryEntry& entry : m_texts) model->AddTextQuery(entry);
  model->ResetStateQuery();
  model->SetStateQuery(m_state.query.c_str(), m_state.function);
}
