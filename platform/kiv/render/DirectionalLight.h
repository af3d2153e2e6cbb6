#pragma once
// KIV::CDirectionalLight: a light shining along the forward axis (row 2) of its local matrix, with an
// intensity and a colour packed as bytes (red in the low byte, then green, blue, alpha).
#include "kiv/render/RenderObjects.h"

namespace KIV {

class CDirectionalLight : public CObject3d {
 public:
  static constexpr uint32 kClassId = 0xD15EC710u;
  explicit CDirectionalLight(const char* name = "") : CObject3d(name, kClassId) {}

  void SetIntensity(float intensity) { m_intensity = intensity; }
  float GetIntensity() const { return m_intensity; }
  void SetColor(uint32 color) { m_color = color; }
  uint32 GetColor() const { return m_color; }
  // Rows 0, 1, 2 of the local matrix: right, up and forward.
  const float* GetForward() const { return GetLocalMatrix() + 8; }
  const float* GetUp() const { return GetLocalMatrix() + 4; }

 private:
  float m_intensity = 1.0f;
  uint32 m_color = 0xFFFFFFFFu;
};

}  // namespace KIV
