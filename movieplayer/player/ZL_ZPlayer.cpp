#include "movieplayer/player/ZL_ZPlayer.h"

#include "kiv/render/ThreadWorldHelper.h"
#include "kiv/render/World.h"
#include "movieplayer/player/ZL_Z2dManager.h"

#include <cstring>

#include "gamelibs/util/PathCompare.h"
#include "genericlib/text/TextLib.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "ui/textures/TextureManager.h"
#include "ui/textures/TextureManagerAsyncLoader.h"

namespace {
bool g_asyncTextureLoading = false;

// The name with "/" turned into "\"; false when it is longer than a path may be.
bool NormalisePath(const char* name, char* out) {
  const std::size_t length = std::strlen(name);
  if (length > CZL_ZPlayer::kMaxPathLength) return false;
  for (std::size_t i = 0; i <= length; ++i) out[i] = name[i] == '/' ? '\\' : name[i];
  return true;
}
}  // namespace

void CZL_ZPlayer::SetAsyncTextureLoading(bool on) { g_asyncTextureLoading = on; }
bool CZL_ZPlayer::IsAsyncTextureLoading() { return g_asyncTextureLoading; }

CZL_ZPlayer::CZL_ZPlayer(KIV::CEngine* engine) : m_pEngine(engine) {
  m_shared.Reserve(16);
  TextLib::SetTextFolder("Text\\");
  KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  if (g_asyncTextureLoading) m_pAsyncLoader = new UI::TextureManagerAsyncLoader(device, "ZPlayer Async Texture Loader");
  m_pTextures = new UI::TextureManager(device, "ZPlayer", m_pAsyncLoader);
  m_p2dManager = dynamic_cast<CZL_Z2dManager*>(KIV::CWorldManager::Create(CZL_Z2dManager::kClassId));
  if (m_p2dManager == nullptr) {
    ZPlayerLog().Error("the 2D manager cannot be created");
  } else {
    m_p2dManager->Init(engine);
    m_p2dManager->SetPlayer(this);
    if (engine != nullptr && !KIV::CThreadWorldHelper<KIV::SWorldHelper>::Post(m_p2dManager, engine, 1)) {
      ZPlayerLog().Error("the 2D manager cannot join the engine's worlds");
    } else {
      ZPlayerLog().Info("the 2D manager is made with its %d renderers", m_p2dManager->GetRendererCount());
    }
  }
}

CZL_ZPlayer::~CZL_ZPlayer() {
  // The texture managers of the movies and of the player tell the loader when they go, so the
  // loader is deleted after them.
  while (!m_shared.IsEmpty()) {
    CZL_ZFlashFile* file = m_shared[0];
    m_shared.EraseAt(0);
    delete file;
  }
  delete m_pTextures;
  m_pTextures = nullptr;
  delete m_pAsyncLoader;
  m_pAsyncLoader = nullptr;
  m_textDictionaries.UnloadAll();
  if (m_p2dManager != nullptr) {
    m_p2dManager->SetPlayer(nullptr);
    // The engine lets the manager go at its next synchronisation point; the helper holds it until then.
    if (m_pEngine != nullptr) KIV::CThreadWorldHelper<KIV::SWorldHelper>::Post(m_p2dManager, m_pEngine, 0);
    KIV::SafeRelease(m_p2dManager);
  }
}

CZL_ZFlashFile* CZL_ZPlayer::LoadSharedFlashFile(const char* name) {
  char path[kMaxPathLength + 1];
  if (name == nullptr || !NormalisePath(name, path)) return nullptr;
  for (CZL_ZFlashFile* file : m_shared) {
    if (!ComparePathsNoCase(file->GetName(), path)) continue;
    if (file->IsLoading()) {
      ZPlayerLog().Error("%s imports itself through the movies it imports", path);
      return nullptr;
    }
    file->SetSharedRefCount(file->GetSharedRefCount() + 1);
    return file;
  }
  auto* file = new CZL_ZFlashFile(this, m_iNextFileNumber);
  // Listed while its first frame plays, so that an import of itself finds it and binds nothing.
  file->SetLoading(true);
  file->SetSharedRefCount(1);
  if (!file->Open(path)) {
    delete file;
    return nullptr;
  }
  m_shared.PushBack(file);
  ++m_iNextFileNumber;
  file->SetAlwaysStep(true);
  file->Update(0.0001f);
  file->SetLoading(false);
  return file;
}

bool CZL_ZPlayer::ReleaseSharedFlashFile(const char* name) {
  char path[kMaxPathLength + 1];
  if (name == nullptr || !NormalisePath(name, path)) return false;
  for (int i = 0; i < m_shared.Count(); ++i) {
    CZL_ZFlashFile* file = m_shared[i];
    if (!ComparePathsNoCase(file->GetName(), path)) continue;
    file->SetSharedRefCount(file->GetSharedRefCount() - 1);
    if (file->GetSharedRefCount() <= 0) {
      m_shared.EraseAt(i);
      delete file;
    }
    return true;
  }
  return false;
}
