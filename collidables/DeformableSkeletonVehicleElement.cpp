/*
 * Turns the collisions of a vehicle into dents, both in the vehicle's own shell and in the
 * deformable objects it hits. The element's record loads a skeleton, attaches it to the vehicle
 * and subscribes it to the vehicle's contacts, in that order. Each accepted contact deforms the
 * skeleton, whose displacements are then copied into the vehicle's m_deformation; the skeleton's
 * Changed counter tells whether there is something to copy. DeformableManager takes contacts from
 * a subscription of its own and adds morph points to the other object instead. The metadata
 * functions at the end describe these classes to the reflection system.
 */
#include "collidables/DeformableSkeletonVehicleElement.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VehicleDeformation.h"
#include "physics/world/Object.h"

namespace PhysicsAnimators {

// ---- the vehicle element

const CObjectId& DeformableSkeletonVehicleElement::GetStaticClassID() {
  static const CObjectId s_id("DeformableSkeletonVehicleElement");
  return s_id;
}

DeformableSkeletonVehicleElement::DeformableSkeletonVehicleElement() = default;

DeformableSkeletonVehicleElement::DeformableSkeletonVehicleElement(const KIV::TString<char>& path, float offsetA,
                                                                   float offsetB)
    : m_loadOffset{0.0f, offsetA, offsetB} {
  // A failed load cannot be returned from here, so the creator has to ask IsLoaded afterwards. The
  // two offsets are also kept in m_loadOffset as y and z, because PublishPoints passes them on as
  // the reference position.
  DeformableSkeleton.Load(path.c_str(), offsetA, offsetB, kMaxPoints);
}

DeformableSkeletonVehicleElement::~DeformableSkeletonVehicleElement() {
  // Contacts must stop before the members they use are destroyed.
  m_subscription.UnsubscribeAll();
  // The tuning lives inside the Properties record, so the pointer is dropped here and not freed.
  DeformableSkeleton.m_settings = nullptr;
}

void DeformableSkeletonVehicleElement::Attach(Physics::Vehicle* vehicle, Physics::VehicleElement::Properties* properties) {
  Physics::VehicleElement::Attach(vehicle, properties);
  // Only a record of this element's class carries skeleton tuning; any other keeps the defaults.
  const auto* own = dynamic_cast<const Properties*>(properties);
  // This points into the record and copies nothing: the record has to stay alive for as long as
  // the element uses its tuning.
  DeformableSkeleton.m_settings = own != nullptr ? &own->SkeletonSettings : nullptr;
  DeformableSkeleton.Reset();
  PublishPoints();
}

// Hands over the undeformed points, which also sets the count that PublishOffsets later compares
// against. Does nothing before Attach or when no skeleton is loaded.
void DeformableSkeletonVehicleElement::PublishPoints() {
  if (m_vehicle == nullptr || !IsLoaded()) return;
  Physics::VehicleDeformation& data = m_vehicle->m_deformation;
  data.SetPoints(DeformableSkeleton.BasePoints.Data(), DeformableSkeleton.BasePoints.Count());
  data.SetReferencePosition(m_loadOffset);
  DeformableSkeleton.Changed = 0;
}

void DeformableSkeletonVehicleElement::PublishOffsets() {
  if (m_vehicle == nullptr || !IsLoaded()) return;
  Physics::VehicleDeformation& data = m_vehicle->m_deformation;
  const int count = DeformableSkeleton.Displacements.Count();
  // Points the data does not hold (another writer set them) are left to that writer.
  if (count != data.GetCount()) return;
  std::vector<KIV::GVector3> offsets(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const PhysicsAnimators::DeformableSkeleton::Displacement& d = DeformableSkeleton.Displacements[i];
    offsets[static_cast<size_t>(i)] = KIV::GVector3{d.x, d.y, d.z};
  }
  data.SetOffsets(offsets.data(), count);
  // Reached only once the offsets are handed over. The early returns above leave Changed as it
  // was, so PostUpdate tries again on its next call.
  DeformableSkeleton.Changed = 0;
}

// Picks up displacements that changed outside OnCollision, which publishes its own at once.
void DeformableSkeletonVehicleElement::PostUpdate() {
  if (DeformableSkeleton.Changed != 0) PublishOffsets();
}

// Needs the vehicle that Attach stores; called earlier, it subscribes to nothing.
void DeformableSkeletonVehicleElement::SubscribeToVehicle() {
  if (m_vehicle != nullptr) m_vehicle->SubscribeCollisionsObserver(m_subscription);
}

CObjectId DeformableSkeletonVehicleElement::GetPartId() const {
  const CObjectId* id = GetIdAddress();
  return id != nullptr ? *id : CObjectId();
}

void DeformableSkeletonVehicleElement::OnCollision(const Physics::CollisionInfo& info) {
  if (m_vehicle == nullptr) return;
  KIV::GVector3 up = m_vehicle->m_reference.GetAxis(1);
  const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
  // Written as a negated test so that a NaN length is turned away along with zero, before the
  // division.
  if (!(length > 0.0f)) return;
  up = {up.x / length, up.y / length, up.z / length};
  // The part of the world's up axis across the body's: more than 0.5 means the bike lies more than
  // 30 degrees over, and a contact on its side would dent the shell from the wrong direction.
  const float along = up.y;
  // World up minus its part along the body's up axis, so the length is the sine of the tilt. With
  // up = (0.6, 0.8, 0), along is 0.8 and across is (-0.48, 0.36, 0), of length 0.6: the contact is
  // ignored.
  const KIV::GVector3 across{-along * up.x, 1.0f - along * up.y, -along * up.z};
  if (std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z) > 0.5f) return;
  DeformableSkeleton.Collide(info.localContactPoint, info.contactNormal, info.impulse, 1.0f, 4);
  if (DeformableSkeleton.Changed != 0) PublishOffsets();
}

