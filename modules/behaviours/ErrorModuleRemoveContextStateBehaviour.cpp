/*
 * Finds the error module through the behaviour's context when the state is entered and has it drop
 * one error context named by a descriptor parameter.
 */
#include "modules/behaviours/ErrorModuleRemoveContextStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "modules/behaviours/StateBehaviourParams.h"

const ClassID ErrorModuleRemoveContextStateBehaviour::s_ClassID("ErrorModuleRemoveContextStateBehaviour",
                                                                &StateBehaviour::s_ClassID);

StateBehaviour* ErrorModuleRemoveContextStateBehaviour::Create() {
  return MemNew<ErrorModuleRemoveContextStateBehaviour>();
}

void ErrorModuleRemoveContextStateBehaviour::OnEnter() {
  auto* errors = m_pContext != nullptr ? FindModuleOf<IErrorModule>(m_pContext) : nullptr;
  if (errors == nullptr) return;
  // A failed read leaves this starting value in place, so its result can be ignored and the
  // removal still gets an identifier.
  CObjectId context("");
  (void)StateBehaviourParams::GetParamId(*this, "ContextId", context);
  errors->RemoveContextById(context);
}
