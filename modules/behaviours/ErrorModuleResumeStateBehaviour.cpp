/*
 * Turns the entering of a state into one Resume call on the error module, with no work left for
 * later updates.
 */
#include "modules/behaviours/ErrorModuleResumeStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID ErrorModuleResumeStateBehaviour::s_ClassID("ErrorModuleResumeStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* ErrorModuleResumeStateBehaviour::Create() { return MemNew<ErrorModuleResumeStateBehaviour>(); }

void ErrorModuleResumeStateBehaviour::OnEnter() {
  // The lookup needs a context; without one, or without an error module in it, entering the state
  // has no effect.
  if (m_pContext == nullptr) return;
  if (auto* errors = FindModuleOf<IErrorModule>(m_pContext)) errors->Resume();
}
