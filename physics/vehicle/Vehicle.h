#pragma once
// Physics::Vehicle: the simulated bike or car. It owns its rigid body ("Reference"), its vehicle
// elements, its observer publishers and its collision accumulator; the wheels, suspensions, engine
// and transmission join it from their own files. The physics simulation steps it once per physics
// step: PreStep, ApplyForces, (world step), IntegrateStep (which runs UpdateDrivetrain), PostStep.
//
// The step allocates nothing. Runs on the thread that steps the simulation; no locks.
#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"
#include "kiv/core/GrowableArray.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/pilot/VehicleCollisionAccumulator.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/vehicle/CIReference.h"
#include "physics/vehicle/VehicleDeformation.h"
#include "physics/vehicle/VehicleElement.h"
#include "physics/wheels/Wheel.h"

namespace CollisionLib {
struct Material;
class TerrainFollower;
}

namespace Physics {

class ConvexHullCollisionShapeProperties;
class DetachablePart;
class Object;
class ResourceManager;
class Suspension;
struct SuspensionGeometry;
class VehicleProperties;
class World;

class Vehicle : public IObject {
 public:
  // The driver's controls, written by player input, AI and network and read by the input handler
  // each step. Plain data: zeroed by the vehicle, copied as a whole.
  struct Input {
    KIV::uint8 cThrottle;
    KIV::uint8 bShiftUp;
    KIV::uint8 cFrontBrake;
    KIV::uint8 bShiftDown;
    KIV::uint8 cRearBrake;
    KIV::uint8 bReverse;
    KIV::int8 cSteer;
    KIV::int8 cDriver;
    KIV::int8 cWeight;
    KIV::uint8 bRespawn;
    KIV::uint8 cClutch;      // 0..127
    KIV::uint8 bAssisted;    // set by the game's automatic rider assistance
    KIV::uint16 uiGameData;  // set and copied by the game side

    void Clear();
    // Full rear brake and clutch, no steering, shifting or reverse; the rest is kept.
    void ApplyRearBrakeAndClutch();

    static KIV::Metadata::Class* GetMetadata();
  };

  // The backed-up values of the vehicle. Plain data.
  struct SBackupable {
    float fBrakeEfficiency;
    float fDistance;
    float steerDamage;
    KIV::int32 iRespawnTimer;
    KIV::int32 iRandSeed;  // the minimal-standard generator's state, stored XOR its mask

    static KIV::Metadata::Class* GetMetadata();
  };

  // The vehicle's own tuning record ("Vehicle" of a tuning file). A key the file omits keeps the
  // value below; the values a tuning file must give start at 0.
  class Properties {
   public:
    Properties() = default;
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;
    // Deletes the transmission tree it owns.
    ~Properties();

    static KIV::Metadata::Class* GetMetadata();

    bool CheckSuspensionMaxCompression = false;
    TransmissionPart::Properties* Transmission = nullptr;  // owned
    Differential::Properties CentralDifferential;
    Differential::Properties FrontDifferential;
    Differential::Properties RearDifferential;
    float maxSteeringWheelAngle = 1.0f;
    float directWheelRotationFactor = 0.0f;
    float fMass = 0.0f;
    float fInertiaX = 0.0f;
    float fInertiaY = 0.0f;
    float fInertiaZ = 0.0f;
    float fLinearDamping = 0.0f;
    float fAngularDamping = 0.0f;
    KIV::GVector3 engineToChassisTorqueFactor;
    float fMinSteerRadius = 0.0f;
    float fMinBackSteerRadius = 0.0f;
    float fMaxSteerAngle = 0.0f;
    float fMaxBackSteerAngle = 0.0f;
    float fBrakeMultiplierWhenAccelerating = 0.0f;
    float fSteerLinearity = 0.0f;
    float fFrontUpReboundTime = 0.0f;
    float fRearUpReboundTime = 0.0f;
    float fAirDrag = 0.0f;
    float fWaterDrag = 0.0f;
    float fMaxWaterLevel = 0.0f;
    float fBrakeForce = 0.0f;
    float fRearBrakeForce = 0.0f;
    float fBrakeBalance = 0.0f;
    float fCGHeight = 0.0f;
    float fCGPosition = 0.0f;
    float fWeightDPFront = 0.0f;
    float fSlipstreamDistanceFactor = 0.2f;
    float fSlipstreamSideDistanceFactor = 2.0f;
    float fSlipstreamStrength = 0.6f;  // not read from the tuning files
    float fSlipstreamRange = 50.0f;    // not read from the tuning files
    CObjectId tyreType;                // not read from the tuning files; the empty name: the default type
    float fWheelbase = 0.0f;
    float fSmoothNormalsThreshold = 0.0f;
    bool bUseQuadCollision = true;
    bool bUseRayCastCollision = true;
    bool bEnableDamages = false;
  };

