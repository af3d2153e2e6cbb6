#pragma once
// Physics::ElectronicControlUnit: the common base of the driver aids (antilock braking, traction,
// launch and stability controls). An aid switches between its on and its off setting at run time
// (the game side calls SetActive) and reports whether it changed a control or a force in its last
// step. The on/off setting is the aid's own; whether the element steps at all stays the element's.
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class ElectronicControlUnit : public VehicleElement {
 public:
  virtual bool IsActive() const { return m_isActive; }
  virtual bool IsIntervening() const { return m_isIntervening; }
  // Stores the setting; switching off also clears the intervening flag (each aid clears its own
  // controller state too).
  virtual void SetActive(bool active) {
    m_isActive = active;
    if (!active) m_isIntervening = false;
  }

  static KIV::Metadata::Class* GetMetadata();

  bool m_isActive = true;
  bool m_isIntervening = false;
};

}  // namespace Physics
