/*
 * Holds one process-wide access pointer, null until set; replacing it deletes nothing.
 */
#include "vehicle/VehicleServices.h"

namespace VehicleServices {
namespace {
IComponentAccess* g_components = nullptr;
}  // namespace

IComponentAccess* GetComponentAccess() { return g_components; }
void SetComponentAccess(IComponentAccess* access) { g_components = access; }

}  // namespace VehicleServices
