#pragma once
// KIV::CRenderDeviceStateContext and KIV::CRenderDeviceTargetContext: scoped changes of the render
// device's states and targets. A state context opened with push saves the states and restores them
// when it closes; a target context saves the target set (while fewer than ten sets are saved) and
// restores it when it closes.
#include "kiv/core/Types.h"

namespace KIV {

class CRenderDevice;
class ITexture;

// Render-state groups.
enum eRenderStateGroup : int { eRenderStateBlend = 0, eRenderStatePixelTest = 1, eRenderStateMisc = 2 };
// The misc state that holds the texture of the next draw.
inline constexpr int kMiscTexture = 62;
// Samplers of textured draws.
enum eSamplerState : int { MinMagMip_Linear_UVW_Clamp = 0, MinMagMip_Point_UVW_Clamp = 1 };

class KIV_API CRenderDeviceStateContext {
 public:
  CRenderDeviceStateContext(CRenderDevice* device, bool push);
  ~CRenderDeviceStateContext();
  CRenderDeviceStateContext(const CRenderDeviceStateContext&) = delete;
  CRenderDeviceStateContext& operator=(const CRenderDeviceStateContext&) = delete;

  void SetRenderState(int group, int number, uint32 value);
  void SetTexture(int group, int number, ITexture* texture);
  CRenderDevice* GetDevice() const { return m_device; }
  void Close();

 private:
  CRenderDevice* m_device;
  bool m_pushed;
};

class KIV_API CRenderDeviceTargetContext {
 public:
  explicit CRenderDeviceTargetContext(CRenderDevice* device);
  ~CRenderDeviceTargetContext();
  CRenderDeviceTargetContext(const CRenderDeviceTargetContext&) = delete;
  CRenderDeviceTargetContext& operator=(const CRenderDeviceTargetContext&) = delete;

  // The texture becomes target 0 and the other targets are cleared.
  void SetOnlyTarget(ITexture* texture);
  // Colour targets 0 .. count-1 (the others cleared) and the depth-stencil surface (null: none).
  void SetRenderTargets(ITexture* const* colours, int count, ITexture* depthStencil, int flags);
  CRenderDevice* GetDevice() const { return m_device; }
  void Close();

 private:
  CRenderDevice* m_device;
  bool m_saved = false;
};

}  // namespace KIV
