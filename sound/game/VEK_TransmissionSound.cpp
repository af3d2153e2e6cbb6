/*
 * Feeds two sets of wave form layers from the owning engine sound. For the transmission, Update
 * advances an oscillator, Weight turns torque and oscillation into a value from 0 to 1, and each
 * layer then gets speed and that weight. The exhaust layers take the sound rpm instead, with a
 * torque weight handed in by the caller. Inputs are set before a layer's own Update in both sets.
 */
#include "sound/game/VEK_TransmissionSound.h"

#include <algorithm>
#include <cmath>

#include "sound/game/SoundScript.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_WaveForm.h"

namespace {

constexpr const char* kTransmissionLabel = "VEK_TransmissionSound";

}  // namespace

VEK_TransmissionSound::VEK_TransmissionSound(VEK_CarEngineSound* owner) : m_pOwner(owner) {
  SoundCheck(owner == nullptr, kTransmissionLabel, "null owner");
}

VEK_TransmissionSound::~VEK_TransmissionSound() {
  // The owner is only dropped, never deleted; the layers are what this object owns.
  m_pOwner = nullptr;
  DestroyWaveForms();
}

void VEK_TransmissionSound::SetOscillatorPeriod(int ms) {
  SoundCheck(ms < 1 || ms > 10000, kTransmissionLabel, "wrong value");
  m_iOscillatorPeriod = ms;
}

void VEK_TransmissionSound::SetNegativeTorqueWeight(float weight) {
  SoundCheck(weight < 0.0f || weight > 10.0f, kTransmissionLabel, "wrong value");
  m_fNegTorqueWeight = weight;
}

void VEK_TransmissionSound::SetOscillatorAmplitude(float amplitude) {
  SoundCheck(amplitude < 0.0f || amplitude > 10.0f, kTransmissionLabel, "out of bounds");
  m_fOscillatorAmplitude = amplitude;
}

void VEK_TransmissionSound::SetRPMDivisor(int divisor) {
  SoundCheck(divisor <= 0, kTransmissionLabel, "out of bounds");
  m_iRPMDivisor = divisor;
}

// On false the caller still owns the layer and has to free it. The layer must not be null, since
// it is activated as it is stored.
bool VEK_TransmissionSound::AddWaveForm(CZL_WaveForm* layer) {
  for (CZL_WaveForm*& place : m_layers) {
    if (place != nullptr) continue;
    place = layer;
    layer->SetActive(true);
    return true;
  }
  return false;
}

CZL_WaveForm* VEK_TransmissionSound::GetWaveForm(int index) const {
  if (index < 0 || index >= kMaxLayers) {
    SoundCheck(true, kTransmissionLabel, "wrong index");
    return nullptr;
  }
  return m_layers[index];
}

void VEK_TransmissionSound::DestroyWaveForms() {
  // The loop variable is a reference, so the array entry itself becomes null and a second call
  // deletes nothing.
  for (CZL_WaveForm*& layer : m_layers) {
    delete layer;
    layer = nullptr;
  }
}

// Divides torque by the limit on its own side. With torque -50, a negative weight of 2 and a
// minimum of -200, 100 / 200 gives 0.5, and an oscillation of 0.3 makes it 0.8. Positive torque of
// 150 against a maximum of 300 gives 0.5 with no wobble. A limit of zero gives 0 before the
// oscillation is added.
float VEK_TransmissionSound::Weight(float oscillation) const {
  float t = m_pOwner->GetBackfireInput();
  const bool negative = t < 0.0f;
  if (negative) t = -t * m_fNegTorqueWeight;
  float w = 0.0f;
  if (negative) {
    const float minTorque = m_pOwner->GetMinTorque();
    w = minTorque != 0.0f ? t / -minTorque : 0.0f;
    if (m_bOscillatorActive) w += oscillation;
  } else {
    const float maxTorque = m_pOwner->GetMaxTorque();
    w = maxTorque != 0.0f ? t / maxTorque : 0.0f;
  }
  // The oscillation swings both ways: 0.5 with -0.7 would be -0.2, which becomes 0.
  return std::clamp(w, 0.0f, 1.0f);
}

