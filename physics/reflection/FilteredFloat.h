#pragma once
// Two value filters whose settings are reflected for tools; nothing in the vehicle data refers to
// them.
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {

// A value that moves towards its target by a share of the distance each step, at different rates up
// and down.
struct FilteredFloat {
  float RaiseStepFactor = 0.0f;
  float LowerStepFactor = 0.0f;
  KIV::int32 m_state = 0;  // not reflected

  static KIV::Metadata::Class* GetMetadata();
};

// A second-order filter: periods, friction and correction, with its running state.
struct FilteredFloat2 {
  float RaisePeriod = 0.0f;
  float LowerPeriod = 0.0f;
  float FrictionFactor = 0.0f;
  float CorrectionFactor = 0.0f;
  float Value = 0.0f;
  float Velocity = 0.0f;
  float Acceleration = 0.0f;
  float PrevValue = 0.0f;
  float PrevVelocity = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace Physics
