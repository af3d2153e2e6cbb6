#include "modules/MenuCheatModule.h"

#include "db/cheats/Cheats.h"

const ClassID IMenuCheatModule::s_ClassID("IMenuCheatModule", &IModule::s_ClassID);

void IMenuCheatModule::RegisterCheat(int id, const char* name, KIV::GFunctor* functor) {
  if (id >= kCheatIdLimit) return;
  GetCheatActions().AddAction(id, name, functor, nullptr, false);
}

void IMenuCheatModule::UnregisterCheat(int id) {
  if (id >= kCheatIdLimit) return;
  GetCheatActions().Remove(id);
}
