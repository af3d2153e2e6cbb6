#pragma once
// The effects of damage: what a damageable part's damage does to the vehicle. Proportional kinds
// add only the difference between their target and what they have applied already, so that several
// effects (and other code) share one vehicle property.
#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Types.h"

namespace NET {
class BitStream;
}
namespace Physics {
class DetachablePart;
class Vehicle;
}  // namespace Physics
class CZL_BaseVehicle;
class DamageComponent;
class DamageablePart;

class DamageEffect {
 public:
  explicit DamageEffect(bool tunable) : m_tunable(tunable) {}
  DamageEffect(const DamageEffect&) = delete;
  DamageEffect& operator=(const DamageEffect&) = delete;
  virtual ~DamageEffect() = default;
  // Carries the part's damage into the vehicle; restoring: re-applied after a reset or a state load
  // (no notifications then).
  virtual void Apply(float damage, bool restoring) = 0;
  virtual void ResetApplied() {}
  // The vehicle property back to intact.
  virtual void Restore() {}
  virtual bool IsTunable() const { return m_tunable; }
  virtual void SetTunable(bool tunable) { m_tunable = tunable; }
  virtual void SetIntensity(float x);
  virtual float GetIntensity() const { return m_intensity; }
  virtual void WriteState(NET::BitStream& stream) const { (void)stream; }
  virtual void ReadState(NET::BitStream& stream) { (void)stream; }

 protected:
  // The strength factor: the intensity when tunable, else 1.
  float Strength() const { return m_tunable ? m_intensity : 1.0f; }
  // Tunable effects that act all at once act only from intensity 0.5.
  bool BelowHalfIntensity() const { return m_tunable && m_intensity < 0.5f; }

  bool m_tunable;
  float m_intensity = 1.0f;
};

// target = loss x strength x damage; each Apply adds target - applied to the vehicle.
class DamageEffectProportional : public DamageEffect {
 public:
  DamageEffectProportional(CZL_BaseVehicle* vehicle, float loss) : DamageEffect(true), m_vehicle(vehicle), m_loss(loss) {}
  void Apply(float damage, bool restoring) override;
  void ResetApplied() override { m_applied = 0.0f; }
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;
  float GetApplied() const { return m_applied; }

 protected:
  virtual void AddDelta(Physics::Vehicle& vehicle, float delta) = 0;
  Physics::Vehicle* GetVehicle() const;

  CZL_BaseVehicle* m_vehicle;
  float m_loss;
  float m_applied = 0.0f;
};

class DamageEffectEnginePower : public DamageEffectProportional {
 public:
  using DamageEffectProportional::DamageEffectProportional;
  void Restore() override;

 protected:
  void AddDelta(Physics::Vehicle& vehicle, float delta) override;
};

class DamageEffectTurboEfficiency : public DamageEffectProportional {
 public:
  using DamageEffectProportional::DamageEffectProportional;
  void Restore() override;

 protected:
  void AddDelta(Physics::Vehicle& vehicle, float delta) override;
};

class DamageEffectGearsEngage : public DamageEffectProportional {
 public:
  using DamageEffectProportional::DamageEffectProportional;
  void Restore() override;

 protected:
  void AddDelta(Physics::Vehicle& vehicle, float delta) override;
};

// The kinds that act on one wheel or suspension by index (0 FL / F, 1 RL / R, 2 FR, 3 RR).
class DamageEffectIndexed : public DamageEffectProportional {
 public:
  DamageEffectIndexed(CZL_BaseVehicle* vehicle, float loss, int index)
      : DamageEffectProportional(vehicle, loss), m_index(index) {}
  int GetIndex() const { return m_index; }

 protected:
  int m_index;
};

class DamageEffectSpringStiffness : public DamageEffectIndexed {
 public:
  using DamageEffectIndexed::DamageEffectIndexed;
  void Restore() override;

 protected:
  void AddDelta(Physics::Vehicle& vehicle, float delta) override;
};

class DamageEffectCompression : public DamageEffectIndexed {
 public:
  using DamageEffectIndexed::DamageEffectIndexed;
  void Restore() override;

 protected:
  void AddDelta(Physics::Vehicle& vehicle, float delta) override;
};

