/*
 * Applies data packages when a state is entered and refills them when it is left.
 */
#include "flow/states/StateDataPackageHandler.h"

#include "flow/fsm/DynamicMetadataClass.h"

// A package without properties counts as absent on entry.
static bool StateDataPackageHasClass(const DynamicMetadataClass* package) {
  return package != nullptr && package->GetPropertyCount() > 0;
}

void StateDataPackageHandler::PrepareEntry() {
  if (StateDataPackageHasClass(m_pInput)) SetInputPackage(m_pInput);
  if (StateDataPackageHasClass(m_pInternal)) SetRestorePackage(m_pInternal);
}

void StateDataPackageHandler::SavePage() {
  if (m_pInternal != nullptr) {
    m_pInternal->Reset();
    FillFromControllersAndViews(m_pInternal);
  }
  if (m_pOutput != nullptr) {
    m_pOutput->Reset();
    FillFromControllers(m_pOutput);
  }
  // Runs last, once both packages are filled.
  Reset();
}
