// The rider's stamina (drain, falls, gains, listeners) and skills (capacity, drain modifier, vehicle
// modifiers).
#include <gtest/gtest.h>

#include <vector>

#include "PlayElementTestSupport.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/playelements/Stamina.h"
#include "genericlib/events/MethodEventHandler.h"
#include "physics/pilot/Rider.h"

namespace {

using elementtest::ElementRace;
using elementtest::ElementRider;
using elementtest::SetFallen;

// Runs the stamina and skills play elements on a test rider and checks the amounts, limits and
// modifiers they produce. RiderModel wires up one rider with both elements, a pilot that can fall
// and a listener that records each stamina report. The two elements are coupled: skills write the
// capacity and drain modifier into stamina and read its drink countdown, so the order in which
// they are created and reset decides the outcome.
struct LevelListener {
  LevelListener() { handler.Bind(this, &LevelListener::OnLevel); }
  void OnLevel(Stamina::StaminaParams& p) { levels.push_back(p); }
  std::vector<Stamina::StaminaParams> levels;
  MethodEventHandler<LevelListener, Stamina::StaminaParams> handler;
};

// A motocross rider with stamina then skills (in that order, as the sample configuration lists them).
struct RiderModel {
  explicit RiderModel(KIV::uint8 configFlags = CVehicleCfg::kFlagHuman,
                      const PlayElement::Settings* skillSettings = nullptr)
      : rider(0, CZL_PhysicsComponent::kFlagHuman, configFlags) {
    // The number is the value at full strength, not the starting one: EnergyDrink is added with 10
    // and still reads 0 after construction.
    VehicleModifierList& modifiers = rider.bike.play->GetModifiers();
    modifiers.Add(CObjectId("Strenght"), 255);
    modifiers.Add(CObjectId("Agility"), 1000);
    modifiers.Add(CObjectId("EnergyDrink"), 10);
    stamina = rider.Make<Stamina>(staminaParams);
    skills = rider.Make<Skills>(skillsParams, nullptr, skillSettings);
    stamina->GetListeners().Add(&listener.handler);
    rider.bike.physics->Rider = &pilot;
    // Reset runs in list order. Stamina puts its capacity back to 1 and skills then scale it; the
    // other way round the skill's effect would be lost.
    for (PlayElement* e : rider.bike.play->GetPlayElements()) e->Reset();
  }
  // The pilot is declared after the rider and so destroyed before it; clearing the pointer keeps
  // the physics from referring to a dead object.
  ~RiderModel() { rider.bike.physics->Rider = nullptr; }
  // The result of Find is dereferenced directly, so the name must be one the constructor added,
  // with the same spelling.
  int Modifier(const char* name) { return rider.bike.play->GetModifiers().Find(CObjectId(name))->Value; }
  ElementRace race;
  ElementRider<CZL_MotoXPlayComponent> rider;
  Physics::Rider pilot;
  Stamina::Params staminaParams;
  Skills::Params skillsParams;
  Stamina* stamina = nullptr;
  Skills* skills = nullptr;
  LevelListener listener;
};

TEST(Skills, SkillValuesSetTheCapacityTheDrainModifierAndTheVehicleModifiers) {
  struct Case {
    int skill;
    float capacity, drainModifier;
    int strength, agility;
  } cases[] = {
      {100, 1.0f, 0.1f, 255, 1000},  // "CapacityMax", "DecreaseSpeedModifierMin"
      {0, 0.1f, 1.0f, 0, 0},         // "CapacityMin", "DecreaseSpeedModifierMax"
      {50, 0.55f, 0.55f, 127, 500},  // 0.5 of 255 stores 127
  };
  for (const Case& c : cases) {
    SkillsSettings settings;
    for (int& s : settings.Skills) s = c.skill;
    RiderModel model(CVehicleCfg::kFlagHuman, &settings);
    EXPECT_FLOAT_EQ(model.stamina->Capacity, c.capacity) << c.skill;
    EXPECT_FLOAT_EQ(model.stamina->DecreaseSpeedModifier, c.drainModifier) << c.skill;
    EXPECT_EQ(model.Modifier("Strenght"), c.strength) << c.skill;
    EXPECT_EQ(model.Modifier("Agility"), c.agility) << c.skill;
    EXPECT_EQ(model.skills->GetSkill(Skills::kAgility), c.skill);
  }
}

TEST(Skills, OnlyALocalHumanRiderIsChangedAndAStaminaResetAfterwardsUndoesTheCapacity) {
  SkillsSettings settings;
  for (int& s : settings.Skills) s = 0;
  RiderModel remote(CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote, &settings);
  EXPECT_FLOAT_EQ(remote.stamina->Capacity, 1.0f);
  EXPECT_EQ(remote.Modifier("Strenght"), 0);
  EXPECT_EQ(remote.skills->GetSkill(Skills::kStrength), 0) << "the current skill is kept all the same";

  RiderModel human(CVehicleCfg::kFlagHuman, &settings);
  ASSERT_FLOAT_EQ(human.stamina->Capacity, 0.1f);
  // Only stamina is reset here, so no skills reset follows to lower the capacity to 0.1 again.
  human.stamina->Reset();
  EXPECT_FLOAT_EQ(human.stamina->Capacity, 1.0f);
}

TEST(Skills, TheEnergyDrinkModifierFollowsTheDrinkCountdown) {
  RiderModel model;
  EXPECT_EQ(model.Modifier("EnergyDrink"), 0);
  model.stamina->EnergyDrinkCountdown = 2.0f;
  // Stamina itself is not updated, so the countdown stays at the value set by hand, and skills
  // just test whether it is running. The modifier jumps to its full 10 and is not scaled by the
  // time left.
  model.skills->Update(0.1f, nullptr, 0);
  EXPECT_EQ(model.Modifier("EnergyDrink"), 10);
  model.stamina->EnergyDrinkCountdown = 0.0f;
  model.skills->Update(0.1f, nullptr, 0);
  EXPECT_EQ(model.Modifier("EnergyDrink"), 0);
}

TEST(Stamina, TheAmountDrainsToZeroAndAFallCostsOnce) {
  RiderModel model;
  Stamina& s = *model.stamina;
  s.CurAmount = 1.0f;
  s.Update(1.0f, nullptr, 0);
  EXPECT_FLOAT_EQ(s.CurAmount, 0.9f) << "0.1 per second";
  SetFallen(model.pilot, true);
  // Steps of zero seconds keep the drain out of the sum, leaving the fall alone: 0.9 - 0.5 = 0.4.
  for (int i = 0; i < 5; ++i) s.Update(0.0f, nullptr, 0);
  EXPECT_FLOAT_EQ(s.CurAmount, 0.4f) << "one fall, however long the rider is down";
  SetFallen(model.pilot, false);
  // This update with the rider up is needed: a fall is charged on the change from up to down, so
  // without it the second one would go unnoticed.
  s.Update(0.0f, nullptr, 0);
  SetFallen(model.pilot, true);
  s.Update(0.0f, nullptr, 0);
  EXPECT_FLOAT_EQ(s.CurAmount, 0.0f) << "a second fall, stopped at 0";
  // The reported change is what was really taken, 0.4, not the full cost of 0.5.
  EXPECT_FLOAT_EQ(s.GetLastChange(), -0.4f);
}

TEST(Stamina, ListenersGetTheShareOfTheCapacityEveryStep) {
  RiderModel model;
  Stamina& s = *model.stamina;
  s.CurAmount = 0.6f;
  s.Update(1.0f, nullptr, 0);
  ASSERT_EQ(model.listener.levels.size(), 1u);
  // The amount after the drain, 0.5, is divided by the capacity of 1.
  EXPECT_FLOAT_EQ(model.listener.levels[0].m_fPerc, 0.5f);
  EXPECT_FLOAT_EQ(model.listener.levels[0].m_fGain, -0.1f);

  s.Capacity = 0.0f;  // no capacity to measure against
  // Dividing by a zero capacity is avoided by reporting 0 for both shares.
  s.Update(1.0f, nullptr, 0);
  EXPECT_FLOAT_EQ(model.listener.levels[1].m_fPerc, 0.0f);
  EXPECT_FLOAT_EQ(model.listener.levels[1].m_fGain, 0.0f);
}

TEST(Stamina, GainsFromTheStartAndScrubsStopAtTheCapacity) {
  RiderModel model;
  Stamina& s = *model.stamina;
  s.Capacity = 0.5f;
  s.CurAmount = 0.0f;
  BurningStart::BurningStartEventParams start;
  start.m_fLevel = 0.5f;
  // The vehicle index is part of the event name, and the gain is applied as soon as the event is
  // raised, with no Update in between.
  EventRegistry::GetInstance()->RaiseEvent("Race/BurningStart/Vehicle_0", nullptr, &start);
  EXPECT_FLOAT_EQ(s.CurAmount, 0.15f) << "0.3 x the level";
  EventRegistry::GetInstance()->RaiseEvent("Race/Scrub/Good/Vehicle_0", nullptr, nullptr);
  EXPECT_FLOAT_EQ(s.CurAmount, 0.3f);
  EventRegistry::GetInstance()->RaiseEvent("Race/Scrub/Perfect/Vehicle_0", nullptr, nullptr);
  // From 0.3 the gain would go past 0.5, so it is cut off there.
  EXPECT_FLOAT_EQ(s.CurAmount, 0.5f) << "stopped at the capacity";
  EventRegistry::GetInstance()->RaiseEvent("Race/Scrub/Perfect/Vehicle_1", nullptr, nullptr);
  EXPECT_FLOAT_EQ(s.CurAmount, 0.5f);
}

TEST(Stamina, SettingsGiveTheDrinksUpToTheMaximumAtInitAndAllOfThemAtReset) {
  ElementRace race;
  ElementRider<> rider;
  StaminaSettings settings;
  settings.AvailableEnergyDrinks = 3;
  Stamina::Params params;
  params.StartAmount = 0.7f;
  params.EnergyDrinkNumMax = 2;
  Stamina* s = rider.Make<Stamina>(params, nullptr, &settings);
  // Init takes the smaller of 3 and the maximum of 2, whereas Reset copies the 3 from the settings
  // without that limit.
  EXPECT_EQ(s->AvailableEnergyDrinks, 2);
  EXPECT_FLOAT_EQ(s->StartAmount, 0.7f);
  s->Reset();
  EXPECT_EQ(s->AvailableEnergyDrinks, 3);
  EXPECT_FLOAT_EQ(s->CurAmount, 0.7f);
  // Read as unsigned, -1 becomes a huge number, so the smaller of the two is the maximum of 2.
  settings.AvailableEnergyDrinks = -1;  // compared unsigned: the maximum wins
  Stamina* t = rider.Make<Stamina>(params, nullptr, &settings);
  EXPECT_EQ(t->AvailableEnergyDrinks, 2);
}

}  // namespace
