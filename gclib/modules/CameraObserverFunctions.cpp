/*
 * A static initializer puts a creator for the quick-race set into the registry, keyed by the
 * 64-bit value of its name; each call of the creator allocates a new set.
 */
#include "gclib/modules/CameraObserverFunctions.h"

namespace GraphicModule {
namespace {

ICameraObserverFunctions* NewQuickRaceCameraObsFunctions() { return new QRV_CameraObsFunctions(); }

const bool g_cameraObsFunctionSetsRegistered = [] {
  RegisterCameraObserverFunctionSets();
  return true;
}();

}  // namespace

void RegisterCameraObserverFunctionSets() {
  CameraObserverFunctionsRegistry::Instance().Register(CObjectId(QRV_CameraObsFunctions::kName).ToUInt64(),
                                                       &NewQuickRaceCameraObsFunctions);
}

}  // namespace GraphicModule
