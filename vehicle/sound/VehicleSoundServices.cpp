/*
 * Keeps the two installed access pointers, null until a setter gives one and never deleted here;
 * the default GetFeatures asks HasFeature once per feature.
 */
#include "vehicle/sound/VehicleSoundServices.h"

namespace VehicleSoundServices {

namespace {
ISoundAccess* g_soundAccess = nullptr;
ICodriverAccess* g_codriverAccess = nullptr;
}  // namespace

KIV::uint32 ISoundAccess::GetFeatures(CZL_BaseVehicle& vehicle) {
  KIV::uint32 features = 0;
  for (KIV::int32 f = 0; f < kFeatureCount; ++f) {
    // Only backfire (1) and rattle (4) present gives 2 + 16 = 18.
    if (HasFeature(vehicle, static_cast<EFeature>(f))) features |= 1u << f;
  }
  return features;
}

ISoundAccess* GetSoundAccess() { return g_soundAccess; }
void SetSoundAccess(ISoundAccess* access) { g_soundAccess = access; }
ICodriverAccess* GetCodriverAccess() { return g_codriverAccess; }
void SetCodriverAccess(ICodriverAccess* access) { g_codriverAccess = access; }

}  // namespace VehicleSoundServices
