#pragma once
// Morph targets as the actor and its instances hold them: the abstract target, the per-level list of
// targets of an actor and the per-instance weights.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

class Actor;
class ActorInstance;

class PMorphTarget {
 public:
  explicit PMorphTarget(const char* name);
  virtual ~PMorphTarget() = default;
  // Adds this target's change of one node to the given transform parts.
  virtual void ApplyTransformation(ActorInstance* instance, uint32_t nodeIndex, MCore::Vector3& position,
                                   MCore::Quaternion& rotation, MCore::Vector3& scale, float weight) = 0;
  virtual uint32_t GetType() const = 0;
  virtual bool InitFromPose(bool captureTransforms, bool captureMeshDeforms, Actor* neutralActor, Actor* targetActor,
                            bool deleteTargetActor) = 0;
  virtual bool Influences(uint32_t nodeIndex) const = 0;
  // Applies the target's transformations to the instance's local transforms.
  virtual void Apply(ActorInstance* instance, float weight) = 0;
  virtual PMorphTarget* Clone() = 0;

  uint32_t GetNameID() const { return m_nameId; }
  const char* GetName() const;
  float GetRangeMin() const { return m_rangeMin; }
  float GetRangeMax() const { return m_rangeMax; }
  void SetRangeMin(float v) { m_rangeMin = v; }
  void SetRangeMax(float v) { m_rangeMax = v; }
  uint32_t GetPhonemeSets() const { return m_phonemeSets; }
  void SetPhonemeSets(uint32_t sets) { m_phonemeSets = sets; }
  float CalcNormalizedWeight(float weight) const;
  void EnablePhonemeSet(uint32_t flags, bool enable);

 protected:
  void CopyBaseTo(PMorphTarget& other) const;

  uint32_t m_nameId;
  float m_rangeMin = 0.0f;
  float m_rangeMax = 1.0f;
  uint32_t m_phonemeSets = 0;
};

// The morph targets of one geometry level of detail, in the order they were added; owns them.
class MorphSetup {
 public:
  MCORE_MEMORYOBJECTCATEGORY(205)
  MorphSetup() : m_targets(205) {}
  ~MorphSetup();
  MorphSetup(const MorphSetup&) = delete;
  MorphSetup& operator=(const MorphSetup&) = delete;

  MorphSetup* Clone() const;
  void AddMorphTarget(PMorphTarget* target) { m_targets.Add(target); }
  uint32_t GetNumMorphTargets() const { return m_targets.GetLength(); }
  PMorphTarget* GetMorphTarget(uint32_t i) const { return m_targets[i]; }
  PMorphTarget* FindMorphTargetByName(const char* name) const;  // letter case ignored
  PMorphTarget* FindMorphTargetByID(uint32_t id) const;
  int32_t FindMorphTargetIndexByID(uint32_t id) const;
  void RemoveMorphTarget(uint32_t index, bool deleteIt);
  void RemoveAllMorphTargets(bool deleteThem);

 private:
  MCore::Array<PMorphTarget*> m_targets;
};

// An actor instance's weight per morph target of its actor's setup.
class MorphSetupInstance {
 public:
  struct MorphTarget {
    uint32_t id = 0xFFFFFFFFu;
    float weight = 0.0f;
    bool isInManualMode = false;
  };

  MorphSetupInstance() : m_targets(205) {}
  void InitFromMorphSetup(const MorphSetup* setup);
  uint32_t GetNumMorphTargets() const { return m_targets.GetLength(); }
  MorphTarget* GetMorphTarget(uint32_t i) { return &m_targets[i]; }
  int32_t FindMorphTargetIndexByID(uint32_t id) const;
  MorphTarget* FindMorphTargetByID(uint32_t id);

 private:
  MCore::Array<MorphTarget> m_targets;
};

}  // namespace AnimKit
