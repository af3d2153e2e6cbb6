#pragma once
// A camera's view as the menu pages keep it: eye, interest, up and focal angle.
#include "genericlib/math/GVector.h"

namespace cameralib {

struct CameraView {
  KIV::GVector3 m_vPosition;
  KIV::GVector3 m_vInterest;
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
  float m_fFocal = 0.0f;  // radians

  // The three vectors; the focal angle only when it is above 0.
  void Set(const KIV::GVector3& position, const KIV::GVector3& interest, const KIV::GVector3& up, float focal) {
    m_vPosition = position;
    m_vInterest = interest;
    m_vUp = up;
    if (focal > 0.0f) m_fFocal = focal;
  }
};

}  // namespace cameralib
