/*
 * Evaluates trees of conditions over reflected data. A query condition at a leaf compares what its
 * metadata query found with an operand kept as text, and the composites combine the answers of the
 * children they own. Init prepares the queries, Update runs them and stores the results, and
 * Evaluate only reads what the last Update stored, so Update has to come first. The second half
 * describes the classes and enums to the metadata system and builds those descriptions at
 * start-up.
 */
#include "genericlib/conditions/GenericCondition.h"
#include "genericlib/BaseLogContexts.h"
#include "kiv/core/LogContext.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "genericlib/TextHelpers.h"
#include "genericlib/conditions/QueryFold.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Allocator.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TextCodec.h"
#include "kiv/meta/TypeHandlers.h"

namespace generic_condition_detail {

using QueryFold::LoadValue;

// The fold shared by the numeric evaluators; false for an unknown aggregation.
template <class T>
bool Fold(GenericQueryCondition::Aggregation aggregation, const KIV::MetadataQueryResult& result, T* out) {
  return QueryFold::Fold(aggregation, result, out);
}

// The text of the first value of a narrow-text property: a pointer, or a fixed array of the
// property's length.
const char* NarrowText(const void* address, const KIV::Metadata::Property* property, KIV::TString<char>* fixed) {
  // An indirect property stores a pointer to its text, and a null pointer reads as empty text.
  if (property->IsIndirect()) {
    const char* text = LoadValue<const char*>(address);
    return text != nullptr ? text : "";
  }
  // A fixed array may be full and carry no terminator, so the scan is bounded by the element count
  // and the text is copied to gain one. A negative count is treated as 0.
  const int capacity = property->GetCount() > 0 ? property->GetCount() : 0;
  const char* text = static_cast<const char*>(address);
  int length = 0;
  while (length < capacity && text[length] != '\0') ++length;
  fixed->Assign(text, length);
  // The returned pointer belongs to fixed, so the caller has to keep that string alive while it
  // uses the text.
  return fixed->c_str();
}

// Recognises the type by the address of its handler, so it depends on Instance answering with the
// same object that the property was given.
bool IsObjectIdProperty(const KIV::Metadata::Property* property) {
  return property->GetTypeHandler() == KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance();
}

}  // namespace generic_condition_detail

// --- identifiers

const CObjectId& GetGenericConditionId() {
  // Built on the first call, so the metadata functions that run at start-up get a finished
  // identifier whatever the order of the units. It lives until exit, which lets GetConditionType
  // hand out its address.
  static const CObjectId s_id("GenericCondition");
  return s_id;
}
const CObjectId& GetGenericCompositeConditionId() {
  static const CObjectId s_id("GenericCompositeCondition");
  return s_id;
}
const CObjectId& GetNotConditionId() {
  static const CObjectId s_id("Not");
  return s_id;
}
const CObjectId& GetAndConditionId() {
  static const CObjectId s_id("And");
  return s_id;
}
const CObjectId& GetOrConditionId() {
  static const CObjectId s_id("Or");
  return s_id;
}
const CObjectId& GetGenericQueryConditionId() {
  static const CObjectId s_id("GenericQueryCondition");
  return s_id;
}

// --- GenericCondition

GenericCondition::~GenericCondition() = default;
const CObjectId* GenericCondition::GetConditionType() const { return &GetGenericConditionId(); }
// The base class neither initialises nor holds: a composite with a child that keeps these defaults
// reports failure from its own Init.
bool GenericCondition::Init() { return false; }
void GenericCondition::Update() {}
bool GenericCondition::Evaluate() { return false; }

// Destruction and release are separate steps because the memory goes back to the KIV allocator,
// not to operator delete. A condition passed here must therefore come from that allocator.
void DestroyGenericCondition(GenericCondition* condition) {
  if (condition == nullptr) return;
  condition->~GenericCondition();
  KIV::IAllocator::Instance()->Free(condition, "", 0, "", KIV::kAllocObject);
}

// --- GenericQueryCondition

