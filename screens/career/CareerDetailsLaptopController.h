#pragma once
// The laptop's rider card ("CareerDetailsLaptopDataView"): the career team's logo, the rider's
// portrait, names and nickname, and his fans (the career's reputation). Nothing without the team.
#include "screens/common/PageContract.h"

class CareerDetailsLaptopController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerDetailsLaptopController"
  static constexpr const char* kDataView = "CareerDetailsLaptopDataView";
  explicit CareerDetailsLaptopController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  bool Fill();
};
