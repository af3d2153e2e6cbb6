#include "app/director/GDController.h"

// The creators of the game's own classes are handed to the factories here. The menu machine base
// registers its classes itself (MenuFSM::RegisterStateProperties); the game's page controllers,
// views, plugins, states, behaviours and automation classes join these lists as their subsystems
// are built.

void CGDController::RegisterViewControllers() {}

void CGDController::RegisterCareerViewControllers() {}

void CGDController::RegisterStatesAndBehaviours() {}

void CGDController::RegisterCareerStates() {}