  // The root record of a tuning file: the element records, in the order the elements are built,
  // and the vehicle's own record. Owns the element records.
  class DataProperties {
   public:
    DataProperties() = default;
    DataProperties(const DataProperties&) = delete;
    DataProperties& operator=(const DataProperties&) = delete;
    ~DataProperties();

    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<VehicleElement::Properties*> m_elements;  // "VehicleElement"; null slots skipped
    Properties m_vehicle;                                         // "Vehicle"
    Wheel::Properties m_front;                                    // "Front": wheels 0 and 2
    Wheel::Properties m_rear;                                     // "Rear": wheels 1 and 3
    Engine::Properties m_engine;                                  // "Engine"
  };

  static constexpr float kDefaultGravity = 9.81f;
  static constexpr float kDefaultStepTime = 1.0f / 60.0f;
  // "m_uiFlags" bits.
  static constexpr KIV::uint16 kFlagStandardTuning = 2;
  static constexpr KIV::uint16 kFlagNoSlipstream = 8;
  static constexpr KIV::uint16 kFlagNoSlipstreamToo = 1024;

  // Collision filter bits of vehicles.
  static constexpr KIV::uint16 kVehicleGroup = 512;
  static constexpr KIV::uint16 kTerrainBit = 2048;
  static constexpr KIV::uint32 kGroundRayMask = 128;

  // Built from the catalog entry of this id (the catalog's first entry for an unknown id): two
  // wheels on a fork and a swing arm, or four on car struts. An empty catalog gives a vehicle
  // without wheels.
  explicit Vehicle(const CObjectId& catalogId);
  ~Vehicle() override;
  Vehicle(const Vehicle&) = delete;
  Vehicle& operator=(const Vehicle&) = delete;

  // Adds the offset to the body position and to its pose's translation.
  virtual void MoveBy(const KIV::GVector3& offset);
  // The rider fell off, a semi high-side, a semi low-side: nothing here; the race vehicle raises
  // its events.
  virtual void OnRiderFallen() {}
  virtual void OnSemiHighSide() {}
  virtual void OnSemiLowSide() {}
  // A convex hull made from the vehicle's graphic item of that id; the bare model has none.
  virtual ConvexHullCollisionShapeProperties* CreateHullShapeProperties(const CObjectId& itemId,
                                                                        const KIV::GVector3& offset,
                                                                        const VehicleProperties& vehicleProperties) {
    (void)itemId;
    (void)offset;
    (void)vehicleProperties;
    return nullptr;
  }

  // Binds the vehicle to a tuning record: the elements are rebound when their classes match the
  // records one to one, else rebuilt; each is reset; the engine takes its record, the wheels the
  // water level, the drive tree is rebuilt, the physics object is made (once) or refreshed; then the
  // lifecycle observers hear of it.
  void ApplyProperties(DataProperties& data);
  // The drive tree from the tuning: its "Transmission" record, else the rear wheel of a bike or
  // the three differentials of a car. A record that cannot be built leaves no tree (the engine
  // then runs uncoupled).
  void BuildTransmission();
  // The clutch's momentum exchange between the engine and the drive tree over dt.
  void CoupleEngine(float dt);
  // The body's mass and principal inertia. False, changing nothing, unless all are positive.
  bool SetMassAndInertia(float mass, const KIV::GVector3& inertia);

