/*
 * Maps the director's phases and game modes to functions that build their macro controllers. Each
 * creator takes the package's metadata class and returns the new controller as a CMacroController,
 * so the director can hold any of them as one kind of pointer. The phase creators are handed out
 * by a getter each, while the game-mode creators are found by class name in a table. Asking for a
 * creator allocates nothing; the controller comes into being when the pointer is called.
 */
#include "app/director/GDController.h"

#include <cstring>

#include "career/CareerMacroController.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/modes/ChampionshipMacroController.h"
#include "flow/modes/QuickRaceMacroController.h"
#include "flow/modes/RealEventsMacroController.h"
#include "flow/modes/TimeAttackMacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/InitPhaseMacroController.h"
#include "modules/MainMenuMacroController.h"
#include "online/OnlineChampionshipMacroController.h"
#include "online/OnlineMacroController.h"
#include "online/OnlineQuickRaceMacroController.h"
#include "online/OnlineRaceMacroController.h"
#include "online/OnlineSprintSeasonMacroController.h"
#include "online/OnlineTrackDominationMacroController.h"

// The controllers the director's phases create, each through the engine allocator. The other phases'
// game modes' controllers join this file with their modes.

static CMacroController* DirectorCreateInitPhaseController(DynamicMetadataClass* package) {
  // MemNew gives null when the allocator has no memory, and that null goes straight to whoever
  // called the creator.
  return MemNew<CInitPhaseMacroController>(package);
}

// Hands out the function, not a controller, so a caller can pick the phase without including the
// controller's header.
DirectorControllerCreator DirectorInitPhaseControllerCreator() { return &DirectorCreateInitPhaseController; }

static CMacroController* DirectorCreateMainMenuController(DynamicMetadataClass* package) {
  return MemNew<CMainMenuMacroController>(package);
}

DirectorControllerCreator DirectorMainMenuControllerCreator() { return &DirectorCreateMainMenuController; }

static CMacroController* DirectorCreateOnlineController(DynamicMetadataClass* package) {
  return MemNew<OnlineMacroController>(package);
}

DirectorControllerCreator DirectorOnlineControllerCreator() { return &DirectorCreateOnlineController; }

static CMacroController* DirectorCreateOfflineRaceController(DynamicMetadataClass* package) {
  return MemNew<OfflineRaceMacroController>(package);
}

DirectorControllerCreator DirectorOfflineRaceControllerCreator() { return &DirectorCreateOfflineRaceController; }

static CMacroController* DirectorCreateOnlineRaceController(DynamicMetadataClass* package) {
  return MemNew<OnlineRaceMacroController>(package);
}

DirectorControllerCreator DirectorOnlineRaceControllerCreator() { return &DirectorCreateOnlineRaceController; }

// From here on the creators have no getter of their own; the table in
// DirectorGameModeControllerCreator is their only way out of this file.
static CMacroController* DirectorCreateQuickRaceController(DynamicMetadataClass* package) {
  return MemNew<QuickRaceMacroController>(package);
}

static CMacroController* DirectorCreateChampionshipController(DynamicMetadataClass* package) {
  return MemNew<ChampionshipMacroController>(package);
}

static CMacroController* DirectorCreateCareerController(DynamicMetadataClass* package) {
  return MemNew<CareerMacroController>(package);
}

static CMacroController* DirectorCreateTimeAttackController(DynamicMetadataClass* package) {
  return MemNew<TimeAttackMacroController>(package);
}

static CMacroController* DirectorCreateRealEventsController(DynamicMetadataClass* package) {
  return MemNew<RealEventsMacroController>(package);
}

static CMacroController* DirectorCreateOnlineQuickRaceController(DynamicMetadataClass* package) {
  return MemNew<OnlineQuickRaceMacroController>(package);
}

static CMacroController* DirectorCreateOnlineChampionshipController(DynamicMetadataClass* package) {
  return MemNew<OnlineChampionshipMacroController>(package);
}

static CMacroController* DirectorCreateOnlineSprintSeasonController(DynamicMetadataClass* package) {
  return MemNew<OnlineSprintSeasonMacroController>(package);
}

static CMacroController* DirectorCreateOnlineTrackDominationController(DynamicMetadataClass* package) {
  return MemNew<OnlineTrackDominationMacroController>(package);
}

// Finds the creator for a game mode's controller class. Null means a null or unknown name, so test
// the result before calling it.
DirectorControllerCreator DirectorGameModeControllerCreator(const char* controllerClass) {
  struct Row {
    const char* name;
    DirectorControllerCreator create;
  };
  // A new mode needs a creator above and a row here; without the row its name finds nothing. The
  // names differ, so the order of the rows does not affect the result.
  static const Row kRows[] = {
      {"QuickRaceMacroController", &DirectorCreateQuickRaceController},
      {"TimeAttackMacroController", &DirectorCreateTimeAttackController},
      {"ChampionshipMacroController", &DirectorCreateChampionshipController},
      {"CareerMacroController", &DirectorCreateCareerController},
      {"RealEventsMacroController", &DirectorCreateRealEventsController},
      {"OnlineQuickRaceMacroController", &DirectorCreateOnlineQuickRaceController},
      {"OnlineChampionshipMacroController", &DirectorCreateOnlineChampionshipController},
      {"OnlineSprintSeasonMacroController", &DirectorCreateOnlineSprintSeasonController},
      {"OnlineTrackDominationMacroController", &DirectorCreateOnlineTrackDominationController},
  };
  // strcmp must not be given null, so this check comes before the loop.
  if (controllerClass == nullptr) return nullptr;
  for (const Row& row : kRows) {
    // The whole name has to match, case included: "CareerMacroController" fails on three rows and
    // returns from the fourth, while "careermacrocontroller" runs through the table to the null
    // below.
    if (std::strcmp(row.name, controllerClass) == 0) return row.create;
  }
  return nullptr;
}
