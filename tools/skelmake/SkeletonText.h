#pragma once
// The text form of a deformable skeleton and its binary file.
//
// Text: '#' starts a comment; blank lines are skipped. A line "points:" starts the point section,
// each of its lines "x y z mass offset" (five numbers); a line "links:" starts the link section,
// each of its lines "a b" (two indices of points listed above it, counted from 0). Masses and
// offsets are not negative, every value is finite, at most 256 points, links name listed points.
//
// Binary file (little-endian): int32 1000001, uint32 point count, per point five floats (x, y, z,
// mass, largest offset), uint32 link count, per link two int32 point indices.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace SkeletonText {

struct Skeleton {
  std::vector<std::array<float, 5>> points;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
};

// False with an error naming the file, the line and the field.
bool Parse(const std::string& text, const std::string& fileName, Skeleton& out, std::string& error);
std::string ToBytes(const Skeleton& skeleton);

}  // namespace SkeletonText
