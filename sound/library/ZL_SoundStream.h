#pragma once
// CZL_SoundStream: one streamed sound (a ".wav" file, or a stream of a wave bank by its entry
// handle) on an engine stream voice, on one mixer channel. The voice's volume follows gain x
// attenuator x the channel's final volume; a disabled channel pauses the voice and enabling it
// resumes it.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"
#include "sound/library/SoundCommon.h"

namespace KIV {
class ISound;
}

class CZL_SoundStream : public CZL_ISoundObject {
 public:
  static constexpr int kNameSize = 256;
  // GetState without a voice.
  static constexpr int kNoVoice = 4;

  CZL_SoundStream(const char* name, bool bMultichannel);
  ~CZL_SoundStream() override;
  CZL_SoundStream(const CZL_SoundStream&) = delete;
  CZL_SoundStream& operator=(const CZL_SoundStream&) = delete;

  // A file on a fresh voice; a null name closes the voice.
  void AttachStream(const char* fileName, bool bMultichannel);
  // A bank stream on a fresh voice; 0 closes the voice.
  void PrepareStream(int bankStreamIndex, bool bMultichannel);
  void SetChannel(const CObjectId& channelId);
  const CObjectId& GetChannel() const { return m_channelId; }
  virtual void Play();
  // Stops and drops the voice: a new attach or prepare is needed before the next Play.
  void Stop();
  void SetLooping(bool looping);
  // True when a playing voice took the volume.
  bool SetGain(float gain);
  float GetGain() const { return m_fGain; }
  void SetAttenuator(float attenuator) { m_fAttenuator = attenuator; }
  float GetAttenuator() const { return m_fAttenuator; }
  float GetVolume() const;
  int GetState() const;
  bool IsPlaying() const { return GetState() == 2; }
  bool IsPaused() const { return GetState() == 1; }
  bool HasSound() const { return m_pSound != nullptr; }
  void Update(KIV::uint32 elapsedMs);

  int GetBankStreamIndex() const { return m_bankStreamIndex; }
  const char* GetFileName() const { return m_szFileName; }
  const CObjectId& GetFileNameId() const { return m_fileNameId; }
  bool IsPausedByChannel() const { return m_bPausedByChannel; }
  KIV::ISound* GetVoice() const { return m_pSound; }

 private:
  void ReleaseVoice();
  void RefreshVolume(bool bForce);
  void SyncWithChannel();

  float m_fGain = 1.0f;
  CObjectId m_channelId;
  int m_bankStreamIndex = 0;
  KIV::ISound* m_pSound = nullptr;
  bool m_bPausedByChannel = false;
  char m_szFileName[kNameSize + 1] = {};
  CObjectId m_fileNameId;
  float m_fAttenuator = 1.0f;
  bool m_bMultichannel = false;
};
