#pragma once
// DamageablePart: one part of a vehicle's damage model (an engine, the brakes, a glass, a fairing).
// Its damage runs from 0 (intact) to 1 (broken); its cause (a condition tree) decides at each update
// whether and how fast the damage grows, and its effects carry the damage into the vehicle.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace NET {
class BitStream;
}
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV
class DamageComponent;
class DamageEffect;
class GenericFunction;

// Owns a condition tree and forwards the condition operations to its root.
class DamageCauseHolder {
 public:
  explicit DamageCauseHolder(GenericFunction* root) : m_root(root) {}
  ~DamageCauseHolder();
  DamageCauseHolder(const DamageCauseHolder&) = delete;
  DamageCauseHolder& operator=(const DamageCauseHolder&) = delete;
  void Reset();
  bool IsTrue();
  float Value();
  void Update(float timeStep);
  void WriteState(NET::BitStream& stream) const;
  void ReadState(NET::BitStream& stream);
  GenericFunction* GetRoot() const { return m_root; }

 private:
  GenericFunction* m_root;  // owned, never null
};

class DamageablePart {
 public:
  enum EDecay : KIV::int32 { kDecayStep = 0, kDecayLinear = 1 };

  DamageablePart(DamageComponent* owner, const char16_t* key, const char16_t* area, float weight);
  // The cause, then the effects, last first.
  virtual ~DamageablePart();
  DamageablePart(const DamageablePart&) = delete;
  DamageablePart& operator=(const DamageablePart&) = delete;
  // Current and previous damage, the cause's state, each effect's state.
  virtual void WriteState(NET::BitStream& stream) const;
  virtual void ReadState(NET::BitStream& stream);

  void Update(float timeStep);
  // previous = current; current = x within [0, 1].
  void SetDamage(float x);
  float GetDamage() const { return CurrentDamage; }
  float GetPreviousDamage() const { return m_previousDamage; }
  float GetWeight() const { return Weigth; }
  void ApplyEffects(bool restoring);
  void ResetEffects(bool restore);
  // Every effect's intensity; a part whose effects are all tunable is disabled at 0.
  void SetIntensity(float x);
  // Appends unless already present (the part owns it).
  void AddEffect(DamageEffect* effect);
  // A new cause replaces the old (null: no cause); its conditions report their changes to the owner.
  void SetCause(DamageCauseHolder* cause);
  // restore: damage 0 and effects reset with restore first; then the damage takes value and the
  // effects apply when it did not fall.
  void SetValue(float value, bool restore);

  DamageCauseHolder* GetCause() const { return m_cause; }
  // The root of the cause's condition tree (null without a cause).
  GenericFunction* GetCauseRoot() const { return m_causeRoot; }
  int GetEffectCount() const { return m_effects.Count(); }
  DamageEffect* GetEffect(int i) const { return m_effects[i]; }
  bool IsDisabled() const { return m_disabled; }
  DamageComponent* GetOwner() const { return m_owner; }
  void SetDecayFunction(KIV::int32 decay) { m_decay = decay; }
  KIV::int32 GetDecayFunction() const { return m_decay; }
  void SetSkipMultiplier(bool skip) { m_skipMultiplier = skip; }
  // The part's key as the settings file wrote it, for the logs.
  const KIV::TString<char>& GetKeyText() const { return m_keyText; }

  static KIV::Metadata::Class* GetMetadata();

 private:
  // Tells the owner that what WriteState puts out has changed.
  void NoteStateChange();

 public:
  CObjectId ID;
  CObjectId Area;
  KIV::TString<char> RepairPartName;
  KIV::int32 RepairPartID = 0;

 private:
  DamageCauseHolder* m_cause = nullptr;  // owned
  KIV::CGrowableArray<DamageEffect*> m_effects;  // owned, file order

 public:
  float CurrentDamage = 0.0f;

 private:
  float m_previousDamage = 0.0f;
  KIV::int32 m_decay = kDecayLinear;
  DamageComponent* m_owner;
  bool m_disabled = false;
  bool m_skipMultiplier = false;
  // The cause's root, kept beside the damage and the flags that the step reads with it: the step
  // goes from the part to its conditions without the holder in between.
  GenericFunction* m_causeRoot = nullptr;
  KIV::TString<char> m_keyText;

 public:
  float Weigth;
};
