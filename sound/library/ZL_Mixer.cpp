/*
 * Builds the channel, group and preset tables from the audio settings once, wires the matching DSP
 * lines into the audio device, and then answers lookups and changes by id. Each table is a vector
 * kept sorted by id, so a lookup is a binary search, and groups hold pointers straight into the
 * channel table. Calls by index or by group are turned into channel ids and go through the
 * single-channel methods, which apply the lock rule in one place. Changes only alter the stored
 * records; sounds pick them up when they next ask for the final volume or the enabled state.
 */
#include "sound/library/ZL_Mixer.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/meta/Class.h"
#include "sound/library/ZL_AudioManager.h"

namespace {

// The key is a pointer to the id member, which lets one search serve channels, groups and presets
// although their id fields have different names. The vector must already be sorted by
// CObjectIdLess, or the search can miss records that are there.
template <class Record, class Key>
auto LowerBound(std::vector<Record>& records, const CObjectId& id, Key key) {
  return std::lower_bound(records.begin(), records.end(), id,
                          [key](const Record& r, const CObjectId& v) { return CObjectIdLess()(r.*key, v); });
}

// The record of id, inserted with its defaults at its sorted place when absent.
template <class Record, class Key>
Record& FindOrInsert(std::vector<Record>& records, const CObjectId& id, Key key) {
  // The search gives the first record whose id is not less than the wanted one. That is either the
  // match itself or the place where a new record keeps the order, so no sorting is needed
  // afterwards.
  auto it = LowerBound(records, id, key);
  if (it == records.end() || !((*it).*key == id)) {
    // Inserting can move the records, so a reference or pointer taken from this vector earlier
    // must not be used after another call. The iterator is taken anew for the same reason.
    it = records.insert(it, Record{});
    (*it).*key = id;
  }
  return *it;
}

template <class Record, class Key>
Record* FindIn(const std::vector<Record>& records, const CObjectId& id, Key key) {
  // The cast lets const lookups hand out records that can be changed; the vector itself is not
  // altered here. The result points into the vector and lasts only while nothing is inserted.
  auto& list = const_cast<std::vector<Record>&>(records);
  auto it = LowerBound(list, id, key);
  return it != list.end() && (*it).*key == id ? &*it : nullptr;
}

bool OutOfUnitRange(float value) { return value > 1.0f || value < 0.0f; }

}  // namespace

// The mixer is polymorphic; g++ gives the right member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* CZL_Mixer::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  // The guard and First() let the property table be filled on the first build only; later calls
  // just return the class. The table and class are static because the returned pointer must
  // outlive the call.
  const KIV::Metadata::BuildGuard build(s_built);
  // The channel, group and preset maps are internal containers here and are not reflected.
  constexpr int kCount = 7;
  // The size must equal the number of MakeProperty calls below, as each call advances p by one
  // slot and SetProperties is given the same count.
  static KIV::Metadata::Property s_properties[kCount];
  static KIV::Metadata::Class s_class(sizeof(CZL_Mixer), nullptr, 0, "Mixer", nullptr, 0, nullptr, nullptr, nullptr);
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GVector3>(*p++, "Position", offsetof(CZL_Mixer, Position), sizeof(Position), false);
    MakeProperty<GReal>(*p++, "Pan", offsetof(CZL_Mixer, Pan), sizeof(Pan), false);
    MakeProperty<GVector3>(*p++, "Velocity", offsetof(CZL_Mixer, Velocity), sizeof(Velocity), false);
    MakeProperty<GReal>(*p++, "MaxDistance", offsetof(CZL_Mixer, MaxDistance), sizeof(MaxDistance), false);
    MakeProperty<GReal>(*p++, "MinDistance", offsetof(CZL_Mixer, MinDistance), sizeof(MinDistance), false);
    MakeProperty<GReal>(*p++, "Bias", offsetof(CZL_Mixer, Bias), sizeof(Bias), false);
    MakeProperty<GReal>(*p++, "Priority", offsetof(CZL_Mixer, Priority), sizeof(Priority), false);
    s_class.SetProperties(s_properties, kCount);
  }
  return &s_class;
}
#pragma GCC diagnostic pop

// Built before the program's entry, with the settings records' classes.
static const KIV::Metadata::Class* const g_forcedMixerClass = CZL_Mixer::GetMetadata();

