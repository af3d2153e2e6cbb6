/*
 * Pauses the error module when its state is entered.
 */
#include "modules/behaviours/ErrorModulePauseStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID ErrorModulePauseStateBehaviour::s_ClassID("ErrorModulePauseStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* ErrorModulePauseStateBehaviour::Create() { return MemNew<ErrorModulePauseStateBehaviour>(); }

void ErrorModulePauseStateBehaviour::OnEnter() {
  // The module is searched through the context, so without a context, or without an error module
  // in it, entering the state has no effect.
  if (m_pContext == nullptr) return;
  if (auto* errors = FindModuleOf<IErrorModule>(m_pContext)) errors->Pause();
}
