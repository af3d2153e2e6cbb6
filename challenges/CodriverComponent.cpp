#include "challenges/CodriverComponent.h"

#include "challenges/CodriverDamagesController.h"
#include "kiv/core/Hash.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"

CodriverComponent::~CodriverComponent() {
  for (CodriverController* controller : m_Controllers) delete controller;
  m_Controllers.ClearAndFree();
}

const KIV::uint64& CodriverComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("Codriver");
  return s_id;
}

bool CodriverComponent::AddController(CodriverController* controller) {
  if (controller == nullptr) return false;
  if (m_Controllers.PushBack(controller)) return true;
  delete controller;
  return false;
}

void CodriverComponent::Initialize() {
  if (m_bInitialized) return;
  CZL_BaseVehicle* vehicle = GetOwner();
  auto* damage = vehicle != nullptr ? dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent()) : nullptr;
  if (damage != nullptr) AddController(new CodriverDamagesController(damage));
  m_bInitialized = true;
}

void CodriverComponent::Update() {
  for (CodriverController* controller : m_Controllers) {
    controller->Update();
    while (controller->HasNotification()) {
      CodriverNotification* notification = controller->TakeNotification();
      if (notification == nullptr) break;
      Publish(*notification);
    }
  }
}

void CodriverComponent::Publish(const CodriverNotification& notification) {
  m_Listeners.Notify([&notification](CodriverListener& listener) { listener.OnNotification(notification); });
}

void CodriverComponent::Reset() {
  for (CodriverController* controller : m_Controllers) controller->Reset();
}
