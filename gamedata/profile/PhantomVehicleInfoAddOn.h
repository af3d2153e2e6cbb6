#pragma once
// The vehicle information of a phantom participant: the header of the recorded ride it replays.
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/profile/PhantomDataSlots.h"

namespace GameData {

class PhantomVehicleInfoAddOn : public VehicleInfoAddOn {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }

  static const ClassID s_ClassID;  // "PhantomVehicleInfoAddOn"
  static KIV::Metadata::Class* GetMetadata();

  PhantomDataSlots::Header* PhantomHeader = nullptr;  // not owned
};

}  // namespace GameData
