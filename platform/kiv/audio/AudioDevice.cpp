/*
 * Keeps the playback state of voices and the DSP lines with their effects, and moves playback on
 * by elapsed milliseconds. A voice registers with the current device when it is constructed, so
 * the device has to exist first. Every change of a voice's state goes through one setter, which
 * keeps the device's list of playing voices in step, and the frame update walks only that list.
 * DSP lines are found by id and own clones of the effects they are given.
 */
#include "kiv/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kiv/audio/WaveBank.h"
#include "kiv/engine/EngineParams.h"

namespace KIV {
namespace {
CAudioDevice* g_audioDevice = nullptr;

// Replaces the list with clones, skipping null entries. The old effects are deleted before the
// cloning, so the source must not point at effects of the same list, and pointers found earlier
// through FindEffect become invalid.
void CopyEffects(std::vector<IDSPEffect*>& to, const IDSPEffect* const* effects, int count) {
  for (IDSPEffect* e : to) delete e;
  to.clear();
  for (int i = 0; effects != nullptr && i < count; ++i)
    if (effects[i] != nullptr) to.push_back(effects[i]->Clone());
}
}  // namespace

IDSPLine::~IDSPLine() {
  for (IDSPEffect* e : m_effects) delete e;
}

IDSPEffect* IDSPLine::FindEffect(const char* name) const {
  for (IDSPEffect* e : m_effects)
    if (name != nullptr && std::strcmp(e->GetEffectName(), name) == 0) return e;
  return nullptr;
}

IDSPEffect* IDSPLine::FindEffect(uint64 effectId) const {
  for (IDSPEffect* e : m_effects)
    if (Hash64(e->GetEffectName()) == effectId) return e;
  return nullptr;
}

// The result tells whether the effect was found, not whether its state changed.
bool IDSPLine::EnableEffect(uint64 effectId) {
  IDSPEffect* effect = FindEffect(effectId);
  if (effect != nullptr) effect->m_bEnabled = true;
  return effect != nullptr;
}

bool IDSPLine::DisableEffect(uint64 effectId) {
  IDSPEffect* effect = FindEffect(effectId);
  if (effect != nullptr) effect->m_bEnabled = false;
  return effect != nullptr;
}

// ---- voices

ISound::ISound(EKind kind) : m_kind(kind) {
  if (CAudioDevice* device = CAudioDevice::GetInstance()) {
    m_device = device;
    device->AddVoice(this);
  }
}

// The voice leaves the playing list before the list of all voices; left in either, the device
// would keep a pointer to freed memory.
ISound::~ISound() {
  DropBank();
  if (m_device != nullptr) {
    m_device->SetVoicePlaying(this, false);
    m_device->RemoveVoice(this);
  }
}

// Only entering or leaving kPlaying reaches the device; going from paused to stopped leaves its
// list alone.
void ISound::SetState(int state) {
  const bool was = m_state == kPlaying;
  m_state = state;
  const bool now = state == kPlaying;
  if (was != now && m_device != nullptr) m_device->SetVoicePlaying(this, now);
}

void ISound::DropBank() {
  if (m_bank != nullptr) m_bank->Release();
  m_bank = nullptr;
}

void ISound::TakeWave(const std::string& name, uint32 rate, uint32 lengthMs) {
  m_waveName = name;
  m_rate = rate;
  m_lengthMs = lengthMs;
  m_positionMs = 0.0;
  SetState(kStopped);
  m_hasWave = true;
}

// An unknown entry returns early and leaves the current wave, bank and state untouched.
bool ISound::SetWave(CXWaveBank* bank, uint32 entryHandle) {
  const SWaveEntry* entry = bank != nullptr ? bank->GetEntry(entryHandle) : nullptr;
  if (entry == nullptr) return false;
  // The new reference is taken before the old one is dropped: if both are the same bank, releasing
  // first could free it while the entry is still in use.
  bank->AddRef();
  DropBank();
  m_bank = bank;
  TakeWave(entry->m_name, entry->m_format.m_rate, entry->m_format.GetLengthMs());
  return true;
}

bool ISound::SetWave(uint32 entryHandle) { return SetWave(CXWaveBank::FromHandle(entryHandle), entryHandle); }

// The bank is dropped only after the file has been read, so a failed read keeps the previous wave.
bool ISound::SetWaveFile(const char* path) {
  SWaveFormat format;
  std::string error;
  if (!ReadWavFile(path, format, error)) return false;
  DropBank();
  TakeWave(path, format.m_rate, format.GetLengthMs());
  return true;
}

bool ISound::OpenFileStream(const char* path) {
  if (!SetWaveFile(path)) return false;
  m_streamOpen = true;
  return true;
}

bool ISound::OpenBankStream(uint32 entryHandle) {
  if (!SetWave(entryHandle)) return false;
  m_streamOpen = true;
  return true;
}

void ISound::CloseStream() {
  m_streamOpen = false;
  SetState(kStopped);
  m_positionMs = 0.0;
}

// A paused voice resumes where it was, a stopped one starts at 0, and one already playing just
// carries on.
void ISound::Play() {
  if (!m_hasWave) return;
  if (m_state == kStopped) m_positionMs = 0.0;
  SetState(kPlaying);
}

void ISound::Stop() {
  SetState(kStopped);
  m_positionMs = 0.0;
}

void ISound::Pause() {
  if (m_state == kPlaying) SetState(kPaused);
}

int ISound::Release() {
  // The count is copied because the member is gone once the object deletes itself. After a result
  // of 0 the caller's pointer is dead.
  const int left = --m_refs;
  if (left == 0) {
    OnRelease();
    delete this;
  }
  return left;
}

// Pitch scales the elapsed time, and a negative pitch counts as 0. At 990 ms of a looping 1000 ms
// wave, 16 ms at pitch 1.5 adds 24, giving 1014, which wraps to 14. A looping wave of length 0
// stops instead, which keeps fmod from dividing by zero.
void ISound::Advance(double ms) {
  if (m_state != kPlaying) return;
  const double step = ms * std::max(0.0f, m_pitch);
  m_positionMs += step;
  if (m_positionMs < static_cast<double>(m_lengthMs)) return;
  if (m_looping && m_lengthMs > 0) {
    m_positionMs = std::fmod(m_positionMs, static_cast<double>(m_lengthMs));
  } else {
    SetState(kStopped);
    m_positionMs = 0.0;
  }
}

void CXSound3D::SetPosition(const float* v) {
  if (v != nullptr) std::memcpy(m_position, v, sizeof(m_position));
}

void CXSound3D::SetVelocity(const float* v) {
  // Calls with a null vector are counted too, though they leave the velocity as it was.
  ++m_velocityCalls;
  if (v != nullptr) std::memcpy(m_velocity, v, sizeof(m_velocity));
}

ISound* CSoundManager::Create(uint32 classId) {
  if (CAudioDevice::GetInstance() == nullptr) return nullptr;
  struct CSound2D : ISound {
    CSound2D() : ISound(kKind2D) {}
  };
  struct CSoundStream : ISound {
    CSoundStream() : ISound(kKindStream) {}
  };
  switch (classId) {
    case kClass2D: return new CSound2D();
    case kClass3D: return new CXSound3D();
    case kClassStream: return new CSoundStream();
    default: return nullptr;
  }
}

// ---- device

struct CAudioDevice::Params {
  SAudioParams m_record;
};

CAudioDevice* CAudioDevice::GetInstance() { return g_audioDevice; }

CAudioDevice::CAudioDevice(const SAudioParams& params) : m_params(new Params{params}) { g_audioDevice = this; }

CAudioDevice::~CAudioDevice() {
  // Cleared only if this device is still the current one, since a device constructed later takes
  // over the pointer.
  if (g_audioDevice == this) g_audioDevice = nullptr;
  // Voices that outlive their device keep no pointer to it.
  for (ISound* voice : m_voices) {
    voice->m_device = nullptr;
    voice->m_playingSlot = -1;
  }
  for (IDSPLine* line : m_lines) delete line;
  delete m_params;
}

const SAudioParams& CAudioDevice::GetParams() const { return m_params->m_record; }
bool CAudioDevice::IsMuted() const { return m_params->m_record.m_bMute != 0; }

IDSPLine* CAudioDevice::FindDSPLine(uint64 id) const {
  for (IDSPLine* line : m_lines)
    if (line->m_id == id) return line;
  return nullptr;
}

// Registering a known id again reuses the line, so pointers to it stay valid while its outputs and
// effects are replaced.
void CAudioDevice::RegisterDSPLine(int index, uint64 id, const uint64* outputs, int outputCount,
                                   const IDSPEffect* const* effects, int effectCount) {
  IDSPLine* line = FindDSPLine(id);
  if (line == nullptr) {
    line = new IDSPLine();
    line->m_id = id;
    m_lines.push_back(line);
  }
  line->m_registeredIndex = index;
  // A null array or a count of zero or less gives an empty range, which clears the outputs.
  line->m_outputs.assign(outputs, outputs + (outputs != nullptr && outputCount > 0 ? outputCount : 0));
  CopyEffects(line->m_effects, effects, effectCount);
}

// Works like RegisterDSPLine but marks the line as configured, leaves its registered index alone
// and returns the line, which the device still owns.
IDSPLine* CAudioDevice::ConfigureDSPLine(uint64 id, const uint64* outputs, int outputCount,
                                         const IDSPEffect* const* effects, int effectCount) {
  IDSPLine* line = FindDSPLine(id);
  if (line == nullptr) {
    line = new IDSPLine();
    line->m_id = id;
    m_lines.push_back(line);
  }
  line->m_configured = true;
  line->m_outputs.assign(outputs, outputs + (outputs != nullptr && outputCount > 0 ? outputCount : 0));
  CopyEffects(line->m_effects, effects, effectCount);
  return line;
}

bool CAudioDevice::EnableEffect(uint64 lineId, const char* effectName, bool enable) {
  IDSPLine* line = FindDSPLine(lineId);
  IDSPEffect* effect = line != nullptr ? line->FindEffect(effectName) : nullptr;
  if (effect == nullptr) return false;
  effect->m_bEnabled = enable;
  return true;
}

void CAudioDevice::AddVoice(ISound* voice) { m_voices.push_back(voice); }

void CAudioDevice::RemoveVoice(ISound* voice) { std::erase(m_voices, voice); }

// Each voice remembers its slot, so removal needs no search: the last voice fills the gap. With A,
// B, C playing, stopping A gives C, B and C takes slot 0. Repeated calls with the same value do
// nothing.
void CAudioDevice::SetVoicePlaying(ISound* voice, bool playing) {
  if (playing) {
    if (voice->m_playingSlot >= 0) return;
    voice->m_playingSlot = static_cast<int>(m_playing.size());
    m_playing.push_back(voice);
    return;
  }
  const int slot = voice->m_playingSlot;
  if (slot < 0) return;
  ISound* last = m_playing.back();
  m_playing[static_cast<size_t>(slot)] = last;
  last->m_playingSlot = slot;
  m_playing.pop_back();
  // Must come after the slot of the last voice is written, because the voice being removed may
  // itself be the last.
  voice->m_playingSlot = -1;
}

void CAudioDevice::AdvanceFrame(double ms) {
  // Voices do not end or start others while they advance, and each moves on alone, so the order is
  // free. Walked from the end: a voice that stops takes the last one's place, which has moved on.
  for (size_t i = m_playing.size(); i-- > 0;) m_playing[i]->Advance(ms);
}

}  // namespace KIV
