/*
 * Gives a button an extra child bitmap, created hidden, which may claim an offered clip ahead of
 * the button's own children until it holds one.
 */
#include "widgets/racing/Item.h"

namespace Widgets {
namespace Racing {

const ClassID& ItemClassId() {
  static const ClassID s_id("Item", &OldButtonClassId());
  return s_id;
}
const ClassID& Item::StaticClassId() { return ItemClassId(); }

Item::Item(const char* name, View* ownerView) : OldButton(name, ownerView), m_item(std::make_unique<Bitmap>("IMG_item", ownerView)) {
  m_item->SetVisible(false);
  AddSubInterface(m_item.get());
}

// The bitmap has to be unregistered here, since m_item is destroyed before the OldButton part that
// was given its raw pointer.
Item::~Item() { RemoveSubInterface(m_item.get()); }

bool Item::OfferChild(CZL_ZPlacedObj* object) {
  const char* clipName = m_item->GetName();
  if (object != nullptr && clipName != nullptr && clipName[0] != '\0' && m_item->GetPlacedObject() == nullptr &&
      m_item->LinkPlacedObj(object)) {
    return true;
  }
  return OldButton::OfferChild(object);
}

void Item::SetItemImage(const char* name) {
  m_item->SetImageByName(name);
  m_item->SetVisible(true);
}

namespace {
[[maybe_unused]] const bool g_itemIdBuilt = (ItemClassId(), true);
}

}  // namespace Racing
}  // namespace Widgets
