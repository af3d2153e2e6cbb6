/*
 * Runs the 3D world behind the menus, from its registration with the world manager to its
 * rendering each frame. InitFromScene fills the file table, and Load takes its paths from that
 * table, so it has to come second. Load builds the configuration, then the scenes, then the
 * cameras, and announces the world last. After that, Update steps the animation kit behind the
 * base world's update, while Render wraps the base render in a temporary section mask that counts
 * itself down.
 */
#include "gclib/menuworld/MenuWorld.h"

#include <strings.h>

#include <algorithm>
#include <mutex>

#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Instancer.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/world/WorldConfigXml.h"

namespace {

const KIV::LogContext& MenuWorldLog() {
  static const KIV::LogContext log("/GAME3D/MENU_WORLD");
  return log;
}

// Registering is a side effect of constructing the global below during static initialisation, so
// no code has to call it.
struct MenuWorldRegistration {
  MenuWorldRegistration() { KIV::CWorldManager::Register(MenuWorld::kClassId, &MenuWorld::Create); }
};
const MenuWorldRegistration g_menuWorldRegistration;

// A null object or one without the property counts as not static; case is ignored, so "static"
// matches too.
bool IsStaticObject(const KIV::CObject3d* object) {
  const char* category = object != nullptr ? object->GetProperty("KIV_Category") : nullptr;
  return category != nullptr && strcasecmp(category, "Static") == 0;
}

}  // namespace

KIV::CWorld* MenuWorld::Create() { return KIV::NewObject<MenuWorld>(); }

// The labels go in here so that the table knows them before InitFromScene loads a descriptor into
// it.
MenuWorld::MenuWorld() : RenderLib::Base3dWorld("MenuWorld") {
  m_Files.AddLabel("EnvFile", "env");
  m_Files.AddLabel("SeqFile", "seq");
  m_Files.AddLabel("ScnFile0", "bin");
  m_Files.AddLabel("RenderPipeFile", "rpl");
  m_Files.AddLabel("AfxFlowFile", "afl");
  m_Files.AddLabel("WorldSettings", "xml");
}

MenuWorld::~MenuWorld() { KIV::SafeRelease(m_pEnvironmentCube); }

bool MenuWorld::InitFromScene(const char* scenePath) {
  // Cleared before the read, so it stays off even when the descriptor fails to load.
  m_bDynamicEnvMap = false;
  if (!m_Files.LoadFromScene(scenePath)) {
    MenuWorldLog().Warning("menu world: the scene descriptor \"%s\" cannot be read", scenePath != nullptr ? scenePath : "");
    return false;
  }
  return true;
}

std::string MenuWorld::ResolvedPath(const char* label) const { return m_Files.GetPath(label); }

bool MenuWorld::Load() {
  // A second call stops here, so scenes and cameras are not created twice.
  if (GetWorldConfig() != nullptr) return true;  // configured already
  const std::string settings = ResolvedPath("WorldSettings");
  const std::string environment = ResolvedPath("EnvFile");
  const std::string pipe = ResolvedPath("RenderPipeFile");
  // Without a descriptor the world would take the default configuration: it has none of its own.
  if (pipe.empty()) {
    MenuWorldLog().Warning("menu world: no \"RenderPipeFile\" in its scene descriptor");
    return false;
  }
  // The configuration is tested as well as the result because the scene loop below dereferences
  // it.
  if (!LoadConfiguration(pipe.c_str(), environment.c_str(), settings.c_str(), 1) || GetWorldConfig() == nullptr) {
    MenuWorldLog().Warning("menu world: no configuration from \"%s\"", pipe.c_str());
    return false;
  }
  const RenderLib::sWorldXmlConfigXML* config = GetWorldConfig();
  for (int i = 0; i < config->Scene.Count(); ++i) {
    const char* type = config->Scene[i].Type;
    // Records with a null or empty type make no scene.
    if (type != nullptr && type[0] != '\0') CreateScene(type, type, &GetCameras());
  }
  // Returns no result: a missing camera file falls back to the default camera and does not fail
  // the load.
  LoadCameras();
  m_bLoaded = true;
  MenuWorldLog().Info("menu world loaded: %d scenes from \"%s\"", GetSceneCount(), pipe.c_str());
  // Raised after the cameras are in place and m_bLoaded is set, so a listener finds the world
  // complete.
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent("MenuWorld/WorldLoaded", nullptr, nullptr);
  return true;
}

