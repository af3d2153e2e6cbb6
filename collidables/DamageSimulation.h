#pragma once
// DamageSimulation: breaks a rider's bike step by step after a script and undoes part of it on
// request. The script names groups of parts of the vehicle's damage model and orders them into
// sequences ("Intro", "Main", "Outro") of action groups; each action damages the parts of one group.
// The "Main" sequence is timed so that the whole bike is destroyed after TimeUntilDestroyed seconds.
// Parts of "Deformation" groups dent the bike through its deformable skeleton when they break, the
// pseudo-part "VibrateCar" shakes it with downward pushes, and selecting "Outro" wrecks the rider
// and ends the race. "Race/LifeTime/Start" restarts the script with its "Intro".
//
// The owner (the virus challenge) loads and initialises it, feeds it the frame time and the repair
// kits and reads its overall damage. A script that would leave the simulation without a sound
// behaviour (an action or repair item naming no group, a part the damage model does not know, a
// number that is not finite, no "Main" sequence) is refused with a message naming file and field.
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "physics/reflection/VehicleObservers.h"

class DamageComponent;
class CAbsVehicleResults;
namespace KIV::Metadata {
class Class;
}
namespace Physics {
class Vehicle;
}
namespace PhysicsAnimators {
class DeformableSkeletonVehicleElement;
}

class DamageSimulation : public Physics::DetachablePartObserver {
 public:
  class DamagablePart {
   public:
    static KIV::Metadata::Class* GetMetadata();
    CObjectId ID;  // a part or zone of the damage model, or "VibrateCar"
  };
  class DamagablePartGroup {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<DamagablePart> Parts;  // "DamagablePart"
    CObjectId ID;
    CObjectId Type;  // "Deformation" marks a deformation group
  };
  class DamagablePartGroupList {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<DamagablePartGroup> Groups;  // "Group"
  };
  class DamageAction {
   public:
    static KIV::Metadata::Class* GetMetadata();
    CObjectId Group;
    KIV::TString<char> DamageMode;  // "SingleLinear" or "SingleFull"
    KIV::TString<char> Selection;   // "InOrder", "Random" or "RandomSticky"
    double Rate = 0.0;              // parts per second, from Init
  };
  class ActionGroup {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<DamageAction> Actions;  // "DamageAction"
    CObjectId ID;
    KIV::TString<char> Selection;  // "InOrder" or "Random"
    float DamageWeight = 0.0f;     // share of the main sequence's time and of the total damage
  };
  class Sequence {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<ActionGroup> ActionGroups;  // "ActionGroup"
    CObjectId ID;
    KIV::TString<char> Selection;  // "InOrder"
    KIV::TString<char> Type;       // "Intro", "Main" or "Outro"
  };
  class SimulationFlow {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<Sequence> Sequences;  // "Sequence"
  };
  class RepairItem {
   public:
    static KIV::Metadata::Class* GetMetadata();
    CObjectId Group;
  };
  class RepairSettings {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<RepairItem> Items;  // "RepairItem", in the order repairs are spent
  };
  class SimulationSettings {
   public:
    static KIV::Metadata::Class* GetMetadata();
    DamagablePartGroupList DamagableGroups;
    SimulationFlow Flow;        // "SimulationFlow"
    RepairSettings Repair;      // "RepairSettings"
    float MinDeformationPhysicsImpulse = 0.0f;
    float MaxDeformationPhysicsImpulse = 0.0f;
    bool OnlyVerticalDeformationImpulse = false;  // read with the file, no rule uses it
    float DetachedPartImpulse = 0.0f;
  };

  static constexpr float kVibrationPeriod = 0.5f;
  static constexpr float kVibrationImpulse = -4000.0f;
  // Passes of one repair at most: a script whose repair never empties its budget still ends.
  static constexpr int kMaxRepairPasses = 1000;

  DamageSimulation();
  ~DamageSimulation() override;
  DamageSimulation(const DamageSimulation&) = delete;
  DamageSimulation& operator=(const DamageSimulation&) = delete;

