#pragma once
// The engine's audio device, headless: DSP lines, effects, the 3D listener and the voices are kept as
// state and can be read back; nothing is heard.
//
// Voices (KIV::ISound) are made by KIV::CSoundManager::Create from a class identifier. Each engine
// frame (CAudioDevice::AdvanceFrame) moves every playing voice on by the frame's milliseconds times
// its pitch ratio; a one-shot voice stops at the end of its wave, a looping one wraps around. The
// device keeps the playing voices apart, so that the frame visits only them and not the many
// stopped ones.
#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/core/Types.h"

namespace KIV {

class CAudioDevice;
class CXWaveBank;
struct SAudioParams;

struct ReverberationParameters {
  float m_fRoomGain = -10.0f;   // dB
  float m_fDecayTime = 1.5f;    // seconds
  float m_fReflectionsDelay = 0.007f;
  float m_fReverbDelay = 0.011f;
  float m_fDiffusion = 100.0f;  // percent
  float m_fDensity = 100.0f;    // percent
  float m_fWetDryMix = 50.0f;   // percent
};

// A DSP effect record of a line. Effects are copied into the line that uses them.
class KIV_API IDSPEffect {
 public:
  virtual ~IDSPEffect() = default;
  virtual IDSPEffect* Clone() const = 0;
  virtual const char* GetEffectName() const = 0;
  bool m_bEnabled = true;
};

class KIV_API CDSPReverb : public IDSPEffect {
 public:
  IDSPEffect* Clone() const override { return new CDSPReverb(*this); }
  const char* GetEffectName() const override { return "Reverb"; }
  ReverberationParameters m_params;
};

class KIV_API IDSPLine {
 public:
  // The line every other line ends in.
  static constexpr uint64 DSPMASTERLINE = Hash64("DSPMasterLine");

  uint64 m_id = 0;
  int m_registeredIndex = -1;   // the number it was registered under, -1 when only created
  bool m_configured = false;
  std::vector<uint64> m_outputs;
  std::vector<IDSPEffect*> m_effects;  // owned copies

  IDSPLine() = default;
  IDSPLine(const IDSPLine&) = delete;
  IDSPLine& operator=(const IDSPLine&) = delete;
  ~IDSPLine();
  // The effect of that name, or null.
  IDSPEffect* FindEffect(const char* name) const;
  // By identifier (Hash64 of the effect's name): false when the line has no such effect.
  IDSPEffect* FindEffect(uint64 effectId) const;
  bool EnableEffect(uint64 effectId);
  bool DisableEffect(uint64 effectId);
};

struct SListener {
  float m_position[3] = {};
  float m_velocity[3] = {};
  float m_front[3] = {0.0f, 0.0f, 1.0f};
  float m_top[3] = {0.0f, 1.0f, 0.0f};
};

class KIV_API ISound {
 public:
  enum EKind : int { kKind2D = 0, kKind3D = 1, kKindStream = 2 };
  enum EState : int { kStopped = 0, kPaused = 1, kPlaying = 2 };

  virtual ~ISound();
  ISound(const ISound&) = delete;
  ISound& operator=(const ISound&) = delete;

  EKind GetKind() const { return m_kind; }
  // The wave from an entry of a bank (the voice holds a reference to the bank). False for a null
  // bank or an unknown handle.
  virtual bool SetWave(CXWaveBank* bank, uint32 entryHandle);
  // The same by the handle alone (its bank is found among the live ones).
  bool SetWave(uint32 entryHandle);
  // The wave from a ".wav" file. False when it cannot be read.
  virtual bool SetWaveFile(const char* path);
  virtual uint32 GetSampleRate() const { return m_rate; }
  virtual void Play();
  virtual void Stop();
  virtual void Pause();
  virtual int GetState() const { return m_state; }
  virtual void SetLooping(bool looping) { m_looping = looping; }
  virtual bool IsLooping() const { return m_looping; }
  virtual void SetVolume(float volume) { m_volume = volume; }
  virtual float GetVolume() const { return m_volume; }
  virtual void SetPitchRatio(float ratio) { m_pitch = ratio; }
  virtual void SetVoiceScalar(float scalar) { m_voiceScalar = scalar; }
  void SetDSPLineID(uint64 lineId) { m_line = lineId; }

  // Streams: a ".wav" file, or a bank entry by its handle.
  virtual bool OpenFileStream(const char* path);
  virtual bool OpenBankStream(uint32 entryHandle);
  virtual void CloseStream();

  // Called before the last reference goes.
  virtual void OnRelease() {}
  void AddRef() { ++m_refs; }
  // Drops one reference; the voice is deleted at zero. Returns what is left.
  int Release();
  int GetRefCount() const { return m_refs; }

