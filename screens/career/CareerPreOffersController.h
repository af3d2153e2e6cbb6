#pragma once
// The transfer window's opening ("CareerPreOffersDataView"): the player's personal manager tells
// whether the current team keeps him ("ContentText") and whether staying is his to choose
// ("CanRemainInCurrentTeam").
#include "screens/common/PageContract.h"

class CareerPreOffersController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerPreOffersController"
  static constexpr const char* kDataView = "CareerPreOffersDataView";
  explicit CareerPreOffersController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  bool Fill();
};
