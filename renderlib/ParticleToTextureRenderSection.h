#pragma once
// RenderLib::ParticleToTextureRenderSection: draws the particles into a texture of their own; the
// bloom pass takes that texture as a source only in frames where the section drew.
#include "renderlib/WorldRenderSection.h"

namespace RenderLib {

class ParticleToTextureRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kParticleToTexture;

  explicit ParticleToTextureRenderSection(const char* name) : CWorldRenderSection(name, kClassId) {}

  bool WasRenderedThisFrame() const { return m_bRenderedThisFrame; }
  void SetRenderedThisFrame(bool rendered) { m_bRenderedThisFrame = rendered; }

 private:
  bool m_bRenderedThisFrame = false;
};

}  // namespace RenderLib
