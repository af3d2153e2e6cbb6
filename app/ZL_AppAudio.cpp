#include "app/ZL_App.h"
#include "kiv/core/LogContext.h"
#include "sound/library/ZL_AudioManager.h"

bool CZL_App::InitAudioManager() {
  const bool playing = CZL_AudioManager::InitManager(m_pEngine, false);
  static const KIV::LogContext log("/GAME/APP");
  log.Info(playing ? "the audio manager started" : "the sound library stays silent");
  return playing;
}
