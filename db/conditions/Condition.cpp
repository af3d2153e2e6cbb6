/*
 * Builds trees of conditions from XML elements and evaluates them. CreateCondition hashes the
 * element name, has the registry create the kind and lets it load itself; composites call
 * CreateCondition again for their child elements, so a tree grows recursively. SetUnlockableMng
 * and ResetQuery later travel down the same tree. A query condition resolves the placeholders of
 * its query and operand, executes the query into m_LastResults, and Test chooses the comparison by
 * the XML type of the result's property. A compiled query is kept between evaluations until
 * ResetQuery drops it, unless placeholders changed its text.
 */
#include "db/conditions/Condition.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "db/XmlColumns.h"
#include "db/conditions/Unlockable.h"
#include "genericlib/TextHelpers.h"
#include "genericlib/conditions/QueryFold.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TextCodec.h"
#include "kiv/meta/Type.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/meta/XmlType.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"

namespace dblib {

KIV::TString<char> AttributeText(CZL_XmlElement* element, const char16_t* name) {
  KIV::TString<char> text;
  DB::ReadStringAttribute(text, element, name);
  return text;
}

namespace {

using QueryFold::LoadValue;

// Keeps at most 127 characters and lowers their case, so the XML may use any case while the names
// compared with the result must be lower case.
KIV::TString<char> LowerAttribute(CZL_XmlElement* element, const char16_t* name) {
  KIV::TString<char> text = AttributeText(element, name);
  if (text.Length() > 127) text.Assign(text.c_str(), 127);
  text.ToLowerCase();
  return text;
}

// The code is the one-based position in names, with 0 for a text not found: "max" at index 1 of
// the aggregation names gives 2, which is kMax, and an absent attribute gives 0, which is kLast.
// The order of a name table must therefore follow its enum.
template <class Code>
Code CodeOf(const KIV::TString<char>& text, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(text.c_str(), names[i]) == 0) return static_cast<Code>(i + 1);
  }
  return static_cast<Code>(0);
}

// Runs text as a query; true with at least one result.
bool RunQuery(const char* text, KIV::MetadataQueryResult& result) {
  KIV::MetadataQuery query;
  result.Clear();
  if (!query.Init(text, nullptr)) return false;
  // Demanding a property as well as a result lets callers use GetProperty() and GetResult(0)
  // without checks of their own.
  return query.Execute(result) && !result.IsEmpty() && result.GetProperty() != nullptr;
}

// The result of the "$" query of operand when its XML type is xmlType; null otherwise.
const KIV::MetadataQueryResult* OperandQuery(const KIV::TString<char>& operand, int xmlType,
                                             KIV::MetadataQueryResult& scratch) {
  // An operand without the leading "$" is a literal and costs no query.
  if (operand.Length() == 0 || operand.c_str()[0] != '$') return nullptr;
  if (!RunQuery(operand.c_str() + 1, scratch)) return nullptr;
  // The pointer refers to the caller's scratch and is good only while that lives. On null the
  // callers go on to treat the operand as literal text or reject it.
  return scratch.GetProperty()->GetXmlType() == xmlType ? &scratch : nullptr;
}

// Text held by pointer is returned in place, null reading as "". Text held inline may fill its
// array without a terminator, so it is copied into fixed up to the first zero or the property's
// count: four characters "abcd" in an array of 4 give "abcd". The caller must keep fixed alive as
// long as it uses the returned pointer.
const char* NarrowText(const void* address, const KIV::Metadata::Property* property, KIV::TString<char>* fixed) {
  if (property->IsIndirect()) {
    const char* text = LoadValue<const char*>(address);
    return text != nullptr ? text : "";
  }
  const int capacity = property->GetCount() > 0 ? property->GetCount() : 0;
  const char* text = static_cast<const char*>(address);
  int length = 0;
  while (length < capacity && text[length] != '\0') ++length;
  fixed->Assign(text, length);
  return fixed->c_str();
}

