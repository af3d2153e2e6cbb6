/*
 * Hands the checkpoint name in a state's descriptor to the career's save module as soon as the
 * state is entered.
 */
#include "career/CareerSaveCheckpointStateBehaviour.h"

#include "career/CareerModuleInterfaces.h"
#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"

const ClassID CareerSaveCheckpointStateBehaviour::s_ClassID("CareerSaveCheckpointStateBehaviour",
                                                            &StateBehaviour::s_ClassID);

StateBehaviour* CareerSaveCheckpointStateBehaviour::Create() { return MemNew<CareerSaveCheckpointStateBehaviour>(); }

void CareerSaveCheckpointStateBehaviour::OnEnter() {
  const char* name = nullptr;
  // A property that is found but null is treated like an absent one, so SetCheckpointName receives
  // no null from here.
  if (!GetDescriptorValue(kCheckpointProperty, &name) || name == nullptr) name = "";
  if (ICareerSaveModule* save = FindModuleOf<ICareerSaveModule>(GetContext())) save->SetCheckpointName(name);
  // Signalled even without a save module, so the result does not depend on one.
  SignalResult(kResultLabel);
}
