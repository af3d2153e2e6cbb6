#pragma once
// The causes of damage: small trees of conditions read from a damageable part's "DamageCause"
// element. Leaves look at the vehicle (collision intensity in a zone, steering, over-revving, another
// part's damage, a turbocharger, a respawn, a technical problem drawn from the team's reliability);
// inner nodes combine them. At each update a part updates its tree, asks whether it holds and adds
// its value to its damage.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace NET {
class BitStream;
}
class CZL_BaseVehicle;
class DamageComponent;
class DamageablePart;

class GenericFunction {
 public:
  GenericFunction() = default;
  GenericFunction(const GenericFunction&) = delete;
  GenericFunction& operator=(const GenericFunction&) = delete;
  virtual ~GenericFunction() = default;
  virtual void Reset() {}
  virtual bool IsTrue() = 0;
  // How much damage to add in this update when the condition holds.
  virtual float Value() = 0;
  virtual void Update(float timeStep) { (void)timeStep; }
  virtual void WriteState(NET::BitStream& stream) const { (void)stream; }
  virtual void ReadState(NET::BitStream& stream) { (void)stream; }
  // The counter a condition bumps whenever its saved state changes (the damage component keeps its
  // encoded state until then); inner nodes hand it on to their children. Null: nothing to tell.
  virtual void BindStateCounter(KIV::uint64* counter) { m_stateCounter = counter; }

 protected:
  void NoteStateChange() {
    if (m_stateCounter != nullptr) ++*m_stateCounter;
  }
  KIV::uint64* m_stateCounter = nullptr;
};

// Inner nodes own their children.
class AndFunction : public GenericFunction {
 public:
  ~AndFunction() override;
  void Reset() override;
  // Stops at the first child that is false; true without children.
  bool IsTrue() override;
  // The product of every child's value (1 without children).
  float Value() override;
  void Update(float timeStep) override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;
  void BindStateCounter(KIV::uint64* counter) override;
  void AddChild(GenericFunction* child);
  int GetChildCount() const { return m_children.Count(); }

 protected:
  KIV::CGrowableArray<GenericFunction*> m_children;  // owned
};

class OrFunction : public AndFunction {
 public:
  // Stops at the first child that is true; false without children.
  bool IsTrue() override;
  // The sum of every child's value (0 without children).
  float Value() override;
};

class NotFunction : public GenericFunction {
 public:
  explicit NotFunction(GenericFunction* child) : m_child(child) {}
  ~NotFunction() override;
  void Reset() override { m_child->Reset(); }
  bool IsTrue() override { return !m_child->IsTrue(); }
  float Value() override { return 1.0f - m_child->Value(); }
  void Update(float timeStep) override { m_child->Update(timeStep); }
  void WriteState(NET::BitStream& stream) const override { m_child->WriteState(stream); }
  void ReadState(NET::BitStream& stream) override { m_child->ReadState(stream); }
  void BindStateCounter(KIV::uint64* counter) override {
    GenericFunction::BindStateCounter(counter);
    m_child->BindStateCounter(counter);
  }

 private:
  GenericFunction* m_child;  // owned, never null
};

// The zone's collision intensity above min, normalised to [min, max].
class IsColliding : public GenericFunction {
 public:
  IsColliding(DamageComponent* component, int zone, float minIntensity, float maxIntensity)
      : m_component(component), m_zone(zone), m_min(minIntensity), m_max(maxIntensity) {}
  bool IsTrue() override;
  float Value() override;

 private:
  DamageComponent* m_component;
  int m_zone;
  float m_min;
  float m_max;
};

// Once a collision in the zone passes the trigger, dt / time to live per update.
class TimedAfterCollision : public GenericFunction {
 public:
  TimedAfterCollision(DamageComponent* component, int zone, float trigger, float timeToLive)
      : m_component(component), m_zone(zone), m_trigger(trigger), m_timeToLive(timeToLive) {}
  void Reset() override;
  bool IsTrue() override { return m_triggered; }
  float Value() override { return m_value; }
  void Update(float timeStep) override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;

 private:
  DamageComponent* m_component;
  int m_zone;
  float m_trigger;
  float m_timeToLive;
  float m_value = 0.0f;
  bool m_triggered = false;
};

class IsSteering : public GenericFunction {
 public:
  static constexpr float kThreshold = 0.0872664675f;  // about 5 degrees
  explicit IsSteering(CZL_BaseVehicle* vehicle) : m_vehicle(vehicle) {}
  bool IsTrue() override;
  float Value() override;

