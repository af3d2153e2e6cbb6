#pragma once
// PhysicsAnimators::DeformableSkeletonVehicleElement: a vehicle element that gives the body its own
// deformable skeleton, read from the vehicle entry's "deformableSkeletonFile". Contacts of its own
// vehicle dent it while the vehicle is near upright or upside down; nothing steps the dents back,
// so they stand for lasting body damage: the damage model reads its DamageLevel and the replay
// records its changed points (through GetSkeleton). The vehicle's deformation data, which the
// graphics bend the body by, mirrors it: its rest points as the offset points (the load's offsets
// as the reference position) and each point's displacement as its offset.
//
// PhysicsAnimators::DeformableManager: the collidable-object manager's observer of the tracked
// vehicle's contacts; a hit on a track object whose material takes user-placed morph points gets
// a shader dent sized by the impulse.
//
// Both run on the thread that steps the physics.
#include "collidables/DeformableSkeleton.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/Subscriber.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"
#include "kiv/core/TString.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/vehicle/VehicleElement.h"

namespace KIV::Metadata {
class Class;
}

namespace PhysicsAnimators {

class DeformableSkeletonVehicleElement : public Physics::VehicleElement, public Physics::VehicleCollisionsObserver {
 public:
  class Properties;

  // Skeletons of vehicles are interpolated by the replay, which works on at most this many points.
  static constexpr int kMaxPoints = PhysicsAnimators::DeformableSkeleton::kMaxReplayedPoints;

  DeformableSkeletonVehicleElement();
  // Loads the skeleton with the offsets (A subtracted from y, B from z); check IsLoaded after.
  DeformableSkeletonVehicleElement(const KIV::TString<char>& path, float offsetA, float offsetB);
  ~DeformableSkeletonVehicleElement() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Binds the vehicle and the record: the record's tuning and the skeleton back at rest.
  void Attach(Physics::Vehicle* vehicle, Physics::VehicleElement::Properties* properties) override;
  void Init(Physics::Vehicle* vehicle, Physics::VehicleElement::Properties* properties) { Attach(vehicle, properties); }
  // Hands a changed shape to the vehicle's deformation data (whatever changed it: a dent, a repair,
  // a replayed frame).
  void PostUpdate() override;
  void OnCollision(const Physics::CollisionInfo& info) override;
  // Connects to the vehicle's collision publisher; once after creation.
  void SubscribeToVehicle();

  bool IsLoaded() const { return DeformableSkeleton.Loaded != 0; }
  PhysicsAnimators::DeformableSkeleton& GetSkeleton() { return DeformableSkeleton; }
  const PhysicsAnimators::DeformableSkeleton& GetSkeleton() const { return DeformableSkeleton; }
  // The damage model's view: the record's identifier names the part, the level is the skeleton's.
  CObjectId GetPartId() const;
  float GetDamageLevel() const { return DeformableSkeleton.GetDamageLevel(); }
  void RestoreRestShape() { DeformableSkeleton.Reset(); }
  bool IsSubscribed() const { return m_subscription.IsSubscribed(); }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  PhysicsAnimators::DeformableSkeleton DeformableSkeleton;

 private:
  // The rest points (and the reference position) into the vehicle's data, offsets at zero.
  void PublishPoints();
  void PublishOffsets();

  SubscriberHelper<Physics::VehicleCollisionsObserver> m_subscription{this};
  KIV::GVector3 m_loadOffset{0.0f, 0.0f, 0.0f};  // what the load took off the file's points
};

class DeformableSkeletonVehicleElement::Properties : public Physics::VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Null when the vehicle entry names no skeleton file or the file does not load.
  Physics::VehicleElement* CreateElement(Physics::Vehicle* vehicle) override;
  Physics::VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Seven of its values are also properties of the record itself (same storage).
  PhysicsAnimators::DeformableSkeleton::Settings SkeletonSettings;
};

class DeformableManager : public Physics::VehicleCollisionsObserver {
 public:
  DeformableManager() = default;
  explicit DeformableManager(const DeformableManagerSettings& settings) : Settings(settings) {}
  ~DeformableManager() override;
  DeformableManager(const DeformableManager&) = delete;
  DeformableManager& operator=(const DeformableManager&) = delete;

  // Remembers the vehicle and listens to its contacts (null only forgets the old one).
  void AttachToVehicle(Physics::Vehicle* vehicle);
  void OnCollision(const Physics::CollisionInfo& info) override;

  Physics::Vehicle* GetVehicle() const { return m_vehicle; }
  bool IsSubscribed() const { return m_subscription.IsSubscribed(); }

  static KIV::Metadata::Class* GetMetadata();

  DeformableManagerSettings Settings;

 private:
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_subscription{this};
  Physics::Vehicle* m_vehicle = nullptr;
};

}  // namespace PhysicsAnimators
