#pragma once
// What the starting-race event module reaches of the vehicles' animation: the tagged animation nodes
// of a vehicle's enabled animated components, its rider entry, the riders' animation sets, and
// playing, holding, boxing and activating a vehicle. The animation side installs it; with nothing
// installed those steps are skipped and the module only announces the start sequence's events.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_BaseVehicle;

namespace GraphicModule {

class IStartingRaceAnimationAccess {
 public:
  using Node = void*;

  virtual ~IStartingRaceAnimationAccess() = default;
  // Appends the nodes carrying the tag of every animated component of the vehicle that is enabled.
  virtual void CollectTaggedNodes(CZL_BaseVehicle* vehicle, KIV::uint64 tag, KIV::CGrowableArray<Node>& out) = 0;
  // The rider entry of the vehicle's "Driver" part; null without one.
  virtual Node FindDriverEntry(CZL_BaseVehicle* vehicle) = 0;
  virtual void SetNodeState(Node node, int state, int value) = 0;
  virtual void SetAnimationSet(CZL_BaseVehicle* vehicle, KIV::uint64 animationSet) = 0;
  virtual void HoldAnimation(CZL_BaseVehicle* vehicle) = 0;
  virtual void PlayAnimation(CZL_BaseVehicle* vehicle, const char* animation, int mode) = 0;
  virtual void PlaceInBox(CZL_BaseVehicle* vehicle) = 0;
  virtual void SetVehicleActive(CZL_BaseVehicle* vehicle, bool active) = 0;
};

void SetStartingRaceAnimationAccess(IStartingRaceAnimationAccess* access);
IStartingRaceAnimationAccess* GetStartingRaceAnimationAccess();

}  // namespace GraphicModule
