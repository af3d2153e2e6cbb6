#pragma once
// The menu cheat module's interface: the menus register their cheats in the program's cheat table
// through it. Only ids below kCheatIdLimit belong to the table; others are ignored. Which cheats the
// main menu and the career register, and with which callbacks, is the implementation's.
#include "genericlib/modules/IModule.h"

namespace KIV {
class GFunctor;
}

class IMenuCheatModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IMenuCheatModule", parent "IModule"
  static constexpr int kCheatIdLimit = 14;

  const ClassID& GetClassID() const override { return s_ClassID; }

  // The main menu's cheats (ids 7 "UNLOCK_ALL", 8 "ADD_EXP_POINTS", 11 "ADD_RACED_KM"), once.
  virtual void RegisterMenuCheats() {}
  virtual void UnregisterMenuCheats() {}
  // The career's cheats (ids 9 "ADD_REP_POINTS", 10 "REMOVE_REP_POINTS").
  virtual void RegisterCareerCheats() {}
  virtual void UnregisterCareerCheats() {}
  // The cheat runs its functor on every second release of its button (no second functor).
  virtual void RegisterCheat(int id, const char* name, KIV::GFunctor* functor);
  virtual void UnregisterCheat(int id);
};

// The main menu's cheats act on the modules the menu finds through its handler: the profile (every
// item unlocked, 30000 experience points) and the statistics (297 km raced). The career's move the
// career reputation by 3000 either way (never below 0).
class MenuCheatModule : public IMenuCheatModule {
 public:
  static const ClassID s_ClassID;  // "MenuCheatModule", parent "IMenuCheatModule"
  static constexpr int kUnlockAll = 7;
  static constexpr int kAddExperience = 8;
  static constexpr int kAddRacedKm = 11;
  static constexpr int kAddReputation = 9;
  static constexpr int kRemoveReputation = 10;
  static constexpr int kExperienceCheatPoints = 30000;
  static constexpr int kReputationCheatPoints = 3000;

  MenuCheatModule();
  ~MenuCheatModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void RegisterMenuCheats() override;
  void UnregisterMenuCheats() override;
  void UnregisterCheat(int id) override;
  void RegisterCareerCheats() override;
  void UnregisterCareerCheats() override;
  bool IsRegistered() const { return m_bRegistered; }

  void UnlockAll();
  void AddExperiencePoints();
  void AddRacedKm();
  void AddReputation();
  void RemoveReputation();

 private:
  class Action;
  Action* m_pActions[5] = {};
  bool m_bRegistered = false;
};