// Goes through the audio manager on each call instead of caching a pointer. Callers must handle
// null: a sound then uses channel volume 0 and treats its channel as disabled.
CZL_Mixer* CZL_Mixer::GetInstanceSlot() {
  CZL_AudioManager* manager = CZL_AudioManager::GetInstance();
  return manager != nullptr ? manager->GetMixer() : nullptr;
}

CZL_Mixer::CZL_Mixer(const CZL_AudioManagerSettings& settings) {
  for (const CZL_ChannelSettings& record : settings.Channels) {
    // A repeated channel id overwrites the earlier record, so the last one in the settings counts.
    FindOrInsert(m_channels, record.ChannelId, &CZL_ChannelSettings::ChannelId) = record;
    // The list keeps the order of the settings, while m_channels is ordered by id. The ByIndex
    // methods use this list, so an index must not be applied to m_channels.
    m_channelList.PushBack(record.ChannelId);
  }
  // Groups are built only after all channels are in place. They store addresses of records in
  // m_channels, and a later insertion there could leave those pointers dangling.
  for (const CZL_ChannelsGroupSettings& record : settings.ChannelsGroup) {
    std::vector<CZL_ChannelSettings*> list;
    // Ids that name no channel are dropped, so the pointers in a group are never null, but a group
    // can end up smaller than its settings record or empty.
    for (const CObjectId& id : record.Channels)
      if (CZL_ChannelSettings* channel = Find(id)) list.push_back(channel);
    FindOrInsert(m_groups, record.GroupId, &ChannelsGroup::GroupId).Channels = std::move(list);
  }
  for (const CZL_ChannelsPreset& record : settings.ChannelsPreset) {
    // A preset holds its own copies of channel records, separate from m_channels. Changing a live
    // channel does not alter a preset, and storing a preset changes no channel.
    ChannelsPreset& preset = FindOrInsert(m_presets, record.PresetId, &ChannelsPreset::PresetId);
    preset.Channels.assign(record.Channels.begin(), record.Channels.end());
  }

  KIV::CAudioDevice* device = GetSoundDevice();
  // The tables are complete by this point, so volumes, locks and groups still work without an
  // audio device; only the DSP setup is skipped.
  if (g_bAudioDisabled || device == nullptr) return;
  std::vector<KIV::uint64> outputs;
  std::vector<KIV::CDSPReverb> reverbs;
  std::vector<const KIV::IDSPEffect*> effects;
  // Fills the three shared vectors for one line. Each call clears them, so their contents must be
  // used before the next call.
  auto collect = [&](const CZL_DSPSettingsLine& line) {
    outputs.clear();
    for (const CObjectId& id : line.outLine) outputs.push_back(id.ToUInt64());
    reverbs.clear();
    effects.clear();
    for (const CZL_DSPEffectSettings& e : line.Effect) {
      if (!e.Type.EqualsName("Reverb")) {
        SoundCheck(true, "CZL_Mixer", "unknown DSP effect");
        // Only this effect is left out; the line keeps its outputs and its other effects.
        continue;
      }
      KIV::CDSPReverb& reverb = reverbs.emplace_back();
      reverb.m_bEnabled = e.Enabled;
      // The values are assigned by position, so their order must follow the fields of m_params.
      reverb.m_params = {e.RoomGain, e.DecayTime, e.ReflectionsDelay, e.ReverbDelay, e.Diffusion, e.Density, e.WetDryMix};
    }
    // Addresses are taken in a second loop because emplace_back may move the reverbs while the
    // vector grows, which would invalidate pointers taken earlier.
    for (const KIV::CDSPReverb& r : reverbs) effects.push_back(&r);
  };
  int index = 0;
  // The settings are walked twice: every line is registered with its running index before the
  // first one is configured.
  for (const CZL_DSPSettingsLine& line : settings.DSPSettings.DSPLine) {
    collect(line);
    device->RegisterDSPLine(index++, line.lineId.ToUInt64(), outputs.data(), static_cast<int>(outputs.size()),
                            effects.data(), static_cast<int>(effects.size()));
  }
  for (const CZL_DSPSettingsLine& line : settings.DSPSettings.DSPLine) {
    collect(line);
    device->ConfigureDSPLine(line.lineId.ToUInt64(), outputs.data(), static_cast<int>(outputs.size()),
                             effects.data(), static_cast<int>(effects.size()));
  }
  // Channels without a line of their own get one that feeds the master line and has no effects.
  // This comes last so that lines from the settings are found and not replaced by this plain
  // routing.
  const KIV::uint64 master = KIV::IDSPLine::DSPMASTERLINE;
  for (const CZL_ChannelSettings& channel : m_channels)
    if (device->FindDSPLine(channel.ChannelId.ToUInt64()) == nullptr)
      device->ConfigureDSPLine(channel.ChannelId.ToUInt64(), &master, 1, nullptr, 0);
}

