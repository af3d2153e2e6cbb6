// Start-up objects: the reflected classes of the vehicle model are built before main, so every class
// of a family is registered under its root before the first tuning file is read.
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

// The call is what matters: nothing in this file reads the pointers back. Globals of one source
// file are initialised from top to bottom, but their order against other files is not fixed, so
// start-up code elsewhere may still find a pointer null and should call GetMetadata() itself. For
// this line the call passes the guard, fills two properties and returns the address of the static
// class; a later call skips the fill and returns the same address.
KIV::Metadata::Class* g_pFilteredFloatMetadata = Physics::FilteredFloat::GetMetadata();
// FilteredFloat2 does not derive from FilteredFloat and has its own guard and statics, so the call
// above does not build it. The result points to a static object inside the function; the pointer
// does not own it and must not be deleted.
KIV::Metadata::Class* g_pFilteredFloat2Metadata = Physics::FilteredFloat2::GetMetadata();
// A settings class and the element it belongs to are separate reflected classes, and their calls
// may stand far apart: TransmissionPart itself is built much further down. A new element with
// settings needs both calls.
KIV::Metadata::Class* g_pTransmissionPartPropertiesMetadata = Physics::TransmissionPart::Properties::GetMetadata();
KIV::Metadata::Class* g_pDifferentialPropertiesMetadata = Physics::Differential::Properties::GetMetadata();
// An exception that escapes one of these calls ends the program through std::terminate, since main
// has not begun and no handler there can catch it. A builder called from here must also manage
// without anything that main sets up.
KIV::Metadata::Class* g_pWheelTransmissionPartPropertiesMetadata =
    Physics::WheelTransmissionPart::Properties::GetMetadata();
// Input, DataProperties, Properties and SBackupable are classes nested in Vehicle, each with a
// description of its own, so they are asked for by name and not left to the call for Vehicle.
KIV::Metadata::Class* g_pVehicleInputMetadata = Physics::Vehicle::Input::GetMetadata();
KIV::Metadata::Class* g_pVehicleDataPropertiesMetadata = Physics::Vehicle::DataProperties::GetMetadata();
KIV::Metadata::Class* g_pVehiclePropertiesMetadata = Physics::Vehicle::Properties::GetMetadata();
KIV::Metadata::Class* g_pVehicleSBackupableMetadata = Physics::Vehicle::SBackupable::GetMetadata();
// Naming a class's GetMetadata() here also makes the linker bring in the code that defines it when
// that code sits in a static library. Without any reference the linker may leave such an object
// file out, together with whatever start-up registration it holds.
KIV::Metadata::Class* g_pVehicleMetadata = Physics::Vehicle::GetMetadata();
KIV::Metadata::Class* g_pConstrainingBoxMetadata = Physics::ConstrainingBox::GetMetadata();
KIV::Metadata::Class* g_pConstrainingReferenceBoxMetadata = Physics::ConstrainingReferenceBox::GetMetadata();
// CReference and CIReference are global classes, not members of Physics. The calls in this list
// spell out the scope of a class, so the prefix tells where to look for it.
KIV::Metadata::Class* g_pCReferenceMetadata = CReference::GetMetadata();
KIV::Metadata::Class* g_pCIReferenceMetadata = CIReference::GetMetadata();
// These two types are the common ground of the elements: ZERider::Attach() takes a
// VehicleElement::Properties, and ZERider::Properties overrides CreateElement() and Clone() to
// return a VehicleElement and a VehicleElement::Properties. The rider classes follow further down.
KIV::Metadata::Class* g_pVehicleElementMetadata = Physics::VehicleElement::GetMetadata();
KIV::Metadata::Class* g_pVehicleElementPropertiesMetadata = Physics::VehicleElement::Properties::GetMetadata();
// A shape kind is a class of its own, so this call does not stand for the kinds below it. A new
// kind gets its own call here; otherwise it is registered only when some other code first asks for
// its metadata, which may come after a file that names it has been read.
KIV::Metadata::Class* g_pCollisionShapePropertiesMetadata = Physics::CollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pBoxCollisionShapePropertiesMetadata = Physics::BoxCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pSphereCollisionShapePropertiesMetadata = Physics::SphereCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pConvexHullCollisionShapePropertiesMetadata =
    Physics::ConvexHullCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pMeshCollisionShapePropertiesMetadata = Physics::MeshCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pScaledMeshCollisionShapePropertiesMetadata =
    Physics::ScaledMeshCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pCapsuleCollisionShapePropertiesMetadata =
    Physics::CapsuleCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pCylinderCollisionShapePropertiesMetadata =
    Physics::CylinderCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pConeCollisionShapePropertiesMetadata = Physics::ConeCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pCompoundCollisionShapePropertiesMetadata =
    Physics::CompoundCollisionShapeProperties::GetMetadata();
