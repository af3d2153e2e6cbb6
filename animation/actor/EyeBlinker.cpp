/*
 * Runs a small state machine for each registered morph target: wait open, close, hold closed, open
 * again. AddMorphTarget resolves a name through the actor's first morph setup and ties an entry to
 * a weight index in the instance. Update advances the entries by the time step and writes their
 * weights directly. The interval, hold and blink time are shared by all entries and drawn anew
 * whenever one of them finishes opening.
 */
#include "animation/actor/EyeBlinker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/MorphSetup.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"

namespace AnimKit {
namespace {

// Scales the random number linearly: a raw 0 gives lo and 32767 gives hi.
float RandomIn(float lo, float hi) { return static_cast<float>(MCore::GetRandom()) * (hi - lo) / 32767.0f + lo; }

}  // namespace

EyeBlinker::EyeBlinker(ActorInstance* instance) : m_actorInstance(instance) {
  m_currentInterval = static_cast<float>(MCore::GetRandom()) * 4.0f / 32767.0f + 1.0f;
  m_currentHold = RandomIn(minHold, maxHold);
  m_currentBlinkTime = RandomIn(minBlinkTime, maxBlinkTime);
}

float EyeBlinker::Ease(float t, float a, float b) {
  constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;
  // The unscaled length of the three pieces together; dividing by it makes the curve end at 1.
  // With a = b = 0.5 it is 1/pi + 0 + 1/pi, about 0.637, and t = 0.5 gives 0.318 / 0.637 = 0.5.
  const float f = 2.0f * a / std::numbers::pi_v<float> + b - a + 2.0f * (1.0f - b) / std::numbers::pi_v<float>;
  if (t < a) {
    return (std::sin(t / a * kHalfPi - kHalfPi) + 1.0f) * 2.0f * a / std::numbers::pi_v<float> / f;
  }
  if (t < b) {
    return (t + a / kHalfPi - a) / f;
  }
  return (std::sin((t - b) / (1.0f - b) * kHalfPi) * 2.0f * (1.0f - b) / std::numbers::pi_v<float> + a / kHalfPi + b - a) / f;
}

bool EyeBlinker::AddMorphTarget(const char* name) {
  const MorphSetup* setup = m_actorInstance->GetActor()->GetMorphSetup(0);
  if (!setup) {
    return false;
  }
  const PMorphTarget* target = setup->FindMorphTargetByName(name);
  if (!target) {
    MCore::LogWarning(
        "AnimKit::EyeBlinker::AddMorphTarget() - There is no morph target with name '%s' found in the first LOD level's "
        "morph setup!",
        name);
    return false;
  }
  MorphSetupInstance& weights = m_actorInstance->GetMorphSetupInstance();
  // The weight is found by ID in the instance, whose index is the one that Update uses.
  const int32_t index = weights.FindMorphTargetIndexByID(target->GetNameID());
  if (index < 0) {
    MCore::LogWarning("AnimKit::EyeBlinker::AddMorphTarget() - Failed to locate the morph target named '%s' inside the actor instance!",
                      name);
    return false;
  }
  MorphSetupInstance::MorphTarget* w = weights.GetMorphTarget(static_cast<uint32_t>(index));
  w->isInManualMode = true;
  w->weight = 0.0f;
  BlinkEntry e;
  e.weightIndex = static_cast<uint32_t>(index);
  // The first closing takes half of minBlinkTime, 0.05 by default; later phases use half of the
  // drawn blink time.
  e.phaseDuration = minBlinkTime * 0.5f;
  m_entries.Add(e);
  return true;
}

int32_t EyeBlinker::FindEntry(const char* name) const {
  const MorphSetup* setup = m_actorInstance->GetActor()->GetMorphSetup(0);
  const PMorphTarget* target = setup ? setup->FindMorphTargetByName(name) : nullptr;
  if (!target) {
    return -1;
  }
  const int32_t index = m_actorInstance->GetMorphSetupInstance().FindMorphTargetIndexByID(target->GetNameID());
  for (uint32_t i = 0; i < m_entries.GetLength(); ++i) {
    if (static_cast<int32_t>(m_entries[i].weightIndex) == index) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void EyeBlinker::RemoveMorphTarget(const char* name) {
  const int32_t i = FindEntry(name);
  if (i >= 0) {
    m_entries.Remove(static_cast<uint32_t>(i));
  }
}

void EyeBlinker::Update(float dt) {
  MorphSetupInstance& weights = m_actorInstance->GetMorphSetupInstance();
  for (BlinkEntry& e : m_entries) {
    // The instance's weights are re-made when its setup changes; an entry past them rests.
    if (e.weightIndex >= weights.GetNumMorphTargets()) {
      continue;
    }
    float& weight = weights.GetMorphTarget(e.weightIndex)->weight;
    if (!e.active) {
      e.timer += dt;
      // While an entry waits, closing names the phase that comes next: set means the eye is open
      // and waits the interval, clear means it is shut and waits the hold time.
      if (e.timer > (e.closing ? m_currentInterval : m_currentHold)) {
        e.timer = 0.0f;
        e.active = true;
      }
      continue;
    }
    // The clamp makes a large time step land exactly on the end of the phase instead of running
    // past it.
    e.phaseElapsed = std::min(e.phaseElapsed + dt, e.phaseDuration);
    const float ease = e.phaseDuration > 0.0f ? Ease(e.phaseElapsed / e.phaseDuration, 0.5f, 0.5f) : 1.0f;
    if (e.closing) {
      weight = minWeight + ease * (maxWeight - minWeight);
      // The small tolerance absorbs rounding in the ease; since the elapsed time is clamped, an
      // entry that just missed the end value would otherwise never leave this phase.
      if (weight >= maxWeight - 0.000001f) {
        e.active = false;
        e.closing = false;
        e.timer = 0.0f;
        e.phaseDuration = m_currentBlinkTime * 0.5f;
        e.phaseElapsed = 0.0f;
      }
    } else {
      weight = maxWeight + ease * (minWeight - maxWeight);
      if (weight <= minWeight + 0.000001f) {
        // These draws replace the values that the other entries are waiting on as well.
        m_currentInterval = RandomIn(minInterval, maxInterval);
        m_currentHold = RandomIn(minHold, maxHold);
        m_currentBlinkTime = RandomIn(minBlinkTime, maxBlinkTime);
        e.active = false;
        e.closing = true;
        e.timer = 0.0f;
        e.phaseDuration = m_currentBlinkTime * 0.5f;
        e.phaseElapsed = 0.0f;
      }
    }
  }
}

}  // namespace AnimKit
