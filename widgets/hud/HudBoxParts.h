#pragma once
// The parts the HUD's timed boxes share: the row fill (a row widget put into the rider's state, its
// position, time and name labels written) and the box timer that tells the movie when to start,
// pause and close the box.
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"

class CZL_BaseVehicleManager;

namespace Widgets {

class Behaviour;
class UIElement;

namespace Hud {

struct RowFill {
  const char* prefix = "";
  const char* positionField = "";
  const char* nameField = "";
  // Empty: no time label.
  const char* timeField = "";
  float lapTime = 0.0f;
  int targetIndex = -1;
};

// Fills row `row` below the widget with vehicle `vehicleIndex`; false when the vehicle or its results
// are missing (nothing written).
bool FillHudRow(UIElement* widget, CZL_BaseVehicleManager* manager, int row, int vehicleIndex, const RowFill& fill);

class HudBoxTimer {
 public:
  HudBoxTimer(const char* startAction, const char* pauseAction);

  // One frame of the running box: paused races send the pause action only; otherwise the start
  // action every frame, "Timeout" once the elapsed time has passed a positive time-out, then the
  // frame time is added.
  void Update(Behaviour& behaviour, float frameTime, float timeout);
  void Start() { m_running = true; }
  // "END" from the movie.
  void Stop() {
    m_running = false;
    m_elapsed = 0.0f;
  }
  bool IsRunning() const { return m_running; }
  float GetElapsed() const { return m_elapsed; }

 private:
  CObjectId m_start;
  CObjectId m_pause;
  bool m_running = false;
  float m_elapsed = 0.0f;
};

const CObjectId& HudEndActionId();             // "END"
const CObjectId& HudFillDataFinishedId();      // "FillDataFinished"

}  // namespace Hud
}  // namespace Widgets
