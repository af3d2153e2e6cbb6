/*
 * Holds keys in time order, finds the pair of keys around a time and blends their values. Sampling
 * first turns the time into a key index, by FindKey's search or from a cached index, and then
 * interpolates between that key and the next; an index of -1 takes the last key instead. Edits
 * keep m_ordered up to date, and FindKeyFrom tries its cached key only while that flag holds.
 */
#include "animation/motion/KeyTrack.h"

#include <emmintrin.h>

#include "animation/mcore/QuaternionLanes.h"

namespace AnimKit {

// Components must lie within -1 to 1, since casting a float outside the int16_t range is
// undefined. The cast cuts off the fraction: 0.5 gives 16383.5, is stored as 16383 and reads back
// as about 0.49998.
CompressedQuaternion CompressedQuaternion::FromQuaternion(const MCore::Quaternion& q) {
  return {static_cast<int16_t>(q.x * 32767.0f), static_cast<int16_t>(q.y * 32767.0f), static_cast<int16_t>(q.z * 32767.0f),
          static_cast<int16_t>(q.w * 32767.0f)};
}

MCore::Quaternion CompressedQuaternion::ToQuaternion() const {
  constexpr float k = 1.0f / 32767.0f;
  return {x * k, y * k, z * k, w * k};
}

namespace {

static_assert(sizeof(CompressedQuaternion) == 8, "the four components are loaded as one 64-bit block");

// ToQuaternion in lanes: each component widened exactly to a float and multiplied by the same k.
[[gnu::always_inline]] inline __m128 DecompressedLanes(const CompressedQuaternion& q) {
  const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&q));
  // Pairing each 16-bit value with itself puts a copy in the upper half of a 32-bit lane, and the
  // arithmetic shift brings it down with its sign: -2 is 0xFFFE, becomes 0xFFFEFFFE, then
  // 0xFFFFFFFE, still -2.
  const __m128i wide = _mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16);
  return _mm_mul_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(1.0f / 32767.0f));
}

}  // namespace

template <typename Value>
void KeyTrack<Value>::AddKey(float time, const Value& value) {
  const Key<Value> key{value, time};
  const uint32_t n = m_keys.GetLength();
  uint32_t index = n;
  // The common case of keys arriving in time order needs no search, and a key equal to the last
  // time goes behind it.
  if (n == 0 || time >= m_keys[n - 1].time) {
    m_keys.Add(key);
  } else if (time < m_keys[0].time) {
    index = 0;
    m_keys.Insert(index, key);
  } else {
    const int32_t at = FindKey(time);
    // With keys at 0, 1 and 2, adding time 1 finds key 1 and inserts at 2, behind its equal. A NaN
    // time gets -1 from FindKey, lands at 0 and makes NoteInserted clear the flag.
    index = static_cast<uint32_t>(at < 0 ? 0 : at + 1);
    m_keys.Insert(index, key);
  }
  NoteInserted(index);
}

template <typename Value>
void KeyTrack<Value>::StartAtZero() {
  if (!m_keys.IsEmpty() && m_keys[0].time > 0.0f) {
    // Copied first, because the loop's first step already sets this key's time to zero. Keys at
    // 0.5 and 1.5 become 0 and 1.
    const float t0 = m_keys[0].time;
    for (Key<Value>& k : m_keys) {
      k.time -= t0;
    }
  }
  // Runs even when nothing was shifted, since writing through GetKey has cleared the flag.
  UpdateOrdered();
}

template <typename Value>
void KeyTrack<Value>::UpdateOrdered() {
  const uint32_t n = m_keys.GetLength();
  bool ordered = true;
  for (uint32_t i = 1; i < n && ordered; ++i) {
    ordered = m_keys[i - 1].time <= m_keys[i].time;  // false for a NaN
  }
  m_ordered = ordered;
}

template <typename Value>
void KeyTrack<Value>::NoteInserted(uint32_t index) {
  const uint32_t n = m_keys.GetLength();
  const float t = m_keys[index].time;
  // Two comparisons are enough because the other pairs were in order before. A flag that is
  // already false stays false, even if the new key fits.
  m_ordered = m_ordered && (index == 0 || m_keys[index - 1].time <= t) && (index + 1 >= n || t <= m_keys[index + 1].time);
}

template <typename Value>
int32_t KeyTrack<Value>::FindKey(float time) const {
  const uint32_t n = m_keys.GetLength();
  // The last key's own time is refused too, so a found index has a key after it.
  if (n == 0 || time < m_keys[0].time || time >= m_keys[n - 1].time) {
    return -1;
  }
  uint32_t low = 0;
  uint32_t high = n - 1;
  while (low < high) {
    const double tLow = m_keys[low].time;
    const double tHigh = m_keys[high].time;
    uint32_t g;
    const double span = tHigh - tLow;
    if (span > 0.0 && time >= tLow && time <= tHigh) {
      // Guesses the position as if keys were evenly spaced. With keys at 0, 1, 2 and 3 and time
      // 2.5, the guess is 2.5 / 3 * 3, cut to 2, and key 2 is the answer at once.
      g = low + static_cast<uint32_t>((time - tLow) / span * static_cast<double>(high - low));
      if (g > high) {
        g = high;
      }
    } else {
      g = low + (high - low) / 2;  // bisection when the times give no usable guess
    }
    if (time < m_keys[g].time) {
      if (g == 0) {
        return -1;
      }
      if (time >= m_keys[g - 1].time) {
        return static_cast<int32_t>(g - 1);
      }
      // Keys g and g - 1 are both later than the time, so both drop out. The range shrinks on each
      // pass, which ends the loop even for unordered times.
      high = g - 1;
    } else {
      if (g + 1 >= n) {
        return -1;
      }
      if (time < m_keys[g + 1].time) {
        return static_cast<int32_t>(g);
      }
      low = g + 1;
    }
  }
  // One key left: it brackets the time when the next one is later.
  if (low + 1 < n && m_keys[low].time <= time && time < m_keys[low + 1].time) {
    return static_cast<int32_t>(low);
  }
  return -1;
}

