#pragma once
// The player's place and the size of the field; whichever text binds gets the digits and separators
// prepared in its font.
#include <memory>

#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"

namespace Widgets {
namespace Racing {

class Position : public Widget {
 public:
  Position(const char* name, View* ownerView);
  ~Position() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Label& GetYourPosition() { return *m_yourPosition; }
  Label& GetPositionOf() { return *m_of; }

 private:
  std::unique_ptr<Label> m_yourPosition;
  std::unique_ptr<Label> m_of;
};

const ClassID& PositionClassId();

}  // namespace Racing
}  // namespace Widgets