GenericQueryCondition::~GenericQueryCondition() = default;

const CObjectId* GenericQueryCondition::GetConditionType() const { return &GetGenericQueryConditionId(); }

bool GenericQueryCondition::Init() {
  // Without query text there is nothing to prepare, which counts as failure and also makes an
  // enclosing composite's Init return false.
  if (m_Query.IsEmpty()) return false;
  return m_query.Init(m_Query.c_str());
}

void GenericQueryCondition::Update() {
  if (m_Query.IsEmpty()) return;
  // A failed run gets one more try after the query is set up again from its text. The second
  // outcome is not reported; Evaluate judges by whatever m_result then holds.
  if (!m_query.Execute(m_result)) {
    m_query.Init(m_Query.c_str());
    m_query.Execute(m_result);
  }
}

// The value found stands on the left, so Greater means "value above operand". Both sides share the
// type T, which rules out mixed signed and unsigned comparisons. Undefined, like an unknown
// comparison, falls to the default and never holds.
template <class T>
bool GenericQueryCondition::CompareValues(T value, T operand) const {
  switch (m_Comparison) {
    case Greater: return value > operand;
    case GreaterOrEqual: return value >= operand;
    case Less: return value < operand;
    case LessOrEqual: return value <= operand;
    case Equal: return value == operand;
    case NotEqual: return value != operand;
    default: return false;
  }
}

bool GenericQueryCondition::CompareUInt32(KIV::uint32 value, KIV::uint32 operand) const {
  return CompareValues(value, operand);
}
bool GenericQueryCondition::CompareInt32(KIV::int32 value, KIV::int32 operand) const {
  return CompareValues(value, operand);
}
bool GenericQueryCondition::CompareUInt64(KIV::uint64 value, KIV::uint64 operand) const {
  return CompareValues(value, operand);
}
bool GenericQueryCondition::CompareReal(float value, float operand) const {
  // Widening a float to double is exact, so this changes no outcome. Equality has no tolerance,
  // and with a NaN on either side only NotEqual holds.
  return CompareValues(static_cast<double>(value), static_cast<double>(operand));
}

bool GenericQueryCondition::EvaluateInt() const {
  KIV::int32 value = 0;
  KIV::int32 operand = 0;
  // Fold reduces the results to one value of the type of its output argument. If that fails, or
  // the operand does not parse below, the condition is false, even for NotEqual.
  if (!generic_condition_detail::Fold(m_Aggregation, m_result, &value)) return false;
  // The property that was found parses the operand, so its type decides how the text is read.
  if (m_result.GetProperty()->ParseValue(&operand, m_Operand.c_str()) == nullptr) return false;
  return CompareInt32(value, operand);
}

bool GenericQueryCondition::EvaluateUInt64() const {
  KIV::uint64 value = 0;
  KIV::uint64 operand = 0;
  if (!generic_condition_detail::Fold(m_Aggregation, m_result, &value)) return false;
  // Parsed straight into 64 bits, so large values lose nothing on either side of the comparison.
  if (m_result.GetProperty()->ParseValue(&operand, m_Operand.c_str()) == nullptr) return false;
  return CompareUInt64(value, operand);
}

bool GenericQueryCondition::EvaluateReal() const {
  float value = 0.0f;
  float operand = 0.0f;
  if (!generic_condition_detail::Fold(m_Aggregation, m_result, &value)) return false;
  if (m_result.GetProperty()->ParseValue(&operand, m_Operand.c_str()) == nullptr) return false;
  return CompareReal(value, operand);
}

