/*
 * Binds event handles to registry nodes that carry the race's vehicle parameters; without a
 * registry the handle becomes null.
 */
#include "gamelib/race/VehicleEvents.h"

#include "gamelib/AbsRace/AbsRace.h"

void DeclareVehicleEvent(EventRegistry::EventNode*& handle, const char* path) {
  EventRegistry* events = EventRegistry::GetInstance();
  if (events == nullptr) {
    handle = nullptr;
    return;
  }
  events->AssignNode(handle, path);
  if (handle != nullptr) handle->SetParams(CAbsRace::VehicleEventParams::GetMetadata());
}
