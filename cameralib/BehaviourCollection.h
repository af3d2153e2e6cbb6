#pragma once
// The collection handler through which the reflection layer lists and edits a camera record's
// behaviour records (a growable array of record pointers).
#include "cameralib/Behaviour.h"
#include "gamelibs/data/CollectionHandler.h"
#include "kiv/core/GrowableArray.h"

namespace cameralib {

template <class T>
class CGrowableArrayCollectionHandler;

template <>
class CGrowableArrayCollectionHandler<CZL_Behaviour::SZL_Params> final : public KIVUtilities::CollectionHandler {
 public:
  using Records = KIV::CGrowableArray<CZL_Behaviour::SZL_Params*>;

  int GetCount(const void* collection) const override;
  // False when index is not below the count; else the "Behaviour" class and the record.
  bool GetElement(void* collection, int index, const KIV::Metadata::Class** outClass, void** outObject) const override;
  const KIV::Metadata::Class* GetElementClass() const override;
  // A new record of cls (the "Behaviour" class when null) made by its instancer, inserted at index
  // (0 to count); false when the class cannot make one or the list cannot grow.
  bool InsertElement(void* collection, int index, const KIV::Metadata::Class* cls) const override;
  // Closes the gap and lowers the count; the record is not destroyed (its owner keeps it).
  bool RemoveElement(void* collection, int index) const override;

  // The one handler of the behaviour lists.
  static const CGrowableArrayCollectionHandler& Instance();
};

// Registers the handler for a camera record class's behaviour-list property ("m_oBehaviours").
void RegisterBehaviourListHandler(const KIV::Metadata::Property* behaviourList);

}  // namespace cameralib
