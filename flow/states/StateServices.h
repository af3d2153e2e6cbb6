#pragma once
// What the menu states and their behaviours ask of game services that are built elsewhere. Each
// service installs its side here when it comes to exist; with nothing installed the states skip the
// step, as they do when a macro controller holds no such service.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CMacroController;
class IModule;

namespace MenuStates {

// The player-selection service of the game modules, as the player selector state uses it.
class IPlayerSelectionService {
 public:
  virtual ~IPlayerSelectionService() = default;
  virtual void SelectPlayer(KIV::uint32 player) = 0;
  // One player of the state's lists of players to add and to remove.
  virtual void ApplyPlayer(KIV::uint32 player) = 0;
  virtual KIV::uint32 GetSelectedPlayer() = 0;
};

// Finds the service through a macro controller (its module lookup); null when it holds none.
class IPlayerSelectionAccess {
 public:
  virtual ~IPlayerSelectionAccess() = default;
  virtual IPlayerSelectionService* FindService(CMacroController* controller) = 0;
};

IPlayerSelectionAccess* GetPlayerSelectionAccess();
void SetPlayerSelectionAccess(IPlayerSelectionAccess* access);

// The view-configurator service (the module of its interface that a macro controller holds), as the
// view-configurator behaviour uses it.
class IViewConfiguratorAccess {
 public:
  virtual ~IViewConfiguratorAccess() = default;
  virtual void ApplyConfiguration(IModule* service, const CObjectId& configuration) = 0;
  virtual void ApplyInlineConfiguration(IModule* service, const char* configuration) = 0;
  // The service applies the configuration when the event arrives as a converted UI event.
  virtual void RegisterEvent(IModule* service, const CObjectId& event, const CObjectId& configuration) = 0;
  virtual void RegisterEventPath(IModule* service, const char* path, const CObjectId& configuration) = 0;
  virtual void UnregisterEvents(IModule* service, const KIV::CGrowableArray<CObjectId>& events) = 0;
};

IViewConfiguratorAccess* GetViewConfiguratorAccess();
void SetViewConfiguratorAccess(IViewConfiguratorAccess* access);

}  // namespace MenuStates
