#pragma once
// WheelItemLink: a graphic component's record of which graphic item draws which physics wheel, and
// the wheel's radius as measured from the model.
#include "kiv/core/Types.h"

namespace GCLib {
class GraphicItem;
}

struct WheelItemLink {
  KIV::int32 m_iWheelIndex = 0;
  GCLib::GraphicItem* m_pItem = nullptr;  // not owned
  float m_fRadius = 1.0f;
};
