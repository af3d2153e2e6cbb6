/*
 * Gives the phantom add-on its class id, chained to that of VehicleInfoAddOn, and a reflected
 * class with a single property.
 */
#include "gamedata/profile/PhantomVehicleInfoAddOn.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

namespace GameData {

const ClassID PhantomVehicleInfoAddOn::s_ClassID("PhantomVehicleInfoAddOn", &VehicleInfoAddOn::s_ClassID);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PhantomVehicleInfoAddOn::GetMetadata() {
  using T = PhantomVehicleInfoAddOn;
  return DescribeClass<T, 1>(
      {"PhantomVehicleInfoAddOn", ParticipantAddOn::GetMetadata(), CObjectId::ValueOfName("PhantomVehicleInfoAddOn")},
      [](ClassProperties& p) {
        // The property is the pointer itself, hence the pointer's size; the header it leads to
        // belongs to someone else.
        p.Add<PhantomDataSlots::Header*>("PhantomHeader", offsetof(T, PhantomHeader), sizeof(PhantomDataSlots::Header*));
      });
}

#pragma GCC diagnostic pop

extern const KIV::Metadata::Class* const g_PhantomAddOnClasses[];
// Initialising this array calls GetMetadata, which builds the description.
const KIV::Metadata::Class* const g_PhantomAddOnClasses[] = {PhantomVehicleInfoAddOn::GetMetadata()};

}  // namespace GameData
