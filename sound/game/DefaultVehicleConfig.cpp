/*
 * Describes the default vehicle record to the metadata system as two nested records, attenuators
 * and engine configuration, and does so during static initialisation.
 */
#include "sound/game/DefaultVehicleConfig.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

KIV::Metadata::Class* DefaultVehicleConfig::GetMetadata() {
  using C = DefaultVehicleConfig;
  return DescribeClass<C, 2>({"DefaultVehicleConfig"}, [](ClassProperties& p) {
    // The offset comes from the member but the size from the named type, so the two have to stay
    // the same type.
    p.Add<CZL_SoundComponent::SAttenuators>("DefaultAttenuators", offsetof(C, DefaultAttenuators),
                                            sizeof(CZL_SoundComponent::SAttenuators));
    p.Add<VEK_CarEngineSound::SZL_EngineConfig>("DefaultEngineConfig", offsetof(C, DefaultEngineConfig),
                                                sizeof(VEK_CarEngineSound::SZL_EngineConfig));
  });
}

// The record's class is built before the program's entry.
[[maybe_unused]] static const KIV::Metadata::Class* const g_forcedDefaultVehicleConfigClass =
    DefaultVehicleConfig::GetMetadata();