CZL_ChannelSettings* CZL_Mixer::Find(const CObjectId& id) const {
  return FindIn(m_channels, id, &CZL_ChannelSettings::ChannelId);
}

const CZL_Mixer::ChannelsGroup* CZL_Mixer::FindGroup(const CObjectId& id) const {
  return FindIn(m_groups, id, &ChannelsGroup::GroupId);
}

const CZL_Mixer::ChannelsPreset* CZL_Mixer::FindPreset(const CObjectId& id) const {
  return FindIn(m_presets, id, &ChannelsPreset::PresetId);
}

// An unknown or locked channel keeps its state without any report. The value is checked against 0
// to 1 but not clamped.
void CZL_Mixer::SetMasterVolume(const CObjectId& channelId, float volume) {
  SoundCheck(OutOfUnitRange(volume), "SetMasterVolume", "out of range");
  CZL_ChannelSettings* c = Find(channelId);
  if (c != nullptr && !c->Locked) c->Volume = volume;
}

void CZL_Mixer::SetMasterVolumeAttenuator(const CObjectId& channelId, float attenuator) {
  SoundCheck(OutOfUnitRange(attenuator), "SetMasterVolumeAttenuator", "out of range");
  CZL_ChannelSettings* c = Find(channelId);
  if (c != nullptr && !c->Locked) c->VolumeAttenuator = attenuator;
}

// The factor multiplies the current reference, so calls add up: 0.8 scaled by 0.5 gives 0.4, and a
// second call gives 0.2. After a factor of 0 no later factor can bring the value back.
void CZL_Mixer::ScaleVolumeReference(const CObjectId& channelId, float factor) {
  CZL_ChannelSettings* c = Find(channelId);
  if (c != nullptr && !c->Locked)
    c->VolumeReference = static_cast<float>(static_cast<double>(c->VolumeReference) * factor);
}

// bForce gets past the lock for this one call and leaves the lock in place.
void CZL_Mixer::EnableChannel(const CObjectId& channelId, bool bForce) {
  CZL_ChannelSettings* c = Find(channelId);
  if (c != nullptr && (!c->Locked || bForce)) c->Trigger = true;
}

void CZL_Mixer::DisableChannel(const CObjectId& channelId, bool bForce) {
  CZL_ChannelSettings* c = Find(channelId);
  if (c != nullptr && (!c->Locked || bForce)) c->Trigger = false;
}

// Works on locked channels too, since otherwise a lock could not be taken off again.
void CZL_Mixer::SetLocked(const CObjectId& channelId, bool bLocked) {
  if (CZL_ChannelSettings* c = Find(channelId)) c->Locked = bLocked;
}

float CZL_Mixer::GetVolume(const CObjectId& channelId) const {
  const CZL_ChannelSettings* c = Find(channelId);
  return c != nullptr ? c->Volume : 0.0f;
}

float CZL_Mixer::GetVolumeReference(const CObjectId& channelId) const {
  const CZL_ChannelSettings* c = Find(channelId);
  return c != nullptr ? c->VolumeReference : 0.0f;
}

float CZL_Mixer::GetVolumeAttenuator(const CObjectId& channelId) const {
  const CZL_ChannelSettings* c = Find(channelId);
  return c != nullptr ? c->VolumeAttenuator : 0.0f;
}

float CZL_Mixer::GetFinalVolume(const CObjectId& channelId) const {
  const CZL_ChannelSettings* c = Find(channelId);
  if (c == nullptr) return 0.0f;
  // Attenuator 0.5, volume 0.8 and reference 1.0 give 0.4. Trigger plays no part, so a disabled
  // channel still reports its volume; sounds ask for the enabled state separately.
  const long double product = static_cast<long double>(c->VolumeAttenuator) * c->Volume * c->VolumeReference;
  return static_cast<float>(product);
}

