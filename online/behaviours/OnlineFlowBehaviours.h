#pragma once
// The behaviours the online menus' and online game modes' state descriptors name, handed to the
// machine factory.
class CFSMFactory;

void RegisterOnlineFlowBehaviours(CFSMFactory* factory);
