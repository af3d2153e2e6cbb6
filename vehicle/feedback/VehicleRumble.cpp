/*
 * Turns one step of a vehicle's motion into pad rumble. Collision, ford, gear change and skid are
 * tried in that order, and the first to start an effect fills the effect id, which keeps the later
 * ones from running; terrain vibration follows regardless. Timed effects go to the manager's
 * channels, skid and terrain set its base motor levels, and Mix then sends the sum. Quiet steps
 * bypass all this and resend the last mixed values.
 */
#include "vehicle/feedback/VehicleRumble.h"

#include <algorithm>
#include <cmath>

#include "gamelib/config/NamedFloatTables.h"
#include "kiv/input/InputManager.h"
#include "physics/data/Terrain.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Suspension.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/feedback/RumbleProperties.h"

namespace {

constexpr float kMovingSpeed = 0.1f;
constexpr float kSkidSlip = 0.1f;
constexpr float kCollisionThreshold = 5.0f;

KIV::uint32 DurationMilliseconds(float seconds) {
  // Truncates, so 1/60 s becomes 16. Zero, negative and NaN lengths give 0, since converting a
  // negative float such as -16 to unsigned is undefined.
  return seconds > 0.0f ? static_cast<KIV::uint32>(seconds * 1000.0f) : 0u;
}

// The speed at which the ground under the wheels rumbles most; 1 without ground contact.
float HighestRumbleSpeedOf(const Physics::Vehicle& vehicle) {
  const Physics::Terrain* chosen = VehicleRumble::FeedbackTerrainOf(vehicle);
  return chosen != nullptr ? chosen->speedWithHighestRumble : 1.0f;
}

}  // namespace

const Physics::Terrain* VehicleRumble::FeedbackTerrainOf(const Physics::Vehicle& vehicle) {
  const Physics::Terrain* chosen = nullptr;
  for (KIV::uint32 i = 0; i < vehicle.GetNumWheels(); ++i) {
    const Physics::Wheel* wheel = vehicle.GetWheel(i);
    if (wheel == nullptr || !wheel->m_bOnGround || wheel->m_terrain == nullptr) continue;
    // Compared as unsigned, so an index of -1 would rank last. The strict comparison keeps the
    // first wheel on a tie: indices 7, 3, 3 choose the second wheel's terrain.
    if (chosen == nullptr ||
        static_cast<KIV::uint32>(wheel->m_terrain->material.index) < static_cast<KIV::uint32>(chosen->material.index)) {
      chosen = wheel->m_terrain;
    }
  }
  return chosen;
}

// The null vehicle test belongs here because UpdateRumble dereferences the vehicle once this has
// returned false.
bool VehicleRumble::IsQuietStep(const VehicleRumbleInputs& in) {
  return in.inStartSequence || !in.playable || !in.active || (in.flags & kQuietFlags) != 0 || !in.rumbleOn ||
         in.vehicle == nullptr;
}

void VehicleRumble::Start(int device, const CObjectId& effect, float strength, float length) {
  m_manager.PlayEffect(device, effect, strength, length);
  m_rumbleEffectId = effect;
}

void VehicleRumble::UpdateRumble(const VehicleRumbleInputs& in, KIV::CInputManager* input, int device, float dt) {
  if (device < 0) return;
  if (IsQuietStep(in)) {
    ApplyRumble(input, device, dt);
    return;
  }
  if (in.wheelDevice) return;  // the play component's force feedback serves wheels
  const RumbleProperties* registered = GetRumbleSettings();
  const RumbleProperties defaults;
  const RumbleProperties& settings = registered != nullptr ? *registered : defaults;
  const Physics::Vehicle& vehicle = *in.vehicle;

  m_rumbleEffectId = CObjectId();
  StepCollision(device);
  if (m_rumbleEffectId.IsEmpty()) StepFord(in, device, dt);
  if (m_rumbleEffectId.IsEmpty()) StepGearChange(vehicle, settings, device, dt);
  if (m_rumbleEffectId.IsEmpty()) StepSkid(vehicle, settings, device);
  StepTerrain(vehicle, settings, device);
  m_manager.Mix(input, device, dt);
  m_fRumbleDeltaSpeed = 0.0f;
}

void VehicleRumble::StepCollision(int device) {
  const float impulse = m_fRumbleDeltaSpeed;
  if (impulse > kCollisionThreshold) {
    if ((m_uRumbleDir & 2u) != 0) {
      // Only impacts above 5 get here. An impact of 60 gives 0.75 on a wall and 0.6 on a vehicle,
      // with 0.51 as the floor. The wall wins when both bits are set.
      Start(device, RumbleEffectIds::kWallColli, std::clamp(impulse / 80.0f, 0.51f, 1.0f), kCollisionLength);
    } else if ((m_uRumbleDir & 4u) != 0) {
      Start(device, RumbleEffectIds::kVehicleColli, std::clamp(impulse / 100.0f, 0.51f, 1.0f), kCollisionLength);
    }
  }
  m_uRumbleDir = 0;
}

