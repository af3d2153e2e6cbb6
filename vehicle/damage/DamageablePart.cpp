/*
 * Drives a part's damage from its cause and hands the result to its effects. In a step, Update
 * advances the condition tree, adds the tree's value to the damage and applies the effects if the
 * damage rose; SetValue sets a damage directly and ReadState loads one. Every path that alters the
 * damage, cause or effect state also bumps the owner's change count, which tells the owner that
 * the written state may differ.
 */
#include "vehicle/damage/DamageablePart.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageConditions.h"
#include "vehicle/damage/DamageEffects.h"
#include "vehicle/damage/DamageText.h"

// ---- cause holder

DamageCauseHolder::~DamageCauseHolder() { MemDelete(m_root); }
void DamageCauseHolder::Reset() { m_root->Reset(); }
bool DamageCauseHolder::IsTrue() { return m_root->IsTrue(); }
float DamageCauseHolder::Value() { return m_root->Value(); }
void DamageCauseHolder::Update(float timeStep) { m_root->Update(timeStep); }
void DamageCauseHolder::WriteState(NET::BitStream& stream) const { m_root->WriteState(stream); }
void DamageCauseHolder::ReadState(NET::BitStream& stream) { m_root->ReadState(stream); }

// ---- part

DamageablePart::DamageablePart(DamageComponent* owner, const char16_t* key, const char16_t* area, float weight)
    : ID(damage_text::IdOf(key)), Area(damage_text::IdOf(area)), m_owner(owner), Weigth(weight) {
  // Latin-1 narrowing; a wider character reads as '?'.
  for (const char16_t* c = key; c != nullptr && *c != 0; ++c) {
    m_keyText.Append(*c < 0x100 ? static_cast<char>(*c) : '?');
  }
}

DamageablePart::~DamageablePart() {
  MemDelete(m_cause);
  m_cause = nullptr;
  m_causeRoot = nullptr;
  for (int i = m_effects.Count() - 1; i >= 0; --i) MemDelete(m_effects[i]);
  m_effects.Free();
}

void DamageablePart::NoteStateChange() {
  if (m_owner != nullptr) m_owner->NoteStateChange();
}

// Passing the current holder again must return early, or the delete below would destroy the cause
// being kept. The cached root has to change together with the holder, because Update reads only
// the root.
void DamageablePart::SetCause(DamageCauseHolder* cause) {
  if (cause == m_cause) return;
  MemDelete(m_cause);
  m_cause = cause;
  m_causeRoot = m_cause != nullptr ? m_cause->GetRoot() : nullptr;
  if (m_causeRoot != nullptr) m_causeRoot->BindStateCounter(m_owner != nullptr ? m_owner->GetStateCounter() : nullptr);
  NoteStateChange();
}

void DamageablePart::AddEffect(DamageEffect* effect) {
  // A duplicate entry would be deleted twice by the destructor.
  if (effect == nullptr || m_effects.Find(effect) >= 0) return;
  m_effects.PushBack(effect);
  NoteStateChange();
}

// The argument order of min and max matters: with NaN both comparisons are false, so min returns x
// and max then returns its first argument, 0.
void DamageablePart::SetDamage(float x) {
  NoteStateChange();
  m_previousDamage = CurrentDamage;
  // Within [0, 1]; a value that is no number counts as 0.
  CurrentDamage = std::max(0.0f, std::min(x, 1.0f));
}

void DamageablePart::Update(float timeStep) {
  // The holder only hands these on to its root.
  if (m_disabled || m_causeRoot == nullptr) return;
  m_causeRoot->Update(timeStep);
  if (!m_causeRoot->IsTrue()) return;
  float delta = m_causeRoot->Value();
  if (!m_skipMultiplier && m_owner != nullptr) delta *= m_owner->GetImpulseMultiplier();
  const float old = CurrentDamage;
  SetDamage(old + delta);
  // Damage already at 1 cannot rise, so the effects are not applied again: 0.9 plus 0.2 clamps to
  // 1 and applies, the next step stays at 1 and does not.
  if (CurrentDamage > old) ApplyEffects(false);
}

void DamageablePart::ApplyEffects(bool restoring) {
  // A step part holds its effects back until it is practically broken; a linear one passes on
  // every value.
  if (m_decay == kDecayStep) {
    if (!(CurrentDamage > 0.999f)) return;
  } else if (m_decay != kDecayLinear) {
    return;
  }
  NoteStateChange();
  for (DamageEffect* effect : m_effects) effect->Apply(CurrentDamage, restoring);
}

void DamageablePart::ResetEffects(bool restore) {
  NoteStateChange();
  if (m_cause != nullptr) m_cause->Reset();
  for (DamageEffect* effect : m_effects) {
    if (restore) effect->Restore();
    // Once the applied amount is forgotten, a proportional effect's next Apply adds its whole
    // target again, not just the difference.
    effect->ResetApplied();
  }
}

void DamageablePart::SetIntensity(float x) {
  for (DamageEffect* effect : m_effects) effect->SetIntensity(x);
  if (x > 0.001f) {
    m_disabled = false;
    return;
  }
  if (m_effects.IsEmpty()) return;
  // One effect that is not tunable keeps the part running even at intensity 0.
  for (const DamageEffect* effect : m_effects) {
    if (!effect->IsTunable()) return;
  }
  m_disabled = true;
}

void DamageablePart::SetValue(float value, bool restore) {
  if (restore) {
    SetDamage(0.0f);
    ResetEffects(true);
  }
  const float old = CurrentDamage;
  SetDamage(value);
  // Without restore, going from 0.6 to 0.3 stores 0.3 but applies nothing. With restore, old is 0,
  // so 0.3 is applied as a restoring call.
  if (CurrentDamage >= old && CurrentDamage > 0.0f) ApplyEffects(restore);
}

void DamageablePart::WriteState(NET::BitStream& stream) const {
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(CurrentDamage));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_previousDamage));
  if (m_cause != nullptr) m_cause->WriteState(stream);
  for (const DamageEffect* effect : m_effects) effect->WriteState(stream);
}

// Fields carry no tags, so the order must mirror WriteState, with the same cause and effects
// attached. Both damages are kept only if both reads succeed, and no effect is applied here.
void DamageablePart::ReadState(NET::BitStream& stream) {
  NoteStateChange();
  const float current = stream.ReadFloat();
  const float previous = stream.ReadFloat();
  if (!stream.HasFailed()) {
    CurrentDamage = current;
    m_previousDamage = previous;
  }
  if (m_cause != nullptr) m_cause->ReadState(stream);
  for (DamageEffect* effect : m_effects) effect->ReadState(stream);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Virtual functions make this class non-standard-layout, which is why the offsetof warning is
// silenced around it.
KIV::Metadata::Class* DamageablePart::GetMetadata() {
  using P = DamageablePart;
  return DescribeClass<P, 6, kNotCreatable>({"DamageablePart"}, [](ClassProperties& p) {
    p.Add<CObjectId>("ID", offsetof(P, ID), sizeof(CObjectId), true);
    p.Add<CObjectId>("Area", offsetof(P, Area), sizeof(CObjectId));
    p.Add<GString>("RepairPartName", offsetof(P, RepairPartName), sizeof(GString));
    p.Add<GInt>("RepairPartID", offsetof(P, RepairPartID), sizeof(GInt));
    p.Add<GReal>("CurrentDamage", offsetof(P, CurrentDamage), sizeof(GReal));
    p.Add<GReal>("Weigth", offsetof(P, Weigth), sizeof(GReal));
  });
}

#pragma GCC diagnostic pop
