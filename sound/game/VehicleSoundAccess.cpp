/*
 * Answers questions about a vehicle's sound by looking up its sound component on each call, and
 * listener questions by looking up the sound manager. Nothing is cached here, so a component or
 * manager that comes or goes is noticed at the next call. When one is absent, each method gives a
 * neutral answer instead of failing.
 */
#include "sound/game/VehicleSoundAccess.h"

#include "sound/game/CodriverVoiceManager.h"
#include "sound/game/TurbineSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/ZL_BaseVehicle.h"

VehicleSoundAccess& VehicleSoundAccess::Instance() {
  // Built on the first call and shared by all callers; it holds no data of its own.
  static VehicleSoundAccess access;
  return access;
}

bool VehicleSoundAccess::HasSoundComponent(CZL_BaseVehicle& vehicle) { return vehicle.GetSoundComponent() != nullptr; }

CodriverVoiceInput* VehicleSoundAccess::GetCodriverVoiceInput(CZL_BaseVehicle& vehicle) {
  // Null can mean no component or a component without this input; callers cannot tell the two
  // apart.
  const CZL_SoundComponent* component = vehicle.GetSoundComponent();
  return component != nullptr ? component->GetCodriverVoiceInput() : nullptr;
}

bool VehicleSoundAccess::IsVoiceKindEnabled(CZL_BaseVehicle& vehicle, int kind) {
  const CZL_SoundComponent* component = vehicle.GetSoundComponent();
  return component != nullptr && component->IsVoiceKindEnabled(kind);
}

bool VehicleSoundAccess::GetCodriverVoiceTiming(CZL_BaseVehicle& vehicle, float (&timing)[5]) {
  const CZL_SoundComponent* component = vehicle.GetSoundComponent();
  const CodriverVoiceManager* voice = component != nullptr ? component->GetCodriverVoice() : nullptr;
  // On false the caller's array is left untouched, so its earlier values remain.
  if (voice == nullptr) return false;
  // The values are copied, so the caller keeps no pointer into the voice manager. The parameter's
  // type fixes the array size at five.
  for (int i = 0; i < 5; ++i) timing[i] = voice->GetThresholds()[i];
  return true;
}

IVehicleSoundInput* VehicleSoundAccess::GetSoundInput(CZL_BaseVehicle& vehicle) {
  const CZL_SoundComponent* component = vehicle.GetSoundComponent();
  return component != nullptr ? component->GetSoundInput() : nullptr;
}

namespace {

using Access = VehicleSoundServices::ISoundAccess;

// The one read of each feature, for HasFeature's single answer and GetFeatures' mask alike.
bool ComponentHas(const CZL_SoundComponent& component, Access::EFeature feature) {
  // A feature without a case here reads as absent, both in HasFeature and in the mask, so a new
  // enumerator needs its own line.
  switch (feature) {
    case Access::kAntiLag: return component.HasAntilagSounds();
    case Access::kBackfireSounds: return component.HasExhaustPops();
    case Access::kDamagedEngineSound: return component.HasSnappedPistonSound();
    case Access::kAuxiliaryLevel: return component.HasWindEffect();
    case Access::kHighlighted: return component.m_bIsHighlighted;
    case Access::kCodriverVoices: return component.GetCodriverVoiceInput() != nullptr;
    case Access::kTurboSounds: return component.GetTurbine() != nullptr;
    // The damage sound plays the body's rattle.
    case Access::kRattle: return component.GetDamage() != nullptr;
    // The environment's crowds and track-distance sounds read the race context.
    case Access::kRaceState: return component.GetEnvironmentComponent() != nullptr;
    default: return false;
  }
}

}  // namespace

bool VehicleSoundAccess::HasFeature(CZL_BaseVehicle& vehicle, EFeature feature) {
  const CZL_SoundComponent* component = vehicle.GetSoundComponent();
  return component != nullptr && ComponentHas(*component, feature);
}

KIV::uint32 VehicleSoundAccess::GetFeatures(CZL_BaseVehicle& vehicle) {
  const CZL_SoundComponent* component = vehicle.GetSoundComponent();
  if (component == nullptr) return 0;
  KIV::uint32 features = 0;
  // Bit f stands for the enumerator of value f: if only features 0 and 3 are present, the mask is
  // 1 + 8 = 9. The values therefore have to run from 0 to kFeatureCount - 1, and 32 bits must hold
  // them.
  for (KIV::int32 f = 0; f < kFeatureCount; ++f) {
    if (ComponentHas(*component, static_cast<EFeature>(f))) features |= 1u << f;
  }
  return features;
}

void VehicleSoundAccess::StartEngineSound(CZL_BaseVehicle& vehicle) {
  if (CZL_SoundComponent* component = vehicle.GetSoundComponent()) component->InitEngineLimits();
}

// Only the position decides; the vehicle and the hint are ignored. Without a manager the answer is
// listener 0.
int VehicleSoundAccess::FindListener(CZL_BaseVehicle& /*vehicle*/, const KIV::GVector3& position, int /*hint*/) {
  const CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  return sound != nullptr ? sound->FindNearestListener(position, false) : 0;
}

void VehicleSoundAccess::MapToListener(int listener, KIV::GVector3& value, bool direction) {
  const CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  if (sound == nullptr) return;
  // value is both source and destination, so the manager reads from a copy while it writes the
  // result.
  const KIV::GVector3 in = value;
  if (direction) sound->MapDirectionToListener(listener, in, value);
  else sound->MapToListener(listener, in, value);
}

bool VehicleSoundAccess::IsWorldSpace(int listener) {
  const CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  // Without a manager this is true, which agrees with MapToListener: it then leaves the value
  // unmapped.
  return sound == nullptr || sound->IsMainListener(listener);
}
