#pragma once
// Writer of spline packages (".buf", little-endian, versions 8 and 9), field by field. The track
// generator writes the track's splines with it; the physics tests build their packages with it.
#include <cstdint>
#include <string>
#include <vector>

namespace trackmake {

struct SplineSampleOut {
  float point[3] = {0, 0, 0};
  float endDistance = 0.0f;
  float invRadius = 0.0f;
  float left = 0.0f, right = 0.0f;
  float leftRespawn = 0.0f, rightRespawn = 0.0f;
  uint32_t tag = 0xFFFFFFFFu;
  uint8_t flagsA = 255, flagsB = 0;
};

struct SplineOut {
  std::string name;
  float length = 0.0f;
  bool closed = false;
  std::vector<SplineSampleOut> samples;
  int32_t sampleCount = -1;  // the count written; -1: the number of samples
};

struct SplineLinkOut {
  int32_t splineA = 0, splineB = 0, sampleA = 0, sampleB = 0;
};

// The package image. Names longer than the header holds (47 characters in version 9, 15 in
// version 8) are cut.
std::string WriteSplinePackage(const std::vector<SplineOut>& splines, const std::vector<SplineLinkOut>& links,
                               int version = 9);

// A spline through points 1 m apart along a polyline given as x, y, z triples: EndDistance falls
// from the length to 0 (to 1 m for a closed spline, whose last sample is followed by the first);
// borders and respawn borders at the given half widths.
SplineOut SampleAlong(const std::string& name, const std::vector<float>& points, bool closed, float halfWidth,
                      float respawnHalfWidth, float spacing = 1.0f);

}  // namespace trackmake
