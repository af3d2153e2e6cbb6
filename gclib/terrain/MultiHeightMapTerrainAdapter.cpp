/*
 * Answers height queries from the physics terrain's grid and packs each height with a sine wave
 * value into 16 bits, where GetPackedSample builds on GetHeight and on the terrain's box.
 */
#include "gclib/terrain/MultiHeightMapTerrainAdapter.h"

#include <cmath>

#include "genericlib/math/HeightGridSampling.h"
#include "physics/terrain/HeightMapTerrain.h"

namespace GameLib {

RenderLib::IHeightMap* MultiHeightMapTerrainAdapter::Clone() const {
  return KIV::NewObject<MultiHeightMapTerrainAdapter>(m_pTerrain);
}

float MultiHeightMapTerrainAdapter::GetHeight(float x, float z) const {
  if (m_pTerrain == nullptr || !m_pTerrain->IsLoaded() || !std::isfinite(x) || !std::isfinite(z)) return 0.0f;
  // Stays 0 if the sampler writes nothing.
  float height = 0.0f;
  cameralib::SampleTerrainHeight(m_pTerrain->GetGrid(), x, z, height);
  return std::isfinite(height) ? height : 0.0f;
}

const KIV::GVector2& MultiHeightMapTerrainAdapter::GetHeightRange() const {
  static KIV::GVector2 range{0.0f, 0.0f};
  if (m_pTerrain == nullptr) {
    range = {0.0f, 0.0f};
  } else {
    range = {m_pTerrain->GetBoxMin().y, m_pTerrain->GetBoxMax().y - m_pTerrain->GetBoxMin().y};
  }
  return range;
}

KIV::uint16 MultiHeightMapTerrainAdapter::GetPackedSample(float x, float z) const {
  const float height = GetHeight(x, z);
  float minimum = 0.0f;
  float span = 0.0f;
  if (m_pTerrain != nullptr) {
    minimum = m_pTerrain->GetBoxMin().y;
    span = m_pTerrain->GetBoxMax().y - minimum;
  }
  int code = 0;
  if (span > 0.0f && std::isfinite(span)) {
    // With a box from 10 to 50, height 30 gives 20 / 40 * 4095 = 2047.5, cut to 2047.
    const double scaled = static_cast<double>(height - minimum) / static_cast<double>(span) * 4095.0;
    code = scaled <= 0.0 ? 0 : scaled >= 4095.0 ? 4095 : static_cast<int>(scaled);
  }
  int wave = 7;
  if (m_bEnabled) {
    // A full wave spans two periods of x: with period 0.5 and phase 0, x = 0 gives 7, 0.25 gives
    // 14 and 0.75 gives 0.
    const double s = std::sin(static_cast<double>(x) / static_cast<double>(m_fWavePeriod) * M_PI + m_fWavePhase);
    const double value = (s + 1.0) * 0.5 * 14.0;
    // A zero period or a far position gives no number: the flat wave then.
    wave = std::isfinite(value) ? static_cast<int>(value) : 7;
  }
  // The wave reaches 14 at most, so the sum stays within 16 bits; code 2047 with wave 7 gives
  // 30719.
  return static_cast<KIV::uint16>((code + (wave << 12)) & 0xFFFF);
}

}  // namespace GameLib