KIV::Metadata::Class* g_pObjectPropertiesMetadata = Physics::ObjectProperties::GetMetadata();
KIV::Metadata::Class* g_pConstraintPropertiesMetadata = Physics::ConstraintProperties::GetMetadata();
KIV::Metadata::Class* g_pJointConstraintPropertiesMetadata = Physics::JointConstraintProperties::GetMetadata();
KIV::Metadata::Class* g_pHingeConstraintPropertiesMetadata = Physics::HingeConstraintProperties::GetMetadata();
KIV::Metadata::Class* g_pSpringConstraintPropertiesMetadata = Physics::SpringConstraintProperties::GetMetadata();
KIV::Metadata::Class* g_pDragPropertiesMetadata = Physics::DragProperties::GetMetadata();
// This is a free-standing class and not a Properties nested in DetachablePart, so a search for the
// usual Owner::Properties form does not find it. DetachablePart itself is built near the end of
// the list.
KIV::Metadata::Class* g_pDetachablePartPropertiesMetadata = Physics::DetachablePartProperties::GetMetadata();
// The collection is nested in the catalog class and is reached through it. TyresCatalogCollection
// further down is arranged differently: it stands beside TyresCatalog, not inside it.
KIV::Metadata::Class* g_pVehiclePropertiesCollectionMetadata =
    Physics::VehiclePropertiesCatalog::VehiclePropertiesCollection::GetMetadata();
// Physics::VehicleProperties and Physics::Vehicle::Properties are two different classes. The
// pointer for the second is already called g_pVehiclePropertiesMetadata, so this one needs another
// name. Swapping the two calls would still compile, because both pointers have the same type.
KIV::Metadata::Class* g_pVehicleCatalogEntryMetadata = Physics::VehicleProperties::GetMetadata();
KIV::Metadata::Class* g_pTerrainMetadata = Physics::Terrain::GetMetadata();
KIV::Metadata::Class* g_pMaterialPhysicsPropertiesMetadata = Physics::MaterialPhysicsProperties::GetMetadata();
KIV::Metadata::Class* g_pMaterialPhysicsArrayMetadata = Physics::MaterialPhysicsArray::GetMetadata();
// From here to CZL_SampledSpline the classes are global, unlike Terrain and the material classes
// just before them, which belong to Physics.
KIV::Metadata::Class* g_pTerrainBumpFunctionMetadata = TerrainBumpFunction::GetMetadata();
KIV::Metadata::Class* g_pTerrainBumpRandomCheckersMetadata = TerrainBumpRandomCheckers::GetMetadata();
KIV::Metadata::Class* g_pTerrainBumpPerlinMetadata = TerrainBumpPerlin::GetMetadata();
KIV::Metadata::Class* g_pTerrainBumpSawToothMetadata = TerrainBumpSawTooth::GetMetadata();
KIV::Metadata::Class* g_pPerlinNoiseMetadata = PerlinNoise::GetMetadata();
KIV::Metadata::Class* g_pSplineInfoMetadata = CZL_SplineInfo::GetMetadata();
KIV::Metadata::Class* g_pSampledSplineMetadata = CZL_SampledSpline::GetMetadata();
// Range is nested in SplineRangeMapper. The pointer's name joins both class names, since a bare
// Range would say little among so many globals and could clash with another.
KIV::Metadata::Class* g_pSplineRangeMapperRangeMetadata = curvelib::SplineRangeMapper::Range::GetMetadata();
KIV::Metadata::Class* g_pSplineRangeMapperMetadata = curvelib::SplineRangeMapper::GetMetadata();
// Grip lies two levels inside TyreProperties. These calls run from the innermost class outwards:
// Grip, then GripProperties and the four groups beside it, then TyreProperties. Nesting is not
// inheritance, so building an outer class is no substitute for asking for an inner one.
KIV::Metadata::Class* g_pTyreGripMetadata = Physics::TyreProperties::GripProperties::Grip::GetMetadata();
KIV::Metadata::Class* g_pTyreGripPropertiesMetadata = Physics::TyreProperties::GripProperties::GetMetadata();
KIV::Metadata::Class* g_pTyreHeatingPropertiesMetadata = Physics::TyreProperties::HeatingProperties::GetMetadata();
// This is the decay group inside the tyre's settings. The settings of the TyreDecay element are
// another class, built near the end of the list; the word Element in that pointer's name keeps the
// two apart.
KIV::Metadata::Class* g_pTyreDecayPropertiesMetadata = Physics::TyreProperties::DecayProperties::GetMetadata();
KIV::Metadata::Class* g_pTyreDirtPropertiesMetadata = Physics::TyreProperties::DirtProperties::GetMetadata();
KIV::Metadata::Class* g_pTyreTerrainSpecificPropertiesMetadata =
    Physics::TyreProperties::TerrainSpecificProperties::GetMetadata();
