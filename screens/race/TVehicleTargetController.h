#pragma once
// The small widget controllers a view drives: TControllerBase binds one widget and an enabled flag,
// TVehicleTargetController adds the vehicle it follows. The owner calls Update once a frame.
class CZL_BaseVehicle;

template <class W>
class TControllerBase {
 public:
  TControllerBase() = default;
  TControllerBase(const TControllerBase&) = delete;
  TControllerBase& operator=(const TControllerBase&) = delete;
  virtual ~TControllerBase() = default;
  virtual void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  virtual void SetWidget(W* widget) { m_pWidget = widget; }
  virtual void Update(float seconds) { (void)seconds; }
  virtual void OnReset() {}

  W* GetWidget() const { return m_pWidget; }
  bool IsEnabled() const { return m_bEnabled; }

 protected:
  W* m_pWidget = nullptr;
  bool m_bEnabled = true;
};

template <class W>
class TVehicleTargetController : public TControllerBase<W> {
 public:
  virtual void SetTarget(CZL_BaseVehicle* vehicle) { m_pTarget = vehicle; }
  CZL_BaseVehicle* GetTarget() const { return m_pTarget; }

 protected:
  CZL_BaseVehicle* m_pTarget = nullptr;
};
