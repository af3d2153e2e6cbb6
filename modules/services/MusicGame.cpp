/*
 * Keeps the menu ambience and the track to bring back, noticing changes made by others by
 * comparing the playing track with the one it last selected.
 */
#include "modules/services/MusicGame.h"

#include "sound/game/ZL_SoundManager.h"

const ClassID MusicGame::s_ClassID("MusicGame", &IMusicGame::s_ClassID);

CZL_SoundManager* MusicGame::Sounds() const {
  return m_pSounds != nullptr ? m_pSounds : CZL_SoundManager::FindInstance();
}

void MusicGame::Select(int track) {
  CZL_SoundManager* sounds = Sounds();
  if (sounds == nullptr) return;
  sounds->SetAmbienceTrack(track);
  sounds->Update(0.0f, false);
  m_iSelectedTrack = track;
}

void MusicGame::FollowAmbience() {
  const CZL_SoundManager* sounds = Sounds();
  if (sounds == nullptr || sounds->GetAmbienceTrack() == m_iSelectedTrack) return;
  m_iCurrentTrack = sounds->GetAmbienceTrack();
  m_iSelectedTrack = m_iCurrentTrack;
}

void MusicGame::Play(int track) {
  if (track == kNoTrack) return;
  FollowAmbience();
  Select(track);
  m_iResumeTrack = m_iCurrentTrack != kNoTrack ? m_iCurrentTrack : track;
}

void MusicGame::Stop() {
  // Must come before Select, which overwrites the selected track and would hide another caller's
  // change.
  FollowAmbience();
  Select(kNoTrack);
  // A second Stop finds no current track and so keeps the one stored for Resume.
  if (m_iCurrentTrack != kNoTrack) {
    m_iResumeTrack = m_iCurrentTrack;
    m_iCurrentTrack = kNoTrack;
  }
}

void MusicGame::Resume() {
  Select(m_iResumeTrack);
  m_iCurrentTrack = m_iResumeTrack;
}
