#pragma once
// RenderLib::RenderTargetInterface: what worlds, scenes and render passes ask of the shared render
// targets. PrivateRenderTargetManager answers it.
#include "kiv/core/Types.h"

namespace KIV {
class CEngine;
class ITexture;
class TextureUtils;
class CRenderDeviceTargetContext;
struct SViewport;
struct ShadowmapShadingData;
}  // namespace KIV

namespace RenderLib {

class RenderTargetSet;
struct RenderTargetNames;
struct RenderTargetConfiguration;

// The set-up of the targets, read only while Configure runs.
struct RenderTargetParams {
  KIV::uint32 width = 0;  // back-buffer size
  KIV::uint32 height = 0;
  bool wide = false;
  bool force16x9 = false;          // heights become width x 9 / 16
  bool fixedInternalSize = false;  // the scene is 1024 x 576 whatever the back buffer
  bool noSupersampling = false;
  KIV::uint32 supersampling = 0;   // 0 none, 1 double width, 2 and 3 double both sides
  const char* configPath = nullptr;  // null: the built-in groups
};

class RenderTargetInterface {
 public:
  virtual ~RenderTargetInterface();

  virtual void Configure(const RenderTargetParams& params) = 0;
  virtual bool CreateTargets(KIV::CEngine* engine) = 0;
  virtual void SetCurrentSceneTarget(int index) = 0;
  virtual void BuildTargetSet(int viewport, const RenderTargetNames& names, RenderTargetSet& out) = 0;
  virtual const KIV::SViewport* GetViewport() const = 0;
  virtual void SetViewport(const KIV::SViewport& viewport) = 0;
  virtual void SetViewportCount(int count) = 0;
  virtual int GetViewportCount() const = 0;
  virtual void RequestSceneClear() = 0;
  virtual void ResetDepthCopies() = 0;
  virtual void BuildDepthCopies() = 0;
  virtual void CopyDepth(int key, KIV::CRenderDeviceTargetContext* context) = 0;
  virtual bool IsDepthCopyPending(int key) const = 0;
  virtual KIV::TextureUtils* GetTextureUtils() const = 0;
  virtual KIV::ITexture* GetTarget(int id) const = 0;
  virtual void ApplyTargetSet(const RenderTargetSet& set, KIV::CRenderDeviceTargetContext* context) = 0;
  virtual void SetViewportShadowMap(int viewport, KIV::ITexture* texture, const KIV::ShadowmapShadingData& data) = 0;
  virtual void ResetViewportShadowMaps() = 0;
  virtual const RenderTargetConfiguration* GetConfiguration() const = 0;
  virtual bool CreateMenuReflectionTargets() = 0;
  virtual void ReleaseMenuReflectionTargets();
};

}  // namespace RenderLib