// kNone, left by a missing or unknown "Comparison" attribute, falls to the default and is false
// for any pair of values.
template <class T>
bool Relation(QueryCondition::Comparison comparison, T value, T operand) {
  switch (comparison) {
    case QueryCondition::kGreater: return value > operand;
    case QueryCondition::kGreaterOrEqual: return value >= operand;
    case QueryCondition::kLess: return value < operand;
    case QueryCondition::kLessOrEqual: return value <= operand;
    case QueryCondition::kEquals: return value == operand;
    case QueryCondition::kNotEquals: return value != operand;
    default: return false;
  }
}

// Folds the results by the aggregation; false for an unknown aggregation. Sums wrap (computed
// unsigned for integers).
template <class T>
bool Fold(QueryCondition::Aggregation aggregation, const KIV::MetadataQueryResult& result, T* out) {
  // Counting is settled before any result is loaded as T, so T need not match the stored type;
  // this is what lets Test count bool results through the int32 instance.
  if (aggregation == QueryCondition::kCount) {
    *out = static_cast<T>(result.GetNumOfResults());
    return true;
  }
  return QueryFold::Fold(aggregation, result, out);
}

// A "$" query of the wanted XML type supplies its first result; otherwise the text itself is read
// in the way that suits T. False means the operand has no value, and out is then left alone.
template <class T>
bool ReadNumericOperand(const KIV::TString<char>& operand, int xmlType, T* out) {
  KIV::MetadataQueryResult scratch;
  if (const KIV::MetadataQueryResult* r = OperandQuery(operand, xmlType, scratch)) {
    *out = LoadValue<T>(r->GetResult(0));
    return true;
  }
  // This test must precede the integral one, because uint64 is integral too. A literal is hashed
  // here, not parsed: "12" stands for Hash64("12") and not for the number 12.
  if constexpr (std::is_same_v<T, KIV::uint64>) {
    *out = KIV::Hash64(operand.c_str());
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    // sscanf stops at the first character that does not fit, so "12 coins" reads as 12, while a
    // text starting with "$" yields no number and makes the operand unknown.
    int value = 0;
    if (std::sscanf(operand.c_str(), "%d", &value) != 1) return false;
    *out = value;
    return true;
  } else {
    float value = 0.0f;
    if (std::sscanf(operand.c_str(), "%f", &value) != 1) return false;
    *out = value;
    return true;
  }
}

// The info list's pairs: a key identifier, then the value.
void AppendInfo(ConditionInfo* info, const CObjectId& key, const KIV::GVariant& value) {
  // A null list switches the output off, so a caller may hand on its info without checking it.
  if (info == nullptr) return;
  KIV::GVariant entry;
  entry.SetId(key);
  info->PushBack(entry);
  info->PushBack(value);
}
// Built at the first call and shared by later ones, so the identifier is not made anew for each
// entry.
const CObjectId& Operand1Key() {
  static const CObjectId s_key("Operand1");
  return s_key;
}
const CObjectId& Operand2Key() {
  static const CObjectId s_key("Operand2");
  return s_key;
}
void AppendComparison(ConditionInfo* info, const char* name) {
  static const CObjectId s_key("Comparison");
  // A comparison without a name adds no pair, so a reader of the list can meet "Operand1" followed
  // directly by "Operand2".
  if (name == nullptr) return;
  KIV::GVariant value;
  value.SetId(CObjectId(name));
  AppendInfo(info, s_key, value);
}
// Texts, enumerations and bools test equality only.
const char* EqualityName(QueryCondition::Comparison comparison) {
  return comparison == QueryCondition::kEquals ? "Equal" : "NotEqual";
}
const char* RelationName(QueryCondition::Comparison comparison) {
  // Indexed by the enum's value, with null in the place of kNone, so the names must stay in the
  // order of Comparison.
  static const char* const names[] = {nullptr, "Greater", "GreaterOrEqual", "Less", "LessOrEqual", "Equal", "NotEqual"};
  return comparison >= 0 && comparison <= QueryCondition::kNotEquals ? names[comparison] : nullptr;
}
template <class T>
KIV::GVariant NumberVariant(T number) {
  KIV::GVariant value;
  // As in ReadNumericOperand, uint64 has to be picked out before the general integral case, which
  // would store it as an int.
  if constexpr (std::is_same_v<T, KIV::uint64>) {
    value.SetUInt64(number);
  } else if constexpr (std::is_integral_v<T>) {
    value.SetInt(number);
  } else {
    value.SetReal(number);
  }
  return value;
}
template <class T>
KIV::GVariant TextVariant(const T* text) {
  KIV::GVariant value;
  if constexpr (std::is_same_v<T, char>) {
    value.SetString(text);
  } else {
    value.SetWString(text);
  }
  return value;
}
// The three pairs of an equality test.
template <class V>
void AppendEqualityInfo(ConditionInfo* info, const KIV::GVariant& first, QueryCondition::Comparison comparison,
                        const V& second) {
  if (info == nullptr) return;
  AppendInfo(info, Operand1Key(), first);
  AppendComparison(info, EqualityName(comparison));
  AppendInfo(info, Operand2Key(), second);
}

