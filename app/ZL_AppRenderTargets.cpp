// The application's shared render targets: the set-up record from the render device and the
// options, handed to the render-target manager, which then creates the targets with the engine.
#include <cstdio>
#include <cstdlib>

#include "app/VEKSettings.h"
#include "app/ZL_App.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "launcher/Vestibule.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "os/MessageBoxOs.h"
#include "renderlib/targets/RenderTargetManager.h"

namespace {

const KIV::LogContext& AppTargetsLog() {
  static const KIV::LogContext log("/GAME/APP");
  return log;
}

constexpr const char* kRenderTargetConfigurationFile = "Data\\RenderTargetConfiguration.xml";
constexpr const char* kVideoDeviceOutOfMemory =
    "Out of memory initializing the video device.\n"
    "Please reduce game settings (screen resolution, FSAA and/or Graphics options).";

// The options' multisample level, or the launcher's quality as a level when there are no options yet.
KIV::uint32 AppMultisampleLevel() {
  if (const CVEKSettings* options = CVEKSettings::GetInstance()) {
    return static_cast<KIV::uint32>(options->GetGraphics().multisampleLevel);
  }
  int quality = 0;
  if (!GetVideoMultiSampleQuality(&quality)) quality = 0;
  return static_cast<KIV::uint32>(MapMultiSampleQuality(quality));
}

}  // namespace

bool CZL_App::InitRenderTargets() {
  RenderLib::RenderTargetManager* targets = RenderLib::RenderTargetManager::GetInstance();
  if (targets == nullptr) return false;
  // An engine without a render device (tools, tests of the shell) has nothing to draw into.
  if (m_pEngine == nullptr || !m_pEngine->HasRenderDevice()) {
    AppTargetsLog().Warning("no render device: the shared render targets are not created");
    return true;
  }
  KIV::SEngineParams device;
  m_pEngine->GetEngineParameters(device);
  RenderLib::RenderTargetParams params;
  params.width = device.m_uWidth;
  params.height = device.m_uHeight;
  params.wide = device.m_bWideScreen != 0;
  params.force16x9 = true;
  params.fixedInternalSize = device.m_bFixedInternalSize != 0;
  params.noSupersampling = false;
  params.supersampling = AppMultisampleLevel();
  params.configPath = kRenderTargetConfigurationFile;
  targets->Configure(params);
  return targets->CreateTargets(m_pEngine);
}

void CZL_App::StartRenderTargets() {
  if (InitRenderTargets()) return;
  AppTargetsLog().Error("the render targets cannot be created: %s", kVideoDeviceOutOfMemory);
  const char* caption = m_pEngine != nullptr ? m_pEngine->GetProductName().c_str() : "";
  os::ShowMessageBox(caption, kVideoDeviceOutOfMemory, os::kMessageBoxOk);
  std::fflush(nullptr);
  // As the original ends its process at once: no destructor, no frame.
  std::_Exit(-1);
}

void CZL_App::HandRenderTargetsTo2dManager() {
  CZL_Z2dManager* world = m_pPlayer ? m_pPlayer->Get2dManager() : nullptr;
  if (world == nullptr) return;
  const RenderLib::PrivateRenderTargetManager* targets = RenderLib::PrivateRenderTargetManager::GetShared();
  if (targets != nullptr) {
    // Missing targets (no render device) leave the manager drawing into the device's own target.
    world->SetAntialiasedTargets(targets->GetTarget(8), targets->GetTarget(9));
    world->SetPlainTargets(targets->GetTarget(10), targets->GetTarget(11));
    world->SetExtraTargets(targets->GetTarget(4), targets->GetTarget(5));
    world->SetSceneTexture(targets->GetTarget(3), targets->GetViewportCount(), 0);
  }
  world->SetupCamera();
}
