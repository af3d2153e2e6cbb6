#pragma once
// CZL_Mixer: the table of volume channels every sound and stream plays on. Each channel is also an
// engine DSP line of the same id. A channel's final volume is attenuator x volume x reference.
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "sound/library/AudioManagerSettings.h"
#include "sound/library/SoundCommon.h"

class CZL_Mixer : public CZL_ISoundObject {
 public:
  struct ChannelsGroup {
    CObjectId GroupId;
    std::vector<CZL_ChannelSettings*> Channels;
  };
  struct ChannelsPreset {
    CObjectId PresetId;
    std::vector<CZL_ChannelSettings> Channels;
  };

  explicit CZL_Mixer(const CZL_AudioManagerSettings& settings);
  ~CZL_Mixer() override = default;
  CZL_Mixer(const CZL_Mixer&) = delete;
  CZL_Mixer& operator=(const CZL_Mixer&) = delete;

  // The manager's mixer; null before the audio manager exists.
  static CZL_Mixer* GetInstanceSlot();
  // The reflected class "Mixer" (no instancer).
  static KIV::Metadata::Class* GetMetadata();

  void SetMasterVolume(const CObjectId& channelId, float volume);
  void SetMasterVolumeAttenuator(const CObjectId& channelId, float attenuator);
  void ScaleVolumeReference(const CObjectId& channelId, float factor);
  void EnableChannel(const CObjectId& channelId, bool bForce);
  void DisableChannel(const CObjectId& channelId, bool bForce);
  void SetLocked(const CObjectId& channelId, bool bLocked);
  float GetVolume(const CObjectId& channelId) const;
  float GetVolumeReference(const CObjectId& channelId) const;
  float GetVolumeAttenuator(const CObjectId& channelId) const;
  float GetFinalVolume(const CObjectId& channelId) const;
  bool IsChannelEnabled(const CObjectId& channelId) const;
  bool IsLocked(const CObjectId& channelId) const;

  // By index over the channel list; an index outside it does nothing and reads 0, false or the
  // empty-name id.
  int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
  int GetChannelListSize() const { return m_channelList.Count(); }
  CObjectId GetChannelId(int index) const;
  void SetMasterVolumeByIndex(int index, float volume);
  void EnableChannelByIndex(int index);
  void DisableChannelByIndex(int index);
  void SetLockedByIndex(int index, bool bLocked);
  float GetVolumeByIndex(int index) const;
  bool IsLockedByIndex(int index) const;

  void EnableChannelGroup(const CObjectId& groupId, bool bForce);
  void DisableChannelGroup(const CObjectId& groupId, bool bForce);
  void SetGroupVolumeAttenuator(const CObjectId& groupId, float attenuator);
  void SetGroupLocked(const CObjectId& groupId, bool bLocked);
  void ScaleGroupVolumeReference(const CObjectId& groupId, float factor);
  float GetGroupVolumeReference(const CObjectId& groupId) const;
  float GetGroupVolumeAttenuator(const CObjectId& groupId) const;

  const ChannelsPreset* FindPreset(const CObjectId& presetId) const;

  // Reflected 3D members; the mixer does not read them.
  float Position[3] = {};
  float Pan = 0.0f;
  float Velocity[3] = {};
  float MaxDistance = 0.0f;
  float MinDistance = 0.0f;
  float Bias = 0.0f;
  float Priority = 0.0f;

 private:
  CZL_ChannelSettings* Find(const CObjectId& id) const;
  const ChannelsGroup* FindGroup(const CObjectId& id) const;
  bool ValidIndex(int index) const { return index >= 0 && index < m_channelList.Count(); }

  // Sorted by id (CObjectIdLess); no record is added after construction, so pointers stay valid.
  std::vector<CZL_ChannelSettings> m_channels;
  std::vector<ChannelsGroup> m_groups;
  std::vector<ChannelsPreset> m_presets;
  KIV::CGrowableArray<CObjectId> m_channelList;
};