// Folds the results to one value, reads the operand as the same type and relates the two. Results
// 3, 4 and 5 under kSum with kGreater and operand "10" compare 12 > 10 and hold.
template <class T>
bool NumericTest(const QueryCondition& c, const KIV::MetadataQueryResult& result, const KIV::TString<char>& operand,
                 int xmlType, ConditionInfo* info) {
  if (c.m_Aggregation > QueryCondition::kCount) return false;
  T value{};
  T read{};
  if (!Fold(c.m_Aggregation, result, &value)) return false;
  // An unreadable operand does not return at once, so that the info list can still show the folded
  // value beside "INVALID OPERAND". The last line then makes the test false under any comparison,
  // kNotEquals included.
  const bool known = ReadNumericOperand(operand, xmlType, &read);
  if (info != nullptr) {
    AppendInfo(info, Operand1Key(), NumberVariant(value));
    AppendComparison(info, RelationName(c.m_Comparison));
    AppendInfo(info, Operand2Key(), known ? NumberVariant(read) : TextVariant("INVALID OPERAND"));
  }
  return known && Relation(c.m_Comparison, value, read);
}

}  // namespace

// --- base and registry

Condition::~Condition() = default;
// Kinds without a query of their own keep this 0, which makes an enclosing AndCondition report 0
// and an OrCondition move on to its next child.
unsigned int Condition::CollectQueries(KIV::CGrowableArray<QueryText>&, KIV::CGrowableArray<Condition*>&,
                                       KIV::CGrowableArray<KIV::MetadataQueryResult>&) {
  return 0;
}
// These defaults ignore the call, so a parent can pass it to any child without knowing the child's
// kind.
void Condition::Notify(void*) {}
void Condition::SetUnlockableMng(UnlockableMng*) {}
void Condition::ResetQuery() {}

ConditionRegistry& GetConditionRegistry() { return ConditionRegistry::Instance(); }

namespace {
template <class Kind>
void RegisterKind(const char* name) {
  // The key must be the same hash that CreateCondition takes of the element name, so the string
  // given here has to match the XML tag.
  GetConditionRegistry().Register(KIV::Hash32(name), []() -> Condition* { return new Kind(); });
}
// The registrations run as this constant is initialised. The order against static initialisers in
// other source files is unspecified, so such an initialiser cannot rely on the kinds being
// present.
const bool s_conditionKindsRegistered = [] {
  RegisterKind<NotCondition>("NotCondition");
  RegisterKind<AndCondition>("AndCondition");
  RegisterKind<OrCondition>("OrCondition");
  RegisterKind<EventCondition>("EventCondition");
  RegisterKind<QueryCondition>("QueryCondition");
  RegisterKind<UnlockableUnlockedCondition>("UnlockableUnlockedCondition");
  return true;
}();
}  // namespace

