#pragma once
// RenderLib::PrivateRenderTargetManager: every shared render target of the world renderer, created once
// at start-up from the back-buffer size, the supersampling mode and "Data\RenderTargetConfiguration.xml",
// named in the engine and kept for the life of the process. It hands each render pass the set of
// targets its names resolve to, keeps the letter-boxed scene viewport, the per-viewport shadow maps
// and the depth copies passes ask for once per frame, and clears every target once after creation
// from the engine's synchronisation point.
//
// Target ids 0-64; GetShared is the process-wide manager. Configuration and creation run on the main
// thread at start-up; the rest on the thread that renders. No lock: target references are atomic.
#include <memory>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/RenderTargets.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/targets/RenderTargetConfiguration.h"
#include "renderlib/targets/RenderTargetInterface.h"

namespace KIV {
class CRenderDevice;
}

namespace RenderLib {

class PrivateRenderTargetManager : public RenderTargetInterface {
 public:
  static constexpr int kTargetCount = 65;

  // A 1024 x 576 configuration, supersampling 2, no targets, a new texture helper.
  PrivateRenderTargetManager();
  ~PrivateRenderTargetManager() override;
  PrivateRenderTargetManager(const PrivateRenderTargetManager&) = delete;
  PrivateRenderTargetManager& operator=(const PrivateRenderTargetManager&) = delete;

  // The process-wide manager, made on first use.
  static PrivateRenderTargetManager* GetShared();

  void Configure(const RenderTargetParams& params) override;
  // Creates every target; true at once when they exist. False when a creation fails (the targets are
  // then released, except where a shadow or bloom creation fails alone).
  bool CreateTargets(KIV::CEngine* engine) override;
  void SetCurrentSceneTarget(int index) override;
  void BuildTargetSet(int viewport, const RenderTargetNames& names, RenderTargetSet& out) override;
  const KIV::SViewport* GetViewport() const override { return &m_viewport; }
  void SetViewport(const KIV::SViewport& viewport) override { m_viewport = viewport; }
  void SetViewportCount(int count) override;
  int GetViewportCount() const override { return static_cast<int>(m_shadowMaps.size()); }
  void RequestSceneClear() override { m_bClearRequested = true; }
  void ResetDepthCopies() override;
  void BuildDepthCopies() override;
  void CopyDepth(int key, KIV::CRenderDeviceTargetContext* context) override;
  bool IsDepthCopyPending(int key) const override;
  KIV::TextureUtils* GetTextureUtils() const override { return m_pTextureUtils.get(); }
  // Null for an empty slot or an id outside 0-64.
  KIV::ITexture* GetTarget(int id) const override;
  void ApplyTargetSet(const RenderTargetSet& set, KIV::CRenderDeviceTargetContext* context) override;
  // Ignored for a viewport outside the count or a texture that is not a shadow target.
  void SetViewportShadowMap(int viewport, KIV::ITexture* texture, const KIV::ShadowmapShadingData& data) override;
  void ResetViewportShadowMaps() override;
  const RenderTargetConfiguration* GetConfiguration() const override { return &m_config; }
  bool CreateMenuReflectionTargets() override;
  void ReleaseMenuReflectionTargets() override;

  // Releases every slot, destroys the texture helper and clears the created flag.
  void ReleaseAll();
  // The one-time clear of every created target (the clear sync runs it).
  void ClearAllRenderTargets();

  // The clear sync is destroyed by the engine (or outlives a manager of a test): each side forgets the
  // other when it goes.
  void ForgetClearSync(const void* sync) {
    if (m_pClearSync == sync) m_pClearSync = nullptr;
  }

  bool AreTargetsCreated() const { return m_bTargetsCreated; }
  bool IsSceneClearRequested() const { return m_bClearRequested; }
  int GetCurrentSceneIndex() const { return m_iSceneIndex; }
  KIV::CEngine* GetEngine() const { return m_pEngine; }
  // The viewport's shadow textures (null outside the count).
  KIV::ITexture* GetViewportShadowTexture(int viewport, bool lowRes) const;
  // Callers of the 2D layer and the photo mode: the slot, target 0, the scene size.
  KIV::ITexture* GetTexture(int id) const { return GetTarget(id); }
  KIV::ITexture* GetMainTarget() const { return GetTarget(0); }
  void GetSize(KIV::uint32& width, KIV::uint32& height) const;
  // The scene viewport as the three 64-bit words a camera is set up with (x and y, width and height,
  // the depth range; the first value of each pair in the low half).
  const KIV::uint64* GetCameraSetup() const;
  // Replaces a slot (a reference is taken; null empties it): for tools and tests that build a world
  // over a few targets of their own.
  void SetTarget(int id, KIV::ITexture* texture);

