#pragma once
// RespawnFillbarController: the respawn view's ten notches ("MOV_tacca_00" to "MOV_tacca_09" under
// the bar's widget). While the player holds the respawn button (from the race's countdown start
// until the button is let go or the rider is put back) one notch more shows every tenth of the
// element's "PressingTime"; otherwise all are hidden.
#include "genericlib/IObject.h"
#include "screens/race/TVehicleTargetController.h"

class CAbsRace;

namespace Widgets {
class Widget;
}

class RespawnFillbarController : public TVehicleTargetController<Widgets::Widget>, public IObject {
 public:
  static constexpr int kNotches = 10;

  // Observes the current race (its respawn notifications start and stop the filling).
  RespawnFillbarController();
  ~RespawnFillbarController() override;

  void SetEnabled(bool enabled) override;
  void SetWidget(Widgets::Widget* widget) override;
  // The vehicle of the current race whose respawn button fills the bar.
  void SetTarget(CZL_BaseVehicle* vehicle) override;
  void Update(float seconds) override;
  void OnNotify(IObject* source, int code, int value) override;

  // Starts the filling from empty; Stop empties the bar.
  void Start();
  void Stop();

  bool IsFilling() const { return m_bFilling; }
  float GetElapsed() const { return m_fElapsed; }
  Widgets::Widget* GetNotch(int i) const { return i >= 0 && i < kNotches ? m_pNotches[i] : nullptr; }
  // Notches shown after `elapsed` seconds of a hold of `pressingTime` (all at once without a time).
  static int NotchCount(float elapsed, float pressingTime);

 private:
  void ShowNotches(int count);
  // The target's respawn hold time, false when the target or its respawn element is gone.
  bool TargetPressingTime(float& pressingTime, bool* held = nullptr) const;

  Widgets::Widget* m_pNotches[kNotches] = {};
  float m_fElapsed = 0.0f;
  bool m_bFilling = false;
  const CAbsRace* m_pRace = nullptr;  // the target's race
};