Condition* CreateCondition(CZL_XmlElement* element) {
  if (element == nullptr || !element->IsElement()) return nullptr;
  KIV::TString<char> name = KIV::TString<char>::FromWide(element->GetNameW());
  // Overlong names are refused before the registry is asked.
  if (name.Length() > 127) return nullptr;
  Condition* condition = GetConditionRegistry().Create(KIV::Hash32(name.c_str()));
  if (condition != nullptr) {
    // Elements of unregistered kinds are not reported to the read trace, because the call is made
    // only once a condition exists.
    CZL_XmlReadTrace::TookElement(element);
    // For a composite this leads back into CreateCondition for its children, so the nesting of the
    // XML becomes the depth of the recursion.
    condition->Load(element);
  }
  return condition;
}

// --- simple kinds

bool EventCondition::Evaluate(ConditionInfo*) { return true; }
void EventCondition::Load(CZL_XmlElement* element) { m_Event = CObjectId(AttributeText(element, u"Event")); }

// The manager is asked at each call, so the answer follows its current state. Evaluating a tree
// before SetUnlockableMng has reached this leaf gives false.
bool UnlockableUnlockedCondition::Evaluate(ConditionInfo*) {
  return m_pManager != nullptr && m_pManager->IsUnlocked(m_TargetUnlockable);
}
void UnlockableUnlockedCondition::Load(CZL_XmlElement* element) {
  m_TargetUnlockable = CObjectId(AttributeText(element, u"TargetUnlockable"));
}
// The pointer is borrowed and not deleted here; the manager has to stay valid for as long as the
// condition is evaluated.
void UnlockableUnlockedCondition::SetUnlockableMng(UnlockableMng* manager) { m_pManager = manager; }

// --- composites

void CompositeCondition::LoadChildren(CZL_XmlElement* element) {
  // A child element that yields no condition is passed over, so an AndCondition with one known and
  // one unregistered child tests just the known one.
  DB::ForEachChild(element, [this](CZL_XmlElement* child) {
    Condition* condition = CreateCondition(child);
    // When the array does not take the pointer, ownership is still here, and without the delete
    // the new condition would leak.
    if (condition != nullptr && !m_Children.PushBack(condition)) delete condition;
  });
}
// Called by the destructor of CompositeConditionOf, since CompositeCondition has none that
// releases the children. Condition's virtual destructor makes each delete take a nested
// composite's own children along.
void CompositeCondition::DeleteChildren() {
  for (Condition* child : m_Children) delete child;
  m_Children.Free();
}
// A nested composite overrides SetUnlockableMng to call this again, so the manager reaches leaves
// at any depth; ResetChildren spreads a reset in the same way.
void CompositeCondition::SetChildrenManager(UnlockableMng* manager) {
  for (Condition* child : m_Children) child->SetUnlockableMng(manager);
}
void CompositeCondition::ResetChildren() {
  for (Condition* child : m_Children) child->ResetQuery();
}

// Children after the first false one are not evaluated: they run no query and add nothing to info,
// while entries from earlier children stay in the list. The element order thus decides both the
// cost and the description.
bool AndCondition::Evaluate(ConditionInfo* info) {
  for (Condition* child : m_Children) {
    if (!child->Evaluate(info)) return false;
  }
  return true;
}
unsigned int AndCondition::CollectQueries(KIV::CGrowableArray<QueryText>& texts,
                                          KIV::CGrowableArray<Condition*>& conditions,
                                          KIV::CGrowableArray<KIV::MetadataQueryResult>& results) {
  unsigned int sum = 0;
  for (Condition* child : m_Children) {
    const unsigned int count = child->CollectQueries(texts, conditions, results);
    // One child without queries makes the whole answer 0, yet whatever earlier children appended
    // stays in the lists. Callers must go by the returned count and not by the list sizes.
    if (count == 0) return 0;
    sum += count;
    if (sum >= static_cast<unsigned int>(m_Children.Count())) break;
  }
  return sum;
}

