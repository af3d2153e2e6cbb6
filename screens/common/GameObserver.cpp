/*
 * Registers the observer on construction and removes it again on destruction.
 */
#include "screens/common/GameObserver.h"

#include "career/PortalsManager.h"

GameObserver::GameObserver() { PortalsManager::GetInstance().AddObserver(this); }

GameObserver::~GameObserver() { PortalsManager::GetInstance().RemoveObserver(this); }
