/*
 * Samples morph weight curves, finds them by target id or phoneme set, and edits how they end. The
 * motion deletes the submotions it still holds when it is destroyed, so a pointer handed to it
 * must not be deleted elsewhere. The phoneme flag is stored, not computed on request:
 * UpdateHasPhonemeSubMotions has to run after submotions or their sets change.
 */
#include "animation/motion/PMorphMotion.h"

#include <algorithm>
#include <cmath>

#include "animation/mcore/Core.h"

namespace AnimKit {

PMorphSubMotion::PMorphSubMotion(const char* name)
    : m_morphTargetId(static_cast<uint32_t>(MCore::GenerateStringId(name ? name : ""))) {}

uint16_t PMorphSubMotion::EncodeWeight(float weight) {
  // Clamping first keeps the result within 16 bits. A weight of 0.5 gives 32767.5, which rounds
  // away from zero to 32768.
  return static_cast<uint16_t>(std::lround(std::clamp(weight, 0.0f, 1.0f) * 65535.0f));
}

float PMorphSubMotion::SampleWeight(float time, int32_t* cachedIndex, bool* cacheHit) const {
  const int32_t b = FindSampleIndex(time, cachedIndex, cacheHit);
  const uint32_t n = m_keys.GetLength();
  if (n == 0) {
    return 0.0f;
  }
  constexpr float kScale = 1.0f / 65535.0f;
  if (b < 0 || static_cast<uint32_t>(b) + 1 >= n) {
    return m_keys[n - 1].value * kScale;
  }
  const Key<uint16_t>& a = m_keys[static_cast<uint32_t>(b)];
  const Key<uint16_t>& c = m_keys[static_cast<uint32_t>(b) + 1];
  const float span = c.time - a.time;
  // Keys at 1 s and 3 s give f = 0.25 at 1.5 s. Two keys at the same time give the earlier one's
  // weight instead of a division by zero.
  const float f = span > 0.0f ? (time - a.time) / span : 0.0f;
  return a.value * kScale * (1.0f - f) + c.value * kScale * f;
}

PMorphMotion::~PMorphMotion() {
  for (PMorphSubMotion* s : m_subMotions) {
    delete s;
  }
}

int32_t PMorphMotion::FindSubMotionByTargetId(uint32_t id) const {
  for (uint32_t i = 0; i < m_subMotions.GetLength(); ++i) {
    if (m_subMotions[i]->GetMorphTargetId() == id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t PMorphMotion::FindSubMotionByPhonemeSet(uint32_t mask) const {
  if (mask == 0) {
    return -1;
  }
  for (uint32_t i = 0; i < m_subMotions.GetLength(); ++i) {
    // The sets must be equal, not just overlap: a mask of 6 does not find a submotion with set 2.
    if (m_subMotions[i]->GetPhonemeSet() == mask) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void PMorphMotion::UpdateHasPhonemeSubMotions() {
  m_hasPhonemeSubMotions = 0;
  for (const PMorphSubMotion* s : m_subMotions) {
    if (s->GetPhonemeSet() != 0) {
      m_hasPhonemeSubMotions = 1;
    }
  }
}

void PMorphMotion::SetSubMotions(const MCore::Array<PMorphSubMotion*>& subs) {
  for (PMorphSubMotion* s : m_subMotions) {
    delete s;
  }
  m_subMotions.Clear(false);
  for (PMorphSubMotion* s : subs) {
    m_subMotions.Add(s);
  }
}

void PMorphMotion::ExtendTracksToMaxTime() {
  float last = 0.0f;
  for (const PMorphSubMotion* s : m_subMotions) {
    if (s->GetNumKeys() > 0) {
      last = std::max(last, s->GetLastTime());
    }
  }
  // Needs the latest time of the first pass. The added key makes a ramp, not a step: a track
  // ending at 1 s with weight 0.8, extended to 3 s, has 0.4 at 2 s.
  for (PMorphSubMotion* s : m_subMotions) {
    if (s->GetNumKeys() > 0 && s->GetLastTime() < last) {
      Key<uint16_t> key;
      key.value = 0;
      key.time = last;
      s->AppendKey(key);
    }
  }
}

void PMorphMotion::RemoveSubMotion(uint32_t index, bool deleteIt) {
  if (index >= m_subMotions.GetLength()) {
    return;
  }
  // Without deleteIt the caller takes over the submotion, so it needs its own pointer before the
  // call.
  if (deleteIt) {
    delete m_subMotions[index];
  }
  m_subMotions.Remove(index);
}

void PMorphMotion::UpdateMaxTime() {
  float maxTime = GetMaxTime();
  for (const PMorphSubMotion* s : m_subMotions) {
    if (s->GetNumKeys() > 0) {
      maxTime = std::max(maxTime, s->GetLastTime());
    }
  }
  SetMaxTime(maxTime);
}

void PMorphMotion::MakeLoopable(float fadeTime) {
  for (PMorphSubMotion* s : m_subMotions) {
    if (s->GetNumKeys() == 0) {
      continue;
    }
    Key<uint16_t> closing = s->GetKey(0);
    closing.time = s->GetLastTime() + fadeTime;
    s->AppendKey(closing);
    s->StartAtZero();
  }
  UpdateMaxTime();
}

}  // namespace AnimKit
