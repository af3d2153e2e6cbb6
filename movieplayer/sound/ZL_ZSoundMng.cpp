/*
 * Links a movie's sound characters into two singly linked lists, threaded through fields of the
 * sounds themselves, and drives the voices of those playing. A sound's constructor and destructor
 * call AddSound and RemoveSound; its Start adds it to the playing list, and Update drops it once
 * silent. The lists do not own the sounds: one that outlives the manager has its back pointer
 * cleared, and one that goes first unlinks itself.
 */
#include "movieplayer/sound/ZL_ZSoundMng.h"

#include "movieplayer/sound/ZL_ZPlayerSndMng.h"
#include "movieplayer/sound/ZL_ZSound.h"
#include "sound/library/ZL_Sound.h"

CZL_ZSoundMng::CZL_ZSoundMng(CZL_ZFlashFile* file, CZL_ZPlayerSndMng* playerSounds)
    : m_pFile(file), m_pPlayerSounds(playerSounds) {}

CZL_ZSoundMng::~CZL_ZSoundMng() {
  for (CZL_ZSound* sound = m_pFirstSound; sound != nullptr;) {
    // Read before the links are cleared, or the walk would end after the first sound.
    CZL_ZSound* next = sound->m_pNextSound;
    sound->m_pSoundMng = nullptr;
    sound->m_pNextSound = nullptr;
    sound->m_pNextPlaying = nullptr;
    sound = next;
  }
  m_pFirstSound = nullptr;
  m_pFirstPlaying = nullptr;
}

CZL_SoundTemplate* CZL_ZSoundMng::FindSound(const char* name) const {
  return m_pPlayerSounds != nullptr ? m_pPlayerSounds->FindSound(name) : nullptr;
}

void CZL_ZSoundMng::AddSound(CZL_ZSound* sound) {
  if (sound == nullptr) return;
  // Walks the address of each link rather than the sounds, so an empty list and a filled one need
  // the same code.
  CZL_ZSound** end = &m_pFirstSound;
  while (*end != nullptr) end = &(*end)->m_pNextSound;
  *end = sound;
  sound->m_pNextSound = nullptr;
}

void CZL_ZSoundMng::RemoveSound(CZL_ZSound* sound) {
  // Without this the playing list could still lead to the sound after its destructor has run.
  RemovePlaying(sound);
  for (CZL_ZSound** link = &m_pFirstSound; *link != nullptr; link = &(*link)->m_pNextSound) {
    if (*link == sound) {
      *link = sound->m_pNextSound;
      sound->m_pNextSound = nullptr;
      return;
    }
  }
}

bool CZL_ZSoundMng::IsInPlayingList(const CZL_ZSound* sound) const {
  for (const CZL_ZSound* s = m_pFirstPlaying; s != nullptr; s = s->m_pNextPlaying) {
    if (s == sound) return true;
  }
  return false;
}

void CZL_ZSoundMng::AddPlaying(CZL_ZSound* sound) {
  // Appending a sound already listed would make its link point behind it and cut the list.
  if (sound == nullptr || IsInPlayingList(sound)) return;
  CZL_ZSound** end = &m_pFirstPlaying;
  while (*end != nullptr) end = &(*end)->m_pNextPlaying;
  *end = sound;
  sound->m_pNextPlaying = nullptr;
}

// The link that leads to the sound is overwritten with its successor, so the head needs no special
// case; an unlisted sound changes nothing.
void CZL_ZSoundMng::RemovePlaying(CZL_ZSound* sound) {
  for (CZL_ZSound** link = &m_pFirstPlaying; *link != nullptr; link = &(*link)->m_pNextPlaying) {
    if (*link == sound) {
      *link = sound->m_pNextPlaying;
      sound->m_pNextPlaying = nullptr;
      return;
    }
  }
}

int CZL_ZSoundMng::CountPlaying() const {
  int n = 0;
  for (const CZL_ZSound* s = m_pFirstPlaying; s != nullptr; s = s->m_pNextPlaying) ++n;
  return n;
}

int CZL_ZSoundMng::CountSounds() const {
  int n = 0;
  for (const CZL_ZSound* s = m_pFirstSound; s != nullptr; s = s->m_pNextSound) ++n;
  return n;
}

void CZL_ZSoundMng::Update(float seconds) {
  // Cut to whole milliseconds for the voices, while the playing time below adds the uncut seconds:
  // 1/30 s is 33 ms here.
  const KIV::uint32 ms = seconds > 0.0f ? static_cast<KIV::uint32>(seconds * 1000.0f) : 0;
  for (CZL_ZSound** link = &m_pFirstPlaying; *link != nullptr;) {
    CZL_ZSound* sound = *link;
    bool playing = false;
    for (int i = 0; i < sound->GetVoiceCount(); ++i) {
      CZL_Sound* voice = sound->GetVoice(i).voice;
      if (voice == nullptr) continue;
      voice->Update(ms, false);
      // The short circuit skips only the query; the update above still reaches every voice the
      // sound has.
      playing = playing || voice->IsPlaying();
    }
    // The link moves on only past a sound that stays. With A, B, C listed and B silent, A's link
    // is set to C and examined next, so C is not skipped.
    if (playing) {
      sound->SetPlayingTime(sound->GetPlayingTime() + seconds);
      link = &sound->m_pNextPlaying;
    } else {
      *link = sound->m_pNextPlaying;
      sound->m_pNextPlaying = nullptr;
      sound->SetPlayingTime(0.0f);
    }
  }
}

void CZL_ZSoundMng::StopSounds(bool handOver) {
  for (CZL_ZSound* sound = m_pFirstSound; sound != nullptr; sound = sound->m_pNextSound) {
    for (int i = 0; i < sound->GetVoiceCount(); ++i) {
      CZL_ZSound::SVoice& slot = sound->GetVoice(i);
      CZL_Sound* voice = slot.voice;
      if (voice == nullptr) continue;
      if (!handOver) {
        voice->Stop();
        continue;
      }
      // Only a playing voice whose template is in a loaded library is handed over; the others stay
      // attached to their sound.
      if (!voice->IsPlaying() || m_pPlayerSounds == nullptr || !m_pPlayerSounds->IsLoadedTemplate(voice->GetTemplate())) {
        continue;
      }
      // The voice leaves the sound: it plays on in the player's slot, or goes when they are full.
      slot.voice = nullptr;
      // A refused voice must be released here, because its sound no longer refers to it.
      if (!m_pPlayerSounds->HandOver(voice)) {
        voice->Stop();
        voice->Release();
      }
    }
  }
  // The head moves on before the link is cleared, so the rest of the list stays reachable.
  while (m_pFirstPlaying != nullptr) {
    CZL_ZSound* sound = m_pFirstPlaying;
    m_pFirstPlaying = sound->m_pNextPlaying;
    sound->m_pNextPlaying = nullptr;
  }
}