// Tests equality for the types that are not folded, looking at the first result only. The known
// flag tells "different" apart from "a type not handled here"; Evaluate needs that distinction
// before it may invert the answer for NotEqual.
bool GenericQueryCondition::Matches(bool* known) const {
  using generic_condition_detail::LoadValue;
  const KIV::Metadata::Property* property = m_result.GetProperty();
  const void* first = m_result.GetResult(0);
  *known = true;
  switch (property->GetXmlType()) {
    case KIV::Metadata::kXmlBool: {
      bool operand = false;
      // Known stays true here, so an operand that does not parse counts as different.
      if (property->ParseValue(&operand, m_Operand.c_str()) == nullptr) return false;
      // Loaded as a byte, not as a bool, so that each nonzero value counts as true; a bool holding
      // anything but 0 or 1 would be undefined.
      return (LoadValue<KIV::uint8>(first) != 0) == operand;
    }
    case KIV::Metadata::kXmlText: {
      // Declared here because text may point into it until the comparison is done.
      KIV::TString<char> fixed;
      const char* text = generic_condition_detail::NarrowText(first, property, &fixed);
      return KIV::Metadata::TextCodec::EqualsNoCase(m_Operand.c_str(), text);  // ASCII letters only
    }
    case KIV::Metadata::kXmlWideText: {
      const char16_t* text = LoadValue<const char16_t*>(first);
      // The operand is kept as narrow text and has to be widened before the two can be compared.
      const KIV::TString<char16_t> operand = KIV::TString<char16_t>::FromNarrow(m_Operand.c_str());
      return WStrCompareNoCase(text != nullptr ? text : u"", operand.c_str()) == 0;
    }
    case KIV::Metadata::kXmlEnum: {
      const KIV::Metadata::Type* handler = property->GetTypeHandler();
      KIV::int32 operand = 0;
      // The type handler turns the operand's name into its number, so numbers are compared, not
      // spellings. Without a handler no name can be resolved.
      if (handler == nullptr || handler->FromString(&operand, m_Operand.c_str(), property) == nullptr) return false;
      return LoadValue<KIV::int32>(first) == operand;
    }
    default: break;
  }
  *known = false;
  return false;
}

bool GenericQueryCondition::Evaluate() {
  const KIV::Metadata::Property* property = m_result.GetProperty();
  // The code below dereferences property and reads result 0 unchecked, so this test has to stay
  // first. With no results the condition is false whatever the comparison, NotEqual included.
  if (m_result.IsEmpty() || property == nullptr) return false;

  // Handled before the switch on the type, because the number of results does not depend on what
  // the property holds; Count thus works for text or enums too.
  if (m_Aggregation == Count) {
    int operand = 0;
    // Reads a leading number and ignores what follows it: "3 items" gives 3, while "items" makes
    // the condition false.
    if (std::sscanf(m_Operand.c_str(), "%d", &operand) != 1) return false;
    // Compared signed: a count is never negative, so "more than -1" holds for every count.
    return CompareInt32(m_result.GetNumOfResults(), operand);
  }

  // These types have an order and can be aggregated over all results; the others go on to an
  // equality test on the first result.
  switch (property->GetXmlType()) {
    case KIV::Metadata::kXmlInt:
    case KIV::Metadata::kXmlHash: return EvaluateInt();
    case KIV::Metadata::kXmlUInt64: return EvaluateUInt64();
    case KIV::Metadata::kXmlReal: return EvaluateReal();
    default: break;
  }

  bool known = false;
  const bool equal = Matches(&known);
  // Only NotEqual inverts the answer; with any other comparison, these types are tested for
  // equality.
  if (known) return m_Comparison == NotEqual ? !equal : equal;

  if (generic_condition_detail::IsObjectIdProperty(property)) {
    // Identifiers are only tested for being the same, so the ordering comparisons do not hold for
    // them.
    if (m_Comparison != Equal && m_Comparison != NotEqual) return false;
    CObjectId value;
    // The stored identifier is read as its low half with the high half directly behind it. Copying
    // bytes makes no demand on the alignment of the result's address.
    std::memcpy(&value.m_low, m_result.GetResult(0), sizeof(value.m_low));
    std::memcpy(&value.m_high, static_cast<const char*>(m_result.GetResult(0)) + sizeof(value.m_low),
                sizeof(value.m_high));
    const bool same = value == CObjectId(m_Operand);
    return m_Comparison == Equal ? same : !same;
  }
  // A type with no comparison of its own counts as different from every operand.
  return m_Comparison == NotEqual;
}

