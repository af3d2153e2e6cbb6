#pragma once
// PivotBar: a needle dial. Three marker clips give the needle its pivot point ("IMG_pivot") and the
// positions of its two ends ("IMG_point_min", "IMG_point_max"); the needle is the clip "IMG_lancetta".
#include <memory>

#include "widgets/core/Widget.h"

namespace Widgets {

namespace Racing {
class Pivot;
}

class PivotBar : public Widget {
 public:
  PivotBar(const char* name, View* ownerView);
  ~PivotBar() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The markers first (each sets the needle up from its position in the dial), then the needle,
  // else the widget's own offering.
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Racing::Pivot& GetNeedle() { return *m_needle; }
  Widget& GetPivotMarker() { return *m_pivot; }
  Widget& GetMaxMarker() { return *m_max; }
  Widget& GetMinMarker() { return *m_min; }

 private:
  std::unique_ptr<Widget> m_pivot;
  std::unique_ptr<Widget> m_max;
  std::unique_ptr<Widget> m_min;
  std::unique_ptr<Racing::Pivot> m_needle;
};

const ClassID& PivotBarClassId();

}  // namespace Widgets
