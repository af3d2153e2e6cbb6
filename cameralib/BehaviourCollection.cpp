/*
 * Lets reflection code count, read, insert and remove elements of growable arrays that it knows
 * only as untyped pointers. One template serves both storage forms and picks the form at compile
 * time. The registration functions at the end look up an array's property by name and tie the
 * matching handler to it, so property name and template argument must describe the same array.
 */
#include "cameralib/BehaviourCollection.h"

#include <type_traits>

#include "cameralib/Behaviour.h"
#include "cameralib/Camera.h"
#include "cameralib/CameraSet.h"
#include "cameralib/KeyFramedFunction.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace cameralib {

namespace {

// Must agree with how the records declare their arrays: the methods cast the untyped collection to
// ArrayOf<T>, and a wrong answer here would make them read keys as pointers or pointers as keys.
template <class T>
constexpr bool kStoredInline = std::is_same_v<T, KeyFramedFunction_GReal::KeyFrame> ||
                               std::is_same_v<T, KeyFramedFunction_GVector3::KeyFrame>;

template <class T>
using ArrayOf = KIV::CGrowableArray<std::conditional_t<kStoredInline<T>, T, T*>>;

}  // namespace

template <class T>
int CGrowableArrayCollectionHandler<T>::GetCount(const void* collection) const {
  return collection != nullptr ? static_cast<const ArrayOf<T>*>(collection)->Count() : 0;
}

template <class T>
bool CGrowableArrayCollectionHandler<T>::GetElement(void* collection, int index, const KIV::Metadata::Class** outClass,
                                                    void** outObject) const {
  auto* elements = static_cast<ArrayOf<T>*>(collection);
  // The count itself is refused here but accepted by InsertElement, where it means append: with 3
  // elements, 0 to 2 can be read and 0 to 3 inserted at.
  if (elements == nullptr || index < 0 || index >= elements->Count()) return false;
  if (outClass != nullptr) *outClass = GetElementClass();
  if (outObject != nullptr) {
    // An inline key's address points into the array's own storage, so don't hold it across an
    // insertion or removal.
    if constexpr (kStoredInline<T>) {
      *outObject = &(*elements)[index];
    } else {
      *outObject = (*elements)[index];
    }
  }
  return true;
}

template <class T>
const KIV::Metadata::Class* CGrowableArrayCollectionHandler<T>::GetElementClass() const {
  return T::GetMetadata();
}

template <class T>
bool CGrowableArrayCollectionHandler<T>::InsertElement(void* collection, int index,
                                                       const KIV::Metadata::Class* cls) const {
  auto* elements = static_cast<ArrayOf<T>*>(collection);
  if (elements == nullptr || index < 0 || index > elements->Count()) return false;
  if constexpr (kStoredInline<T>) {
    (void)cls;
    return elements->Insert(index, T{});
  } else {
    const KIV::Metadata::Class* recordClass = cls != nullptr ? cls : GetElementClass();
    const KIV::Metadata::Instancer* instancer = recordClass->GetInstancer();
    if (instancer == nullptr) return false;
    // Only records of the element class may be inserted: the array holds nothing else.
    bool isElementRecord = false;
    // Walks up the parents by pointer comparison. The check comes before Create, so a refused
    // class leaves no record to destroy.
    for (const KIV::Metadata::Class* c = recordClass; c != nullptr && !isElementRecord; c = c->GetParent()) {
      isElementRecord = c == GetElementClass();
    }
    if (!isElementRecord) return false;
    auto* record = static_cast<T*>(instancer->Create());
    if (record == nullptr) return false;
    // A record that did not get into the array has no other holder, so the instancer that made it
    // destroys it here.
    if (!elements->Insert(index, record)) {
      instancer->Destroy(record);
      return false;
    }
    return true;
  }
}

template <class T>
bool CGrowableArrayCollectionHandler<T>::RemoveElement(void* collection, int index) const {
  auto* elements = static_cast<ArrayOf<T>*>(collection);
  if (elements == nullptr || index < 0 || index >= elements->Count()) return false;
  return elements->EraseAt(index);
}

template <class T>
const CGrowableArrayCollectionHandler<T>& CGrowableArrayCollectionHandler<T>::Instance() {
  // Static because the registry is handed this object's address.
  static const CGrowableArrayCollectionHandler s_handler;
  return s_handler;
}

// The method bodies live in this source file, so a new element type needs its own line here to
// link from elsewhere.
template class CGrowableArrayCollectionHandler<CZL_Behaviour::SZL_Params>;
template class CGrowableArrayCollectionHandler<CZL_Camera::SZL_Params>;
template class CGrowableArrayCollectionHandler<KeyFramedFunction_GReal::KeyFrame>;
template class CGrowableArrayCollectionHandler<KeyFramedFunction_GVector3::KeyFrame>;

namespace {
template <class T>
void RegisterHandler(const KIV::Metadata::Property* property) {
  if (property == nullptr) return;
  // Without a registry nothing is registered and the caller is not told, so it must exist before
  // these functions run.
  if (KIVUtilities::CollectionHandlerRegistry* registry = KIVUtilities::CollectionHandlerRegistry::GetInstance()) {
    registry->Register(property, &CGrowableArrayCollectionHandler<T>::Instance());
  }
}
}  // namespace

void RegisterBehaviourListHandler(const KIV::Metadata::Property* behaviourList) {
  RegisterHandler<CZL_Behaviour::SZL_Params>(behaviourList);
}

void RegisterCameraRecordHandlers() {
  RegisterHandler<CZL_Camera::SZL_Params>(CZL_CameraSet::SZL_Params::GetMetadata()->GetProperty("psCameras"));
  RegisterHandler<CZL_Behaviour::SZL_Params>(CZL_Camera::SZL_Params::GetMetadata()->GetProperty("m_oBehaviours"));
  RegisterHandler<KeyFramedFunction_GReal::KeyFrame>(KeyFramedFunction_GReal::GetMetadata()->GetProperty("m_KeyFrames"));
  RegisterHandler<KeyFramedFunction_GVector3::KeyFrame>(
      KeyFramedFunction_GVector3::GetMetadata()->GetProperty("m_KeyFrames"));
}

}  // namespace cameralib
