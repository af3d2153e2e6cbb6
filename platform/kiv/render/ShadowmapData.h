#pragma once
// KIV::StaticShadowmapForDynamicsData: what the render device reads of a world's shadow map for
// its dynamic objects: the highest point the static shadow map covers, per cascade, and the baked
// shadow tiles of the ground seen from above (satellite tiles).
#include <vector>

namespace KIV {

class ITexture;

struct StaticShadowmapForDynamicsData {
  static constexpr int kCascades = 4;
  struct Tile {
    ITexture* texture = nullptr;  // the world's, not counted
    float scaleOffset[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // origin x, z, then 1 / size x, z
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};         // x0, z0, x1, z1
    float intensity = 1.0f;
  };
  float maxHeight[kCascades] = {10000000.0f, 10000000.0f, 10000000.0f, 10000000.0f};
  std::vector<Tile> tiles;
  void SetMaxHeight(float height) {
    for (float& h : maxHeight) h = height;
  }
  void Reset() {
    SetMaxHeight(10000000.0f);
    tiles.clear();
  }
  void AddTile(const Tile& tile) { tiles.push_back(tile); }
};

}  // namespace KIV
