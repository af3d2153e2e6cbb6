#pragma once
// The game audio's answers to the vehicle's sound input providers: the vehicle's sound component,
// its sound input, the engine start and the listener mapping of the sound manager. Installed while
// the sound manager exists.
#include "vehicle/sound/VehicleSoundServices.h"

class VehicleSoundAccess : public VehicleSoundServices::ISoundAccess {
 public:
  bool HasSoundComponent(CZL_BaseVehicle& vehicle) override;
  CodriverVoiceInput* GetCodriverVoiceInput(CZL_BaseVehicle& vehicle) override;
  bool IsVoiceKindEnabled(CZL_BaseVehicle& vehicle, int kind) override;
  bool GetCodriverVoiceTiming(CZL_BaseVehicle& vehicle, float (&timing)[5]) override;
  IVehicleSoundInput* GetSoundInput(CZL_BaseVehicle& vehicle) override;
  bool HasFeature(CZL_BaseVehicle& vehicle, EFeature feature) override;
  KIV::uint32 GetFeatures(CZL_BaseVehicle& vehicle) override;
  void StartEngineSound(CZL_BaseVehicle& vehicle) override;
  int FindListener(CZL_BaseVehicle& vehicle, const KIV::GVector3& position, int hint) override;
  void MapToListener(int listener, KIV::GVector3& value, bool direction) override;
  bool IsWorldSpace(int listener) override;

  // The one the sound manager installs.
  static VehicleSoundAccess& Instance();
};
