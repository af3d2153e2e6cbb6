/*
 * Creates controllers by class identifier and manages what they hold. The shadow and skin classes
 * enter the registry during static initialisation, and ControllerManager::Create looks them up
 * there. Buffers and skeletons are reference counted: a slot takes its own reference when set and
 * gives it up when replaced or destroyed. The skin palette is a flat float array, 16 to a matrix.
 */
#include "kiv/render/Controller.h"

#include <cstring>

#include "kiv/render/Buffers.h"

namespace KIV {

namespace {
Controller* CreateShadowController() { return NewObject<ShadowInstanceBufferController>(); }
Controller* CreateSkinController() { return NewObject<SkinController>(); }
const bool g_shadowRegistered = [] {
  TRegistry<Controller, unsigned int>::Instance().Register(ShadowInstanceBufferController::kClassId,
                                                            &CreateShadowController);
  TRegistry<Controller, unsigned int>::Instance().Register(SkinController::kClassId, &CreateSkinController);
  return true;
}();
}  // namespace

Controller* ControllerManager::Create(uint32 classId) {
  return TRegistry<Controller, unsigned int>::Instance().Create(classId);
}

ShadowInstanceBufferController::~ShadowInstanceBufferController() {
  SafeRelease(m_buffers[0]);
  SafeRelease(m_buffers[1]);
}

void ShadowInstanceBufferController::SetBuffer(int slot, IVertexBuffer* buffer) {
  if (slot != 0 && slot != 1) return;
  // The new reference is taken before the old one is dropped, so setting the buffer already in the
  // slot cannot free it.
  if (buffer != nullptr) buffer->AddRef();
  SafeRelease(m_buffers[slot]);
  m_buffers[slot] = buffer;
}

void SkinController::SetSkinMatrixPalette(const float* matrices, int count) {
  // Counted before the checks, so clearing the palette also shows up as an update.
  ++m_updates;
  if (matrices == nullptr || count <= 0) {
    m_palette.clear();
    return;
  }
  m_palette.assign(matrices, matrices + static_cast<size_t>(count) * 16);
}

// Growing from 2 matrices to 4 makes matrices 2 and 3 identity. The pointer holds only until the
// palette is next resized or replaced. No update is counted here; the writer calls PaletteChanged
// when done.
float* SkinController::ResizePalette(int count) {
  if (count <= 0) {
    m_palette.clear();
    return nullptr;
  }
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const size_t old = m_palette.size() / 16;
  m_palette.resize(static_cast<size_t>(count) * 16);
  for (size_t i = old; i < static_cast<size_t>(count); ++i) std::memcpy(&m_palette[i * 16], kIdentity, sizeof kIdentity);
  return m_palette.data();
}

SkinController::~SkinController() {
  for (CSkeleton*& skeleton : m_skeletons) SafeRelease(skeleton);
}

void SkinController::SetSkeleton(int index, CSkeleton* skeleton) {
  if (index < 0 || index > 255) return;
  // Index 3 on an empty list makes four slots, the first three null. The limit of 255 above bounds
  // this growth.
  if (static_cast<size_t>(index) >= m_skeletons.size()) m_skeletons.resize(static_cast<size_t>(index) + 1, nullptr);
  if (skeleton != nullptr) skeleton->AddRef();
  SafeRelease(m_skeletons[static_cast<size_t>(index)]);
  m_skeletons[static_cast<size_t>(index)] = skeleton;
}

void SkinController::SetSkeleton(int index, const float* translations, int boneCount) {
  if (index < 0 || index > 255) return;
  CSkeleton* skeleton = NewObject<CSkeleton>();
  if (skeleton == nullptr) return;
  skeleton->SetJoints(translations, nullptr, boneCount);
  SetSkeleton(index, skeleton);
  // The slot now has its own reference, so the one from creation is dropped and the controller
  // alone keeps the skeleton alive.
  skeleton->Release();
}

const float* SkinController::GetPaletteMatrix(int index) const {
  return index >= 0 && index < GetPaletteSize() ? m_palette.data() + static_cast<size_t>(index) * 16 : nullptr;
}

// m_matrix has no initialiser of its own, so identity is set here.
AnimationController::AnimationController() : Controller(kClassId) {
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(m_matrix, kIdentity, sizeof m_matrix);
}

void AnimationController::SetMatrix(const float* matrix) {
  if (matrix != nullptr) std::memcpy(m_matrix, matrix, sizeof m_matrix);
}

}  // namespace KIV
