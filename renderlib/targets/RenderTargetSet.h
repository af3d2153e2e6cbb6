#pragma once
// RenderLib::RenderTargetSet: the targets one render pass writes and reads, as the render-target
// manager resolves them from the pass's target names. Every texture member is a counted reference.
#include "kiv/core/Types.h"
#include "kiv/render/RenderTargets.h"

namespace KIV {
class ITexture;
}

namespace RenderLib {

// The values of a pass's five target names ("OutputRenderTarget", "OutputDepthTarget",
// "InputRenderTarget", "InputDepthTarget", "InputShadowMap").
struct RenderTargetNames {
  KIV::int32 output = 0;
  KIV::int32 outputDepth = 0;
  KIV::int32 input = 0;
  KIV::int32 inputDepth = 0;
  KIV::int32 inputShadowMap = 0;
};

// Colour target values.
enum eColorTargetName : KIV::int32 {
  kColorNull = 0,
  kColorDefault = 1,
  kColorDefaultNoAA = 2,
  kColorScreenshot = 3,
  kColorScreenshotIcon = 4,
  kColorEnvMap = 5,
  kColorHalfScene = 6,
  kColorHalfSceneAux = 7,
  kColorShadowMap = 8,
  kColorNoShadowMap = 9,
  kColorShadowMapLowRes = 10,
  kColorReflection = 11,
  kColorReflectionHiRes = 12,
  kColorNight = 13,
  kColorBonnet = 14,
  kColorGlows = 15,
  kColorHalo = 16,
  kColorRearView = 17,
  kColorInvertedDepth = 18,
  kColorBackBuffer = 19,
  kColorHeightmap = 20,
  kColorWaterDrop = 21,
  kColorDirt = 22,
  kColorRTScreen = 23,
};

// Depth target values.
enum eDepthTargetName : KIV::int32 {
  kDepthNull = 0,
  kDepthDefault = 1,
  kDepthDefaultNoAA = 2,
  kDepthEnvMap = 3,
  kDepthShadowMap = 4,
  kDepthShadowMapLowRes = 5,
  kDepthReflection = 6,
  kDepthNight = 7,
  kDepthHalfScene8 = 8,
  kDepthRearView = 9,
  kDepthHalfScene = 10,
};

// Shadow-map values.
enum eShadowMapName : KIV::int32 {
  kShadowMapNull = 1,
  kShadowMapDefault = 2,
  kShadowMapHiRes = 3,
  kShadowMapLowRes = 4,
};

class RenderTargetSet {
 public:
  static constexpr int kMaxColourTargets = 4;

  // All references null, the shading data reset, mode 3, no colour target.
  RenderTargetSet() = default;
  RenderTargetSet(const RenderTargetSet& other) { *this = other; }
  ~RenderTargetSet() { Release(); }
  // Counted copy: references on the source's targets first, then its own released.
  RenderTargetSet& operator=(const RenderTargetSet& other);
  // Its own references released, then the source's taken over; the source is left holding none.
  RenderTargetSet& operator=(RenderTargetSet&& other) noexcept;

  // Releases the colour targets, then the depth-stencil, the input colour, the input depth and the
  // shadow map, leaving each null.
  void Release();
  // Any colour target or the depth-stencil is set.
  bool HasTargets() const;
  // The colour targets and the depth-stencil of `other`, counted, in place of this set's: what a scene
  // compares the next set it binds with. Only the members that change are counted again; the other
  // members stay as they are (no copy of the shading data).
  void HoldOutputsOf(const RenderTargetSet& other);
  // The same colour targets and depth-stencil as `other`: the members HoldOutputsOf takes.
  bool SameOutputs(const RenderTargetSet& other) const;

  // The texture members in the order Release gives them back.
  static constexpr int kReferenceCount = kMaxColourTargets + 4;
  struct References {
    KIV::ITexture* at[kReferenceCount];
  };

  KIV::ITexture* colour[kMaxColourTargets] = {};
  KIV::ITexture* depthStencil = nullptr;
  KIV::ITexture* inputColour = nullptr;
  KIV::ITexture* inputDepth = nullptr;
  KIV::ITexture* shadowMap = nullptr;
  KIV::ShadowmapShadingData shading;
  KIV::int32 mode = 3;
  KIV::int32 colourCount = 0;

 private:
  // Every field of `other` into this one, the references as they are (no count taken or given).
  void CopyFields(const RenderTargetSet& other);
  References GetReferences() const;

  // The manager builds its sets in place and counts only the references that changed.
  friend class PrivateRenderTargetManager;
  // The texture members with the references they hold, each member left null without a count given
  // back: for CountReplacing, once they are written again.
  References TakeReferences();
  // After the texture members were written again without counting: a reference on each new one and
  // `before`'s given back, member by member, the ones a member kept costing nothing. Every new
  // reference is taken before any old one goes, so a texture only moving to another member stays.
  void CountReplacing(const References& before);
};

}  // namespace RenderLib