// Children that were false before the first true one have already described their tests in info,
// so the list may hold failed tests although the answer is true.
bool OrCondition::Evaluate(ConditionInfo* info) {
  for (Condition* child : m_Children) {
    if (child->Evaluate(info)) return true;
  }
  return false;
}
// Takes the first child that reports queries at all. No comparison is made, so this need not be
// the child that makes Evaluate true.
unsigned int OrCondition::CollectQueries(KIV::CGrowableArray<QueryText>& texts,
                                         KIV::CGrowableArray<Condition*>& conditions,
                                         KIV::CGrowableArray<KIV::MetadataQueryResult>& results) {
  for (Condition* child : m_Children) {
    const unsigned int count = child->CollectQueries(texts, conditions, results);
    if (count != 0) return count;
  }
  return 0;
}

// Further children are loaded and owned but have no influence on the result.
bool NotCondition::Evaluate(ConditionInfo* info) {
  return m_Children.IsEmpty() || !m_Children[0]->Evaluate(info);
}
// The child's queries are passed on as they are; nothing in the lists shows that the condition is
// negated.
unsigned int NotCondition::CollectQueries(KIV::CGrowableArray<QueryText>& texts,
                                          KIV::CGrowableArray<Condition*>& conditions,
                                          KIV::CGrowableArray<KIV::MetadataQueryResult>& results) {
  return m_Children.IsEmpty() ? 0 : m_Children[0]->CollectQueries(texts, conditions, results);
}

// --- query condition

void QueryCondition::Load(CZL_XmlElement* element) {
  static const char* const kAggregations[] = {"sum", "max", "min", "count"};
  static const char* const kComparisons[] = {"greater", "greater_or_equal", "less", "less_or_equal", "equals",
                                             "not_equals"};
  m_Aggregation = CodeOf<Aggregation>(LowerAttribute(element, u"Aggregation"), kAggregations, 4);
  m_Comparison = CodeOf<Comparison>(LowerAttribute(element, u"Comparison"), kComparisons, 6);
  // Without the attribute the flag keeps its present value, false from construction; when present,
  // any text other than "true" in some letter case clears it.
  if (element->HasAttribute(u"FillInfo")) {
    m_bFillInfo = std::strcmp(LowerAttribute(element, u"FillInfo").c_str(), "true") == 0;
  }
  m_Statistic = AttributeText(element, u"Statistic");
  if (m_Statistic.Length() > 127) m_Statistic.Assign(m_Statistic.c_str(), 127);
  // Query and operand keep their letter case and their placeholders. The placeholders are resolved
  // at each evaluation, so a changed value takes effect without loading again.
  m_Query = AttributeText(element, u"Query");
  m_Operand = AttributeText(element, u"Operand");
  DB::ForEachChild(element, [this](CZL_XmlElement* child) {
    if (!DB::TagIsNoCase(child, u"Property")) return;
    const KIV::TString<char> name = AttributeText(child, u"Name");
    const KIV::TString<char> value = AttributeText(child, u"Value");
    const KIV::TString<char> path = AttributeText(child, u"Path");
    // An oversized entry is dropped whole instead of cut, and a placeholder that depended on it
    // then finds no value.
    if (name.Length() > 63 || value.Length() > 255 || path.Length() > 127) return;
    m_Placeholders.AddProperty(name.c_str(), value.c_str(), path.c_str(), MergeAction::None);
  });
}

