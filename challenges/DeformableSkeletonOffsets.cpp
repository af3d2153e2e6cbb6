/*
 * Dumps a skeleton's displacement vectors as semicolon-separated text, replacing any earlier file
 * and stopping early once the stream fails.
 */
#include "challenges/DeformableSkeletonOffsets.h"

#include <fstream>
#include <iomanip>

#include "collidables/DeformableSkeleton.h"

bool WriteDeformableSkeletonOffsets(const PhysicsAnimators::DeformableSkeleton& skeleton, const char* fileName) {
  std::ofstream out(fileName != nullptr ? fileName : "", std::ios::out | std::ios::trunc);
  if (!out) return false;
  out << std::fixed << std::setprecision(4);
  const auto& displacements = skeleton.Displacements;
  for (int i = 0; i < displacements.Count() && out; ++i) {
    const auto& d = displacements[i];
    // Names count from 1 while the array counts from 0: displacement 0 is written as BONE_v1.
    out << "\"BONE_v" << (i + 1) << "\"; " << d.x << "; " << d.y << "; " << d.z << '\n';
  }
  out << "\n\n";
  return static_cast<bool>(out);
}
