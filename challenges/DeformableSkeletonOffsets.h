#pragma once
// The development aid that saves a skeleton's dents: "DeformableSkeletonOffsets.txt" in the working
// folder, one line per point ("BONE_v<n>"; x; y; z, four decimals), then two empty lines.
// ReadDeformableSkeletonOffsets (collidables) reads it back.
namespace PhysicsAnimators {
class DeformableSkeleton;
}

// False when the file cannot be written.
bool WriteDeformableSkeletonOffsets(const PhysicsAnimators::DeformableSkeleton& skeleton,
                                    const char* fileName = "DeformableSkeletonOffsets.txt");