// With a "Property" n of value 5, "a%n%b" has its signs at 1 and 3: "a" and "5" go into built,
// from becomes 4, and the rest "b" follows after the loop, giving "a5b". Evaluate compares the
// returned address with that of m_Query to learn whether anything was replaced, so returning a
// copy of unchanged text would defeat the compiled query's reuse.
const KIV::TString<char>* QueryCondition::ResolvePlaceholders(const KIV::TString<char>& text,
                                                              KIV::TString<char>& out) {
  if (text.Length() == 0) return &text;
  // Built in a local text, so that text may be out itself; the scan goes on after each inserted
  // value.
  KIV::TString<char> built;
  bool replaced = false;
  int from = 0;
  const char* source = text.c_str();
  const int length = text.Length();
  while (from < length) {
    const char* open = std::strchr(source + from, '%');
    if (open == nullptr) break;
    const char* close = std::strchr(open + 1, '%');
    if (close == nullptr) return nullptr;
    const KIV::TString<char> name(open + 1, static_cast<int>(close - open - 1));
    m_Placeholders.GetValues(name.c_str(), m_PlaceholderValues);
    if (m_PlaceholderValues.IsEmpty()) break;  // this one and any later ones stay as written
    // When a name has several values the first one counts, and a null value is inserted as empty
    // text.
    const char* value = m_PlaceholderValues[0] != nullptr ? m_PlaceholderValues[0] : "";
    KIV::TString<char> written;
    if (value[0] == '$') {
      KIV::MetadataQueryResult result;
      if (!RunQuery(value + 1, result)) return nullptr;
      // Room for 255 characters and a terminator, matching the limit that a plain value has to
      // meet below.
      char buffer[256] = {};
      const KIV::Metadata::Type* handler = result.GetProperty()->GetTypeHandler();
      if (handler == nullptr || !handler->ToString(result.GetResult(0), buffer, sizeof(buffer), result.GetProperty())) {
        return nullptr;
      }
      written = buffer;
    } else {
      if (std::strlen(value) > 255) return nullptr;
      written = value;
    }
    // The stretch since the last placeholder goes in before the value; from is an offset in source
    // and not in built, so the length of the inserted value does not matter to it.
    built.Append(source + from, static_cast<int>(open - (source + from)));
    built.Append(written.c_str(), written.Length());
    from = static_cast<int>(close + 1 - source);
    replaced = true;
  }
  if (!replaced) return &text;
  if (from < length) built.Append(source + from, length - from);
  out = built;
  return &out;
}

