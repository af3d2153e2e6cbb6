/*
 * Keeps a rider's stamina level and turns four skill numbers into effects on the vehicle and on
 * that level. Stamina drains in Update, rises when start and scrub events arrive, and sends its
 * level relative to Capacity to its listeners at the end of each update. Skills finds the Stamina
 * element of the same play component at Reset, writes Capacity and DecreaseSpeedModifier into it,
 * and drives the vehicle's modifiers by fraction. Init has to come before Reset in both elements,
 * since Reset applies the values Init copied. Stamina's Reset sets Capacity to 1, so it has to run
 * before the Skills Reset that scales it. The metadata functions at the end describe the fields by
 * name and offset.
 */
#include "gamelib/playelements/Stamina.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/vehicle/VehicleModifierList.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// The text is the key looked up in the vehicle's modifier list, so its spelling has to match the
// id used there exactly.
const CObjectId& StrengthModifier() {
  static const CObjectId s_id("Strenght");
  return s_id;
}
const CObjectId& AgilityModifier() {
  static const CObjectId s_id("Agility");
  return s_id;
}
const CObjectId& EnergyDrinkModifier() {
  static const CObjectId s_id("EnergyDrink");
  return s_id;
}
}  // namespace

// ---- Stamina ----

const CObjectId& StaminaSettings::StaticClassID() {
  // A function-local static is built on first call. The ids therefore already work when the
  // start-up array at the end calls GetMetadata, whatever the order in which other static objects
  // are initialised.
  static const CObjectId s_id("StaminaSettings");
  return s_id;
}

const CObjectId& Stamina::Params::StaticClassID() {
  static const CObjectId s_id("StaminaParams");
  return s_id;
}

const CObjectId& Stamina::StaticClassID() {
  static const CObjectId s_id("Stamina");
  return s_id;
}

// One record for the whole program: all Stamina elements read the same tuning, and a change made
// through this reference affects them all at once.
Stamina::BonusParams& Stamina::Bonus() {
  static BonusParams s_bonus;
  return s_bonus;
}

Stamina::Stamina() {
  // The result is dropped on purpose; the call just makes sure the shared record is built before
  // an event or an update needs it.
  Bonus();
  m_BurningStartHandler.Bind(this, &Stamina::OnBurningStart);
  m_GoodScrubHandler.Bind(this, &Stamina::OnGoodScrub);
  m_PerfectScrubHandler.Bind(this, &Stamina::OnPerfectScrub);
}

// The handlers are bound to this object, so they leave their events before its members go; a later
// event would otherwise call into a destroyed element.
Stamina::~Stamina() {
  m_Listeners.DetachAll();
  m_BurningStartHandler.Leave();
  m_GoodScrubHandler.Leave();
  m_PerfectScrubHandler.Leave();
}

void Stamina::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                   const PlayElement::Settings* settings, const PlayElement::Params* params) {
  // The base call goes first because the configuration, settings and component read below are
  // reached through the base class.
  PlayElement::Init(component, vehicle, ai, settings, params);
  const Params& config = Config();
  StartAmount = config.StartAmount;
  // Without settings of this class the drink fields keep the values they already had.
  if (const StaminaSettings* own = SettingsAs<StaminaSettings>()) {
    m_fDrinkPower = own->EnergyDrinkPower;
    m_fDrinkDuration = own->EnergyDrinkDuration;
    m_bGainDrinkAtFinishLine = own->GainEnergyDrinkAtFinishLine;
    AvailableEnergyDrinks =
        KIV::int32(std::min(KIV::uint32(own->AvailableEnergyDrinks), KIV::uint32(config.EnergyDrinkNumMax)));
  }
  const CZL_BaseVehicle* owner = m_pPlayComponent != nullptr ? m_pPlayComponent->GetVehicle() : nullptr;
  const std::string name = owner != nullptr ? owner->UniqueName.c_str() : "";
  // The owner's unique name ends the event path, so another rider's starts and scrubs do not feed
  // this level. This event carries a record and passes its metadata; the two scrub events below
  // carry none.
  m_BurningStartHandler.Subscribe(("Race/BurningStart/" + name).c_str(),
                                  BurningStart::BurningStartEventParams::GetMetadata());
  m_GoodScrubHandler.Subscribe(("Race/Scrub/Good/" + name).c_str());
  m_PerfectScrubHandler.Subscribe(("Race/Scrub/Perfect/" + name).c_str());
}