// --- composites

GenericCompositeCondition::~GenericCompositeCondition() {
  // The composite owns its children, so a condition must not be added to two composites or
  // destroyed elsewhere. Null entries are harmless, as DestroyGenericCondition returns on null.
  for (GenericCondition* sub : m_SubCondition) DestroyGenericCondition(sub);
  m_SubCondition.Free();
}

const CObjectId* GenericCompositeCondition::GetConditionType() const { return &GetGenericCompositeConditionId(); }

bool GenericCompositeCondition::Init() {
  bool all = true;
  for (GenericCondition* sub : m_SubCondition) {
    // Does not stop at the first failure, so the children after it are initialised as well. A null
    // child counts as a failure; a composite without children succeeds.
    if (sub == nullptr || !sub->Init()) all = false;
  }
  return all;
}

void GenericCompositeCondition::Update() {
  // Reaches every child, including those that a later Evaluate may skip by stopping early, so no
  // child is left with older results than its siblings.
  for (GenericCondition* sub : m_SubCondition) {
    if (sub != nullptr) sub->Update();
  }
}

// Null is not refused here, which is why the loops over the children test for it.
bool GenericCompositeCondition::AddSubCondition(GenericCondition* sub) { return m_SubCondition.PushBack(sub); }

const CObjectId* NotGenericCondition::GetConditionType() const { return &GetNotConditionId(); }
bool NotGenericCondition::Evaluate() {
  // Negates the first child alone and ignores further ones. A missing or null child counts as
  // false, so its negation is true.
  if (m_SubCondition.IsEmpty()) return true;
  GenericCondition* first = m_SubCondition[0];
  return first == nullptr || !first->Evaluate();
}

const CObjectId* AndGenericCondition::GetConditionType() const { return &GetAndConditionId(); }
bool AndGenericCondition::Evaluate() {
  // Stops at the first child that fails, and a null child counts as failing. Without children the
  // answer is true.
  for (GenericCondition* sub : m_SubCondition) {
    if (sub == nullptr || !sub->Evaluate()) return false;
  }
  return true;
}

const CObjectId* OrGenericCondition::GetConditionType() const { return &GetOrConditionId(); }
bool OrGenericCondition::Evaluate() {
  // Stops at the first child that holds and passes over null ones. Without children the answer is
  // false.
  for (GenericCondition* sub : m_SubCondition) {
    if (sub != nullptr && sub->Evaluate()) return true;
  }
  return false;
}

// --- reflection

// The records are polymorphic; g++ gives the right member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

const KIV::Metadata::Enum* GetEnumMetadata(GenericQueryCondition::Aggregation) {
  // The function's unnamed parameter only selects the overload for this enum type. The table is
  // static, so it remains valid for as long as s_enum may refer to it.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"NoAggregation", 0}, {"Sum", 1}, {"Max", 2}, {"Min", 3}, {"Count", 4},
  };
  // The last argument is the number of entries in kItems and has to change with the table.
  static const KIV::Metadata::Enum s_enum("GenericQueryCondition::Aggregation", kItems, 5);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(GenericQueryCondition::Comparison) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Undefined", 0}, {"Greater", 1}, {"GreaterOrEqual", 2}, {"Less", 3},
      {"LessOrEqual", 4}, {"Equal", 5}, {"NotEqual", 6},
  };
  static const KIV::Metadata::Enum s_enum("GenericQueryCondition::Comparison", kItems, 7);
  return &s_enum;
}

KIV::Metadata::Class* GenericCondition::GetMetadata() {
  // The base passes 0 as its identifier and cannot be created from data. The 1 matches the single
  // property added below.
  return DescribeClass<GenericCondition, 1, kNotCreatable>(
      {"GenericCondition", nullptr, 0, "ConditionType"}, [](ClassProperties& p) {
        // The type comes from a method instead of a stored member, so it is registered through a
        // getter and has no offset.
        p.AddGetter<GUInt64, GenericCondition>("ConditionType", &GenericCondition::GetConditionType, false);
      });
}

