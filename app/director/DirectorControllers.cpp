#include "app/director/GDController.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/InitPhaseMacroController.h"
#include "modules/MainMenuMacroController.h"

// The controllers the director's phases create, each through the engine allocator. The other phases'
// controllers join this file with their game modes.

static CMacroController* DirectorCreateInitPhaseController(DynamicMetadataClass* package) {
  return MemNew<CInitPhaseMacroController>(package);
}

DirectorControllerCreator DirectorInitPhaseControllerCreator() { return &DirectorCreateInitPhaseController; }

static CMacroController* DirectorCreateMainMenuController(DynamicMetadataClass* package) {
  return MemNew<CMainMenuMacroController>(package);
}

DirectorControllerCreator DirectorMainMenuControllerCreator() { return &DirectorCreateMainMenuController; }

static CMacroController* DirectorCreateOfflineRaceController(DynamicMetadataClass* package) {
  return MemNew<OfflineRaceMacroController>(package);
}

DirectorControllerCreator DirectorOfflineRaceControllerCreator() { return &DirectorCreateOfflineRaceController; }
