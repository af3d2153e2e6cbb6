#pragma once
// BraskCustomResults: the per-vehicle results a race mode keeps beside the race's own: falls, scrubs,
// whether the rider took the holeshot and made a burning start. Created by name through its
// instancer (with the null id) or by its owner.
#include "gamelib/race/VehicleResults.h"
#include "kiv/meta/BasicTypes.h"

class BraskCustomResults : public CustomVehicleResults {
 public:
  BraskCustomResults() = default;
  const ClassID& GetClassID() const override { return GetStaticClassID(); }
  // The four values to 0 and false; the id stays.
  void Reset() override;
  // A new record with the same id and values (engine allocator), owned by the caller.
  CustomVehicleResults* Clone() const override;

  static const ClassID& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GInt FallCount = 0;
  KIV::GInt ScrubCount = 0;
  KIV::GBool HoleshotDone = false;
  KIV::GBool BursningStartDone = false;
};
