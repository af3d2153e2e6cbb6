#pragma once
// KIV::StaticShadowmapForDynamicsData: what the render device reads of a world's shadow map for
// its dynamic objects: the highest point the static shadow map covers, per cascade.
namespace KIV {

struct StaticShadowmapForDynamicsData {
  static constexpr int kCascades = 4;
  float maxHeight[kCascades] = {10000000.0f, 10000000.0f, 10000000.0f, 10000000.0f};
  void SetMaxHeight(float height) {
    for (float& h : maxHeight) h = height;
  }
  void Reset() { SetMaxHeight(10000000.0f); }
};

}  // namespace KIV
