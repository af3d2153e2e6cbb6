#pragma once
// The menus' 3D world ("MenuWorld") as the graphic scripts drive it: its state and the enabling of
// its objects, its camera manager (selection by path, cameras by name, a camera's target) and its
// camera-target set-up. The menu world installs its side when it exists; with nothing installed
// there is no menu world, and the scripts' calls on it do nothing (or fail as they say).
#include "kiv/core/Types.h"

namespace KIV {
class CObject3d;
}

namespace Resources3d {

class IMenuWorldAccess {
 public:
  enum class CameraLookup { NotFound, OtherClass, SimpleAnimated };

  virtual ~IMenuWorldAccess() = default;
  // The world "MenuWorld" is loaded.
  virtual bool HasMenuWorld() = 0;
  virtual void SetState(KIV::int32 value) = 0;
  // Queues to the world the command that enables all its objects with the value.
  virtual void QueueEnableAll(KIV::int32 value) = 0;
  virtual void SetupTargets(const char* text) = 0;
  // The world's camera manager exists.
  virtual bool HasCameraManager() = 0;
  // Selects the camera reached from the camera of path[0] down through path[1..count-1].
  virtual void SelectCamera(const KIV::uint64* path, int count) = 0;
  virtual CameraLookup FindCamera(const char* name) = 0;
  // The camera's target becomes the object (null: none).
  virtual void SetCameraTarget(const char* name, KIV::CObject3d* target) = 0;
};

IMenuWorldAccess* GetMenuWorldAccess();
// Returns the access it replaces.
IMenuWorldAccess* SetMenuWorldAccess(IMenuWorldAccess* access);

}  // namespace Resources3d
