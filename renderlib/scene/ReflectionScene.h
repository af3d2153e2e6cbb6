#pragma once
// RenderLib::CReflectionScene: renders its passes once from the reflection camera into the dynamic-
// reflection targets, adds the clouds' shadows to the reflection's alpha and hands the result to the
// device as the dynamic reflection map of the scenes rendered after it.
#include "kiv/core/Hash.h"
#include "kiv/core/Types.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/RenderDevice.h"
#include "renderlib/scene/WorldScene.h"

namespace KIV {
class AFX_EffectBased_DepthInverter;
class CIndexBuffer;
class IVertexBuffer;
class ITexture;
}  // namespace KIV

namespace RenderLib {

class CReflectionScene : public CWorldScene {
 public:
  static constexpr KIV::uint32 kClassId = KIV::Hash32("Reflection");
  // The texture sets by quality: colour, depth-stencil, low resolution, linear depth.
  static constexpr int kBestTargets[4] = {28, 29, 31, 30};
  static constexpr int kNormalTargets[4] = {23, 25, 27, 26};
  static constexpr KIV::uint32 kCloudShadowUVParam = 0x569575EDu;

  CReflectionScene();
  ~CReflectionScene() override;
  // False without the "DynamicReflection" targets or the depth inverter; "BestReflection" (any
  // case) takes the best set, anything else the normal one.
  bool Initialize(KIV::CRenderDevice* device, KIV::CThreadManager* threads, PrivateRenderTargetManager* targets,
                  Base3dWorld* world, const char* params) override;
  // A pending quality request swaps the texture set.
  int UpdateSections() override;
  int Render(KIV::CRenderDevice* device, float time, float frameTime) override;

  // 1 best, 2 normal; applied at the next UpdateSections.
  void RequestQuality(int quality) { m_requestedQuality = quality; }
  int GetQuality() const { return m_quality; }
  int GetRequestedQuality() const { return m_requestedQuality; }
  KIV::ITexture* GetTexture(int which) const { return which >= 0 && which < 4 ? m_textures[which] : nullptr; }
  int GetTextureId(int which) const { return which >= 0 && which < 4 ? m_textureIds[which] : -1; }
  // The clouds' shadows: buffer capacity in clouds, vertices and indices drawn last.
  int GetCloudShadowCapacity() const { return m_shadowCapacity; }
  KIV::IVertexBuffer* GetCloudShadowVertices() const { return m_pShadowVertices; }
  KIV::CIndexBuffer* GetCloudShadowIndices() const { return m_pShadowIndices; }
  int GetCloudShadowDraws() const { return m_shadowDraws; }
  void SetSceneBox(const KIV::CAABoundingBox& box) {
    m_sceneBox = box;
    m_bRecomputeUV = true;
  }
  // Capacity for c clouds: the next power of two (4 vertices and 6 indices each); false when the
  // buffers cannot be made.
  bool ReserveCloudShadows(KIV::CRenderDevice* device, int clouds);

 private:
  void TakeTextures(int quality);
  void ReleaseTextures();
  void DrawCloudShadows(KIV::CRenderDevice* device);

  KIV::AFX_EffectBased_DepthInverter* m_pDepthInverter = nullptr;  // counted
  KIV::ITexture* m_textures[4] = {nullptr, nullptr, nullptr, nullptr};  // counted
  int m_textureIds[4] = {-1, -1, -1, -1};
  bool m_bFirstRender = false;
  int m_quality = 0;
  int m_requestedQuality = 0;
  bool m_bRecomputeUV = true;
  KIV::CAABoundingBox m_sceneBox;
  KIV::IVertexBuffer* m_pShadowVertices = nullptr;  // counted
  KIV::CIndexBuffer* m_pShadowIndices = nullptr;    // counted
  int m_shadowCapacity = 0;
  int m_shadowDraws = 0;
  std::vector<KIV::CRenderDevice::Vertex2d> m_shadowQuads;  // the shadows' corners, kept between frames
};

}  // namespace RenderLib
