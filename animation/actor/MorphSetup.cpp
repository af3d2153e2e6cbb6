/*
 * Keeps morph targets as definitions on the actor side and as a plain list of weights on the
 * instance side, joined by name ID. MorphSetup owns its target pointers, and MorphSetupInstance
 * takes over their IDs in the same order. The searches are linear and return the first match, or
 * null or -1 when there is none.
 */
#include "animation/actor/MorphSetup.h"

#include "animation/mcore/Core.h"

namespace AnimKit {

PMorphTarget::PMorphTarget(const char* name) : m_nameId(static_cast<uint32_t>(MCore::GenerateStringId(name ? name : ""))) {}

const char* PMorphTarget::GetName() const { return MCore::GetStringById(static_cast<int32_t>(m_nameId)); }

// The result is not clamped: with a range of -1 to 1, a weight of 0.5 gives 0.75 and a weight of 3
// gives 2. An empty range gives 0 instead of a division by zero.
float PMorphTarget::CalcNormalizedWeight(float weight) const {
  const float range = m_rangeMax - m_rangeMin;
  return range != 0.0f ? (weight - m_rangeMin) / range : 0.0f;
}

void PMorphTarget::EnablePhonemeSet(uint32_t flags, bool enable) {
  if (enable) {
    m_phonemeSets |= flags;
  } else {
    m_phonemeSets &= ~flags;
  }
}

void PMorphTarget::CopyBaseTo(PMorphTarget& other) const {
  other.m_nameId = m_nameId;
  other.m_rangeMin = m_rangeMin;
  other.m_rangeMax = m_rangeMax;
  other.m_phonemeSets = m_phonemeSets;
}

MorphSetup::~MorphSetup() { RemoveAllMorphTargets(true); }

MorphSetup* MorphSetup::Clone() const {
  MorphSetup* s = new MorphSetup();
  for (PMorphTarget* t : m_targets) {
    // Each target clones itself, so both setups own separate objects and can delete them
    // independently.
    s->AddMorphTarget(t->Clone());
  }
  return s;
}

PMorphTarget* MorphSetup::FindMorphTargetByName(const char* name) const {
  for (PMorphTarget* t : m_targets) {
    if (strcasecmp(t->GetName(), name ? name : "") == 0) {
      return t;
    }
  }
  return nullptr;
}

PMorphTarget* MorphSetup::FindMorphTargetByID(uint32_t id) const {
  const int32_t i = FindMorphTargetIndexByID(id);
  return i < 0 ? nullptr : m_targets[static_cast<uint32_t>(i)];
}

int32_t MorphSetup::FindMorphTargetIndexByID(uint32_t id) const {
  for (uint32_t i = 0; i < m_targets.GetLength(); ++i) {
    if (m_targets[i]->GetNameID() == id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// With deleteIt false the target passes to the caller, who must already hold its pointer, as
// nothing is returned. The index is not checked here.
void MorphSetup::RemoveMorphTarget(uint32_t index, bool deleteIt) {
  if (deleteIt) {
    delete m_targets[index];
  }
  m_targets.Remove(index);
}

void MorphSetup::RemoveAllMorphTargets(bool deleteThem) {
  while (!m_targets.IsEmpty()) {
    RemoveMorphTarget(m_targets.GetLength() - 1, deleteThem);
  }
  m_targets.Free();
}

void MorphSetupInstance::InitFromMorphSetup(const MorphSetup* setup) {
  if (!setup) {
    // A null setup leaves the present list as it was.
    return;
  }
  m_targets.Resize(setup->GetNumMorphTargets());
  for (uint32_t i = 0; i < setup->GetNumMorphTargets(); ++i) {
    // Just the ID is written; this loop does not touch the weight or the manual mode.
    m_targets[i].id = setup->GetMorphTarget(i)->GetNameID();
  }
}

int32_t MorphSetupInstance::FindMorphTargetIndexByID(uint32_t id) const {
  for (uint32_t i = 0; i < m_targets.GetLength(); ++i) {
    if (m_targets[i].id == id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

MorphSetupInstance::MorphTarget* MorphSetupInstance::FindMorphTargetByID(uint32_t id) {
  const int32_t i = FindMorphTargetIndexByID(id);
  // The pointer leads into the array's storage, so it should not be kept across another
  // InitFromMorphSetup.
  return i < 0 ? nullptr : &m_targets[static_cast<uint32_t>(i)];
}

}  // namespace AnimKit
