#pragma once
// The mail box's recap after a weekend: the page shows what its movie holds; nothing to fill.
#include "screens/common/PageContract.h"

class CareerMailsRecapController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerMailsRecapController"
  explicit CareerMailsRecapController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
};