void VehicleRumble::StepFord(const VehicleRumbleInputs& in, int device, float dt) {
  const float length = in.fordSum.Length();
  if (!(length > 0.0f)) return;
  const float strength = in.fordScale > 0.0f ? std::min(length / in.fordScale, 1.0f) : 1.0f;
  Start(device, RumbleEffectIds::kFord, strength, 4.0f * dt);
}

// Limits the effect to about gearChangeDuration of a shift. With a timer of 0.1 and dt 0.03, four
// steps start the effect (0.1, 0.07, 0.04, 0.01); the fifth finds -0.02, reloads the timer and
// sets the ignore flag, which silences the rest until a step without shifting clears it.
void VehicleRumble::StepGearChange(const Physics::Vehicle& vehicle, const RumbleProperties& settings, int device,
                                   float dt) {
  const Physics::Engine& engine = vehicle.GetEngine();
  const bool shifting = engine.m_sData.fShiftTime > 0.0f && engine.m_sData.iGear > 0 && vehicle.m_fSpeed > kMovingSpeed;
  if (!shifting) {
    m_bRumbleIgnoreGear = false;
    return;
  }
  if (m_bRumbleIgnoreGear) return;
  if (m_fRumbleGearTimer > 0.0f) {
    Start(device, RumbleEffectIds::kGearChange, settings.gearChangeIntensity, 4.0f * dt);
    m_fRumbleGearTimer -= dt;
  } else {
    m_bRumbleIgnoreGear = true;
    m_fRumbleGearTimer = settings.gearChangeDuration;
  }
}

void VehicleRumble::StepSkid(const Physics::Vehicle& vehicle, const RumbleProperties& settings, int device) {
  if (!(settings.skidVibrationIntensity > 0.0f)) return;
  float slip = 0.0f;
  for (KIV::uint32 i = 0; i < vehicle.GetNumWheels(); ++i) {
    if (const Physics::Wheel* wheel = vehicle.GetWheel(i)) slip = std::max(slip, wheel->m_fSlip);
  }
  if (slip > kSkidSlip) {
    m_manager.SetBaseMotorLevels(device, RumbleEffectIds::kSkidWarning,
                                 std::min(settings.skidVibrationIntensity * slip, 1.0f));
  }
}

void VehicleRumble::StepTerrain(const Physics::Vehicle& vehicle, const RumbleProperties& settings, int device) {
  const float speed = vehicle.m_fSpeed;
  if (!(speed > kMovingSpeed) || !(settings.terrainVibrationIntensity > 1e-6f)) return;
  float sum = 0.0f;
  for (int i = 0; i < vehicle.GetNumSuspensions(); ++i) {
    if (const Physics::Suspension* suspension = vehicle.GetSuspension(i)) {
      // fabs is needed because pow of a negative base with a fractional exponent such as 1.4 is
      // NaN.
      sum += std::pow(std::fabs(suspension->m_backupable.m_compressionSpeed), settings.terrainVibrationExponent);
    }
  }
  const float rumbleSpeed = HighestRumbleSpeedOf(vehicle);
  // Grows with speed up to the terrain's peak-rumble speed, then stays 1; the test also avoids
  // dividing by zero.
  const float ratio = rumbleSpeed > 0.0f ? std::min(speed / rumbleSpeed, 1.0f) : 1.0f;
  const float target = ratio * settings.terrainVibrationIntensity * sum;
  const float damping = m_fRumbleTerrainVibrationStrenght < target ? settings.terrainVibrationIncreaseDamping
                                                                    : settings.terrainVibrationDecreaseDamping;
  // Damping is the share of the old level that is kept: from 0.2 towards 1.0 with 0.5 gives 0.6,
  // from 0.6 towards 0 with 0.9 gives 0.54. With the defaults, vibration therefore builds up
  // faster than it dies away.
  float level = (1.0f - damping) * target + damping * m_fRumbleTerrainVibrationStrenght;
  // The level feeds into the next step and clamp passes NaN through, so a single NaN would
  // otherwise persist.
  if (!std::isfinite(level)) level = 0.0f;
  m_fRumbleTerrainVibrationStrenght = std::clamp(level, 0.0f, 1.0f);
  m_manager.SetBaseMotorLevels(device, RumbleEffectIds::kTerrainVibration, m_fRumbleTerrainVibrationStrenght);
}

void VehicleRumble::ApplyRumble(KIV::CInputManager* input, int device, float duration) {
  if (device < 0) return;
  if (m_bPlayingForceFeedback) {
    StopForces(input, device);
    return;
  }
  if (!m_rumbleEffectId.IsEmpty()) m_manager.PlayEffect(device, m_rumbleEffectId, 0.0f, 0.0f);
  const KIV::CGrowableArray<float>& values = m_manager.GetMotorValues();
  if (input != nullptr) input->SetMotors(device, values.Count(), values.Data(), DurationMilliseconds(duration));
  m_rumbleEffectId = CObjectId();
  m_fRumbleDeltaSpeed = 0.0f;
  m_uRumbleDir = 0;
}

void VehicleRumble::StopForces(KIV::CInputManager* input, int device) {
  if (device < 0 || !m_bPlayingForceFeedback) return;
  if (input != nullptr) input->StopAllForces(device);
  // Cleared even with a null input, so the next ApplyRumble sends motor values again.
  m_bPlayingForceFeedback = false;
}
