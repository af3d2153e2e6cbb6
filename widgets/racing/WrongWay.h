#pragma once
// The warning shown while the player rides against the track.
#include <memory>

#include "widgets/controls/Image.h"
#include "widgets/core/Widget.h"

namespace Widgets {
namespace Racing {

class WrongWay : public Widget {
 public:
  WrongWay(const char* name, View* ownerView);
  ~WrongWay() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Image& GetImage() { return *m_image; }

 private:
  std::unique_ptr<Image> m_image;
};

const ClassID& WrongWayClassId();

}  // namespace Racing
}  // namespace Widgets
