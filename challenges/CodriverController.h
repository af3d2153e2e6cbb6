#pragma once
// The co-driver's controllers: each decides when the co-driver speaks about one thing and keeps what
// it has to say until the co-driver component takes it.
#include "vehicle/codriver/CodriverNotifications.h"

class CodriverController {
 public:
  CodriverController() = default;
  CodriverController(const CodriverController&) = delete;
  CodriverController& operator=(const CodriverController&) = delete;
  virtual ~CodriverController() = default;
  virtual bool HasNotification() const = 0;
  // The next record to publish (valid until the next call), null when there is none.
  virtual CodriverNotification* TakeNotification() = 0;
  virtual void PostNotification(const CodriverNotification& notification) = 0;
  virtual void Update() = 0;
  virtual void Reset() = 0;
};

// A controller with room for one notification of its kind: one posted while another waits is dropped.
template <class Record>
class CodriverSingleNotificationController : public CodriverController {
 public:
  bool HasNotification() const override { return !m_bSlotFree; }
  CodriverNotification* TakeNotification() override {
    if (m_bSlotFree) return nullptr;
    m_bSlotFree = true;
    return &m_Pending;
  }
  void PostNotification(const CodriverNotification& notification) override {
    if (!m_bSlotFree || notification.GetKind() != m_Pending.GetKind()) return;
    m_Pending = static_cast<const Record&>(notification);
    m_bSlotFree = false;
  }

 protected:
  Record m_Pending;
  bool m_bSlotFree = true;
};