 private:
  float SteeringAngle() const;
  CZL_BaseVehicle* m_vehicle;
  float m_threshold = kThreshold;
};

// Holds only for the key "Turbocharger" on an engine that has one.
class HasPhysicalPart : public GenericFunction {
 public:
  HasPhysicalPart(CZL_BaseVehicle* vehicle, bool notTurbocharger)
      : m_vehicle(vehicle), m_notTurbocharger(notTurbocharger) {}
  bool IsTrue() override;
  float Value() override { return 1.0f; }

 private:
  CZL_BaseVehicle* m_vehicle;
  bool m_notTurbocharger;
};

class TimedInOverRev : public GenericFunction {
 public:
  TimedInOverRev(CZL_BaseVehicle* vehicle, float timeToLive) : m_vehicle(vehicle), m_timeToLive(timeToLive) {}
  void Reset() override { m_value = 0.0f; }
  bool IsTrue() override { return m_value > 0.0f; }
  float Value() override { return m_value; }
  void Update(float timeStep) override;

 private:
  CZL_BaseVehicle* m_vehicle;
  float m_timeToLive;
  float m_value = 0.0f;
};

// Follows the increases of another part and breaks at once when that part reaches 0.99.
class IsBroken : public GenericFunction {
 public:
  explicit IsBroken(DamageablePart* part) : m_part(part) {}
  void Reset() override {
    m_lastDamage = 0.0f;
    NoteStateChange();
  }
  bool IsTrue() override;
  float Value() override { return m_value; }
  void Update(float timeStep) override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;

 private:
  DamageablePart* m_part;  // may be null
  float m_lastDamage = 0.0f;
  float m_value = 0.0f;
};

class TimeAfterBreak : public GenericFunction {
 public:
  TimeAfterBreak(DamageablePart* part, float brokenTime) : m_brokenTime(brokenTime), m_part(part) {}
  void Reset() override {
    m_elapsed = 0.0f;
    NoteStateChange();
  }
  bool IsTrue() override { return m_elapsed >= m_brokenTime; }
  float Value() override { return m_elapsed * 0.00001f; }
  void Update(float timeStep) override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;

 private:
  float m_brokenTime;
  float m_elapsed = 0.0f;
  DamageablePart* m_part;  // may be null
};

// Strikes at most once per reset, at a random point of the race between the two fractions, with a
// chance that falls with the team's reliability (100: the min chance, 0: the max chance).
class TechnicalProblem : public GenericFunction {
 public:
  TechnicalProblem(CZL_BaseVehicle* vehicle, float minChance, float maxChance, float minRace, float maxRace)
      : m_vehicle(vehicle),
        m_minChance(minChance),
        m_maxChance(maxChance),
        m_minRace(minRace),
        m_maxRace(maxRace),
        m_triggerFraction(minRace) {}
  // From the vehicle configuration's realism settings: "TechnicalProblem" enables, a non-zero
  // "TeamReliability" replaces the reliability of 100.
  void Configure();
  // The draw (only when enabled).
  void Reset() override;
  bool IsTrue() override { return m_enabled && m_willHappen && m_progress > m_triggerFraction; }
  float Value() override { return IsTrue() ? 1.0f : 0.0f; }
  void Update(float timeStep) override;
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;

  void SetEnabled(bool enabled) { m_enabled = enabled; }
  void SetReliability(KIV::int32 reliability) { m_reliability = reliability; }
  bool IsEnabled() const { return m_enabled; }
  bool WillHappen() const { return m_willHappen; }
  float GetTriggerFraction() const { return m_triggerFraction; }

  // The generator shared by every technical problem: seeded from the microsecond clock at its first
  // draw unless a seed was set.
  static void SetSharedState(KIV::int32 state);
  static KIV::int32 GetSharedState();
  static float NextSharedDraw();
  // The race progress of the vehicle: 1 - distance to the finish / length from start to finish,
  // within [0, 1]; 0 without a race, a play component or a usable length.
  static float RaceProgress(CZL_BaseVehicle* vehicle);

 private:
  bool m_enabled = false;
  KIV::int32 m_reliability = 100;
  CZL_BaseVehicle* m_vehicle;
  float m_minChance;
  float m_maxChance;
  float m_minRace;
  float m_maxRace;
  float m_triggerFraction;
  float m_progress = 0.0f;
  bool m_willHappen = false;
};

class IsNotRespawning : public GenericFunction {
 public:
  explicit IsNotRespawning(DamageComponent* component) : m_component(component) {}
  bool IsTrue() override;
  float Value() override { return 1.0f; }

 private:
  DamageComponent* m_component;
};
