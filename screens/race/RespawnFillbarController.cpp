/*
 * Turns the race's respawn notifications into a bar that fills notch by notch. The object observes
 * the current race, and OnNotify calls Start or Stop, which set the filling flag and zero the
 * elapsed time that Update then advances. Each Update asks the target's respawn element for its
 * hold time again and shows the matching number of notches. SetWidget has to find the notches and
 * SetTarget has to name a vehicle before anything can fill.
 */
#include "screens/race/RespawnFillbarController.h"

#include <cmath>
#include <cstdio>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/playelements/Respawn.h"
#include "widgets/core/Widget.h"

RespawnFillbarController::RespawnFillbarController() {
  if (CAbsRace* race = GetCurrentRace()) race->AddObserver(this);
}

// Remembers the race along with the vehicle, so that TargetPressingTime can tell when the vehicle
// pointer has outlived its race.
void RespawnFillbarController::SetTarget(CZL_BaseVehicle* vehicle) {
  TVehicleTargetController::SetTarget(vehicle);
  m_pRace = vehicle != nullptr ? GetCurrentRace() : nullptr;
}

RespawnFillbarController::~RespawnFillbarController() {
  if (CAbsRace* race = GetCurrentRace()) race->RemoveObserver(this);
}

void RespawnFillbarController::SetEnabled(bool enabled) {
  TControllerBase::SetEnabled(enabled);
  if (m_pWidget == nullptr) return;
  m_pWidget->SetEnabled(enabled);
  m_pWidget->SetVisible(enabled);
}

// Looks the notches up by number and hides those found. A null widget, or a name with no match,
// leaves a null entry that ShowNotches skips.
void RespawnFillbarController::SetWidget(Widgets::Widget* widget) {
  TControllerBase::SetWidget(widget);
  for (int i = 0; i < kNotches; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "MOV_tacca_%02d", i);
    Widgets::UIElement* child = widget != nullptr ? widget->FindChildOfClass(name, Widgets::Widget::StaticClassId(), false) : nullptr;
    m_pNotches[i] = dynamic_cast<Widgets::Widget*>(child);
    if (m_pNotches[i] != nullptr) m_pNotches[i]->SetVisible(false);
  }
}

// With a hold of 2 s, 0.5 s gives 0.5 * 10 / 2 = 2.5 and so 2 notches; at 2 s the count reaches 10
// and the bar is full.
int RespawnFillbarController::NotchCount(float elapsed, float pressingTime) {
  // A hold without a length fills at once; a count past the bar shows no more than the bar.
  if (!(pressingTime > 0.0f)) return kNotches;
  const float count = elapsed * 10.0f / pressingTime;
  // The negated test also catches NaN, so that only a number below kNotches gets to the integer
  // cast.
  if (!(count < static_cast<float>(kNotches))) return kNotches;
  return count > 0.0f ? static_cast<int>(count) : 0;
}

// Leaves both outputs untouched when it returns false, so callers set them beforehand.
bool RespawnFillbarController::TargetPressingTime(float& pressingTime, bool* held) const {
  if (m_pTarget == nullptr) return false;
  // The target belongs to the race it was taken with; once that race is gone it is not read.
  if (m_pRace == nullptr || GetCurrentRace() != m_pRace) return false;
  const CZL_PlayComponent* play = CZL_PlayComponent::Of(*m_pTarget);
  const auto* respawn = play != nullptr ? dynamic_cast<const Respawn*>(play->FindPlayElement(CObjectId("Respawn"))) : nullptr;
  if (respawn == nullptr || respawn->GetParams() == nullptr) return false;
  pressingTime = static_cast<const Respawn::Params*>(respawn->GetParams())->PressingTime;
  if (held != nullptr) *held = respawn->RespawnPressedTime > 0.0f;
  return true;
}

void RespawnFillbarController::Update(float seconds) {
  if (!m_bEnabled || !m_bFilling) return;
  m_fElapsed += seconds;
  float pressingTime = 0.0f;
  // Time keeps adding up while the hold time can't be read; the notches just stay as they were.
  if (!TargetPressingTime(pressingTime)) return;
  ShowNotches(NotchCount(m_fElapsed, pressingTime));
}

void RespawnFillbarController::ShowNotches(int count) {
  for (int i = 0; i < kNotches; ++i) {
    if (m_pNotches[i] == nullptr) continue;
    m_pNotches[i]->SetVisible(i < count);
    m_pNotches[i]->SetEnabled(i < count);
  }
}

void RespawnFillbarController::Start() {
  m_fElapsed = 0.0f;
  m_bFilling = true;
  ShowNotches(0);
}

void RespawnFillbarController::Stop() {
  m_fElapsed = 0.0f;
  m_bFilling = false;
  ShowNotches(0);
}

void RespawnFillbarController::OnNotify(IObject* source, int code, int value) {
  (void)source;
  (void)value;
  if (code == Respawn::kNotifyCountdownStarted) {
    // Another rider's countdown (a second local player) is not the target's.
    float pressingTime = 0.0f;
    bool held = false;
    if (TargetPressingTime(pressingTime, &held) && held) Start();
  } else if (code == Respawn::kNotifyReleasedAfterCountdown || code == Respawn::kNotifyManualRespawn) {
    // A release that comes while nothing is filling changes nothing.
    if (m_bFilling) Stop();
  }
}