// Relies on m_LastResults holding a result and a property, which Evaluate checks first. Numbers
// and counted bools return directly from NumericTest, which applies the aggregation. Texts,
// enumerations and other bools look at the first result alone, set equal and leave through the
// last line, where kNotEquals inverts it.
bool QueryCondition::Test(const KIV::TString<char>& operand, ConditionInfo* info) const {
  const KIV::Metadata::Property* property = m_LastResults.GetProperty();
  const void* first = m_LastResults.GetResult(0);
  const int xmlType = property->GetXmlType();
  bool equal = false;
  KIV::MetadataQueryResult scratch;
  switch (xmlType) {
    case KIV::Metadata::kXmlText: {
      KIV::TString<char> fixedValue;
      KIV::TString<char> fixedOperand;
      const char* value = NarrowText(first, property, &fixedValue);
      const char* other = operand.c_str();
      if (const KIV::MetadataQueryResult* r = OperandQuery(operand, xmlType, scratch)) {
        other = NarrowText(r->GetResult(0), r->GetProperty(), &fixedOperand);
      }
      equal = KIV::Metadata::TextCodec::EqualsNoCase(other, value);
      // The operand is listed as written, so for a "$" operand the list shows the query's text and
      // not the value it was compared with.
      AppendEqualityInfo(info, TextVariant(value), m_Comparison, TextVariant(operand.c_str()));
      break;
    }
    case KIV::Metadata::kXmlWideText: {
      const char16_t* value = LoadValue<const char16_t*>(first);
      // The literal reading is prepared first and replaced only if the operand is a query that
      // yields wide text.
      KIV::TString<char16_t> other = KIV::TString<char16_t>::FromNarrow(operand.c_str());
      if (const KIV::MetadataQueryResult* r = OperandQuery(operand, xmlType, scratch)) {
        const char16_t* text = LoadValue<const char16_t*>(r->GetResult(0));
        other = text != nullptr ? text : u"";
      }
      equal = WStrCompareNoCase(value != nullptr ? value : u"", other.c_str()) == 0;
      AppendEqualityInfo(info, TextVariant(value != nullptr ? value : u""), m_Comparison,
                         TextVariant(KIV::TString<char16_t>::FromNarrow(operand.c_str()).c_str()));
      break;
    }
    case KIV::Metadata::kXmlEnum: {
      KIV::int32 read = 0;
      if (const KIV::MetadataQueryResult* r = OperandQuery(operand, xmlType, scratch)) {
        read = LoadValue<KIV::int32>(r->GetResult(0));
      } else if (operand.Length() > 0 && operand.c_str()[0] == '$') {
        // Returning here skips the inversion at the end, so an enumeration operand without a value
        // fails under kNotEquals too. The same holds for an unknown item name below.
        return false;
      } else {
        const KIV::Metadata::Enum* items = property->GetEnum();
        const KIV::Metadata::XmlEnumItem* item = items != nullptr ? items->FindByName(operand.c_str()) : nullptr;
        if (item == nullptr) return false;
        read = item->value;
      }
      equal = LoadValue<KIV::int32>(first) == read;
      AppendEqualityInfo(info, NumberVariant(LoadValue<KIV::int32>(first)), m_Comparison, NumberVariant(read));
      break;
    }
    case KIV::Metadata::kXmlBool: {
      // A count is a number, so the operand is read as an integer and all six comparisons work:
      // three results with operand "3" and kEquals hold.
      if (m_Aggregation == kCount) {
        return NumericTest<KIV::int32>(*this, m_LastResults, operand, KIV::Metadata::kXmlInt, info);
      }
      bool read = false;
      bool known = true;
      if (const KIV::MetadataQueryResult* r = OperandQuery(operand, xmlType, scratch)) {
        // A bool is loaded as a byte and tested against zero, so two different non-zero bytes both
        // count as true and compare equal.
        read = LoadValue<KIV::uint8>(r->GetResult(0)) != 0;
      } else if (KIV::Metadata::TextCodec::EqualsNoCase(operand.c_str(), "TRUE")) {
        read = true;
      } else if (!KIV::Metadata::TextCodec::EqualsNoCase(operand.c_str(), "FALSE")) {
        known = false;
      }
      equal = known && read == (LoadValue<KIV::uint8>(first) != 0);
      if (info != nullptr) {
        KIV::GVariant mine;
        KIV::GVariant theirs;
        mine.SetBool(LoadValue<KIV::uint8>(first) != 0);
        theirs.SetBool(read);
        AppendEqualityInfo(info, mine, m_Comparison, theirs);
      }
      break;
    }
    // Hash properties share the signed 32-bit path, so their literal operand is a decimal number
    // and not a text to be hashed.
    case KIV::Metadata::kXmlInt:
    case KIV::Metadata::kXmlHash:
      return NumericTest<KIV::int32>(*this, m_LastResults, operand, KIV::Metadata::kXmlInt, info);
    case KIV::Metadata::kXmlUInt64:
      return NumericTest<KIV::uint64>(*this, m_LastResults, operand, KIV::Metadata::kXmlUInt64, info);
    case KIV::Metadata::kXmlReal:
      return NumericTest<float>(*this, m_LastResults, operand, KIV::Metadata::kXmlReal, info);
    default: {
      // The handler instance identifies the stored type. Without this check a property of some
      // other type would be read as a CObjectId.
      if (property->GetTypeHandler() != KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance()) return false;
      const CObjectId value = LoadValue<CObjectId>(first);
      CObjectId other(operand);
      if (operand.Length() > 0 && operand.c_str()[0] == '$') {
        // OperandQuery compares XML types, which is not enough to recognise an identifier here, so
        // the query is run directly and its handler compared.
        if (RunQuery(operand.c_str() + 1, scratch) &&
            scratch.GetProperty()->GetTypeHandler() == property->GetTypeHandler()) {
          other = LoadValue<CObjectId>(scratch.GetResult(0));
        }
      }
      // Equals tests equality; every other comparison tests inequality.
      return m_Comparison == kEquals ? value == other : !(value == other);
    }
  }
  return m_Comparison == kNotEquals ? !equal : equal;
}

