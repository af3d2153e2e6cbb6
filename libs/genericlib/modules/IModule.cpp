#include "genericlib/modules/IModule.h"

const ClassID IModule::s_ClassID("IModule", nullptr);

IModule::~IModule() {
  // A module is registered once per interface: every entry goes, or the map would keep a pointer to
  // the destroyed module.
  // The handler lets go of a module whose last entry it removed.
  while (handler != nullptr && handler->RemoveModule(this)) {
  }
}

const ClassID& IModule::GetClassID() const { return s_ClassID; }
