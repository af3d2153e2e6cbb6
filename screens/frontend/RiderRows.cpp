/*
 * Copies one rider's data into the fields below a model, taking some values from the rider itself
 * and others from the team, vehicle, maker and nation records that its identifiers lead to. It
 * opens no commit guard of its own.
 */
#include "screens/frontend/RiderRows.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "genericlib/text/TextEntry.h"
#include "screens/common/PageContract.h"

namespace Screens {

void WriteRiderFields(Widgets::DataView::IModel* model, const DB::IPilot& rider) {
  if (model == nullptr) return;
  SetValue(model, "Name", rider.GetCompleteName());
  SetValue(model, "BikeImage", rider.GetBikeImage());
  SetValue(model, "Perf", static_cast<int>(rider.GetPerformance()));
  if (const DB::Team* team = DB::FindTeam(rider.GetTeamId())) SetValue(model, "Team", team->m_Name);
  // The maker is reached through the vehicle, so without a vehicle neither field is written. With
  // a vehicle but no maker, "Bike" changes and "ConstructorLogo" keeps the value of the row's
  // previous rider.
  if (const DB::Vehicle* vehicle = DB::FindVehicle(rider.GetVehicleId())) {
    SetValue(model, "Bike", vehicle->m_Name);
    if (const DB::VehiclesConstructor* maker = DB::FindVehiclesConstructor(vehicle->m_VehiclesConstructor)) {
      SetValue(model, "ConstructorLogo", maker->m_Manufacturer);
    }
  }
  SetValue(model, "Image", rider.GetPictureImage());
  if (const DB::Nation* nation = DB::FindNation(rider.GetNationId())) SetValue(model, "NationFlag", nation->m_BigImage);
  SetValue(model, "ID", rider.GetId());
  SetValue(model, "Num", static_cast<int>(rider.GetNumber()));
}

}  // namespace Screens