// Resolves both texts, compiles if needed, executes and tests. A text that cannot be resolved
// makes the condition false before the empty-query rule is looked at, so an empty query with a
// broken operand does not hold.
bool QueryCondition::Evaluate(ConditionInfo* info) {
  const KIV::TString<char>* query = ResolvePlaceholders(m_Query, m_ResolvedQuery);
  const KIV::TString<char>* operand = ResolvePlaceholders(m_Operand, m_ResolvedOperand);
  bool result = false;
  if (query != nullptr && operand != nullptr) {
    if (query->Length() == 0) {
      result = true;
    } else {
      // Replaced text may differ from one call to the next and is initialised each time; an
      // m_Query without replacements is initialised once and reused.
      if (!m_bCompiled || query != &m_Query) {
        if (m_CompiledQuery.Init(query->c_str(), nullptr)) m_bCompiled = true;
      }
      m_CompiledQuery.Execute(m_LastResults);
      // The heading goes in before the test, so it appears even when the query finds nothing. A
      // full numeric test makes seven entries: the heading and three pairs of key and value.
      if (m_bFillInfo && info != nullptr) {
        static const CObjectId s_id("QueryCondition");
        KIV::GVariant entry;
        entry.SetId(s_id);
        info->PushBack(entry);
      }
      if (!m_LastResults.IsEmpty() && m_LastResults.GetProperty() != nullptr) {
        result = Test(*operand, m_bFillInfo ? info : nullptr);
      }
    }
  }
  // Cleared only now because query and operand may point at these two members until the test is
  // done.
  m_ResolvedQuery.Clear();
  m_ResolvedOperand.Clear();
  return result;
}

// Reports the query and its results without applying the comparison, so a count of 1 says that
// data was found and not that the condition holds.
unsigned int QueryCondition::CollectQueries(KIV::CGrowableArray<QueryText>& texts,
                                            KIV::CGrowableArray<Condition*>& conditions,
                                            KIV::CGrowableArray<KIV::MetadataQueryResult>& results) {
  if (m_Query.Length() == 0) return 0;
  if (!m_bCompiled) {
    m_CompiledQuery.Init(m_Query.c_str(), nullptr);
    m_bCompiled = true;
  }
  // A local result leaves m_LastResults as the last Evaluate filled it.
  KIV::MetadataQueryResult result;
  if (!m_CompiledQuery.Execute(result) || result.IsEmpty()) return 0;
  const KIV::TString<char>* operand = ResolvePlaceholders(m_Operand, m_ResolvedOperand);
  QueryText text;
  // QueryText has 32 places, one of them for the terminator, so an operand of 40 characters is cut
  // to 31. An operand that cannot be resolved is listed as an empty text and still counted.
  if (operand != nullptr) text.Assign(operand->c_str(), operand->Length() < 31 ? operand->Length() : 31);
  m_ResolvedOperand.Clear();
  // The three lists grow together, so one index gives the operand, condition and results of the
  // same query. The condition pointer is borrowed from the tree and ends with it.
  texts.PushBack(text);
  conditions.PushBack(this);
  results.PushBack(result);
  return 1;
}

// Afterwards the next Evaluate or CollectQueries initialises the query again from its text.
void QueryCondition::ResetQuery() {
  if (!m_bCompiled) return;
  m_CompiledQuery.Clear();
  m_bCompiled = false;
}

}  // namespace dblib
