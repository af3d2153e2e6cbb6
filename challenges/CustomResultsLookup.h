#pragma once
// The mode records of a vehicle's custom results: the first record of class R under an Id, made and
// appended when there is none. A record of another class under the same Id is not taken.
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"

template <class R, class... Args>
R* FindOrCreateCustomResults(CustomVehicleResultsList& list, const CObjectId& id, Args&&... args) {
  for (CustomVehicleResults* results : list) {
    if (results != nullptr && results->GetId() == id && results->GetClassID().IsA(R::GetStaticClassID())) {
      return static_cast<R*>(results);
    }
  }
  R* created = MemNew<R>(id, static_cast<Args&&>(args)...);
  if (created == nullptr) return nullptr;
  if (!list.PushBack(created)) {
    DeleteCustomVehicleResults(created);
    return nullptr;
  }
  return created;
}