// ---- its record

const CObjectId& DeformableSkeletonVehicleElement::Properties::GetStaticClassID() {
  static const CObjectId s_id("DeformableSkeletonVehicleElement::Properties");
  return s_id;
}

// Returns null when there is nothing to deform: no vehicle or catalog entry, no skeleton file,
// tuning that fails its check, or a file that does not load. The cheap tests come before the
// allocation and the load.
Physics::VehicleElement* DeformableSkeletonVehicleElement::Properties::CreateElement(Physics::Vehicle* vehicle) {
  if (vehicle == nullptr || vehicle->GetCatalogEntry() == nullptr) return nullptr;
  const KIV::TString<char>& file = vehicle->GetCatalogEntry()->deformableSkeletonFile;
  if (file.IsEmpty()) return nullptr;
  if (!SkeletonSettings.Check("DeformableSkeletonVehicleElement::Properties")) return nullptr;
  const Physics::Vehicle::Properties* tuning = vehicle->GetProperties();
  // A vehicle without tuning loads its skeleton with both offsets at 0. The height becomes the y
  // offset and the position the z offset.
  const float height = tuning != nullptr ? tuning->fCGHeight : 0.0f;
  const float position = tuning != nullptr ? tuning->fCGPosition : 0.0f;
  auto* element = MemNew<DeformableSkeletonVehicleElement>(file, height, position);
  if (element == nullptr) return nullptr;
  // The element is not yet attached or subscribed at this point, so it can simply be deleted.
  if (!element->IsLoaded()) {
    MemDelete(element);
    return nullptr;
  }
  // Attach goes first: it sets the vehicle that the subscription needs, and publishes the base
  // points before a contact can produce offsets for them.
  element->Attach(vehicle, this);
  element->SubscribeToVehicle();
  return element;
}

Physics::VehicleElement::Properties* DeformableSkeletonVehicleElement::Properties::Clone() const {
  return MemNew<Properties>(*this);
}

// ---- the deformable manager

DeformableManager::~DeformableManager() { m_subscription.UnsubscribeAll(); }

// A null vehicle detaches the manager. The observer is set before subscribing, so that contacts
// have a receiver from the start.
void DeformableManager::AttachToVehicle(Physics::Vehicle* vehicle) {
  m_vehicle = vehicle;
  m_subscription.SetObserver(this);
  if (vehicle != nullptr) {
    vehicle->SubscribeCollisionsObserver(m_subscription);
  } else {
    m_subscription.UnsubscribeAll();
  }
}

