#include "vehicle/VehicleServices.h"

namespace VehicleServices {
namespace {
IPhysicsAccess* g_physics = nullptr;
IComponentAccess* g_components = nullptr;
}  // namespace

IPhysicsAccess* GetPhysicsAccess() { return g_physics; }
void SetPhysicsAccess(IPhysicsAccess* access) { g_physics = access; }
IComponentAccess* GetComponentAccess() { return g_components; }
void SetComponentAccess(IComponentAccess* access) { g_components = access; }

}  // namespace VehicleServices
