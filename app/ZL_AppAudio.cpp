/*
 * Starts the audio manager for the application. In fixed-step mode the sound code first gets a
 * seed clock that reads the engine's frame time, so the clock is in place before the manager
 * starts.
 */
#include "app/ZL_App.h"
#include "kiv/core/LogContext.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"

#include "kiv/engine/Engine.h"

namespace {
KIV::CEngine* g_seedClockEngine = nullptr;

// The engine's fixed clock in microseconds: the same run draws the same random songs.
long long FixedSeedClock() {
  // A frame time of 0.5 gives 500000; the cast drops any fraction of a microsecond.
  return g_seedClockEngine != nullptr ? static_cast<long long>(g_seedClockEngine->GetFrameTime() * 1000000.0) : 0;
}
}  // namespace

bool CZL_App::InitAudioManager() {
  if (m_pEngine != nullptr && m_pEngine->GetClockMode() == KIV::EClockMode::FixedStep) {
    g_seedClockEngine = m_pEngine;
    SetSoundSeedClock(&FixedSeedClock);
  }
  const bool playing = CZL_AudioManager::InitManager(m_pEngine, false);
  static const KIV::LogContext log("/GAME/APP");
  log.Info(playing ? "the audio manager started" : "the sound library stays silent");
  return playing;
}