void VEK_TransmissionSound::Update(KIV::uint32 elapsedMs, const KIV::GVector3& position,
                                   const KIV::GVector3& velocity) {
  if (m_pOwner == nullptr) return;
  float s = 0.0f;
  if (m_bOscillatorActive) {
    const float period = static_cast<float>(m_iOscillatorPeriod);
    m_fOscillatorTime += static_cast<float>(elapsedMs);
    if (m_fOscillatorTime > period) m_fOscillatorTime = 0.0f;
    // Higher rpm makes the wobble faster: at 5000 rpm and a divisor of 50, a 16 ms update advances
    // the time by 16 + 100. The test keeps a zero divisor out of the division.
    if (m_iRPMDivisor > 0) m_fOscillatorTime += m_pOwner->GetSoundRPM() / static_cast<float>(m_iRPMDivisor);
    // One period is about one full turn: 250 of 1000 gives sin(1.57), close to 1.
    s = period != 0.0f ? std::sin(m_fOscillatorTime / period * 6.28f) : 0.0f;
  }
  const float o = m_bOscillatorActive ? m_fOscillatorAmplitude * s : 0.0f;
  const float w = Weight(o);
  const float speed = m_pOwner->GetVehicleSpeed();
  for (CZL_WaveForm* layer : m_layers) {
    if (layer == nullptr) continue;
    layer->SetActive(m_bActive);
    layer->SetFreqInput(speed);
    layer->SetFreqWeightInput(w);
    layer->SetGainGlobalWeight(m_fAttenuator);
    // In neutral the gain input is 0 whatever the speed, while the frequency input goes on
    // following it.
    layer->SetGainInput(m_pOwner->GetGear() != 0 ? speed : 0.0f);
    layer->SetGainWeightInput(w);
    if (CZL_Sound3D* sound = SoundAs3D(layer->GetSound())) {
      sound->SetPos(position);
      sound->SetVel(velocity);
      sound->Update(elapsedMs, false);
    }
    layer->Update(elapsedMs);
  }
}

bool VEK_ExhaustSound::AddWaveForm(CZL_WaveForm* layer) {
  for (CZL_WaveForm*& place : m_layers) {
    if (place != nullptr) continue;
    place = layer;
    return true;
  }
  // Ownership passes in every case, so the caller must not free the layer, nor count on it still
  // existing after the call.
  delete layer;
  return true;
}

CZL_WaveForm* VEK_ExhaustSound::GetWaveForm(int index) const {
  return index >= 0 && index < kMaxLayers ? m_layers[index] : nullptr;
}

void VEK_ExhaustSound::SetWaveForm(int index, CZL_WaveForm* layer) {
  if (index < 0 || index >= kMaxLayers) {
    delete layer;
    return;
  }
  // A null layer empties the place, and Update stops its walk at the first empty place.
  delete m_layers[index];
  m_layers[index] = layer;
}

void VEK_ExhaustSound::DestroyWaveForms() {
  for (CZL_WaveForm*& layer : m_layers) {
    delete layer;
    layer = nullptr;
  }
}

void VEK_ExhaustSound::Update(KIV::uint32 elapsedMs, float torqueWeight, const KIV::GVector3& backPosition) {
  if (m_pOwner == nullptr) return;
  const float rpm = m_pOwner->GetSoundRPM();
  for (CZL_WaveForm* layer : m_layers) {
    if (layer == nullptr) break;
    layer->SetGainWeightInput(torqueWeight);
    layer->SetGainLimiter(m_pOwner->GetLimiterAttenuator());
    if (CZL_Sound3D* sound = SoundAs3D(layer->GetSound())) {
      sound->SetPos(backPosition);
      sound->SetVel(m_pOwner->GetVelocity());
    }
    layer->SetGainGlobalWeight(m_fAttenuator);
    layer->SetGainInput(rpm);
    layer->SetFreqInput(rpm);
    layer->SetFreqWeightInput(torqueWeight);
    layer->Update(elapsedMs);
  }
}