  // What tests read back.
  const std::string& GetWaveName() const { return m_waveName; }
  float GetPitchRatio() const { return m_pitch; }
  float GetVoiceScalar() const { return m_voiceScalar; }
  uint64 GetDSPLineID() const { return m_line; }
  double GetPositionMs() const { return m_positionMs; }
  uint32 GetLengthMs() const { return m_lengthMs; }
  bool IsStreamOpen() const { return m_streamOpen; }

  // One engine frame of milliseconds.
  void Advance(double ms);

 protected:
  explicit ISound(EKind kind);

 private:
  friend class CAudioDevice;
  void DropBank();
  void TakeWave(const std::string& name, uint32 rate, uint32 lengthMs);
  // Every change of state goes through here: the device's list of playing voices follows it.
  void SetState(int state);

  EKind m_kind;
  CAudioDevice* m_device = nullptr;  // the one it was made under, while that one lives
  int m_playingSlot = -1;            // its place in that device's playing voices
  int m_refs = 1;
  int m_state = kStopped;
  bool m_looping = false;
  bool m_hasWave = false;
  bool m_streamOpen = false;
  float m_volume = 1.0f;
  float m_pitch = 1.0f;
  float m_voiceScalar = 1.0f;
  uint64 m_line = IDSPLine::DSPMASTERLINE;
  uint32 m_rate = 0;
  uint32 m_lengthMs = 0;
  double m_positionMs = 0.0;
  std::string m_waveName;
  CXWaveBank* m_bank = nullptr;
};

class KIV_API CXSound3D : public ISound {
 public:
  CXSound3D() : ISound(kKind3D) {}
  void SetPosition(const float* v);
  void SetVelocity(const float* v);
  void SetMinDistance(float d) { m_minDistance = d; }
  void SetMaxDistance(float d) { m_maxDistance = d; }
  const float* GetPosition() const { return m_position; }
  const float* GetVelocity() const { return m_velocity; }
  float GetMinDistance() const { return m_minDistance; }
  float GetMaxDistance() const { return m_maxDistance; }
  int GetVelocityCalls() const { return m_velocityCalls; }

 private:
  float m_position[3] = {};
  float m_velocity[3] = {};
  float m_minDistance = 1.0f;
  float m_maxDistance = 100.0f;
  int m_velocityCalls = 0;
};

class KIV_API CSoundManager {
 public:
  static constexpr uint32 kClass2D = 0xD6B59453u;
  static constexpr uint32 kClass3D = 0xBA447934u;
  static constexpr uint32 kClassStream = 0x2858F895u;
  // A new voice with one reference, or null for an unknown class or without a started device.
  static ISound* Create(uint32 classId);
};

class KIV_API CAudioDevice {
 public:
  // The device of the running engine, or null.
  static CAudioDevice* GetInstance();

  explicit CAudioDevice(const SAudioParams& params);
  ~CAudioDevice();
  CAudioDevice(const CAudioDevice&) = delete;
  CAudioDevice& operator=(const CAudioDevice&) = delete;

  const SAudioParams& GetParams() const;
  bool IsMuted() const;
  // Follows the window's focus.
  bool IsActive() const { return m_active; }
  void SetActive(bool active) { m_active = active; }

  // Registers line number index under id with its outputs and effect copies (replacing what an
  // earlier registration of the id held).
  void RegisterDSPLine(int index, uint64 id, const uint64* outputs, int outputCount, const IDSPEffect* const* effects,
                       int effectCount);
  // Creates the line when absent, then sets its outputs and effects.
  IDSPLine* ConfigureDSPLine(uint64 id, const uint64* outputs, int outputCount, const IDSPEffect* const* effects,
                             int effectCount);
  IDSPLine* FindDSPLine(uint64 id) const;
  const std::vector<IDSPLine*>& GetDSPLines() const { return m_lines; }
  bool EnableEffect(uint64 lineId, const char* effectName, bool enable);

  SListener& GetListener() { return m_listener; }

  // Every live voice, oldest first.
  const std::vector<ISound*>& GetVoices() const { return m_voices; }
  // One engine frame.
  void AdvanceFrame(double ms);

  // Voice bookkeeping (called by the voices themselves).
  void AddVoice(ISound* voice);
  void RemoveVoice(ISound* voice);
  void SetVoicePlaying(ISound* voice, bool playing);

 private:
  struct Params;
  Params* m_params;
  bool m_active = true;
  std::vector<IDSPLine*> m_lines;
  std::vector<ISound*> m_voices;
  std::vector<ISound*> m_playing;  // in no order
  SListener m_listener;
};

}  // namespace KIV
