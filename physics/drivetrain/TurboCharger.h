#pragma once
// The engine's turbocharger: a turbine whose speed follows the exhaust pressure with a lag and sets
// the intake pressure that scales the throttle's share of the torque. With the throttle nearly shut
// the anti-lag holds the exhaust pressure at a low target and may light the exhaust flame. Created
// and owned by its engine; turbine speeds in rpm.
#include <cstdint>

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {

class Engine;

class TurboCharger {
 public:
  struct Properties {
    float m_turbineInertia = 10.0f;
    float m_turbineFriction = 1.0f;  // carried with the record only
    float m_powerReductionPercentage = 0.3f;
    float m_powerGainPercentage = 0.0f;
    float m_minExhaustPressure = 0.3f;
    float m_maxExhaustPressure = 0.6f;
    float m_RPMLossAtLimiter = 0.3f;
    float m_maxRPM = 150000.0f;
    bool hasAntiLag = true;
    float m_maxThrottleForAntiLag = 0.25f;
    float m_antilagFlameMinRpm = 0.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  // Without an engine (made from data) it boosts nothing until its engine owns it.
  explicit TurboCharger(Engine* engine = nullptr);

  // Binds the engine record's embedded tuning (not owned) and derives the boost pressures from it.
  void SetProperties(Properties* properties);
  // The engine's intake pressure from the turbine speed.
  void UpdateIntakePressure();
  // After the engine's torque step: the anti-lag intervention, the flame flag and the exhaust
  // pressure it holds.
  void UpdateAntiLag();
  // The turbine's speed over dt from the engine's exhaust pressure.
  void Update(float dt);
  void SetEfficiencyLoss(float loss);
  void Repair() { m_efficiency = 1.0f; }

  float GetTurbineRPM() const { return m_turbineRPM; }
  float GetEfficiency() const { return m_efficiency; }

  // The anti-lag's random state, shared by every engine of the program.
  static std::int32_t& AntiLagSeed();
  static constexpr std::int32_t kAntiLagStartSeed = 249587;
  // Each race's physics world starts the shared draws again from the start seed, so that a race's
  // flames do not depend on the races run before it in the process.
  static void RestartAntiLagDraws() { AntiLagSeed() = kAntiLagStartSeed; }

  static KIV::Metadata::Class* GetMetadata();

  Engine* m_engine;
  Properties* m_properties = nullptr;
  float m_turbineRPM = 0.0f;
  float m_efficiency = 1.0f;
  float m_fullBoostPressure = 1.0f;
  float m_zeroBoostPressure = 1.0f;
  float m_limiterFraction = 1.0f;
};

}  // namespace Physics
