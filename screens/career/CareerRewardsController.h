#pragma once
// The event's rewards ("CareerRewardsDataView"): the reputation before and after, and each
// objective's place, whether it was reached and what it earned, from the career's rewards module.
#include "screens/common/PageContract.h"

class CareerRewardsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerRewardsController"
  static constexpr const char* kDataView = "CareerRewardsDataView";
  explicit CareerRewardsController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  bool Fill();
};