  // World membership. The physics object exists only in a world that simulates rigid bodies.
  void SetWorld(World* world, World* lowFreqWorld);
  void CreatePhysicsObject();
  void AddToWorld();
  // 1 when the object left the world, else 0.
  int RemoveFromWorld();
  void SetCollisionsBetweenVehicles(bool on);
  // Suspended, the body meets no other vehicle whatever the switch above says (a replay places
  // every body by its record, and a contact between two placed bodies is one the race never had);
  // lifted, the switch holds again. The switch itself is kept through both.
  void SuspendCollisionsBetweenVehicles(bool suspended);
  bool AreCollisionsBetweenVehiclesSuspended() const { return m_vehicleCollisionsSuspended; }
  bool CollidesWithVehicles() const;
  bool IsInWorld() const { return m_inWorld; }
  Object* GetPhysicsObject() const { return m_physicsObject; }
  World* GetWorld() const { return m_world; }

  // Placement. PlaceOnGround stands the vehicle on the ground under point, facing forward.
  void PlaceOnGround(const KIV::GVector3& point, const KIV::GVector3& forward);
  // At rest at position with the orientation of the angles (pitch, yaw, roll), the wheels on the
  // ground found there; the physics object takes the material.
  void PlaceAt(const KIV::GVector3& position, const KIV::GVector3& eulerAngles, const CollisionLib::Material* material);
  // Moved by offset and stood on the ground there, facing forward.
  void Translate(const KIV::GVector3& offset, const KIV::GVector3& forward);
  // The first wheel's follower walks to position and finds the ground there afresh when the walk gave
  // up (locateAtBorder: also when it stopped at a border of the map); the physics object takes its
  // triangle and the others stand where it stands. Where no ground is found the follower stays
  // where the walk left it.
  void MoveTerrainFollowers(const KIV::GVector3& position, bool locateAtBorder = false);
  // Race placement on a spline sample: at rest at position facing direction, the first follower
  // located from the triangle hint (-1: located from scratch), every other follower taking its state.
  void PlaceAt(const KIV::GVector3& position, const KIV::GVector3& direction, int triangleHint);
  // The first follower walks to position from the hint's triangle (-1: it is located from scratch);
  // a walk that does not get there (a border, a given-up walk) finds the ground afresh, as above.
  void LocateTerrainFollowers(const KIV::GVector3& position, int triangleHint);
  // The body at basePosition + offset, its motion cleared, then stood on the ground facing direction.
  void Translate(const KIV::GVector3& basePosition, const KIV::GVector3& direction, const KIV::GVector3& offset);
  // The side force on the steering wheels (scaled down below 1 m/s), for the force feedback.
  float GetContactFeedbackSum() const;
  // A rotation about the vertical axis following the body's heading, no translation.
  void GetYawMatrix(KIV::GMatrix& matrix) const;
  void ResetState();
  void RepairDamage();
  // A rolling start: the body moving along its forward axis, every wheel spinning to match, the
  // engine in the gear for the drive tree's speed and the "Rider" element reset.
  void SetInitialSpeed(float speed);
  // The driver's controls from the rider's input: m_sInput and the copy beside it.
  void SetInput(const Input& input) {
    m_sInput = input;
    m_sInputCopy = input;
  }
  // The "IsFallen" flag of the "Rider" element; false without one.
  bool IsRiderFallen() const;
  // The body at a new pose and velocity; every element hears how it was moved.
  void SetTransform(const KIV::GVector3& position, const KIV::GQuaternion& orientation,
                    const KIV::GVector3& linearVelocity);
  // The physics object takes over the body's pose and motion (its motion cleared while it has no
  // material yet).
  void ResetPhysicsObject();
  // The vehicle's random state: one step of the caller's generator.
  void SeedRandom(KIV::int32& generator);
  // The tyres catalog of the tuning's tyre type in the world's collection, else the collection's
  // default one; null without a world or catalogs.
  TyresCatalog* GetTyreType() const;
  void SubscribeObjectObserver(SubscriberBase<VehicleCollisionsObserver>& subscription);
  // The ground under every wheel, and the suspensions' compressions from it.
  void UpdateWheelContacts();
  void UpdateWheelFrames();
  void RefreshWheels(bool withContacts);
  // The physics object's terrain bit follows m_terrainCollision (a falling rider sets it).
  void UpdateTerrainCollision();

