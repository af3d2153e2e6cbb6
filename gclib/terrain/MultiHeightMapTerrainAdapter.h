#pragma once
// GameLib::MultiHeightMapTerrainAdapter: the race world's height map over the physics terrain, so that
// the renderer's height-map passes sample the same ground the bikes ride on. The packed sample holds a
// 12-bit height code (0 at the terrain's lowest height, 4095 at its highest) and, above it, a 4-bit
// wave value that runs along x.
#include "kiv/core/Types.h"
#include "renderlib/world/HeightMap.h"

namespace CollisionLib {
class MultiHeighMapTerrain;
}

namespace GameLib {

class MultiHeightMapTerrainAdapter : public RenderLib::IHeightMap {
 public:
  static constexpr float kDefaultWavePeriod = 0.5f;

  // The terrain is not owned; it must outlive the adapter (the race keeps both).
  explicit MultiHeightMapTerrainAdapter(const CollisionLib::MultiHeighMapTerrain* terrain) : m_pTerrain(terrain) {}

  // A new adapter over the same terrain with the default switches (enabled, period, phase).
  RenderLib::IHeightMap* Clone() const override;
  // The ground height at world (x, z); 0 without a loaded terrain or for a position that is no number.
  float GetHeight(float x, float z) const override;
  KIV::uint64 GetEncodedSample(float x, float z) const override { return GetPackedSample(x, z); }
  // The lowest height and the span (highest - lowest), in one shared pair that every call rewrites.
  const KIV::GVector2& GetHeightRange() const override;

  // Height code + (wave << 12). A flat terrain (no span) gives the code 0; heights outside the
  // terrain's range are clamped to 0-4095.
  KIV::uint16 GetPackedSample(float x, float z) const;

  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  bool IsEnabled() const { return m_bEnabled; }
  void SetWavePeriod(float period) { m_fWavePeriod = period; }
  float GetWavePeriod() const { return m_fWavePeriod; }
  void SetWavePhase(float phase) { m_fWavePhase = phase; }
  float GetWavePhase() const { return m_fWavePhase; }
  const CollisionLib::MultiHeighMapTerrain* GetTerrain() const { return m_pTerrain; }

 private:
  const CollisionLib::MultiHeighMapTerrain* m_pTerrain;
  bool m_bEnabled = true;
  float m_fWavePeriod = kDefaultWavePeriod;
  float m_fWavePhase = 0.0f;
};

}  // namespace GameLib