 private:
  struct ViewportShadowMaps {
    KIV::ITexture* hiRes = nullptr;  // not counted: the slots own them
    KIV::ITexture* lowRes = nullptr;
    KIV::ShadowmapShadingData hiResData;
    KIV::ShadowmapShadingData lowResData;
  };
  struct DepthCopyEntry {
    int key = 0;
    bool done = false;
    KIV::ITexture* source = nullptr;  // not counted: the slots own them
    KIV::ITexture* colour = nullptr;
    KIV::ITexture* depth = nullptr;
  };

  KIV::CRenderDevice* Device() const;
  void Store(int id, KIV::ITexture* texture);
  void Reference(int id, int from);
  // The one-target creation: a 2D texture of the format and size in the slot; false (after
  // ReleaseAll) on failure.
  bool CreateTarget(int id, KIV::uint32 format, KIV::uint32 width, KIV::uint32 height, KIV::uint32 levels,
                    KIV::uint32 multisample, bool shared, const char* name);
  KIV::ITexture* MakeTexture2d(KIV::uint32 format, KIV::uint32 width, KIV::uint32 height, KIV::uint32 levels,
                               KIV::uint32 flags, KIV::uint32 multisample, const char* name);
  KIV::ITexture* MakeDepthStencil(KIV::uint32 width, KIV::uint32 height, KIV::uint32 flags, KIV::uint32 multisample,
                                  bool passDevice, const char* name);
  bool MakeDepth(int id, KIV::uint32 width, KIV::uint32 height, KIV::uint32 flags, const char* name);
  bool CreateTargetsWithDepth(const int* colourIds, int depthId, int count, KIV::uint32 colourFormat,
                              KIV::uint32 depthFormat, KIV::uint32 width, KIV::uint32 height, KIV::uint32 levels,
                              KIV::uint32 multisample, bool shared, const char* name);
  bool AcquireBackBuffers(KIV::CRenderDevice* device);
  bool CreateSceneTargets();
  bool CreateScreenshotTargets();
  bool CreateAuxiliaryTargets();
  bool CreateEnvironmentTargets();
  bool CreateShadowTargets();
  bool CreateBonnetTarget();
  bool CreateDynamicReflectionTargets();
  bool CreateAfterEffectTargets();
  bool CreateNightTargets();
  bool CreateRearViewTargets();
  bool CreateFlinx2dTargets();
  bool CreateHeightMapTargets();
  bool CreateRealTimeScreenTarget();
  // The group's size from its initial size; false when the group is absent or disabled.
  bool GroupSize(KIV::int32 group, KIV::uint32 initialW, KIV::uint32 initialH, KIV::uint32& w, KIV::uint32& h) const;
  DepthCopyEntry* FindDepthCopy(int key);
  const DepthCopyEntry* FindDepthCopy(int key) const;
  void ClearTarget(KIV::CRenderDeviceTargetContext& context, KIV::ITexture* colour, KIV::ITexture* depth,
                   KIV::uint32 flags, KIV::uint32 colourValue);

  KIV::CEngine* m_pEngine = nullptr;
  KIV::ITexture* m_targets[kTargetCount] = {};
  int m_pingPong[4] = {0, 1, 3, 4};
  int m_iSceneIndex = 0;
  int m_iSceneIndexFrame = 0;
  RenderTargetConfiguration m_config;
  KIV::SViewport m_viewport;
  std::vector<ViewportShadowMaps> m_shadowMaps;
  std::vector<DepthCopyEntry> m_depthCopies;  // sorted by key
  std::unique_ptr<KIV::TextureUtils> m_pTextureUtils;
  bool m_bClearRequested = false;
  bool m_bTargetsCreated = false;
  mutable KIV::uint64 m_cameraSetup[3] = {};
  void* m_pClearSync = nullptr;  // CClearRenderTargetsHelper::CClearRenderTargetsHelperSync, not owned
};

}  // namespace RenderLib
