#pragma once
// CollidableObjectManagerRaceElement: while active, decides where the race's collidable-object manager
// keeps its target (the point around which collidable objects are simulated): on the vehicle it
// tracks, or following the camera and placed anew at every camera cut. The manager's own mode comes
// back at deactivation.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

class CollidableObjectManager;

// The race's collidable-object managers (its physics simulation's main and second world's), or null.
CollidableObjectManager* GetRaceCollidableObjectManager(const CAbsRace& race);
CollidableObjectManager* GetRaceSecondCollidableObjectManager(const CAbsRace& race);

class CollidableObjectManagerRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool AttachTargetToVehicle = true;
    KIV::GString CameraDiscontinuityEventName;  // empty: no cut event
  };

  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  int Deactivate(void* context) override;
  void OnCameraDiscontinuity();

 private:
  bool FollowsCamera() const;

  bool m_bSavedAttached = true;
  RegistryMethodHandler<CollidableObjectManagerRaceElement, void> m_CameraCutHandler;
};
