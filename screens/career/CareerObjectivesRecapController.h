#pragma once
// The season's objectives ("CareerObjRecapDV"): the team's points objective and the special
// opponent to beat.
#include "screens/common/PageContract.h"

class CareerObjectivesRecapController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerObjectivesRecapController"
  static constexpr const char* kDataView = "CareerObjRecapDV";
  explicit CareerObjectivesRecapController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  bool Fill();
};
