#pragma once
// Turns the player's controller options (a dead-zone and a linearity fraction per axis, each in
// [0, 1]) into the dead zones and curve exponents of the accelerator, brake and steer axes of an input
// filter, within the ranges the axis configuration allows.
#include "vehicle/InputFilter.h"

class CZL_XmlElement;

class InputFilterConfigurator {
 public:
  struct Properties {
    struct AxisProperties {
      static KIV::Metadata::Class* GetMetadata();
      float maxDeadZone = 1.0f;
      float minLinearity = 0.1f;
      float maxLinearity = 10.0f;
    };
    static KIV::Metadata::Class* GetMetadata();
    AxisProperties Accelerator;
    AxisProperties Brake;
    AxisProperties Steer;
  };

  // One axis's options: the dead-zone fraction a and the linearity (sensitivity) fraction b.
  struct OptionPair {
    float deadZone = 0.0f;
    float linearity = 1.0f;
  };

  // Each stores its fraction limited to [0, 1].
  void SetSteerDeadZone(float value) { m_Steer.deadZone = Clamp01(value); }
  void SetSteerLinearity(float value) { m_Steer.linearity = Clamp01(value); }
  void SetAcceleratorDeadZone(float value) { m_Accelerator.deadZone = Clamp01(value); }
  void SetAcceleratorLinearity(float value) { m_Accelerator.linearity = Clamp01(value); }
  void SetAcceleratorSensitivity(float value) { SetAcceleratorLinearity(value); }
  void SetBrakeDeadZone(float value) { m_Brake.deadZone = Clamp01(value); }
  void SetBrakeLinearity(float value) { m_Brake.linearity = Clamp01(value); }
  void SetBrakeSensitivity(float value) { SetBrakeLinearity(value); }

  const OptionPair& GetSteer() const { return m_Steer; }
  const OptionPair& GetAccelerator() const { return m_Accelerator; }
  const OptionPair& GetBrake() const { return m_Brake; }

  void SetRanges(const Properties& ranges) { m_Ranges = ranges; }
  const Properties& GetRanges() const { return m_Ranges; }
  // The ranges from an axis-configuration document ("Accelerator", "Brake", "Steer" with
  // "maxDeadZone", "minLinearity", "maxLinearity"); values it lacks keep theirs. False when the
  // document cannot be read.
  bool ReadRanges(const char* path);
  bool ReadRanges(CZL_XmlElement* root);

  // Writes the low dead zone and the linearity of the throttle, main-brake and steer axes of out (an
  // AxesProperties array); the other axes and the high dead zones are left alone.
  void Apply(InputFilter::AxisFilterProperties (&out)[InputFilter::kAxisCount]) const;

  // One axis: LowDeadZone = maxDeadZone x a; the linearity maps b onto [minLinearity, maxLinearity],
  // with b = 0.5 standing for 1 when the range straddles 1.
  static void ApplyAxis(const OptionPair& options, const Properties::AxisProperties& range,
                        InputFilter::AxisFilterProperties& out);

 private:
  static float Clamp01(float value) { return value > 1.0f ? 1.0f : (value < 0.0f ? 0.0f : value); }

  OptionPair m_Steer;
  OptionPair m_Accelerator;
  OptionPair m_Brake;
  Properties m_Ranges;
};

// The steering-wheel axis settings the player's controller options keep are this record: the six
// fractions (steer, accelerator, brake) and the ranges they are mapped through.
using SteeringWheelAxisSettings = InputFilterConfigurator;
