#include "cameralib/BehaviourCollection.h"

#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace cameralib {

using Handler = CGrowableArrayCollectionHandler<CZL_Behaviour::SZL_Params>;

int Handler::GetCount(const void* collection) const {
  return collection != nullptr ? static_cast<const Records*>(collection)->Count() : 0;
}

bool Handler::GetElement(void* collection, int index, const KIV::Metadata::Class** outClass, void** outObject) const {
  auto* records = static_cast<Records*>(collection);
  if (records == nullptr || index < 0 || index >= records->Count()) return false;
  if (outClass != nullptr) *outClass = GetElementClass();
  if (outObject != nullptr) *outObject = (*records)[index];
  return true;
}

const KIV::Metadata::Class* Handler::GetElementClass() const { return CZL_Behaviour::SZL_Params::GetMetadata(); }

bool Handler::InsertElement(void* collection, int index, const KIV::Metadata::Class* cls) const {
  auto* records = static_cast<Records*>(collection);
  if (records == nullptr || index < 0 || index > records->Count()) return false;
  const KIV::Metadata::Class* recordClass = cls != nullptr ? cls : GetElementClass();
  const KIV::Metadata::Instancer* instancer = recordClass->GetInstancer();
  if (instancer == nullptr) return false;
  // Only classes of behaviour records may be inserted: the list holds nothing else.
  bool isBehaviourRecord = false;
  for (const KIV::Metadata::Class* c = recordClass; c != nullptr && !isBehaviourRecord; c = c->GetParent()) {
    isBehaviourRecord = c == GetElementClass();
  }
  if (!isBehaviourRecord) return false;
  auto* record = static_cast<CZL_Behaviour::SZL_Params*>(instancer->Create());
  if (record == nullptr) return false;
  if (!records->Insert(index, record)) {
    instancer->Destroy(record);
    return false;
  }
  return true;
}

bool Handler::RemoveElement(void* collection, int index) const {
  auto* records = static_cast<Records*>(collection);
  if (records == nullptr || index < 0 || index >= records->Count()) return false;
  return records->EraseAt(index);
}

const Handler& Handler::Instance() {
  static const Handler s_handler;
  return s_handler;
}

void RegisterBehaviourListHandler(const KIV::Metadata::Property* behaviourList) {
  if (behaviourList == nullptr) return;
  if (KIVUtilities::CollectionHandlerRegistry* registry = KIVUtilities::CollectionHandlerRegistry::GetInstance()) {
    registry->Register(behaviourList, &Handler::Instance());
  }
}

}  // namespace cameralib
