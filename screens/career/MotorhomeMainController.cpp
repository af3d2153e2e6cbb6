/*
 * Writes two view flags from the career queries on entry and ties the registration of the career
 * cheats to the page's lifetime, from constructor to destructor.
 */
#include "screens/career/MotorhomeMainController.h"

#include "modules/MenuCheatModule.h"
#include "screens/career/CareerPageSupport.h"

const ClassID& MotorhomeMainController::StaticClassId() {
  static const Screens::PageClassId id("MotorhomeMainController");
  return id;
}

MotorhomeMainController::MotorhomeMainController(const ViewControllerCreationArgs& args) : ViewController(args) {
  m_pCheats = Screens::FindPageModule<IMenuCheatModule>(GetMacroController());
  if (m_pCheats != nullptr) m_pCheats->RegisterCareerCheats();
}

MotorhomeMainController::~MotorhomeMainController() {
  // Uses the pointer found by the constructor, so the cheat module must outlive the page.
  if (m_pCheats != nullptr) m_pCheats->UnregisterCareerCheats();
}

bool MotorhomeMainController::Fill() {
  auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (queries == nullptr || view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  const bool debut = queries->IsDebutSeason();
  const bool magazine = !debut;
  // Past the debut season an index of 0 opens both and an index of -1 the magazine alone; in the
  // debut season both stay closed whatever the index is.
  const bool television = !debut && queries->GetLastEndedEventIndexWithResults() >= 0;
  Screens::SetValue(view, "IsMagazineEnabled", magazine);
  Screens::SetValue(view, "IsTVEnabled", television);
  CareerPages::Log().Info("motor home: magazine %s, television %s", magazine ? "open" : "closed",
                          television ? "open" : "closed");
  return true;
}
