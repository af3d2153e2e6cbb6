#pragma once
// DefaultVehicleConfig: the defaults of every vehicle's sounds, read from "sfx\\DefaultVehicleConfig.xml":
// the attenuators copied over each sound component's and the engine configuration copied over each
// new engine sound's before its script is read. A new record holds -1 everywhere.
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/ZL_SoundComponent.h"

struct DefaultVehicleConfig {
  CZL_SoundComponent::SAttenuators DefaultAttenuators;
  VEK_CarEngineSound::SZL_EngineConfig DefaultEngineConfig = VEK_CarEngineSound::SZL_EngineConfig::Unset();

  static KIV::Metadata::Class* GetMetadata();
};
