/*
 * Builds the "physics" registration table, a fixed list of rows that each tie a name to a variable
 * the program keeps under it. The leading rows pair identifier names with id constants for tyre
 * conditions and kinds of fall. The remaining rows pair a class name with a global metadata
 * pointer and with that class's GetMetadata function. Rows are given addresses, so nothing here
 * reads a metadata pointer or calls GetMetadata. The pointers are declared by hand ahead of the
 * function, in the same order as their rows, and PhysicsTable hands out one shared table to its
 * callers.
 */
#include "Tables.h"

#include "kiv/meta/Class.h"
#include "physics/aids/AerodynamicEffect.h"
#include "physics/aids/AntilockBrakingSystem.h"
#include "physics/aids/GraphicSteeringWheel.h"
#include "physics/aids/ElectronicStabilityControl.h"
#include "physics/aids/StartStabilityControl.h"
#include "physics/aids/LaunchControlSystem.h"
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
#include "physics/wheels/Damper.h"
#include "physics/wheels/Wheel.h"
#include "physics/wheels/Suspension.h"
#include "physics/wheels/AntiRollBar.h"
#include "physics/wheels/TyreDecay.h"

// Kept pointers of the forced metadata of the physics world and the vehicle model, defined without a
// header declaration. Where data names a class otherwise, the row gives that name.
extern KIV::Metadata::Class* g_pFilteredFloatMetadata;
// These declarations must stay at global scope. Moved inside namespace Registrations, each would
// declare a different variable, such as Registrations::g_pFilteredFloat2Metadata, and the
// addresses taken in the table would no longer link to the global definitions. With no shared
// header, the type is also repeated by hand here: a definition whose type differs from
// KIV::Metadata::Class* breaks the one-definition rule, which a toolchain need not report.
extern KIV::Metadata::Class* g_pFilteredFloat2Metadata;
// The metadata pointers all have one type, so the compiler cannot tell them apart. Swapping the
// pointers of two rows, for instance this one and the differential's, still compiles and ties each
// class name to the other's pointer. When a row is added or moved, check that the name string, the
// pointer and the GetMetadata owner all agree.
extern KIV::Metadata::Class* g_pTransmissionPartPropertiesMetadata;
// Only the Properties classes of the three transmission parts are listed this early. The parts
// themselves, TransmissionPart, WheelTransmissionPart and Differential, have their own pointers
// much further down, after the turbo charger, so a change to one of these classes can touch two
// distant places.
extern KIV::Metadata::Class* g_pDifferentialPropertiesMetadata;
extern KIV::Metadata::Class* g_pWheelTransmissionPartPropertiesMetadata;
// The next five pointers belong to Vehicle and to classes nested in it. The pointer name runs the
// nesting together: g_pVehicleInputMetadata goes with Physics::Vehicle::Input, and the row's
// string spells out the full qualified name.
extern KIV::Metadata::Class* g_pVehicleInputMetadata;
extern KIV::Metadata::Class* g_pVehicleDataPropertiesMetadata;
// Belongs to the nested class Physics::Vehicle::Properties. The separate class
// Physics::VehicleProperties, without the inner scope, would shorten to the same pointer name,
// which is why its pointer is called g_pVehicleCatalogEntryMetadata instead. Mixing up the two
// compiles, because both pointers have the same type.
extern KIV::Metadata::Class* g_pVehiclePropertiesMetadata;
// This row and the one for Vehicle carry a second name that drops the Physics scope: the C++ class
// is Physics::Vehicle::SBackupable and the data name is "Vehicle::SBackupable". The other nested
// Vehicle classes, Input, DataProperties and Properties, give no second name, so the short form
// cannot be assumed for the whole family.
extern KIV::Metadata::Class* g_pVehicleSBackupableMetadata;
// A full row with a data name reads: name "Physics::Vehicle", address of this pointer, address of
// Physics::Vehicle::GetMetadata, nullptr, then "Vehicle". The data name is the fifth argument, so
// a row that needs one must also fill the fourth, and each such row in this table passes nullptr
// there.
extern KIV::Metadata::Class* g_pVehicleMetadata;
// The two constraining boxes are separate classes in the Physics namespace, each with its own row;
// neither is nested in the other, although their names differ by a single word.
extern KIV::Metadata::Class* g_pConstrainingBoxMetadata;
extern KIV::Metadata::Class* g_pConstrainingReferenceBoxMetadata;
// CReference and CIReference live at global scope, so their row names carry no Physics prefix. The
// names differ by one letter, as do the pointers, and a slip between them would go unnoticed by
// the compiler.
extern KIV::Metadata::Class* g_pCReferenceMetadata;
extern KIV::Metadata::Class* g_pCIReferenceMetadata;
// Here the class comes before its Properties, whereas Vehicle, Brake, Wheel and others list
// Properties first. Both orders occur in this list, so follow the names and not the position when
// matching a pointer to its class.
extern KIV::Metadata::Class* g_pVehicleElementMetadata;
extern KIV::Metadata::Class* g_pVehicleElementPropertiesMetadata;
// The collision shape group starts with the general class and goes on with one class for each kind
// of shape. These are free-standing classes whose names end in Properties, not Properties classes
// nested in a shape, so the row says Physics::BoxCollisionShapeProperties with no further scope.
extern KIV::Metadata::Class* g_pCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pBoxCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pSphereCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pConvexHullCollisionShapePropertiesMetadata;
// Mesh and scaled mesh are registered as two classes, each with its own pointer and GetMetadata.
// If a class in such a group did not declare GetMetadata itself but inherited it, the address
// expression would still compile and would quietly name the base's function, so a new shape class
// needs its own.
extern KIV::Metadata::Class* g_pMeshCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pScaledMeshCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pCapsuleCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pCylinderCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pConeCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pCompoundCollisionShapePropertiesMetadata;
// ObjectProperties, the constraint classes, DragProperties and DetachablePartProperties are again
// separate classes directly in Physics, so their pointer names match the class names word for
// word.
extern KIV::Metadata::Class* g_pObjectPropertiesMetadata;
extern KIV::Metadata::Class* g_pConstraintPropertiesMetadata;
// Joint, hinge and spring constraints each have a row of their own beside the general
// ConstraintProperties. The hinge names here are unrelated to HingeJointData and
// HingeJointParameters in the ragdoll group, which are different classes with different pointers.
extern KIV::Metadata::Class* g_pJointConstraintPropertiesMetadata;
extern KIV::Metadata::Class* g_pHingeConstraintPropertiesMetadata;
extern KIV::Metadata::Class* g_pSpringConstraintPropertiesMetadata;
extern KIV::Metadata::Class* g_pDragPropertiesMetadata;
// The properties class of a detachable part is registered under its full name only. The part
// itself, Physics::DetachablePart, appears near the end of the list and does give a shorter data
// name, so the two are not handled alike.
extern KIV::Metadata::Class* g_pDetachablePartPropertiesMetadata;
// The collection is nested in a catalog class, which the pointer name leaves out: the row spells
// Physics::VehiclePropertiesCatalog::VehiclePropertiesCollection. The outer
// VehiclePropertiesCatalog has no row in this table.
extern KIV::Metadata::Class* g_pVehiclePropertiesCollectionMetadata;
// The pointer name does not repeat its class: the row ties it to Physics::VehicleProperties.
// Searching for the class name alone leads to g_pVehiclePropertiesMetadata, which belongs to
// Physics::Vehicle::Properties.
extern KIV::Metadata::Class* g_pVehicleCatalogEntryMetadata;
extern KIV::Metadata::Class* g_pTerrainMetadata;
// MaterialPhysicsProperties and MaterialPhysicsArray are two registered classes, so the array form
// has its own metadata pointer and does not share that of the properties class.
extern KIV::Metadata::Class* g_pMaterialPhysicsPropertiesMetadata;
extern KIV::Metadata::Class* g_pMaterialPhysicsArrayMetadata;
// The four bump classes are at global scope and each has a data name that differs from its C++
// name in more than the prefix. TerrainBumpFunction is "TerrainBump::BumpGenerator", and the three
// others extend that string, for example TerrainBumpRandomCheckers as
// "TerrainBump::BumpGenerator::CheckerPattern". Those scopes exist only in the string; the C++
// classes are not nested.
extern KIV::Metadata::Class* g_pTerrainBumpFunctionMetadata;
extern KIV::Metadata::Class* g_pTerrainBumpRandomCheckersMetadata;
// TerrainBumpPerlin has the data name "TerrainBump::BumpGenerator::PerlinNoise", which ends in the
// name of another registered class, PerlinNoise. Only the leading scopes keep the two names apart,
// so the data name must be kept whole.
extern KIV::Metadata::Class* g_pTerrainBumpPerlinMetadata;
extern KIV::Metadata::Class* g_pTerrainBumpSawToothMetadata;
// PerlinNoise is the last class of the terrain group and has no separate data name; its C++ name,
// without any scope, is the only one its row gives.
extern KIV::Metadata::Class* g_pPerlinNoiseMetadata;
// The two CZL_ classes give data names without that prefix: CZL_SplineInfo becomes "SplineInfo"
// and CZL_SampledSpline becomes "SampledSpline". The pointer names follow the data names, so the
// prefix shows up only in the row's first string and in the GetMetadata address.
extern KIV::Metadata::Class* g_pSplineInfoMetadata;
extern KIV::Metadata::Class* g_pSampledSplineMetadata;
// For curvelib::SplineRangeMapper::Range the data name joins the scopes into one word,
// "SplineRangeMapperRange", with no "::" left. That differs from Vehicle::SBackupable, which keeps
// its inner "::", so a data name cannot be worked out from the C++ name by one common rule.
extern KIV::Metadata::Class* g_pSplineRangeMapperRangeMetadata;
extern KIV::Metadata::Class* g_pSplineRangeMapperMetadata;
// Grip is nested three levels deep, as Physics::TyreProperties::GripProperties::Grip, and the list
// goes from the inside out: first Grip, then GripProperties, later TyreProperties itself. Each
// level is a class with its own row.
extern KIV::Metadata::Class* g_pTyreGripMetadata;
extern KIV::Metadata::Class* g_pTyreGripPropertiesMetadata;
extern KIV::Metadata::Class* g_pTyreHeatingPropertiesMetadata;
// Tied to Physics::TyreProperties::DecayProperties. The Properties class of the separate
// Physics::TyreDecay has the pointer g_pTyreDecayElementPropertiesMetadata further down; the word
// Element is all that keeps the two apart.
extern KIV::Metadata::Class* g_pTyreDecayPropertiesMetadata;
extern KIV::Metadata::Class* g_pTyreDirtPropertiesMetadata;
extern KIV::Metadata::Class* g_pTyreTerrainSpecificPropertiesMetadata;
extern KIV::Metadata::Class* g_pTyrePropertiesMetadata;
// TyresCatalog and TyresCatalogCollection stand side by side in Physics, unlike the vehicle
// catalog, where the collection is nested inside the catalog class.
extern KIV::Metadata::Class* g_pTyresCatalogMetadata;
extern KIV::Metadata::Class* g_pTyresCatalogCollectionMetadata;
// The ragdoll classes come in two sets. This first set, from btRagdollConfig to ConeJointData, is
// at global scope and is registered under the plain class names. The second set starts at
// RagdollConfigurator and is in the Physics namespace.
extern KIV::Metadata::Class* g_pBtRagdollConfigMetadata;
extern KIV::Metadata::Class* g_pRigidBodyDataMetadata;
extern KIV::Metadata::Class* g_pShapeDataMetadata;
// The spelling Capusle is shared by the pointer, the class and the name string of the row. The
// compiler checks the class and the linker the pointer, but nothing checks the string, so a rename
// has to change all three together.
extern KIV::Metadata::Class* g_pCapusleXShapeDataMetadata;
extern KIV::Metadata::Class* g_pJointDataMetadata;
extern KIV::Metadata::Class* g_pHingeJointDataMetadata;
extern KIV::Metadata::Class* g_pConeJointDataMetadata;
// This pointer and the four after it belong to Physics classes whose data names drop the
// namespace, for example Physics::JointParameters as "JointParameters". The similarly named
// JointData is a different class, already global, and needs no second name.
extern KIV::Metadata::Class* g_pRagdollConfiguratorMetadata;
extern KIV::Metadata::Class* g_pRigidBodyParametersMetadata;
extern KIV::Metadata::Class* g_pJointParametersMetadata;
extern KIV::Metadata::Class* g_pHingeJointParametersMetadata;
extern KIV::Metadata::Class* g_pConeJointParametersMetadata;
// The damper group lists four Properties classes first and the damper classes after them. Only
// Damper and DoubleSpeedDamper have a row for both; the Sobrand and PLX09 variants are registered
// here through their Properties alone.
extern KIV::Metadata::Class* g_pDamperPropertiesMetadata;
extern KIV::Metadata::Class* g_pDoubleSpeedDamperPropertiesMetadata;
extern KIV::Metadata::Class* g_pSobrandDamperPropertiesMetadata;
extern KIV::Metadata::Class* g_pPLX09DamperPropertiesMetadata;
extern KIV::Metadata::Class* g_pDamperMetadata;
extern KIV::Metadata::Class* g_pDoubleSpeedDamperMetadata;
// DampedSpring has a single row, with no Properties class beside it in this table.
extern KIV::Metadata::Class* g_pDampedSpringMetadata;
// Brake, Suspension, Wheel and Engine each bring three pointers in the same order: the nested
// Properties, the nested backup class, then the class itself. Keeping the trio together makes a
// skipped member easy to spot.
extern KIV::Metadata::Class* g_pBrakePropertiesMetadata;
// The backup class is called Backupable in Brake and Suspension but SBackupable in Wheel and
// Engine, while all four pointers say Backupable. Copying a brake row to make a wheel row
// therefore needs the class name changed too, in the string and in the GetMetadata address.
extern KIV::Metadata::Class* g_pBrakeBackupableMetadata;
extern KIV::Metadata::Class* g_pBrakeMetadata;
extern KIV::Metadata::Class* g_pSuspensionPropertiesMetadata;
extern KIV::Metadata::Class* g_pSuspensionBackupableMetadata;
extern KIV::Metadata::Class* g_pSuspensionMetadata;
// ContactPatch is registered between the suspension and the wheel as a class directly in Physics,
// with no Properties or backup class of its own in the table.
extern KIV::Metadata::Class* g_pContactPatchMetadata;
extern KIV::Metadata::Class* g_pWheelPropertiesMetadata;
// Goes with Physics::Wheel::SBackupable; the leading S is missing from the pointer name, though
// g_pVehicleSBackupableMetadata keeps it for the vehicle's class. Unlike the vehicle's, this row
// gives no shorter data name.
extern KIV::Metadata::Class* g_pWheelBackupableMetadata;
extern KIV::Metadata::Class* g_pWheelMetadata;
extern KIV::Metadata::Class* g_pEnginePropertiesMetadata;
extern KIV::Metadata::Class* g_pEngineBackupableMetadata;
extern KIV::Metadata::Class* g_pEngineMetadata;
// The turbo charger has a Properties class and a main class but no backup class here, so its group
// is two pointers long, not three as for the engine.
extern KIV::Metadata::Class* g_pTurboChargerPropertiesMetadata;
extern KIV::Metadata::Class* g_pTurboChargerMetadata;
// These are the transmission parts themselves; their Properties pointers stand near the top of the
// list. The order also differs between the two places: WheelTransmissionPart precedes Differential
// here and follows it there.
extern KIV::Metadata::Class* g_pTransmissionPartMetadata;
extern KIV::Metadata::Class* g_pWheelTransmissionPartMetadata;
extern KIV::Metadata::Class* g_pDifferentialMetadata;
// DriverActions and DrivingSituation are nested in Physics::InputHandler, which the pointer names
// do not show. They are unrelated to the Driver and CarDriver pointers at the end of the list.
extern KIV::Metadata::Class* g_pDriverActionsMetadata;
extern KIV::Metadata::Class* g_pDrivingSituationMetadata;
extern KIV::Metadata::Class* g_pInputHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pInputHandlerMetadata;
// BikeDriverActions is nested in BikeInputHandler and has a row of its own beside
// InputHandler::DriverActions. The car handler has no such class in the table, only its Properties
// and itself.
extern KIV::Metadata::Class* g_pBikeDriverActionsMetadata;
extern KIV::Metadata::Class* g_pBikeInputHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pBikeInputHandlerMetadata;
extern KIV::Metadata::Class* g_pCarInputHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pCarInputHandlerMetadata;
// Pilot and Rider are listed before their Properties, but ZERider comes after its own. The pairs
// are complete in each case; only the order changes.
extern KIV::Metadata::Class* g_pPilotMetadata;
extern KIV::Metadata::Class* g_pPilotPropertiesMetadata;
// Physics::Rider also supplies the kFallIds entries used by the identifier rows at the top of the
// table. Those rows give the address of one array element each, for example "ZL_FORCE_LO_SIDE"
// with kFallIds[3], so the order of the array and the indices in the rows must change together.
extern KIV::Metadata::Class* g_pRiderMetadata;
extern KIV::Metadata::Class* g_pRiderPropertiesMetadata;
extern KIV::Metadata::Class* g_pZERiderPropertiesMetadata;
extern KIV::Metadata::Class* g_pZERiderMetadata;
// Belongs to ScrubProperties inside Physics::ZEBikeBaseInputHandler::Properties. The pointers with
// ScrubHandler and ScrubSmorzer in their names refer to another class, Physics::ScrubHandler.
extern KIV::Metadata::Class* g_pZEScrubPropertiesMetadata;
// The base handler and ZEBikeInputHandler are separate classes with separate Properties, so four
// pointers are needed. Their names differ only by the word Base.
extern KIV::Metadata::Class* g_pZEBikeBaseInputHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pZEBikeBaseInputHandlerMetadata;
extern KIV::Metadata::Class* g_pZEBikeInputHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pZEBikeInputHandlerMetadata;
// ElectronicControlUnit has one row and no Properties row, unlike the driving aids that follow it.
extern KIV::Metadata::Class* g_pElectronicControlUnitMetadata;
// Abs in this pointer and the next stands for the scope Physics::AntilockBrakingSystem. WheelState
// is nested in BackupableState, which is nested in that class, and the row strings give the whole
// path.
extern KIV::Metadata::Class* g_pAbsWheelStateMetadata;
extern KIV::Metadata::Class* g_pAbsBackupableStateMetadata;
extern KIV::Metadata::Class* g_pAntilockBrakingSystemMetadata;
extern KIV::Metadata::Class* g_pAntilockBrakingSystemPropertiesMetadata;
// From here to the aerodynamic effects the list runs in pairs, the class first and its Properties
// second. This is the reverse of the brake and wheel groups, so a pair copied from there needs its
// order checked against its rows.
extern KIV::Metadata::Class* g_pElectronicStabilityControlMetadata;
extern KIV::Metadata::Class* g_pElectronicStabilityControlPropertiesMetadata;
extern KIV::Metadata::Class* g_pLaunchControlSystemMetadata;
extern KIV::Metadata::Class* g_pLaunchControlSystemPropertiesMetadata;
extern KIV::Metadata::Class* g_pTractionControlSystemMetadata;
extern KIV::Metadata::Class* g_pTractionControlSystemPropertiesMetadata;
// ZELaunchControl is registered apart from LaunchControlSystem, each with its own Properties. A
// change to one pair does not reach the other.
extern KIV::Metadata::Class* g_pZELaunchControlMetadata;
extern KIV::Metadata::Class* g_pZELaunchControlPropertiesMetadata;
extern KIV::Metadata::Class* g_pStartStabilityControlMetadata;
extern KIV::Metadata::Class* g_pStartStabilityControlPropertiesMetadata;
extern KIV::Metadata::Class* g_pAntiRollBarMetadata;
extern KIV::Metadata::Class* g_pAntiRollBarPropertiesMetadata;
extern KIV::Metadata::Class* g_pAerodynamicEffectMetadata;
extern KIV::Metadata::Class* g_pAerodynamicEffectPropertiesMetadata;
// DriverAerodynamicEffect has its own class and Properties rows next to those of
// AerodynamicEffect. If it took GetMetadata from another class by inheritance, its row would
// silently hold that class's function.
extern KIV::Metadata::Class* g_pDriverAerodynamicEffectMetadata;
extern KIV::Metadata::Class* g_pDriverAerodynamicEffectPropertiesMetadata;
// Tied to Physics::TyreDecay::Properties, not to TyreProperties::DecayProperties, whose pointer is
// g_pTyreDecayPropertiesMetadata. The name closest to the class is thus already taken by the other
// one.
extern KIV::Metadata::Class* g_pTyreDecayElementPropertiesMetadata;
// TyreStatus is nested in TyreDecay and is listed between that class's Properties and the class
// itself, in the place where the brake and wheel groups have their backup class.
extern KIV::Metadata::Class* g_pTyreDecayTyreStatusMetadata;
extern KIV::Metadata::Class* g_pTyreDecayMetadata;
extern KIV::Metadata::Class* g_pRagdollLimitControlPropertiesMetadata;
extern KIV::Metadata::Class* g_pRagdollLimitControlMetadata;
// ScrubHandler and WheelieHandler each declare a nested class of the same name, SmorzerProperties.
// The scope in the row string is what tells the two apart, so it must not be shortened.
extern KIV::Metadata::Class* g_pScrubSmorzerPropertiesMetadata;
extern KIV::Metadata::Class* g_pScrubHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pScrubHandlerMetadata;
extern KIV::Metadata::Class* g_pWheelieSmorzerPropertiesMetadata;
extern KIV::Metadata::Class* g_pWheelieHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pWheelieHandlerMetadata;
// The low-frequency and fall collision shapes return to the order of Properties first. They are
// not part of the CollisionShapeProperties group above: here the shape class itself is registered,
// and its Properties are nested in it.
extern KIV::Metadata::Class* g_pLowFreqCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pLowFreqCollisionShapeMetadata;
extern KIV::Metadata::Class* g_pFallCollisionShapePropertiesMetadata;
extern KIV::Metadata::Class* g_pFallCollisionShapeMetadata;
// The last row with a separate data name: Physics::DetachablePart is known to data as
// "DetachablePart". Its properties are the free-standing class Physics::DetachablePartProperties,
// registered much earlier, not a nested Properties class.
extern KIV::Metadata::Class* g_pDetachablePartMetadata;
extern KIV::Metadata::Class* g_pHandlebarBikeInputHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pHandlebarBikeInputHandlerMetadata;
// OldPhysicsBikeInputHandler is registered as a full class with its own Properties, alongside the
// Handlebar, ZE and plain bike handlers, so data can name it separately from them.
extern KIV::Metadata::Class* g_pOldPhysicsBikeInputHandlerPropertiesMetadata;
extern KIV::Metadata::Class* g_pOldPhysicsBikeInputHandlerMetadata;
extern KIV::Metadata::Class* g_pCarDriverPropertiesMetadata;
extern KIV::Metadata::Class* g_pCarDriverMetadata;
// Driver and CarDriver are separate classes, each with nested Properties, so
// g_pDriverPropertiesMetadata must go with Physics::Driver::Properties only.
extern KIV::Metadata::Class* g_pDriverPropertiesMetadata;
extern KIV::Metadata::Class* g_pDriverMetadata;
// To add a class, declare its pointer here at global scope, include the header that declares the
// class, and add a row to the table at the matching position. A pointer that is declared but never
// defined fails at link time, because the row takes its address.
extern KIV::Metadata::Class* g_pGraphicSteeringWheelPropertiesMetadata;
extern KIV::Metadata::Class* g_pGraphicSteeringWheelMetadata;