KIV::Metadata::Class* g_pTyrePropertiesMetadata = Physics::TyreProperties::GetMetadata();
KIV::Metadata::Class* g_pTyresCatalogMetadata = Physics::TyresCatalog::GetMetadata();
KIV::Metadata::Class* g_pTyresCatalogCollectionMetadata = Physics::TyresCatalogCollection::GetMetadata();
// Two sets of ragdoll classes with similar names follow. Those from btRagdollConfig to
// ConeJointData are global, those from RagdollConfigurator to ConeJointParameters belong to
// Physics. RigidBodyData and Physics::RigidBodyParameters, for example, are two classes with a
// pointer each.
KIV::Metadata::Class* g_pBtRagdollConfigMetadata = btRagdollConfig::GetMetadata();
KIV::Metadata::Class* g_pRigidBodyDataMetadata = RigidBodyData::GetMetadata();
KIV::Metadata::Class* g_pShapeDataMetadata = ShapeData::GetMetadata();
KIV::Metadata::Class* g_pCapusleXShapeDataMetadata = CapusleXShapeData::GetMetadata();
KIV::Metadata::Class* g_pJointDataMetadata = JointData::GetMetadata();
KIV::Metadata::Class* g_pHingeJointDataMetadata = HingeJointData::GetMetadata();
KIV::Metadata::Class* g_pConeJointDataMetadata = ConeJointData::GetMetadata();
KIV::Metadata::Class* g_pRagdollConfiguratorMetadata = Physics::RagdollConfigurator::GetMetadata();
KIV::Metadata::Class* g_pRigidBodyParametersMetadata = Physics::RigidBodyParameters::GetMetadata();
KIV::Metadata::Class* g_pJointParametersMetadata = Physics::JointParameters::GetMetadata();
KIV::Metadata::Class* g_pHingeJointParametersMetadata = Physics::HingeJointParameters::GetMetadata();
KIV::Metadata::Class* g_pConeJointParametersMetadata = Physics::ConeJointParameters::GetMetadata();
// Calls for settings and calls for elements need not pair up: DampedSpring below has just the one
// for itself. Read a call for the class it names, not as half of a pair.
KIV::Metadata::Class* g_pDamperPropertiesMetadata = Physics::Damper::Properties::GetMetadata();
KIV::Metadata::Class* g_pDoubleSpeedDamperPropertiesMetadata = Physics::DoubleSpeedDamper::Properties::GetMetadata();
KIV::Metadata::Class* g_pSobrandDamperPropertiesMetadata = Physics::SobrandDamper::Properties::GetMetadata();
KIV::Metadata::Class* g_pPLX09DamperPropertiesMetadata = Physics::PLX09Damper::Properties::GetMetadata();
KIV::Metadata::Class* g_pDamperMetadata = Physics::Damper::GetMetadata();
KIV::Metadata::Class* g_pDoubleSpeedDamperMetadata = Physics::DoubleSpeedDamper::GetMetadata();
KIV::Metadata::Class* g_pDampedSpringMetadata = Physics::DampedSpring::GetMetadata();
KIV::Metadata::Class* g_pBrakePropertiesMetadata = Physics::Brake::Properties::GetMetadata();
// The nested type is spelled Backupable in Brake and Suspension but SBackupable in Vehicle, Wheel
// and Engine. The pointer names for Wheel and Engine drop the S, so search for both spellings when
// changing these types.
KIV::Metadata::Class* g_pBrakeBackupableMetadata = Physics::Brake::Backupable::GetMetadata();
KIV::Metadata::Class* g_pBrakeMetadata = Physics::Brake::GetMetadata();
KIV::Metadata::Class* g_pSuspensionPropertiesMetadata = Physics::Suspension::Properties::GetMetadata();
KIV::Metadata::Class* g_pSuspensionBackupableMetadata = Physics::Suspension::Backupable::GetMetadata();
KIV::Metadata::Class* g_pSuspensionMetadata = Physics::Suspension::GetMetadata();
KIV::Metadata::Class* g_pContactPatchMetadata = Physics::ContactPatch::GetMetadata();
KIV::Metadata::Class* g_pWheelPropertiesMetadata = Physics::Wheel::Properties::GetMetadata();
KIV::Metadata::Class* g_pWheelBackupableMetadata = Physics::Wheel::SBackupable::GetMetadata();
KIV::Metadata::Class* g_pWheelMetadata = Physics::Wheel::GetMetadata();
KIV::Metadata::Class* g_pEnginePropertiesMetadata = Physics::Engine::Properties::GetMetadata();
KIV::Metadata::Class* g_pEngineBackupableMetadata = Physics::Engine::SBackupable::GetMetadata();
KIV::Metadata::Class* g_pEngineMetadata = Physics::Engine::GetMetadata();
KIV::Metadata::Class* g_pTurboChargerPropertiesMetadata = Physics::TurboCharger::Properties::GetMetadata();
KIV::Metadata::Class* g_pTurboChargerMetadata = Physics::TurboCharger::GetMetadata();
KIV::Metadata::Class* g_pTransmissionPartMetadata = Physics::TransmissionPart::GetMetadata();
KIV::Metadata::Class* g_pWheelTransmissionPartMetadata = Physics::WheelTransmissionPart::GetMetadata();
KIV::Metadata::Class* g_pDifferentialMetadata = Physics::Differential::GetMetadata();
KIV::Metadata::Class* g_pDriverActionsMetadata = Physics::InputHandler::DriverActions::GetMetadata();
KIV::Metadata::Class* g_pDrivingSituationMetadata = Physics::InputHandler::DrivingSituation::GetMetadata();
KIV::Metadata::Class* g_pInputHandlerPropertiesMetadata = Physics::InputHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pInputHandlerMetadata = Physics::InputHandler::GetMetadata();
KIV::Metadata::Class* g_pBikeDriverActionsMetadata = Physics::BikeInputHandler::BikeDriverActions::GetMetadata();
KIV::Metadata::Class* g_pBikeInputHandlerPropertiesMetadata = Physics::BikeInputHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pBikeInputHandlerMetadata = Physics::BikeInputHandler::GetMetadata();
KIV::Metadata::Class* g_pCarInputHandlerPropertiesMetadata = Physics::CarInputHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pCarInputHandlerMetadata = Physics::CarInputHandler::GetMetadata();
// Here the element comes before its settings, while Wheel, Engine and ZERider come after theirs.
// Either order works for a class that its own function builds on first use, as FilteredFloat does:
// a call made earlier from another builder already gets a finished class, and the call in this
// list then returns the same one.
KIV::Metadata::Class* g_pPilotMetadata = Physics::Pilot::GetMetadata();
KIV::Metadata::Class* g_pPilotPropertiesMetadata = Physics::Pilot::Properties::GetMetadata();
KIV::Metadata::Class* g_pRiderMetadata = Physics::Rider::GetMetadata();
KIV::Metadata::Class* g_pRiderPropertiesMetadata = Physics::Rider::Properties::GetMetadata();
KIV::Metadata::Class* g_pZERiderPropertiesMetadata = Physics::ZERider::Properties::GetMetadata();
// The nested name is inherited as well: without a Properties class of its own, ZERider::Properties
// would simply mean Rider::Properties. For a new kind of rider, a pointer equal to the one for its
// base shows that the base's function was called.
KIV::Metadata::Class* g_pZERiderMetadata = Physics::ZERider::GetMetadata();
// ScrubProperties is a group inside the settings of ZEBikeBaseInputHandler. It is not
// ScrubHandler::Properties, which has its own call further down.
KIV::Metadata::Class* g_pZEScrubPropertiesMetadata =
    Physics::ZEBikeBaseInputHandler::Properties::ScrubProperties::GetMetadata();