  // Small setters of game code.
  void SetTireGripBoost(float x);
  void ResetTireGripBoost() { SetTireGripBoost(1.0f); }
  void SetWheelEfficiency(float x);
  bool AreAllWheelsOnGround() const { return CountWheelsOnGround() == m_numWheels; }
  KIV::uint32 CountWheelsOnGround() const;
  // The steering wheel's aligning torque: the wheels' sum, faded in by speed^8 below 1 so that a
  // bike at rest does not pull the wheel.
  float GetAligningTorque() const;

  Engine& GetEngine() { return m_engine; }
  const Engine& GetEngine() const { return m_engine; }
  TransmissionPart* GetTransmission() const { return m_transmission; }
  Wheel* GetWheel(KIV::uint32 i) const { return i < m_numWheels ? &m_wheels[i] : nullptr; }
  Suspension* GetSuspension(int i) const { return i >= 0 && i < m_suspensions.Count() ? m_suspensions[i] : nullptr; }
  int GetNumSuspensions() const { return m_suspensions.Count(); }
  // The mounts measured from the vehicle's model: record i into suspension i, unchanged. A record
  // without a measured radius (its model lacks the object) leaves that suspension's mount as it
  // was, so a wheel never gets a radius of -1. Returns the number of suspensions that took one.
  int SetWheelGeometry(const SuspensionGeometry* records, int count);
  int GetNumSteeringWheels() const { return m_numSteeringWheels; }
  Wheel* GetSteeringWheel(int i) const { return i >= 0 && i < m_numSteeringWheels ? m_steeringWheels[i] : nullptr; }
  VehicleProperties* GetCatalogEntry() const { return m_catalogEntry; }
  // The first element whose record has this id, or null.
  VehicleElement* FindElementById(const CObjectId& id) const;

  // Asks for the lines that the step reads first and that lie apart from the vehicle (each element
  // and its record, each suspension's damper and the damper's record), ahead of the step: a
  // simulation calls it for the next vehicle while it steps one. Changes nothing.
  void AskForStepLines() const;
  // The step, in the order the simulation runs it.
  void PreStep();
  void ApplyForces();
  // The force pass of the suspensions and tyres.
  void ApplySuspensionForces();
  void IntegrateStep(float dt, bool always);
  void UpdateDrivetrain(float dt);
  void PostStep();
  void UpdateMotionFrame();
  // Lowers this vehicle's air drag when it follows leader within range (this vehicle's tuning).
  // Inline up to the range test: every vehicle asks it of every other one each step, and most are
  // out of range.
  void ApplySlipstream(const Vehicle& leader) {
    if (!TakesSlipstream()) return;
    const KIV::GVector3& p = m_reference.m_position;
    const KIV::GVector3& q = leader.m_reference.m_position;
    const KIV::GVector3 d{p.x - q.x, p.y - q.y, p.z - q.z};
    const KIV::GVector3& u = leader.m_travelDirection;
    const float a = d.x * u.x + d.y * u.y + d.z * u.z;
    if (!(a < 0.0f && a > -m_poProperties->fSlipstreamRange)) return;
    ApplySlipstreamInRange(d, u, a);
  }
  // ApplySlipstream's share for a leader in range: d from it, u its travel direction, a along u.
  void ApplySlipstreamInRange(const KIV::GVector3& d, const KIV::GVector3& u, float a);
  bool TakesSlipstream() const {
    return (m_uiFlags & (kFlagNoSlipstream | kFlagNoSlipstreamToo)) == 0 && m_poProperties != nullptr;
  }
  // The whole field's slipstream: every vehicle of places starts from 1 and takes ApplySlipstream
  // of every other one, in the places' order; a null place neither follows nor leads. The leaders'
  // positions and directions are gathered once, and four are tested together.
  static void ApplySlipstreams(Vehicle* const* places, int count);
  // The exhaust's backfire roll: one draw of the vehicle's generator; every exhaust observer hears
  // OnBackfire when it falls below chance, and OnBackfireEffect too when below effectChance.
  void RollBackfire(float chance, float effectChance);
  // Every exhaust observer hears OnExhaustActive.
  void NotifyExhaustActive();

