#pragma once
// The notice shown while the program rides the player's bike.
#include <memory>

#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"

namespace Widgets {
namespace Racing {

class Autodrive : public Widget {
 public:
  Autodrive(const char* name, View* ownerView);
  ~Autodrive() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Label& GetLabel() { return *m_label; }

 private:
  std::unique_ptr<Label> m_label;
};

const ClassID& AutodriveClassId();

}  // namespace Racing
}  // namespace Widgets
