#pragma once
// DriftMechanic: the drift challenge. Barrels stand along the track as track objects of one
// collision behaviour and close ones form sets. The nearer the bike passes a standing barrel, the
// higher the drift manoeuvre's multiplier; knocking a barrel over switches it off and aborts the
// drift. While the rider is in a set's stretch of track its barrels show their activation markers
// and their emitters glow the more the closer the bike is. The score is what the drift banks.
#include "challenges/ChallengeMechanic.h"
#include "genericlib/events/MethodEventHandler.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "challenges/ActionCounter.h"
#include "physics/reflection/VehicleObservers.h"

class CDeformableCollidableObj3d;
class CZL_SplineInfo;

// "Race/Challenge/Drift/InitActivationObject": a barrel's marker.
struct InitDriftObjectActivationParams {
  KIV::uint64 m_oIdentifier = 0;
  KIV::GMatrix m_fTransformation = KIV::GMatrix::IDENTITY;
  float m_fRadius = 0.0f;
  KIV::GColor m_Color;
  float m_fHeightDifferenceToTrack = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

// "Race/Challenge/Drift/UpdateActivationObject": a barrel's marker on or off.
struct UpdateDriftObjectActivationParams {
  bool m_bActivate = false;
  KIV::uint64 m_oIdentifier = 0;
  static KIV::Metadata::Class* GetMetadata();
};

class DriftMechanic : public ChallengeMechanic, public Physics::VehicleCollisionsObserver {
 public:
  class Params : public ChallengeMechanic::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    ChallengeMechanic* CreateMechanic() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId TargetCollisionBehaviourType;
    KIV::GVector3 ParticleInnerSideOffset;
    KIV::GVector3 ParticleOuterSideOffset;
    float MinParticleEmission = 0.0f;
    float MaxParticleEmission = 0.0f;
    KIV::GColor BarrelActivationColor;
  };

  class Settings : public ChallengeMechanic::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float MaxTargetDistance = 0.0f;
    float MinOverprintIndicatorDistance = 0.0f;
    float MinTargetMultiplier = 0.0f;
    float MaxTargetMultiplier = 0.0f;
    float SetRadiusThreshold = 0.0f;
  };

  struct Barrel {
    float LapDistance = 0.0f;
    KIV::uint64 Identifier = 0;
    KIV::GMatrix Transformation = KIV::GMatrix::IDENTITY;
    const CZL_SplineInfo* Sample = nullptr;  // the track sample nearest to it
    KIV::CGrowableArray<StartParticleEffectParams> Emitters;  // inner, then outer
    bool KnockedOver = false;
    KIV::GVector3 Position() const { return {Transformation.m[3][0], Transformation.m[3][1], Transformation.m[3][2]}; }
  };
  struct BarrelSet {
    KIV::CGrowableArray<Barrel> Barrels;
    float MaxLapDistance = 0.0f;
    float MinLapDistance = 0.0f;
    bool Active = false;
  };

  static constexpr const char* kInitActivationPath = "Race/Challenge/Drift/InitActivationObject";
  static constexpr const char* kUpdateActivationPath = "Race/Challenge/Drift/UpdateActivationObject";
  static constexpr KIV::uint64 kEmitterStride = 10000;

  DriftMechanic();
  ~DriftMechanic() override;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
            ChallengePlayElement* playElement) override;
  void Update(float dt) override;
  void Reset() override;
  void OnCollision(const Physics::CollisionInfo& info) override;

  // The barrels anew from the race's track objects.
  void BuildBarrels();

  float GetModulation() const { return m_fModulation; }
  const KIV::CGrowableArray<BarrelSet>& GetSets() const { return m_Sets; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  const Params* OwnParams() const { return dynamic_cast<const Params*>(m_poParams); }
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  void OnPoints(ActionCounter::PointsUpdateParams& params);
  // Joins the bike's physics object's publisher once.
  void SubscribeToVehicle();
  void SetupBarrel(Barrel& barrel);
  void RaiseActivation(bool on, KIV::uint64 identifier);
  void RaiseEmitters(const Barrel& barrel, float intensity);
  Barrel* FindBarrel(KIV::uint64 identifier);
  // Distance over the out-of-reach distance, 1 (out of reach) when that distance is not above 0.
  float ReachRatio(float distance) const;

  float m_fModulation = 0.0f;  // "m_fModulation"
  float m_fDriftTimeRead = 0.0f;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription{this};
  EventRegistry::EventNode* m_pInitActivationNode = nullptr;
  EventRegistry::EventNode* m_pUpdateActivationNode = nullptr;
  RegistryMethodHandler<DriftMechanic, void> m_initializedHandler;
  MethodEventHandler<DriftMechanic, ActionCounter::PointsUpdateParams> m_pointsHandler;
  KIV::CGrowableArray<BarrelSet> m_Sets;
};