void Stamina::Reset() {
  // The level starts at the configured amount and is not compared with Capacity here; the ceiling
  // is applied in Gain.
  CurAmount = StartAmount;
  Capacity = 1.0f;
  m_fLastChange = 0.0f;
  m_bFallBooked = false;
  const StaminaSettings* own = SettingsAs<StaminaSettings>();
  AvailableEnergyDrinks = own != nullptr ? own->AvailableEnergyDrinks : 0;
  EnergyDrinkCountdown = 0.0f;
}

// Drain, fall cost and floor are applied in that order, and then the result is sent. The vehicle
// list is not needed.
void Stamina::Update(float dt, CZL_BaseVehicle* const*, int) {
  const BonusParams& bonus = Bonus();
  // The countdown shrinks at a rate set by DecreaseSpeedModifier and stops at 0: with 0.01 left, a
  // modifier of 1 and dt 0.02 it ends at 0, not at -0.01.
  if (EnergyDrinkCountdown > 0.0f) EnergyDrinkCountdown = std::max(EnergyDrinkCountdown - DecreaseSpeedModifier * dt, 0.0f);
  // Taken after the countdown but before any drain, so m_fLastChange covers just this update's
  // loss. Gains from events between updates are already in this value and do not show up as
  // change.
  const float before = CurAmount;
  CurAmount -= DrinkModifier(bonus.EnergyDrinkDecreaseSpeedModifier) * bonus.DecreaseSpeed * dt;
  if (IsRiderFallen()) {
    // A fall lasts many updates but is charged once. The flag stays set while the rider is down
    // and clears on the first update he is not, which arms the charge for the next fall.
    if (!m_bFallBooked) {
      CurAmount -= bonus.DecreaseForFall * DrinkModifier(bonus.EnergyDrinkFallModifier);
      m_bFallBooked = true;
    }
  } else {
    m_bFallBooked = false;
  }
  // Clamped before the change is computed, so the change is what was really lost: 0.02 minus a
  // drain of 0.05 gives a level of 0 and a change of -0.02.
  CurAmount = std::max(CurAmount, 0.0f);
  m_fLastChange = CurAmount - before;
  // No capacity to measure against sends 0.
  StaminaParams level;
  // Guards the division. A level of 0.6 with a Capacity of 0.8 is sent as 0.75, so listeners see a
  // share of the rider's own maximum. The change is scaled the same way and, coming from the
  // drain, is normally zero or negative.
  if (Capacity > 0.0f) {
    level.m_fPerc = CurAmount / Capacity;
    level.m_fGain = m_fLastChange / Capacity;
  }
  // The record lives on the stack for this call; a listener that wants the values later has to
  // copy them.
  m_Listeners.Emit(&level);
}

// The one place that applies the ceiling: at 0.75 with a Capacity of 0.8, a gain of 0.1 ends at
// 0.8 and the rest is lost.
void Stamina::Gain(float amount) { CurAmount = std::min(CurAmount + amount, Capacity); }

void Stamina::OnBurningStart(BurningStart::BurningStartEventParams& params) {
  const BonusParams& bonus = Bonus();
  // The bonus scales with the level reported by the event, so a start of level 0.5 earns half of
  // what a level of 1 does.
  Gain(bonus.IncreaseForBurningStart * params.m_fLevel * DrinkModifier(bonus.EnergyDrinkBurningStartModifier));
}

void Stamina::OnGoodScrub() {
  const BonusParams& bonus = Bonus();
  // A good scrub earns half of a perfect one: with IncreaseForScrub at 0.2 it is 0.1 against 0.2,
  // before the drink modifier.
  Gain(bonus.IncreaseForScrub * 0.5f * DrinkModifier(bonus.EnergyDrinkScrubModifier));
}

void Stamina::OnPerfectScrub() {
  const BonusParams& bonus = Bonus();
  Gain(bonus.IncreaseForScrub * DrinkModifier(bonus.EnergyDrinkScrubModifier));
}

// ---- Skills ----

