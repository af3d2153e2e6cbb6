#pragma once
// A motion of morph target weights: one submotion of 16-bit weight keys per target, optionally tied
// to phoneme sets. It has no node transforms; the morph layer pass applies its weights.
#include <cstdint>

#include "animation/motion/KeyTrack.h"
#include "animation/motion/Motion.h"

namespace AnimKit {

class PMorphSubMotion : public KeyTrack<uint16_t> {
 public:
  MCORE_MEMORYOBJECTCATEGORY(302)

  // The name is the morph target's name.
  explicit PMorphSubMotion(const char* name);

  // Key weights are value / 65535. The last key's weight before the first key and from the last key
  // on; 0 without keys.
  float SampleWeight(float time, int32_t* cachedIndex = nullptr, bool* cacheHit = nullptr) const;
  static uint16_t EncodeWeight(float weight);

  uint32_t GetMorphTargetId() const { return m_morphTargetId; }
  float GetPoseWeight() const { return m_poseWeight; }
  void SetPoseWeight(float w) { m_poseWeight = w; }
  uint32_t GetPhonemeSet() const { return m_phonemeSet; }
  void SetPhonemeSet(uint32_t set) { m_phonemeSet = set; }

 private:
  uint32_t m_morphTargetId;
  float m_poseWeight = 0.0f;
  uint32_t m_phonemeSet = 0;
};

class PMorphMotion : public Motion {
 public:
  enum : uint32_t { TYPE_ID = 2 };

  explicit PMorphMotion(const char* name) : Motion(name), m_subMotions(302) {}
  ~PMorphMotion() override;

  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "PMorphMotion"; }
  // Raises maxTime to the last key time of every submotion; never lowers it.
  void UpdateMaxTime() override;
  void MakeLoopable(float fadeTime) override;

  // Owns the submotion.
  void AddSubMotion(PMorphSubMotion* sub) { m_subMotions.Add(sub); }
  uint32_t GetNumSubMotions() const { return m_subMotions.GetLength(); }
  PMorphSubMotion* GetSubMotion(uint32_t i) const { return m_subMotions[i]; }
  int32_t FindSubMotionByTargetId(uint32_t id) const;
  // -1 for the empty set.
  int32_t FindSubMotionByPhonemeSet(uint32_t mask) const;
  void UpdateHasPhonemeSubMotions();
  bool HasPhonemeSubMotions() const { return m_hasPhonemeSubMotions != 0; }
  void RemoveSubMotion(uint32_t index, bool deleteIt);
  // The list replaced by 'subs' (owned from now on); the submotions held before are deleted.
  void SetSubMotions(const MCore::Array<PMorphSubMotion*>& subs);
  // Every track with keys that ends before the latest last key gets a key of weight 0 there.
  void ExtendTracksToMaxTime();

 private:
  MCore::Array<PMorphSubMotion*> m_subMotions;
  uint8_t m_hasPhonemeSubMotions = 0;
};

}  // namespace AnimKit
