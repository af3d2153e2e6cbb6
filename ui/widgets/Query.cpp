/*
 * Compiles query texts on demand, describes them to the reflection system as text, and converts
 * results to strings or floats. Changing the text only drops a flag, which Execute checks before
 * it runs the engine query. The result helpers work on any query result: they reach the value
 * through its property's type handler, so they need no knowledge of the record.
 */
#include "ui/widgets/Query.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

namespace UI {

namespace {

// The "UIQuery" type: a class of its own so that it can stand as the structure class of a query key,
// as the text types do.
class QueryTypeHandler final : public KIV::Metadata::Class {
 public:
  QueryTypeHandler()
      : KIV::Metadata::Class(sizeof(Query), nullptr, 0, "UIQuery", nullptr, 0, nullptr, nullptr, nullptr) {}

  void* FromString(void* target, const char* text, const KIV::Metadata::Property*) const override {
    if (target == nullptr) return nullptr;
    static_cast<Query*>(target)->SetText(text != nullptr ? text : "");
    return target;
  }
  bool ToString(const void* value, char* out, int outSize, const KIV::Metadata::Property*) const override {
    if (value == nullptr) return KIV::Metadata::NoText(out, outSize);
    return KIV::Metadata::CopyText(static_cast<const Query*>(value)->GetText(), out, outSize);
  }
  // Both values must be non-null here, unlike in ToString; the order is strcmp's, so case counts.
  int Compare(const void* a, const void* b, const KIV::Metadata::Property*) const override {
    const int c = std::strcmp(static_cast<const Query*>(a)->GetText(), static_cast<const Query*>(b)->GetText());
    if (c == 0) return KIV::Metadata::kCompareEqual;
    return c > 0 ? KIV::Metadata::kCompareGreater : KIV::Metadata::kCompareLess;
  }
};

}  // namespace

Query::~Query() { m_Query.Clear(); }

Query& Query::operator=(const Query& other) {
  // Self-assignment would hand m_Text its own buffer and force a needless compile.
  if (this != &other) SetText(other.GetText());
  return *this;
}

void Query::SetText(const char* text) {
  m_Text = text != nullptr ? text : "";
  // m_Query is left as it is; the next Execute calls Init with the new text.
  m_bInitialised = false;
}

bool Query::Execute(KIV::MetadataQueryResult& result, const KIV::MetadataRegistryContext* context) {
  if (!IsSet()) return false;
  if (!m_bInitialised) {
    m_Query.Init(m_Text.c_str(), context);
    // Set even when the text does not compile, so a bad query fails cheaply at IsValid until
    // SetText changes it.
    m_bInitialised = true;
  }
  if (!m_Query.IsValid()) return false;
  return m_Query.Execute(result);
}

const KIV::Metadata::Class* Query::GetMetadata() {
  // A local static is built once and keeps its address for the rest of the run.
  static const QueryTypeHandler s_type;
  return &s_type;
}

bool QueryResultText(const KIV::MetadataQueryResult& result, char* out, int outSize) {
  return QueryResultText(result, 0, out, outSize);
}

bool QueryResultText(const KIV::MetadataQueryResult& result, int index, char* out, int outSize) {
  // Done before the checks, so the early returns leave an empty string rather than old buffer
  // contents.
  if (out != nullptr && outSize > 0) out[0] = '\0';
  if (index < 0 || index >= result.GetNumOfResults()) return false;
  const KIV::Metadata::Property* property = result.GetProperty();
  const KIV::Metadata::Type* handler = property != nullptr ? property->GetTypeHandler() : nullptr;
  const void* value = result.GetVoidPtr(index);
  if (handler == nullptr || value == nullptr) return false;
  return handler->ToString(value, out, outSize, property);
}

bool QueryResultFloat(const KIV::MetadataQueryResult& result, float& out) {
  if (result.GetNumOfResults() <= 0) return false;
  const KIV::Metadata::Property* property = result.GetProperty();
  const void* value = result.GetVoidPtr(0);
  if (property == nullptr || value == nullptr) return false;
  const KIV::Metadata::Type* handler = property->GetTypeHandler();
  float read = 0.0f;
  // The built-in types are recognised by the address of their single handler instance.
  if (handler == KIV::Metadata::MetadataTypeHandler<KIV::GReal>::Instance()) {
    read = *static_cast<const float*>(value);
  } else if (handler == KIV::Metadata::MetadataTypeHandler<KIV::GInt>::Instance()) {
    // Integers beyond 2^24 can be rounded: 16777217 reads as 16777216.
    read = static_cast<float>(*static_cast<const KIV::int32*>(value));
  } else {
    char text[512];
    if (!QueryResultText(result, text, sizeof text)) return false;
    char* end = nullptr;
    // strtof takes a leading number and ignores the rest, so "12px" reads as 12; text without one
    // leaves end at text.
    read = std::strtof(text, &end);
    if (end == text) return false;
  }
  if (!std::isfinite(read)) return false;
  // Written only on success, so a caller's default survives every failure.
  out = read;
  return true;
}

}  // namespace UI
