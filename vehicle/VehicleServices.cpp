#include "vehicle/VehicleServices.h"

namespace VehicleServices {
namespace {
IPhysicsAccess* g_physics = nullptr;
IComponentAccess* g_components = nullptr;
IGraphicsAccess* g_graphics = nullptr;
}  // namespace

IPhysicsAccess* GetPhysicsAccess() { return g_physics; }
void SetPhysicsAccess(IPhysicsAccess* access) { g_physics = access; }
IComponentAccess* GetComponentAccess() { return g_components; }
void SetComponentAccess(IComponentAccess* access) { g_components = access; }
IGraphicsAccess* GetGraphicsAccess() { return g_graphics; }
void SetGraphicsAccess(IGraphicsAccess* access) { g_graphics = access; }

}  // namespace VehicleServices
