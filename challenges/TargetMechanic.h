#pragma once
// TargetMechanic: the target challenge. Targets are track objects of the configured target kinds,
// each kind worth its score; the collidable processors report them as they make and drop their
// bodies, and targets standing close together form a set. Striking every target of a set with less
// than the timing threshold between strikes pays the set bonus and shows the strike effect on both
// track borders ahead of the rider. Every strike also feeds the mechanic's action counter.
#include "challenges/ActionCounter.h"
#include "challenges/ChallengeMechanic.h"
#include "challenges/TrackObjectRules.h"
#include "collidables/CollidableObjectsProcessor.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "physics/reflection/VehicleObservers.h"

namespace Physics {
class Object;
}

class TargetMechanic : public ChallengeMechanic, public ProcessorObserver, public Physics::VehicleCollisionsObserver {
 public:
  class Params : public ChallengeMechanic::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    ChallengeMechanic* CreateMechanic() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId StrikeParticleType;
    KIV::int32 StrikeParticleForwardSamples = 0;
  };

  class Target {
   public:
    static KIV::Metadata::Class* GetMetadata();
    CObjectId CollisionBehaviour;  // also the kind's identifier in the events
    float Score = 0.0f;
  };
  class TargetTypes {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<Target> Targets;  // "Target"
  };

  class Settings : public ChallengeMechanic::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float SetRadiusThreshold = 0.0f;
    KIV::int32 MinNumTargetsForSet = 0;
    bool OnlySameTargetsInSet = false;
    float SetTimingThreshold = 0.0f;
    float SetMultiplier = 0.0f;
    TargetTypes Types;  // "TargetTypes"
  };

  struct TargetTakenParams {
    CObjectId TargetType;
    float GivenScore = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct BonusTakenParams {
    CObjectId TargetType;
    float GivenScore = 0.0f;
    float BonusMultiplier = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct TargetSet {
    KIV::int32 Key = 0;
    KIV::CGrowableArray<Physics::Object*> Members;  // not owned
  };

  static constexpr const char* kPointsGivenPath = "Race/Challenge/Target/PointsGiven";
  static constexpr const char* kBonusGivenPath = "Race/Challenge/Target/BonusGiven";

  TargetMechanic();
  ~TargetMechanic() override;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
            ChallengePlayElement* playElement) override;
  void Update(float dt) override;
  void Reset() override;

  // ProcessorObserver: a processor made or dropped the body of one of its objects.
  void OnObjectBound(CollidablePoolSlot& slot) override { OnObjectAdded(slot.body); }
  void OnObjectReleased(CollidablePoolSlot& slot) override { OnObjectRemoved(slot.body); }
  void OnObjectAdded(Physics::Object* object);
  void OnObjectRemoved(Physics::Object* object);
  void OnCollision(const Physics::CollisionInfo& info) override;

  bool IsTargetObject(KIV::uint64 mask) const;
  float GetTargetScore(KIV::uint64 mask) const;
  CObjectId GetTargetType(KIV::uint64 mask) const;
  int GetSetSize(KIV::int32 key) const;
  float GetSetScore(KIV::int32 key) const;

  const KIV::CGrowableArray<Physics::Object*>& GetLiveTargets() const { return m_LiveTargets; }
  const KIV::CGrowableArray<TargetSet>& GetSets() const { return m_Sets; }
  const ActionCounter& GetCounter() const { return m_ActionCounter; }
  ActionCounter& GetCounter() { return m_ActionCounter; }
  float GetComboCounter() const { return m_fComboCounter; }
  int GetStrikeCount(KIV::int32 key) const;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  // Listens to the bike's physics object and to every processor of the race's collidable-object
  // manager that tells its bodies, each once.
  void SubscribeToProcessors();
  const Params* OwnParams() const { return dynamic_cast<const Params*>(m_poParams); }
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  const Target* FindType(KIV::uint64 mask) const;
  void AddTargetToSet(Physics::Object* target);
  const TargetSet* FindSet(KIV::int32 key) const;
  void ShowStrikeParticles();

  KIV::CGrowableArray<Physics::Object*> m_LiveTargets;  // not owned
  KIV::MapArray<KIV::int32, KIV::int32> m_StrikeCounts;
  KIV::CGrowableArray<TargetSet> m_Sets;  // by key
  SubscriberHelper<ProcessorObserver> m_processorSubscription{this};
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription{this};
  EventRegistry::EventNode* m_pPointsNode = nullptr;
  EventRegistry::EventNode* m_pBonusNode = nullptr;
  ActionCounter m_ActionCounter;
  KIV::int32 m_iGlobalSetCounter = 0;  // "GlobalSetCounter"
  float m_fComboCounter = 0.0f;        // "ComboCounter"
  TouchLatch m_touches;                // targets in contact
};