KIV::Metadata::Class* GenericQueryCondition::GetMetadata() {
  // Asking for the parent's metadata here builds the parent first, so the classes may be requested
  // in any order. The template argument 4 matches the four properties added below.
  return DescribeClass<GenericQueryCondition, 4>(
      {"GenericQueryCondition", GenericCondition::GetMetadata(), GetGenericQueryConditionId().ToUInt64()},
      [](ClassProperties& p) {
        p.Add<Aggregation>("Aggregation", offsetof(GenericQueryCondition, m_Aggregation), sizeof(Aggregation), false);
        p.Add<Comparison>("Comparison", offsetof(GenericQueryCondition, m_Comparison), sizeof(Comparison), false);
        p.Add<GString>("Operand", offsetof(GenericQueryCondition, m_Operand), sizeof(GString), false);
        p.Add<GString>("Query", offsetof(GenericQueryCondition, m_Query), sizeof(GString));
      });
}

KIV::Metadata::Class* GenericCompositeCondition::GetMetadata() {
  // Not creatable itself; it exists to give its three derived classes their common SubCondition
  // array.
  return DescribeClass<GenericCompositeCondition, 1, kNotCreatable>(
      {"GenericCompositeCondition", GenericCondition::GetMetadata(), GetGenericCompositeConditionId().ToUInt64()},
      [](ClassProperties& p) {
        p.AddArray<GenericCondition*>("SubCondition", offsetof(GenericCompositeCondition, m_SubCondition),
                                      sizeof(KIV::CGrowableArray<GenericCondition*>), false);
      });
}

// The three composites add nothing but their class.
#define GENERIC_COMPOSITE_METADATA(Type, Name, Id)                                                            \
  KIV::Metadata::Class* Type::GetMetadata() {                                                                 \
    static KIV::Metadata::ActionContainer<Type> s_actions;                                                    \
    static KIV::Metadata::InstancerImpl<Type> s_instancer;                                                    \
    static KIV::Metadata::Class s_class(sizeof(Type), nullptr, 0, Name, GenericCompositeCondition::GetMetadata(), \
                                        Id().ToUInt64(), nullptr, &s_instancer, &s_actions);                  \
    return &s_class;                                                                                          \
  }
// The last argument is a function's name, not a call: the macro calls it inside GetMetadata, so
// the identifier is built only when the class is first described.
GENERIC_COMPOSITE_METADATA(NotGenericCondition, "Not", GetNotConditionId)
GENERIC_COMPOSITE_METADATA(AndGenericCondition, "And", GetAndConditionId)
GENERIC_COMPOSITE_METADATA(OrGenericCondition, "Or", GetOrConditionId)
#undef GENERIC_COMPOSITE_METADATA

#pragma GCC diagnostic pop

// Start-up objects: the six classes are known by name before any data is read.
KIV::Metadata::Class* g_pGenericConditionMetadata = GenericCondition::GetMetadata();
// What matters in these lines is the call: each one builds its class record at start-up. Since
// every GetMetadata fetches its parent itself, their order is free.
KIV::Metadata::Class* g_pGenericQueryConditionMetadata = GenericQueryCondition::GetMetadata();
KIV::Metadata::Class* g_pGenericCompositeConditionMetadata = GenericCompositeCondition::GetMetadata();
KIV::Metadata::Class* g_pNotGenericConditionMetadata = NotGenericCondition::GetMetadata();
KIV::Metadata::Class* g_pAndGenericConditionMetadata = AndGenericCondition::GetMetadata();
KIV::Metadata::Class* g_pOrGenericConditionMetadata = OrGenericCondition::GetMetadata();

namespace {
// The name is private to this unit; other code reaches the context through QueryConditionLog.
const KIV::LogContext g_QueryConditionLog("/DB/QueryCondition");
}  // namespace

const KIV::LogContext& QueryConditionLog() { return g_QueryConditionLog; }
