/*
 * Draws one of the 2D manager's renderers inside a pass of another world. Initialize looks the
 * renderer up by the key given at construction and sets up an orthographic camera; Render puts
 * that camera in place of the pass's own, draws, and hands the pass its camera back. The two
 * section classes differ only in class id and renderer key, and RegisterCreators enters a creator
 * for each.
 */
#include "movieplayer/player/FlinxRenderSection.h"

#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "ui/render/MT_Renderer.h"

FlinxRenderSection::FlinxRenderSection() : FlinxRenderSection(kClassId, CZL_Z2dManager::kFrontRenderer) {}

FlinxRenderSection::FlinxRenderSection(KIV::uint32 classId, const KIV::CObjectId& rendererKey)
    : RenderLib::CWorldRenderSection("", classId), m_rendererKey(rendererKey) {}

// The camera is the section's own; the renderer is only borrowed and is not released here.
FlinxRenderSection::~FlinxRenderSection() { KIV::SafeRelease(m_pCamera); }

FlinxBackgroundRenderSection::FlinxBackgroundRenderSection()
    : FlinxRenderSection(kClassId, CZL_Z2dManager::kBackgroundRenderer) {}

int FlinxRenderSection::Initialize(KIV::CRenderDevice* device, RenderLib::Base3dWorld* world) {
  CZL_Z2dManager* manager = CZL_Z2dManager::GetInstance();
  // Render uses this stored pointer, so a renderer that changes in the manager is noticed only at
  // the next Initialize.
  m_pRenderer = manager != nullptr ? manager->GetRenderer(m_rendererKey) : nullptr;
  // A repeated Initialize keeps the camera and only sets its values again.
  if (m_pCamera == nullptr) m_pCamera = KIV::CCameraManager::Create(CZL_Z2dManager::kCameraClassId, 0);
  if (m_pCamera != nullptr) {
    m_pCamera->SetOrthographic(0.0f, 0.0f, CZL_ZPlayerCfg::GetViewWidth(), CZL_ZPlayerCfg::GetViewHeight(), 0.0f, 1.0f);
    m_pCamera->SetCoordSystemType(0);
    m_pCamera->SetLocalMatrix(KIV::GMatrix::IDENTITY.m[0]);
  }
  return RenderLib::CWorldRenderSection::Initialize(device, world);
}

int FlinxRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int, const KIV::uint8*, int, float,
                               float) {
  if (device == nullptr) return 1;
  // The pass's camera is closed before the section's camera opens, and opened again at the end, so
  // that the caller goes on with its own.
  if (camera != nullptr) camera->EndUpdate(device);
  if (m_pCamera != nullptr) {
    KIV::uint32 width = 0, height = 0;
    device->GetTargetSize(width, height);
    // The viewport follows the target on every call while the projection keeps the configured view
    // size, so the picture is scaled: a view 1280 wide on a target 640 wide is drawn at half
    // width.
    m_pCamera->SetViewport(0, 0, static_cast<int>(width), static_cast<int>(height), 0.0f, 1.0f);
    m_pCamera->BeginUpdate(device);
  }
  device->SetTransform(0, KIV::GMatrix::IDENTITY.m[0]);
  if (m_pRenderer != nullptr) {
    // The context's block ends before the cameras are switched back.
    KIV::CRenderDeviceStateContext context(device, false);
    m_pRenderer->Render(context, m_pCamera, 0);
  }
  if (m_pCamera != nullptr) m_pCamera->EndUpdate(device);
  if (camera != nullptr) camera->BeginUpdate(device);
  return 1;
}

namespace {
RenderLib::CWorldRenderSection* NewFront() { return MemNew<FlinxRenderSection>(); }
RenderLib::CWorldRenderSection* NewBackground() { return MemNew<FlinxBackgroundRenderSection>(); }
}  // namespace

void FlinxRenderSection::RegisterCreators() {
  // The static runs this once; a missing registry is remembered too, so the registry must exist at
  // the first call.
  static const bool registered = [] {
    RenderLib::CWorldRenderSection::Registry* registry = RenderLib::CWorldRenderSection::GetRegistry();
    if (registry == nullptr) return false;
    registry->Register(kClassId, &NewFront);
    registry->Register(FlinxBackgroundRenderSection::kClassId, &NewBackground);
    return true;
  }();
  (void)registered;
}
