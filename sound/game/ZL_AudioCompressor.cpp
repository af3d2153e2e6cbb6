/*
 * Turns the distances between vehicles and listener into a gain factor for each registered
 * vehicle. Measure sums up the crowding, then Apply derives a common base from that sum and raises
 * it for near vehicles, so they must run in this order. The components are borrowed pointers, and
 * Clear only forgets them.
 */
#include "sound/game/ZL_AudioCompressor.h"

#include "kiv/audio/AudioDevice.h"
#include "sound/game/SoundInput.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/ZL_AudioManager.h"

KIV::GVector3 SoundListenerPosition() {
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  const KIV::SListener* listener = audio != nullptr ? audio->GetListener() : nullptr;
  if (listener == nullptr) return {};
  return {listener->m_position[0], listener->m_position[1], listener->m_position[2]};
}

KIV::GVector3 SoundVehiclePosition(const CZL_SoundComponent& component) {
  const IVehicleSoundInput* input = component.GetSoundInput();
  if (input == nullptr) return {};
  const float* motion = input->GetMotion();
  return {motion[4], motion[5], motion[6]};
}

namespace {

float CompressorDistance(const KIV::GVector3& listener, const CZL_SoundComponent& component) {
  KIV::GVector3 offset;
  SoundVehiclePosition(component).Subtract(listener, offset);
  return offset.Length();
}

}  // namespace

void CZL_AudioCompressor::Init(const soundLib::AudioCompressorProperties& properties) {
  m_bEnabled = properties.m_bEnabled;
  m_fLimiterTreshold = properties.m_fLimiterTreshold;
  m_fMinCompression = properties.m_fMinCompression;
  m_fMaxCompression = properties.m_fMaxCompression;
  m_fLimitDistSlope = properties.m_fLimitDistSlope;
  m_fSlopeBoost = properties.m_fSlopeBoost;
  m_fMinDistSlope = properties.m_fMinDistSlope;
}

bool CZL_AudioCompressor::AddComponent(CZL_SoundComponent* component) {
  for (CZL_SoundComponent*& place : m_components) {
    if (place == nullptr) {
      place = component;
      return true;
    }
  }
  // All places are taken, so this component is neither measured nor attenuated here.
  return false;
}

void CZL_AudioCompressor::Clear() {
  for (CZL_SoundComponent*& place : m_components) place = nullptr;
}

void CZL_AudioCompressor::Measure() {
  if (!m_bEnabled) return;
  m_fDensity = 0.0f;
  const KIV::GVector3 listener = SoundListenerPosition();
  for (const CZL_SoundComponent* component : m_components) {
    if (component == nullptr || component->m_bIsHighlighted) continue;
    const float d = CompressorDistance(listener, *component);
    // Near vehicles weigh most: distances 5 and 10 add 0.2 + 0.1 = 0.3. A distance of 0 is left
    // out, as it would divide by zero.
    if (d > 0.0f) m_fDensity += 1.0f / d;
  }
}

bool CZL_AudioCompressor::Apply() {
  if (!m_bEnabled) return false;
  float base = m_fMinCompression;
  if (!(m_fLimiterTreshold > m_fDensity) && m_fDensity > 0.0f) {
    // With the default settings a density of 0.625 gives 0.2 / 0.625 = 0.32. The two limits are
    // gains, so the maximum compression, 0.25, is the lower bound and the minimum, 0.4, the upper.
    base = m_fLimiterTreshold / m_fDensity;
    if (base < m_fMaxCompression) base = m_fMaxCompression;
    if (base > m_fMinCompression) base = m_fMinCompression;
  }
  const KIV::GVector3 listener = SoundListenerPosition();
  for (CZL_SoundComponent* component : m_components) {
    if (component == nullptr) continue;
    if (component->m_bIsHighlighted) {
      component->m_fLimiterAttenuator = 1.0f;
      continue;
    }
    const float d = CompressorDistance(listener, *component);
    if (d <= m_fLimitDistSlope) {
      // Equal slope ends count as one step at the near end.
      const float span = m_fLimitDistSlope - m_fMinDistSlope;
      // Falls from 1 at the near end to 0 at the far end, so the gain does not jump at
      // m_fLimitDistSlope. By default a distance of 8 gives 0.5, and a base of 0.32 becomes 0.32 +
      // 0.5 * 0.5 = 0.57.
      const float t = d <= m_fMinDistSlope || !(span > 0.0f) ? 1.0f : 1.0f - (d - m_fMinDistSlope) / span;
      float boost = m_fSlopeBoost * t;
      // Keeps the sum from passing full gain.
      if (base + boost > 1.0f) boost = 1.0f - base;
      component->m_fLimiterAttenuator = base + boost;
    } else {
      component->m_fLimiterAttenuator = base;
    }
  }
  return true;
}
