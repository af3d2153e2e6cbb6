#pragma once
// What the vehicle's sound inputs reach of the game audio (the vehicle's sound component) and of the
// co-driver component. With nothing installed a vehicle has neither: its providers do nothing.
#include "genericlib/events/Subscriber.h"

class CodriverListener;
class CodriverVoiceInput;
class CZL_BaseVehicle;

namespace VehicleSoundServices {

class ISoundAccess {
 public:
  virtual ~ISoundAccess() = default;
  virtual bool HasSoundComponent(CZL_BaseVehicle& vehicle) = 0;
  // The sound component's co-driver voice input, or null.
  virtual CodriverVoiceInput* GetCodriverVoiceInput(CZL_BaseVehicle& vehicle) = 0;
  // Whether the sound component plays the co-driver voice kind (0 to 10).
  virtual bool IsVoiceKindEnabled(CZL_BaseVehicle& vehicle, int kind) = 0;
  // The co-driver voice timing record (standstill delay, collision threshold, voice interval, flag
  // delay, flag repeat); false without one.
  virtual bool GetCodriverVoiceTiming(CZL_BaseVehicle& vehicle, float (&timing)[5]) = 0;
};

class ICodriverAccess {
 public:
  virtual ~ICodriverAccess() = default;
  // Attaches the subscription to the vehicle's co-driver component; false without one.
  virtual bool SubscribeListener(CZL_BaseVehicle& vehicle, SubscriberBase<CodriverListener>& subscription) = 0;
};

ISoundAccess* GetSoundAccess();
void SetSoundAccess(ISoundAccess* access);
ICodriverAccess* GetCodriverAccess();
void SetCodriverAccess(ICodriverAccess* access);

}  // namespace VehicleSoundServices
