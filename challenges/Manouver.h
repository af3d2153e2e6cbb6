#pragma once
// Manouver: one scored kind of riding of a vehicle (drifts, jumps, speed, clean sectors, ...), owned by
// the vehicle's ManouverTracker. It scores through its own ActionCounter and adds every banked point to
// a ManouverResults record in the vehicle's custom results, where the challenge rules read it. It
// reacts to its activation event, to rewinds, respawns and damage, and (when "RealTime") to a
// per-frame update from the tracker.
#include "challenges/ActionCounter.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "vehicle/damage/DamageComponent.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace NET {
class BitStream;
}
class ManouverTracker;
class ManouverResults;
class CZL_BaseVehicle;
class CZL_AIComponent;
class IObject;

// clamp((x - bad) / (good - bad), 0, 1), the divisor at least 0.0001: the manoeuvres' bad-to-good
// interpolation.
double Lerp01(double x, double bad, double good);
// bad + (good - bad) * t.
double Blend(double bad, double good, double t);

class Manouver {
 public:
  // Identity and wiring of a manoeuvre; every kind derives its own and makes its kind.
  class Params {
   public:
    Params() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    // A new manoeuvre of the record's kind (engine allocator); the base record makes none.
    virtual Manouver* CreateManouver() const { return nullptr; }
    virtual ~Params() = default;

    const CObjectId& GetId() const { return Id; }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id{"UnnamedManouver"};
    bool RealTime = false;
    KIV::TString<char> ActivationMessagePath;
    bool AppendVehicleName = true;
    KIV::int32 Priority = 0;
    bool IsSimultaneous = false;
    bool AbortPreviousManouver = false;
  };

  // The tuning of one manoeuvre, matched to its Params by "Id".
  class Settings {
   public:
    Settings() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Settings() = default;
    // Empties the record's arrays.
    virtual void Clear() { CounterSettings.Phase.Clear(); }

    const CObjectId& GetId() const { return Id; }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id;
    ActionCounterSettings CounterSettings;  // "ActionCounterSettings"
    float DamageThreshold = -1.0f;
  };

  Manouver();
  virtual const CObjectId& GetClassID() const { return StaticClassID(); }
  // Leaves every event it subscribed; the counter unlinks its handlers.
  virtual ~Manouver();
  Manouver(const Manouver&) = delete;
  Manouver& operator=(const Manouver&) = delete;

  virtual void Init(const Params* params, const Settings* settings, ManouverTracker* tracker);
  virtual void Reset();
  virtual void Update(float dt) { (void)dt; }
  virtual void OnRaceStart() { m_bStarted = true; }
  virtual void OnRaceEnd();
  // Drops the unfinished action; banked points stay.
  virtual void Abort() { m_oActionCounter.ResetStreak(); }
  // Banks the pending points.
  virtual void Commit() { m_oActionCounter.CommitPotential(1.0f); }
  virtual bool IsRunning() const;
  virtual void WriteState(NET::BitStream& stream) const { (void)stream; }
  // False when the snapshot could not be read whole (nothing is applied then).
  virtual bool ReadState(NET::BitStream& stream) {
    (void)stream;
    return true;
  }
  virtual void OnActivation() {}
  virtual void OnRewind() { Abort(); }
  virtual void OnRespawn() { Abort(); }
  virtual void OnDamage(const DamageComponent::DamageEventParams& params);
  virtual void OnPointsUpdate(const ActionCounter::PointsUpdateParams& params);
  virtual void OnPhaseUpdate(const ActionCounter::PhaseUpdateParams& params) { (void)params; }

  // Active, not ended, and allowed by the tracker's start rule.
  bool CanScore();
  void SetActive(bool active) { m_bActive = active; }
  bool IsActive() const { return m_bActive; }
  bool IsRealTime() const { return m_poParams != nullptr && m_poParams->RealTime; }
  bool IsExclusive() const { return m_poParams != nullptr && m_poParams->AbortPreviousManouver; }
  bool HasStarted() const { return m_bStarted; }
  bool HasEnded() const { return m_bEnded; }

