#pragma once
// RPMOscillator: the waver of the engine note while the bike is too slow for its gear (below the
// gear's speed band) or over-revving above it. Deep in either zone the wobble gets faster and
// smaller; its amplitude over the sound rpm is a smooth peak made of two cubic segments. The two
// zones' settings come from the shared file "sfx\\RPMOscillator.xml", read by every oscillator.
namespace KIV::Metadata {
class Class;
}

struct EngineDynamics {
  bool useOscillator = false;
  float minRPMPercentage = 0.0f;
  float maxRPMPercentage = 1.0f;
  float maxRPMPeakPercentage = 0.5f;
  float maxPeak = 0.0f;
  float minFrequency = 0.0f;
  float maxFrequency = 0.0f;
  float minRPMDerivative = 1.0f;
  float maxRPMDerivative = -1.0f;
  float maxRPMPeakDerivative = 0.0f;
  float speedOffset = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct RPMOscillatorConfig {
  EngineDynamics LowSpeedOscillation;
  EngineDynamics HighSpeedOscillation;
  static KIV::Metadata::Class* GetMetadata();
};

class RPMOscillator {
 public:
  static constexpr const char* kConfigFile = "sfx\\RPMOscillator.xml";

  // Two cubic segments: k3, k2, k1, k0, start x, end x, 1 / (end - start) each.
  struct AmplitudeCurve {
    float segments[2][7] = {};
    float Start() const { return segments[0][4]; }
    float Peak() const { return segments[0][5]; }
    float End() const { return segments[1][5]; }
    float Value(float x) const;
  };

  RPMOscillator();
  void BuildCurves(float lowestRpm, float highestRpm);
  float Compute(float seconds, float rpm, float speed, float gearLowSpeed, float gearHighSpeed);

  const RPMOscillatorConfig& GetConfig() const { return m_config; }
  RPMOscillatorConfig& Config() { return m_config; }
  const AmplitudeCurve& GetLowCurve() const { return m_lowCurve; }
  const AmplitudeCurve& GetHighCurve() const { return m_highCurve; }
  float GetTime() const { return m_fTime; }
  float GetAngularFrequency() const { return m_fAngularFrequency; }

  static void BuildCurve(const EngineDynamics& dynamics, float lowestRpm, float highestRpm, AmplitudeCurve& curve);
  static KIV::Metadata::Class* GetMetadata();

 private:
  RPMOscillatorConfig m_config;
  AmplitudeCurve m_lowCurve;
  AmplitudeCurve m_highCurve;
  float m_fTime = 0.0f;
  float m_fAngularFrequency = 0.0f;
};
