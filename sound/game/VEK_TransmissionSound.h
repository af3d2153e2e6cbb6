#pragma once
// The two layer sets an engine sound carries besides its main layers. The transmission whines with
// the vehicle's speed, weighted by the engine torque, with a slow wobble of the weight while the
// engine brakes; only the highlighted vehicle plays it. The exhaust set follows the sound rpm and the
// normalised torque at the back of the vehicle. Both own their layers.
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

class CZL_WaveForm;
class VEK_CarEngineSound;

class VEK_TransmissionSound {
 public:
  static constexpr int kMaxLayers = 4;

  explicit VEK_TransmissionSound(VEK_CarEngineSound* owner);
  ~VEK_TransmissionSound();
  VEK_TransmissionSound(const VEK_TransmissionSound&) = delete;
  VEK_TransmissionSound& operator=(const VEK_TransmissionSound&) = delete;

  void SetActive(bool active) { m_bActive = active; }
  bool IsActive() const { return m_bActive; }
  void SetOscillatorActive(bool active) { m_bOscillatorActive = active; }
  bool IsOscillatorActive() const { return m_bOscillatorActive; }
  void SetOscillatorPeriod(int ms);
  void SetNegativeTorqueWeight(float weight);
  void SetOscillatorAmplitude(float amplitude);
  void SetRPMDivisor(int divisor);
  void SetAttenuator(float attenuator) { m_fAttenuator = attenuator; }
  int GetOscillatorPeriod() const { return m_iOscillatorPeriod; }
  float GetNegativeTorqueWeight() const { return m_fNegTorqueWeight; }
  float GetOscillatorAmplitude() const { return m_fOscillatorAmplitude; }
  int GetRPMDivisor() const { return m_iRPMDivisor; }
  float GetOscillatorTime() const { return m_fOscillatorTime; }
  float GetAttenuator() const { return m_fAttenuator; }

  // Takes the layer into the first empty place; false (the layer not kept) when all are taken.
  bool AddWaveForm(CZL_WaveForm* layer);
  // Null outside 0 to 3.
  CZL_WaveForm* GetWaveForm(int index) const;
  void DestroyWaveForms();
  void Update(KIV::uint32 elapsedMs, const KIV::GVector3& position, const KIV::GVector3& velocity);
  // The weight of the layers for the engine's current torque and an oscillation value.
  float Weight(float oscillation) const;

 private:
  VEK_CarEngineSound* m_pOwner;
  bool m_bActive = true;
  bool m_bOscillatorActive = true;
  int m_iOscillatorPeriod = 1000;
  float m_fNegTorqueWeight = 1.0f;
  float m_fOscillatorAmplitude = 1.0f;
  int m_iRPMDivisor = 50;
  CZL_WaveForm* m_layers[kMaxLayers] = {};
  float m_fOscillatorTime = 0.0f;
  float m_fAttenuator = 1.0f;
};

class VEK_ExhaustSound {
 public:
  static constexpr int kMaxLayers = 24;

  explicit VEK_ExhaustSound(VEK_CarEngineSound* owner) : m_pOwner(owner) {}
  ~VEK_ExhaustSound() { DestroyWaveForms(); }
  VEK_ExhaustSound(const VEK_ExhaustSound&) = delete;
  VEK_ExhaustSound& operator=(const VEK_ExhaustSound&) = delete;

  void SetActive(bool active) { m_bActive = active; }
  bool IsActive() const { return m_bActive; }
  void SetAttenuator(float attenuator) { m_fAttenuator = attenuator; }
  float GetAttenuator() const { return m_fAttenuator; }
  // True also when all places are taken (the layer is then not kept).
  bool AddWaveForm(CZL_WaveForm* layer);
  CZL_WaveForm* GetWaveForm(int index) const;
  // Places a layer directly (for sets with gaps); the place's earlier layer is freed.
  void SetWaveForm(int index, CZL_WaveForm* layer);
  void DestroyWaveForms();
  // Updates the layers from the first place up to the first empty one.
  void Update(KIV::uint32 elapsedMs, float torqueWeight, const KIV::GVector3& backPosition);

 private:
  VEK_CarEngineSound* m_pOwner;
  bool m_bActive = false;
  float m_fAttenuator = 0.0f;
  CZL_WaveForm* m_layers[kMaxLayers] = {};
};
