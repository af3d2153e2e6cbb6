/*
 * Turns the waves of a loaded pack into a doubly linked list of templates, which then make
 * playable sounds or point a stream at a wave. LibFileLoad has to succeed before a lookup can find
 * a template; GetTemplateByName and GetSoundTemplate then walk the list from m_pFirst. A template
 * owns the sounds it creates but borrows its wave from the pack, and its setters write attenuator
 * and channel back into that wave. The library therefore deletes the templates before the pack.
 */
#include "sound/library/ZL_SoundLib.h"

#include <cstring>
#include <strings.h>

#include "sound/library/SoundCommon.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundStream.h"

CZL_SoundTemplate::~CZL_SoundTemplate() {
  SoundCheck(m_pWave == nullptr, "CZL_SoundTemplate", "null wave");
  DestroySounds();
  m_pWave = nullptr;
  m_pNext = m_pPrev = nullptr;
  m_nameId = CObjectId();
  m_sounds.Free();
}

void CZL_SoundTemplate::SetWave(CWave* wave) {
  // Assigned before the setters run, since they write through m_pWave. A null wave clears the name
  // id but leaves the former attenuator and channel in place.
  m_pWave = wave;
  m_nameId = CObjectId();
  if (wave == nullptr) return;
  m_nameId = CObjectId(wave->m_fileName.c_str());
  SetAttenuator(wave->m_fAttenuator);
  SetChannelId(wave->m_channelId);
}

void CZL_SoundTemplate::SetAttenuator(float attenuator) {
  SoundCheck(attenuator < 0.0f || attenuator > 1.0f, "CZL_SoundTemplate::SetAttenuator", "wrong attenuator");
  m_fAttenuator = attenuator;
  if (m_pWave != nullptr) m_pWave->m_fAttenuator = attenuator;
}

void CZL_SoundTemplate::SetChannelId(const CObjectId& channelId) {
  if (m_pWave != nullptr) m_pWave->m_channelId = channelId;
  m_channelId = channelId;
}

bool CZL_SoundTemplate::IsChannelEnabled() const {
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  return mixer != nullptr && mixer->IsChannelEnabled(m_channelId);
}

// The template's settings are handed to a sound here; SetAttenuator and SetChannelId do not walk
// m_sounds afterwards.
CZL_Sound* CZL_SoundTemplate::CreateSound() {
  if (m_pWave == nullptr) return nullptr;
  CZL_Sound* sound = nullptr;
  if (m_pWave->m_b3D) sound = new CZL_Sound3D();
  else sound = new CZL_Sound2D();
  sound->SetChannelId(m_channelId);
  sound->SetVoiceScalar(m_fVoiceScalar);
  sound->SetWaveFromTemplate(m_pWave);
  sound->SetAttenuator(m_fAttenuator);
  m_sounds.PushBack(sound);
  sound->SetTemplate(this);
  return sound;
}

void CZL_SoundTemplate::DestroySound(CZL_Sound* sound) {
  const int index = sound != nullptr ? m_sounds.Find(sound) : -1;
  if (index < 0) return;
  // Taken out of the list before the delete, so m_sounds holds no dangling pointer for
  // DestroySounds to delete again.
  m_sounds.EraseAt(index);
  delete sound;
}

void CZL_SoundTemplate::DestroySounds() {
  for (CZL_Sound* sound : m_sounds) delete sound;
  m_sounds.Clear();
}

bool CZL_SoundTemplate::IsAttachedTo(const CZL_SoundStream* stream) const {
  // HasSound is tested because a stream keeps its bank index after Stop has dropped the voice.
  if (stream == nullptr || !stream->HasSound() || m_pWave == nullptr) return false;
  const KIV::uint32 handle = m_pWave->GetBankHandle();
  // The stream stores the handle as an int, so it is cast back before comparing: 0x80000001 is
  // negative there but matches again as unsigned. Handle 0 means the wave is played by file name,
  // which never counts as attached.
  return handle != 0 && static_cast<KIV::uint32>(stream->GetBankStreamIndex()) == handle;
}

