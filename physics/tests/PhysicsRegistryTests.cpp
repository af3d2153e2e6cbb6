// The reflected classes of the vehicle model as the data reads them: every class answers its
// registered name, its class identifier (carried by its metadata class unless it is its family's
// root), its metadata parent and whether data can create it.
#include <gtest/gtest.h>

#include "kiv/meta/Class.h"

#include "physics/aids/AerodynamicEffect.h"
#include "physics/aids/AntilockBrakingSystem.h"
#include "physics/aids/ElectronicStabilityControl.h"
#include "physics/aids/GraphicSteeringWheel.h"
#include "physics/aids/LaunchControlSystem.h"
#include "physics/aids/StartStabilityControl.h"
#include "physics/aids/TractionControlSystem.h"
#include "physics/aids/ZELaunchControl.h"
#include "physics/bullet/BulletRagdoll.h"
#include "physics/bullet/RagdollParameters.h"
#include "physics/data/CollisionShapeProperties.h"
#include "physics/data/ConstraintProperties.h"
#include "physics/data/DetachablePartProperties.h"
#include "physics/data/ObjectProperties.h"
#include "physics/data/Terrain.h"
#include "physics/data/TerrainBump.h"
#include "physics/data/TyresCatalog.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/drivetrain/Brake.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/drivetrain/TurboCharger.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/input/CarInputHandler.h"
#include "physics/input/HandlebarBikeInputHandler.h"
#include "physics/input/OldPhysicsBikeInputHandler.h"
#include "physics/input/WheelieHandler.h"
#include "physics/input/ZEBikeInputHandler.h"
#include "physics/pilot/CarDriver.h"
#include "physics/pilot/ConstrainingBox.h"
#include "physics/pilot/Driver.h"
#include "physics/pilot/FallCollisionShape.h"
#include "physics/pilot/LowFreqCollisionShape.h"
#include "physics/pilot/Pilot.h"
#include "physics/pilot/RagdollLimitControl.h"
#include "physics/pilot/Rider.h"
#include "physics/pilot/ZERider.h"
#include "physics/reflection/FilteredFloat.h"
#include "physics/splines/SampledSpline.h"
#include "physics/splines/SplineRangeMapper.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/AntiRollBar.h"
#include "physics/wheels/Damper.h"
#include "physics/wheels/Suspension.h"
#include "physics/wheels/TyreDecay.h"
#include "physics/wheels/Wheel.h"