  void SubscribeExhaustObserver(SubscriberBase<ExhaustEventObserver>& subscription) {
    subscription.Subscribe(&m_exhaustPublisher);
  }
  void SubscribeLifecycleObserver(SubscriberBase<VehicleLifecycleObserver>& subscription) {
    subscription.Subscribe(&m_lifecyclePublisher);
  }
  void SubscribeRespawnObserver(SubscriberBase<VehicleRespawnObserver>& subscription) {
    subscription.Subscribe(&m_respawnPublisher);
  }
  void SubscribeDetachablePartObserver(SubscriberBase<DetachablePartObserver>& subscription) {
    subscription.Subscribe(&m_detachablePartPublisher);
  }
  void SubscribeCollisionsObserver(SubscriberBase<VehicleCollisionsObserver>& subscription) {
    subscription.Subscribe(&m_collisions.GetPublisher());
  }

  PublisherHelper<VehicleRespawnObserver>& GetRespawnPublisher() { return m_respawnPublisher; }
  PublisherHelper<DetachablePartObserver>& GetDetachablePartPublisher() { return m_detachablePartPublisher; }
  VehicleCollisionAccumulator& GetCollisionAccumulator() { return m_collisions; }
  const KIV::CGrowableArray<VehicleElement*>& GetElements() const { return m_elements; }
  const Properties* GetProperties() const { return m_poProperties; }
  float GetGravity() const;
  // The steady deceleration (m/s2) the vehicle brakes at on level ground under these demands of its
  // main and secondary brakes (each 0..1, with the brakes' efficiencies): each axle's brake force,
  // held to what its tyres grip (grip: force per unit of load lengthwise) under the load the braking
  // moves forward (m a h / wheelbase, the body and its riders' masses and heights), and no more than
  // lifts the rear axle. 0 without wheels, brakes, mass or grip.
  float GetMaxBrakingDeceleration(float grip, float mainDemand = 1.0f, float secondaryDemand = 1.0f) const;
  // The world's fixed time step; kDefaultStepTime outside a world.
  float GetStepTime() const;
  const CObjectId& GetCatalogId() const { return m_catalogId; }
  KIV::uint32 GetNumWheels() const { return m_numWheels; }
  void SetCreateDetachableParts(bool on) { m_createDetachableParts = on; }

