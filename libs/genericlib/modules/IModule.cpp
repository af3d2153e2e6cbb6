#include "genericlib/modules/IModule.h"

const ClassID IModule::s_ClassID("IModule", nullptr);

IModule::~IModule() {
  if (handler != nullptr) handler->RemoveModule(this);
}

const ClassID& IModule::GetClassID() const { return s_ClassID; }
