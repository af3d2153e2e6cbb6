#pragma once
// Vehicle events: registry nodes whose parameter record is CAbsRace::VehicleEventParams.
#include "genericlib/events/EventRegistry.h"

// Points the handle at the node of the path, releasing the node it held, and declares the node's
// parameter class; a null path only releases.
void DeclareVehicleEvent(EventRegistry::EventNode*& handle, const char* path);
