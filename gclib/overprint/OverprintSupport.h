#pragma once
// What the 3D overprint's behaviours share: their class identifiers (the hash
// of the class name), the typed reading of a query's first result, and their
// log context.
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "ui/widgets/Query.h"

#define OVERPRINT3D_DEFINE_ID(NAME)                                            \
  const KIV::uint64 &NAME::StaticClassId() {                                   \
    static const KIV::uint64 s_id = KIV::Hash64(#NAME);                        \
    return s_id;                                                               \
  }                                                                            \
  const KIV::uint64 &NAME::GetClassId() const { return StaticClassId(); }

namespace Overprint3D {

// The first result of a query when it is a reflected member of exactly type T,
// else null.
template <class T> const T *TypedResult(UI::Query &query) {
  if (!query.IsSet())
    return nullptr;
  KIV::MetadataQueryResult result;
  if (!query.Execute(result, KIV::MetadataRegistry::GetInstance()) ||
      result.IsEmpty())
    return nullptr;
  const KIV::Metadata::Property *property = result.GetProperty();
  if (property == nullptr ||
      property->GetTypeHandler() !=
          KIV::Metadata::MetadataTypeHandler<T>::Instance()) {
    return nullptr;
  }
  return static_cast<const T *>(result.GetVoidPtr(0));
}

inline const KIV::LogContext &Log() {
  static const KIV::LogContext log("/UI/Overprint3D");
  return log;
}

} // namespace Overprint3D
