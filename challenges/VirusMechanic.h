#pragma once
// VirusMechanic: the virus challenge. From the start of the race a scripted damage simulation breaks
// the rider's bike part by part, so that left alone it is destroyed after TimeUntilDestroyed seconds
// and the race ends with the rider wrecked. Repair kits stand on the track as collidable objects of
// the kits' collision behaviour; riding into one takes it (it disappears until the next reset) and
// repairs part of the damage. The mechanic scores nothing: the challenge's result is its time.
#include <string>

#include "challenges/ChallengeMechanic.h"
#include "collidables/CollidableObjectsProcessor.h"
#include "collidables/DamageSimulation.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "physics/reflection/VehicleObservers.h"

class CDeformableCollidableObj3d;
namespace Physics {
class Object;
}

class VirusMechanic : public ChallengeMechanic, public ProcessorObserver, public Physics::VehicleCollisionsObserver {
 public:
  // What a challenge that leaves them out gets.
  static constexpr float kDefaultWarningThreshold = 0.75f;
  static constexpr float kDefaultRepairAmount = 0.25f;
  static constexpr float kDefaultTimeUntilDestroyed = 120.0f;

  class Params : public ChallengeMechanic::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    ChallengeMechanic* CreateMechanic() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId CollisionBehaviour;  // the repair kits'
    KIV::TString<char> DamageSimulationFile;
    float DamageWarningThreshold = kDefaultWarningThreshold;
  };

  class Settings : public ChallengeMechanic::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float RepairAmountFromKit = kDefaultRepairAmount;  // fraction of full damage
    float TimeUntilDestroyed = kDefaultTimeUntilDestroyed;  // seconds
  };

  struct RepairKitTakenParams {
    float RepairAmount = 0.0f;  // the budget spent, in thousandths of full damage
    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr const char* kVirusTakenPath = "Race/Challenge/Virus/VirusTaken";
  static constexpr const char* kWarningStartPath = "Race/Challenge/Virus/DamageWarningStart";
  static constexpr const char* kWarningEndPath = "Race/Challenge/Virus/DamageWarningEnd";
  static constexpr const char* kRepairKitTakenPath = "Race/Challenge/Virus/RepairKitTaken";

  VirusMechanic();
  ~VirusMechanic() override;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
            ChallengePlayElement* playElement) override;
  void Update(float dt) override;
  void Reset() override;
  void OnLifeTimeEnd() override;

  // ProcessorObserver: a processor made or dropped the body of one of its objects.
  void OnObjectBound(CollidablePoolSlot& slot) override { OnObjectAdded(slot.body); }
  void OnObjectReleased(CollidablePoolSlot& slot) override { OnObjectRemoved(slot.body); }
  void OnObjectAdded(Physics::Object* object);
  void OnObjectRemoved(Physics::Object* object);
  // Takes a kit the bike ran into.
  void OnCollision(const Physics::CollisionInfo& info) override;

  bool IsKitObject(KIV::uint64 mask) const;
  float GetTotalDamage() const { return TotalDamage; }
  DamageSimulation& GetDamageSimulation() { return m_Simulation; }
  const DamageSimulation& GetDamageSimulation() const { return m_Simulation; }
  // False when the challenge's damage script or numbers were refused: the race then runs without the
  // virus (GetError says why).
  bool IsSimulationReady() const { return m_Simulation.IsReady(); }
  const std::string& GetError() const { return m_error; }
  const KIV::CGrowableArray<Physics::Object*>& GetReportedKits() const { return m_ReportedKits; }
  const KIV::CGrowableArray<CDeformableCollidableObj3d*>& GetTakenKits() const { return m_TakenKits; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float TotalDamage = 0.0f;  // "TotalDamage", 0 to 1

 private:
  const Params* OwnParams() const { return dynamic_cast<const Params*>(m_poParams); }
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  // The kits' processors and the bike, each joined once: both may come after the play elements.
  void Subscribe();
  static void SetKitHidden(CDeformableCollidableObj3d& kit, bool hidden);
  void Fire(EventRegistry::EventNode* node, KIV::Metadata::Class* cls = nullptr, void* params = nullptr);

  DamageSimulation m_Simulation;  // "DamageSimulation"
  SubscriberHelper<ProcessorObserver> m_processorSubscription{this};
  KIV::CGrowableArray<Physics::Object*> m_ReportedKits;  // not owned
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription{this};
  KIV::CGrowableArray<CDeformableCollidableObj3d*> m_TakenKits;  // not owned
  EventRegistry::EventNode* m_pVirusTakenNode = nullptr;
  EventRegistry::EventNode* m_pWarningStartNode = nullptr;
  EventRegistry::EventNode* m_pWarningEndNode = nullptr;
  EventRegistry::EventNode* m_pRepairKitTakenNode = nullptr;
  std::string m_error;
};
