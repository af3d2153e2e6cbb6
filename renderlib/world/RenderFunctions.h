#pragma once
// The render functions a world configuration places before or after a scene or a render section,
// registered under KIV::Hash32 of their names: "InvalidateAllTextureBlits", "LastBeforeAfterFX",
// "ParticleToTexturePrerender", "ParticleToTexturePostRender".
#include "kiv/core/Hash.h"
#include "renderlib/RenderFunction.h"

namespace RenderLib {

// The depth copies of the world's render targets are due again (once a frame).
class Class_InvalidateAllTextureBlits : public IRenderFunction {
 public:
  static constexpr KIV::uint32 kClassId = KIV::Hash32("InvalidateAllTextureBlits");
  KIV::uint32 GetClassId() const override { return kClassId; }
  int Execute(KIV::CRenderDevice* device) override;
};

// Resolves the scene before the after-effects read it.
class Class_LastBeforeAfterFX : public IRenderFunction {
 public:
  static constexpr KIV::uint32 kClassId = KIV::Hash32("LastBeforeAfterFX");
  static constexpr KIV::uint32 kResolve = 0x10007;
  KIV::uint32 GetClassId() const override { return kClassId; }
  int Execute(KIV::CRenderDevice* device) override;
};

// Before particles are drawn into a texture: the scene depth copied (depth copy 1) with blending off,
// then the colour cleared to opaque black.
class Class_ParticleToTexturePrerender : public IRenderFunction {
 public:
  static constexpr KIV::uint32 kClassId = KIV::Hash32("ParticleToTexturePrerender");
  static constexpr int kBlendState = 33;
  KIV::uint32 GetClassId() const override { return kClassId; }
  int Execute(KIV::CRenderDevice* device) override;
};

class Class_ParticleToTexturePostRender : public IRenderFunction {
 public:
  static constexpr KIV::uint32 kClassId = KIV::Hash32("ParticleToTexturePostRender");
  static constexpr KIV::uint32 kResolve = 2;
  KIV::uint32 GetClassId() const override { return kClassId; }
  int Execute(KIV::CRenderDevice* device) override;
};

// Enters the four creators (start-up does it).
void RegisterRenderFunctions();

}  // namespace RenderLib
