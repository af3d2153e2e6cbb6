/*
 * Drives one engine voice through its life: AttachStream or PrepareStream creates it, Play starts
 * it, Update keeps its volume and pause state in step with the mixer channel, and Stop gives it
 * up. m_pSound is null whenever nothing is attached, and the methods that use the voice test for
 * that first. Gain, attenuator and channel belong to the stream and survive a change of voice,
 * while looping is passed straight to the voice. With g_bAudioDisabled set, attaching, playing and
 * stopping do nothing.
 */
#include "sound/library/ZL_SoundStream.h"

#include <cstdio>
#include <cstring>

#include "kiv/audio/AudioDevice.h"
#include "sound/library/ZL_Mixer.h"

namespace {
bool NameTooLong(const char* name) {
  // A name of exactly 256 characters passes, because m_szFileName has one more byte for the
  // terminator; 257 is too long. Null is not too long.
  return name != nullptr && std::strlen(name) > static_cast<size_t>(CZL_SoundStream::kNameSize);
}
}  // namespace

CZL_SoundStream::CZL_SoundStream(const char* name, bool bMultichannel) : m_bMultichannel(bMultichannel) {
  SoundCheck(NameTooLong(name), "CZL_SoundStream::CZL_SoundStream", "too long name");
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  SoundCheck(mixer == nullptr || mixer->GetChannelListSize() == 0, "CZL_SoundStream::CZL_SoundStream",
             "no mixer channel");
  if (mixer != nullptr) m_channelId = mixer->GetChannelId(0);
}

CZL_SoundStream::~CZL_SoundStream() {
  if (m_pSound != nullptr) m_pSound->CloseStream();
  ReleaseVoice();
}

void CZL_SoundStream::ReleaseVoice() {
  if (m_pSound != nullptr) m_pSound->Release();
  // Cleared so that HasSound turns false and later calls do not reach the released voice.
  m_pSound = nullptr;
}

void CZL_SoundStream::AttachStream(const char* fileName, bool bMultichannel) {
  if (g_bAudioDisabled) return;
  m_bMultichannel = bMultichannel;
  if (fileName == nullptr) {
    if (m_pSound != nullptr) {
      m_bPausedByChannel = false;
      m_pSound->CloseStream();
      ReleaseVoice();
    }
    return;
  }
  if (NameTooLong(fileName)) {
    // Refused: a longer name does not fit the field.
    SoundCheck(true, " CZL_SoundStream::RealAttachStream", "too long name");
    return;
  }
  std::snprintf(m_szFileName, sizeof m_szFileName, "%s", fileName);
  m_fileNameId = CObjectId(m_szFileName);
  ReleaseVoice();
  m_pSound = KIV::CSoundManager::Create(KIV::CSoundManager::kClassStream);
  m_bPausedByChannel = false;
  SoundCheck(m_pSound == nullptr, " CZL_SoundStream::RealAttachStream", "no buffer");
  // Opened from the member copy, so the caller's string is not needed after the call. The voice
  // does not start until Play.
  if (m_pSound != nullptr) m_pSound->OpenFileStream(m_szFileName);
}

void CZL_SoundStream::PrepareStream(int bankStreamIndex, bool bMultichannel) {
  if (g_bAudioDisabled) return;
  m_bMultichannel = bMultichannel;
  // Kept even when no voice can be created, so the index alone does not tell that a stream is
  // attached.
  m_bankStreamIndex = bankStreamIndex;
  if (bankStreamIndex == 0) {
    if (m_pSound != nullptr) m_pSound->CloseStream();
    ReleaseVoice();
    m_bPausedByChannel = false;
    return;
  }
  m_bPausedByChannel = false;
  ReleaseVoice();
  m_pSound = KIV::CSoundManager::Create(KIV::CSoundManager::kClassStream);
  SoundCheck(m_pSound == nullptr, "CZL_SoundStream::PrepareStream", "no buffer");
  if (m_pSound == nullptr) return;
  // Uses the channel the stream already has; a caller that wants another one calls SetChannel
  // afterwards.
  m_pSound->SetDSPLineID(m_channelId.ToUInt64());
  m_pSound->OpenBankStream(static_cast<KIV::uint32>(bankStreamIndex));
}

