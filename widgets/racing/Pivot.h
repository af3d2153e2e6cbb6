#pragma once
// Racing::Pivot: the needle of a dial. Its own clip is the needle; the dial's marker clips give it
// the point it turns about and the angles of its two ends (degrees, screen y pointing down, so a
// marker straight above the centre is -90).
#include "genericlib/math/GMatrix.h"
#include "widgets/controls/Image.h"

namespace Widgets {
namespace Racing {

class Pivot : public Image {
 public:
  // Made without a name: the dial that owns it names it.
  // It answers the image's class identity: nothing looks a needle up by its own class.
  explicit Pivot(View* ownerView);

  void SetCentre(const KIV::GVector2& position);
  void SetMinAngleFrom(const KIV::GVector2& position);
  void SetMaxAngleFrom(const KIV::GVector2& position);

  const KIV::GVector2& GetCentre() const { return m_centre; }
  float GetMinAngle() const { return m_minAngle; }
  float GetMaxAngle() const { return m_maxAngle; }
  const KIV::GMatrix& GetNeedleMatrix() const { return m_needle; }

 private:
  float AngleTo(const KIV::GVector2& position) const;

  KIV::GVector2 m_centre{0.0f, 0.0f};
  float m_minAngle = 0.0f;
  float m_maxAngle = 0.0f;
  KIV::GMatrix m_needle = KIV::GMatrix::IDENTITY;
};

}  // namespace Racing
}  // namespace Widgets