  // Reads the script and builds the part table; false (nothing kept, GetError says why) when the
  // file cannot be read or is refused.
  bool Load(const char* path);
  // Binds the vehicle, seeds, computes the rates and resets. False (GetError says why) without a
  // loaded script or damage model, for a part the damage model does not know or a time that is not
  // a finite number above 0.
  bool Init(DamageComponent* damage, Physics::Vehicle* vehicle, float timeUntilDestroyed);
  bool IsReady() const { return m_bReady; }
  const std::string& GetError() const { return m_error; }

  // All damage 0, no current sequence (the damage model itself is not written).
  void Reset();
  // Makes the first sequence of that type current; "Outro" wrecks the rider and ends the race.
  void SelectSequence(const char* type);
  void Update(float seconds);
  // The weighted damage of the main sequence's parts, 0 to 1.
  float GetTotalDamage() const;
  // Raises each simulated damage to the damage model's when that is higher (crash damage).
  void SyncFromVehicle();
  // Spends a repair budget of amount (fraction of full damage); the budget spent, in thousandths.
  float Repair(float amount);

  void OnPartDetached(const CObjectId& partId) override;

  bool IsFinished() const { return m_bFinished; }
  const Sequence* GetCurrentSequence() const { return m_pCurrent; }
  const SimulationSettings* GetSettings() const { return Settings; }
  // The simulated damage of the part; -1 when the table has no such part.
  float GetPartDamage(const CObjectId& part) const;
  int GetDeformationPartCount() const { return m_iDeformationParts; }
  KIV::int32 GetRandomState() const { return m_iRandomState; }
  void SetRandomState(KIV::int32 state) { m_iRandomState = state; }

  static KIV::Metadata::Class* GetMetadata();

  SimulationSettings* Settings = nullptr;                      // owned
  KIV::MapArray<CObjectId, float, CObjectIdLess> Damages;      // the part table, by part

 private:
  void OnLifeTimeStart() { SelectSequence("Intro"); }
  bool Refuse(const std::string& message);
  const DamagablePartGroup* FindGroup(const CObjectId& id) const;
  const Sequence* FindSequence(const char* type) const;
  float MinDamage(const DamagablePartGroup& group) const;
  float MaxDamage(const DamagablePartGroup& group) const;
  bool IsComplete(const Sequence& sequence) const;
  // True when the group applied damage.
  bool ApplyGroup(const ActionGroup& group, float seconds);
  void ApplyAction(const DamageAction& action, const DamagablePartGroup& group, float seconds);
  void DamagePart(const CObjectId& part, const DamagablePartGroup& group, const DamageAction& action, float seconds);
  void Dent(float& damage, const DamageAction& action, float seconds);
  // The first action of the main sequence that targets the group, and its action group.
  bool FindMainAction(const CObjectId& group, const ActionGroup** owner) const;
  // Draw below one times n, truncated; n when it would not be below n.
  int RandomIndex(int n);
  void WriteTable(bool restore);
  CAbsVehicleResults* RiderResults() const;

  DamageComponent* m_pDamage = nullptr;  // not owned
  Physics::Vehicle* m_pVehicle = nullptr;  // not owned
  PhysicsAnimators::DeformableSkeletonVehicleElement* m_pSkeleton = nullptr;  // not owned
  KIV::int32 m_iRandomState = 0;
  float m_fTimeUntilDestroyed = 0.0f;
  int m_iDeformationParts = 0;
  SubscriberHelper<Physics::DetachablePartObserver> m_detachSubscription{this};
  RegistryMethodHandler<DamageSimulation, void> m_lifeTimeStartHandler;
  const Sequence* m_pCurrent = nullptr;
  int m_iCurrentIndex = 0;
  float m_fVibrationTimer = 999.0f;
  bool m_bFinished = false;
  bool m_bReady = false;
  std::string m_path;
  std::string m_error;
};
