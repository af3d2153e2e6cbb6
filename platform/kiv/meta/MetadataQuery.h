#pragma once
// KIV::MetadataQuery: a path into reflected records, and its condition form.
//
// Query texts
//
//   query     := segment { '/' segment }
//   segment   := name { selector }
//   selector  := '[' digits ']'                 the element of that index (0 is the first)
//              | '[' condition ']'              the elements (records) for which condition holds
//   name      := one or more characters other than '/', '[', ']'
//
// A query runs from a root:
//   - registry-rooted (Init with a registry context, or with none: the global registry): the first
//     segment is the name of a registry entry (names may hold dots: "GameLogic.Containers.Championship.
//     Results"), looked up when the query runs; the entry's object is the first record;
//   - class-rooted (Init with a class): the start instance given to Execute is the first record and
//     every segment names a member.
// Each further segment names a property of the record it is applied to; the record's dynamic class
// (Class::ResolveType) is asked, so members of derived classes are found. A property with several
// elements (growable arrays, fixed arrays) yields all of them unless a selector picks some; a
// structure held by pointer yields the object (null pointers are skipped). Several records give
// their elements one after another, in order. A segment after a value that is not a record finds
// nothing.
//
// Examples: "Career.TextNews" (the entry's object), "Controller/Visible", "MyZE/XPStats/
// IsChampionshipEnded", "Race.SplineHelperRaceElement/Settings[0]/Active[1]",
// "Race.VehicleManager/Vehicles[m_iVehicleIndex=2]/Speed".
//
// Conditions (event filters, selectors, generic conditions)
//
//   condition  := or
//   or         := and { ('|' | "||") and }
//   and        := unary { ('&' | "&&") unary }
//   unary      := '!' unary | '(' condition ')' | comparison
//   comparison := path op value
//   op         := "=" | "==" | "!=" | "<" | "<=" | ">" | ">="
//   path       := member { '/' member }        member := name { '[' digits ']' }
//   value      := '...' or "..." (taken as written, no escapes)
//               | bare text up to '&', '|', ')' or the end, blanks around it removed
// Blanks (space, tab) between the parts are ignored. A comparison reads the values at the path in
// the record and compares each with the value text converted by the property's type handler
// (numbers, identifiers from names, enumeration items, texts as written); it holds when at least one
// of them stands in the relation. A path that finds nothing, a value the handler cannot read and a
// property without a type handler (records) make it false.
//
// Failures are results: a text that does not parse leaves the query (condition) invalid, and an
// invalid query finds nothing (an invalid condition is never satisfied). Nothing here throws.
#include <cstddef>

#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"

namespace KIV {
namespace Metadata {
class Class;
class Property;
}  // namespace Metadata

namespace metadata_query_detail {
struct Path;
struct ConditionNode;
}  // namespace metadata_query_detail

class KIV_API MetadataQuery {
 public:
  class Condition;

  MetadataQuery();
  // Init(text, context) / Init(text, startClass) at construction.
  MetadataQuery(const char* text, const MetadataRegistryContext* context);
  MetadataQuery(const char* text, const Metadata::Class* startClass);
  // A literal null root means "no context": the global registry.
  MetadataQuery(const char* text, std::nullptr_t) : MetadataQuery(text, static_cast<const MetadataRegistryContext*>(nullptr)) {}
  ~MetadataQuery();
  // A copy is a query of its own, compiled again from the same text and root.
  MetadataQuery(const MetadataQuery& other);
  MetadataQuery& operator=(const MetadataQuery& other);

  // Compiles text as a registry-rooted query over context (null: the global registry, looked up
  // when the query runs). The context is kept by address and must outlive the query. True when the
  // text parses.
  bool Init(const char* text, const MetadataRegistryContext* context = nullptr);
  // Compiles text as a class-rooted query: Execute's start instance is an object of startClass.
  bool Init(const char* text, const Metadata::Class* startClass);
  bool Init(const char* text, std::nullptr_t) { return Init(text, static_cast<const MetadataRegistryContext*>(nullptr)); }
  // Back to the default state: no text, invalid.
  void Clear();

  bool IsValid() const { return m_path != nullptr; }
  const char* GetText() const { return m_text.c_str(); }

  // Empties result and fills it with what the query finds (for a class-rooted query, starting at
  // startInstance; a registry-rooted query ignores it). True when something was found.
  bool Execute(MetadataQueryResult& result, void* startInstance = nullptr) const;

  // The values at path (class-rooted) in object, into result. True when something was found.
  static bool GetData(const Metadata::Class* cls, void* object, const char* path, MetadataQueryResult& result);
  // Writes valueText, converted by the property's type handler, into every value at path in object.
  // Values computed by getters, texts held by pointer and records cannot be written. True when at
  // least one value was written.
  static bool SetData(const Metadata::Class* cls, void* object, const char* path, const char* valueText);
  // The same for every value this query finds.
  bool SetData(const char* valueText, void* startInstance = nullptr) const;

 private:
  enum class Root : uint8 { kNone, kRegistry, kClass };

  bool Compile(const char* text);

  TString<char> m_text;
  metadata_query_detail::Path* m_path = nullptr;
  const MetadataRegistryContext* m_context = nullptr;
  const Metadata::Class* m_class = nullptr;
  Root m_root = Root::kNone;
};

// A condition over one record class (event filters: "m_ParticipantId=Player0").
class KIV_API MetadataQuery::Condition {
 public:
  // Never satisfied.
  Condition();
  Condition(const Metadata::Class* recordClass, const char* text, int flags = 0);
  // Deletes the node tree.
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Compiles text for records of recordClass (the text is copied). Flags are kept for the caller;
  // none has a meaning yet. True when the text parses and the class is not null.
  bool Init(const Metadata::Class* recordClass, const char* text, int flags = 0);
  bool IsValid() const { return m_root != nullptr && m_class != nullptr; }

  // Whether record (an object of the class, or of a class derived from it) satisfies the condition.
  // False for a null record or an invalid condition. Only reads: safe from any thread.
  bool IsSatisfied(const void* record, int flags = 0) const;

  const char* GetText() const { return m_text.c_str(); }
  const Metadata::Class* GetClass() const { return m_class; }
  int GetFlags() const { return m_flags; }

 private:
  void Release();

  TString<char> m_text;
  metadata_query_detail::ConditionNode* m_root = nullptr;
  const Metadata::Class* m_class = nullptr;
  int m_flags = 0;
};

}  // namespace KIV
