#include "animation/kit/AnimKitManager.h"

#include <cstdio>

#include "animation/actor/ActorManager.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/importer/Importer.h"
#include "animation/lod/LODGenerator.h"
#include "animation/mesh/SkinDeformers.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionManager.h"
#include "animation/mcore/Log.h"
#include "animation/recorder/Recorder.h"
#include "animation/wavelet/WaveletCache.h"

namespace AnimKit {
namespace {

AnimKitManager* g_animKit = nullptr;

}  // namespace

AnimKitManager::AnimKitManager() {
  m_versionString.Format("AnimKit v%d.%s Beta", m_highVersion, MinorText().AsChar());
  m_compilationDate = "Jan  8 2014";
}

AnimKitManager::~AnimKitManager() = default;

MCore::String AnimKitManager::MinorText() const {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.2f", 0.0);
  const char* begin = buffer;
  while (*begin == '0') {
    ++begin;
  }
  while (*begin == '.') {
    ++begin;
  }
  MCore::String text(begin);
  uint32_t length = text.GetLength();
  while (length > 0 && text[length - 1] == '0') {
    --length;
  }
  while (length > 0 && text[length - 1] == '.') {
    --length;
  }
  MCore::String result(text.AsChar(), length);
  return result.IsEmpty() ? MCore::String("0") : result;
}

void AnimKitManager::SetMediaRootFolder(const char* folder) {
  m_mediaRootFolder = folder;
  m_mediaRootFolder.Replace('/', '\\');
  const char last = m_mediaRootFolder.GetLastChar();
  if (!m_mediaRootFolder.IsEmpty() && last != '\\' && last != '/') {
    m_mediaRootFolder.Append('\\');
  }
}

void AnimKitManager::LogInfo() const {
  const MCore::String minor = MinorText();
  MCore::LogInfo("-----------------------------------------------");
  MCore::LogInfo("AnimKit - Information");
  MCore::LogInfo("-----------------------------------------------");
  MCore::LogInfo("Version:          v%d.%s", m_highVersion, minor.AsChar());
  MCore::LogInfo("Version string:   %s", m_versionString.AsChar());
  MCore::LogInfo("Compilation date: %s", m_compilationDate.AsChar());
  MCore::LogInfo("OpenMP supported: Yes");
  MCore::LogInfo("-----------------------------------------------");
}

bool InitializeAnimKit() {
  if (g_animKit) {
    return true;
  }
  // Published before any sub-manager exists: their constructors reach the root object.
  g_animKit = new AnimKitManager();
  // The sub-managers in their order: importer (600), actor manager (603), motion manager (312),
  // LOD generator (602), event manager (308), soft-skin manager (203), wavelet cache (575),
  // blend-setup manager (551), recorder (609). Those that are not part of the kit yet stay null.
  // Motions and the event manager are destroyed around the actor manager (see shutdown).
  g_animKit->SetImporter(new Importer());
  g_animKit->SetActorManager(new ActorManager());
  g_animKit->SetMotionManager(new MotionManager());
  g_animKit->SetLODGenerator(new LODGenerator());
  g_animKit->SetEventManager(new EventManager());
  g_animKit->SetSoftSkinManager(new SoftSkinManager());
  g_animKit->SetWaveletCache(new WaveletCache());
  g_animKit->SetBlendSetupManager(new BlendSetupManager());
  g_animKit->SetRecorder(new Recorder());
  g_animKit->SetGlobalTimeFactor(1.0f);
  g_animKit->LogInfo();
  return true;
}

void ShutdownAnimKit() {
  AnimKitManager* kit = g_animKit;
  if (!kit) {
    return;
  }
  // Order: motion manager, blend-setup manager, importer, LOD generator, actor manager, event
  // manager, soft-skin manager, wavelet cache, recorder. The actor manager deletes the remaining
  // instances and actors, whose destructors still reach the root object.
  delete kit->m_motionManager;
  kit->m_motionManager = nullptr;
  // Its instances leave the actor instances that use them before those go with the actor manager.
  delete kit->m_blendSetupManager;
  kit->m_blendSetupManager = nullptr;
  delete kit->m_importer;
  kit->m_importer = nullptr;
  // The generator unregisters its work actor, so it goes before the actor manager.
  delete kit->m_lodGenerator;
  kit->m_lodGenerator = nullptr;
  delete kit->m_actorManager;
  kit->m_actorManager = nullptr;
  delete kit->m_eventManager;
  kit->m_eventManager = nullptr;
  delete kit->m_softSkinManager;
  kit->m_softSkinManager = nullptr;
  delete kit->m_waveletCache;
  kit->m_waveletCache = nullptr;
  delete kit->m_recorder;
  kit->m_recorder = nullptr;
  kit->m_mediaRootFolder.Clear();
  kit->m_compilationDate.Clear();
  kit->m_versionString.Clear();
  delete kit;
  g_animKit = nullptr;
}

AnimKitManager* GetAnimKitManager() { return g_animKit; }

ActorManager* GetActorManager() { return g_animKit ? g_animKit->GetActorManager() : nullptr; }

}  // namespace AnimKit
