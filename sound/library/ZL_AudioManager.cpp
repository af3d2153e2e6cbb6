#include "sound/library/ZL_AudioManager.h"

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/engine/Engine.h"
#include "sound/library/AudioManagerSettings.h"
#include "sound/library/ZL_Mixer.h"

namespace {
CZL_AudioManager* g_audioManager = nullptr;
}

bool CZL_AudioManager::InitManager(KIV::CEngine* engine, bool bCheck) {
  const bool fresh = bCheck || g_audioManager == nullptr;
  SoundCheck(bCheck && g_audioManager != nullptr, "CZL_AudioManager::InitManager", "already instanced singleton");
  KIV::CAudioDevice* device = engine != nullptr ? engine->GetAudioDevice() : nullptr;
  SetSoundDevice(device);
  if (device == nullptr || device->IsMuted()) g_bAudioDisabled = true;

  XmlMetadataReader reader;
  auto* settings = static_cast<CZL_AudioManagerSettings*>(
      reader.ReadFile(kSettingsFile, nullptr, CZL_AudioManagerSettings::GetMetadata()));
  if (settings == nullptr) {
    g_bAudioDisabled = true;
  } else {
    // A second call with bCheck keeps the first manager: the mixer's channels are what the game holds.
    if (g_audioManager == nullptr) g_audioManager = new CZL_AudioManager(*settings);
    MemDeleteTagged(settings, 0, "", 0, "");
  }
  return !g_bAudioDisabled && fresh;
}

CZL_AudioManager* CZL_AudioManager::GetInstance() { return g_audioManager; }

void CZL_AudioManager::DestroyInstance() {
  delete g_audioManager;
  g_audioManager = nullptr;
}

CZL_AudioManager::CZL_AudioManager(const CZL_AudioManagerSettings& settings) : m_mixer(new CZL_Mixer(settings)) {}

CZL_AudioManager::~CZL_AudioManager() { delete m_mixer; }

KIV::SListener* CZL_AudioManager::GetListener() const {
  KIV::CAudioDevice* device = GetSoundDevice();
  return device != nullptr ? &device->GetListener() : nullptr;
}

void CZL_AudioManager::Update(int /*elapsedMs*/) {
  // Stream players join here; the mixer has no update of its own.
}