  ActionCounter& GetCounter() { return m_oActionCounter; }
  const ActionCounter& GetCounter() const { return m_oActionCounter; }
  const Params* GetParams() const { return m_poParams; }
  const Settings* GetSettings() const { return m_poSettings; }
  ManouverResults* GetResults() const { return m_pResults; }
  ManouverTracker* GetTracker() const { return m_pTracker; }
  // The tracker's race vehicle, or null.
  CZL_BaseVehicle* GetVehicle() const;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  // Race notifications of a vehicle finishing and passing a checkpoint.
  static constexpr int kNotifyFinished = 201;
  static constexpr int kNotifyCheckpoint = 208;
  // For a 201 or 208 from the current race about this manoeuvre's vehicle: true. Anything else
  // (another sender, code or vehicle) is not for the manoeuvre.
  bool IsOwnRaceNotification(const IObject* source, int code, const void* argument) const;
  // The vehicle's wrong-way flag (lowered without a play component or a play access).
  bool IsWrongWayRaised() const;
  // The tracker's vehicle is in reverse gear (false without a vehicle).
  bool IsReversing() const;
  // The tracker's AI component, when it has one.
  const CZL_AIComponent* GetAIComponent() const;
  // Every wheel is off the ground, as the AI component tells (a vehicle without one asks its wheels).
  bool AreAllWheelsOffGround() const;
  // Acquires (or releases) the bonus events' nodes, declared with the points record.
  static void DeclareBonusNodes(const char* const* paths, EventRegistry::EventNode** nodes, int count);
  static void ReleaseBonusNodes(EventRegistry::EventNode** nodes, int count);
  // Banks floor(bonus), then fires the node (when there is one) with the bonus as configured.
  void PayBonus(float bonus, EventRegistry::EventNode* node);

  // The pass-through handlers the registry and the counter call.
  void HandleActivation() { OnActivation(); }
  void HandleRewind() { OnRewind(); }
  void HandleRespawn() { OnRespawn(); }
  void HandleDamage(DamageComponent::DamageEventParams& params) { OnDamage(params); }
  void HandlePoints(ActionCounter::PointsUpdateParams& params) { OnPointsUpdate(params); }
  void HandlePhase(ActionCounter::PhaseUpdateParams& params) { OnPhaseUpdate(params); }

  ManouverTracker* m_pTracker = nullptr;
  RegistryMethodHandler<Manouver, void> m_activationHandler;
  ActionCounter m_oActionCounter;
  RegistryMethodHandler<Manouver, void> m_rewindHandler;
  RegistryMethodHandler<Manouver, void> m_respawnHandler;
  RegistryMethodHandler<Manouver, DamageComponent::DamageEventParams> m_damageHandler;
  MethodEventHandler<Manouver, ActionCounter::PointsUpdateParams> m_pointsHandler;
  MethodEventHandler<Manouver, ActionCounter::PhaseUpdateParams> m_phaseHandler;
  bool m_bActive = false;
  const Params* m_poParams = nullptr;
  const Settings* m_poSettings = nullptr;
  ManouverResults* m_pResults = nullptr;
  bool m_bStarted = false;
  bool m_bEnded = false;
};

// A manoeuvre's total in the vehicle's custom results, keyed by the manoeuvre's "Id".
class ManouverResults : public CustomVehicleResults {
 public:
  ManouverResults() = default;
  ManouverResults(const CObjectId& id, KIV::uint32 word, float points) : m_uiWord(word), Points(points) {
    m_Id = id;
  }
  const ClassID& GetClassID() const override { return GetStaticClassID(); }
  void Reset() override { Points = 0.0f; }
  CustomVehicleResults* Clone() const override;

  // Made on first use: the race's start-up metadata may need it before this unit's statics exist.
  static const ClassID& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::uint32 m_uiWord = 0;  // carried and copied, read by nothing here
  float Points = 0.0f;
};

// The list's record of that Id; a new one (Points 0) appended when there is none. Null only when the
// record cannot be made.
ManouverResults* FindOrCreateManouverResults(CustomVehicleResultsList& list, const CObjectId& id);
