/*
 * Runs query texts over an object's registry context or from one element of an earlier result, and
 * tests registered classes for a property. Both query paths record the context in the holder they
 * fill, so a chain of results keeps its origin.
 */
#include "genericlib/queries/QueryResultHolder.h"

#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

bool QueryResultHolder::QueryElement(const char* text, QueryResultHolder& target, int index) const {
  target.m_pContext = m_pContext;
  void* element = m_result.GetResult(index);
  const KIV::Metadata::Property* property = m_result.GetProperty();
  const KIV::Metadata::Class* structure = property != nullptr ? property->GetClass() : nullptr;
  if (element == nullptr || structure == nullptr) {
    // Without this a target used before would still show its previous result after the failure.
    target.m_result.Clear();
    return false;
  }
  const KIV::Metadata::Class* cls = structure->ResolveType(element, nullptr);
  const KIV::MetadataQuery query(text, cls);
  return query.Execute(target.m_result, element);
}

bool ExecuteMetadataQuery(const MetadataRegistryHandle* object, const char* text, QueryResultHolder& holder) {
  holder.m_pContext = object != nullptr ? object->m_pContext : nullptr;
  // Reads the context back from the holder because object itself may be null here.
  const KIV::MetadataQuery query(text, static_cast<const KIV::MetadataRegistryContext*>(holder.m_pContext));
  return query.Execute(holder.m_result, nullptr);
}

bool MetadataRegistryHasProperty(const MetadataRegistryHandle* object, const char* entryName,
                                 const char* propertyName) {
  if (object == nullptr || object->m_pContext == nullptr) return false;
  const KIV::Metadata::Class* cls = nullptr;
  if (!object->m_pContext->FindEntry(KIV::Hash64(entryName), nullptr, &cls) || cls == nullptr) return false;
  return cls->GetProperty(propertyName) != nullptr;
}