namespace physics_registry_tests {

// One expected line of the class registry. The first two fields are functions and not values, so
// the test can call each of them twice and see whether the same object comes back. The others are
// what the class must answer. A row with a class identifier fills classId and classIdText
// together; a row without one leaves both null and familyRoot false.
struct RegistryRow {
  // The rows use lambdas without captures, which convert to this plain function pointer. Their
  // written return type lets each class return its own pointer type as long as that converts to
  // the common one.
  const KIV::Metadata::Class* (*metadata)();
  // The rows store the address of GetStaticClassID itself, with no lambda between, so a class must
  // declare it as a static function that returns exactly a const reference. A version that
  // returned by value would not compile here.
  const CObjectId& (*classId)();
  // The name the metadata was registered with, which need not be the C++ name. Physics::Vehicle is
  // registered as plain Vehicle, and TerrainBumpPerlin as TerrainBump::BumpGenerator::PerlinNoise.
  // Renaming a C++ class therefore does not by itself call for a change here. The same text is
  // expected in the parent field of the derived rows, so a changed registration touches those rows
  // as well.
  const char* name;
  // Separate from the name, and often shorter: Physics::BoxCollisionShapeProperties answers to
  // Box, the word that data writes in its type attribute. An object and its record have different
  // identifiers even when they belong together, as DOUBLE_SPEED_DAMPER and DOUBLE_SPEED do for the
  // double speed damper. Changing such a text here and in the class also means changing the data
  // that uses it.
  const char* classIdText;  // null: the class has no class identifier
  // Marks the top class of a family whose members are told apart by identifier, such as
  // CollisionShapeProperties above Box and Sphere. The metadata of such a root has the type key 0
  // although the class does have an identifier. In the table a root has no parent, but a missing
  // parent does not make a root: Physics::Engine has neither a parent nor an identifier, and its
  // flag is false.
  bool familyRoot;          // the identifier is the object's own, not carried by the metadata class
  // Follows the reflection and not the C++ inheritance, and the two can differ.
  // SpringConstraintProperties has the pivot fields of a joint, yet its metadata parent is
  // Physics::ConstraintProperties, so the reader does not fill those fields for a spring. Only the
  // direct parent is named.
  const char* parent;       // registered name of the metadata parent, null for none
  // Whether the metadata class has an instancer, which is how data makes an object of it. Base
  // classes often have none: Physics::Damper is false while Physics::DoubleSpeedDamper is true.
  // The flag is separate for an object and its record. CarDriver cannot be created from data but
  // CarDriver::Properties can, and for ZERider both can. Do not infer one from the other when
  // adding a row.
  bool creatable;
};

// Compares every row of the table with what the class reports about itself. The test knows only
// the classes listed, so a newly reflected class stays unchecked until it gets a row. The table
// repeats the registration by hand on purpose of comparison: a change to a name, an identifier, a
// parent or an instancer has to be made in both places, and data files that use the old text would
// notice it too.
TEST(PhysicsRegistry, EveryClassHasItsNameIdentifierParentAndInstancer) {
  // The bump generators keep their generator's metadata class as parent, so that the settings they
  // publish show their "key" too.
  const RegistryRow rows[] = {
      {[]() -> const KIV::Metadata::Class* { return Physics::VehicleElement::GetMetadata(); }, &Physics::VehicleElement::GetStaticClassID, "Physics::VehicleElement", "VehicleElement", true, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::VehicleElement::Properties::GetMetadata(); }, &Physics::VehicleElement::Properties::GetStaticClassID, "Physics::VehicleElement::Properties", "VehicleElement::Properties", true, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Vehicle::GetMetadata(); }, nullptr, "Vehicle", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Vehicle::DataProperties::GetMetadata(); }, nullptr, "Physics::Vehicle::DataProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Vehicle::Properties::GetMetadata(); }, nullptr, "Physics::Vehicle::Properties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ObjectProperties::GetMetadata(); }, nullptr, "Physics::ObjectProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return CIReference::GetMetadata(); }, nullptr, "CIReference", nullptr, false, "CReference", true},
      {[]() -> const KIV::Metadata::Class* { return CReference::GetMetadata(); }, nullptr, "CReference", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::DetachablePart::GetMetadata(); }, nullptr, "DetachablePart", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::DetachablePartProperties::GetMetadata(); }, nullptr, "Physics::DetachablePartProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::DragProperties::GetMetadata(); }, nullptr, "Physics::DragProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Vehicle::Input::GetMetadata(); }, nullptr, "Physics::Vehicle::Input", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Vehicle::SBackupable::GetMetadata(); }, nullptr, "Vehicle::SBackupable", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ResourceManager::GetMetadata(); }, nullptr, "Physics::ResourceManager", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::MaterialPhysicsArray::GetMetadata(); }, nullptr, "Physics::MaterialPhysicsArray", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::MaterialPhysicsProperties::GetMetadata(); }, nullptr, "Physics::MaterialPhysicsProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Terrain::GetMetadata(); }, nullptr, "Physics::Terrain", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return PerlinNoise::GetMetadata(); }, nullptr, "PerlinNoise", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return TerrainBumpFunction::GetMetadata(); }, nullptr, "TerrainBump::BumpGenerator", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return TerrainBumpRandomCheckers::GetMetadata(); }, nullptr, "TerrainBump::BumpGenerator::CheckerPattern", nullptr, false, "TerrainBump::BumpGenerator", false},
      {[]() -> const KIV::Metadata::Class* { return TerrainBumpPerlin::GetMetadata(); }, nullptr, "TerrainBump::BumpGenerator::PerlinNoise", nullptr, false, "TerrainBump::BumpGenerator", false},
      {[]() -> const KIV::Metadata::Class* { return TerrainBumpSawTooth::GetMetadata(); }, nullptr, "TerrainBump::BumpGenerator::SawToothPattern", nullptr, false, "TerrainBump::BumpGenerator", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreProperties::GetMetadata(); }, nullptr, "Physics::TyreProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyresCatalog::GetMetadata(); }, nullptr, "Physics::TyresCatalog", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyresCatalogCollection::GetMetadata(); }, nullptr, "Physics::TyresCatalogCollection", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreProperties::DecayProperties::GetMetadata(); }, nullptr, "Physics::TyreProperties::DecayProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreProperties::DirtProperties::GetMetadata(); }, nullptr, "Physics::TyreProperties::DirtProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreProperties::GripProperties::GetMetadata(); }, nullptr, "Physics::TyreProperties::GripProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreProperties::HeatingProperties::GetMetadata(); }, nullptr, "Physics::TyreProperties::HeatingProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreProperties::TerrainSpecificProperties::GetMetadata(); }, nullptr, "Physics::TyreProperties::TerrainSpecificProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreProperties::GripProperties::Grip::GetMetadata(); }, nullptr, "Physics::TyreProperties::GripProperties::Grip", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::VehicleProperties::GetMetadata(); }, nullptr, "Physics::VehicleProperties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::VehiclePropertiesCatalog::VehiclePropertiesCollection::GetMetadata(); }, nullptr, "Physics::VehiclePropertiesCatalog::VehiclePropertiesCollection", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::BoxCollisionShapeProperties::GetMetadata(); }, &Physics::BoxCollisionShapeProperties::GetStaticClassID, "Physics::BoxCollisionShapeProperties", "Box", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::CapsuleCollisionShapeProperties::GetMetadata(); }, &Physics::CapsuleCollisionShapeProperties::GetStaticClassID, "Physics::CapsuleCollisionShapeProperties", "Capsule", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::CollisionShapeProperties::GetMetadata(); }, &Physics::CollisionShapeProperties::GetStaticClassID, "Physics::CollisionShapeProperties", "CollisionShapeProperties", true, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::CompoundCollisionShapeProperties::GetMetadata(); }, &Physics::CompoundCollisionShapeProperties::GetStaticClassID, "Physics::CompoundCollisionShapeProperties", "Compound", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ConeCollisionShapeProperties::GetMetadata(); }, &Physics::ConeCollisionShapeProperties::GetStaticClassID, "Physics::ConeCollisionShapeProperties", "Cone", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ConstraintProperties::GetMetadata(); }, &Physics::ConstraintProperties::GetStaticClassID, "Physics::ConstraintProperties", "Constraint", true, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ConvexHullCollisionShapeProperties::GetMetadata(); }, &Physics::ConvexHullCollisionShapeProperties::GetStaticClassID, "Physics::ConvexHullCollisionShapeProperties", "ConvexHull", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::CylinderCollisionShapeProperties::GetMetadata(); }, &Physics::CylinderCollisionShapeProperties::GetStaticClassID, "Physics::CylinderCollisionShapeProperties", "Cylinder", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::HingeConstraintProperties::GetMetadata(); }, &Physics::HingeConstraintProperties::GetStaticClassID, "Physics::HingeConstraintProperties", "Hinge", false, "Physics::JointConstraintProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::JointConstraintProperties::GetMetadata(); }, &Physics::JointConstraintProperties::GetStaticClassID, "Physics::JointConstraintProperties", "Joint", false, "Physics::ConstraintProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::MeshCollisionShapeProperties::GetMetadata(); }, &Physics::MeshCollisionShapeProperties::GetStaticClassID, "Physics::MeshCollisionShapeProperties", "Mesh", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ScaledMeshCollisionShapeProperties::GetMetadata(); }, &Physics::ScaledMeshCollisionShapeProperties::GetStaticClassID, "Physics::ScaledMeshCollisionShapeProperties", "ScaledMesh", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::SphereCollisionShapeProperties::GetMetadata(); }, &Physics::SphereCollisionShapeProperties::GetStaticClassID, "Physics::SphereCollisionShapeProperties", "Sphere", false, "Physics::CollisionShapeProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::SpringConstraintProperties::GetMetadata(); }, &Physics::SpringConstraintProperties::GetStaticClassID, "Physics::SpringConstraintProperties", "Spring", false, "Physics::ConstraintProperties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ContactPatch::GetMetadata(); }, nullptr, "Physics::ContactPatch", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Wheel::GetMetadata(); }, nullptr, "Physics::Wheel", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Wheel::Properties::GetMetadata(); }, nullptr, "Physics::Wheel::Properties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Wheel::SBackupable::GetMetadata(); }, nullptr, "Physics::Wheel::SBackupable", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreDecay::GetMetadata(); }, &Physics::TyreDecay::GetStaticClassID, "Physics::TyreDecay", "TyreDecay", false, "Physics::VehicleElement", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreDecay::Properties::GetMetadata(); }, &Physics::TyreDecay::Properties::GetStaticClassID, "Physics::TyreDecay::Properties", "TyreDecay::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TyreDecay::TyreStatus::GetMetadata(); }, nullptr, "Physics::TyreDecay::TyreStatus", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Suspension::GetMetadata(); }, &Physics::Suspension::GetStaticClassID, "Physics::Suspension", "Suspension", true, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Suspension::Backupable::GetMetadata(); }, nullptr, "Physics::Suspension::Backupable", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Suspension::Properties::GetMetadata(); }, nullptr, "Physics::Suspension::Properties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::DampedSpring::GetMetadata(); }, nullptr, "Physics::DampedSpring", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Damper::GetMetadata(); }, &Physics::Damper::GetStaticClassID, "Physics::Damper", "Damper", true, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::DoubleSpeedDamper::GetMetadata(); }, &Physics::DoubleSpeedDamper::GetStaticClassID, "Physics::DoubleSpeedDamper", "DOUBLE_SPEED_DAMPER", false, "Physics::Damper", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Damper::Properties::GetMetadata(); }, &Physics::Damper::Properties::GetStaticClassID, "Physics::Damper::Properties", "Damper::Properties", true, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::DoubleSpeedDamper::Properties::GetMetadata(); }, &Physics::DoubleSpeedDamper::Properties::GetStaticClassID, "Physics::DoubleSpeedDamper::Properties", "DOUBLE_SPEED", false, "Physics::Damper::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::PLX09Damper::Properties::GetMetadata(); }, &Physics::PLX09Damper::Properties::GetStaticClassID, "Physics::PLX09Damper::Properties", "PLX09", false, "Physics::Damper::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::SobrandDamper::Properties::GetMetadata(); }, &Physics::SobrandDamper::Properties::GetStaticClassID, "Physics::SobrandDamper::Properties", "SOBRAND", false, "Physics::Damper::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::AntiRollBar::GetMetadata(); }, &Physics::AntiRollBar::GetStaticClassID, "Physics::AntiRollBar", "AntiRollBar", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::AntiRollBar::Properties::GetMetadata(); }, &Physics::AntiRollBar::Properties::GetStaticClassID, "Physics::AntiRollBar::Properties", "AntiRollBar::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Engine::GetMetadata(); }, nullptr, "Physics::Engine", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Engine::Properties::GetMetadata(); }, nullptr, "Physics::Engine::Properties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Engine::SBackupable::GetMetadata(); }, nullptr, "Physics::Engine::SBackupable", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TurboCharger::GetMetadata(); }, nullptr, "Physics::TurboCharger", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TurboCharger::Properties::GetMetadata(); }, nullptr, "Physics::TurboCharger::Properties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Differential::GetMetadata(); }, &Physics::Differential::GetStaticClassID, "Physics::Differential", "Differential", false, "Physics::TransmissionPart", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::TransmissionPart::GetMetadata(); }, &Physics::TransmissionPart::GetStaticClassID, "Physics::TransmissionPart", "TransmissionPart", true, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::WheelTransmissionPart::GetMetadata(); }, &Physics::WheelTransmissionPart::GetStaticClassID, "Physics::WheelTransmissionPart", "WheelTransmissionPart", false, "Physics::TransmissionPart", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Differential::Properties::GetMetadata(); }, &Physics::Differential::Properties::GetStaticClassID, "Physics::Differential::Properties", "Differential::Properties", false, "Physics::TransmissionPart::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TransmissionPart::Properties::GetMetadata(); }, &Physics::TransmissionPart::Properties::GetStaticClassID, "Physics::TransmissionPart::Properties", "TransmissionPart::Properties", true, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::WheelTransmissionPart::Properties::GetMetadata(); }, &Physics::WheelTransmissionPart::Properties::GetStaticClassID, "Physics::WheelTransmissionPart::Properties", "WheelTransmissionPart::Properties", false, "Physics::TransmissionPart::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Brake::GetMetadata(); }, nullptr, "Physics::Brake", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Brake::Backupable::GetMetadata(); }, nullptr, "Physics::Brake::Backupable", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Brake::Properties::GetMetadata(); }, nullptr, "Physics::Brake::Properties", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::AerodynamicEffect::GetMetadata(); }, &Physics::AerodynamicEffect::GetStaticClassID, "Physics::AerodynamicEffect", "AerodynamicEffect", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::DriverAerodynamicEffect::GetMetadata(); }, &Physics::DriverAerodynamicEffect::GetStaticClassID, "Physics::DriverAerodynamicEffect", "DriverAerodynamicEffect", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::AerodynamicEffect::Properties::GetMetadata(); }, &Physics::AerodynamicEffect::Properties::GetStaticClassID, "Physics::AerodynamicEffect::Properties", "AerodynamicEffect::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::DriverAerodynamicEffect::Properties::GetMetadata(); }, &Physics::DriverAerodynamicEffect::Properties::GetStaticClassID, "Physics::DriverAerodynamicEffect::Properties", "DriverAerodynamicEffect::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::AntilockBrakingSystem::GetMetadata(); }, &Physics::AntilockBrakingSystem::GetStaticClassID, "Physics::AntilockBrakingSystem", "AntilockBrakingSystem", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ElectronicStabilityControl::GetMetadata(); }, &Physics::ElectronicStabilityControl::GetStaticClassID, "Physics::ElectronicStabilityControl", "ElectronicStabilityControl", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::AntilockBrakingSystem::BackupableState::GetMetadata(); }, nullptr, "Physics::AntilockBrakingSystem::BackupableState", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::AntilockBrakingSystem::Properties::GetMetadata(); }, &Physics::AntilockBrakingSystem::Properties::GetStaticClassID, "Physics::AntilockBrakingSystem::Properties", "AntilockBrakingSystem::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ElectronicStabilityControl::Properties::GetMetadata(); }, &Physics::ElectronicStabilityControl::Properties::GetStaticClassID, "Physics::ElectronicStabilityControl::Properties", "ElectronicStabilityControl::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::AntilockBrakingSystem::BackupableState::WheelState::GetMetadata(); }, nullptr, "Physics::AntilockBrakingSystem::BackupableState::WheelState", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::LaunchControlSystem::GetMetadata(); }, &Physics::LaunchControlSystem::GetStaticClassID, "Physics::LaunchControlSystem", "LaunchControlSystem", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZELaunchControl::GetMetadata(); }, &Physics::ZELaunchControl::GetStaticClassID, "Physics::ZELaunchControl", "ZELaunchControl", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TractionControlSystem::GetMetadata(); }, &Physics::TractionControlSystem::GetStaticClassID, "Physics::TractionControlSystem", "TractionControlSystem", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::LaunchControlSystem::Properties::GetMetadata(); }, &Physics::LaunchControlSystem::Properties::GetStaticClassID, "Physics::LaunchControlSystem::Properties", "LaunchControlSystem::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZELaunchControl::Properties::GetMetadata(); }, &Physics::ZELaunchControl::Properties::GetStaticClassID, "Physics::ZELaunchControl::Properties", "ZELaunchControl::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::TractionControlSystem::Properties::GetMetadata(); }, &Physics::TractionControlSystem::Properties::GetStaticClassID, "Physics::TractionControlSystem::Properties", "TractionControlSystem::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::StartStabilityControl::GetMetadata(); }, &Physics::StartStabilityControl::GetStaticClassID, "Physics::StartStabilityControl", "StartStabilityControl", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::StartStabilityControl::Properties::GetMetadata(); }, &Physics::StartStabilityControl::Properties::GetStaticClassID, "Physics::StartStabilityControl::Properties", "StartStabilityControl::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::GraphicSteeringWheel::GetMetadata(); }, &Physics::GraphicSteeringWheel::GetStaticClassID, "Physics::GraphicSteeringWheel", "GraphicSteeringWheel", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::GraphicSteeringWheel::Properties::GetMetadata(); }, &Physics::GraphicSteeringWheel::Properties::GetStaticClassID, "Physics::GraphicSteeringWheel::Properties", "GraphicSteeringWheel::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::InputHandler::GetMetadata(); }, &Physics::InputHandler::GetStaticClassID, "Physics::InputHandler", "InputHandler", false, "Physics::VehicleElement", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::InputHandler::DriverActions::GetMetadata(); }, &Physics::InputHandler::DriverActions::GetStaticClassID, "Physics::InputHandler::DriverActions", "DriverActions", true, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::InputHandler::DrivingSituation::GetMetadata(); }, &Physics::InputHandler::DrivingSituation::GetStaticClassID, "Physics::InputHandler::DrivingSituation", "DrivingSituation", true, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::InputHandler::Properties::GetMetadata(); }, &Physics::InputHandler::Properties::GetStaticClassID, "Physics::InputHandler::Properties", "InputHandler::Properties", false, "Physics::VehicleElement::Properties", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::BikeInputHandler::GetMetadata(); }, &Physics::BikeInputHandler::GetStaticClassID, "Physics::BikeInputHandler", "BikeInputHandler", false, "Physics::InputHandler", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::BikeInputHandler::BikeDriverActions::GetMetadata(); }, &Physics::BikeInputHandler::BikeDriverActions::GetStaticClassID, "Physics::BikeInputHandler::BikeDriverActions", "BikeDriverActions", false, "Physics::InputHandler::DriverActions", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::BikeInputHandler::Properties::GetMetadata(); }, &Physics::BikeInputHandler::Properties::GetStaticClassID, "Physics::BikeInputHandler::Properties", "BikeInputHandler::Properties", false, "Physics::InputHandler::Properties", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::HandlebarBikeInputHandler::GetMetadata(); }, &Physics::HandlebarBikeInputHandler::GetStaticClassID, "Physics::HandlebarBikeInputHandler", "HandlebarBikeInputHandler", false, "Physics::BikeInputHandler", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::HandlebarBikeInputHandler::Properties::GetMetadata(); }, &Physics::HandlebarBikeInputHandler::Properties::GetStaticClassID, "Physics::HandlebarBikeInputHandler::Properties", "HandlebarBikeInputHandler::Properties", false, "Physics::BikeInputHandler::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::OldPhysicsBikeInputHandler::GetMetadata(); }, &Physics::OldPhysicsBikeInputHandler::GetStaticClassID, "Physics::OldPhysicsBikeInputHandler", "OldPhysicsBikeInputHandler", false, "Physics::BikeInputHandler", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::OldPhysicsBikeInputHandler::Properties::GetMetadata(); }, &Physics::OldPhysicsBikeInputHandler::Properties::GetStaticClassID, "Physics::OldPhysicsBikeInputHandler::Properties", "OldPhysicsBikeInputHandler::Properties", false, "Physics::BikeInputHandler::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::CarInputHandler::GetMetadata(); }, &Physics::CarInputHandler::GetStaticClassID, "Physics::CarInputHandler", "CarInputHandler", false, "Physics::InputHandler", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::CarInputHandler::Properties::GetMetadata(); }, &Physics::CarInputHandler::Properties::GetStaticClassID, "Physics::CarInputHandler::Properties", "CarInputHandler::Properties", false, "Physics::InputHandler::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZEBikeBaseInputHandler::GetMetadata(); }, &Physics::ZEBikeBaseInputHandler::GetStaticClassID, "Physics::ZEBikeBaseInputHandler", "ZEBikeBaseInputHandler", false, "Physics::BikeInputHandler", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZEBikeBaseInputHandler::Properties::GetMetadata(); }, &Physics::ZEBikeBaseInputHandler::Properties::GetStaticClassID, "Physics::ZEBikeBaseInputHandler::Properties", "ZEBikeBaseInputHandler::Properties", false, "Physics::BikeInputHandler::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZEBikeBaseInputHandler::Properties::ScrubProperties::GetMetadata(); }, nullptr, "Physics::ZEBikeBaseInputHandler::Properties::ScrubProperties", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZEBikeInputHandler::GetMetadata(); }, &Physics::ZEBikeInputHandler::GetStaticClassID, "Physics::ZEBikeInputHandler", "ZEBikeInputHandler", false, "Physics::ZEBikeBaseInputHandler", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZEBikeInputHandler::Properties::GetMetadata(); }, &Physics::ZEBikeInputHandler::Properties::GetStaticClassID, "Physics::ZEBikeInputHandler::Properties", "ZEBikeInputHandler::Properties", false, "Physics::ZEBikeBaseInputHandler::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ScrubHandler::GetMetadata(); }, &Physics::ScrubHandler::GetStaticClassID, "Physics::ScrubHandler", "ScrubHandler", false, "Physics::VehicleElement", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::ScrubHandler::Properties::GetMetadata(); }, &Physics::ScrubHandler::Properties::GetStaticClassID, "Physics::ScrubHandler::Properties", "ScrubHandler::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ScrubHandler::SmorzerProperties::GetMetadata(); }, nullptr, "Physics::ScrubHandler::SmorzerProperties", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::WheelieHandler::GetMetadata(); }, &Physics::WheelieHandler::GetStaticClassID, "Physics::WheelieHandler", "WheelieHandler", false, "Physics::VehicleElement", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::WheelieHandler::Properties::GetMetadata(); }, &Physics::WheelieHandler::Properties::GetStaticClassID, "Physics::WheelieHandler::Properties", "WheelieHandler::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::WheelieHandler::SmorzerProperties::GetMetadata(); }, nullptr, "Physics::WheelieHandler::SmorzerProperties", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Pilot::GetMetadata(); }, &Physics::Pilot::GetStaticClassID, "Physics::Pilot", "Pilot", false, "Physics::VehicleElement", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Rider::GetMetadata(); }, &Physics::Rider::GetStaticClassID, "Physics::Rider", "Rider", false, "Physics::Pilot", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Pilot::Properties::GetMetadata(); }, &Physics::Pilot::Properties::GetStaticClassID, "Physics::Pilot::Properties", "Pilot::Properties", false, "Physics::VehicleElement::Properties", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Rider::Properties::GetMetadata(); }, &Physics::Rider::Properties::GetStaticClassID, "Physics::Rider::Properties", "Rider::Properties", false, "Physics::Pilot::Properties", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZERider::GetMetadata(); }, &Physics::ZERider::GetStaticClassID, "Physics::ZERider", "ZERider", false, "Physics::Rider", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ZERider::Properties::GetMetadata(); }, &Physics::ZERider::Properties::GetStaticClassID, "Physics::ZERider::Properties", "ZERider::Properties", false, "Physics::Rider::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::CarDriver::GetMetadata(); }, &Physics::CarDriver::GetStaticClassID, "Physics::CarDriver", "CarDriver", false, "Physics::Pilot", false},
      {[]() -> const KIV::Metadata::Class* { return Physics::Driver::GetMetadata(); }, &Physics::Driver::GetStaticClassID, "Physics::Driver", "Driver", false, "Physics::CarDriver", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::CarDriver::Properties::GetMetadata(); }, &Physics::CarDriver::Properties::GetStaticClassID, "Physics::CarDriver::Properties", "CarDriver::Properties", false, "Physics::Pilot::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::Driver::Properties::GetMetadata(); }, &Physics::Driver::Properties::GetStaticClassID, "Physics::Driver::Properties", "Driver::Properties", false, "Physics::CarDriver::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::RagdollLimitControl::GetMetadata(); }, &Physics::RagdollLimitControl::GetStaticClassID, "Physics::RagdollLimitControl", "RagdollLimitControl", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::RagdollLimitControl::Properties::GetMetadata(); }, &Physics::RagdollLimitControl::Properties::GetStaticClassID, "Physics::RagdollLimitControl::Properties", "RagdollLimitControl::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::FallCollisionShape::GetMetadata(); }, &Physics::FallCollisionShape::GetStaticClassID, "Physics::FallCollisionShape", "FallCollisionShape", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::LowFreqCollisionShape::GetMetadata(); }, &Physics::LowFreqCollisionShape::GetStaticClassID, "Physics::LowFreqCollisionShape", "LowFreqCollisionShape", false, "Physics::VehicleElement", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::FallCollisionShape::Properties::GetMetadata(); }, &Physics::FallCollisionShape::Properties::GetStaticClassID, "Physics::FallCollisionShape::Properties", "FallCollisionShape::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::LowFreqCollisionShape::Properties::GetMetadata(); }, &Physics::LowFreqCollisionShape::Properties::GetStaticClassID, "Physics::LowFreqCollisionShape::Properties", "LowFreqCollisionShape::Properties", false, "Physics::VehicleElement::Properties", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ConstrainingBox::GetMetadata(); }, nullptr, "Physics::ConstrainingBox", nullptr, false, nullptr, true},
      {[]() -> const KIV::Metadata::Class* { return Physics::ConstrainingReferenceBox::GetMetadata(); }, nullptr, "Physics::ConstrainingReferenceBox", nullptr, false, "Physics::ConstrainingBox", true},
      {[]() -> const KIV::Metadata::Class* { return Physics::FilteredFloat::GetMetadata(); }, nullptr, "Physics::FilteredFloat", nullptr, false, nullptr, false},
      {[]() -> const KIV::Metadata::Class* { return Physics::FilteredFloat2::GetMetadata(); }, nullptr, "Physics::FilteredFloat2", nullptr, false, nullptr, false},
  };
  // The order of the rows carries no meaning. Box stands before its parent
  // CollisionShapeProperties, and Differential before TransmissionPart, so a class has to report
  // its parent correctly even when the parent's metadata has not been asked for by an earlier row.
  // A failed EXPECT lets the loop go on and one run can list several wrong rows, but a failed
  // ASSERT ends the whole test at that row.
  for (const RegistryRow& row : rows) {
    // The checks below are the same lines for every row, so a failure message would not tell which
    // class it is about. The trace adds the registered name to each failure and ends with this
    // pass of the loop.
    SCOPED_TRACE(row.name);
    // Kept for the checks that follow and for the comparison with a second call. For a class that
    // builds its metadata on first use, this call is the one that may do the building.
    const KIV::Metadata::Class* cls = row.metadata();
    // Fatal, because every check after it reads through the pointer.
    ASSERT_NE(cls, nullptr);
    // Compares the characters. A plain equality check on two C strings would compare addresses,
    // and the literal in the table need not share its address with the one in the class.
    EXPECT_STREQ(cls->GetName(), row.name);
    // Metadata classes are compared by address here, so a second call has to give the same object.
    // With a new one for each call, a parent pointer stored earlier would no longer equal what the
    // parent's own GetMetadata returns.
    EXPECT_EQ(row.metadata(), cls) << "built once";
    // A missing parent needs its own branch, because there is no name to read from a null pointer.
    // It covers both the family roots, such as Physics::VehicleElement, and the classes that stand
    // alone, such as Physics::Brake.
    if (row.parent == nullptr) {
      // This catches a parent that was added by mistake. For Physics::Suspension::Properties, for
      // example, a parent would bring the parent's fields into the record that data fills.
      EXPECT_EQ(cls->GetParent(), nullptr);
    } else {
      // Fatal, since the next line takes the name from the parent. It fails when a class that
      // should have a parent was registered as a root.
      ASSERT_NE(cls->GetParent(), nullptr);
      // One step up is enough, because the parent has a row of its own. HandlebarBikeInputHandler
      // names BikeInputHandler, whose row names InputHandler, whose row names VehicleElement, and
      // that row expects no parent. Together the four rows pin the whole chain. If a new class is
      // put between two others, its own row and the parent field of the class below it both have
      // to be written.
      EXPECT_STREQ(cls->GetParent()->GetName(), row.parent);
    }
    // Works in both directions. A missing instancer would stop data from creating the class, and
    // an unexpected one on a base such as Physics::Pilot::Properties would let data create a
    // record that is meant to be only a parent. Comparing with the flag makes both cases fail.
    EXPECT_EQ(cls->GetInstancer() != nullptr, row.creatable);
    // The text decides which of the two branches runs. A row that gives a function but leaves the
    // text null would go to the other branch, and its identifier would not be compared at all, so
    // both have to be filled in.
    if (row.classIdText != nullptr) {
      // Guards the calls below. A row with a text but no function would otherwise call through a
      // null pointer and end the program instead of failing with the name of the row.
      ASSERT_NE(row.classId, nullptr);
      // Held as a reference and not as a copy. The address check further down compares this object
      // with the one from a second call, and a local copy would have an address of its own and
      // fail each time.
      const CObjectId& id = row.classId();
      // The expected identifier is built from the text in the row, in the same way as a loader
      // builds one from an attribute. For the capsule this compares the class's own identifier
      // with the one made from Capsule.
      EXPECT_EQ(id, CObjectId(row.classIdText));
      // Looks at the address and not at the value, which the line before has settled. A function
      // that built a new identifier for each call and returned a reference to it would pass the
      // value check and fail here.
      EXPECT_EQ(&row.classId(), &id) << "one identifier, hashed once";
      // The type key is the number that a lookup by type compares. For Box it is the 64-bit value
      // of the identifier Box. A family root reports 0 although GetStaticClassID gives a real
      // identifier, so its own key cannot be used to find it. CollisionShapeProperties is an
      // example: the identifier exists and was checked above, but the metadata class carries 0.
      // Turning a root into a derived class therefore changes its key as well as its parent.
      EXPECT_EQ(cls->GetTypeKey(), row.familyRoot ? 0u : id.ToUInt64());
    } else {
      // A class without an identifier reports 0, the same as a family root, so the key alone does
      // not separate the two. Having a parent makes no difference: TerrainBumpPerlin has the bump
      // generator as its parent and still has the key 0, since no identifier was given to it. It
      // cannot be picked by a type key in its family.
      EXPECT_EQ(cls->GetTypeKey(), 0u);
    }
  }
}

