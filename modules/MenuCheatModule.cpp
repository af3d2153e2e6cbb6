/*
 * Puts cheats into the program's cheat table and carries out what they do when triggered. The
 * constructor builds one functor per cheat, each bound to a method of this module; the register
 * methods hand those functors to the table under fixed ids. When the table runs one, the bound
 * method looks up its target at that moment, either a module found through the handler or the
 * career's shared pointer, and does nothing if the target is absent. A flag guards the menu group
 * against double registration, while the career group has none.
 */
#include "modules/MenuCheatModule.h"

#include "modules/CareerCheatAccess.h"

#include "career/stats/ZEPHStats.h"
#include "db/cheats/Cheats.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID IMenuCheatModule::s_ClassID("IMenuCheatModule", &IModule::s_ClassID);

// Ids from 14 up are dropped silently: 13 still reaches the table, 14 does not, and the caller
// gets no sign of it.
void IMenuCheatModule::RegisterCheat(int id, const char* name, KIV::GFunctor* functor) {
  if (id >= kCheatIdLimit) return;
  GetCheatActions().AddAction(id, name, functor, nullptr, false);
}

void IMenuCheatModule::UnregisterCheat(int id) {
  if (id >= kCheatIdLimit) return;
  GetCheatActions().Remove(id);
}

const ClassID MenuCheatModule::s_ClassID("MenuCheatModule", &IMenuCheatModule::s_ClassID);

// Adapts a member function to the functor call the cheat table makes. It keeps a plain pointer to
// its module, so it must not be run after that module is gone; the module creates and deletes its
// own actions.
class MenuCheatModule::Action : public KIV::GFunctor {
 public:
  Action(MenuCheatModule* owner, void (MenuCheatModule::*method)()) : m_pOwner(owner), m_pMethod(method) {}
  void operator()() override { (m_pOwner->*m_pMethod)(); }

 private:
  MenuCheatModule* m_pOwner;
  void (MenuCheatModule::*m_pMethod)();
};

MenuCheatModule::MenuCheatModule() {
  // Array slots are not cheat ids: slot 2, for instance, is registered under id 11. The order here
  // must match the slots used in RegisterMenuCheats (0 to 2) and RegisterCareerCheats (3 and 4),
  // or a cheat would run another one's method.
  m_pActions[0] = MemNew<Action>(this, &MenuCheatModule::UnlockAll);
  m_pActions[1] = MemNew<Action>(this, &MenuCheatModule::AddExperiencePoints);
  m_pActions[2] = MemNew<Action>(this, &MenuCheatModule::AddRacedKm);
  m_pActions[3] = MemNew<Action>(this, &MenuCheatModule::AddReputation);
  m_pActions[4] = MemNew<Action>(this, &MenuCheatModule::RemoveReputation);
}

MenuCheatModule::~MenuCheatModule() {
  // Unregistering comes before the deletes because the table was given these same pointers.
  UnregisterMenuCheats();
  UnregisterCareerCheats();
  for (Action*& action : m_pActions) {
    MemDelete(action);
    action = nullptr;
  }
}

void MenuCheatModule::RegisterMenuCheats() {
  // A second call while registered changes nothing, so the table is not handed the same three ids
  // twice.
  if (m_bRegistered) return;
  RegisterCheat(kUnlockAll, "UNLOCK_ALL", m_pActions[0]);
  RegisterCheat(kAddExperience, "ADD_EXP_POINTS", m_pActions[1]);
  RegisterCheat(kAddRacedKm, "ADD_RACED_KM", m_pActions[2]);
  m_bRegistered = true;
}

void MenuCheatModule::UnregisterMenuCheats() {
  if (!m_bRegistered) return;
  // The qualified calls go straight to the base version and bypass this class's override, which
  // would clear m_bRegistered on its own.
  IMenuCheatModule::UnregisterCheat(kUnlockAll);
  IMenuCheatModule::UnregisterCheat(kAddExperience);
  IMenuCheatModule::UnregisterCheat(kAddRacedKm);
  m_bRegistered = false;
}

void MenuCheatModule::UnregisterCheat(int id) {
  IMenuCheatModule::UnregisterCheat(id);
  m_bRegistered = false;
}

// Keeps no flag, so every call passes both cheats to the table again.
void MenuCheatModule::RegisterCareerCheats() {
  RegisterCheat(kAddReputation, "ADD_REP_POINTS", m_pActions[3]);
  RegisterCheat(kRemoveReputation, "REMOVE_REP_POINTS", m_pActions[4]);
}

void MenuCheatModule::UnregisterCareerCheats() {
  IMenuCheatModule::UnregisterCheat(kAddReputation);
  IMenuCheatModule::UnregisterCheat(kRemoveReputation);
}

void MenuCheatModule::AddReputation() {
  if (ICareerReputationAccess* career = GetCareerReputationAccess()) {
    // The limit is tested before adding, since a signed sum past the maximum would overflow. With
    // 3000 points the threshold is 2147480647: that value still adds up to exactly 2147483647, and
    // anything higher is set to that maximum.
    const KIV::int32 value = career->GetReputation();
    // Never past the largest value the reputation holds.
    career->SetReputation(value > 0x7FFFFFFF - kReputationCheatPoints ? 0x7FFFFFFF : value + kReputationCheatPoints);
  }
}

void MenuCheatModule::RemoveReputation() {
  if (ICareerReputationAccess* career = GetCareerReputationAccess()) {
    const KIV::int32 value = career->GetReputation();
    // From 3000 up the points are subtracted, so 3000 gives 0 and 4500 gives 1500. Anything lower,
    // 2999 or a negative value included, becomes 0.
    career->SetReputation(value > kReputationCheatPoints - 1 ? value - kReputationCheatPoints : 0);
  }
}

namespace {
// Not owned here, and null until the setter is called, which leaves both reputation cheats without
// effect. The cheats use any non-null value directly, so it has to be set back to null before the
// object it points to goes away.
ICareerReputationAccess* g_pCareerReputation = nullptr;
}  // namespace

ICareerReputationAccess* GetCareerReputationAccess() { return g_pCareerReputation; }
void SetCareerReputationAccess(ICareerReputationAccess* access) { g_pCareerReputation = access; }

void MenuCheatModule::UnlockAll() {
  // The handler is null until this module is added to one; FindModuleOf then answers null and the
  // cheat does nothing.
  if (auto* profile = FindModuleOf<IMyZEProfile>(handler)) profile->SetAllItemsUnlocked(true);
}

void MenuCheatModule::AddExperiencePoints() {
  if (auto* profile = FindModuleOf<IMyZEProfile>(handler)) profile->AddExperience(kExperienceCheatPoints);
}

void MenuCheatModule::AddRacedKm() {
  auto* stats = FindModuleOf<IGameStatsModule>(handler);
  ZEPHStats::StatsContainer* container = stats != nullptr ? stats->GetStatsContainer() : nullptr;
  // The total is assigned, not increased, so running the cheat twice still leaves 297.
  if (container != nullptr) container->m_oRaceStats.m_fOverallTotalRacedKMs = 297.0f;
}
