/*
 * Keeps the inputs of the heat-shimmer material: textures by reference count through Hold,
 * released in the destructor, and the world matrix by copy.
 */
#include "kiv/render/HeatDistorsionMaterial.h"

#include <cstring>

namespace KIV {

namespace {
// The new texture gains its reference before the old one loses its own, so an object kept alive
// only through the old texture survives the swap. Null empties the slot.
void Hold(ITexture*& slot, ITexture* texture) {
  if (slot == texture) return;
  if (texture != nullptr) texture->AddRef();
  SafeRelease(slot);
  slot = texture;
}
}  // namespace

IHeatDistorsionMaterial::~IHeatDistorsionMaterial() {
  SafeRelease(m_noise[0]);
  SafeRelease(m_noise[1]);
  SafeRelease(m_mask);
  SafeRelease(m_scene);
  SafeRelease(m_depth);
}

void IHeatDistorsionMaterial::SetNoiseTextures(ITexture* first, ITexture* second) {
  Hold(m_noise[0], first);
  Hold(m_noise[1], second);
}

void IHeatDistorsionMaterial::SetMaskTexture(ITexture* mask) { Hold(m_mask, mask); }
void IHeatDistorsionMaterial::SetSceneTexture(ITexture* scene) { Hold(m_scene, scene); }
void IHeatDistorsionMaterial::SetSceneDepth(ITexture* depth) { Hold(m_depth, depth); }

void IHeatDistorsionMaterial::SetWorldTransform(const float* matrix) { std::memcpy(m_world, matrix, sizeof m_world); }

}  // namespace KIV
