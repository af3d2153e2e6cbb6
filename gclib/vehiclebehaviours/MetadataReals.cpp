/*
 * Resolves a query text to the address of a float held in the metadata registry, giving null as
 * soon as a step fails, so the caller has one pointer to test.
 */
#include "gclib/vehiclebehaviours/MetadataReals.h"

#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

float* FindRealProperty(const char* text) {
  if (text == nullptr) return nullptr;
  KIV::MetadataQuery query;
  if (!query.Init(text, static_cast<const KIV::MetadataRegistryContext*>(nullptr))) return nullptr;
  KIV::MetadataQueryResult result;
  if (!query.Execute(result) || result.IsEmpty()) return nullptr;
  const KIV::Metadata::Property* property = result.GetProperty();
  // The handler is compared by address; the cast below would otherwise read another type's bytes
  // as a float.
  if (property == nullptr || property->GetTypeHandler() != KIV::Metadata::MetadataTypeHandler<KIV::GReal>::Instance()) return nullptr;
  return static_cast<float*>(result.GetResult(0));
}
