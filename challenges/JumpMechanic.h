#pragma once
// JumpMechanic: the jump challenge. It watches the jump manoeuvre and accepts a landing only when
// every wheel comes down on a target object; an accepted landing makes the score the manoeuvre's
// points times the multiplier, any other landing aborts the manoeuvre's action. A landing with only
// some wheels on a target is judged again once the bike is back on the ground. For display it keeps
// the nearest target ahead of the rider along the track.
#include "challenges/ChallengeMechanic.h"
#include "collidables/CollidableObjectsProcessor.h"
#include "genericlib/events/MethodEventHandler.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

class CDeformableCollidableObj3d;

class JumpMechanic : public ChallengeMechanic, public ProcessorObserver {
 public:
  class Params : public ChallengeMechanic::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    ChallengeMechanic* CreateMechanic() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId TargetCollisionBehaviourType;
  };

  class Settings : public ChallengeMechanic::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float ScoreMultiplier = 1.0f;
  };

  struct JumpInformation {
    KIV::GMatrix Transformation = KIV::GMatrix::IDENTITY;
    KIV::GVector3 Offset;
    float Distance = -1.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  JumpMechanic();
  ~JumpMechanic() override;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
            ChallengePlayElement* playElement) override;
  void Update(float dt) override;
  void Reset() override;

  // ProcessorObserver: target objects come and go with their bodies.
  void OnObjectBound(CollidablePoolSlot& slot) override;
  void OnObjectReleased(CollidablePoolSlot& slot) override;

  // The manoeuvre's two landing notifications.
  void OnLandingEvaluated();
  void OnLandingScored();

  KIV::uint32 CountWheelsOnTarget() const;
  const JumpInformation& GetNearestJump() const { return m_NearestJump; }
  bool IsSecondEvaluationPending() const { return m_bPerformSecondEvaluation; }
  KIV::uint32 GetFirstCount() const { return m_uiNumWheelsOnRampAtFirstEvaluation; }
  KIV::uint32 GetSecondCount() const { return m_uiNumWheelsOnRampAtSecondEvaluation; }
  const KIV::CGrowableArray<CDeformableCollidableObj3d*>& GetTargets() const { return m_Targets; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  // Listens to every processor of the race's collidable-object manager that tells its bodies, once.
  void SubscribeToProcessors();
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  void UpdateNearestJump();
  bool IsAirborne() const;

  MethodEventHandler<JumpMechanic, void> m_evaluatedHandler;
  MethodEventHandler<JumpMechanic, void> m_scoredHandler;
  KIV::uint32 m_uiNumWheelsOnRampAtFirstEvaluation = 0;
  KIV::uint32 m_uiNumWheelsOnRampAtSecondEvaluation = 0;
  bool m_bPerformSecondEvaluation = false;
  KIV::uint64 m_uiTargetMask = 0;
  KIV::CGrowableArray<CDeformableCollidableObj3d*> m_Targets;  // not owned
  SubscriberHelper<ProcessorObserver> m_processorSubscription{this};
  JumpInformation m_NearestJump;  // "NearestJump"
};
