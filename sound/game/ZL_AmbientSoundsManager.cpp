/*
 * Keeps one song of the ambience album playing while it is wanted. The constructor creates the
 * player, Update starts or stops it according to m_bActive, with m_bPlaying preventing a second
 * start, and Release, also run by the destructor, hands the player back to the audio manager.
 */
#include "sound/game/ZL_AmbientSoundsManager.h"

#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_StreamPlayer.h"

CZL_AmbientSoundsManager::CZL_AmbientSoundsManager(int songIndex) : m_songIndex(songIndex) { ReadScript(); }

CZL_AmbientSoundsManager::~CZL_AmbientSoundsManager() { Release(); }

void CZL_AmbientSoundsManager::ReadScript() {
  CZL_AudioManager* manager = CZL_AudioManager::GetInstance();
  m_pPlayer = manager != nullptr ? manager->CreateStreamPlayers(kAlbumFile) : nullptr;
  SoundCheck(m_pPlayer == nullptr, "CZL_AmbientSoundsManager::ReadScript", "no album");
  // Indices count from 0, so with three songs an index of 3 is already too high and switches the
  // ambience off.
  if (m_pPlayer != nullptr && m_songIndex >= m_pPlayer->GetSongCount()) {
    m_songIndex = -1;
    m_bActive = false;
  }
}

void CZL_AmbientSoundsManager::SetChannel(const CObjectId& channelId) {
  if (m_pPlayer != nullptr) m_pPlayer->m_channelId = channelId;
}

void CZL_AmbientSoundsManager::Update(KIV::uint32 /*elapsedMs*/) {
  if (m_bActive) {
    if (m_bPlaying || m_pPlayer == nullptr) return;
    m_pPlayer->SetPlayStyle(4);
    if (m_songIndex >= 0) {
      m_pPlayer->Play(m_songIndex, 0);
      m_bPlaying = true;
    }
    return;
  }
  if (m_pPlayer == nullptr || !m_pPlayer->IsPlaying()) return;
  m_pPlayer->EnableFade(false);
  m_pPlayer->SetfadeTime(0);
  m_pPlayer->Stop(false);
  m_bPlaying = false;
  CZL_AudioManager* manager = CZL_AudioManager::GetInstance();
  // The stream may still play after Stop, so the manager is updated until it ends, within a fixed
  // limit.
  for (int i = 0; manager != nullptr && i < kMaxStopUpdates && m_pPlayer->IsPlaying(); ++i) manager->Update(0);
}

void CZL_AmbientSoundsManager::Release() {
  // Makes a second call harmless, as when the destructor follows an explicit Release.
  if (m_pPlayer == nullptr) return;
  m_pPlayer->SetfadeTime(0);
  m_pPlayer->Stop(false);
  if (CZL_AudioManager* manager = CZL_AudioManager::GetInstance()) manager->ReleaseStreamPlayer(m_pPlayer);
  m_pPlayer = nullptr;
}
