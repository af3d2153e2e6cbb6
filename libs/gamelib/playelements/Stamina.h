#pragma once
// Stamina: the rider's energy, drained while racing and by falls, gained with good starts and scrubs;
// its level goes to the listeners every step. Skills: the rider's four skill values (0 to 100) turned
// into the stamina's capacity and drain modifier and two vehicle modifiers (strength and agility).
#include "gamelib/play/PlayElement.h"
#include "gamelib/playelements/BurningStart.h"
#include "genericlib/events/MethodEventHandler.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class StaminaSettings : public PlayElement::Settings {
 public:
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float EnergyDrinkPower = 0.0f;
  float EnergyDrinkDuration = 0.0f;
  KIV::int32 AvailableEnergyDrinks = 0;
  bool GainEnergyDrinkAtFinishLine = false;
};

class Stamina : public PlayElement {
 public:
  class Params : public PlayElementParams<Params, Stamina> {
   public:
    Params() { Id = CObjectId("Stamina"); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float StartAmount = 0.0f;
    float CapacityMin = 0.1f;
    float CapacityMax = 1.0f;
    KIV::int32 EnergyDrinkNumMax = 1;
    KIV::TString<char> EnergyDrinkActionMap{"GameActionMap"};
    CObjectId EnergyDrinkAction{"MODE0_USE_ENERGY_DRINK"};
  };

  // The gains and costs shared by every stamina element.
  class BonusParams {
   public:
    static KIV::Metadata::Class* GetMetadata();

    float DecreaseSpeed = 0.1f;
    float DecreaseSpeedModifierMin = 0.1f;
    float DecreaseSpeedModifierMax = 1.0f;
    float DecreaseForFall = 0.5f;
    float IncreaseForBurningStart = 0.3f;
    float IncreaseForHoleShot = 0.3f;
    float IncreaseForScrub = 0.3f;
    float EnergyDrinkScrubModifier = 1.0f;
    float EnergyDrinkBurningStartModifier = 1.0f;
    float EnergyDrinkHoleShotModifier = 1.0f;
    float EnergyDrinkArchModifier = 1.0f;
    float EnergyDrinkFinishLineModifier = 1.0f;
    float EnergyDrinkFallModifier = 1.0f;
    float EnergyDrinkDecreaseSpeedModifier = 1.0f;
    KIV::CGrowableArray<float> IncreaseForFinishLine;
    KIV::CGrowableArray<float> IncreaseForMonsterArch;
  };

  // What the listeners receive every step.
  struct StaminaParams {
    float m_fPerc = 0.0f;
    float m_fGain = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  Stamina();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~Stamina() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  // The one record, made with the first stamina element and kept for the rest of the run.
  static BonusParams& Bonus();
  // Handlers (MethodEventHandler<Owner, StaminaParams>) attached here hear every step's level.
  EventList& GetListeners() { return m_Listeners; }
  const Params& Config() const { return ParamsAs<Params>(); }
  bool IsDrinkActive() const { return EnergyDrinkCountdown > 0.0f; }
  float GetLastChange() const { return m_fLastChange; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // ---- reflected ----
  float Capacity = 1.0f;
  float StartAmount = 0.0f;
  float CurAmount = 0.0f;
  float EnergyDrinkCountdown = 0.0f;
  float DecreaseSpeedModifier = 1.0f;
  KIV::int32 AvailableEnergyDrinks = 0;

 private:
  void OnBurningStart(BurningStart::BurningStartEventParams& params);
  void OnGoodScrub();
  void OnPerfectScrub();
  void Gain(float amount);
  // A drink's modifier while one is active, else 1.
  float DrinkModifier(float modifier) const { return IsDrinkActive() ? modifier : 1.0f; }

  float m_fLastChange = 0.0f;
  bool m_bFallBooked = false;
  float m_fDrinkPower = 0.0f;
  float m_fDrinkDuration = 0.0f;
  bool m_bGainDrinkAtFinishLine = false;
  EventList m_Listeners;
  RegistryMethodHandler<Stamina, BurningStart::BurningStartEventParams> m_BurningStartHandler;
  RegistryMethodHandler<Stamina, void> m_GoodScrubHandler;
  RegistryMethodHandler<Stamina, void> m_PerfectScrubHandler;
};

class SkillsSettings : public PlayElement::Settings {
 public:
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 Skills[4] = {0, 0, 0, 0};
};

class Skills : public PlayElement {
 public:
  enum Kind { kStrength = 0, kEndurance = 1, kAgility = 2, kInstinct = 3, kKindCount = 4 };

  class Params : public PlayElementParams<Params, ::Skills> {
   public:
    Params() { Id = CObjectId("Skills"); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Configuration keys only: the values come from the rider's settings.
    KIV::int32 TmpSkillAgility = 100;
    KIV::int32 TmpSkillStrenght = 100;
    KIV::int32 TmpSkillEndurance = 100;
    KIV::int32 TmpSkillInstinct = 100;
    KIV::int32 Skills[4] = {100, 100, 100, 100};
  };

  Skills() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  // Sets the current skill of the kind (0 to 3) and applies it to a local human rider.
  void SetSkill(int kind, int value);
  int GetSkill(int kind) const { return kind >= 0 && kind < kKindCount ? m_CurrentSkills[kind] : 0; }
  Stamina* GetStamina() const { return m_poStamina; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Stamina* m_poStamina = nullptr;

 private:
  // Sets a modifier of the play component's list, when the list has it.
  void SetModifier(const CObjectId& id, float fraction) const;
  bool HasModifier(const CObjectId& id) const;

  KIV::int32 m_ConfiguredSkills[4] = {100, 100, 100, 100};
  KIV::int32 m_CurrentSkills[4] = {100, 100, 100, 100};
  bool m_bHasStrength = false;
  bool m_bHasAgility = false;
  bool m_bHasEnergyDrink = false;
};