// Covers vehicle classes that have an identifier but no row in the table above. The suspension
// kinds are asked through the static function and need no object. The two dampers are asked
// through an object, because what matters for them is the answer of GetClassID.
TEST(PhysicsRegistry, ClassesWithoutMetadataAnswerTheirIdentifiers) {
  // The expected texts are the class names without the namespace. They are spelled out here as in
  // the table, so renaming an identifier in the class alone makes this test fail.
  EXPECT_EQ(Physics::BikeFork::GetStaticClassID(), CObjectId("BikeFork"));
  EXPECT_EQ(Physics::BikeSwingArm::GetStaticClassID(), CObjectId("BikeSwingArm"));
  EXPECT_EQ(Physics::CarVerticalSuspension::GetStaticClassID(), CObjectId("CarVerticalSuspension"));
  // Both dampers are made without a record or a wheel, so GetClassID has to answer on an object
  // that was only default constructed.
  Physics::PLX09Damper plx;
  Physics::SobrandDamper sobrand;
  // The answer is the identifier of the damper family and not PLX09, which belongs to the record
  // PLX09Damper::Properties. Code that holds a damper cannot learn its kind from this identifier:
  // this one and the next give the same value. DoubleSpeedDamper differs, with an identifier and a
  // metadata row of its own.
  EXPECT_EQ(plx.GetClassID(), CObjectId("Damper"));
  // As with the damper above, SOBRAND is the identifier of the record and not of the damper
  // object. Giving either class its own identifier would change what callers of GetClassID see and
  // would have to be matched here.
  EXPECT_EQ(sobrand.GetClassID(), CObjectId("Damper"));
}