bool CZL_Mixer::IsChannelEnabled(const CObjectId& channelId) const {
  const CZL_ChannelSettings* c = Find(channelId);
  return c != nullptr && c->Trigger;
}

bool CZL_Mixer::IsLocked(const CObjectId& channelId) const {
  const CZL_ChannelSettings* c = Find(channelId);
  return c != nullptr && c->Locked;
}

CObjectId CZL_Mixer::GetChannelId(int index) const { return ValidIndex(index) ? m_channelList[index] : CObjectId(); }

void CZL_Mixer::SetMasterVolumeByIndex(int index, float volume) {
  if (ValidIndex(index)) SetMasterVolume(m_channelList[index], volume);
}
// Passes false for bForce, so a locked channel cannot be switched by index.
void CZL_Mixer::EnableChannelByIndex(int index) {
  if (ValidIndex(index)) EnableChannel(m_channelList[index], false);
}
void CZL_Mixer::DisableChannelByIndex(int index) {
  if (ValidIndex(index)) DisableChannel(m_channelList[index], false);
}
void CZL_Mixer::SetLockedByIndex(int index, bool bLocked) {
  if (ValidIndex(index)) SetLocked(m_channelList[index], bLocked);
}
float CZL_Mixer::GetVolumeByIndex(int index) const { return ValidIndex(index) ? GetVolume(m_channelList[index]) : 0.0f; }
bool CZL_Mixer::IsLockedByIndex(int index) const { return ValidIndex(index) && IsLocked(m_channelList[index]); }

// Each member goes through EnableChannel, so without bForce the locked members stay as they are
// while the others change. An unknown group does nothing.
void CZL_Mixer::EnableChannelGroup(const CObjectId& groupId, bool bForce) {
  if (const ChannelsGroup* g = FindGroup(groupId))
    for (CZL_ChannelSettings* c : g->Channels) EnableChannel(c->ChannelId, bForce);
}
void CZL_Mixer::DisableChannelGroup(const CObjectId& groupId, bool bForce) {
  if (const ChannelsGroup* g = FindGroup(groupId))
    for (CZL_ChannelSettings* c : g->Channels) DisableChannel(c->ChannelId, bForce);
}
void CZL_Mixer::SetGroupVolumeAttenuator(const CObjectId& groupId, float attenuator) {
  if (const ChannelsGroup* g = FindGroup(groupId))
    for (CZL_ChannelSettings* c : g->Channels) SetMasterVolumeAttenuator(c->ChannelId, attenuator);
}
void CZL_Mixer::SetGroupLocked(const CObjectId& groupId, bool bLocked) {
  if (const ChannelsGroup* g = FindGroup(groupId))
    for (CZL_ChannelSettings* c : g->Channels) SetLocked(c->ChannelId, bLocked);
}
void CZL_Mixer::ScaleGroupVolumeReference(const CObjectId& groupId, float factor) {
  if (const ChannelsGroup* g = FindGroup(groupId))
    for (CZL_ChannelSettings* c : g->Channels) ScaleVolumeReference(c->ChannelId, factor);
}

// Gives the plain mean over the members: references 1.0 and 0.5 give 0.75. The empty check also
// prevents a division by zero, so a result of 0 can mean an unknown group, an empty one or real
// zeros.
float CZL_Mixer::GetGroupVolumeReference(const CObjectId& groupId) const {
  const ChannelsGroup* g = FindGroup(groupId);
  if (g == nullptr || g->Channels.empty()) return 0.0f;
  float sum = 0.0f;
  for (const CZL_ChannelSettings* c : g->Channels) sum += c->VolumeReference;
  return sum / static_cast<float>(g->Channels.size());
}

float CZL_Mixer::GetGroupVolumeAttenuator(const CObjectId& groupId) const {
  const ChannelsGroup* g = FindGroup(groupId);
  if (g == nullptr || g->Channels.empty()) return 0.0f;
  float sum = 0.0f;
  for (const CZL_ChannelSettings* c : g->Channels) sum += c->VolumeAttenuator;
  return sum / static_cast<float>(g->Channels.size());
}