KIV::Metadata::Class* g_pZEBikeBaseInputHandlerPropertiesMetadata = Physics::ZEBikeBaseInputHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pZEBikeBaseInputHandlerMetadata = Physics::ZEBikeBaseInputHandler::GetMetadata();
KIV::Metadata::Class* g_pZEBikeInputHandlerPropertiesMetadata = Physics::ZEBikeInputHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pZEBikeInputHandlerMetadata = Physics::ZEBikeInputHandler::GetMetadata();
KIV::Metadata::Class* g_pElectronicControlUnitMetadata = Physics::ElectronicControlUnit::GetMetadata();
// WheelState is nested in BackupableState, which is nested in AntilockBrakingSystem. The pointers
// for these two shorten the owner to Abs, while those for the system and its Properties keep the
// full name.
KIV::Metadata::Class* g_pAbsWheelStateMetadata = Physics::AntilockBrakingSystem::BackupableState::WheelState::GetMetadata();
KIV::Metadata::Class* g_pAbsBackupableStateMetadata = Physics::AntilockBrakingSystem::BackupableState::GetMetadata();
KIV::Metadata::Class* g_pAntilockBrakingSystemMetadata = Physics::AntilockBrakingSystem::GetMetadata();
KIV::Metadata::Class* g_pAntilockBrakingSystemPropertiesMetadata = Physics::AntilockBrakingSystem::Properties::GetMetadata();
KIV::Metadata::Class* g_pElectronicStabilityControlMetadata = Physics::ElectronicStabilityControl::GetMetadata();
KIV::Metadata::Class* g_pElectronicStabilityControlPropertiesMetadata =
    Physics::ElectronicStabilityControl::Properties::GetMetadata();