void CZL_SoundTemplate::AttachStream(CZL_SoundStream* stream) {
  if (stream == nullptr || m_pWave == nullptr || IsAttachedTo(stream)) return;
  if (stream->HasSound()) {
    if (stream->IsPlaying()) stream->Stop();
    // Stop has already dropped a playing voice; this call closes one that is paused or has ended.
    stream->AttachStream(nullptr, false);
  }
  const bool multichannel = m_pWave->m_channelCount > 1;
  const KIV::uint32 handle = m_pWave->GetBankHandle();
  if (handle != 0) stream->PrepareStream(static_cast<int>(handle), multichannel);
  else stream->AttachStream(m_pWave->m_fileName.c_str(), multichannel);
  // Must follow the attach: a voice opened by file name gets its DSP line only through this call.
  // Playback is left to the caller.
  stream->SetChannel(m_channelId);
}

CZL_SoundLib::CZL_SoundLib(int slot) : m_slot(slot), m_pWavePack(new CWavePack()) {}

CZL_SoundLib::~CZL_SoundLib() {
  CZL_SoundTemplate* last = m_pFirst;
  while (last != nullptr && last->m_pNext != nullptr) last = last->m_pNext;
  while (last != nullptr) {
    CZL_SoundTemplate* prev = last->m_pPrev;
    delete last;
    last = prev;
  }
  delete m_pWavePack;
}

bool CZL_SoundLib::LibFileLoad(const char* name, bool report) {
  if (name == nullptr || std::strlen(name) > static_cast<size_t>(kMaxNameLength)) {
    SoundCheck(true, "CZL_SoundLib::LibFileLoad", "too long name");
    return false;
  }
  // One library holds one pack: once loaded, a further call succeeds without looking at the new
  // name.
  if (m_pWavePack->IsLoaded()) return true;
  if (!m_pWavePack->Load(name, report)) return false;
  CZL_SoundTemplate* prev = nullptr;
  for (int i = 0; i < m_pWavePack->GetWaveCount(); ++i) {
    CZL_SoundTemplate* t = new CZL_SoundTemplate();
    t->m_pPrev = prev;
    if (prev != nullptr) prev->m_pNext = t;
    else m_pFirst = t;
    t->SetWave(m_pWavePack->GetWave(i));
    prev = t;
  }
  return true;
}

CZL_SoundTemplate* CZL_SoundLib::GetTemplateByName(const char* name, int* indexOut) const {
  if (indexOut != nullptr) *indexOut = -1;
  if (name == nullptr || std::strlen(name) > static_cast<size_t>(kMaxNameLength)) {
    SoundCheck(true, "CZL_SoundLib::GetTemplateByName", "too long name");
    return nullptr;
  }
  int index = 0;
  for (CZL_SoundTemplate* t = m_pFirst; t != nullptr; t = t->m_pNext, ++index) {
    // Matches the wave's resource name without regard to case, whereas the template's name id is
    // built from the file name. With duplicates the first in pack order wins.
    if (t->m_pWave != nullptr && strcasecmp(t->m_pWave->m_resourceName.c_str(), name) == 0) {
      if (indexOut != nullptr) *indexOut = index;
      return t;
    }
  }
  return nullptr;
}

CZL_SoundTemplate* CZL_SoundLib::GetSoundTemplate(int index) const {
  if (m_pFirst == nullptr || index < 0 || index >= GetWaveCount()) return nullptr;
  CZL_SoundTemplate* t = m_pFirst;
  for (int i = 0; i < index && t != nullptr; ++i) {
    t = t->m_pNext;
    SoundCheck(t == nullptr, "CZL_SoundLib::GetSoundTemplate", "null template elem");
  }
  return t;
}

const char* CZL_SoundLib::GetName() const { return m_pWavePack != nullptr ? m_pWavePack->GetName() : nullptr; }
int CZL_SoundLib::GetWaveCount() const { return m_pWavePack != nullptr ? m_pWavePack->GetWaveCount() : 0; }
bool CZL_SoundLib::IsStreamed() const { return m_pWavePack != nullptr && m_pWavePack->IsStreamed(); }
