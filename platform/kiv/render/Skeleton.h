#pragma once
// KIV::CSkeleton: the joints a skinned mesh is bound to. Each joint has its parent (-1: none), its
// rest position in the model's frame and its current pose (a local transform about the rest
// position, row vectors, translation in row 3; identity at rest). Compiling the skin matrix palette
// gives, per joint, the matrix that moves a rest vertex to its posed place: identity at rest.
// KIV::SkinControllerManager: the skin controllers skinned on the processor, not by the shader.
#include <atomic>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {

class CScheduler;
class SkinController;

class KIV_API CSkeleton : public NamedObject {
 public:
  static constexpr uint32 kClassId = 0x5EE1E7A0u;
  explicit CSkeleton(const char* name = "") : NamedObject(name) {}
  uint32 GetClassID() const override { return kClassId; }

  // count joints at the rest positions (x, y, z each); parents may be null (no parents). A joint
  // whose parent is not an earlier joint has none.
  void SetJoints(const float* translations, const int* parents, int count);
  int GetJointCount() const { return static_cast<int>(m_parents.size()); }
  int GetBoneCount() const { return GetJointCount(); }
  // Null for an index outside the skeleton.
  const float* GetBoneTranslation(int joint) const;
  int GetParent(int joint) const { return joint >= 0 && joint < GetJointCount() ? m_parents[static_cast<size_t>(joint)] : -1; }
  // The joint's pose (16 floats); an index outside the skeleton is ignored.
  void SetJointPose(int joint, const float pose[16]);

  // The 64-bit name identifier of each joint (the engine's hash of its name; 0 until named) and the
  // bind matrix of each joint (16 floats, identity until set), what an animated actor binds to.
  void SetJointNameId(int joint, uint64 nameId);
  uint64 GetJointNameId(int joint) const {
    return joint >= 0 && joint < GetJointCount() ? m_nameIds[static_cast<size_t>(joint)] : 0;
  }
  // The first joint with that name identifier, -1 when none.
  int FindJoint(uint64 nameId) const {
    for (size_t i = 0; i < m_nameIds.size(); ++i) {
      if (m_nameIds[i] == nameId) return static_cast<int>(i);
    }
    return -1;
  }
  void SetBindMatrix(int joint, const float matrix[16]);
  // Null for an index outside the skeleton.
  const float* GetBindMatrix(int joint) const;

  // Writes GetJointCount() matrices (16 floats each) into out; counted.
  void CompileSkinMatrixPalette(float* out) const;
  int GetCompileCount() const { return m_compiles.load(); }

 private:
  std::vector<float> m_translations;
  std::vector<int> m_parents;
  std::vector<float> m_poses;  // 16 per joint
  std::vector<uint64> m_nameIds;
  std::vector<float> m_binds;  // 16 per joint
  mutable std::atomic<int> m_compiles{0};
};

class KIV_API SkinControllerManager {
 public:
  SkinControllerManager() = default;
  ~SkinControllerManager();
  SkinControllerManager(const SkinControllerManager&) = delete;
  SkinControllerManager& operator=(const SkinControllerManager&) = delete;

  // Each listed controller holds one reference; false for null or one already listed.
  bool Add(SkinController* controller);
  bool Remove(SkinController* controller);
  bool Contains(const SkinController* controller) const;
  int GetCount() const { return static_cast<int>(m_controllers.size()); }
  SkinController* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_controllers[static_cast<size_t>(index)] : nullptr;
  }
  void RemoveAll();

  // The software-skinned meshes take the controllers' last palettes (counted).
  void Synchronize();
  // Every controller's palette is compiled from its first skeleton (the scheduler, may be null, is
  // the one the jobs may use; they run on the calling thread here).
  void DoSoftwareSkinning(CScheduler* scheduler);
  int GetSynchronizeCount() const { return m_synchronizes; }
  int GetSoftwareSkinningCount() const { return m_softwareRuns.load(); }

 private:
  std::vector<SkinController*> m_controllers;
  int m_synchronizes = 0;
  std::atomic<int> m_softwareRuns{0};
};

}  // namespace KIV