KIV::Metadata::Class* g_pLaunchControlSystemMetadata = Physics::LaunchControlSystem::GetMetadata();
KIV::Metadata::Class* g_pLaunchControlSystemPropertiesMetadata = Physics::LaunchControlSystem::Properties::GetMetadata();
KIV::Metadata::Class* g_pTractionControlSystemMetadata = Physics::TractionControlSystem::GetMetadata();
KIV::Metadata::Class* g_pTractionControlSystemPropertiesMetadata =
    Physics::TractionControlSystem::Properties::GetMetadata();
// ZELaunchControl and the LaunchControlSystem above are separate classes, each with its own
// Properties, so a change to the settings of one does not reach the other.
KIV::Metadata::Class* g_pZELaunchControlMetadata = Physics::ZELaunchControl::GetMetadata();
KIV::Metadata::Class* g_pZELaunchControlPropertiesMetadata = Physics::ZELaunchControl::Properties::GetMetadata();
KIV::Metadata::Class* g_pStartStabilityControlMetadata = Physics::StartStabilityControl::GetMetadata();
KIV::Metadata::Class* g_pStartStabilityControlPropertiesMetadata = Physics::StartStabilityControl::Properties::GetMetadata();
KIV::Metadata::Class* g_pAntiRollBarMetadata = Physics::AntiRollBar::GetMetadata();
KIV::Metadata::Class* g_pAntiRollBarPropertiesMetadata = Physics::AntiRollBar::Properties::GetMetadata();
KIV::Metadata::Class* g_pAerodynamicEffectMetadata = Physics::AerodynamicEffect::GetMetadata();
KIV::Metadata::Class* g_pAerodynamicEffectPropertiesMetadata = Physics::AerodynamicEffect::Properties::GetMetadata();
KIV::Metadata::Class* g_pDriverAerodynamicEffectMetadata = Physics::DriverAerodynamicEffect::GetMetadata();
KIV::Metadata::Class* g_pDriverAerodynamicEffectPropertiesMetadata =
    Physics::DriverAerodynamicEffect::Properties::GetMetadata();
