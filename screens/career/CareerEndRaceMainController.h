#pragma once
// The page over a career race's end: shows what its movie holds. It is also an object others can
// observe and release, as the race's end pages are.
#include "genericlib/IObject.h"
#include "screens/common/PageContract.h"

class CareerEndRaceMainController : public ViewController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "CareerEndRaceMainController"
  explicit CareerEndRaceMainController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
};
