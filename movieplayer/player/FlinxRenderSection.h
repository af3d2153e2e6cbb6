#pragma once
// The render sections through which other worlds draw the 2D manager's front renderer
// (FlinxRenderSection) and background renderer (FlinxBackgroundRenderSection) inside their passes.
#include "genericlib/CObjectId.h"
#include "renderlib/WorldRenderSection.h"

namespace KIV {
class CCamera;
}
namespace UI {
class MT_Renderer;
}

class FlinxRenderSection : public RenderLib::CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = 0x63FCDDE2u;

  FlinxRenderSection();
  ~FlinxRenderSection() override;

  // Finds the renderer by its key in the 2D manager (none: the section draws nothing) and makes the
  // section's orthographic camera over the 2D view.
  int Initialize(KIV::CRenderDevice* device, RenderLib::Base3dWorld* world) override;
  // Draws the renderer with the section's camera over the device's current target; 1.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;

  UI::MT_Renderer* GetRenderer() const { return m_pRenderer; }
  KIV::CCamera* GetCamera() const { return m_pCamera; }

  // Enters both kinds in the render-section registry (once per process).
  static void RegisterCreators();

 protected:
  FlinxRenderSection(KIV::uint32 classId, const KIV::CObjectId& rendererKey);

 private:
  KIV::CObjectId m_rendererKey;
  KIV::CCamera* m_pCamera = nullptr;
  UI::MT_Renderer* m_pRenderer = nullptr;
};

class FlinxBackgroundRenderSection : public FlinxRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = 0x4EC230BEu;
  FlinxBackgroundRenderSection();
};
