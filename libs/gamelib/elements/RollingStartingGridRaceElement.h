#pragma once
// A rolling start for a race of one local rider and one computer vehicle: after a delay the computer
// vehicle follows the spline while the rider's own AI drives him towards the start; when that approach
// is over the rider drives again and "Race/RollingStartingGridFinished" is raised.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/EventRegistry.h"

class CZL_BaseVehicle;

class RollingStartingGridRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float AIStartDelay = 0.0f;        // seconds from activation to the start
    float AIInitialSpeedMult = 1.0f;  // the computer vehicle's speed multiplier while it runs
  };

  RollingStartingGridRaceElement();
  ~RollingStartingGridRaceElement() override;

  void Activate(void* context) override;
  int Update(const StepInfo* step) override;

  bool IsStarted() const { return m_bStarted; }
  bool IsFinished() const { return m_bFinished; }
  CZL_BaseVehicle* GetPaceVehicle() const { return m_pPaceVehicle; }
  CZL_BaseVehicle* GetRiderVehicle() const { return m_pRiderVehicle; }

 private:
  EventRegistry::EventNode* m_pFinishedNode = nullptr;
  bool m_bFinished = false;
  bool m_bStarted = false;
  CZL_BaseVehicle* m_pPaceVehicle = nullptr;
  CZL_BaseVehicle* m_pRiderVehicle = nullptr;
  float m_fTimer = 0.0f;
};
