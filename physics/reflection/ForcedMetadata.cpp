// Start-up objects: the reflected classes of the vehicle model are built before main, so every class
// of a family is registered under its root before the first tuning file is read.
#include "kiv/meta/Class.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/pilot/ConstrainingBox.h"
#include "physics/reflection/FilteredFloat.h"
#include "physics/vehicle/Vehicle.h"

KIV::Metadata::Class* g_pFilteredFloatMetadata = Physics::FilteredFloat::GetMetadata();
KIV::Metadata::Class* g_pFilteredFloat2Metadata = Physics::FilteredFloat2::GetMetadata();
KIV::Metadata::Class* g_pTransmissionPartPropertiesMetadata = Physics::TransmissionPart::Properties::GetMetadata();
KIV::Metadata::Class* g_pDifferentialPropertiesMetadata = Physics::Differential::Properties::GetMetadata();
KIV::Metadata::Class* g_pWheelTransmissionPartPropertiesMetadata =
    Physics::WheelTransmissionPart::Properties::GetMetadata();
KIV::Metadata::Class* g_pVehicleInputMetadata = Physics::Vehicle::Input::GetMetadata();
KIV::Metadata::Class* g_pVehicleDataPropertiesMetadata = Physics::Vehicle::DataProperties::GetMetadata();
KIV::Metadata::Class* g_pVehiclePropertiesMetadata = Physics::Vehicle::Properties::GetMetadata();
KIV::Metadata::Class* g_pVehicleSBackupableMetadata = Physics::Vehicle::SBackupable::GetMetadata();
KIV::Metadata::Class* g_pVehicleMetadata = Physics::Vehicle::GetMetadata();
KIV::Metadata::Class* g_pConstrainingBoxMetadata = Physics::ConstrainingBox::GetMetadata();
KIV::Metadata::Class* g_pConstrainingReferenceBoxMetadata = Physics::ConstrainingReferenceBox::GetMetadata();
KIV::Metadata::Class* g_pCReferenceMetadata = CReference::GetMetadata();
KIV::Metadata::Class* g_pCIReferenceMetadata = CIReference::GetMetadata();
KIV::Metadata::Class* g_pVehicleElementMetadata = Physics::VehicleElement::GetMetadata();
KIV::Metadata::Class* g_pVehicleElementPropertiesMetadata = Physics::VehicleElement::Properties::GetMetadata();
