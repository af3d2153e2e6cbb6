#pragma once
// Skeleton files for the tests, written field by field, and a small fence panel to load.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kiv/core/Types.h"

namespace skeltest {

struct FilePoint {
  float x, y, z, mass, offset;
};

// The bytes of a skeleton file, written field by field.
class SkeletonBytes {
 public:
  SkeletonBytes& Int(KIV::uint32 v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  SkeletonBytes& Float(float f) {
    KIV::uint32 v;
    std::memcpy(&v, &f, 4);
    return Int(v);
  }
  static SkeletonBytes Of(const std::vector<FilePoint>& points, const std::vector<std::pair<int, int>>& links) {
    SkeletonBytes b;
    b.Int(1000001).Int(static_cast<KIV::uint32>(points.size()));
    for (const FilePoint& p : points) b.Float(p.x).Float(p.y).Float(p.z).Float(p.mass).Float(p.offset);
    b.Int(static_cast<KIV::uint32>(links.size()));
    for (const auto& l : links) b.Int(static_cast<KIV::uint32>(l.first)).Int(static_cast<KIV::uint32>(l.second));
    return b;
  }
  std::string bytes;
};

// A fence panel: two rails of 6 points, 0.5 m apart, along x; rails and posts linked.
inline std::vector<FilePoint> PanelPoints() {
  std::vector<FilePoint> points;
  for (int rail = 0; rail < 2; ++rail)
    for (int i = 0; i < 6; ++i) points.push_back({i * 0.5f, 0.5f + rail * 0.5f, 0.0f, 1.0f, 0.2f});
  return points;
}
inline std::vector<std::pair<int, int>> PanelLinks() {
  std::vector<std::pair<int, int>> links;
  for (int rail = 0; rail < 2; ++rail)
    for (int i = 0; i < 5; ++i) links.push_back({rail * 6 + i, rail * 6 + i + 1});
  for (int i = 0; i < 6; ++i) links.push_back({i, i + 6});
  return links;
}

}  // namespace skeltest
