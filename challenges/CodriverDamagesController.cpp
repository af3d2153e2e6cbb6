/*
 * Turns rising damage into queued reports: damage events run CheckDamage, which compares each
 * group's average with the value stored by the previous check. The component later takes the
 * reports from the end of the queue.
 */
#include "challenges/CodriverDamagesController.h"

CodriverDamagesController::CodriverDamagesController(DamageComponent* damage) : m_pDamage(damage) {
  static const char* const kGroupNames[kGroupCount] = {"Engine", "Cooling", "Brakes", "Steering", "Suspension", "Gearbox"};
  for (int i = 0; i < kGroupCount; ++i) m_Groups[i] = CObjectId(kGroupNames[i]);
  m_Queue.Reserve(kQueueSize);
  if (m_pDamage != nullptr) m_Subscription.Subscribe(&m_pDamage->GetPublisher());
}

CodriverDamagesController::~CodriverDamagesController() { m_Subscription.UnsubscribeAll(); }

CodriverNotification* CodriverDamagesController::TakeNotification() {
  if (m_Queue.Count() == 0) return nullptr;
  // Copied out first, because the queue entry is gone after the erase.
  m_Taken = m_Queue[m_Queue.Count() - 1];
  m_Queue.EraseAt(m_Queue.Count() - 1);
  return &m_Taken;
}

void CodriverDamagesController::PostNotification(const CodriverNotification& notification) {
  if (notification.GetKind() != CodriverNotification::kDamage || m_Queue.Count() >= kQueueSize) return;
  m_Queue.PushBack(static_cast<const CodriverDamagesNotification&>(notification));
}

void CodriverDamagesController::Reset() {
  m_Queue.Clear();
  // With the history at zero, damage that is still present counts as a new crossing at the next
  // check.
  for (float& last : m_LastDamage) last = 0.0f;
  m_PreviousAverage = 0.0f;
}

void CodriverDamagesController::CheckDamage() {
  if (m_pDamage == nullptr) return;
  float sum = 0.0f;
  // At thresholds 0.5 and 0.9, a rise from 0.4 to 0.95 queues one report of level 2; staying there
  // queues none, and falling to 0.3 re-arms both. Codes run from 1 (Engine) to 6 (Gearbox).
  for (int i = 0; i < kGroupCount; ++i) {
    const float a = m_pDamage->GetAverageDamage(m_Groups[i]);
    // The severe threshold first: a jump past both is one severe report.
    if (m_LastDamage[i] < m_SevereThreshold && m_SevereThreshold <= a) {
      PostNotification(CodriverDamagesNotification(i + 1, 2));
    } else if (m_LastDamage[i] < m_LightThreshold && m_LightThreshold <= a) {
      PostNotification(CodriverDamagesNotification(i + 1, 1));
    }
    m_LastDamage[i] = a;
    sum += a;
  }
  const float average = sum / static_cast<float>(kGroupCount);
  if (m_PreviousAverage < m_LightThreshold && m_LightThreshold <= average) {
    PostNotification(CodriverDamagesNotification(kOverall, 2));
  }
  m_PreviousAverage = average;
}
