#pragma once
// The co-driver's damage reports: a part group whose average damage rises past the light or the
// severe threshold, and the vehicle as a whole once its average passes the light one.
#include "challenges/CodriverController.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "vehicle/damage/DamageComponent.h"

class CodriverDamagesController : public CodriverController, public DamageObserver {
 public:
  static constexpr int kGroupCount = 6;
  static constexpr int kQueueSize = 8;
  static constexpr KIV::int32 kOverall = 7;

  // Watches the damage component (nothing to report without one).
  explicit CodriverDamagesController(DamageComponent* damage);
  ~CodriverDamagesController() override;

  bool HasNotification() const override { return m_Queue.Count() > 0; }
  // The newest queued report first.
  CodriverNotification* TakeNotification() override;
  // Queued while fewer than eight wait; dropped otherwise.
  void PostNotification(const CodriverNotification& notification) override;
  void Update() override {}
  void Reset() override;

  // Compares each group's average damage with what was last seen and queues the reports it crossed.
  void CheckDamage();

  void OnGlassBroken(const int&) override {}
  void OnLightBroken(const int&) override {}
  void OnDamage() override { CheckDamage(); }
  void OnScratch() override {}
  void OnDamageChanged() override { CheckDamage(); }
  void OnWreck() override {}

  CObjectId m_Groups[kGroupCount];
  float m_LastDamage[kGroupCount] = {};
  float m_LightThreshold = 0.5f;
  float m_SevereThreshold = 0.9f;
  DamageComponent* m_pDamage = nullptr;
  KIV::CGrowableArray<CodriverDamagesNotification> m_Queue;
  SubscriberHelper<DamageObserver> m_Subscription{this};
  float m_PreviousAverage = 0.0f;

 private:
  CodriverDamagesNotification m_Taken;
};