// Dents the object that was hit, not the vehicle. Contacts without another body, without a graphic
// object, or with morph data that has no materials or a kind other than 1 and 2 are passed over.
void DeformableManager::OnCollision(const Physics::CollisionInfo& info) {
  if (info.otherObject == nullptr) return;
  CDeformableCollidableObj3d* object = info.otherObject->GetUserObject();
  if (object == nullptr) return;
  const CDeformableCollidableObj3d::BaseMorphData* morph = object->GetMorphData();
  if (morph == nullptr || morph->m_materials.IsEmpty()) return;
  if (morph->m_kind != 1 && morph->m_kind != 2) return;
  const float range = Settings.maxCollisionThreshold - Settings.minCollisionThreshold;
  // Thresholds that leave no range would size every dent by a division by zero.
  if (!(range > 0.0f)) return;
  float impulse = info.impulse;
  // Also turns a NaN impulse into 0.
  if (!(impulse > 0.0f)) impulse = 0.0f;
  if (impulse > Settings.maxCollisionThreshold) impulse = Settings.maxCollisionThreshold;
  if (!(impulse > Settings.minCollisionThreshold)) return;
  // Linear from 0 at the lower threshold to maxDeformationValue at the upper one. With thresholds
  // 100 and 500 and a maximum of 0.2, an impulse of 300 gives 200 * 0.2 / 400 = 0.1, and 800 is
  // first cut to 500 and gives 0.2.
  const float amount = (impulse - Settings.minCollisionThreshold) * Settings.maxDeformationValue / range;
  object->AddMorphPoint(info.contactPoint, Settings.deformationRadius, amount);
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ELEMENT_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* DeformableSkeletonVehicleElement::Properties::GetMetadata() {
  using P = DeformableSkeletonVehicleElement::Properties;
  using S = PhysicsAnimators::DeformableSkeleton::Settings;
  // The 8 matches the properties added below, the nested record and its seven aliases; adding or
  // removing one means changing it too.
  return DescribeClass<P, 8>({"PhysicsAnimators::DeformableSkeletonVehicleElement::Properties",
                              Physics::VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
                             [](ClassProperties& p) {
                               p.Add<S>("SkeletonSettings", ELEMENT_MEMBER(P, SkeletonSettings));
                               // The engine's alias flag: the same storage as inside "SkeletonSettings".
                               constexpr KIV::uint8 kAlias = 8;
                               // Alias offsets count from the start of P, so the nested record's
                               // own offset is added to each field's. Were SkeletonSettings at 32
                               // and a field at 4 inside it, the alias would sit at 36, and a
                               // write through either name would reach the same float.
                               const size_t base = offsetof(P, SkeletonSettings);
                               p.Add<GReal>("ImpulseToRadiusFactor", base + offsetof(S, ImpulseToRadiusFactor), sizeof(float))
                                   .SetFlag(kAlias, true);
                               p.Add<GReal>("MinRadius", base + offsetof(S, MinRadius), sizeof(float)).SetFlag(kAlias, true);
                               p.Add<GReal>("MaxRadius", base + offsetof(S, MaxRadius), sizeof(float)).SetFlag(kAlias, true);
                               p.Add<GReal>("SphereOffset", base + offsetof(S, SphereOffset), sizeof(float))
                                   .SetFlag(kAlias, true);
                               p.Add<GReal>("HighFreqFactor", base + offsetof(S, HighFreqFactor), sizeof(float))
                                   .SetFlag(kAlias, true);
                               p.Add<GReal>("StrainMultiplier", base + offsetof(S, StrainMultiplier), sizeof(float))
                                   .SetFlag(kAlias, true);
                               p.Add<GReal>("DamageFactor", base + offsetof(S, DamageFactor), sizeof(float))
                                   .SetFlag(kAlias, true);
                             });
}

KIV::Metadata::Class* DeformableSkeletonVehicleElement::GetMetadata() {
  using E = DeformableSkeletonVehicleElement;
  return DescribeClass<E, 1>({"PhysicsAnimators::DeformableSkeletonVehicleElement", Physics::VehicleElement::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& p) {
                               p.Add<PhysicsAnimators::DeformableSkeleton>("DeformableSkeleton",
                                                                           ELEMENT_MEMBER(E, DeformableSkeleton));
                             });
}

KIV::Metadata::Class* DeformableManager::GetMetadata() {
  using M = DeformableManager;
  // Described with no base class and an id of 0, and marked as not creatable, unlike the two
  // classes above.
  return DescribeClass<M, 1, kNotCreatable>({"DeformableManager", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<DeformableManagerSettings>("Settings", ELEMENT_MEMBER(M, Settings));
  });
}

#undef ELEMENT_MEMBER
#pragma GCC diagnostic pop

}  // namespace PhysicsAnimators

// These initialisers run the descriptions during static initialisation. The order between source
// files is not fixed there, so GetMetadata must not rely on another file's globals being ready.
KIV::Metadata::Class* g_pDeformableSkeletonVehicleElementMetadata =
    PhysicsAnimators::DeformableSkeletonVehicleElement::GetMetadata();
KIV::Metadata::Class* g_pDeformableSkeletonVehicleElementPropertiesMetadata =
    PhysicsAnimators::DeformableSkeletonVehicleElement::Properties::GetMetadata();
KIV::Metadata::Class* g_pDeformableManagerMetadata = PhysicsAnimators::DeformableManager::GetMetadata();
