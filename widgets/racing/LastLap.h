#pragma once
// The laps left, shown through the text "LAPS_LEFT".
#include <memory>

#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"

namespace Widgets {
namespace Racing {

class LastLap : public Widget {
 public:
  LastLap(const char* name, View* ownerView);
  ~LastLap() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Label& GetLabel() { return *m_label; }

 private:
  std::unique_ptr<Label> m_label;
};

const ClassID& LastLapClassId();

}  // namespace Racing
}  // namespace Widgets
