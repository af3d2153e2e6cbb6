#include "vehicle/VehicleServices.h"

namespace VehicleServices {
namespace {
IPhysicsAccess* g_physics = nullptr;
IAIAccess* g_ai = nullptr;
IComponentAccess* g_components = nullptr;
IGraphicsAccess* g_graphics = nullptr;
}  // namespace

IPhysicsAccess* GetPhysicsAccess() { return g_physics; }
void SetPhysicsAccess(IPhysicsAccess* access) { g_physics = access; }
IAIAccess* GetAIAccess() { return g_ai; }
void SetAIAccess(IAIAccess* access) { g_ai = access; }
IComponentAccess* GetComponentAccess() { return g_components; }
void SetComponentAccess(IComponentAccess* access) { g_components = access; }
IGraphicsAccess* GetGraphicsAccess() { return g_graphics; }
void SetGraphicsAccess(IGraphicsAccess* access) { g_graphics = access; }

}  // namespace VehicleServices
