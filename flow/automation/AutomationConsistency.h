#pragma once
// IAutomationConsistency: what the automations ask, once when automation is enabled, about the names
// their files use. The answers are only reported: an automation is kept and runs whatever they say.
#include "genericlib/CObjectId.h"

class IAutomationConsistency {
 public:
  virtual ~IAutomationConsistency() = default;
  // A menu machine descriptor with this identifier is loaded.
  virtual bool HasFSM(const CObjectId& fsmId) = 0;
  // That menu machine has a state of this name.
  virtual bool FSMHasState(const CObjectId& fsmId, const char* stateName) = 0;
  // That state of that machine has a transition with this label.
  virtual bool StateHasTransition(const CObjectId& fsmId, const char* stateName, const char* label) = 0;
  // The input manager has an action map of this name for the device.
  virtual bool HasActionMap(const char* mapName, int device) = 0;
  // The map exists for the device and holds the action.
  virtual bool HasAction(const char* mapName, int device, const char* actionName) = 0;
};
