#pragma once
// What the menu machines ask of the screen layers, which are built on top of them.
//
// The layer manager installs its side here when it comes to exist. With nothing installed there are
// no layers (nothing is shown, no layer group has to close), so that menu machines run headless.
#include "genericlib/CObjectId.h"

class MenuFSM;
class State;

namespace Layers {

// The layer manager's side: the menu machine it shows, its per-frame update, its layer groups.
class IMenuLayerAccess {
 public:
  virtual ~IMenuLayerAccess() = default;
  // The machine becomes the one whose states the layers show.
  virtual void AttachMenuFSM(MenuFSM* machine) = 0;
  virtual void Update(float elapsed) = 0;
  // The machine requests a switch to the state.
  virtual void OnStateRequested(MenuFSM* machine, State* requested) = 0;
  // The machine is being destroyed: the controllers of every layer group drop its macro controller and
  // their dialog helpers, and the manager forgets the machine.
  virtual void OnMenuFSMDestroyed(MenuFSM* machine) = 0;
  // An action for the layer group of that identifier.
  virtual void SendActionToGroup(const CObjectId& group, const char* action) = 0;
  // The current layer group: whether there is one, closing all its layers (false when none was left
  // to close), and its phase (3: no layer left to close; -1 without a current group).
  virtual bool HasCurrentGroup() = 0;
  virtual bool CloseAllLayersOfCurrentGroup() = 0;
  virtual int GetCurrentGroupPhase() = 0;
  virtual void SetCurrentGroupPhase(int phase) = 0;
};

// The installed layer side, or null (no layers).
IMenuLayerAccess* GetMenuLayerAccess();
void SetMenuLayerAccess(IMenuLayerAccess* access);

// The phase of a layer group that has no layer left to close, and the phase it is put back to.
inline constexpr int kLayerGroupClosed = 3;
inline constexpr int kLayerGroupIdle = 1;

}  // namespace Layers
