/*
 * Plays one named template on a small set of voices. The constructor joins the sound manager's
 * list, Init looks the template up and creates the voices, and Start picks an idle one and enters
 * the sound in the playing list. The manager then advances the voices and may take one away,
 * leaving a null in its place.
 */
#include "movieplayer/sound/ZL_ZSound.h"

#include "movieplayer/sound/ZL_ZSoundInfo.h"
#include "movieplayer/sound/ZL_ZSoundMng.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"

CZL_ZSound::CZL_ZSound(CZL_ZCharacterMng* characters, KIV::uint32 id, CZL_ZSoundMng* sounds)
    : CZL_ZCharacter(characters, id, kSound), m_pSoundMng(sounds) {
  if (sounds != nullptr) sounds->AddSound(this);
}

CZL_ZSound::~CZL_ZSound() {
  // Leaves the manager's lists first, which would otherwise keep a link to a destroyed object.
  if (m_pSoundMng != nullptr) m_pSoundMng->RemoveSound(this);
  for (SVoice& voice : m_voices) {
    if (voice.voice != nullptr) {
      voice.voice->Stop();
      voice.voice->Release();
      voice.voice = nullptr;
    }
    FreeInfo(voice);
  }
}

// Deletes the record only when owned and clears both fields, so a second call does nothing.
void CZL_ZSound::FreeInfo(SVoice& voice) {
  if (voice.ownsInfo != 0) delete voice.info;
  voice.info = nullptr;
  voice.ownsInfo = 0;
}

void CZL_ZSound::Init() {
  m_pTemplate = m_pSoundMng != nullptr ? m_pSoundMng->FindSound(m_name.c_str()) : nullptr;
  if (m_pTemplate != nullptr) {
    for (SVoice& voice : m_voices) {
      // A repeated Init keeps existing voices and fills only the empty places.
      if (voice.voice != nullptr) continue;
      voice.voice = m_pTemplate->CreateSound();
      if (voice.voice == nullptr) continue;
      voice.voice->SetGain(1.0f, true);
      voice.voice->SetLooping(false);
    }
  }
  m_eKind = kSoundKind;
  CZL_ZCharacter::Init();
}

bool CZL_ZSound::IsPlaying() const {
  for (const SVoice& voice : m_voices) {
    if (voice.voice != nullptr && voice.voice->IsPlaying()) return true;
  }
  return false;
}

// With ownsInfo the record is taken over even when the start is dropped, so the caller must not
// touch it afterwards.
void CZL_ZSound::Start(CZL_ZSoundInfo* info, bool ownsInfo) {
  SVoice* chosen = nullptr;
  if (m_voices[0].voice != nullptr) {
    // The search always begins at voice 0.
    for (SVoice& voice : m_voices) {
      if (voice.voice != nullptr && !voice.voice->IsPlaying()) {
        chosen = &voice;
        break;
      }
    }
  }
  if (chosen == nullptr) {
    // No template, or every voice busy: the start is dropped.
    if (ownsInfo) delete info;
    return;
  }
  // The previous record stays until its voice is reused or the sound is destroyed.
  FreeInfo(*chosen);
  chosen->info = info;
  chosen->ownsInfo = ownsInfo ? 1 : 0;
  chosen->voice->Update(0, false);
  chosen->voice->Play();
  chosen->voice->Update(0, false);
  if (m_pSoundMng != nullptr) m_pSoundMng->AddPlaying(this);
  m_fPlayingTime = 0.0f;
}