void CZL_SoundStream::SetChannel(const CObjectId& channelId) {
  m_channelId = channelId;
  if (m_pSound != nullptr) m_pSound->SetDSPLineID(channelId.ToUInt64());
}

void CZL_SoundStream::Play() {
  if (g_bAudioDisabled || m_pSound == nullptr) return;
  // The channel's enabled flag is not consulted: on a disabled channel the next Update pauses the
  // playing voice and marks it for resuming.
  m_pSound->Play();
}

void CZL_SoundStream::Stop() {
  if (g_bAudioDisabled || m_pSound == nullptr) return;
  m_bPausedByChannel = false;
  m_pSound->Stop();
  m_pSound->CloseStream();
  ReleaseVoice();
}

void CZL_SoundStream::SetLooping(bool looping) {
  if (g_bAudioDisabled || m_pSound == nullptr) return;
  // Not remembered by the stream, so it has to be set again after each attach or prepare.
  m_pSound->SetLooping(looping);
}

bool CZL_SoundStream::SetGain(float gain) {
  // Stored even when the method returns false; RefreshVolume applies it once a voice is playing.
  // For example, channel 0.5, gain 0.8 and attenuator 0.5 give a volume of 0.2.
  m_fGain = gain;
  if (m_pSound == nullptr || m_pSound->GetState() != KIV::ISound::kPlaying) return false;
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  const float channel = mixer != nullptr ? mixer->GetFinalVolume(m_channelId) : 0.0f;
  const float volume = channel * m_fGain * m_fAttenuator;
  if (volume != m_pSound->GetVolume()) m_pSound->SetVolume(volume);
  return true;
}

float CZL_SoundStream::GetVolume() const { return m_pSound != nullptr ? m_pSound->GetVolume() : 0.0f; }

int CZL_SoundStream::GetState() const { return m_pSound != nullptr ? m_pSound->GetState() : kNoVoice; }

void CZL_SoundStream::RefreshVolume(bool bForce) {
  if (m_pSound == nullptr) return;
  if (m_pSound->GetState() != KIV::ISound::kPlaying && !bForce) return;
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  long double channel = 0.0L;
  // A disabled channel or a missing mixer leaves the factor at 0, which silences the voice.
  if (mixer != nullptr && mixer->IsChannelEnabled(m_channelId)) channel = mixer->GetFinalVolume(m_channelId);
  const float volume = static_cast<float>(static_cast<long double>(m_fGain) * channel * m_fAttenuator);
  if (volume != m_pSound->GetVolume()) m_pSound->SetVolume(volume);
}

void CZL_SoundStream::SyncWithChannel() {
  if (m_pSound == nullptr) {
    m_bPausedByChannel = false;
    return;
  }
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  const bool enabled = mixer != nullptr && mixer->IsChannelEnabled(m_channelId);
  const bool playing = m_pSound->GetState() == KIV::ISound::kPlaying;
  if (enabled) {
    // The flag tells a pause made here from one made elsewhere: only a voice this method paused is
    // resumed when the channel is enabled again.
    if (m_bPausedByChannel && !playing) {
      m_pSound->Play();
      m_bPausedByChannel = false;
    }
  } else if (playing) {
    m_pSound->Pause();
    m_bPausedByChannel = true;
  }
}

void CZL_SoundStream::Update(KIV::uint32 /*elapsedMs*/) {
  // On disabling, the volume drops to 0 before the pause. On enabling, the paused voice is skipped
  // here, resumes in SyncWithChannel and gets its volume on the following Update.
  RefreshVolume(false);
  SyncWithChannel();
}
