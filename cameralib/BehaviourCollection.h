#pragma once
// The collection handlers through which the reflection layer lists and edits the record arrays of
// camera records: a set's camera records and a camera's behaviour records (growable arrays of record
// pointers) and the key frames of the key-framed functions (growable arrays of keys stored inline).
#include "gamelibs/data/CollectionHandler.h"
#include "kiv/core/GrowableArray.h"

namespace KIV::Metadata {
class Property;
}

namespace cameralib {

// T is the element record; the arrays hold T* unless T is a key frame, whose arrays hold T itself.
template <class T>
class CGrowableArrayCollectionHandler final : public KIVUtilities::CollectionHandler {
 public:
  int GetCount(const void* collection) const override;
  // False when index is not below the count; else T's class and the element (the record a pointer
  // names, or the address of an inline key).
  bool GetElement(void* collection, int index, const KIV::Metadata::Class** outClass, void** outObject) const override;
  const KIV::Metadata::Class* GetElementClass() const override;
  // A new element inserted at index (0 to count): for pointer arrays a record of cls (T's class when
  // null; only T's class and classes derived from it) made by its instancer, for keys a new key.
  // False when nothing can be made or the array cannot grow.
  bool InsertElement(void* collection, int index, const KIV::Metadata::Class* cls) const override;
  // Closes the gap and lowers the count; a record is not destroyed (its owner keeps it).
  bool RemoveElement(void* collection, int index) const override;

  // The one handler of its kind.
  static const CGrowableArrayCollectionHandler& Instance();
};

// Registers the handler for a camera record class's behaviour-list property ("m_oBehaviours").
void RegisterBehaviourListHandler(const KIV::Metadata::Property* behaviourList);
// The four handlers of the camera records: "psCameras" of camera sets, "m_oBehaviours" of cameras and
// "m_KeyFrames" of the two key-framed functions.
void RegisterCameraRecordHandlers();

}  // namespace cameralib
