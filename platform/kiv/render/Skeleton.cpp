/*
 * Holds joint poses, turns them into skin matrices and runs that step for controllers skinned on
 * the processor. SetJoints sizes all the per-joint arrays together and resets them, so it has to
 * run before names, binds and poses are set. CompileSkinMatrixPalette then walks the joints once
 * in index order, relying on the parent order that SetJoints enforced. DoSoftwareSkinning compiles
 * the first skeleton of each listed controller and hands it the result.
 */
#include "kiv/render/Skeleton.h"

#include <algorithm>
#include <cstring>

#include "kiv/render/Controller.h"

namespace KIV {

namespace {
const float kJointIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// out = a * b, row vectors.
void MultiplyRows(const float* a, const float* b, float* out) {
  // The product is built in a local array because callers pass the same matrix as input and
  // output; writing straight to out would overwrite values still to be read.
  float r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  }
  std::memcpy(out, r, sizeof r);
}

// With row vectors the offset sits in elements 12 to 14; sign -1 gives the inverse of sign 1.
void JointTranslation(const float* t, float sign, float* out) {
  std::memcpy(out, kJointIdentity, sizeof kJointIdentity);
  out[12] = sign * t[0];
  out[13] = sign * t[1];
  out[14] = sign * t[2];
}
}  // namespace

void CSkeleton::SetJoints(const float* translations, const int* parents, int count) {
  // A null list or a negative count empties the skeleton, and the pointer range below is then
  // empty too.
  if (translations == nullptr || count <= 0) count = 0;
  const size_t n = static_cast<size_t>(count);
  m_translations.assign(translations, translations + n * 3);
  m_parents.assign(n, -1);
  for (size_t j = 0; j < n && parents != nullptr; ++j) {
    // Parents {-1, 0, 5} become {-1, 0, -1}: joint 2 may only name joint 0 or 1, because the
    // palette reads a parent's matrix before later ones exist.
    if (parents[j] >= 0 && static_cast<size_t>(parents[j]) < j) m_parents[j] = parents[j];
  }
  m_poses.resize(n * 16);
  for (size_t j = 0; j < n; ++j) std::memcpy(&m_poses[j * 16], kJointIdentity, sizeof kJointIdentity);
  m_nameIds.assign(n, 0);
  // Copied while every pose is still identity, which gives the binds their default.
  m_binds = m_poses;
}

void CSkeleton::SetJointNameId(int joint, uint64 nameId) {
  if (joint >= 0 && joint < GetJointCount()) m_nameIds[static_cast<size_t>(joint)] = nameId;
}

void CSkeleton::SetBindMatrix(int joint, const float matrix[16]) {
  if (joint < 0 || joint >= GetJointCount() || matrix == nullptr) return;
  std::memcpy(&m_binds[static_cast<size_t>(joint) * 16], matrix, 16 * sizeof(float));
}

const float* CSkeleton::GetBindMatrix(int joint) const {
  return joint >= 0 && joint < GetJointCount() ? m_binds.data() + static_cast<size_t>(joint) * 16 : nullptr;
}

const float* CSkeleton::GetBoneTranslation(int joint) const {
  return joint >= 0 && joint < GetJointCount() ? m_translations.data() + static_cast<size_t>(joint) * 3 : nullptr;
}

void CSkeleton::SetJointPose(int joint, const float pose[16]) {
  if (joint < 0 || joint >= GetJointCount() || pose == nullptr) return;
  std::memcpy(&m_poses[static_cast<size_t>(joint) * 16], pose, 16 * sizeof(float));
}

void CSkeleton::CompileSkinMatrixPalette(float* out) const {
  ++m_compiles;
  if (out == nullptr) return;
  // A joint turns about its rest position, then follows its parent (parents come first).
  for (int j = 0; j < GetJointCount(); ++j) {
    float* m = out + static_cast<size_t>(j) * 16;
    float toRest[16], fromRest[16];
    JointTranslation(GetBoneTranslation(j), -1.0f, toRest);
    JointTranslation(GetBoneTranslation(j), 1.0f, fromRest);
    // The leftmost matrix acts first: a joint resting at (0, 2, 0) is moved to the origin, posed
    // there and moved back, so a pure rotation leaves the rest position itself in place.
    MultiplyRows(toRest, &m_poses[static_cast<size_t>(j) * 16], m);
    MultiplyRows(m, fromRest, m);
    const int parent = m_parents[static_cast<size_t>(j)];
    // The parent's entry already contains its own ancestors, so one multiplication covers the
    // whole chain.
    if (parent >= 0) MultiplyRows(m, out + static_cast<size_t>(parent) * 16, m);
  }
}

SkinControllerManager::~SkinControllerManager() { RemoveAll(); }

bool SkinControllerManager::Add(SkinController* controller) {
  if (controller == nullptr || Contains(controller)) return false;
  controller->AddRef();
  m_controllers.push_back(controller);
  return true;
}

bool SkinControllerManager::Remove(SkinController* controller) {
  auto it = std::find(m_controllers.begin(), m_controllers.end(), controller);
  if (it == m_controllers.end()) return false;
  // Unlisted before the release, which may drop the last reference.
  m_controllers.erase(it);
  controller->Release();
  return true;
}

bool SkinControllerManager::Contains(const SkinController* controller) const {
  return std::find(m_controllers.begin(), m_controllers.end(), controller) != m_controllers.end();
}

void SkinControllerManager::RemoveAll() {
  std::vector<SkinController*> controllers;
  // The member list is already empty when the releases run.
  controllers.swap(m_controllers);
  for (SkinController* controller : controllers) controller->Release();
}

void SkinControllerManager::Synchronize() { ++m_synchronizes; }

void SkinControllerManager::DoSoftwareSkinning(CScheduler*) {
  ++m_softwareRuns;
  // One buffer serves all controllers in turn; its contents last until the next one is compiled.
  std::vector<float> palette;
  for (SkinController* controller : m_controllers) {
    const CSkeleton* skeleton = controller->GetSkeleton(0);
    if (skeleton == nullptr) continue;
    palette.resize(static_cast<size_t>(skeleton->GetJointCount()) * 16);
    skeleton->CompileSkinMatrixPalette(palette.data());
    controller->SetSkinMatrixPalette(palette.data(), skeleton->GetJointCount());
  }
}

}  // namespace KIV
