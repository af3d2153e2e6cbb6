/*
 * Turns marker positions into a dial's centre and end angles.
 */
#include "widgets/racing/Pivot.h"

#include <cmath>

namespace Widgets {
namespace Racing {

Pivot::Pivot(View* ownerView) : Image(nullptr, ownerView) {}

float Pivot::AngleTo(const KIV::GVector2& position) const {
  return std::atan2(position.y - m_centre.y, position.x - m_centre.x) * 180.0f / 3.1415927f;
}

void Pivot::SetCentre(const KIV::GVector2& position) { m_centre = position; }
// Call SetCentre first: the angle is computed from m_centre now and is not redone when the centre
// moves later.
void Pivot::SetMinAngleFrom(const KIV::GVector2& position) { m_minAngle = AngleTo(position); }
void Pivot::SetMaxAngleFrom(const KIV::GVector2& position) { m_maxAngle = AngleTo(position); }

}  // namespace Racing
}  // namespace Widgets
