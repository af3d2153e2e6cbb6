#include "gamelib/elements/RaceStepController.h"

#include <cmath>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"

namespace {

// The length of one controller step: 1 / the scheduler's frequency.
float RaceBaseStep() { return GetSchedulerTimes().timeStep; }

bool IsUsableFrameTime(float t) { return std::isfinite(t) && t >= 0.0f; }

// One base step of the race: at the first step of a scheduler cycle the local players' input and a
// pending restart, then one scheduler step.
bool RunRaceBaseStep(CAbsRace* race) {
  if (race == nullptr) return true;
  const UpdateScheduler* scheduler = GetUpdateScheduler();
  const KIV::uint32 phase = scheduler != nullptr ? scheduler->GetFramePhase(race) : 0;
  if (phase == 0) {
    race->UpdateInputs();
    race->ApplyPendingRestart();
  }
  return race->RunScheduledFrame();
}

}  // namespace

// ---- fixed

void FixedStepController::AccumulateTime(float frameTime) {
  if (m_pRace == nullptr) return;
  float t = m_pRace->FilterTimeStep(frameTime);
  if (!IsUsableFrameTime(t)) return;
  if (!m_pRace->IsPaused()) {
    if (!(m_bKeepFastTime && m_fTimeScale > 1.0f)) t *= m_fTimeScale;
    m_fAccumulator += t;
  }
  if (m_pRace->Replay && m_fAccumulator >= 0.5f) m_fAccumulator = 2.0f * RaceBaseStep();
}

void FixedStepController::Advance(float time, float frameTime) {
  AccumulateTime(frameTime);
  Step(time, frameTime);
}

void FixedStepController::Present(float time, float frameTime) {
  FrameUpdate(time, frameTime);
  AfterPresent();
}

void FixedStepController::Step(float, float) {
  const float step = RaceBaseStep();
  bool complete = true;
  m_fStepped = 0.0f;
  if (m_pRace == nullptr || m_pRace->IsPaused() || !(step > 0.0f)) return;
  const double threshold = static_cast<double>(step) * 0.95;
  while (static_cast<double>(m_fAccumulator) >= threshold || !complete) {
    DoStep(&complete);
    const float before = m_fAccumulator;
    m_fAccumulator -= step;
    m_fStepped += step;
    // A frame time so long that a step no longer lowers the accumulator would never end the loop.
    if (!(m_fAccumulator < before)) m_fAccumulator = 0.0f;
  }
  if (m_fAccumulator < 0.00001f) m_fAccumulator = 0.0f;
  if (m_fTimeScale < 1.0f) Interpolate(m_fAccumulator / step, m_fStepped > 0.0f);
}

void FixedStepController::FrameUpdate(float time, float frameTime) {
  if (m_pRace != nullptr) m_pRace->Update(time, frameTime, m_fStepped + m_fAccumulator);
}

void FixedStepController::DoStep(bool* complete) {
  const bool done = RunRaceBaseStep(m_pRace);
  if (complete != nullptr) *complete = done;
}

// ---- online

void OnlineStepController::Advance(float time, float frameTime) {
  if (m_pRace != nullptr) {
    RaceServices::IRaceOnlineAccess* online = RaceServices::GetRaceOnlineAccess();
    const float t = online != nullptr ? online->AdjustFrameTime(*m_pRace, frameTime) : frameTime;
    if (IsUsableFrameTime(t)) m_fAccumulator += t;
    if (online != nullptr && online->IsHolding(*m_pRace)) m_fAccumulator = 0.0f;
  }
  Step(time, frameTime);
}

void OnlineStepController::Present(float time, float frameTime) {
  FrameUpdate(time, frameTime);
  AfterPresent();
}

void OnlineStepController::Step(float, float) {
  const float step = RaceBaseStep();
  bool complete = true;
  m_fStepped = 0.0f;
  if (m_pRace == nullptr || !(step > 0.0f)) return;
  const double threshold = static_cast<double>(step) * 0.95;
  while (static_cast<double>(m_fAccumulator) >= threshold || !complete) {
    DoStep(&complete);
    const float before = m_fAccumulator;
    m_fAccumulator -= step;
    m_fStepped += step;
    // A frame time so long that a step no longer lowers the accumulator would never end the loop.
    if (!(m_fAccumulator < before)) m_fAccumulator = 0.0f;
  }
  if (m_fAccumulator < 0.00001f) m_fAccumulator = 0.0f;
}

void OnlineStepController::FrameUpdate(float time, float frameTime) {
  if (m_pRace != nullptr) m_pRace->Update(time, frameTime, m_fStepped);
}

void OnlineStepController::DoStep(bool* complete) {
  const bool done = RunRaceBaseStep(m_pRace);
  if (complete != nullptr) *complete = done;
}

// ---- VCR

void VCRStepController::SetTimeScale(float scale) {
  if (!(scale >= kMinTimeScale)) scale = kMinTimeScale;  // a NaN scale is the smallest too
  if (scale > kMaxTimeScale) scale = kMaxTimeScale;
  m_fTimeScale = scale;
}

// ---- choice

RaceStepController* CreateRaceStepController(CAbsRace* race) {
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  if (settings == nullptr) return MemNew<FixedStepController>(race);
  if ((settings->RaceType & EOnlineRace) != 0) return MemNew<OnlineStepController>(race);
  return MemNew<VCRStepController>(race);
}
