#pragma once
// The career's rider recap ("CareerRecapDataView"): names, fans, the title his reputation earns,
// his picture and his team's logo ("Images": those of the two that are textures of their own).
#include "screens/common/PageContract.h"

class CareerRecapController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerRecapController"
  static constexpr const char* kDataView = "CareerRecapDataView";
  explicit CareerRecapController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }
  bool Fill();
};