  // The vehicle's whole dynamic state in a stream, in full precision (exact snapshots and backups)
  // or in the compact quantised form of the regular online updates. Both walk the backed-up values,
  // body, engine, wheels with their suspensions, transmission and elements in one fixed order; the
  // reader must be a vehicle of the same catalog entry and tuning. A read that runs short or finds a
  // value out of range or not finite answers false and leaves the vehicle as it was.
  // Detachable parts, kept sorted by the 64-bit id of their physics record: made with the physics
  // object (when the vehicle is asked to), released with the vehicle.
  DetachablePart* FindDetachablePart(const CObjectId& id) const;
  const KIV::CGrowableArray<DetachablePart*>& GetDetachableParts() const { return m_detachableParts; }
  // Drag and separation of every part, in id order (the force pass).
  void UpdateDetachablePartForces();
  // The replay's pose keeping: every part saves its body's pose and enabled flag, and blends from
  // its current pose towards the saved one by t (a part saved while disabled is carried with the
  // vehicle from fromTransform to toTransform first).
  void SavePartPoses();
  // After code placed the body's reference state: with all, the pose is rebuilt from the orientation
  // and position, the wheels' ground followers stand under the body and the physics object takes
  // it; then the wheels' frames and the motion values.
  void UpdateFromReferenceState(bool all);
  void BlendPartPoses(float t, const KIV::GMatrix& fromTransform, const KIV::GMatrix& toTransform);

  bool WriteFullSyncState(NET::BitStream& stream);
  bool ReadFullSyncState(NET::BitStream& stream);
  bool WriteSyncState(NET::BitStream& stream);
  bool ReadSyncState(NET::BitStream& stream);

  static KIV::Metadata::Class* GetMetadata();

  // Fields in the order of the vehicle's layout; the reflected ones carry their key in a comment.
  bool m_bBBoxWorldPointValid = false;  // "m_bBBoxWorldPointValid"
  CIReference m_reference;              // "Reference"
  Object* m_physicsObject = nullptr;    // owned
  bool m_inWorld = false;
  KIV::uint16 m_uiFlags = 0;          // "m_uiFlags"
  float m_fFrictionModifier = 1.0f;  // "m_fFrictionModifier"
  float m_fSlipstream = 1.0f;        // "m_fSlipstream"
  float m_fMaxSteer = 0.0f;          // "m_fMaxSteer", angle
  float m_fBackMaxSteer = 0.0f;      // "m_fBackMaxSteer", angle
  Engine m_engine;                     // "Engine"
  Wheel* m_wheels = nullptr;                     // "Wheel", m_numWheels of them, owned
  KIV::CGrowableArray<Suspension*> m_suspensions;  // "Suspension", owned
  KIV::uint32 m_numWheels = 0;
  TransmissionPart* m_transmission = nullptr;  // "Transmission", owned
  Wheel* m_steeringWheels[2] = {nullptr, nullptr};
  int m_numSteeringWheels = 0;
  Input m_sInput;                      // "m_sInput"
  Input m_sInputCopy{};                // the last input set through SetInput (start-rating reads it)
  Properties* m_poProperties = nullptr;  // "m_poProperties", not owned
  VehicleProperties* m_catalogEntry = nullptr;  // not owned
  KIV::CGrowableArray<VehicleElement*> m_elements;  // "VehicleElement", owned
  SBackupable m_sData;                 // "m_sData"
  KIV::GVector3 m_vCM;                 // "m_vCM"
  KIV::GVector3 m_travelDirection{0.0f, 0.0f, 1.0f};
  KIV::GVector3 m_velocityDirection{0.0f, 0.0f, 1.0f};
  float m_fSpeed = 0.0f;       // "m_fSpeed", speed
  float m_fWheelRaise = 0.0f;  // "m_fWheelRaise"
  bool m_bWet = false;         // "m_bWet"
  bool m_bPropertiesModified = false;  // "m_bPropertiesModified"
  float m_fTotalDistance = 100000.0f;  // "m_fTotalDistance"
  float m_fLapLength = 1000.0f;        // "m_fLapLength"
  float m_fThrottle = 0.0f;            // "m_fThrottle"
  float m_fFrontBrake = 0.0f;          // "m_fFrontBrake"
  float m_fRearBrake = 0.0f;           // "m_fRearBrake"
  float m_fFrontToCMDistance = 0.0f;   // "m_fFrontToCMDistance"
  float m_fRearToCMDistance = 0.0f;    // "m_fRearToCMDistance"
  float m_fSideToCMDistance = 0.1f;    // "m_fSideToCMDistance"
  float m_wheelbase = 0.0f;            // "m_wheelbase"
  bool m_isBroken = false;             // "m_isBroken"
  bool m_isBeingPushedBack = false;    // "m_isBeingPushedBack"
  World* m_world = nullptr;
  World* m_lowFreqWorld = nullptr;
  CObjectId m_catalogId;
  bool m_createDetachableParts = true;
  bool m_wheelImpulseContacts = true;
  bool m_terrainCollision = true;
  bool m_enableCollisionsBetweenVehicles = true;  // "m_enableCollisionsBetweenVehicles"
  KIV::CGrowableArray<DetachablePart*> m_detachableParts;  // owned, sorted by id
  // The body's bend as the graphics show it; empty (no offset points) when nothing bends it.
  VehicleDeformation m_deformation;

