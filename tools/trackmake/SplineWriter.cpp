/*
 * Makes evenly spaced splines from a polyline and turns splines and their links into the bytes of
 * a package. SampleAlong walks the polyline and fills the samples; WriteSplinePackage puts out a
 * 32-byte header, then each spline record followed by its samples, then the links. The writer
 * appends to one string through the small Put helpers, so the order of its calls is the file
 * layout.
 */
#include "SplineWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trackmake {

namespace {

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutI32(std::string& out, int32_t v) { PutU32(out, uint32_t(v)); }
void PutF32(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(out, bits);
}

}  // namespace

std::string WriteSplinePackage(const std::vector<SplineOut>& splines, const std::vector<SplineLinkOut>& links,
                               int version) {
  std::string out;
  out.append("SPL", 3);
  out.push_back(char(version));
  PutI32(out, int32_t(splines.size()));
  PutI32(out, int32_t(links.size()));
  out.append(20, '\0');
  // The 16 bytes of numbers and the name make a record of 32 bytes in version 8 and of 64
  // otherwise.
  const size_t nameSize = version == 8 ? 16 : 48;
  for (const SplineOut& spline : splines) {
    // A count of 0 or more is written as given; the loop below still writes the samples present.
    PutI32(out, spline.sampleCount >= 0 ? spline.sampleCount : int32_t(spline.samples.size()));
    PutI32(out, 0);
    PutF32(out, spline.length);
    PutI32(out, spline.closed ? 1 : 0);
    // Cutting to one less than the field keeps a zero after the name.
    std::string name = spline.name.substr(0, nameSize - 1);
    name.resize(nameSize, '\0');
    out += name;
    for (const SplineSampleOut& s : spline.samples) {
      for (float v : s.point) PutF32(out, v);
      PutF32(out, s.endDistance);
      PutF32(out, s.invRadius);
      PutF32(out, s.left);
      PutF32(out, s.right);
      PutF32(out, s.leftRespawn);
      PutF32(out, s.rightRespawn);
      PutU32(out, s.tag);
      out.push_back(char(s.flagsA));
      out.push_back(char(s.flagsB));
      out.append(2, '\0');
    }
  }
  for (const SplineLinkOut& link : links) {
    PutI32(out, link.splineA);
    PutI32(out, link.splineB);
    PutI32(out, link.sampleA);
    PutI32(out, link.sampleB);
  }
  return out;
}

SplineOut SampleAlong(const std::string& name, const std::vector<float>& points, bool closed, float halfWidth,
                      float respawnHalfWidth, float spacing) {
  SplineOut spline;
  spline.name = name;
  spline.closed = closed;
  std::vector<float> path = points;
  // Repeating the first corner makes the closing side an ordinary segment.
  if (closed && path.size() >= 3) path.insert(path.end(), points.begin(), points.begin() + 3);
  const size_t corners = path.size() / 3;
  double total = 0.0;
  for (size_t i = 1; i < corners; ++i) {
    total += std::hypot(path[3 * i] - path[3 * i - 3], path[3 * i + 1] - path[3 * i - 2], path[3 * i + 2] - path[3 * i - 1]);
  }
  if (corners == 0 || spacing <= 0.0f) return spline;
  // Evenly spaced: a closed line ends one spacing before its start, an open one on its end.
  const int count = std::max(1, int(std::lround(total / spacing)) + (closed ? 0 : 1));
  const double step = closed ? total / count : (count > 1 ? total / (count - 1) : 0.0);
  spline.length = float(total);
  size_t segment = 1;
  double segmentStart = 0.0;
  for (int i = 0; i < count; ++i) {
    // Rounding must not carry the last sample past the end, or its endDistance would turn
    // negative.
    const double at = std::min(step * i, total);
    SplineSampleOut s;
    // The distance only grows, so the segment cursor never has to go back.
    while (segment + 1 < corners) {
      const double len = std::hypot(path[3 * segment] - path[3 * segment - 3], path[3 * segment + 1] - path[3 * segment - 2],
                                    path[3 * segment + 2] - path[3 * segment - 1]);
      if (at <= segmentStart + len) break;
      segmentStart += len;
      ++segment;
    }
    // A single corner has no segment to interpolate on.
    if (corners == 1) {
      std::copy(path.begin(), path.begin() + 3, s.point);
    } else {
      const float* a = &path[3 * segment - 3];
      const float* b = &path[3 * segment];
      const double len = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
      const double t = len > 0.0 ? std::clamp((at - segmentStart) / len, 0.0, 1.0) : 0.0;
      for (int c = 0; c < 3; ++c) s.point[c] = float(a[c] + (b[c] - a[c]) * t);
    }
    s.endDistance = float(total - at);
    s.left = s.right = halfWidth;
    s.leftRespawn = s.rightRespawn = respawnHalfWidth;
    spline.samples.push_back(s);
  }
  return spline;
}

}  // namespace trackmake