const CObjectId& SkillsSettings::StaticClassID() {
  static const CObjectId s_id("SkillsSettings");
  return s_id;
}

const CObjectId& Skills::Params::StaticClassID() {
  static const CObjectId s_id("SkillsParams");
  return s_id;
}

const CObjectId& Skills::StaticClassID() {
  static const CObjectId s_id("Skills");
  return s_id;
}

void Skills::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                  const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  // Only copied here; the numbers take effect when Reset passes them to SetSkill. Settings of
  // another class, or none, leave the earlier values in place.
  if (const SkillsSettings* own = SettingsAs<SkillsSettings>()) std::copy(own->Skills, own->Skills + 4, m_ConfiguredSkills);
}

// A missing component or modifier list counts as not having the modifier.
bool Skills::HasModifier(const CObjectId& id) const {
  VehicleModifierList* list = m_pPlayComponent != nullptr ? m_pPlayComponent->GetModifierList() : nullptr;
  return list != nullptr && list->Find(id) != nullptr;
}

void Skills::SetModifier(const CObjectId& id, float fraction) const {
  if (VehicleModifierList* list = m_pPlayComponent != nullptr ? m_pPlayComponent->GetModifierList() : nullptr) {
    list->SetFraction(id, fraction);
  }
}

// The modifier flags and the Stamina pointer have to be set before the loop, because SetSkill
// tests them. They are looked up only here, so a modifier or Stamina element added later is not
// driven until the next Reset.
void Skills::Reset() {
  m_bHasStrength = HasModifier(StrengthModifier());
  m_bHasAgility = HasModifier(AgilityModifier());
  m_bHasEnergyDrink = HasModifier(EnergyDrinkModifier());
  PlayElement* element = m_pPlayComponent != nullptr ? m_pPlayComponent->FindPlayElement(CObjectId("Stamina")) : nullptr;
  // The class id is compared before the static_cast, which checks nothing itself. If the element
  // is absent or of another class the pointer is null, and the skills that need it do nothing.
  m_poStamina = element != nullptr && element->GetClassID() == Stamina::StaticClassID() ? static_cast<Stamina*>(element)
                                                                                        : nullptr;
  for (int kind = 0; kind < kKindCount; ++kind) SetSkill(kind, m_ConfiguredSkills[kind]);
  // Starts with the drink's effect off; Update switches it on.
  if (m_bHasEnergyDrink) SetModifier(EnergyDrinkModifier(), 0.0f);
}

// Stores the value for any vehicle, but applies it only for a local human. An unknown kind is
// ignored before it can index the array.
void Skills::SetSkill(int kind, int value) {
  if (kind < 0 || kind >= kKindCount) return;
  m_CurrentSkills[kind] = value;
  const CVehicleCfg* config = m_pVehicle != nullptr ? m_pVehicle->GetConfig() : nullptr;
  if (config == nullptr || !config->IsLocalHuman()) return;
  // Skill values are percentages, 50 becoming 0.5. Nothing clamps them here, so a value outside 0
  // to 100 goes past the ends of the ranges below.
  const float x = float(value) / 100.0f;
  switch (kind) {
    case kStrength:
      if (m_bHasStrength) SetModifier(StrengthModifier(), x);
      break;
    case kEndurance:
      if (m_poStamina != nullptr) {
        const Stamina::Params& params = m_poStamina->Config();
        // Linear between the two limits: with 0.6 and 1.0, a skill of 50 gives a Capacity of 0.8.
        m_poStamina->Capacity = params.CapacityMin + (params.CapacityMax - params.CapacityMin) * x;
      }
      break;
    case kAgility:
      if (m_bHasAgility) SetModifier(AgilityModifier(), x);
      break;
    default:
      if (m_poStamina != nullptr) {
        const Stamina::BonusParams& bonus = Stamina::Bonus();
        // Runs the other way: a higher skill gives a smaller modifier and so a longer-lasting
        // drink. With limits 0.5 and 1.5, a skill of 75 gives 0.5 + 1.0 * 0.25 = 0.75.
        m_poStamina->DecreaseSpeedModifier =
            bonus.DecreaseSpeedModifierMin + (bonus.DecreaseSpeedModifierMax - bonus.DecreaseSpeedModifierMin) * (1.0f - x);
      }
      break;
  }
}

