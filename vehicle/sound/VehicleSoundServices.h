#pragma once
// What the vehicle's sound inputs reach of the game audio (the vehicle's sound component) and of the
// co-driver component. With nothing installed a vehicle has neither: its providers do nothing.
#include "genericlib/events/Subscriber.h"

#include "kiv/core/Types.h"

class CodriverListener;
class IVehicleSoundInput;
namespace KIV {
struct GVector3;
}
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

  // What the vehicle sound input provider reads of the sound component and the sound manager. The
  // defaults: no sound input, no optional sounds, no pause, listener space = world space.
  enum EFeature : KIV::int32 {
    kTurboSounds,
    kBackfireSounds,
    kAntiLag,
    kDamagedEngineSound,
    kRattle,
    kRaceState,
    kAuxiliaryLevel,
    kHighlighted,
    kCodriverVoices,
    kFeatureCount,
  };
  static_assert(kFeatureCount <= 32, "the features fit a 32-bit mask");
  virtual IVehicleSoundInput* GetSoundInput(CZL_BaseVehicle& vehicle) {
    (void)vehicle;
    return nullptr;
  }
  virtual bool HasFeature(CZL_BaseVehicle& vehicle, EFeature feature) {
    (void)vehicle;
    (void)feature;
    return false;
  }
  // Every feature of the vehicle, bit (1 << feature) set for each it has: the provider asks once a
  // frame instead of once a feature. The default asks HasFeature for each.
  virtual KIV::uint32 GetFeatures(CZL_BaseVehicle& vehicle);
  // Whether the features hold one (false for a value out of the enumeration).
  static constexpr bool Has(KIV::uint32 features, EFeature feature) {
    return feature >= 0 && feature < kFeatureCount && ((features >> feature) & 1u) != 0;
  }
  virtual bool IsSoundPaused() { return false; }
  virtual void StartEngineSound(CZL_BaseVehicle& vehicle) { (void)vehicle; }
  // The listener nearest to the position (the previous one as a hint).
  virtual int FindListener(CZL_BaseVehicle& vehicle, const KIV::GVector3& position, int hint) {
    (void)vehicle;
    (void)position;
    return hint;
  }
  // A point (or, with direction, a direction) of the world in the listener's space, in place.
  virtual void MapToListener(int listener, KIV::GVector3& value, bool direction) {
    (void)listener;
    (void)value;
    (void)direction;
  }
  // Whether the listener's space is the world's: MapToListener then leaves every point and direction
  // as it is and is not called. False unless an access answers for its listeners, so that one that
  // maps values and does not answer is still asked for every value.
  virtual bool IsWorldSpace(int listener) {
    (void)listener;
    return false;
  }
  // The vehicle's rpm offset and its gear-change table entry of a gear (false: none).
  virtual float GetRpmOffset(CZL_BaseVehicle& vehicle) {
    (void)vehicle;
    return 0.0f;
  }
  virtual bool GetGearChangeEntry(CZL_BaseVehicle& vehicle, int gear, float (&entry)[2]) {
    (void)vehicle;
    (void)gear;
    (void)entry;
    return false;
  }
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
