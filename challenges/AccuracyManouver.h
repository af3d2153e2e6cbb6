#pragma once
// AccuracyManouver: rewards clean riding. At each checkpoint it pays a bonus for a sector without
// rewinds, one without respawns, one without damage above the threshold and one for all three; at
// the finish a bonus for a stage that stayed clean from the start.
#include "challenges/Manouver.h"
#include "genericlib/IObject.h"
#include "genericlib/events/EventRegistry.h"

class AccuracyManouver : public Manouver, public IObject {
 public:
  class Params : public Manouver::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    Manouver* CreateManouver() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  class Settings : public Manouver::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float NoRewindBonus = 0.0f;
    float NoRespawnBonus = 0.0f;
    float NoDamageBonus = 0.0f;
    float CleanSectorBonus = 0.0f;
    float CleanStageBonus = 0.0f;
  };

  AccuracyManouver() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  // Leaves the race's observers (the IObject base) and releases the event nodes.
  ~AccuracyManouver() override;

  void Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) override;
  void Reset() override;
  // Respawns, damage, clean stage (one bit), then the counter.
  void WriteState(NET::BitStream& stream) const override;
  bool ReadState(NET::BitStream& stream) override;
  void OnRewind() override;
  void OnRespawn() override;
  void OnDamage(const DamageComponent::DamageEventParams& params) override;
  // 208 (a checkpoint) and 201 (the finish) of its own vehicle from the current race.
  void OnNotifyPointer(IObject* source, int code, const void* argument) override;

  KIV::uint32 GetRewindCount() const { return m_uiRewindNum; }
  KIV::uint32 GetRespawnCount() const { return m_uiRespawnNum; }
  float GetDamageAmount() const { return m_fDamageAmount; }
  bool IsStageClean() const { return m_bCleanStage; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  enum Bonus { kNoRewind, kNoRespawn, kNoDamage, kCleanSector, kCleanStage, kBonusCount };

  const Settings* OwnSettings() const;
  void Pay(Bonus bonus, float value);
  void EndSector();
  void EndStage();

  KIV::uint32 m_uiRewindNum = 0;
  KIV::uint32 m_uiRespawnNum = 0;
  float m_fDamageAmount = 0.0f;
  bool m_bCleanStage = true;
  EventRegistry::EventNode* m_pBonusNodes[kBonusCount] = {};
};
