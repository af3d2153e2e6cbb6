#pragma once
// The program's layer over the engine's metadata queries: a result kept with the registry context it
// came from, queries run against an object's registry context, and the test for a property of a
// registered record.
//
// An object with a registry context is an object whose first member is a pointer to a
// KIV::MetadataRegistryContext (page controllers, data providers); MetadataRegistryHandle is that
// first member, and the functions below read it.
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"

struct MetadataRegistryHandle {
  KIV::MetadataRegistryContext* m_pContext = nullptr;
};

class QueryResultHolder {
 public:
  QueryResultHolder() = default;

  void SetContext(KIV::MetadataRegistryContext* context) { m_pContext = context; }
  KIV::MetadataRegistryContext* GetContext() const { return m_pContext; }
  KIV::MetadataQueryResult& GetResult() { return m_result; }
  const KIV::MetadataQueryResult& GetResult() const { return m_result; }

  // Runs text relative to element index of this holder's result, into target: target takes this
  // holder's context; the query is class-rooted on the structure class of the result's property,
  // resolved against the element's dynamic type, and starts at the element. A missing element or a
  // result whose values are not records leaves target's result empty. True when something was found.
  bool QueryElement(const char* text, QueryResultHolder& target, int index) const;

  KIV::MetadataRegistryContext* m_pContext = nullptr;
  KIV::MetadataQueryResult m_result;
};

// Stores object's context in holder (none for a null object) and runs text as a query over that
// context (without one: over the global registry) into the holder's result. True when something was
// found; whatever was found (possibly nothing) is the holder's result.
bool ExecuteMetadataQuery(const MetadataRegistryHandle* object, const char* text, QueryResultHolder& holder);

// Whether object's context holds an entry named entryName (KIV::Hash64 of it) whose class has a
// property named propertyName. False for an object without a context, without hashing anything.
bool MetadataRegistryHasProperty(const MetadataRegistryHandle* object, const char* entryName,
                                 const char* propertyName);
