#pragma once
// The tyre's force laws, free of the wheel's state: grip curves, the combined slip and its friction
// circle, the two slip models and the spin integration. The wheel feeds them its contact values
// each step and stores the results.
#include "physics/data/TyresCatalog.h"

namespace Physics {
namespace TyreForceModel {

using Grip = TyreProperties::GripProperties::Grip;

// Grip of a curve at slip s: odd, a cubic up to ±peak at the threshold, then a smooth fall to
// peak × reduction at slip 2, constant beyond. A threshold of 0 has no rising part.
float EvaluateGrip(const Grip& grip, float s);

struct Traction {
  float combinedSlip = 0.0f;
  float longitudinalSlip = 0.0f;  // excess over the longitudinal threshold, 0..1
  float sideSlip = 0.0f;          // excess over the side threshold, 0..1
  float slip = 0.0f;              // the larger excess
  float longitudinalForce = 0.0f;  // along the wheel's direction
  float sideForce = 0.0f;          // along the wheel's side
};

// The traction of one wheel under load from its slip angle a and slip ratio b. With
// longitudinalOnly the side force follows the longitudinal curve.
Traction ComputeTraction(float slipAngle, float slipRatio, float slipCorrection, const Grip& longitudinal,
                         const Grip& side, bool longitudinalOnly, float load);

// The load traction works with on a slope: normalFactor takes off the share the slope carries.
float EffectiveLoad(float load, float normalY, float normalFactor);

// New slip model: the relative velocity is scaled by this factor of the contact speed ...
float NewModelVelocityScale(float contactSpeed);
// ... and the slips by this one below a longitudinal speed of 3 (0.1 at standstill).
float NewModelLowSpeedFactor(float longitudinalSpeed);

// Old slip model: the slip ratio (never negative) and the slip angle (radians).
float SlipRatioOld(float longitudinalSpeed, float longitudinalRelativeSpeed, float longitudinalGripSlip);
float SlipAngleOld(float longitudinalSpeed, float sideSpeed, float groundPlaneSpeedSquared);

// The wheel's spin after dt under the road and drive torque and the brake torque (a magnitude): a
// resting wheel the brake holds stays still, a brake stops a wheel but never reverses it. An
// inertia of 0 or less changes nothing.
float IntegrateSpin(float spin, float torque, float brakeTorque, float inertia, float dt);

}  // namespace TyreForceModel
}  // namespace Physics