namespace Registrations {

// Returns the table by reference, so callers share one object that lives until static destruction
// at program exit. Each identifier row gives a name and the address of one id: the empty name goes
// with kFallIds[0] and "ZL_FORCE_STOPPIE" with kFallIds[5], so the six fall rows must keep their
// indices in step with the array. Each metadata row gives the class name, the pointer's address
// and the GetMetadata address, then a data name where it differs.
const Table& PhysicsTable() {
  // As a function-local static, the table is built once, when control first reaches this line, and
  // C++11 and later make that safe against several threads calling at the same time. The rows hold
  // addresses of globals defined elsewhere, which are valid even before those globals are
  // initialised, so building the table does not depend on static initialisation order. The const
  // keeps callers from changing the shared rows.
  static const Table table{
      "physics",
      {
          Identifier("Dry", &Physics::TyreConditionIds::kDry),
          Identifier("Wet", &Physics::TyreConditionIds::kWet),
          Identifier("Rubbered", &Physics::TyreConditionIds::kRubbered),
          // The force-kind table by kind: the empty-name identifier at 0.
          Identifier("", &Physics::Rider::kFallIds[0]),
          Identifier("ZL_FORCE_HI_SIDE", &Physics::Rider::kFallIds[1]),
          Identifier("ZL_FORCE_COLLISION", &Physics::Rider::kFallIds[2]),
          Identifier("ZL_FORCE_LO_SIDE", &Physics::Rider::kFallIds[3]),
          Identifier("ZL_FORCE_WHEELIE", &Physics::Rider::kFallIds[4]),
          Identifier("ZL_FORCE_STOPPIE", &Physics::Rider::kFallIds[5]),
          ForcedMetadata("Physics::FilteredFloat", &g_pFilteredFloatMetadata, &Physics::FilteredFloat::GetMetadata),
          ForcedMetadata("Physics::FilteredFloat2", &g_pFilteredFloat2Metadata, &Physics::FilteredFloat2::GetMetadata),
          ForcedMetadata("Physics::TransmissionPart::Properties", &g_pTransmissionPartPropertiesMetadata, &Physics::TransmissionPart::Properties::GetMetadata),
          ForcedMetadata("Physics::Differential::Properties", &g_pDifferentialPropertiesMetadata, &Physics::Differential::Properties::GetMetadata),
          ForcedMetadata("Physics::WheelTransmissionPart::Properties", &g_pWheelTransmissionPartPropertiesMetadata, &Physics::WheelTransmissionPart::Properties::GetMetadata),
          ForcedMetadata("Physics::Vehicle::Input", &g_pVehicleInputMetadata, &Physics::Vehicle::Input::GetMetadata),
          ForcedMetadata("Physics::Vehicle::DataProperties", &g_pVehicleDataPropertiesMetadata, &Physics::Vehicle::DataProperties::GetMetadata),
          ForcedMetadata("Physics::Vehicle::Properties", &g_pVehiclePropertiesMetadata, &Physics::Vehicle::Properties::GetMetadata),
          ForcedMetadata("Physics::Vehicle::SBackupable", &g_pVehicleSBackupableMetadata, &Physics::Vehicle::SBackupable::GetMetadata,
                         nullptr, "Vehicle::SBackupable"),
          ForcedMetadata("Physics::Vehicle", &g_pVehicleMetadata, &Physics::Vehicle::GetMetadata,
                         nullptr, "Vehicle"),
          ForcedMetadata("Physics::ConstrainingBox", &g_pConstrainingBoxMetadata, &Physics::ConstrainingBox::GetMetadata),
          ForcedMetadata("Physics::ConstrainingReferenceBox", &g_pConstrainingReferenceBoxMetadata, &Physics::ConstrainingReferenceBox::GetMetadata),
          ForcedMetadata("CReference", &g_pCReferenceMetadata, &CReference::GetMetadata),
          ForcedMetadata("CIReference", &g_pCIReferenceMetadata, &CIReference::GetMetadata),
          ForcedMetadata("Physics::VehicleElement", &g_pVehicleElementMetadata, &Physics::VehicleElement::GetMetadata),
          ForcedMetadata("Physics::VehicleElement::Properties", &g_pVehicleElementPropertiesMetadata, &Physics::VehicleElement::Properties::GetMetadata),
          ForcedMetadata("Physics::CollisionShapeProperties", &g_pCollisionShapePropertiesMetadata, &Physics::CollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::BoxCollisionShapeProperties", &g_pBoxCollisionShapePropertiesMetadata, &Physics::BoxCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::SphereCollisionShapeProperties", &g_pSphereCollisionShapePropertiesMetadata, &Physics::SphereCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::ConvexHullCollisionShapeProperties", &g_pConvexHullCollisionShapePropertiesMetadata, &Physics::ConvexHullCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::MeshCollisionShapeProperties", &g_pMeshCollisionShapePropertiesMetadata, &Physics::MeshCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::ScaledMeshCollisionShapeProperties", &g_pScaledMeshCollisionShapePropertiesMetadata, &Physics::ScaledMeshCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::CapsuleCollisionShapeProperties", &g_pCapsuleCollisionShapePropertiesMetadata, &Physics::CapsuleCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::CylinderCollisionShapeProperties", &g_pCylinderCollisionShapePropertiesMetadata, &Physics::CylinderCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::ConeCollisionShapeProperties", &g_pConeCollisionShapePropertiesMetadata, &Physics::ConeCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::CompoundCollisionShapeProperties", &g_pCompoundCollisionShapePropertiesMetadata, &Physics::CompoundCollisionShapeProperties::GetMetadata),
          ForcedMetadata("Physics::ObjectProperties", &g_pObjectPropertiesMetadata, &Physics::ObjectProperties::GetMetadata),
          ForcedMetadata("Physics::ConstraintProperties", &g_pConstraintPropertiesMetadata, &Physics::ConstraintProperties::GetMetadata),
          ForcedMetadata("Physics::JointConstraintProperties", &g_pJointConstraintPropertiesMetadata, &Physics::JointConstraintProperties::GetMetadata),
          ForcedMetadata("Physics::HingeConstraintProperties", &g_pHingeConstraintPropertiesMetadata, &Physics::HingeConstraintProperties::GetMetadata),
          ForcedMetadata("Physics::SpringConstraintProperties", &g_pSpringConstraintPropertiesMetadata, &Physics::SpringConstraintProperties::GetMetadata),
          ForcedMetadata("Physics::DragProperties", &g_pDragPropertiesMetadata, &Physics::DragProperties::GetMetadata),
          ForcedMetadata("Physics::DetachablePartProperties", &g_pDetachablePartPropertiesMetadata, &Physics::DetachablePartProperties::GetMetadata),
          ForcedMetadata("Physics::VehiclePropertiesCatalog::VehiclePropertiesCollection", &g_pVehiclePropertiesCollectionMetadata, &Physics::VehiclePropertiesCatalog::VehiclePropertiesCollection::GetMetadata),
          ForcedMetadata("Physics::VehicleProperties", &g_pVehicleCatalogEntryMetadata, &Physics::VehicleProperties::GetMetadata),
          ForcedMetadata("Physics::Terrain", &g_pTerrainMetadata, &Physics::Terrain::GetMetadata),
          ForcedMetadata("Physics::MaterialPhysicsProperties", &g_pMaterialPhysicsPropertiesMetadata, &Physics::MaterialPhysicsProperties::GetMetadata),
          ForcedMetadata("Physics::MaterialPhysicsArray", &g_pMaterialPhysicsArrayMetadata, &Physics::MaterialPhysicsArray::GetMetadata),
          ForcedMetadata("TerrainBumpFunction", &g_pTerrainBumpFunctionMetadata, &TerrainBumpFunction::GetMetadata,
                         nullptr, "TerrainBump::BumpGenerator"),
          ForcedMetadata("TerrainBumpRandomCheckers", &g_pTerrainBumpRandomCheckersMetadata, &TerrainBumpRandomCheckers::GetMetadata,
                         nullptr, "TerrainBump::BumpGenerator::CheckerPattern"),
          ForcedMetadata("TerrainBumpPerlin", &g_pTerrainBumpPerlinMetadata, &TerrainBumpPerlin::GetMetadata,
                         nullptr, "TerrainBump::BumpGenerator::PerlinNoise"),
          ForcedMetadata("TerrainBumpSawTooth", &g_pTerrainBumpSawToothMetadata, &TerrainBumpSawTooth::GetMetadata,
                         nullptr, "TerrainBump::BumpGenerator::SawToothPattern"),
          ForcedMetadata("PerlinNoise", &g_pPerlinNoiseMetadata, &PerlinNoise::GetMetadata),
          ForcedMetadata("CZL_SplineInfo", &g_pSplineInfoMetadata, &CZL_SplineInfo::GetMetadata,
                         nullptr, "SplineInfo"),
          ForcedMetadata("CZL_SampledSpline", &g_pSampledSplineMetadata, &CZL_SampledSpline::GetMetadata,
                         nullptr, "SampledSpline"),
          ForcedMetadata("curvelib::SplineRangeMapper::Range", &g_pSplineRangeMapperRangeMetadata, &curvelib::SplineRangeMapper::Range::GetMetadata,
                         nullptr, "SplineRangeMapperRange"),
          ForcedMetadata("curvelib::SplineRangeMapper", &g_pSplineRangeMapperMetadata, &curvelib::SplineRangeMapper::GetMetadata,
                         nullptr, "SplineRangeMapper"),
          ForcedMetadata("Physics::TyreProperties::GripProperties::Grip", &g_pTyreGripMetadata, &Physics::TyreProperties::GripProperties::Grip::GetMetadata),
          ForcedMetadata("Physics::TyreProperties::GripProperties", &g_pTyreGripPropertiesMetadata, &Physics::TyreProperties::GripProperties::GetMetadata),
          ForcedMetadata("Physics::TyreProperties::HeatingProperties", &g_pTyreHeatingPropertiesMetadata, &Physics::TyreProperties::HeatingProperties::GetMetadata),
          ForcedMetadata("Physics::TyreProperties::DecayProperties", &g_pTyreDecayPropertiesMetadata, &Physics::TyreProperties::DecayProperties::GetMetadata),
          ForcedMetadata("Physics::TyreProperties::DirtProperties", &g_pTyreDirtPropertiesMetadata, &Physics::TyreProperties::DirtProperties::GetMetadata),
          ForcedMetadata("Physics::TyreProperties::TerrainSpecificProperties", &g_pTyreTerrainSpecificPropertiesMetadata, &Physics::TyreProperties::TerrainSpecificProperties::GetMetadata),
          ForcedMetadata("Physics::TyreProperties", &g_pTyrePropertiesMetadata, &Physics::TyreProperties::GetMetadata),
          ForcedMetadata("Physics::TyresCatalog", &g_pTyresCatalogMetadata, &Physics::TyresCatalog::GetMetadata),
          ForcedMetadata("Physics::TyresCatalogCollection", &g_pTyresCatalogCollectionMetadata, &Physics::TyresCatalogCollection::GetMetadata),
          ForcedMetadata("btRagdollConfig", &g_pBtRagdollConfigMetadata, &btRagdollConfig::GetMetadata),
          ForcedMetadata("RigidBodyData", &g_pRigidBodyDataMetadata, &RigidBodyData::GetMetadata),
          ForcedMetadata("ShapeData", &g_pShapeDataMetadata, &ShapeData::GetMetadata),
          ForcedMetadata("CapusleXShapeData", &g_pCapusleXShapeDataMetadata, &CapusleXShapeData::GetMetadata),
          ForcedMetadata("JointData", &g_pJointDataMetadata, &JointData::GetMetadata),
          ForcedMetadata("HingeJointData", &g_pHingeJointDataMetadata, &HingeJointData::GetMetadata),
          ForcedMetadata("ConeJointData", &g_pConeJointDataMetadata, &ConeJointData::GetMetadata),
          ForcedMetadata("Physics::RagdollConfigurator", &g_pRagdollConfiguratorMetadata, &Physics::RagdollConfigurator::GetMetadata,
                         nullptr, "RagdollConfigurator"),
          ForcedMetadata("Physics::RigidBodyParameters", &g_pRigidBodyParametersMetadata, &Physics::RigidBodyParameters::GetMetadata,
                         nullptr, "RigidBodyParameters"),
          ForcedMetadata("Physics::JointParameters", &g_pJointParametersMetadata, &Physics::JointParameters::GetMetadata,
                         nullptr, "JointParameters"),
          ForcedMetadata("Physics::HingeJointParameters", &g_pHingeJointParametersMetadata, &Physics::HingeJointParameters::GetMetadata,
                         nullptr, "HingeJointParameters"),
          ForcedMetadata("Physics::ConeJointParameters", &g_pConeJointParametersMetadata, &Physics::ConeJointParameters::GetMetadata,
                         nullptr, "ConeJointParameters"),
          ForcedMetadata("Physics::Damper::Properties", &g_pDamperPropertiesMetadata, &Physics::Damper::Properties::GetMetadata),
          ForcedMetadata("Physics::DoubleSpeedDamper::Properties", &g_pDoubleSpeedDamperPropertiesMetadata, &Physics::DoubleSpeedDamper::Properties::GetMetadata),
          ForcedMetadata("Physics::SobrandDamper::Properties", &g_pSobrandDamperPropertiesMetadata, &Physics::SobrandDamper::Properties::GetMetadata),
          ForcedMetadata("Physics::PLX09Damper::Properties", &g_pPLX09DamperPropertiesMetadata, &Physics::PLX09Damper::Properties::GetMetadata),
          ForcedMetadata("Physics::Damper", &g_pDamperMetadata, &Physics::Damper::GetMetadata),
          ForcedMetadata("Physics::DoubleSpeedDamper", &g_pDoubleSpeedDamperMetadata, &Physics::DoubleSpeedDamper::GetMetadata),
          ForcedMetadata("Physics::DampedSpring", &g_pDampedSpringMetadata, &Physics::DampedSpring::GetMetadata),
          ForcedMetadata("Physics::Brake::Properties", &g_pBrakePropertiesMetadata, &Physics::Brake::Properties::GetMetadata),
          ForcedMetadata("Physics::Brake::Backupable", &g_pBrakeBackupableMetadata, &Physics::Brake::Backupable::GetMetadata),
          ForcedMetadata("Physics::Brake", &g_pBrakeMetadata, &Physics::Brake::GetMetadata),
          ForcedMetadata("Physics::Suspension::Properties", &g_pSuspensionPropertiesMetadata, &Physics::Suspension::Properties::GetMetadata),
          ForcedMetadata("Physics::Suspension::Backupable", &g_pSuspensionBackupableMetadata, &Physics::Suspension::Backupable::GetMetadata),
          ForcedMetadata("Physics::Suspension", &g_pSuspensionMetadata, &Physics::Suspension::GetMetadata),
          ForcedMetadata("Physics::ContactPatch", &g_pContactPatchMetadata, &Physics::ContactPatch::GetMetadata),
          ForcedMetadata("Physics::Wheel::Properties", &g_pWheelPropertiesMetadata, &Physics::Wheel::Properties::GetMetadata),
          ForcedMetadata("Physics::Wheel::SBackupable", &g_pWheelBackupableMetadata, &Physics::Wheel::SBackupable::GetMetadata),
          ForcedMetadata("Physics::Wheel", &g_pWheelMetadata, &Physics::Wheel::GetMetadata),
          ForcedMetadata("Physics::Engine::Properties", &g_pEnginePropertiesMetadata, &Physics::Engine::Properties::GetMetadata),
          ForcedMetadata("Physics::Engine::SBackupable", &g_pEngineBackupableMetadata, &Physics::Engine::SBackupable::GetMetadata),
          ForcedMetadata("Physics::Engine", &g_pEngineMetadata, &Physics::Engine::GetMetadata),
          ForcedMetadata("Physics::TurboCharger::Properties", &g_pTurboChargerPropertiesMetadata, &Physics::TurboCharger::Properties::GetMetadata),
          ForcedMetadata("Physics::TurboCharger", &g_pTurboChargerMetadata, &Physics::TurboCharger::GetMetadata),
          ForcedMetadata("Physics::TransmissionPart", &g_pTransmissionPartMetadata, &Physics::TransmissionPart::GetMetadata),
          ForcedMetadata("Physics::WheelTransmissionPart", &g_pWheelTransmissionPartMetadata, &Physics::WheelTransmissionPart::GetMetadata),
          ForcedMetadata("Physics::Differential", &g_pDifferentialMetadata, &Physics::Differential::GetMetadata),
          ForcedMetadata("Physics::InputHandler::DriverActions", &g_pDriverActionsMetadata, &Physics::InputHandler::DriverActions::GetMetadata),
          ForcedMetadata("Physics::InputHandler::DrivingSituation", &g_pDrivingSituationMetadata, &Physics::InputHandler::DrivingSituation::GetMetadata),
          ForcedMetadata("Physics::InputHandler::Properties", &g_pInputHandlerPropertiesMetadata, &Physics::InputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::InputHandler", &g_pInputHandlerMetadata, &Physics::InputHandler::GetMetadata),
          ForcedMetadata("Physics::BikeInputHandler::BikeDriverActions", &g_pBikeDriverActionsMetadata, &Physics::BikeInputHandler::BikeDriverActions::GetMetadata),
          ForcedMetadata("Physics::BikeInputHandler::Properties", &g_pBikeInputHandlerPropertiesMetadata, &Physics::BikeInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::BikeInputHandler", &g_pBikeInputHandlerMetadata, &Physics::BikeInputHandler::GetMetadata),
          ForcedMetadata("Physics::CarInputHandler::Properties", &g_pCarInputHandlerPropertiesMetadata, &Physics::CarInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::CarInputHandler", &g_pCarInputHandlerMetadata, &Physics::CarInputHandler::GetMetadata),
          ForcedMetadata("Physics::Pilot", &g_pPilotMetadata, &Physics::Pilot::GetMetadata),
          ForcedMetadata("Physics::Pilot::Properties", &g_pPilotPropertiesMetadata, &Physics::Pilot::Properties::GetMetadata),
          ForcedMetadata("Physics::Rider", &g_pRiderMetadata, &Physics::Rider::GetMetadata),
          ForcedMetadata("Physics::Rider::Properties", &g_pRiderPropertiesMetadata, &Physics::Rider::Properties::GetMetadata),
          ForcedMetadata("Physics::ZERider::Properties", &g_pZERiderPropertiesMetadata, &Physics::ZERider::Properties::GetMetadata),
          ForcedMetadata("Physics::ZERider", &g_pZERiderMetadata, &Physics::ZERider::GetMetadata),
          ForcedMetadata("Physics::ZEBikeBaseInputHandler::Properties::ScrubProperties", &g_pZEScrubPropertiesMetadata, &Physics::ZEBikeBaseInputHandler::Properties::ScrubProperties::GetMetadata),
          ForcedMetadata("Physics::ZEBikeBaseInputHandler::Properties", &g_pZEBikeBaseInputHandlerPropertiesMetadata, &Physics::ZEBikeBaseInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::ZEBikeBaseInputHandler", &g_pZEBikeBaseInputHandlerMetadata, &Physics::ZEBikeBaseInputHandler::GetMetadata),
          ForcedMetadata("Physics::ZEBikeInputHandler::Properties", &g_pZEBikeInputHandlerPropertiesMetadata, &Physics::ZEBikeInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::ZEBikeInputHandler", &g_pZEBikeInputHandlerMetadata, &Physics::ZEBikeInputHandler::GetMetadata),
          ForcedMetadata("Physics::ElectronicControlUnit", &g_pElectronicControlUnitMetadata, &Physics::ElectronicControlUnit::GetMetadata),
          ForcedMetadata("Physics::AntilockBrakingSystem::BackupableState::WheelState", &g_pAbsWheelStateMetadata, &Physics::AntilockBrakingSystem::BackupableState::WheelState::GetMetadata),
          ForcedMetadata("Physics::AntilockBrakingSystem::BackupableState", &g_pAbsBackupableStateMetadata, &Physics::AntilockBrakingSystem::BackupableState::GetMetadata),
          ForcedMetadata("Physics::AntilockBrakingSystem", &g_pAntilockBrakingSystemMetadata, &Physics::AntilockBrakingSystem::GetMetadata),
          ForcedMetadata("Physics::AntilockBrakingSystem::Properties", &g_pAntilockBrakingSystemPropertiesMetadata, &Physics::AntilockBrakingSystem::Properties::GetMetadata),
          ForcedMetadata("Physics::ElectronicStabilityControl", &g_pElectronicStabilityControlMetadata, &Physics::ElectronicStabilityControl::GetMetadata),
          ForcedMetadata("Physics::ElectronicStabilityControl::Properties", &g_pElectronicStabilityControlPropertiesMetadata, &Physics::ElectronicStabilityControl::Properties::GetMetadata),
          ForcedMetadata("Physics::LaunchControlSystem", &g_pLaunchControlSystemMetadata, &Physics::LaunchControlSystem::GetMetadata),
          ForcedMetadata("Physics::LaunchControlSystem::Properties", &g_pLaunchControlSystemPropertiesMetadata, &Physics::LaunchControlSystem::Properties::GetMetadata),
          ForcedMetadata("Physics::TractionControlSystem", &g_pTractionControlSystemMetadata, &Physics::TractionControlSystem::GetMetadata),
          ForcedMetadata("Physics::TractionControlSystem::Properties", &g_pTractionControlSystemPropertiesMetadata, &Physics::TractionControlSystem::Properties::GetMetadata),
          ForcedMetadata("Physics::ZELaunchControl", &g_pZELaunchControlMetadata, &Physics::ZELaunchControl::GetMetadata),
          ForcedMetadata("Physics::ZELaunchControl::Properties", &g_pZELaunchControlPropertiesMetadata, &Physics::ZELaunchControl::Properties::GetMetadata),
          ForcedMetadata("Physics::StartStabilityControl", &g_pStartStabilityControlMetadata, &Physics::StartStabilityControl::GetMetadata),
          ForcedMetadata("Physics::StartStabilityControl::Properties", &g_pStartStabilityControlPropertiesMetadata, &Physics::StartStabilityControl::Properties::GetMetadata),
          ForcedMetadata("Physics::AntiRollBar", &g_pAntiRollBarMetadata, &Physics::AntiRollBar::GetMetadata),
          ForcedMetadata("Physics::AntiRollBar::Properties", &g_pAntiRollBarPropertiesMetadata, &Physics::AntiRollBar::Properties::GetMetadata),
          ForcedMetadata("Physics::AerodynamicEffect", &g_pAerodynamicEffectMetadata, &Physics::AerodynamicEffect::GetMetadata),
          ForcedMetadata("Physics::AerodynamicEffect::Properties", &g_pAerodynamicEffectPropertiesMetadata, &Physics::AerodynamicEffect::Properties::GetMetadata),
          ForcedMetadata("Physics::DriverAerodynamicEffect", &g_pDriverAerodynamicEffectMetadata, &Physics::DriverAerodynamicEffect::GetMetadata),
          ForcedMetadata("Physics::DriverAerodynamicEffect::Properties", &g_pDriverAerodynamicEffectPropertiesMetadata, &Physics::DriverAerodynamicEffect::Properties::GetMetadata),
          ForcedMetadata("Physics::TyreDecay::Properties", &g_pTyreDecayElementPropertiesMetadata, &Physics::TyreDecay::Properties::GetMetadata),
          ForcedMetadata("Physics::TyreDecay::TyreStatus", &g_pTyreDecayTyreStatusMetadata, &Physics::TyreDecay::TyreStatus::GetMetadata),
          ForcedMetadata("Physics::TyreDecay", &g_pTyreDecayMetadata, &Physics::TyreDecay::GetMetadata),
          ForcedMetadata("Physics::RagdollLimitControl::Properties", &g_pRagdollLimitControlPropertiesMetadata, &Physics::RagdollLimitControl::Properties::GetMetadata),
          ForcedMetadata("Physics::RagdollLimitControl", &g_pRagdollLimitControlMetadata, &Physics::RagdollLimitControl::GetMetadata),
          ForcedMetadata("Physics::ScrubHandler::SmorzerProperties", &g_pScrubSmorzerPropertiesMetadata, &Physics::ScrubHandler::SmorzerProperties::GetMetadata),
          ForcedMetadata("Physics::ScrubHandler::Properties", &g_pScrubHandlerPropertiesMetadata, &Physics::ScrubHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::ScrubHandler", &g_pScrubHandlerMetadata, &Physics::ScrubHandler::GetMetadata),
          ForcedMetadata("Physics::WheelieHandler::SmorzerProperties", &g_pWheelieSmorzerPropertiesMetadata, &Physics::WheelieHandler::SmorzerProperties::GetMetadata),
          ForcedMetadata("Physics::WheelieHandler::Properties", &g_pWheelieHandlerPropertiesMetadata, &Physics::WheelieHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::WheelieHandler", &g_pWheelieHandlerMetadata, &Physics::WheelieHandler::GetMetadata),
          ForcedMetadata("Physics::LowFreqCollisionShape::Properties", &g_pLowFreqCollisionShapePropertiesMetadata, &Physics::LowFreqCollisionShape::Properties::GetMetadata),
          ForcedMetadata("Physics::LowFreqCollisionShape", &g_pLowFreqCollisionShapeMetadata, &Physics::LowFreqCollisionShape::GetMetadata),
          ForcedMetadata("Physics::FallCollisionShape::Properties", &g_pFallCollisionShapePropertiesMetadata, &Physics::FallCollisionShape::Properties::GetMetadata),
          ForcedMetadata("Physics::FallCollisionShape", &g_pFallCollisionShapeMetadata, &Physics::FallCollisionShape::GetMetadata),
          ForcedMetadata("Physics::DetachablePart", &g_pDetachablePartMetadata, &Physics::DetachablePart::GetMetadata,
                         nullptr, "DetachablePart"),
          ForcedMetadata("Physics::HandlebarBikeInputHandler::Properties", &g_pHandlebarBikeInputHandlerPropertiesMetadata, &Physics::HandlebarBikeInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::HandlebarBikeInputHandler", &g_pHandlebarBikeInputHandlerMetadata, &Physics::HandlebarBikeInputHandler::GetMetadata),
          ForcedMetadata("Physics::OldPhysicsBikeInputHandler::Properties", &g_pOldPhysicsBikeInputHandlerPropertiesMetadata, &Physics::OldPhysicsBikeInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::OldPhysicsBikeInputHandler", &g_pOldPhysicsBikeInputHandlerMetadata, &Physics::OldPhysicsBikeInputHandler::GetMetadata),
          ForcedMetadata("Physics::CarDriver::Properties", &g_pCarDriverPropertiesMetadata, &Physics::CarDriver::Properties::GetMetadata),
          ForcedMetadata("Physics::CarDriver", &g_pCarDriverMetadata, &Physics::CarDriver::GetMetadata),
          ForcedMetadata("Physics::Driver::Properties", &g_pDriverPropertiesMetadata, &Physics::Driver::Properties::GetMetadata),
          ForcedMetadata("Physics::Driver", &g_pDriverMetadata, &Physics::Driver::GetMetadata),
          ForcedMetadata("Physics::GraphicSteeringWheel::Properties", &g_pGraphicSteeringWheelPropertiesMetadata, &Physics::GraphicSteeringWheel::Properties::GetMetadata),
          ForcedMetadata("Physics::GraphicSteeringWheel", &g_pGraphicSteeringWheelMetadata, &Physics::GraphicSteeringWheel::GetMetadata),
      }};
  // Later calls skip the construction and come straight here. The reference stays valid after the
  // return only because the table is static; a plain local would leave the caller with a dangling
  // one.
  return table;
}

}  // namespace Registrations
