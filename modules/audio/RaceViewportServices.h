#pragma once
// What the race's sound listener provider reads of the race's viewports: each view's camera and the
// object its camera manager follows. The race camera managers install their side when they exist;
// with nothing installed the race has its one main view and its listener stays where it is.
#include "genericlib/math/GVector.h"

class CAbsRace;

namespace RaceViewportServices {

struct ViewportCamera {
  KIV::GVector3 position;
  KIV::GVector3 target;
  KIV::GVector3 up{0.0f, 1.0f, 0.0f};
  KIV::GVector3 velocity;
  int kind = -1;
  bool lookingBack = false;
  // The followed object: velocity, position, forward and up axes.
  KIV::GVector3 followedVelocity;
  KIV::GVector3 followedPosition;
  KIV::GVector3 followedForward{0.0f, 0.0f, -1.0f};
  KIV::GVector3 followedUp{0.0f, 1.0f, 0.0f};
};

class IRaceViewportAccess {
 public:
  virtual ~IRaceViewportAccess() = default;
  virtual int GetViewportCount(CAbsRace& race) = 0;
  // False when the viewport has no camera this frame.
  virtual bool GetViewportCamera(CAbsRace& race, int viewport, ViewportCamera& out) = 0;
};

IRaceViewportAccess* GetRaceViewportAccess();
void SetRaceViewportAccess(IRaceViewportAccess* access);

}  // namespace RaceViewportServices