// The camera pointer doubles as the success flag: a failed read, a refused record or a record that
// yields no camera each leave it null, and null selects the manager's default setup.
void MenuWorld::LoadCameras() {
  cameralib::CZL_CameraSet::SZL_Params& set = m_Cameras.GetSetParams();
  XmlMetadataReader reader;
  auto* camera = static_cast<cameralib::CZL_Camera::SZL_Params*>(
      reader.ReadFile(kCameraFile, nullptr, cameralib::CZL_Camera::SZL_Params::GetMetadata()));
  if (camera != nullptr && !set.AddCamera(camera)) {
    // A refused record still belongs to this method, so it goes back through the instancer of its
    // own metadata; otherwise it would leak.
    if (const KIV::Metadata::Instancer* instancer = cameralib::CZL_Camera::SZL_Params::GetMetadata()->GetInstancer()) {
      instancer->Destroy(camera);
    }
    camera = nullptr;
  }
  if (camera != nullptr) {
    m_Cameras.TakeSet();
    // Only the pointer is cleared: the set has accepted the record by now, so it must not be
    // destroyed here.
    if (m_Cameras.GetChildCount() == 0) camera = nullptr;  // a record that makes no camera
  }
  if (camera == nullptr) {
    // The menus still show the rider: through the default camera of the manager.
    MenuWorldLog().Warning("menu world: %s gives no camera: the default menu camera is shown", kCameraFile);
    m_Cameras.Setup();
  }

  cameralib::CZL_AfxCategoryMng& categories = m_Cameras.GetAfxCategories();
  const std::string flow = ResolvedPath("AfxFlowFile");
  if (!flow.empty()) {
    // The parameter files the flow names sit beside it.
    const size_t slash = flow.find_last_of("\\/");
    // "Data\Menu\main.afl" gives "Data\Menu", without the trailing separator; a bare file name
    // gives "". The temporary string lives only until this call ends.
    categories.SetDataPath(slash != std::string::npos ? flow.substr(0, slash).c_str() : "");
    categories.SetNamePrefix("MenuWorld");
    if (!categories.LoadFile(flow.c_str())) {
      MenuWorldLog().Warning("menu world: %s (AfxFlowFile) cannot be read: no after-effect categories", flow.c_str());
    }
    categories.ResolveAll();
  }
  m_Cameras.BindAfxCategory(categories);
  // The manager's current category is the one its camera names.
  const cameralib::CZL_Camera* shown = m_Cameras.GetShownSimpleAnimatedCamera();
  if (shown != nullptr) m_Cameras.SetAfxCategory(shown->GetAfxVirtualCameraName());
  if (categories.GetCategoryCount() > 0) categories.Update();
  MenuWorldLog().Info("menu cameras: %d camera(s) from %s, %d after-effect categor(ies), shown camera %s category \"%s\"",
                      m_Cameras.GetChildCount(), kCameraFile, categories.GetCategoryCount(),
                      shown != nullptr ? "simple animated," : "none,",
                      shown != nullptr ? shown->GetAfxVirtualCameraName() : "");
}

