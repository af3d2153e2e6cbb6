#pragma once
// A keyframed motion: one submotion per animated node, matched to an actor's nodes by name, with
// optional rotation and position key tracks, a static pose and the bind pose it was made for.
#include <cstdint>

#include "animation/mcore/Matrix.h"
#include "animation/motion/KeyTrack.h"
#include "animation/motion/Motion.h"

namespace AnimKit {

class Actor;

class SkeletalSubMotion {
 public:
  MCORE_MEMORYOBJECTCATEGORY(303)

  explicit SkeletalSubMotion(const char* name);
  ~SkeletalSubMotion();
  SkeletalSubMotion(const SkeletalSubMotion&) = delete;
  SkeletalSubMotion& operator=(const SkeletalSubMotion&) = delete;

  uint32_t GetNameId() const { return m_nameId; }
  const char* GetName() const;
  // Created on demand (category 306).
  QuaternionKeyTrack* CreateRotationTrack();
  VectorKeyTrack* CreatePositionTrack();
  void RemoveTracks();
  QuaternionKeyTrack* GetRotationTrack() const { return m_rotationTrack; }
  VectorKeyTrack* GetPositionTrack() const { return m_positionTrack; }

  CompressedQuaternion poseRotation;
  MCore::Vector3 posePosition;
  MCore::Vector3 bindPosePosition;
  CompressedQuaternion bindPoseRotation;
  float maxError = 3.4028235e38f;

  // The fade-out weight towards the pose values between the full and the resting distance.
  float CalcLODWeight(float distance, float importance, float factor) const;

 private:
  QuaternionKeyTrack* m_rotationTrack = nullptr;
  VectorKeyTrack* m_positionTrack = nullptr;
  uint32_t m_nameId;
};

class SkeletalMotion : public Motion {
 public:
  MCORE_MEMORYOBJECTCATEGORY(303)

  explicit SkeletalMotion(const char* name) : Motion(name), m_subMotions(303) {}
  ~SkeletalMotion() override;

  uint32_t GetType() const override { return 1; }
  const char* GetTypeString() const override { return "SkeletalMotion"; }
  bool OverwritesAllLowerLayers() const override { return true; }
  bool HasNodeTransforms() const override { return true; }
  void CreateMotionLinks(Actor* actor, MotionInstance* instance) override;
  // Without a link the instance's current local transform of the node.
  void CalcNodeTransform(const MotionInstance* instance, Transform& out, Actor* actor, uint32_t node, float time,
                         bool retarget) const override;
  // Nodes without a link keep the input pose's transform; the motion's level of detail lets
  // invisible submotions rest on their pose values.
  void Update(const Pose* inPose, Pose* outPose, MotionInstance* instance) override;
  // A step of 0 or less (or one too small to move the time on) samples time 0 once.
  void CalcMaxErrors(Actor* actor, float sampleStep) override;
  uint32_t CalcLODStatistics(Actor* actor, float distance, float factor, bool clampToMaxError,
                             MotionLODStatistics& stats) const override;
  void CalcBindPoseMatrices(const Actor* actor, MCore::Array<MCore::Matrix>& localMatrices,
                            MCore::Array<MCore::Matrix>& globalMatrices) const;

  void AddSubMotion(SkeletalSubMotion* subMotion) { m_subMotions.Add(subMotion); }
  // Submotions past the new count are deleted; new places are empty (null) until set.
  void SetNumSubMotions(uint32_t count);
  // Deletes the submotion that held the place.
  void SetSubMotion(uint32_t i, SkeletalSubMotion* subMotion);
  uint32_t GetNumSubMotions() const { return m_subMotions.GetLength(); }
  SkeletalSubMotion* GetSubMotion(uint32_t i) const { return m_subMotions[i]; }
  SkeletalSubMotion* FindSubMotionByName(const char* name) const;
  int32_t FindSubMotionIndexById(uint32_t nameId) const;

  // The largest last-key time over all tracks, from 0.
  void UpdateMaxTime() override;
  // Every non-empty track gets its first key again at (last time + fadeTime), then starts at 0.
  void MakeLoopable(float fadeTime) override;
  // The motion's error from its submotions': the largest finite one; 100000 when all are negative
  // or some are and the largest is at most 0.0001; negative ones take it over.
  void UpdateMaxError();
  bool CheckIfIsMatchingActorBindPose(const Actor* actor) const;
  void SetBindPosePositionsFromActor(const Actor* actor) override;
  // A submotion from selected components of another one (mask bits 1, 2, 4 position x, y, z;
  // 8, 16, 32 rotation x, y, z); false when no submotion has the source name.
  bool CreateFilteredSubMotion(uint32_t componentMask, const char* sourceName, const char* targetName);

 protected:
  // What one Update samples with: the keyframed motion its key tracks, other kinds their own data.
  struct SampleState {
    float time = 0.0f;
    int32_t* keyCache = nullptr;
    int32_t* positionKeyCache = nullptr;
    uint32_t hits = 0;
    uint32_t misses = 0;
    const void* data = nullptr;
    uint32_t i0 = 0;
    uint32_t i1 = 0;
    float fraction = 0.0f;
  };
  virtual void BeginSampling(MotionInstance* instance, SampleState& state) const;
  // The full sample of a submotion for a node (pose values where it is not animated).
  virtual void SampleSubMotion(uint32_t index, uint32_t node, SampleState& state, Transform& out,
                               bool& animatedPosition, bool& animatedRotation) const;
  static void MirrorNodeThroughSource(const MotionInstance* instance, const Actor* actor, uint32_t node, Transform& t);

 private:
  MCore::Array<SkeletalSubMotion*> m_subMotions;
};

}  // namespace AnimKit
