#pragma once
// Time-sorted key tracks of skeletal motions: rotations as 16-bit compressed quaternions, positions
// as three floats, found by an interpolation search and sampled with an optional key cache.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

// Four signed 16-bit components, each the value times 32767 (truncated); not renormalised.
struct CompressedQuaternion {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  int16_t w = 32767;

  static CompressedQuaternion FromQuaternion(const MCore::Quaternion& q);
  MCore::Quaternion ToQuaternion() const;
};

template <typename Value>
struct Key {
  Value value{};
  float time = 0.0f;
};

template <typename Value>
class KeyTrack {
 public:
  KeyTrack() : m_keys(16, 2) {}

  uint32_t GetNumKeys() const { return m_keys.GetLength(); }
  // A key handed out for writing may get any time: the track no longer counts as ordered until
  // StartAtZero or SetNumKeys looks at all the times again.
  Key<Value>& GetKey(uint32_t i) {
    m_ordered = false;
    return m_keys[i];
  }
  const Key<Value>& GetKey(uint32_t i) const { return m_keys[i]; }
  float GetFirstTime() const { return m_keys.IsEmpty() ? 0.0f : m_keys[0].time; }
  float GetLastTime() const { return m_keys.IsEmpty() ? 0.0f : m_keys.GetLast().time; }
  // Added keys have time 0 (and the default value).
  void SetNumKeys(uint32_t n) {
    m_keys.Resize(n);
    UpdateOrdered();
  }
  void AppendKey(const Key<Value>& key) {
    m_keys.Add(key);
    NoteInserted(m_keys.GetLength() - 1);
  }
  void InsertKey(uint32_t index, const Key<Value>& key) {
    m_keys.Insert(index, key);
    NoteInserted(index);
  }
  // Keeps the order: appended at or after the last time, first before the first time, else after
  // the key FindKey gives.
  void AddKey(float time, const Value& value);
  // Also looks at every key time again for the ordered flag, as after loading the keys.
  void StartAtZero();
  // Every key time is a number no smaller than the one before, as far as the edits through this
  // track tell (a key written through GetKey clears it).
  bool IsOrdered() const { return m_ordered; }
  // i with key[i].time <= time < key[i+1].time; -1 without keys, before the first or at or after
  // the last key time. Equal or unordered key times never make the search divide by zero or leave
  // the track: the guess falls back to bisection.
  int32_t FindKey(float time) const;
  // The key index to interpolate from, through the cache when one is given.
  int32_t FindSampleIndex(float time, int32_t* cachedIndex, bool* cacheHit) const;
  // FindKey's answer, first tried at the cached key and the one after it (the bracket of an ordered
  // track is the only one there is), and cached for the next call.
  int32_t FindKeyFrom(float time, int32_t& cachedKey) const;

 protected:
  void UpdateOrdered();
  // The key at index came in: the track stays ordered when it fits between its neighbours.
  void NoteInserted(uint32_t index);

  MCore::Array<Key<Value>> m_keys;
  bool m_ordered = true;
};

class VectorKeyTrack : public KeyTrack<MCore::Vector3> {
 public:
  MCORE_MEMORYOBJECTCATEGORY(306)
  // Linear between the keys; the last key's value before the first key or past the last one;
  // without keys 'out' is left as it is.
  void Sample(float time, MCore::Vector3& out, int32_t* cachedIndex = nullptr, bool* cacheHit = nullptr) const;
  // The same sample as Sample without a cache, its key found through FindKeyFrom.
  void SampleFrom(float time, MCore::Vector3& out, int32_t& cachedKey) const;

 private:
  void SampleAt(int32_t key, float time, MCore::Vector3& out) const;
};

class QuaternionKeyTrack : public KeyTrack<CompressedQuaternion> {
 public:
  MCORE_MEMORYOBJECTCATEGORY(306)
  // NLerp between the decompressed keys; the identity without keys.
  MCore::Quaternion Sample(float time, int32_t* cachedIndex = nullptr, bool* cacheHit = nullptr) const;
};

}  // namespace AnimKit
