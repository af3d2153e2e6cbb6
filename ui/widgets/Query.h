#pragma once
// UI::Query: a query text that widgets, layouts and behaviours embed and run against the metadata
// registry. The engine query is compiled from the text on the first execution, against the context of
// that first call, and stays bound to it; setting a new text makes the next execution compile again.
// Reflected as the type "UIQuery": written as its text, compared by text.
#include "kiv/core/TString.h"
#include "kiv/meta/MetadataQuery.h"

namespace KIV {
class MetadataRegistryContext;
class MetadataQueryResult;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace UI {

class Query {
 public:
  Query() = default;
  ~Query();
  // A copy holds the text only: it compiles on its own first execution.
  Query(const Query& other) : m_Text(other.m_Text) {}
  Query& operator=(const Query& other);

  bool IsSet() const { return !m_Text.IsEmpty(); }
  void SetText(const char* text);
  const char* GetText() const { return m_Text.c_str(); }
  bool IsInitialised() const { return m_bInitialised; }

  // Runs the query into result; false when the text is empty or nothing was found.
  bool Execute(KIV::MetadataQueryResult& result, const KIV::MetadataRegistryContext* context);

  // The reflected type "UIQuery", built on first use.
  static const KIV::Metadata::Class* GetMetadata();

 private:
  KIV::TString<char> m_Text;
  KIV::MetadataQuery m_Query;
  bool m_bInitialised = false;
};

// The first result of a query as text (its type handler's text form, at most 511 characters); false
// when the query is empty, finds nothing or the value does not print.
bool QueryResultText(const KIV::MetadataQueryResult& result, char* out, int outSize);
// The same for result index.
bool QueryResultText(const KIV::MetadataQueryResult& result, int index, char* out, int outSize);
// The first result as a float: a float or integer value directly, any other value through its text;
// false without a result or for a value that is not a finite number.
bool QueryResultFloat(const KIV::MetadataQueryResult& result, float& out);

}  // namespace UI
