#pragma once
// GCLib::DriverIKBehaviour: keeps the rider's body, neck and steering bones in line with the bike and
// puts the hands on the handlebar grips, each arm solved as a two-bone chain (shoulder, elbow, wrist)
// reaching for its grip object. Every frame starts from the rest pose taken when the bone is found.
// The objects are those of the rider's graphic item "DriverIK"; any may be missing, which leaves its
// step out.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/KeptBufferController.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace KIV {
class CObject3d;
}

namespace GCLib {

class BufferController;
class BufferLock;

class DriverIKBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xBCC44426u;
  static constexpr const char* kItemName = "DriverIK";
  // Levels of detail coarser than this show no arm IK.
  static constexpr KIV::int32 kFinestIkLod = 1;

  enum Bone { kSteering, kNeck, kDriver, kRightArm, kRightForearm, kRightWrist, kLeftArm, kLeftForearm, kLeftWrist,
              kLeftHandle, kRightHandle, kBoneCount };
  static const char* const kBoneNames[kBoneCount];

  struct ArmChain {
    int bones[4] = {kDriver, kRightArm, kRightForearm, kRightWrist};  // driver, arm, forearm, wrist
    int target = kRightHandle;
    float upperLength = 0.0f;
    float lowerLength = 0.0f;
    float weight = 1.0f;
    float spare[2] = {0.0f, 0.0f};
    bool flags[2] = {false, false};
  };

  // The two-bone solve: shoulder S, elbow E, wrist W, target T (moved to the reach when out of it).
  // False when the chain cannot be solved (a zero bone, a target at the shoulder, a wrist on the
  // shoulder): elbow and target are then left as they were.
  static bool SolveTwoBones(const KIV::GVector3& s, const KIV::GVector3& e, const KIV::GVector3& w, KIV::GVector3& t,
                            KIV::GVector3& elbow);
  // The frame at A whose Z axis points from B back to A; X = normalize(up x Z), Y = Z x X.
  static KIV::GMatrix LookAt(const KIV::GVector3& a, const KIV::GVector3& b, const KIV::GVector3& up);
  // The rotation rows (X, Y, Z) of that frame alone.
  struct Rotation {
    KIV::GVector3 rows[3];
  };
  [[gnu::noinline]] static Rotation LookAtRotation(const KIV::GVector3& a, const KIV::GVector3& b,
                                                   const KIV::GVector3& up);

  DriverIKBehaviour();
  ~DriverIKBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void Update(BehaviourInput* input) override;

  KIV::CObject3d* GetBone(int bone) const { return m_Bones[bone].object; }
  const ArmChain& GetChain(int side) const { return m_Chains[side]; }
  ArmChain& GetChain(int side) { return m_Chains[side]; }
  const KIV::GMatrix& GetRest(int bone) const { return m_Rest[bone]; }

 private:
  // All under one hold of the buffer lock: a frame's update stores and reads a dozen bones.
  void WriteRestPose(const BufferLock& held);
  void WriteLocal(const BufferLock& held, int bone, const KIV::GMatrix& local);
  // The rotation rows of an arm bone's parent as the arm solve read them, for the other arm hanging on
  // the same parent (null: none kept).
  struct KeptParentRows {
    const KIV::CObject3d* parent = nullptr;
    float rows[12];
  };
  void SolveArm(const BufferLock& held, const ArmChain& chain, KeptParentRows& kept);
  // The bones of the item: a bone that is no longer the same object takes the new one's rest pose,
  // and a chain its lengths. Answers how many were found.
  int FindBones();
  // Forgets every bone with its rest pose, controller and chain lengths.
  void DropBones();

  // The item's objects, found again once the items have changed. The bones are counted, so that a new
  // object cannot take a kept bone's address and be taken for it; so are the controllers, so that one
  // a bone replaced or removed is never written through.
  ControlledObject m_Bones[kBoneCount];
  KIV::GMatrix m_Rest[kBoneCount];
  ArmChain m_Chains[2];
};

}  // namespace GCLib
