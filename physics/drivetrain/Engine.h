#pragma once
// The vehicle's power unit and gearbox in one object: a flywheel driven by a torque curve scaled by
// the throttle, kept between idle and over-rev speed, joined to the transmission by a clutch that
// exchanges angular momentum. It also holds the gear state, the gearbox damage and the values the
// exhaust events read. Engine speeds are in rad/s, tuning speeds in rpm.
#include "physics/drivetrain/TurboCharger.h"
#include "physics/reflection/VehicleObservers.h"
#include <cstdint>

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace NET {
class BitStream;
}

namespace Physics {

class Engine {
 public:
  static constexpr int kMaxGears = 6;
  static constexpr int kRatioCount = 8;
  static constexpr int kCurveCount = 3;
  static constexpr int kCurvePoints = 40;
  static constexpr float kRpmToRps = 0.10471976f;
  static constexpr float kRpsToRpm = 9.549296f;
  static constexpr float kCurveStep = 52.359879f;  // 500 rpm in rad/s

  struct Properties {
    Properties() { SetDefaults(); }
    void SetDefaults();

    int iNumGears;
    float fRpmIdle;
    float fRpmLimiter;
    float fRpmAutoLimiter;
    float fRpmOverRev;
    float fMaxTorque;
    float engineMappings[kCurveCount][kCurvePoints];
    int defaultEngineMapping;
    float fNeutralReleaseThrottle;
    float fReleaseThrottle;
    float fChangeDownThrottle;
    float zeroTorqueThrottle;
    float fFinalRatio;
    float afGearRatios[kRatioCount];
    // Read by the input handler's shift table: "up to gear g" is entry g - 1, "down into gear g" entry g.
    float changeUpPoints[8];
    float changeDownPoints[7];
    float changeDownPointsWithThrottle[6];
    bool hasReverse;
    float fShiftTime;
    float fInertia;
    float fBackfireTorqueThreshold;
    float fBackfireTorqueDeltaDown;
    float fBackfireTimeThreshold;
    bool bBackfireGearUp;
    bool bBackfireGearDown;
    float fBackfireMinRpm;
    float fBackfireChance;
    float fBackfireEffectChance;
    bool hasTurbo;
    TurboCharger::Properties turboCharger;  // no key: the reflected record keeps its defaults
    bool allowOverRevsOnDownShift;
    float extraShiftTimeWhenBroken;
    float waitTimeForSkippedGear;
    float automaticGearOverrideTime;
    float overRevChangeRpmThreshold;
    float overRevChangeOverrideTime;
    // The peak the curves were divided by once (0 while they hold raw values). A record shared by
    // several vehicles is bound many times; its curves must not be divided again.
    float normalisedPeak;

    static KIV::Metadata::Class* GetMetadata();
  };

  struct SBackupable {
    float fRps = 0.0f;
    float clutch = 0.0f;  // 0 engaged, 1 fully open
    float fShiftTime = 0.0f;
    float fTorque = 0.0f;
    float fTorqueEfficiency = 1.0f;
    float gearboxSynchronizerDamage = 0.0f;
    std::int8_t iGear = 0;  // -1 reverse, 0 neutral, 1.. forward gears
    std::uint8_t currentMapping = 0;
    std::uint8_t gearState = 0;  // bits 0-2 the broken gear, bit 3 the engine stopped
    float overLimitTime = 0.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr std::uint8_t kBrokenGearMask = 7;
  static constexpr std::uint8_t kStoppedBit = 8;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Binds and normalises a tuning record (not owned); null unbinds. The turbocharger is made or
  // rebound when the record has one and removed when it has none.
  void SetProperties(Properties* properties);
  float GetMaxTorque(float rps) const;
  float GetReleaseThrottle() const;
  // The force step: the torque of this step from throttle, speed and gear state.
  void ComputeTorque();
  // The flywheel's integration over dt.
  void Integrate(float dt);
  // Couples the transmission (its angular momentum and inertia at the input) through the clutch;
  // answers the transmission's momentum after the exchange.
  float ApplyClutch(float momentum, float inertia);
  // True when a gear change was started.
  bool RequestGear(int gear, bool immediate);
  void EngageGear(int gear);
  // Chooses the gear for a transmission input speed and matches the engine speed to it.
  void SetGear(float transmissionSpeed);
  // The engine part of a vehicle reset: damage survives it.
  void Reset();
  // Clears the broken gear, the power loss and the synchroniser damage.
  void Repair();

  // The engine's state for the network and replays: full precision, or quantised (the damage
  // section only when extended). A record that does not fit the gearbox fails the stream and
  // changes nothing.
  void WriteNetState(NET::BitStream& stream) const;
  void ReadNetState(NET::BitStream& stream);
  void WriteCompactNetState(NET::BitStream& stream, bool extended) const;
  void ReadCompactNetState(NET::BitStream& stream, bool extended);

  void SetPowerLoss(float loss);
  void SetBlockedGear(int gear);
  void SetSynchronizerDamage(float damage);

  int GetGear() const { return m_sData.iGear; }
  int GetBrokenGear() const { return m_sData.gearState & kBrokenGearMask; }
  bool IsStopped() const { return (m_sData.gearState & kStoppedBit) != 0; }
  int GetNumGears() const;
  PublisherHelper<GearboxEventsObserver>& GetGearboxPublisher() { return m_gearboxPublisher; }

  static KIV::Metadata::Class* GetMetadata();

  SBackupable m_sData;
  float m_fThrottle = 0.0f;
  float m_fGearRatio = 0.0f;
  float m_fClutchSlip = 0.0f;
  float m_rpsIdle = 0.0f;
  float m_rpsLimiter = 0.0f;
  float m_rpsAutoLimiter = 0.0f;
  float m_rpsOverRev = 0.0f;
  bool m_bIsRpsOverLimiter = false;
  float m_fMaxTorqueRps = 0.0f;
  float m_fOldTorque = 0.0f;
  float m_fBackfireTimeAccumulator = 0.0f;
  float m_intakeManifoldPressure = 1.0f;
  float m_exhaustManifoldPressure = 0.0f;
  float m_loadPercentage = 0.0f;
  Properties* m_psProperties = nullptr;  // not owned
  TurboCharger* m_turboCharger = nullptr;  // owned; null without "hasTurbo"
  float m_antiLagIntervention = 1.0f;
  bool m_gearShiftBackfire = false;
  bool m_exhaustFlame = false;

 private:
  void RemoveTurboCharger();
  float RatioOf(int gear) const;
  PublisherHelper<GearboxEventsObserver> m_gearboxPublisher{8};
};

}  // namespace Physics
