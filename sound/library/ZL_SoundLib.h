#pragma once
// CZL_SoundLib: the sounds one wave pack provides, one template per wave in the pack's order.
// CZL_SoundTemplate: how sounds of one wave are made (channel, attenuator, voice scalar).
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

class CWavePack;
class CZL_Sound;
class CZL_SoundStream;
struct CWave;

class CZL_SoundTemplate {
 public:
  CZL_SoundTemplate() = default;
  ~CZL_SoundTemplate();
  CZL_SoundTemplate(const CZL_SoundTemplate&) = delete;
  CZL_SoundTemplate& operator=(const CZL_SoundTemplate&) = delete;

  void SetWave(CWave* wave);
  void SetAttenuator(float attenuator);
  void SetChannelId(const CObjectId& channelId);
  // The mixer's enabled flag of the template's channel.
  bool IsChannelEnabled() const;

  // A new 2D or 3D sound (by the wave's 3D flag) owned by the template; null without a wave.
  CZL_Sound* CreateSound();
  // Deletes a sound of this template; others and null are ignored.
  void DestroySound(CZL_Sound* sound);
  void DestroySounds();
  int GetSoundCount() const { return m_sounds.Count(); }
  CZL_Sound* GetSound(int index) const { return index >= 0 && index < m_sounds.Count() ? m_sounds[index] : nullptr; }
  // The stream plays this template's bank entry.
  bool IsAttachedTo(const CZL_SoundStream* stream) const;
  // Makes the stream play the template's wave on the template's channel.
  void AttachStream(CZL_SoundStream* stream);

  CWave* GetWave() const { return m_pWave; }
  const CObjectId& GetChannelId() const { return m_channelId; }
  const CObjectId& GetNameId() const { return m_nameId; }
  float GetAttenuator() const { return m_fAttenuator; }
  float GetVoiceScalar() const { return m_fVoiceScalar; }

  float m_fVoiceScalar = 1.0f;
  CObjectId m_channelId;
  CZL_SoundTemplate* m_pNext = nullptr;
  CZL_SoundTemplate* m_pPrev = nullptr;
  CWave* m_pWave = nullptr;
  CObjectId m_nameId;
  KIV::CGrowableArray<CZL_Sound*> m_sounds;
  float m_fAttenuator = 1.0f;
};

class CZL_SoundLib {
 public:
  static constexpr int kMaxNameLength = 256;

  explicit CZL_SoundLib(int slot);
  ~CZL_SoundLib();
  CZL_SoundLib(const CZL_SoundLib&) = delete;
  CZL_SoundLib& operator=(const CZL_SoundLib&) = delete;

  bool LibFileLoad(const char* name, bool report);
  CZL_SoundTemplate* GetTemplateByName(const char* name, int* indexOut) const;
  // Null for a negative index or one not below the wave count.
  CZL_SoundTemplate* GetSoundTemplate(int index) const;
  const char* GetName() const;
  int GetWaveCount() const;
  bool IsStreamed() const;
  int GetSlot() const { return m_slot; }

 private:
  CZL_SoundTemplate* m_pFirst = nullptr;
  int m_slot;
  CWavePack* m_pWavePack;
};
