/*
 * Supplies view and projection matrices for two kinds of world, both through the same two camera
 * helpers. One kind looks its world and camera up again on each call, so it follows worlds being
 * added, removed or given another camera. The other acquires its texture and camera once in the
 * constructor and gives them back in the destructor, so its manager must outlive it.
 */
#include "flow/worlds/WorldInterfaces.h"

#include <cstdio>
#include <cstring>

#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/World.h"
#include "movieplayer/player/ZL_Z2dManager.h"

namespace {
KIV::GMatrix FromFloats(const float* m) {
  KIV::GMatrix out;
  // The source must hold as many floats as the matrix, since the copy size comes from the
  // destination.
  std::memcpy(out.m, m, sizeof out.m);
  return out;
}
}  // namespace

KIV::GMatrix CameraViewMatrix(KIV::CCamera* camera) {
  if (camera == nullptr) return KIV::GMatrix::IDENTITY;
  float view[16];
  camera->GetViewMatrix(view);
  return FromFloats(view);
}

KIV::GMatrix CameraProjectionMatrix(KIV::CCamera* camera) {
  if (camera == nullptr) return KIV::GMatrix::IDENTITY;
  if (camera->IsProjMatrixDirty()) camera->UpdateProjMatrix();
  return FromFloats(camera->GetProjMatrix());
}

KIV::CWorld* UIWorldInterface::GetWorld() {
  if (m_pEngine == nullptr) return nullptr;
  for (int i = 0; i < m_pEngine->GetWorldCount(); ++i) {
    KIV::CWorld* world = m_pEngine->GetWorldAt(i);
    if (world != nullptr && CObjectId(world->GetName()) == m_name) return world;
  }
  return nullptr;
}

KIV::CCamera* UIWorldInterface::Camera() {
  KIV::CWorld* world = GetWorld();
  return world != nullptr ? world->GetCurrentCamera() : nullptr;
}

KIV::GMatrix UIWorldInterface::GetViewMatrix() { return CameraViewMatrix(Camera()); }
KIV::GMatrix UIWorldInterface::GetProjectionMatrix() { return CameraProjectionMatrix(Camera()); }

RTWorldInterface::RTWorldInterface(CZL_Z2dManager* manager, const CObjectId& id) : m_id(id), m_pManager(manager) {
  const KIV::uint64 value = id.ToUInt64();
  char name[48];
  // Both halves print as signed numbers: 0x00000001FFFFFFFF gives "RT_Name_1-1". The longest
  // result, 30 characters, fits the buffer.
  std::snprintf(name, sizeof name, "RT_Name_%d%d", static_cast<int>(static_cast<KIV::uint32>(value >> 32)),
                static_cast<int>(static_cast<KIV::uint32>(value)));
  m_textureName = name;
  if (manager != nullptr) m_pTexture = manager->AcquireRenderTarget(kWidth, kHeight, name, id);
  // A texture exists only if the manager does, so this test covers both.
  m_pCamera = m_pTexture != nullptr ? manager->GetRenderTargetCamera(m_pTexture) : nullptr;
  if (m_pCamera == nullptr) {
    m_pCamera = KIV::NewObject<KIV::CCamera>(CZL_Z2dManager::kCameraClassId);
    m_bOwnsCamera = true;
  }
}

RTWorldInterface::~RTWorldInterface() {
  if (m_pManager != nullptr && m_pTexture != nullptr) m_pManager->ReleaseRenderTarget(m_pTexture);
  m_pTexture = nullptr;
  // A camera obtained from the manager is not released here.
  if (m_bOwnsCamera) KIV::SafeRelease(m_pCamera);
  m_pCamera = nullptr;
}