void Skills::Update(float, CZL_BaseVehicle* const*, int) {
  // The fraction is switched fully on or off, with no ramp. Unlike SetSkill, this is not limited
  // to a local human.
  if (m_bHasEnergyDrink && m_poStamina != nullptr) SetModifier(EnergyDrinkModifier(), m_poStamina->IsDrinkActive() ? 1.0f : 0.0f);
}

// ---- metadata ----

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* StaminaSettings::GetMetadata() {
  using S = StaminaSettings;
  // The second template argument equals the number of properties added in the lambda, here and in
  // the functions below; change both together when a field is added or removed.
  return DescribeClass<S, 4>({"StaminaSettings", PlayElement::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("EnergyDrinkPower", offsetof(S, EnergyDrinkPower), sizeof(GReal));
                               p.Add<GReal>("EnergyDrinkDuration", offsetof(S, EnergyDrinkDuration), sizeof(GReal));
                               p.Add<GInt>("AvailableEnergyDrinks", offsetof(S, AvailableEnergyDrinks), sizeof(GInt));
                               p.Add<GBool>("GainEnergyDrinkAtFinishLine", offsetof(S, GainEnergyDrinkAtFinishLine),
                                            sizeof(GBool));
                             });
}

KIV::Metadata::Class* Stamina::Params::GetMetadata() {
  using P = Stamina::Params;
  return DescribeClass<P, 6>({"StaminaParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("StartAmount", offsetof(P, StartAmount), sizeof(GReal));
                               p.Add<GReal>("CapacityMin", offsetof(P, CapacityMin), sizeof(GReal));
                               p.Add<GReal>("CapacityMax", offsetof(P, CapacityMax), sizeof(GReal));
                               p.Add<GInt>("EnergyDrinkNumMax", offsetof(P, EnergyDrinkNumMax), sizeof(GInt));
                               p.Add<GString>("EnergyDrinkActionMap", offsetof(P, EnergyDrinkActionMap), sizeof(GString));
                               p.Add<CObjectId>("EnergyDrinkAction", offsetof(P, EnergyDrinkAction), sizeof(CObjectId));
                             });
}

KIV::Metadata::Class* Stamina::BonusParams::GetMetadata() {
  using B = Stamina::BonusParams;
  return DescribeClass<B, 16>({"Stamina::BonusParams"}, [](ClassProperties& p) {
    p.Add<GReal>("DecreaseSpeed", offsetof(B, DecreaseSpeed), sizeof(GReal));
    p.Add<GReal>("DecreaseSpeedModifierMin", offsetof(B, DecreaseSpeedModifierMin), sizeof(GReal));
    p.Add<GReal>("DecreaseSpeedModifierMax", offsetof(B, DecreaseSpeedModifierMax), sizeof(GReal));
    p.Add<GReal>("DecreaseForFall", offsetof(B, DecreaseForFall), sizeof(GReal));
    p.Add<GReal>("IncreaseForBurningStart", offsetof(B, IncreaseForBurningStart), sizeof(GReal));
    p.Add<GReal>("IncreaseForHoleShot", offsetof(B, IncreaseForHoleShot), sizeof(GReal));
    p.Add<GReal>("IncreaseForScrub", offsetof(B, IncreaseForScrub), sizeof(GReal));
    p.Add<GReal>("EnergyDrinkScrubModifier", offsetof(B, EnergyDrinkScrubModifier), sizeof(GReal));
    p.Add<GReal>("EnergyDrinkBurningStartModifier", offsetof(B, EnergyDrinkBurningStartModifier), sizeof(GReal));
    p.Add<GReal>("EnergyDrinkHoleShotModifier", offsetof(B, EnergyDrinkHoleShotModifier), sizeof(GReal));
    p.Add<GReal>("EnergyDrinkArchModifier", offsetof(B, EnergyDrinkArchModifier), sizeof(GReal));
    p.Add<GReal>("EnergyDrinkFinishLineModifier", offsetof(B, EnergyDrinkFinishLineModifier), sizeof(GReal));
    p.Add<GReal>("EnergyDrinkFallModifier", offsetof(B, EnergyDrinkFallModifier), sizeof(GReal));
    p.Add<GReal>("EnergyDrinkDecreaseSpeedModifier", offsetof(B, EnergyDrinkDecreaseSpeedModifier), sizeof(GReal));
    // The size passed for these two is that of the whole array, not of one element.
    p.AddArray<GReal, float>("IncreaseForFinishLine", offsetof(B, IncreaseForFinishLine), sizeof(B::IncreaseForFinishLine));
    p.AddArray<GReal, float>("IncreaseForMonsterArch", offsetof(B, IncreaseForMonsterArch), sizeof(B::IncreaseForMonsterArch));
  });
}

