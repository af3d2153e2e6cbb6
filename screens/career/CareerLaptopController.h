#pragma once
// The laptop's desktop ("CareerLaptopDataView"): each button of "Buttons" shows whether its
// application has news ("NotifyVisible"), by its "NotifyType": "EMAIL" the mail box's, "SOCIAL"
// the social network's; "NONE" (or no type) shows none, another type is left as the page made it.
#include "screens/common/PageContract.h"

class CareerLaptopController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerLaptopController"
  static constexpr const char* kDataView = "CareerLaptopDataView";
  explicit CareerLaptopController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  // False without the view or the career's mail and social modules.
  bool Fill();
};
