/*
 * Keeps reference-counted textures in a fixed row of slots and fills them from the default render
 * device. Each filled slot holds one reference, which is dropped when the slot is overwritten or
 * the manager destroyed.
 */
#include "renderlib/RenderTargetManager.h"

#include <string>

#include "genericlib/MemoryHelpers.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace RenderLib {

RenderTargetManager::~RenderTargetManager() {
  for (KIV::ITexture*& texture : m_targets) KIV::SafeRelease(texture);
}

KIV::ITexture* RenderTargetManager::GetTexture(int index) const {
  return index >= 0 && index < kTargetCount ? m_targets[index] : nullptr;
}

void RenderTargetManager::SetTexture(int index, KIV::ITexture* texture) {
  if (index < 0 || index >= kTargetCount) return;
  // The new reference is taken before the old one goes, so setting a slot to the texture it
  // already holds cannot destroy it.
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_targets[index]);
  m_targets[index] = texture;
}

void RenderTargetManager::CreateTargets(int count, KIV::uint32 width, KIV::uint32 height) {
  KIV::CRenderDevice* device = KIV::CRenderDevice::GetDefault();
  for (int i = 0; i < count && i < kTargetCount; ++i) {
    const std::string name = "RenderTarget" + std::to_string(i);
    KIV::ITexture* texture =
        device->CreateTexture(0, name.c_str(), width, height, 1, 0, KIV::CRenderDevice::kUsageRenderTarget);
    SetTexture(i, texture);
    // Gives up the creation reference; the slot's own then keeps the texture alive.
    KIV::SafeRelease(texture);
  }
}

PrivateRenderTargetManager* PrivateRenderTargetManager::GetShared() {
  // The initialiser runs once, so a null result would also be kept.
  static PrivateRenderTargetManager* shared = [] {
    PrivateRenderTargetManager* manager = MemNew<PrivateRenderTargetManager>();  // lives for the process
    if (manager != nullptr) manager->CreateTargets(7, 1280, 720);
    return manager;
  }();
  return shared;
}

}  // namespace RenderLib
