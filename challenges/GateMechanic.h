#pragma once
// GateMechanic: the gate challenge. The track's gate objects are grouped into sets by proximity,
// ordered along the lap and from the left border to the right; each run draws one of the gate
// configuration file's configurations, which gives every gate a type (its texture offsets before and
// after it switches, and whether it brakes the bike instead of scoring). A set switches when the
// rider comes within the activation distance; touching a gate takes it, touching a penalty object
// counts as a missed gate and adds seconds to the race time.
#include "challenges/ChallengeMechanic.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "challenges/TrackObjectRules.h"
#include "physics/reflection/VehicleObservers.h"

class CDeformableCollidableObj3d;

// The gate configuration file: configurations of gate types per set and gate.
class GateMechanicConfig {
 public:
  class Gate {
   public:
    static KIV::Metadata::Class* GetMetadata();
    CObjectId Type;  // "Type": the Key of a gate type
  };
  class GateSet {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<Gate> GateInfo;  // "GateInfo", one per gate of the set
  };
  class GateConfig {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<GateSet> GateSets;  // "GateSet", one per set
  };
  class GateConfigList {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<GateConfig> GateConfigs;  // "GateConfig"
  };

  GateMechanicConfig() = default;
  virtual const CObjectId& GetClassID() const { return StaticClassID(); }
  virtual ~GateMechanicConfig() = default;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  GateConfigList ConfigList;  // "GateConfigList"
};

class GateMechanic : public ChallengeMechanic, public Physics::VehicleCollisionsObserver {
 public:
  class Params : public ChallengeMechanic::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    ChallengeMechanic* CreateMechanic() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId PenaltyObjectType;  // collision behaviour of the penalty objects
    float GateTextureScrollSpeed = 0.0f;  // seconds of a switched gate's scroll
  };

  // One gate type.
  class Gate {
   public:
    static KIV::Metadata::Class* GetMetadata();
    CObjectId Key;
    CObjectId CollisionBehaviour;
    bool SlowDown = false;
    KIV::GVector2 StartUV;
    KIV::GVector2 EndUV;
  };
  class GateTypes {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<Gate> Gates;  // "Gate"
  };

  class Settings : public ChallengeMechanic::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    GateTypes Types;  // "GateTypes"
    float SlowDownFactor = 0.0f;
    float ActivationDistance = 0.0f;
    float GateBonus = 0.0f;
    float MissPenalty = 0.0f;
    float PenaltyCooldown = 0.0f;
    KIV::TString<char> GateConfig;  // name of the gate configuration file
  };

  enum EGateState : KIV::int32 { GATE_STATE_START = 0, GATE_STATE_SCROLLING = 1, GATE_STATE_END = 2 };

  // One gate of the track.
  class GateInfo {
   public:
    static KIV::Metadata::Class* GetMetadata();
    CObjectId Type;
    CDeformableCollidableObj3d* Object = nullptr;  // not owned
    float DistanceFromFinish = 0.0f;
    KIV::uint64 Identifier = 0;
    KIV::GVector3 Position;
    float DistFromLeftBorder = 0.0f;
    bool IsSlowDown = false;
    KIV::GVector2 StartUV;
    KIV::GVector2 EndUV;
    float CurrentUVLerp = 0.0f;
    EGateState GateState = GATE_STATE_START;
  };
  class GateSet {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<GateInfo> Gates;
    float DistanceFromFinish = 0.0f;
  };

  struct GateTakenParams {
    bool SlowDown = false;
    float Score = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct GateMissedParams {
    float PenaltySeconds = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr const char* kGateTakenPath = "Race/Challenge/Gate/GateTaken";
  static constexpr const char* kGateMissedPath = "Race/Challenge/Gate/GateMissed";
  static constexpr const char* kGateSwitchedPath = "Race/Challenge/Gate/GateSwitched";

  GateMechanic();
  // Frees the configuration, releases the handler, the event nodes and both subscriptions.
  ~GateMechanic() override;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
            ChallengePlayElement* playElement) override;
  void Update(float dt) override;
  void Reset() override;
  void OnCollision(const Physics::CollisionInfo& info) override;

  // The sets anew from the race's track objects, then a configuration drawn.
  void BuildGateSets();
  bool IsGateObject(KIV::uint64 mask) const;
  bool IsPenaltyObject(KIV::uint64 mask) const;

  const KIV::CGrowableArray<GateSet>& GetGateSets() const { return m_GateSets; }
  const GateMechanicConfig* GetConfig() const { return m_pGateConfig; }
  float GetPenaltyTimer() const { return m_fPenaltyTimer; }
  float GetSlowDownTimer() const { return m_fSlowDownTimer; }
  bool IsSlowDownPending() const { return m_bSlowDownPending; }
  KIV::int32 GetRandomState() const { return m_iRandomState; }
  void SetRandomState(KIV::int32 state) { m_iRandomState = state; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  const Params* OwnParams() const { return dynamic_cast<const Params*>(m_poParams); }
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  // Joins the bike's physics object's publisher and its collision publisher, each once.
  void SubscribeToVehicle();
  void AddGate(CDeformableCollidableObj3d* object);
  void ApplyRandomGateConfig();
  GateInfo* FindGate(KIV::uint64 identifier);
  void ApplySlowDown();
  void AddPenalty(float seconds);

  KIV::CGrowableArray<GateSet> m_GateSets;  // "GateSets"
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_objectSubscription{this};
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription{this};
  EventRegistry::EventNode* m_pGateTakenNode = nullptr;
  EventRegistry::EventNode* m_pGateMissedNode = nullptr;
  EventRegistry::EventNode* m_pGateSwitchedNode = nullptr;
  RegistryMethodHandler<GateMechanic, void> m_initializedHandler;
  float m_fPenaltyTimer = 0.0f;   // "PenaltyTimer"
  float m_fSlowDownTimer = 0.0f;  // "SlowDownTimer"
  GateMechanicConfig* m_pGateConfig = nullptr;  // "GateConfig", owned
  bool m_bSlowDownPending = false;
  KIV::int32 m_iRandomState = 0;
  KIV::MapArray<KIV::uint64, bool> m_HitPenaltyObjects;
  TouchLatch m_touches;  // gates and penalty objects in contact
};