KIV::Metadata::Class* Stamina::StaminaParams::GetMetadata() {
  using R = Stamina::StaminaParams;
  // Has the same name text as the configuration class above, but is described without a base class
  // or class id.
  return DescribeClass<R, 2>({"StaminaParams"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fPerc", offsetof(R, m_fPerc), sizeof(GReal));
    p.Add<GReal>("m_fGain", offsetof(R, m_fGain), sizeof(GReal));
  });
}

KIV::Metadata::Class* Stamina::GetMetadata() {
  using E = Stamina;
  // Only these fields are described; working values such as m_bFallBooked and m_fLastChange are
  // left out.
  return DescribeClass<E, 6>({"Stamina", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("Capacity", offsetof(E, Capacity), sizeof(GReal));
                               p.Add<GReal>("StartAmount", offsetof(E, StartAmount), sizeof(GReal));
                               p.Add<GReal>("CurAmount", offsetof(E, CurAmount), sizeof(GReal));
                               p.Add<GReal>("EnergyDrinkCountdown", offsetof(E, EnergyDrinkCountdown), sizeof(GReal));
                               p.Add<GReal>("DecreaseSpeedModifier", offsetof(E, DecreaseSpeedModifier), sizeof(GReal));
                               p.Add<GInt>("AvailableEnergyDrinks", offsetof(E, AvailableEnergyDrinks), sizeof(GInt));
                             });
}

KIV::Metadata::Class* SkillsSettings::GetMetadata() {
  using S = SkillsSettings;
  // The four skills form a single property of array type, hence the count of 1.
  return DescribeClass<S, 1>({"SkillsSettings", PlayElement::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GInt[4]>("Skills", offsetof(S, Skills), sizeof(S::Skills)); });
}

KIV::Metadata::Class* Skills::Params::GetMetadata() {
  using P = Skills::Params;
  return DescribeClass<P, 5>({"SkillsParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("TmpSkillAgility", offsetof(P, TmpSkillAgility), sizeof(GInt));
                               p.Add<GInt>("TmpSkillStrenght", offsetof(P, TmpSkillStrenght), sizeof(GInt));
                               p.Add<GInt>("TmpSkillEndurance", offsetof(P, TmpSkillEndurance), sizeof(GInt));
                               p.Add<GInt>("TmpSkillInstinct", offsetof(P, TmpSkillInstinct), sizeof(GInt));
                               p.Add<GInt[4]>("Skills", offsetof(P, Skills), sizeof(P::Skills));
                             });
}

KIV::Metadata::Class* Skills::GetMetadata() {
  using E = Skills;
  return DescribeClass<E, 1>({"Skills", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               // Describes the pointer itself, so the size is that of a pointer
                               // and not of a Stamina.
                               p.Add<Stamina*>("m_poStamina", offsetof(E, m_poStamina), sizeof(void*));
                             });
}

// Start-up objects: the play element records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedStaminaClasses[];
// Filling the array calls each GetMetadata during static initialisation. A const array would have
// internal linkage by default; the extern declaration above makes it visible outside, so it is not
// dropped as unused here. A new class with metadata in these elements needs its own entry.
const KIV::Metadata::Class* const g_forcedStaminaClasses[] = {
    SkillsSettings::GetMetadata(),
    Skills::Params::GetMetadata(),
    Skills::GetMetadata(),
    StaminaSettings::GetMetadata(),
    Stamina::Params::GetMetadata(),
    Stamina::BonusParams::GetMetadata(),
    Stamina::GetMetadata(),
    Stamina::StaminaParams::GetMetadata()};

#pragma GCC diagnostic pop