KIV::Metadata::Class* g_pTyreDecayElementPropertiesMetadata = Physics::TyreDecay::Properties::GetMetadata();
KIV::Metadata::Class* g_pTyreDecayTyreStatusMetadata = Physics::TyreDecay::TyreStatus::GetMetadata();
KIV::Metadata::Class* g_pTyreDecayMetadata = Physics::TyreDecay::GetMetadata();
// The same class supplies the list that g_activeRagdolls is bound to at the end of this file. That
// global is a reference and not a copy, so what is added through it is seen by whoever calls
// ActiveRagdolls() and gets that list.
KIV::Metadata::Class* g_pRagdollLimitControlPropertiesMetadata = Physics::RagdollLimitControl::Properties::GetMetadata();
KIV::Metadata::Class* g_pRagdollLimitControlMetadata = Physics::RagdollLimitControl::GetMetadata();
KIV::Metadata::Class* g_pScrubSmorzerPropertiesMetadata = Physics::ScrubHandler::SmorzerProperties::GetMetadata();
KIV::Metadata::Class* g_pScrubHandlerPropertiesMetadata = Physics::ScrubHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pScrubHandlerMetadata = Physics::ScrubHandler::GetMetadata();
// WheelieHandler and ScrubHandler each nest a class called SmorzerProperties. They are distinct
// types in distinct scopes, so both are built, and the pointer names carry the owner to stay
// unique.
KIV::Metadata::Class* g_pWheelieSmorzerPropertiesMetadata = Physics::WheelieHandler::SmorzerProperties::GetMetadata();
KIV::Metadata::Class* g_pWheelieHandlerPropertiesMetadata = Physics::WheelieHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pWheelieHandlerMetadata = Physics::WheelieHandler::GetMetadata();
KIV::Metadata::Class* g_pLowFreqCollisionShapePropertiesMetadata =
    Physics::LowFreqCollisionShape::Properties::GetMetadata();
KIV::Metadata::Class* g_pLowFreqCollisionShapeMetadata = Physics::LowFreqCollisionShape::GetMetadata();
KIV::Metadata::Class* g_pFallCollisionShapePropertiesMetadata = Physics::FallCollisionShape::Properties::GetMetadata();
KIV::Metadata::Class* g_pFallCollisionShapeMetadata = Physics::FallCollisionShape::GetMetadata();
// The settings for this part are DetachablePartProperties, built earlier next to the constraint
// classes.
KIV::Metadata::Class* g_pDetachablePartMetadata = Physics::DetachablePart::GetMetadata();
KIV::Metadata::Class* g_pHandlebarBikeInputHandlerPropertiesMetadata =
    Physics::HandlebarBikeInputHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pHandlebarBikeInputHandlerMetadata = Physics::HandlebarBikeInputHandler::GetMetadata();
KIV::Metadata::Class* g_pOldPhysicsBikeInputHandlerPropertiesMetadata =
    Physics::OldPhysicsBikeInputHandler::Properties::GetMetadata();
KIV::Metadata::Class* g_pOldPhysicsBikeInputHandlerMetadata = Physics::OldPhysicsBikeInputHandler::GetMetadata();
KIV::Metadata::Class* g_pCarDriverPropertiesMetadata = Physics::CarDriver::Properties::GetMetadata();
KIV::Metadata::Class* g_pCarDriverMetadata = Physics::CarDriver::GetMetadata();
KIV::Metadata::Class* g_pDriverPropertiesMetadata = Physics::Driver::Properties::GetMetadata();
KIV::Metadata::Class* g_pDriverMetadata = Physics::Driver::GetMetadata();
// To add a class to the list, include the header that defines it, because calling a static member
// needs the complete type, and give the pointer a new name. These pointers are not const and so
// are visible to the whole program: a second definition of the same name in another source file
// breaks the one-definition rule and usually fails at link time.
KIV::Metadata::Class* g_pGraphicSteeringWheelPropertiesMetadata =
    Physics::GraphicSteeringWheel::Properties::GetMetadata();
KIV::Metadata::Class* g_pGraphicSteeringWheelMetadata = Physics::GraphicSteeringWheel::GetMetadata();
// The riders of the whole race whose ragdoll runs, shared by every vehicle's limit.
KIV::CGrowableArray<Physics::Rider*>& g_activeRagdolls = Physics::RagdollLimitControl::ActiveRagdolls();
// The fall ids the rider animation picks by fall kind, built before the program's entry.
const CObjectId g_fallIdStoppie = Physics::Rider::GetFallId(Physics::Rider::kFallStoppie);
