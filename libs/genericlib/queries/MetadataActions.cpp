/*
 * Reaches an object either by hashing a plain name for a registry lookup or by running a path
 * query, then asks that object's class for the action and invokes it.
 */
#include "genericlib/queries/MetadataActions.h"

#include <cstring>

#include "kiv/core/Hash.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"

bool InvokeMetadataAction(const char* objectPath, const char* actionName) {
  if (objectPath == nullptr) return false;
  if (std::strchr(objectPath, '/') == nullptr) {
    void* object = nullptr;
    const KIV::Metadata::Class* cls = nullptr;
    if (!KIV::MetadataRegistry::s_oSingleton.FindEntry(KIV::Hash64(objectPath), &object, &cls) || cls == nullptr) {
      return false;
    }
    const KIV::Metadata::Action* action = cls->GetAction(actionName);
    return action != nullptr && action->Invoke(object);
  }
  const KIV::MetadataQuery query(objectPath, nullptr);
  KIV::MetadataQueryResult result;
  if (!query.Execute(result)) return false;
  const KIV::Metadata::Property* property = result.GetProperty();
  // A result without a property, or a property without a class, ends the call, as there is no
  // class to search.
  const KIV::Metadata::Class* structure = property != nullptr ? property->GetClass() : nullptr;
  if (structure == nullptr) return false;
  void* first = result.GetResult(0);
  // The property's declared class may be only a base, so the lookup uses the class resolved for
  // the object itself.
  const KIV::Metadata::Class* cls = structure->ResolveType(first, nullptr);
  const KIV::Metadata::Action* action = cls != nullptr ? cls->GetAction(actionName) : nullptr;
  return action != nullptr && action->Invoke(first);
}
