/*
 * Positions a container's children by anchor and works out the size a container needs from the
 * extents of its children. Apply reads the container's Size and writes child positions, while
 * ComputeSize reads child extents and only returns a result, so the caller must store that size
 * before Apply can use it. A filling child takes its size from the container and so is left out of
 * the computed size.
 */
#include "ui/widgets/Layout.h"

#include <algorithm>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/Skin.h"

namespace UI {

const KIV::uint64& Layout::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("Layout");
  return s_id;
}
// DefaultLayout does not override this, so it reports the id of Layout.
const KIV::uint64& Layout::GetClassId() const { return StaticClassId(); }

KIV::Metadata::Class* Layout::GetMetadata() {
  return DescribeClass<Layout, 1, kNotCreatable>({"Layout", nullptr, StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    p.AddGetter<GUInt64, Layout>("ClassID", &Layout::GetClassId);
  });
}

void DefaultLayout::Apply(Container* container) {
  if (container == nullptr) return;
  const double W = container->Size.x;
  const double H = container->Size.y;
  for (Widget* child : container->Children) {
    if (child == nullptr) continue;
    const double w = child->Size.x;
    const double h = child->Size.y;
    // Columns share x and rows share y; y runs down from the container's top edge at 0.
    double x = 0.0;
    double y = 0.0;
    bool place = true;
    switch (child->m_Anchor) {
      case Widget::TopLeft: break;
      case Widget::Top: x = (W - w) * 0.5; break;
      case Widget::TopRight: x = W - w; break;
      // With H = 100 and h = 20, Left gives y = -40 and BottomLeft y = -80.
      case Widget::Left: y = -(H - h) * 0.5; break;
      case Widget::Right: x = W - w; y = -(H - h) * 0.5; break;
      case Widget::BottomLeft: y = -(H - h); break;
      case Widget::Bottom: x = (W - w) * 0.5; y = -(H - h); break;
      case Widget::BottomRight: x = W - w; y = -(H - h); break;
      case Widget::Center: x = (W - w) * 0.5; y = -(H - h) * 0.5; break;
      case Widget::Fill: child->Size = container->Size; break;
      // An anchor outside the list leaves the child's Position as it was.
      default: place = false; break;
    }
    if (place) child->Position = KIV::GVector3{static_cast<float>(x), static_cast<float>(y), 0.0f};
  }
}

KIV::GVector3 DefaultLayout::ComputeSize(Container* container) {
  KIV::GVector3 size{0.0f, 0.0f, 0.0f};
  if (container == nullptr) return size;
  Skin& skin = GameSkin::Instance();
  for (Widget* child : container->Children) {
    // Counting a filling child would feed the container's old size back in, and it could never
    // shrink.
    if (child == nullptr || child->m_Anchor == Widget::Fill) continue;
    const KIV::GVector3 extent = skin.GetWidgetExtent(child);
    size.x = std::max(size.x, extent.x);
    size.y = std::max(size.y, extent.y);
    size.z = std::max(size.z, extent.z);
  }
  return size;
}

}  // namespace UI
