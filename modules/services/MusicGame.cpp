#include "modules/services/MusicGame.h"

#include "sound/game/ZL_SoundManager.h"

const ClassID MusicGame::s_ClassID("MusicGame", &IMusicGame::s_ClassID);

void MusicGame::Select(int track) {
  CZL_SoundManager* sounds = m_pSounds != nullptr ? m_pSounds : CZL_SoundManager::FindInstance();
  if (sounds == nullptr) return;
  sounds->SetAmbienceTrack(track);
  sounds->Update(0.0f, false);
}

void MusicGame::Play(int track) {
  if (track == kNoTrack) return;
  Select(track);
  m_iResumeTrack = m_iCurrentTrack != kNoTrack ? m_iCurrentTrack : track;
}

void MusicGame::Stop() {
  Select(kNoTrack);
  if (m_iCurrentTrack != kNoTrack) {
    m_iResumeTrack = m_iCurrentTrack;
    m_iCurrentTrack = kNoTrack;
  }
}

void MusicGame::Resume() {
  Select(m_iResumeTrack);
  m_iCurrentTrack = m_iResumeTrack;
}
