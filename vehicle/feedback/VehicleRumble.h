#pragma once
// VehicleRumble: a vehicle's rumble, as its play component keeps it: the pads' effect manager and
// what the per-step choice of effects remembers between steps (the collision gathered since the last
// step, the gear-change countdown, the terrain vibration level).
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"
#include "genericlib/math/GVector.h"
#include "vehicle/feedback/RumbleManager.h"

namespace KIV {
class CInputManager;
}
namespace Physics {
class Terrain;
class Vehicle;
}
struct RumbleProperties;

// What the play component knows of its vehicle and race for one step.
struct VehicleRumbleInputs {
  const Physics::Vehicle* vehicle = nullptr;
  bool inStartSequence = false;
  bool playable = true;
  bool active = true;
  KIV::uint32 flags = 0;  // the game vehicle's m_uiFlags
  bool rumbleOn = true;
  bool wheelDevice = false;  // a wheel gets force feedback, not rumble
  // The wheels' water vectors, summed, and the scale that makes the strongest 1.
  KIV::GVector3 fordSum{0.0f, 0.0f, 0.0f};
  float fordScale = 1.0f;
};

class VehicleRumble {
 public:
  // Vehicles flagged with any of these (AI-controlled or remote among them) get no effects.
  static constexpr KIV::uint32 kQuietFlags = 0x23ea;
  static constexpr float kCollisionLength = 0.5f;

  // The per-step choice of effects (collision, ford, gear change, skid, terrain), then the mix for
  // the device. Quiet steps only send the current motor values for dt.
  void UpdateRumble(const VehicleRumbleInputs& in, KIV::CInputManager* input, int device, float dt);
  // Sends the motor values to the device for `duration` seconds (whole milliseconds) and clears the
  // step's effect and collision; with force feedback playing, stops the device's forces instead.
  void ApplyRumble(KIV::CInputManager* input, int device, float duration);
  // With force feedback playing: every force of the device stopped, and force feedback off.
  void StopForces(KIV::CInputManager* input, int device);
  // A step that only sends the current motor values (before the start, rumble off, quiet vehicles).
  static bool IsQuietStep(const VehicleRumbleInputs& in);
  // The ground under the wheels whose tuning rumble and force feedback read: the terrain whose
  // material has the smallest index among the wheels on the ground (the first wheel wins a tie);
  // null without ground contact.
  static const Physics::Terrain* FeedbackTerrainOf(const Physics::Vehicle& vehicle);

  CRumbleManager& GetManager() { return m_manager; }
  const CRumbleManager& GetManager() const { return m_manager; }

  // Set by the play component's collision notification, consumed by the next step.
  float m_fRumbleDeltaSpeed = 0.0f;  // "RumbleDeltaSpeed": the strongest impact since the last step
  KIV::uint32 m_uRumbleDir = 0;      // "RumbleDir": 2 a wall, 4 a vehicle
  CObjectId m_rumbleEffectId;        // the effect started this step
  float m_fRumbleGearTimer = 0.0f;   // "RumbleGearTimer"
  bool m_bRumbleIgnoreGear = false;  // "RumbleIgnoreGear": the gear effect is armed
  float m_fRumbleTerrainVibrationStrenght = 0.0f;  // "RumbleTerrainVibrationStrenght"
  bool m_bPlayingForceFeedback = false;            // "PlayingForceFeedback"

 private:
  void Start(int device, const CObjectId& effect, float strength, float length);
  void StepCollision(int device);
  void StepFord(const VehicleRumbleInputs& in, int device, float dt);
  void StepGearChange(const Physics::Vehicle& vehicle, const RumbleProperties& settings, int device, float dt);
  void StepSkid(const Physics::Vehicle& vehicle, const RumbleProperties& settings, int device);
  void StepTerrain(const Physics::Vehicle& vehicle, const RumbleProperties& settings, int device);

  CRumbleManager m_manager;
};
