/*
 * Reads, writes and compares spherical-harmonics probes, stores the intensity scales of a lighting
 * target, and answers box and nearest-point queries over a point cloud. Init copies the points and
 * Build splits them recursively; the points stay in place while m_order is permuted, so a node is
 * a contiguous range of m_order. Find and FindNearest walk down from node 0 and answer original
 * point indices.
 */
#include "kiv/render/LightProbes.h"

#include <algorithm>
#include <cstring>

#include "kiv/render/TypeRegistry.h"

namespace KIV {

// All 27 floats go into a local array first, so a stream that ends early leaves the probe as it
// was.
bool SHLightProbe::Read(ArchiveStream& stream) {
  float values[27];
  for (float& v : values) {
    if (!stream.ReadFloat(v)) return false;
  }
  for (int i = 0; i < 9; ++i) {
    // The stream has three floats per coefficient, memory four: value 7 lands in
    // coefficients[2][1].
    for (int c = 0; c < 3; ++c) coefficients[i][c] = values[i * 3 + c];
    coefficients[i][3] = 0.0f;
  }
  return true;
}

void SHLightProbe::Write(std::vector<uint8>& out) const {
  for (int i = 0; i < 9; ++i) {
    for (int c = 0; c < 3; ++c) ArchiveStream::AppendFloat(out, coefficients[i][c]);
  }
}

// Compares bytes, so 0.0 and -0.0 differ; the fourth column takes part too, which Read sets to
// zero.
bool SHLightProbe::operator==(const SHLightProbe& other) const {
  return std::memcmp(coefficients, other.coefficients, sizeof coefficients) == 0;
}

void SHLighting::SetLightsIntensityScaleRGB(const float* rgb) { std::memcpy(m_lightsScale, rgb, sizeof m_lightsScale); }

void SHLighting::SetLightProbesIntensityScaleRGB(const float* rgb) {
  std::memcpy(m_probesScale, rgb, sizeof m_probesScale);
}

void PointTree::Init(const float* points, uint32 count, int leafSize, int maxDepth) {
  m_points.assign(points, points + static_cast<size_t>(count) * 3);
  m_order.resize(count);
  for (uint32 i = 0; i < count; ++i) m_order[i] = i;
  m_nodes.clear();
  // At least 1, so that Build splits only ranges of two or more points and neither half is empty.
  m_leafSize = leafSize > 0 ? leafSize : 1;
  m_maxDepth = maxDepth > 0 ? maxDepth : 1;
  if (count > 0) Build(0, count, 0);
}

int PointTree::Build(uint32 first, uint32 count, int depth) {
  const int index = static_cast<int>(m_nodes.size());
  // Added before its children, which puts the root at index 0; the node counts as a leaf until a
  // split is stored.
  m_nodes.push_back(Node{-1, 0.0f, -1, -1, first, count});
  if (count <= static_cast<uint32>(m_leafSize) || depth >= m_maxDepth) return index;
  float lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = hi[a] = m_points[m_order[first] * 3 + a];
  }
  for (uint32 i = first; i < first + count; ++i) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], m_points[m_order[i] * 3 + a]);
      hi[a] = std::max(hi[a], m_points[m_order[i] * 3 + a]);
    }
  }
  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
  }
  if (hi[axis] == lo[axis]) return index;  // all points equal: one leaf
  const uint32 half = count / 2;
  auto begin = m_order.begin() + first;
  // A partial ordering is enough. With 5 points half is 2: two go left, none above the split, and
  // three go right, none below it.
  std::nth_element(begin, begin + half, begin + count, [&](uint32 a, uint32 b) {
    return m_points[a * 3 + axis] < m_points[b * 3 + axis];
  });
  const float split = m_points[m_order[first + half] * 3 + axis];
  const int left = Build(first, half, depth + 1);
  const int right = Build(first + half, count - half, depth + 1);
  // Taken only after the recursive calls, because they grow m_nodes and may move its elements.
  Node& node = m_nodes[static_cast<size_t>(index)];
  node.axis = axis;
  node.split = split;
  node.left = left;
  node.right = right;
  return index;
}

void PointTree::FindIn(int node, const float* min, const float* max, std::vector<uint32>& out) const {
  const Node& n = m_nodes[static_cast<size_t>(node)];
  if (n.axis < 0) {
    for (uint32 i = n.first; i < n.first + n.count; ++i) {
      const float* p = &m_points[m_order[i] * 3];
      if (p[0] >= min[0] && p[0] <= max[0] && p[1] >= min[1] && p[1] <= max[1] && p[2] >= min[2] && p[2] <= max[2]) {
        out.push_back(m_order[i]);
      }
    }
    return;
  }
  // Points equal to the split may lie on either side.
  if (min[n.axis] <= n.split) FindIn(n.left, min, max, out);
  if (max[n.axis] >= n.split) FindIn(n.right, min, max, out);
}

void PointTree::Find(const float* min, const float* max, std::vector<uint32>& out) const {
  if (m_nodes.empty()) return;
  const size_t start = out.size();
  FindIn(0, min, max, out);
  // Leaves are met in tree order; only the part appended here is sorted, what out held before
  // stays in place.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
}

void PointTree::NearestIn(int node, const float* p, int& best, float& bestDistance) const {
  const Node& n = m_nodes[static_cast<size_t>(node)];
  if (n.axis < 0) {
    for (uint32 i = n.first; i < n.first + n.count; ++i) {
      const uint32 index = m_order[i];
      const float* q = &m_points[index * 3];
      const float d = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]);
      if (best < 0 || d < bestDistance || (d == bestDistance && index < static_cast<uint32>(best))) {
        best = static_cast<int>(index);
        bestDistance = d;
      }
    }
    return;
  }
  const float delta = p[n.axis] - n.split;
  const int nearSide = delta < 0 ? n.left : n.right;
  const int farSide = delta < 0 ? n.right : n.left;
  NearestIn(nearSide, p, best, bestDistance);
  // Nothing beyond the plane is closer than delta. With delta -2 the far side is searched while
  // the best squared distance is 4 or more; equality counts because a tied point there may have a
  // lower index.
  if (best < 0 || delta * delta <= bestDistance) NearestIn(farSide, p, best, bestDistance);
}

int PointTree::FindNearest(const float* position) const {
  if (m_nodes.empty()) return -1;
  int best = -1;
  float bestDistance = 0.0f;
  NearestIn(0, position, best, bestDistance);
  return best;
}

}  // namespace KIV