 private:
  // True when the world moves the body itself (then IntegrateStep leaves it alone unless asked).
  bool WorldSimulatesRigidBodies() const;
  void DestroyElements();
  // The physics object's vehicle bit brought in line with the switch and its suspension.
  void ApplyVehicleCollisionFilter();
  void ApplyTerrainFriction();
  // The steps of UpdateWheelContacts for one wheel; q is the point 100 m under its neutral contact.
  void FindWheelGround(Wheel& wheel, const KIV::GVector3& q, const KIV::GVector3& up,
                       const KIV::GVector3& bodyForward, const ResourceManager* resources);
  // MoveTerrainFollowers without telling the physics object: the first follower, null without one.
  CollisionLib::TerrainFollower* WalkTerrainFollowers(const KIV::GVector3& position, bool locateAtBorder);
  void KeepWheelInsideMap(Wheel& wheel, CollisionLib::TerrainFollower& follower, const KIV::GVector3& q,
                          const ResourceManager* resources);
  bool RestWheelOnObjectAbove(Wheel& wheel, const CollisionLib::TerrainFollower& follower, const KIV::GVector3& q,
                              const KIV::GVector3& up, const ResourceManager* resources);
  void RestWheelOnTerrain(Wheel& wheel, CollisionLib::TerrainFollower& follower, const KIV::GVector3& q,
                          const KIV::GVector3& bodyForward, const ResourceManager* resources);
  void ResolveWheelPenetration();
  // Holds a vehicle at rest on a slope while it is braked or not driven.
  void ApplyRestHold();
  // Backfire rolls and the exhaust flame of the step.
  void UpdateExhaustEvents(float dt);
  void DestroyTransmission();
  // Pose rotation from the body axes given as rows; orientation, translation and inertia rebuilt.
  void SetOrientationFromAxes(const KIV::GVector3& x, const KIV::GVector3& y, const KIV::GVector3& z);
  KIV::GVector3 MeanContactNormal() const;
  // Every point of the entry's hull that lies below the terrain moves the vehicle out along the
  // ground normal.
  void PushOutOfTerrain();

  void CreateDetachableParts();
  void ReleaseDetachableParts();
  // The inverse of the physics object's pose, and the pose (the identity without an object).
  KIV::GMatrix VehicleObjectPose() const;
  // The reads of the two layouts without the snapshot around them; false when the stream failed.
  bool ReadFullSyncFields(NET::BitStream& stream);
  bool ReadCompactSyncFields(NET::BitStream& stream);
  // Every value a read can set is finite and every kind it can set is known.
  bool IsSyncStateSound() const;
  // The physics object takes the body state read and the first wheel's ground material.
  void TakeSyncedBodyState();

  PublisherHelper<ExhaustEventObserver> m_exhaustPublisher;
  PublisherHelper<VehicleLifecycleObserver> m_lifecyclePublisher;
  PublisherHelper<VehicleRespawnObserver> m_respawnPublisher;
  PublisherHelper<DetachablePartObserver> m_detachablePartPublisher;
  VehicleCollisionAccumulator m_collisions;
  bool m_vehicleCollisionsSuspended = false;
};

}  // namespace Physics
