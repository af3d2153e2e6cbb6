/*
 * Loads the vehicle models from an XML file into one owned collection and serves them by id. Load
 * reads through the metadata built by the two GetMetadata methods, links the entries and their
 * detachable parts to collision materials, then publishes the collection in the metadata registry.
 * Find hands out pointers into that collection, so they last only until the next Load or Clear.
 * ReleaseInstances drops shapes but keeps the entries.
 */
#include "physics/data/VehiclePropertiesCatalog.h"

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace Physics {

static constexpr const char* kRegistryName = "Physics.VehicleProperties";

VehiclePropertiesCatalog& VehiclePropertiesCatalog::GetInstance() {
  static VehiclePropertiesCatalog s_catalog;
  return s_catalog;
}

// Without a materials catalog the result is null, so the materials have to be there before Load
// runs; the pointers are set during Load and not looked up again here.
static const CollisionLib::Material* ResolveMaterial(const CObjectId& id) {
  const CollisionLib::MaterialsCatalog* materials = CollisionLib::MaterialsCatalog::GetInstance();
  return materials != nullptr ? materials->FindMaterial(id) : nullptr;
}

bool VehiclePropertiesCatalog::Load(const char* fileName) {
  // The old collection goes first, even if the new file then cannot be read. The name is set after
  // Clear because Clear empties it.
  Clear();
  m_fileName = fileName != nullptr ? fileName : "";
  XmlMetadataReader reader;
  // The cast holds because the reader is given the metadata of this same class.
  m_collection = static_cast<VehiclePropertiesCollection*>(
      reader.ReadFile(fileName, nullptr, VehiclePropertiesCollection::GetMetadata()));
  if (m_collection == nullptr) return false;
  for (VehicleProperties& entry : m_collection->vehicle) {
    entry.physics.material = ResolveMaterial(entry.physics.materialId);
    for (DetachablePartProperties& part : entry.detachablePart) part.physics.material = ResolveMaterial(part.physics.materialId);
  }
  // Published last, so whoever finds the collection in the registry sees the materials already
  // resolved.
  KIV::MetadataRegistry::s_oSingleton.AddEntry(kRegistryName, m_collection, VehiclePropertiesCollection::GetMetadata(),
                                               nullptr);
  return true;
}

VehicleProperties* VehiclePropertiesCatalog::Find(const CObjectId& id) const {
  if (m_collection == nullptr || m_collection->vehicle.IsEmpty()) return nullptr;
  for (VehicleProperties& entry : m_collection->vehicle) {
    if (entry.physics.id == id) return &entry;
  }
  // An unknown id yields entry 0, not null, so a caller that must tell a match from the fallback
  // has to compare physics.id itself.
  return &m_collection->vehicle[0];
}

void VehiclePropertiesCatalog::ReleaseInstances() {
  if (m_collection == nullptr) return;
  for (VehicleProperties& entry : m_collection->vehicle) {
    entry.physics.ReleaseShape();
    // Only descriptions marked to prefer graphics data are dropped; the others stay in the entry
    // for the next shape.
    if (entry.physics.collisionShapeProperties != nullptr &&
        entry.physics.collisionShapeProperties->preferGfxDataIfAvailable) {
      entry.physics.ReleaseShapeProperties();
    }
    for (DetachablePartProperties& part : entry.detachablePart) part.physics.ReleaseShape();
  }
}

void VehiclePropertiesCatalog::Clear() {
  m_fileName.clear();
  if (m_collection == nullptr) return;
  // The registry was given this pointer, so the entry is withdrawn before the memory is freed.
  KIV::MetadataRegistry::s_oSingleton.RemoveEntry(kRegistryName);
  MemDelete(m_collection);
  m_collection = nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* VehicleProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<VehicleProperties> s_instancer;
  static KIV::Metadata::ActionContainer<VehicleProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(VehicleProperties), nullptr, 0, "Physics::VehicleProperties", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[10];
  // The table is filled on the first build only. Its size, the number of Make calls and the count
  // passed to SetProperties must agree: an eleventh field needs 11 in both places.
  if (build.First()) {
    using C = VehicleProperties;
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<ObjectProperties>(*p++, "physics", PHYSICS_MEMBER(C, physics), false);
    MakeArrayProperty<DetachablePartProperties>(*p++, "detachablePart", PHYSICS_MEMBER(C, detachablePart), false);
    MakeProperty<GInt>(*p++, "numWheels", PHYSICS_MEMBER(C, numWheels), false);
    MakeProperty<GString>(*p++, "defaultVehicleTuningFile", PHYSICS_MEMBER(C, defaultVehicleTuningFile), false);
    MakeProperty<GString>(*p++, "overridingVehicleTuningFile", PHYSICS_MEMBER(C, overridingVehicleTuningFile), false);
    MakeProperty<GString>(*p++, "deformableSkeletonFile", PHYSICS_MEMBER(C, deformableSkeletonFile), false);
    MakeProperty<GReal>(*p++, "heightLowerLimit", PHYSICS_MEMBER(C, heightLowerLimit), false);
    MakeProperty<GVector3>(*p++, "collisionShapeReduction", PHYSICS_MEMBER(C, collisionShapeReduction), false);
    MakeProperty<GVector3>(*p++, "collisionShapeClamp", PHYSICS_MEMBER(C, collisionShapeClamp), false);
    MakeArrayProperty<SuspensionGeometry>(*p++, "wheelGeometry", PHYSICS_MEMBER(C, wheelGeometry), false);
    s_class.SetProperties(s_properties, 10);
  }
  return &s_class;
}

KIV::Metadata::Class* VehiclePropertiesCatalog::VehiclePropertiesCollection::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using C = VehiclePropertiesCollection;
  static KIV::Metadata::InstancerImpl<C> s_instancer;
  static KIV::Metadata::ActionContainer<C> s_actions;
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0,
                                      "Physics::VehiclePropertiesCatalog::VehiclePropertiesCollection", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    MakeArrayProperty<VehicleProperties>(s_properties[0], "vehicle", PHYSICS_MEMBER(C, vehicle), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
