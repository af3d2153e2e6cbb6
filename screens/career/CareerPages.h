#pragma once
// The career's page controllers, registered with the controller factory under their class names.
class CFSMFactory;

void RegisterCareerPageControllers(CFSMFactory* factory);
