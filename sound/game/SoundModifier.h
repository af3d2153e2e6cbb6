#pragma once
// SoundModifier: changes one property of a sound (or of the mixer, the engine's DSP or the vehicle's
// volume) while a sound event handler plays that sound. The handler owns its modifiers, binds them to
// its sound and to the vehicle whose event started it, starts them with the sound, updates them each
// frame with the elapsed seconds and stops them when the sound ends. The "type" key of the reflected
// family "SoundPropertyModifier" names the kind in data.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "sound/game/SoundModifierInput.h"

class CZL_Sound;
class CZL_SoundComponent;

class SoundModifier {
 public:
  SoundModifier() = default;
  SoundModifier(const SoundModifier&) = delete;
  SoundModifier& operator=(const SoundModifier&) = delete;

  virtual const CObjectId& GetClassID() const;
  virtual ~SoundModifier();
  virtual void SetSound(CZL_Sound* sound) { m_pSound = sound; }
  // Base: refreshes the inputs.
  virtual void Start();
  virtual void Stop() {}
  virtual void Update(float seconds) = 0;

  void SetAudioVehicle(CZL_SoundComponent* component) { m_pAudioVehicle = component; }
  // The objects the inputs found may be gone (the race's vehicles): the next start looks them up again.
  void ForgetInputTargets() {
    for (SoundModifierInput& input : m_SoundModifierInput) input.OnUpdateEvent();
  }
  void ActivateInputs();
  void RefreshInputs();
  // The product of the inputs' values (1 without inputs); a failed read gives 0 and false.
  bool GetInputProduct(float& out) const;
  // The mean of the inputs' vectors; a failed read gives (0, 0, 0) and false. Without inputs false,
  // out untouched: there is nothing to average.
  bool GetInputAverage(KIV::GVector3& out) const;

  CZL_Sound* GetSound() const { return m_pSound; }
  CZL_SoundComponent* GetAudioVehicle() const { return m_pAudioVehicle; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<SoundModifierInput> m_SoundModifierInput;
  ValueModifier* m_pMapping = nullptr;
  CZL_Sound* m_pSound = nullptr;
  CZL_SoundComponent* m_pAudioVehicle = nullptr;

 protected:
  // The mapping of the product; the product itself without a mapping.
  float MapProduct(float product) const { return m_pMapping != nullptr ? m_pMapping->Map(product) : product; }
};

// Modifiers made by the metadata instancers (engine allocator): destructor, then the allocator.
void DestroySoundModifier(SoundModifier* modifier);

class SoundAttenuatorModifier : public SoundModifier {
 public:
  const CObjectId& GetClassID() const override;
  void Update(float seconds) override;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_fInputValue = 0.0f;
  float m_fOutputAttenuator = 0.0f;
};

class SoundPitchModifier : public SoundModifier {
 public:
  const CObjectId& GetClassID() const override;
  // The mapped product m plays the wave at its rate times (1 + m).
  void Update(float seconds) override;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_fInputValue = 0.0f;
  float m_fOutputPitch = 0.0f;
};

class SoundPositionModifier : public SoundModifier {
 public:
  const CObjectId& GetClassID() const override;
  // Positioned sounds only; a move of less than 0.01 m keeps the listener and the previous position.
  void Update(float seconds) override;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 m_OutputPosition{0.0f, 0.0f, 0.0f};
  int m_iListenerIndex = 1;
};

class SoundVelocityModifier : public SoundModifier {
 public:
  const CObjectId& GetClassID() const override;
  void Update(float seconds) override;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 m_OutputVelocity{0.0f, 0.0f, 0.0f};
  int m_iListenerIndex = 1;
};

class SoundFade : public SoundModifier {
 public:
  const CObjectId& GetClassID() const override;
  // Remembers the sound's gain: each start restores it.
  void SetSound(CZL_Sound* sound) override;
  void Start() override;
  // Once per start, when the delay has run out: a fade of Duration to TargetVolume.
  void Update(float seconds) override;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_fTargetVolume = 0.0f;
  float m_fDelay = 0.0f;
  float m_fDuration = 0.0f;
  float m_fRemainingDelay = 0.0f;
  bool m_bFired = false;
  float m_fGainAtBinding = 1.0f;
};

class EngineFade : public SoundModifier {
 public:
  const CObjectId& GetClassID() const override;
  // StartVolume 0 or more becomes the vehicle's volume; -1 keeps it.
  void Start() override;
  // The vehicle's volume jumps to the target.
  void Stop() override;
  // After the delay, moves the vehicle's volume so that it reaches the target when the time is up.
  void Update(float seconds) override;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_fTargetVolume = 0.0f;
  float m_fDelay = 0.0f;
  float m_fDuration = 0.0f;
  float m_fRemaining = 0.0f;
  float m_fStartVolume = -1.0f;
};

class DSPStateModifier : public SoundModifier {
 public:
  const CObjectId& GetClassID() const override;
  // Enables or disables the effect on the engine's DSP line; nothing without device or line.
  void Update(float seconds) override;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_DSPLine;
  CObjectId m_DspEffectId;
  bool m_bEnable = false;
};

class MixerModifier : public SoundModifier {
 public:
  const CObjectId& GetClassID() const override;
  // Scales the group's volume reference (by at least 0.01); every start scales again.
  void Start() override;
  // Undoes one scaling, only after a start.
  void Stop() override;
  void Update(float) override {}
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_TargetMixerGroup;
  float m_fVolumeReferenceScale = 1.0f;
  bool m_bApplied = false;
};