template <typename Value>
int32_t KeyTrack<Value>::FindKeyFrom(float time, int32_t& cachedKey) const {
  const int32_t n = static_cast<int32_t>(m_keys.GetLength());
  const auto brackets = [&](int32_t b) {
    return m_keys[static_cast<uint32_t>(b)].time <= time && time < m_keys[static_cast<uint32_t>(b + 1)].time;
  };
  // The index must have a key after it, as the bracket test reads both. A cached -1 goes straight
  // to the search.
  if (m_ordered && cachedKey >= 0 && cachedKey < n - 1) {
    if (brackets(cachedKey)) {
      return cachedKey;
    }
    if (cachedKey + 1 < n - 1 && brackets(cachedKey + 1)) {
      return ++cachedKey;
    }
  }
  cachedKey = FindKey(time);
  return cachedKey;
}

template <typename Value>
int32_t KeyTrack<Value>::FindSampleIndex(float time, int32_t* cachedIndex, bool* cacheHit) const {
  const int32_t n = static_cast<int32_t>(m_keys.GetLength());
  bool hit = false;
  int32_t b;
  if (cachedIndex && *cachedIndex != -1) {
    b = *cachedIndex;
    // Moved back so that two pairs of keys follow: with 5 keys a cached 3 becomes 2, and pairs 2-3
    // and 3-4 are tried. The cached value must be -1 or a valid index, as other negatives are not
    // caught here.
    if (b >= n - 2) {
      b = n < 3 ? 0 : n - 3;
    }
    // Both ends count as inside, unlike in FindKey, so the last key's time can hit here. On a hit
    // *cachedIndex is left alone, even when the second pair matched.
    if (b + 1 < n && m_keys[static_cast<uint32_t>(b)].time <= time && time <= m_keys[static_cast<uint32_t>(b + 1)].time) {
      hit = true;
    } else if (b + 2 < n && m_keys[static_cast<uint32_t>(b + 1)].time <= time &&
               time <= m_keys[static_cast<uint32_t>(b + 2)].time) {
      ++b;
      hit = true;
    } else {
      b = FindKey(time);
      *cachedIndex = b;
    }
  } else {
    b = FindKey(time);
    if (cachedIndex) {
      *cachedIndex = b;
    }
  }
  if (cacheHit) {
    *cacheHit = hit;
  }
  return b;
}

void VectorKeyTrack::Sample(float time, MCore::Vector3& out, int32_t* cachedIndex, bool* cacheHit) const {
  SampleAt(FindSampleIndex(time, cachedIndex, cacheHit), time, out);
}

void VectorKeyTrack::SampleFrom(float time, MCore::Vector3& out, int32_t& cachedKey) const {
  SampleAt(FindKeyFrom(time, cachedKey), time, out);
}

void VectorKeyTrack::SampleAt(int32_t b, float time, MCore::Vector3& out) const {
  const uint32_t n = m_keys.GetLength();
  if (n == 0) {
    return;
  }
  if (b < 0 || static_cast<uint32_t>(b) + 1 >= n) {
    out = m_keys[n - 1].value;
    return;
  }
  const Key<MCore::Vector3>& a = m_keys[static_cast<uint32_t>(b)];
  const Key<MCore::Vector3>& c = m_keys[static_cast<uint32_t>(b) + 1];
  const float span = c.time - a.time;
  // Two keys at the same time give 0, and so the earlier value, instead of a division by zero.
  // Between keys at 1 and 3, time 1.5 gives 0.25.
  const float f = span > 0.0f ? (time - a.time) / span : 0.0f;
  out = a.value + (c.value - a.value) * f;
}

MCore::Quaternion QuaternionKeyTrack::Sample(float time, int32_t* cachedIndex, bool* cacheHit) const {
  const int32_t b = FindSampleIndex(time, cachedIndex, cacheHit);
  const uint32_t n = m_keys.GetLength();
  if (n == 0) {
    return MCore::Quaternion();
  }
  if (b < 0 || static_cast<uint32_t>(b) + 1 >= n) {
    return m_keys[n - 1].value.ToQuaternion();
  }
  const Key<CompressedQuaternion>& a = m_keys[static_cast<uint32_t>(b)];
  const Key<CompressedQuaternion>& c = m_keys[static_cast<uint32_t>(b) + 1];
  const float span = c.time - a.time;
  const float f = span > 0.0f ? (time - a.time) / span : 0.0f;
  // Quaternion::NLerp of the two decompressed keys, in lanes with the same bits.
  MCore::Quaternion q;
  // The store writes four floats starting at q.x, so x, y, z and w must stay adjacent and in this
  // order.
  _mm_storeu_ps(&q.x, MCore::NLerpLanes(DecompressedLanes(a.value), DecompressedLanes(c.value), f, _mm_set1_ps(1.0f - f)));
  return q;
}

// The member templates are defined in this source file, so a new value type needs its own line
// here or its users fail to link.
template class KeyTrack<MCore::Vector3>;
template class KeyTrack<CompressedQuaternion>;
template class KeyTrack<uint16_t>;

}  // namespace AnimKit