class DamageEffectTire : public DamageEffectIndexed {
 public:
  using DamageEffectIndexed::DamageEffectIndexed;
  void Restore() override;

 protected:
  void AddDelta(Physics::Vehicle& vehicle, float delta) override;
};

class DamageEffectBrakePower : public DamageEffectIndexed {
 public:
  using DamageEffectIndexed::DamageEffectIndexed;
  void Restore() override;

 protected:
  void AddDelta(Physics::Vehicle& vehicle, float delta) override;
};

// A bent steering keeps bending the way it first bent.
class DamageEffectSteeringAngle : public DamageEffectProportional {
 public:
  DamageEffectSteeringAngle(CZL_BaseVehicle* vehicle, float offset, bool followSteering)
      : DamageEffectProportional(vehicle, offset), m_followSteering(followSteering) {}
  void Restore() override;

 protected:
  void AddDelta(Physics::Vehicle& vehicle, float delta) override;

 private:
  bool m_followSteering;
};

// A highest allowed gear drawn from the vehicle's own random state.
class DamageEffectUpGearsBlocked : public DamageEffect {
 public:
  explicit DamageEffectUpGearsBlocked(CZL_BaseVehicle* vehicle) : DamageEffect(true), m_vehicle(vehicle) {}
  void Apply(float damage, bool restoring) override;
  void Restore() override;
  // The gear for a draw x in [0, 1) on an n-gear box: 2 to n - 1, about equally likely.
  static int GearForDraw(float x, int numGears);

 private:
  CZL_BaseVehicle* m_vehicle;
};

class DamageEffectResetDamageablePart : public DamageEffect {
 public:
  DamageEffectResetDamageablePart(DamageablePart* part, Physics::DetachablePart* detachable)
      : DamageEffect(false), m_part(part), m_detachable(detachable) {}
  void Apply(float damage, bool restoring) override;

 private:
  DamageablePart* m_part;                 // may be null
  Physics::DetachablePart* m_detachable;  // may be null
};

class DamageEffectEnableDetachablePart : public DamageEffect {
 public:
  explicit DamageEffectEnableDetachablePart(Physics::DetachablePart* part) : DamageEffect(false), m_part(part) {}
  void Apply(float damage, bool restoring) override;
  void ResetApplied() override;

 private:
  Physics::DetachablePart* m_part;
};

class DamageEffectDetach : public DamageEffect {
 public:
  explicit DamageEffectDetach(Physics::DetachablePart* part) : DamageEffect(false), m_part(part) {}
  void Apply(float damage, bool restoring) override;
  void ResetApplied() override;
  void Restore() override;

 private:
  Physics::DetachablePart* m_part;
};

class DamageEffectBreakLight : public DamageEffect {
 public:
  DamageEffectBreakLight(DamageComponent* component, int light)
      : DamageEffect(false), m_component(component), m_light(light) {}
  void Apply(float damage, bool restoring) override;

 private:
  DamageComponent* m_component;
  int m_light;
};

class DamageEffectBreakGlass : public DamageEffect {
 public:
  DamageEffectBreakGlass(DamageComponent* component, int glass)
      : DamageEffect(false), m_component(component), m_glass(glass) {}
  void Apply(float damage, bool restoring) override;

 private:
  DamageComponent* m_component;
  int m_glass;
};

class DamageEffectTechnicalProblem : public DamageEffect {
 public:
  explicit DamageEffectTechnicalProblem(CZL_BaseVehicle* vehicle) : DamageEffect(false), m_vehicle(vehicle) {}
  void Apply(float damage, bool restoring) override;

 private:
  CZL_BaseVehicle* m_vehicle;
};

// Raises a vehicle event of its own path.
class DamageEffectEvent : public DamageEffect {
 public:
  DamageEffectEvent(CZL_BaseVehicle* vehicle, const char* eventName);
  ~DamageEffectEvent() override;
  void Apply(float damage, bool restoring) override;

 private:
  CZL_BaseVehicle* m_vehicle;
  EventRegistry::EventNode* m_event = nullptr;
};

// "FL" 0, "FR" 2, "RL" 1, "RR" 3, "F" 0, "R" 1, anything else 0 (any case).
int DamageWheelIndex(const char16_t* id);
