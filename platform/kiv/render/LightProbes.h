#pragma once
// Baked lighting services of the engine:
// - KIV::SHLightProbe: one spherical-harmonics probe, nine RGB coefficients. Its stream form is the
//   27 floats, coefficient by coefficient, red, green, blue.
// - KIV::SHLighting: the lighting target of a draw; it keeps the probes added and the two
//   intensity scales for inspection.
// - KIV::PointTree: a k-d tree over a point cloud for box queries and the nearest point.
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class ArchiveStream;

struct alignas(16) SHLightProbe {
  float coefficients[9][4] = {};

  static constexpr size_t kStreamSize = 27 * sizeof(float);
  // False (probe unchanged) when the stream ends early.
  bool Read(ArchiveStream& stream);
  void Write(std::vector<uint8>& out) const;
  bool operator==(const SHLightProbe& other) const;
};

class KIV_API SHLighting {
 public:
  void AddSHLight(const SHLightProbe& probe) { m_lights.push_back(probe); }
  void SetLightsIntensityScaleRGB(const float* rgb);
  void SetLightProbesIntensityScaleRGB(const float* rgb);
  void Clear() { m_lights.clear(); }

  const std::vector<SHLightProbe>& GetLights() const { return m_lights; }
  const float* GetLightsIntensityScale() const { return m_lightsScale; }
  const float* GetProbesIntensityScale() const { return m_probesScale; }

 private:
  std::vector<SHLightProbe> m_lights;
  float m_lightsScale[3] = {1, 1, 1};
  float m_probesScale[3] = {1, 1, 1};
};

class KIV_API PointTree {
 public:
  // Builds the tree over count points (x, y, z each; copied). Leaves hold at most leafSize points
  // unless the depth reaches maxDepth.
  void Init(const float* points, uint32 count, int leafSize, int maxDepth);
  uint32 GetPointCount() const { return static_cast<uint32>(m_points.size() / 3); }
  // Appends the indices of the points inside the box (bounds included), in ascending index order.
  void Find(const float* min, const float* max, std::vector<uint32>& out) const;
  // The index of the nearest point (the lower index on ties), -1 for an empty tree.
  int FindNearest(const float* position) const;

 private:
  struct Node {
    int axis;          // -1: leaf
    float split;
    int left, right;   // child nodes
    uint32 first, count;  // leaf range in m_order
  };
  int Build(uint32 first, uint32 count, int depth);
  void FindIn(int node, const float* min, const float* max, std::vector<uint32>& out) const;
  void NearestIn(int node, const float* p, int& best, float& bestDistance) const;

  std::vector<float> m_points;
  std::vector<uint32> m_order;
  std::vector<Node> m_nodes;
  int m_leafSize = 10;
  int m_maxDepth = 10;
};

}  // namespace KIV
