#include "vehicle/sound/VehicleSoundServices.h"

namespace VehicleSoundServices {

namespace {
ISoundAccess* g_soundAccess = nullptr;
ICodriverAccess* g_codriverAccess = nullptr;
}  // namespace

ISoundAccess* GetSoundAccess() { return g_soundAccess; }
void SetSoundAccess(ISoundAccess* access) { g_soundAccess = access; }
ICodriverAccess* GetCodriverAccess() { return g_codriverAccess; }
void SetCodriverAccess(ICodriverAccess* access) { g_codriverAccess = access; }

}  // namespace VehicleSoundServices
