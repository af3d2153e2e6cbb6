#pragma once
// The time gaps to the riders before (label 0) and after (label 1) the player.
#include <memory>

#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"

namespace Widgets {
namespace Racing {

class RealTimeGap : public Widget {
 public:
  RealTimeGap(const char* name, View* ownerView);
  ~RealTimeGap() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Label& GetBefore() { return *m_before; }
  Label& GetAfter() { return *m_after; }
  // 0 the gap before, 1 the gap after; null otherwise.
  Label* GetLabel(int index) { return index == 0 ? m_before.get() : index == 1 ? m_after.get() : nullptr; }

 private:
  std::unique_ptr<Label> m_before;
  std::unique_ptr<Label> m_after;
};

const ClassID& RealTimeGapClassId();

}  // namespace Racing
}  // namespace Widgets
