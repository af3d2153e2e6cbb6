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

  // The cheat runs its functor on every second release of its button (no second functor).
  virtual void RegisterCheat(int id, const char* name, KIV::GFunctor* functor);
  virtual void UnregisterCheat(int id);
};
