#pragma once
// The speed read-out and its unit; the digits are prepared in the font as the speed binds.
#include <memory>

#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"

namespace Widgets {
namespace Racing {

class CompositeSpeed : public Widget {
 public:
  CompositeSpeed(const char* name, View* ownerView);
  ~CompositeSpeed() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Label& GetSpeed() { return *m_speed; }
  Label& GetUnit() { return *m_unit; }

 private:
  std::unique_ptr<Label> m_speed;
  std::unique_ptr<Label> m_unit;
};

const ClassID& CompositeSpeedClassId();

}  // namespace Racing
}  // namespace Widgets
