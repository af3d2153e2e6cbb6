/*
 * Hands out vehicle camera targets through one process-wide builder pointer, falling back to a
 * temporary default builder when none is installed.
 */
#include "cameralib/targets/CameraTargetBuilder.h"

#include <atomic>

#include "cameralib/targets/HvrCameraTarget.h"
#include "genericlib/MemoryHelpers.h"

namespace cameralib {

namespace {
// Atomic, so the pointer can be swapped and read from different threads. It does not own the
// builder, which must stay alive while installed.
std::atomic<const CZL_CameraTargetBuilder*> g_installedBuilder{nullptr};
}  // namespace

CZL_HvrCameraTarget* CZL_CameraTargetBuilder::CreateTarget(CZL_BaseVehicle* vehicle) const {
  return vehicle != nullptr ? MemNew<CZL_HvrCameraTarget>(vehicle) : nullptr;
}

void CZL_CameraTargetBuilder::Install(const CZL_CameraTargetBuilder* builder) { g_installedBuilder.store(builder); }

const CZL_CameraTargetBuilder* CZL_CameraTargetBuilder::GetInstalled() { return g_installedBuilder.load(); }

CZL_HvrCameraTarget* CZL_CameraTargetBuilder::BuildTarget(CZL_BaseVehicle* vehicle) {
  const CZL_CameraTargetBuilder* builder = GetInstalled();
  if (builder != nullptr) return builder->CreateTarget(vehicle);
  return CZL_CameraTargetBuilder().CreateTarget(vehicle);
}

}  // namespace cameralib