int MenuWorld::Update(float& time, float& frameTime) {
  if (RenderLib::CWorldScene* reflection = FindScene(KIV::Hash64("Reflection"))) reflection->m_bResetReflections = true;
  const int answer = Base3dWorld::Update(time, frameTime);
  // Read after the base update, which gets frameTime by reference and may change it. A step of
  // -0.01 becomes 0, while 0.016 passes unchanged.
  m_fLastKitStep = std::max(frameTime, 0.0f);
  if (GCLib::IsAnimationKitStarted()) {
    // Held over both the step and the hand-over, so no other thread taking this lock gets in
    // between them.
    std::lock_guard<std::recursive_mutex> lock(GCLib::GetAnimationLock());
    if (AnimKit::ActorManager* actors = AnimKit::GetActorManager()) {
      actors->UpdateActorInstances(m_fLastKitStep);
      GCLib::AnimationHandOver::Run();
      const int animated = static_cast<int>(actors->GetNumActorInstances());
      if (animated != m_iKitInstances) {
        m_iKitInstances = animated;
        MenuWorldLog().Info("menu world: the animation kit steps %d actor instance(s)", animated);
      }
    }
  }
  return answer;
}

int MenuWorld::Render(KIV::CRenderDevice* device, void* viewport, float frameTime) {
  if (device != nullptr) {
    if (SettingsRecord* settings = GetSettingsRecord()) device->SetClearColor(settings->clearColor);
  }
  // The static models are looked up on the first frame and prepared from the next one on.
  if (!m_bStaticLookedUp) {
    // The first frame only sets the flag, so the prepared count is still 0 after it.
    m_bStaticLookedUp = true;
  } else {
    // Restarted each frame, so the count describes the last render and is not a running total.
    // Without a current camera 0 it stays 0.
    m_iPreparedModels = 0;
    KIV::TManager<KIV::CObject3d>& objects = GetObjects();
    for (int i = 0; i < objects.GetSize(); ++i) {
      const KIV::CObject3d* object = objects.GetAt(i);
      if (object != nullptr && object->GetClassID() == kInstancingLodClassId && IsStaticObject(object) &&
          GetCurrentCamera(0) != nullptr) {
        ++m_iPreparedModels;
      }
    }
  }
  // Sampled once, so the mask is restored exactly when it was applied, even if the counter changes
  // during the render. With a counter of 2, two frames render with mask 1 and are each set back to
  // 3; the third leaves the mask alone.
  const bool masked = m_iMaskFrames > 0;
  if (masked) SetRenderSectionMask(kMaskedSectionClassId, 1u);
  const int answer = Base3dWorld::Render(device, viewport, frameTime);
  if (masked) {
    SetRenderSectionMask(kMaskedSectionClassId, 3u);
    --m_iMaskFrames;
  }
  return answer;
}

void MenuWorld::ApplyViewportSettings(int viewport) {
  // The base goes first so that the fixed values below are the ones that remain.
  Base3dWorld::ApplyViewportSettings(viewport);
  for (int i = 0; i < GetSceneCount(); ++i) {
    RenderLib::CWorldScene* scene = GetSceneAt(i);
    RenderLib::CWorldScene::Viewport* view = scene != nullptr ? scene->GetViewportForUpdate(viewport) : nullptr;
    if (view == nullptr) continue;
    auto& settings = view->renderSettings;
    settings.enabled = true;
    settings.mode = 1;
    settings.scales[0] = 1.0f;
    settings.scales[1] = 0.0f;
    settings.scales[2] = 1.0f;
    settings.offsets[0] = settings.offsets[1] = 0.0f;
    settings.flag = 1;
    settings.secondFlag = 0;
  }
}

void MenuWorld::SetEnvironmentCube(KIV::ITexture* texture) {
  // The new reference is taken before the old one is dropped: setting the same texture again with
  // one reference left goes 1, 2, 1 instead of reaching 0 and destroying it. Null just drops the
  // held cube.
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_pEnvironmentCube);
  m_pEnvironmentCube = texture;
  // Set even when the texture is the same, and it stays set until ClearEnvironmentChanged.
  m_bEnvironmentChanged = true;
}