// The table checks each class alone; this test goes the way a reader goes, from a text in the data
// to a class it can create. It fails if a record has the right identifier but is not reachable
// from the root of its family, which the table would not show.
TEST(PhysicsRegistry, TheElementRecordsOfTheHandlersAndPilotsAreSelectedByTheirStrings) {
  // All element records share this root, so one search can find a handler's record as well as a
  // pilot's. Starting from the objects' root, Physics::VehicleElement, would search the other
  // family, where these identifiers are not registered in the table.
  const KIV::Metadata::Class* root = Physics::VehicleElement::Properties::GetMetadata();
  // The five lie at different depths below the root. GraphicSteeringWheel::Properties is a direct
  // child. CarDriver::Properties is two steps down, through Pilot::Properties. Driver::Properties
  // and HandlebarBikeInputHandler::Properties are three steps down. A search that looked only at
  // the direct children would find the first of these and miss the rest. All five are marked as
  // creatable in the table, which the last check relies on.
  for (const char* text : {"HandlebarBikeInputHandler::Properties", "OldPhysicsBikeInputHandler::Properties",
                           "CarDriver::Properties", "Driver::Properties", "GraphicSteeringWheel::Properties"}) {
    // The search takes the 64-bit value of the identifier, the number that the table test expects
    // from GetTypeKey for a class that is not a root. The string itself is not compared, so it
    // must match the registered identifier exactly as far as its hash is concerned.
    // CarDriver::Properties is the identifier, while the registered name of that class is
    // Physics::CarDriver::Properties.
    const KIV::Metadata::Class* found = root->FindInFamily(CObjectId(text).ToUInt64());
    // Fatal, because the next line reads through the pointer. The text is printed because the loop
    // has no trace of its own, and without it the message would not say which of the five was not
    // found.
    ASSERT_NE(found, nullptr) << text;
    // Being found is not enough. Rider::Properties is part of the same family and has no
    // instancer, so a search could find it and still give data nothing to create. The records
    // listed here have to pass both steps.
    EXPECT_NE(found->GetInstancer(), nullptr) << text;
  }
}

}  // namespace physics_registry_tests
