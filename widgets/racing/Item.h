#pragma once
// Item: a HUD button whose icon ("IMG_item") shows the texture a page names; the icon stays hidden
// until it has one.
#include <memory>

#include "widgets/controls/Image.h"
#include "widgets/controls/OldButton.h"

namespace Widgets {
namespace Racing {

class Item : public OldButton {
 public:
  Item(const char* name, View* ownerView);
  ~Item() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // The icon first (when it has a clip name), then the button's own offering.
  bool OfferChild(CZL_ZPlacedObj* object) override;

  // "ItemImage": the icon shows that texture and becomes visible.
  void SetItemImage(const char* name);
  Bitmap& GetItemBitmap() { return *m_item; }

 private:
  std::unique_ptr<Bitmap> m_item;
};

const ClassID& ItemClassId();

}  // namespace Racing
}  // namespace Widgets
